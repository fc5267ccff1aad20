// The operations of the interval classes without seconds, written once over
// a table of the class's fields. A class's table (its Traits) gives:
//
//   Value           the value class
//   FieldCount      its number of fields before the sign
//   Fields[]        pointers to those fields, leading field first
//   Limits[]        the exclusive upper bound of each field in a valid value
//   Units[]         how many units of the last field each field counts
//   Separators[]    the separator before each field after the leading one
//   InvalidValue    the class's invalid-value error
//
// Arithmetic works on the unit total (the magnitude in units of the last
// field) with the sign held apart; a total is split back into fields by the
// units.
#pragma once

#include "IntervalSupport.h"

#include "Support/Exceptions/ErrorException.h"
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
class UnitIntervalOps
{
public:
    using Value = typename Traits::Value;
    static constexpr size_t N = Traits::FieldCount;
    using WideFields = uint64_t[N];

    static uint32_t Field(const Value& in_value, size_t in_index) { return in_value.*Traits::Fields[in_index]; }

    static bool IsValid(const Value& in_value)
    {
        for (size_t i = 0; i < N; ++i)
        {
            if (Field(in_value, i) >= Traits::Limits[i])
            {
                return false;
            }
        }
        return true;
    }

    static bool Validate(const uint32_t (&in_fields)[N])
    {
        for (size_t i = 0; i < N; ++i)
        {
            if (in_fields[i] >= Traits::Limits[i])
            {
                return false;
            }
        }
        return true;
    }

    static bool IsZero(const Value& in_value)
    {
        for (size_t i = 0; i < N; ++i)
        {
            if (Field(in_value, i) != 0)
            {
                return false;
            }
        }
        return true;
    }

    static void MakeZeroPositive(Value& io_value)
    {
        if (IsZero(io_value))
        {
            io_value.IsNegative = false;
        }
    }

    // The field constructor: stores, then tests the range.
    static void Construct(Value& out_value, const uint32_t (&in_fields)[N], bool in_isNegative)
    {
        for (size_t i = 0; i < N; ++i)
        {
            out_value.*Traits::Fields[i] = in_fields[i];
        }
        out_value.IsNegative = in_isNegative;
        if (!IsValid(out_value))
        {
            ThrowInvalidValue(Traits::InvalidValue, ToString(out_value));
        }
        MakeZeroPositive(out_value);
    }

    static std::string Format(const WideFields& in_fields, bool in_isNegative)
    {
        std::string text;
        if (in_isNegative)
        {
            text.push_back('-');
        }
        AppendDecimal(text, in_fields[0], 1);
        for (size_t i = 1; i < N; ++i)
        {
            text.push_back(Traits::Separators[i - 1]);
            AppendDecimal(text, in_fields[i], 2);
        }
        return text;
    }

    static std::string ToString(const Value& in_value)
    {
        WideFields fields;
        for (size_t i = 0; i < N; ++i)
        {
            fields[i] = Field(in_value, i);
        }
        return Format(fields, in_value.IsNegative);
    }

    static void Set(Value& io_value, const char* in_text, size_t in_length, uint32_t in_leadingPrecision,
                    bool in_throwOnError)
    {
        TAVRO_ASSERT(in_text);
        io_value.IsNegative = TakeSign(in_text, in_length);

        size_t positions[N];
        if (in_length == 0 || FindSeparators(in_text, in_length, Traits::Separators, N - 1, positions) != N - 1)
        {
            return FailValue(io_value, in_text, in_length, in_throwOnError);
        }
        uint32_t* fields[N];
        for (size_t i = 0; i < N; ++i)
        {
            fields[i] = &(io_value.*Traits::Fields[i]);
        }
        try
        {
            ConvertSlices<N>(in_text, in_length, positions, N - 1, fields);
        }
        catch (const ErrorException&)
        {
            return FailValue(io_value, in_text, in_length, in_throwOnError);
        }
        if (!FitsLeadingPrecision(Field(io_value, 0), in_leadingPrecision))
        {
            if (in_throwOnError)
            {
                ThrowLeadingPrecisionExceeded(in_leadingPrecision);
            }
            return MarkInvalid(io_value);
        }
        if (in_throwOnError && !IsValid(io_value))
        {
            return FailValue(io_value, in_text, in_length, in_throwOnError);
        }
        MakeZeroPositive(io_value);
    }

    // -1, 0 or 1 for the magnitudes, field by field from the leading one.
    static int CompareMagnitudes(const Value& in_left, const Value& in_right)
    {
        for (size_t i = 0; i < N; ++i)
        {
            if (Field(in_left, i) != Field(in_right, i))
            {
                return (Field(in_left, i) < Field(in_right, i)) ? -1 : 1;
            }
        }
        return 0;
    }

    static bool Equal(const Value& in_left, const Value& in_right)
    {
        return in_left.IsNegative == in_right.IsNegative && CompareMagnitudes(in_left, in_right) == 0;
    }

    static bool Less(const Value& in_left, const Value& in_right)
    {
        if (in_left.IsNegative != in_right.IsNegative)
        {
            return in_left.IsNegative;
        }
        const int order = CompareMagnitudes(in_left, in_right);
        return in_left.IsNegative ? (order > 0) : (order < 0);
    }

    static void Negate(Value& io_value)
    {
        if (!IsZero(io_value))
        {
            io_value.IsNegative = !io_value.IsNegative;
        }
    }

    static uint64_t UnitTotal(const Value& in_value)
    {
        uint64_t total = 0;
        for (size_t i = 0; i < N; ++i)
        {
            total += static_cast<uint64_t>(Field(in_value, i)) * Traits::Units[i];
        }
        return total;
    }

    static void Split(uint64_t in_total, WideFields& out_fields)
    {
        out_fields[0] = in_total / Traits::Units[0];
        uint64_t rest = in_total % Traits::Units[0];
        for (size_t i = 1; i < N; ++i)
        {
            out_fields[i] = rest / Traits::Units[i];
            rest %= Traits::Units[i];
        }
    }

    // a + b, or a - b when in_subtract: the result's total and sign.
    static void Combine(const Value& in_left, const Value& in_right, bool in_subtract, uint64_t& out_total,
                        bool& out_isNegative)
    {
        const uint64_t left = UnitTotal(in_left);
        const uint64_t right = UnitTotal(in_right);
        const bool rightNegative = (in_right.IsNegative != in_subtract);
        if (in_left.IsNegative == rightNegative)
        {
            out_total = left + right;
            out_isNegative = in_left.IsNegative;
        }
        else if (left > right)
        {
            out_total = left - right;
            out_isNegative = in_left.IsNegative;
        }
        else
        {
            out_total = right - left;
            out_isNegative = rightNegative;
        }
    }

    // + and -: a leading field out of range raises the invalid-value error
    // with the text of the result.
    static Value AddChecked(const Value& in_left, const Value& in_right, bool in_subtract)
    {
        uint64_t total;
        bool negative;
        Combine(in_left, in_right, in_subtract, total, negative);
        WideFields fields;
        Split(total, fields);
        if (fields[0] > TDW_INTERVAL_MAX_LEADING_FIELD)
        {
            ThrowInvalidValue(Traits::InvalidValue, Format(fields, negative && total != 0));
        }
        return Make(fields, negative);
    }

    // +=: no range test. Only invalid operands can carry the leading field
    // past 32 bits; it then stays invalid at 4294967295 instead of wrapping
    // into a valid-looking value.
    static void AddInPlace(Value& io_left, const Value& in_right)
    {
        uint64_t total;
        bool negative;
        Combine(io_left, in_right, false, total, negative);
        WideFields fields;
        Split(total, fields);
        if (fields[0] > UINT32_MAX)
        {
            fields[0] = UINT32_MAX;
        }
        io_left = Make(fields, negative);
    }

    // A product or quotient of a unit total: its leading field must be in
    // range, tested before anything is narrowed.
    static Value FromArithmetic(UInt128 in_total, bool in_isNegative)
    {
        if (in_total / Traits::Units[0] > TDW_INTERVAL_MAX_LEADING_FIELD)
        {
            ThrowArithmeticOverflow();
        }
        WideFields fields;
        Split(static_cast<uint64_t>(in_total), fields);
        return Make(fields, in_isNegative);
    }

    // The same for a product or quotient in double precision, truncated
    // toward zero; not-a-number and infinities are out of range too.
    static Value FromArithmetic(double in_total, bool in_isNegative)
    {
        const double limit =
            (static_cast<double>(TDW_INTERVAL_MAX_LEADING_FIELD) + 1.0) * static_cast<double>(Traits::Units[0]);
        if (!(in_total < limit))
        {
            ThrowArithmeticOverflow();
        }
        return FromArithmetic(static_cast<UInt128>(static_cast<uint64_t>(in_total)), in_isNegative);
    }

    static Value Multiply(const Value& in_value, uint64_t in_magnitude, bool in_flipSign)
    {
        if (!IsValid(in_value))
        {
            ThrowArithmeticOverflow();
        }
        return FromArithmetic(static_cast<UInt128>(UnitTotal(in_value)) * in_magnitude,
                              in_value.IsNegative != in_flipSign);
    }

    static Value Multiply(const Value& in_value, double in_number)
    {
        if (!IsValid(in_value))
        {
            ThrowArithmeticOverflow();
        }
        return FromArithmetic(static_cast<double>(UnitTotal(in_value)) * std::fabs(in_number),
                              in_value.IsNegative != (in_number < 0));
    }

    static Value Divide(const Value& in_value, uint64_t in_magnitude, bool in_flipSign)
    {
        TAVRO_ASSERT(IsValid(in_value));
        if (in_magnitude == 0)
        {
            ThrowArithmeticOverflow();
        }
        return FromArithmetic(static_cast<UInt128>(UnitTotal(in_value) / in_magnitude),
                              in_value.IsNegative != in_flipSign);
    }

    static Value Divide(const Value& in_value, double in_number)
    {
        TAVRO_ASSERT(IsValid(in_value));
        return FromArithmetic(static_cast<double>(UnitTotal(in_value)) / std::fabs(in_number),
                              in_value.IsNegative != (in_number < 0));
    }

    static Value Multiply(const Value& in_value, const TDWExactNumericType& in_number)
    {
        if (!IsValid(in_value))
        {
            ThrowArithmeticOverflow();
        }
        return FromArithmetic(TDWExactNumericType(UnitTotal(in_value)) * in_number, in_value.IsNegative);
    }

    static Value Divide(const Value& in_value, const TDWExactNumericType& in_number)
    {
        TAVRO_ASSERT(IsValid(in_value));
        if (in_number.IsZero())
        {
            ThrowArithmeticOverflow();
        }
        return FromArithmetic(TDWExactNumericType(UnitTotal(in_value)) / in_number, in_value.IsNegative);
    }

    // An exact product or quotient: a negative one flips the sign; its
    // integral part must keep the leading field in range.
    static Value FromArithmetic(TDWExactNumericType in_total, bool in_isNegative)
    {
        if (!in_total.IsPositive())
        {
            -in_total;
            in_isNegative = !in_isNegative;
        }
        const uint64_t limit = (static_cast<uint64_t>(TDW_INTERVAL_MAX_LEADING_FIELD) + 1) * Traits::Units[0];
        if (in_total >= TDWExactNumericType(limit))
        {
            ThrowArithmeticOverflow();
        }
        return FromArithmetic(static_cast<UInt128>(in_total.GetUInt64()), in_isNegative);
    }

    // A value from fields whose leading field fits 32 bits; zero is positive.
    static Value Make(const WideFields& in_fields, bool in_isNegative)
    {
        Value value;
        for (size_t i = 0; i < N; ++i)
        {
            value.*Traits::Fields[i] = static_cast<uint32_t>(in_fields[i]);
        }
        value.IsNegative = in_isNegative;
        MakeZeroPositive(value);
        return value;
    }

    static void MarkInvalid(Value& io_value)
    {
        for (size_t i = 0; i < N; ++i)
        {
            io_value.*Traits::Fields[i] = UINT32_MAX;
        }
    }

private:
    // A text that does not form a value: raises with the text after the sign,
    // or leaves the invalid marker.
    static void FailValue(Value& io_value, const char* in_rest, size_t in_restLength, bool in_throwOnError)
    {
        if (in_throwOnError)
        {
            ThrowInvalidValue(Traits::InvalidValue, std::string(in_rest, in_restLength));
        }
        MarkInvalid(io_value);
    }
};

} // namespace Interval
} // namespace Support
} // namespace Tavro
