/*
 * Gathers the throws for failed integer and interval arithmetic in plain functions, so that
 * callers pass raw numbers and the message parameters are built here.
 */
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETArithmeticOperations.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETIntervalArithmeticOperations.h"

#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SESqlErrorList.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/LocalizableStringVecBuilder.h"

#include <algorithm>
#include <string>

namespace Tavro {
namespace SQLEngine {

namespace {

// Digits are collected lowest first with the sign last, and the reversal puts them in reading
// order: negative 120 collects "021-" and returns "-120". The do-while runs once even for zero,
// which therefore gives "0" and not an empty string.
std::string DecimalDigits(bool in_isNegative, ETWideUInt in_magnitude)
{
    std::string digits;
    do
    {
        digits.push_back(static_cast<char>('0' + static_cast<int>(in_magnitude % 10)));
        in_magnitude /= 10;
    } while (0 != in_magnitude);
    if (in_isNegative)
    {
        digits.push_back('-');
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

} // namespace

// The value comes as sign and magnitude; the scale parameter is the fixed text "0".
void ETThrowArithmeticOverflow(int in_decimalPrecision, bool in_isNegative, ETWideUInt in_magnitude)
{
    SETHROW(SE_ERR_ARITHMETIC_OVERFLOW_ERROR, std::to_string(in_decimalPrecision), std::string("0"),
            DecimalDigits(in_isNegative, in_magnitude));
}

void ETThrowDivisionByZero()
{
    SETHROW(SE_ERR_DIVISION_BY_ZERO);
}

void ETThrowNegateMinSignedInteger()
{
    SETHROW(SE_ERR_NEGATE_MIN_SIGNED_INTEGER_ERROR);
}

void ETThrowIntervalDivisionOverflow()
{
    // Raised as a Support exception, unlike the engine errors around it; its one parameter is the
    // operator sign.
    TAVROTHROW(Support::SupportException(Support::SupportError(Support::QI_ERR_INTERVAL_ARITH_OVERFLOW),
                                         Support::LocalizableStringVecBuilder(1).AddParameter("/").GetParameters()));
}

void ETThrowLeadingPrecisionExceeded(uint32_t in_leadingField)
{
    SETHROW(SE_ERR_LEADING_PRECISION_EXCEEDED, Support::NumberConverter::ConvertUInt32ToWString(in_leadingField));
}

} // namespace SQLEngine
} // namespace Tavro
