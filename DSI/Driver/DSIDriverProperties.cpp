#include "DSI/DSIDriverProperties.h"

namespace Tavro {
namespace DSI {

namespace {

// SQLGetInfo types (sql.h, sqlext.h).
const int SQL_ACTIVE_ENVIRONMENTS = 116;
const int SQL_ASYNC_DBC_FUNCTIONS = 10023;
const int SQL_ASYNC_MODE = 10021;
const int SQL_DRIVER_ODBC_VER = 77;
const int SQL_FILE_USAGE = 84;
const int SQL_ODBC_INTERFACE_CONFORMANCE = 152;
const int SQL_STANDARD_CLI_CONFORMANCE = 166;
const int SQL_XOPEN_CLI_YEAR = 10000;

} // namespace

DSIDriverProperties::DSIDriverProperties()
    : m_infoMap{{SQL_ACTIVE_ENVIRONMENTS, DSI_DRIVER_ACTIVE_ENVIRONMENTS},
                {SQL_ASYNC_DBC_FUNCTIONS, DSI_DRIVER_ASYNC_DBC_FUNCTIONS},
                {SQL_ASYNC_MODE, DSI_DRIVER_ASYNC_MODE},
                {SQL_DRIVER_ODBC_VER, DSI_DRIVER_DRIVER_ODBC_VER},
                {SQL_FILE_USAGE, DSI_DRIVER_FILE_USAGE},
                {SQL_ODBC_INTERFACE_CONFORMANCE, DSI_DRIVER_ODBC_INTERFACE_CONFORMANCE},
                {SQL_STANDARD_CLI_CONFORMANCE, DSI_DRIVER_STANDARD_CLI_CONFORMANCE},
                {SQL_XOPEN_CLI_YEAR, DSI_DRIVER_XOPEN_CLI_YEAR}}
{
}

const DSIDriverProperties& DSIDriverProperties::GetInstance()
{
    static const DSIDriverProperties s_instance;
    return s_instance;
}

bool DSIDriverProperties::MapDriverInfoKeyToDSIDriverPropKey(int in_infoType, DSIDriverPropertyKey& out_key) const
{
    const auto found = m_infoMap.find(in_infoType);
    if (found == m_infoMap.end())
    {
        return false;
    }
    out_key = found->second;
    return true;
}

} // namespace DSI
} // namespace Tavro
