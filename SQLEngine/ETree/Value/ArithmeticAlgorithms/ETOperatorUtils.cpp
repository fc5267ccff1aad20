/*
 * Brings a computed exact numeric to the scale of its result type and raises an overflow error
 * when it then has too many digits.
 */
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETOperatorUtils.h"

#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SESqlErrorList.h"
#include "Support/Tavro.h"

#include <sqlext.h>

#include <string>

namespace Tavro {
namespace SQLEngine {

void ETOperatorUtils::CoerceExactNumericResult(Support::TDWExactNumericType& io_value,
                                               const Support::SqlTypeMetadata& in_metadata,
                                               ETExactAdjustment in_adjustment)
{
    TAVRO_ASSERT(in_metadata.IsExactNumericType());
    const short precision = in_metadata.GetPrecision();
    const short scale = in_metadata.GetScale();
    (io_value.*in_adjustment)(scale);
    // Read only after the caller's chosen adjustment has run, because a change of scale can change
    // the digit count.
    const short actual = io_value.GetPrecision();
    // With a precision of 5, an actual 6 raises and 5 passes; SQL_DECIMAL results are exempt from
    // this check.
    if ((SQL_DECIMAL != in_metadata.GetSqlType()) && (actual > precision))
    {
        SETHROW(SE_ERR_ARITHMETIC_OVERFLOW_ERROR, std::to_string(precision), std::to_string(scale),
                std::to_string(actual));
    }
}

} // namespace SQLEngine
} // namespace Tavro
