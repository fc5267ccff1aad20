#include "OutputEncodings.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "Support/AttributeData.h"
#include "Support/tavro_wstring.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

Support::EncodingType GetAppCharEncoding(DSI::IConnection& in_connection)
{
    return static_cast<Support::EncodingType>(in_connection.GetProperty(DSI::DSI_CONN_APP_CHAR_ENCODING)->GetInt16Value());
}

Support::EncodingType GetDriverManagerWideEncoding()
{
    return Support::tavro_wstring::s_driverManagerEncoding.load();
}

Support::EncodingType GetTargetEncoding(int16_t in_cType, DSI::IConnection& in_connection)
{
    return (SQL_C_CHAR == in_cType) ? GetAppCharEncoding(in_connection) : GetDriverManagerWideEncoding();
}

} // namespace ODBC
} // namespace Tavro
