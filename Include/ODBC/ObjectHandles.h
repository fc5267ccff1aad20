// How the entry layer finds the object behind an application's handle. One
// specialisation per object kind, beside the driver that owns the handle
// maps, provides:
//   static TObject* Map(void* in_handle);  null for a handle of no object
//   static const char* const INVALID_HANDLE_TEXT;  its log line, for
//                                          example "Invalid statement handle."
// and the object provides DiagManager& GetDiagManager().
#pragma once

namespace Tavro {
namespace ODBC {

template <class TObject>
struct ObjectHandles;

} // namespace ODBC
} // namespace Tavro
