#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The quantifier of a quantified comparison: ALL or ANY (SOME) before a
// subquery.
enum SEQuantifierType : int32_t
{
    SE_QUANT_ALL = 0,
    SE_QUANT_ANY = 1
};

} // namespace SQLEngine
} // namespace Tavro
