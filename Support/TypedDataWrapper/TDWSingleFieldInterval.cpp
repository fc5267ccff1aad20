#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"

#include "IntervalUnitMembers.h"

#include "Support/NumberConverter.h"

#include <cstddef>

namespace Tavro {
namespace Support {
// Stored values are read as bytes (hashing, row buffers, type descriptors):
// the 32-bit fields, then the sign byte, padded to four bytes.
static_assert(sizeof(TDWSingleFieldInterval) == 8 && offsetof(TDWSingleFieldInterval, IsNegative) == 4,
              "TDWSingleFieldInterval layout");

namespace {

struct SingleFieldTraits
{
    using Value = TDWSingleFieldInterval;
    static constexpr size_t FieldCount = 1;
    static constexpr uint32_t Value::*Fields[FieldCount] = {&Value::Value};
    static constexpr uint32_t Limits[FieldCount] = {TDW_INTERVAL_MAX_LEADING_FIELD + 1};
    static constexpr uint64_t Units[FieldCount] = {1};
    // No separators; the entry only keeps the array well-formed.
    static constexpr char Separators[1] = {'\0'};
    static constexpr SupportErrorType InvalidValue = QI_ERR_INVALID_SINGLE_FIELD_INTERVAL_VALUE;
};

using SingleFieldOps = Interval::UnitIntervalOps<SingleFieldTraits>;

} // namespace

TDWSingleFieldInterval::TDWSingleFieldInterval() : Value(0), IsNegative(false) {}

TDWSingleFieldInterval::TDWSingleFieldInterval(uint32_t in_value, bool in_isNegative)
{
    SingleFieldOps::Construct(*this, {in_value}, in_isNegative);
}

void TDWSingleFieldInterval::Set(const char* in_value, size_t in_length, uint32_t in_leadingFieldPrecision,
                                 bool in_throwOnError)
{
    TAVRO_ASSERT(in_value);
    IsNegative = Interval::TakeSign(in_value, in_length);
    try
    {
        Value = NumberConverter::ConvertStringToUInt32(in_value, in_length, true);
    }
    catch (const ErrorException&)
    {
        if (in_throwOnError)
        {
            Interval::ThrowInvalidValue(SingleFieldTraits::InvalidValue, std::string(in_value, in_length));
        }
        return SingleFieldOps::MarkInvalid(*this);
    }
    if (!Interval::FitsLeadingPrecision(Value, in_leadingFieldPrecision))
    {
        if (in_throwOnError)
        {
            Interval::ThrowLeadingPrecisionExceeded(in_leadingFieldPrecision);
        }
        return SingleFieldOps::MarkInvalid(*this);
    }
    // A count too large for any interval names itself, sign included, rather
    // than the input text.
    if (in_throwOnError && !IsValid())
    {
        Interval::ThrowInvalidValue(SingleFieldTraits::InvalidValue, ToString());
    }
    SingleFieldOps::MakeZeroPositive(*this);
}

bool TDWSingleFieldInterval::Validate(uint32_t in_value)
{
    return SingleFieldOps::Validate({in_value});
}

TDW_UNIT_INTERVAL_SHARED_MEMBERS(TDWSingleFieldInterval, SingleFieldOps)

// The product in double precision must not pass the largest count before it
// is truncated.
TDWSingleFieldInterval TDWSingleFieldInterval::operator*(double in_number) const
{
    if (!IsValid())
    {
        Interval::ThrowArithmeticOverflow();
    }
    double product = static_cast<double>(Value) * in_number;
    const bool negative = (IsNegative != (product < 0));
    product = std::fabs(product);
    if (!(product <= static_cast<double>(TDW_INTERVAL_MAX_LEADING_FIELD)))
    {
        Interval::ThrowArithmeticOverflow();
    }
    return SingleFieldOps::Make({static_cast<uint64_t>(product)}, negative);
}

// The exact product must not pass the largest count before its fraction is
// cut.
TDWSingleFieldInterval TDWSingleFieldInterval::operator*(const TDWExactNumericType& in_number) const
{
    if (!IsValid())
    {
        Interval::ThrowArithmeticOverflow();
    }
    TDWExactNumericType product = TDWExactNumericType(Value) * in_number;
    bool negative = IsNegative;
    if (!product.IsPositive())
    {
        -product;
        negative = !negative;
    }
    if (product > TDWExactNumericType(TDW_INTERVAL_MAX_LEADING_FIELD))
    {
        Interval::ThrowArithmeticOverflow();
    }
    return SingleFieldOps::Make({product.GetUInt32()}, negative);
}

} // namespace Support
} // namespace Tavro
