// Fitting the exact result of a NUMERIC or DECIMAL operation to its type.
#pragma once

#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Tavro {
namespace SQLEngine {

// How a result is brought to a scale: TDWExactNumericType::Round (half away
// from zero by the first dropped digit) or TDWExactNumericType::Truncate
// (toward zero).
using ETExactAdjustment = Support::TDWExactNumericType& (Support::TDWExactNumericType::*)(short);

class ETOperatorUtils
{
public:
    // Brings io_value in place to the scale of in_metadata, which must be an
    // exact numeric type (an internal assertion), with in_adjustment; the
    // value class's own error passes through. A NUMERIC result whose digits
    // then exceed the type's precision raises the overflow error with the
    // precision, the scale and the digits needed; a DECIMAL result is never
    // held to its precision.
    static void CoerceExactNumericResult(Support::TDWExactNumericType& io_value,
                                         const Support::SqlTypeMetadata& in_metadata, ETExactAdjustment in_adjustment);
};

} // namespace SQLEngine
} // namespace Tavro
