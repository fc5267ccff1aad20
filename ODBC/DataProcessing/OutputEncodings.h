// The encodings application buffers take: narrow character buffers the
// application's character encoding of the connection, wide buffers the
// driver manager's wide encoding.
#pragma once

#include "Support/EncodingInfo.h"

#include <cstdint>

namespace Tavro {
namespace DSI {
class IConnection;
} // namespace DSI

namespace ODBC {

Support::EncodingType GetAppCharEncoding(DSI::IConnection& in_connection);

Support::EncodingType GetDriverManagerWideEncoding();

/// The application's encoding for SQL_C_CHAR, the driver manager's for any
/// other C type.
Support::EncodingType GetTargetEncoding(int16_t in_cType, DSI::IConnection& in_connection);

} // namespace ODBC
} // namespace Tavro
