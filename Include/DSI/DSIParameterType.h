#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

// The direction of a parameter. 1, 2 and 4 are ODBC's SQL_PARAM_INPUT,
// SQL_PARAM_INPUT_OUTPUT and SQL_PARAM_OUTPUT; a return value is written to
// the ODBC layer as an output parameter; 3 stands for no direction.
enum DSIParameterType : int32_t
{
    DSI_PARAM_INPUT = 1,
    DSI_PARAM_INPUT_OUTPUT = 2,
    DSI_PARAM_UNKNOWN = 3,
    DSI_PARAM_OUTPUT = 4,
    DSI_PARAM_RETURN_VALUE = 5
};

} // namespace DSI
} // namespace Tavro
