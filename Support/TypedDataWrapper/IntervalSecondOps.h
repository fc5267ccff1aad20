// The operations of the interval classes with seconds, written once over a
// table of the class's fields. A class's table (its Traits) gives:
//
//   Value           the value class
//   FieldCount      its number of fields before the fraction
//   Fields[]        pointers to those fields, leading field first
//   Limits[]        the exclusive upper bound of each field in a valid value
//   Units[]         how many seconds each field counts
//   Separators[]    the separator before each field after the leading one,
//                   then the fraction point
//   InvalidValue    the class's invalid-value error
//
// Arithmetic works on whole seconds and fraction units at the caller's
// precision, with the sign held apart.
#pragma once

#include "IntervalFieldOps.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {
namespace Interval {

template <class Traits>
class SecondIntervalOps : public IntervalFieldOps<Traits, SecondIntervalOps<Traits>>
{
    using Base = IntervalFieldOps<Traits, SecondIntervalOps<Traits>>;
    using Base::N;
    using typename Base::WideFields;

public:
    using Base::Field;
    using Base::IsValid;
    using Base::MakeZeroPositive;
    using Base::Split;
    using Base::Total;
    using typename Base::Value;

    // The fraction is held to the leading field's bound.
    static bool Validate(const uint32_t (&in_fields)[N + 1])
    {
        return Base::FieldsInRange(in_fields) && in_fields[N] <= TDW_INTERVAL_MAX_LEADING_FIELD;
    }

    static bool IsZero(const Value& in_value) { return Base::FieldsAreZero(in_value) && in_value.Fraction == 0; }

    // The checking constructor: stores, then tests the fields before the
    // fraction. Its error shows the fraction with exactly its own digits.
    static void Construct(Value& out_value, const uint32_t (&in_fields)[N + 1], bool in_isNegative)
    {
        Base::StoreFields(out_value, in_fields);
        out_value.Fraction = in_fields[N];
        out_value.IsNegative = in_isNegative;
        if (!IsValid(out_value))
        {
            ThrowInvalidValue(Traits::InvalidValue, ToString(out_value, OwnDigits(out_value.Fraction)));
        }
        MakeZeroPositive(out_value);
    }

    static std::string Format(const WideFields& in_fields, uint32_t in_fraction, bool in_isNegative,
                              int16_t in_precision)
    {
        std::string text = Base::FormatFields(in_fields, in_isNegative);
        // At precision 0 no digit of the fraction would follow the point, and
        // a bare point is not interval text.
        const int16_t precision =
            (in_precision > TDW_INTERVAL_MAX_FRACTION_PRECISION) ? TDW_INTERVAL_MAX_FRACTION_PRECISION : in_precision;
        if (in_fraction != 0 && precision > 0)
        {
            std::string digits;
            AppendDecimal(digits, in_fraction, static_cast<unsigned>(precision));
            text.push_back('.');
            text.append(digits, 0, static_cast<size_t>(precision));
        }
        return text;
    }

    static std::string ToString(const Value& in_value, int16_t in_precision)
    {
        WideFields fields;
        Base::ReadFields(in_value, fields);
        return Format(fields, in_value.Fraction, in_value.IsNegative, in_precision);
    }

    // Parsing with the leading and fractional precisions.
    static void Set(Value& io_value, const char* in_text, size_t in_length, uint32_t in_leadingPrecision,
                    uint32_t in_fractionalPrecision, bool in_throwOnError)
    {
        size_t pointPosition = 0;
        if (!Parse(io_value, in_text, in_length, N - 1, pointPosition, in_throwOnError))
        {
            return;
        }
        if (!Base::HoldsLeadingPrecision(io_value, in_leadingPrecision, in_throwOnError))
        {
            return;
        }
        if (pointPosition != 0)
        {
            const size_t digits = in_length - pointPosition;
            const size_t precision =
                (in_fractionalPrecision > static_cast<uint32_t>(TDW_INTERVAL_MAX_FRACTION_PRECISION))
                    ? TDW_INTERVAL_MAX_FRACTION_PRECISION
                    : in_fractionalPrecision;
            if (digits > precision)
            {
                if (in_throwOnError)
                {
                    ThrowFractionalPrecisionExceeded(in_fractionalPrecision);
                }
                return MarkInvalid(io_value);
            }
            io_value.Fraction *= FRACTIONS_PER_SECOND_PREC[precision - digits];
        }
        Finish(io_value, in_text, in_length, in_throwOnError);
    }

    // Parsing the server's text: every separator and the fraction are
    // required, and the fraction stays as its digits spell it.
    static void SetUnscaled(Value& io_value, const char* in_text, size_t in_length, bool in_throwOnError)
    {
        size_t pointPosition = 0;
        if (Parse(io_value, in_text, in_length, N, pointPosition, in_throwOnError))
        {
            Finish(io_value, in_text, in_length, in_throwOnError);
        }
    }

    static int CompareMagnitudes(const Value& in_left, const Value& in_right)
    {
        const int order = Base::CompareFields(in_left, in_right);
        if (order != 0 || in_left.Fraction == in_right.Fraction)
        {
            return order;
        }
        return (in_left.Fraction < in_right.Fraction) ? -1 : 1;
    }

    // Fraction units per second at a precision clamped into 0 to 9.
    static uint64_t UnitsPerSecond(int16_t in_precision)
    {
        if (in_precision < 0)
        {
            return 1;
        }
        if (in_precision > TDW_INTERVAL_MAX_FRACTION_PRECISION)
        {
            return FRACTIONS_PER_SECOND_PREC[TDW_INTERVAL_MAX_FRACTION_PRECISION];
        }
        return FRACTIONS_PER_SECOND_PREC[in_precision];
    }

    // a + b, or a - b when in_subtract. Each operand becomes one count of
    // fraction units, so carries and borrows fall out of one 128-bit sum.
    static Value Add(const Value& in_left, const Value& in_right, bool in_subtract, int16_t in_precision)
    {
        TAVRO_ASSERT((0 <= in_precision) && (TDW_INTERVAL_MAX_FRACTION_PRECISION >= in_precision));
        const uint64_t perSecond = FRACTIONS_PER_SECOND_PREC[in_precision];
        const UInt128 left = static_cast<UInt128>(Total(in_left)) * perSecond + in_left.Fraction;
        const UInt128 right = static_cast<UInt128>(Total(in_right)) * perSecond + in_right.Fraction;
        bool negative;
        const UInt128 sum =
            Base::SignedSum(left, in_left.IsNegative, right, in_right.IsNegative != in_subtract, negative);

        WideFields fields;
        Split(static_cast<uint64_t>(sum / perSecond), fields);
        const uint32_t fraction = static_cast<uint32_t>(sum % perSecond);
        if (fields[0] > TDW_INTERVAL_MAX_LEADING_FIELD)
        {
            ThrowInvalidValue(Traits::InvalidValue, Format(fields, fraction, negative, OwnDigits(fraction)));
        }
        return Make(fields, fraction, negative);
    }

    static Value Multiply(const Value& in_value, uint64_t in_magnitude, bool in_flipSign, int16_t in_precision)
    {
        if (!IsValid(in_value))
        {
            ThrowArithmeticOverflow();
        }
        const uint64_t perSecond = UnitsPerSecond(in_precision);
        const UInt128 units = static_cast<UInt128>(in_value.Fraction) * in_magnitude;
        const UInt128 seconds = static_cast<UInt128>(Total(in_value)) * in_magnitude + units / perSecond;
        return FromArithmetic(seconds, static_cast<uint32_t>(units % perSecond), in_value.IsNegative != in_flipSign);
    }

    static Value Multiply(const Value& in_value, double in_number, int16_t in_precision)
    {
        if (!IsValid(in_value))
        {
            ThrowArithmeticOverflow();
        }
        const double factor = std::fabs(in_number);
        const double perSecond = static_cast<double>(UnitsPerSecond(in_precision));
        const double product = static_cast<double>(Total(in_value)) * factor;
        const uint64_t seconds = Base::WholeInRange(product);
        const double units =
            std::trunc(std::trunc((product - static_cast<double>(seconds)) * perSecond) + in_value.Fraction * factor);
        return FromDoubleParts(seconds, units, in_precision, in_value.IsNegative != (in_number < 0));
    }

    static Value Divide(const Value& in_value, uint64_t in_magnitude, bool in_flipSign, int16_t in_precision)
    {
        TAVRO_ASSERT(IsValid(in_value));
        if (in_magnitude == 0)
        {
            ThrowArithmeticOverflow();
        }
        const uint64_t perSecond = UnitsPerSecond(in_precision);
        const uint64_t total = Total(in_value);
        const UInt128 units =
            (static_cast<UInt128>(total % in_magnitude) * perSecond + in_value.Fraction) / in_magnitude;
        return FromArithmetic(total / in_magnitude + units / perSecond, static_cast<uint32_t>(units % perSecond),
                              in_value.IsNegative != in_flipSign);
    }

    static Value Divide(const Value& in_value, double in_number, int16_t in_precision)
    {
        TAVRO_ASSERT(IsValid(in_value));
        const double divisor = std::fabs(in_number);
        const double perSecond = static_cast<double>(UnitsPerSecond(in_precision));
        const double total = static_cast<double>(Total(in_value));
        const uint64_t seconds = Base::WholeInRange(total / divisor);
        const double units = std::trunc((std::fmod(total, divisor) * perSecond + in_value.Fraction) / divisor);
        return FromDoubleParts(seconds, units, in_precision, in_value.IsNegative != (in_number < 0));
    }

    static Value Multiply(const Value& in_value, const TDWExactNumericType& in_number, int16_t in_precision)
    {
        if (!IsValid(in_value))
        {
            ThrowArithmeticOverflow();
        }
        return FromExactSeconds(ExactSeconds(in_value, in_precision) * in_number, in_value.IsNegative, in_precision);
    }

    // (T + f / P) / N: the whole seconds and the fraction units of the exact
    // quotient are those of T / N and (T mod N * P + f) / N with the carry.
    static Value Divide(const Value& in_value, const TDWExactNumericType& in_number, int16_t in_precision)
    {
        TAVRO_ASSERT(IsValid(in_value));
        if (in_number.IsZero())
        {
            ThrowArithmeticOverflow();
        }
        return FromExactSeconds(ExactSeconds(in_value, in_precision) / in_number, in_value.IsNegative, in_precision);
    }

    static Value Make(const WideFields& in_fields, uint32_t in_fraction, bool in_isNegative)
    {
        Value value;
        Base::StoreFields(value, in_fields);
        value.Fraction = in_fraction;
        value.IsNegative = in_isNegative;
        MakeZeroPositive(value);
        return value;
    }

    static void MarkInvalid(Value& io_value)
    {
        Base::MarkFieldsInvalid(io_value);
        io_value.Fraction = UINT32_MAX;
    }

private:
    static int16_t OwnDigits(uint32_t in_fraction)
    {
        return static_cast<int16_t>(NumberConverter::GetNumberOfDigits(in_fraction));
    }

    // The value in seconds as an exact number: T + f / P.
    static TDWExactNumericType ExactSeconds(const Value& in_value, int16_t in_precision)
    {
        const int scale = static_cast<int>(Digits(UnitsPerSecond(in_precision)));
        return TDWExactNumericType(Total(in_value)) +
               TDWExactNumericType(static_cast<long long>(in_value.Fraction), scale);
    }

    static unsigned Digits(uint64_t in_power)
    {
        unsigned digits = 0;
        for (; in_power > 1; in_power /= 10)
        {
            ++digits;
        }
        return digits;
    }

    // An exact count of seconds: a negative one flips the sign; its integral
    // part must keep the leading field in range; the fraction units are cut.
    static Value FromExactSeconds(TDWExactNumericType in_seconds, bool in_isNegative, int16_t in_precision)
    {
        Base::ExactInRange(in_seconds, in_isNegative);
        const uint64_t perSecond = UnitsPerSecond(in_precision);
        // Cut to whole fraction units first: a quotient can carry as many
        // digits as the exact type holds, leaving no room to scale them.
        in_seconds.Truncate(static_cast<short>(Digits(perSecond)));
        const uint64_t whole = in_seconds.GetUInt64();
        const uint32_t units =
            ((in_seconds - TDWExactNumericType(whole)) * static_cast<unsigned long long>(perSecond)).GetUInt32();
        return FromArithmetic(whole, units, in_isNegative);
    }

    // Whole seconds and a count of fraction units computed in double: the
    // units carry into the seconds.
    static Value FromDoubleParts(uint64_t in_seconds, double in_units, int16_t in_precision, bool in_isNegative)
    {
        // 2^63 units are more seconds than any interval holds at any precision.
        if (!(in_units < 9223372036854775808.0))
        {
            ThrowArithmeticOverflow();
        }
        const uint64_t perSecond = UnitsPerSecond(in_precision);
        const uint64_t units = static_cast<uint64_t>(in_units);
        return FromArithmetic(static_cast<UInt128>(in_seconds) + units / perSecond,
                              static_cast<uint32_t>(units % perSecond), in_isNegative);
    }

    // A product or quotient: its leading field must be in range, tested
    // before anything is narrowed.
    static Value FromArithmetic(UInt128 in_seconds, uint32_t in_fraction, bool in_isNegative)
    {
        Base::RequireLeadingInRange(in_seconds);
        WideFields fields;
        Split(static_cast<uint64_t>(in_seconds), fields);
        return Make(fields, in_fraction, in_isNegative);
    }

    // Steps shared by both parsers: sign, separators and slices. Returns
    // false once a failure has raised or left the invalid marker; on success
    // out_pointPosition is the offset of the first fraction digit, or 0 when
    // the text has no fraction.
    static bool Parse(Value& io_value, const char*& io_text, size_t& io_length, size_t in_requiredSeparators,
                      size_t& out_pointPosition, bool in_throwOnError)
    {
        TAVRO_ASSERT(io_text);
        io_value.IsNegative = TakeSign(io_text, io_length);

        size_t positions[N];
        const size_t found =
            (io_length == 0) ? 0 : FindSeparators(io_text, io_length, Traits::Separators, N, positions);
        if (io_length == 0 || found < in_requiredSeparators)
        {
            return Base::FailValue(io_value, io_text, io_length, in_throwOnError);
        }
        uint32_t* fields[N + 1];
        Base::PointAtFields(io_value, fields);
        fields[N] = &io_value.Fraction;
        try
        {
            ConvertSlices<N + 1>(io_text, io_length, positions, found, fields);
        }
        catch (const ErrorException&)
        {
            return Base::FailValue(io_value, io_text, io_length, in_throwOnError);
        }
        out_pointPosition = (found == N) ? positions[N - 1] + 1 : 0;
        return true;
    }

    // The range test of the throwing mode and the positive zero.
    static void Finish(Value& io_value, const char* in_rest, size_t in_restLength, bool in_throwOnError)
    {
        if (in_throwOnError && !IsValid(io_value))
        {
            Base::FailValue(io_value, in_rest, in_restLength, in_throwOnError);
        }
        MakeZeroPositive(io_value);
    }
};

} // namespace Interval
} // namespace Support
} // namespace Tavro
