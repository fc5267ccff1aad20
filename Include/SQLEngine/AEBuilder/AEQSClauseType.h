#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The clause of a query block being built. The order matters: aggregate
// functions are registered in non-decreasing clause order.
enum AEQSClauseType : int32_t
{
    AE_QS_NONE = 0,
    AE_QS_FROM = 1,
    AE_QS_UNPIVOT = 2,
    AE_QS_WHERE = 3,
    AE_QS_GROUP_BY = 4,
    AE_QS_HAVING = 5,
    AE_QS_PIVOT = 6,
    AE_QS_SELECT_LIST = 7,
    AE_QS_ORDER_BY = 8
};

} // namespace SQLEngine
} // namespace Tavro
