#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The operators whose result metadata the engine computes; comparisons
// (and CASE, IN and REPLACE, which compare) pass SE_OP_COMPARISON.
enum SEOperatorID : int32_t
{
    SE_OP_COMPARISON = -1,
    SE_OP_ADD = 0,
    SE_OP_SUBTRACT = 1,
    SE_OP_MULTIPLY = 2,
    SE_OP_DIVIDE = 3,
    SE_OP_CONCAT = 4,
    SE_OP_INSERT = 5,
    SE_OP_LIKE = 7,
    SE_OP_UNION = 8,
    SE_OP_EXCEPT = 9,
    SE_OP_INTERSECT = 10
};

// The quantifier of a quantified comparison.
enum SEQuantifierType : int32_t
{
    SE_QUANT_ALL = 0,
    SE_QUANT_ANY = 1
};

} // namespace SQLEngine
} // namespace Tavro
