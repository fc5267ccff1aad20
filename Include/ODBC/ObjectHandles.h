// How the entry layer finds the object behind an application's handle. One
// specialisation per object kind provides:
//   static TObject* Map(void* in_handle);  null for a handle of no object
//   static const char* const INVALID_HANDLE_TEXT;  its log line, for
//                                          example "Invalid statement handle."
// and the object provides DiagManager& GetDiagManager().
//
// The four kinds of ODBC handle map through the handle maps of the driver
// that exists; without one every handle maps to nothing (a lookup never
// starts a driver).
#pragma once

namespace Tavro {
namespace ODBC {

class Connection;
class Descriptor;
class Environment;
class Statement;

template <class TObject>
struct ObjectHandles;

template <>
struct ObjectHandles<Environment>
{
    static Environment* Map(void* in_handle);
    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid environment handle.";
};

template <>
struct ObjectHandles<Connection>
{
    static Connection* Map(void* in_handle);
    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid connection handle.";
};

template <>
struct ObjectHandles<Statement>
{
    static Statement* Map(void* in_handle);
    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid statement handle.";
};

/// Implementation descriptors first, then application descriptors.
template <>
struct ObjectHandles<Descriptor>
{
    static Descriptor* Map(void* in_handle);
    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid descriptor handle.";
};

} // namespace ODBC
} // namespace Tavro
