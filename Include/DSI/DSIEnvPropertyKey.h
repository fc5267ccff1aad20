#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

// The environment properties, numbered from 0 in this order.
enum DSIEnvPropertyKey : int32_t
{
    DSI_ENV_OUTPUT_NTS,
    DSI_ENV_MAX_DRIVER_CONNECTIONS,
    DSI_ENV_ODBC_VERSION,
    DSI_ENV_STRING_ATTR_203,
    DSI_ENV_STRING_ATTR_204,
    // The client's data-access interface (Int32): 0 ODBC, 3 OLE DB.
    DSI_ENV_DATA_ACCESS_API,
};

} // namespace DSI
} // namespace Tavro
