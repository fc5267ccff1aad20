#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The operators the result-metadata formulas (precision, scale, column size,
// octet length, column-metadata merge) are asked about. A comparison passes
// SE_OP_COMPARISON.
enum SEOperatorID : int32_t
{
    SE_OP_COMPARISON = -1,
    SE_OP_ADD = 0,
    SE_OP_SUBTRACT = 1,
    SE_OP_MULTIPLY = 2,
    SE_OP_DIVIDE = 3,
    SE_OP_CONCAT = 4,
    // The INSERT string function.
    SE_OP_INSERT = 5,
    SE_OP_LIKE = 7,
    SE_OP_UNION = 8,
    SE_OP_EXCEPT = 9,
    SE_OP_INTERSECT = 10
};

} // namespace SQLEngine
} // namespace Tavro
