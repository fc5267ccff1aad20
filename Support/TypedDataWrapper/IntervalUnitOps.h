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

#include "IntervalFieldOps.h"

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
class UnitIntervalOps : public IntervalFieldOps<Traits, UnitIntervalOps<Traits>>
{
    using Base = IntervalFieldOps<Traits, UnitIntervalOps<Traits>>;
    using Base::N;
    using typename Base::WideFields;

public:
    using Base::Field;
    using Base::IsValid;
    using Base::MakeZeroPositive;
    using Base::Split;
    using Base::Total;
    using typename Base::Value;

    static bool Validate(const uint32_t (&in_fields)[N]) { return Base::FieldsInRange(in_fields); }

    static bool IsZero(const Value& in_value) { return Base::FieldsAreZero(in_value); }

    // -1, 0 or 1 for the magnitudes, field by field from the leading one.
    static int CompareMagnitudes(const Value& in_left, const Value& in_right)
    {
        return Base::CompareFields(in_left, in_right);
    }

    // The field constructor: stores, then tests the range.
    static void Construct(Value& out_value, const uint32_t (&in_fields)[N], bool in_isNegative)
    {
        Base::StoreFields(out_value, in_fields);
        out_value.IsNegative = in_isNegative;
        if (!IsValid(out_value))
        {
            ThrowInvalidValue(Traits::InvalidValue, ToString(out_value));
        }
        MakeZeroPositive(out_value);
    }

    static std::string Format(const WideFields& in_fields, bool in_isNegative)
    {
        return Base::FormatFields(in_fields, in_isNegative);
    }

    static std::string ToString(const Value& in_value)
    {
        WideFields fields;
        Base::ReadFields(in_value, fields);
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
            Base::FailValue(io_value, in_text, in_length, in_throwOnError);
            return;
        }
        uint32_t* fields[N];
        Base::PointAtFields(io_value, fields);
        try
        {
            ConvertSlices<N>(in_text, in_length, positions, N - 1, fields);
        }
        catch (const ErrorException&)
        {
            Base::FailValue(io_value, in_text, in_length, in_throwOnError);
            return;
        }
        if (!Base::HoldsLeadingPrecision(io_value, in_leadingPrecision, in_throwOnError))
        {
            return;
        }
        if (in_throwOnError && !IsValid(io_value))
        {
            Base::FailValue(io_value, in_text, in_length, in_throwOnError);
            return;
        }
        MakeZeroPositive(io_value);
    }

    // + and -: a leading field out of range raises the invalid-value error
    // with the text of the result.
    static Value AddChecked(const Value& in_left, const Value& in_right, bool in_subtract)
    {
        bool negative;
        const uint64_t total = Combine(in_left, in_right, in_subtract, negative);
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
        bool negative;
        const uint64_t total = Combine(io_left, in_right, false, negative);
        WideFields fields;
        Split(total, fields);
        if (fields[0] > UINT32_MAX)
        {
            fields[0] = UINT32_MAX;
        }
        io_left = Make(fields, negative);
    }

    static Value FromArithmetic(UInt128 in_total, bool in_isNegative)
    {
        Base::RequireLeadingInRange(in_total);
        WideFields fields;
        Split(static_cast<uint64_t>(in_total), fields);
        return Make(fields, in_isNegative);
    }

    static Value FromArithmetic(double in_total, bool in_isNegative)
    {
        return FromArithmetic(static_cast<UInt128>(Base::WholeInRange(in_total)), in_isNegative);
    }

    static Value FromArithmetic(TDWExactNumericType in_total, bool in_isNegative)
    {
        Base::ExactInRange(in_total, in_isNegative);
        return FromArithmetic(static_cast<UInt128>(in_total.GetUInt64()), in_isNegative);
    }

    static Value Multiply(const Value& in_value, uint64_t in_magnitude, bool in_flipSign)
    {
        if (!IsValid(in_value))
        {
            ThrowArithmeticOverflow();
        }
        return FromArithmetic(static_cast<UInt128>(Total(in_value)) * in_magnitude, in_value.IsNegative != in_flipSign);
    }

    static Value Multiply(const Value& in_value, double in_number)
    {
        if (!IsValid(in_value))
        {
            ThrowArithmeticOverflow();
        }
        return FromArithmetic(static_cast<double>(Total(in_value)) * std::fabs(in_number),
                              in_value.IsNegative != (in_number < 0));
    }

    static Value Divide(const Value& in_value, uint64_t in_magnitude, bool in_flipSign)
    {
        TAVRO_ASSERT(IsValid(in_value));
        if (in_magnitude == 0)
        {
            ThrowArithmeticOverflow();
        }
        return FromArithmetic(static_cast<UInt128>(Total(in_value) / in_magnitude), in_value.IsNegative != in_flipSign);
    }

    static Value Divide(const Value& in_value, double in_number)
    {
        TAVRO_ASSERT(IsValid(in_value));
        return FromArithmetic(static_cast<double>(Total(in_value)) / std::fabs(in_number),
                              in_value.IsNegative != (in_number < 0));
    }

    static Value Multiply(const Value& in_value, const TDWExactNumericType& in_number)
    {
        if (!IsValid(in_value))
        {
            ThrowArithmeticOverflow();
        }
        return FromArithmetic(TDWExactNumericType(Total(in_value)) * in_number, in_value.IsNegative);
    }

    static Value Divide(const Value& in_value, const TDWExactNumericType& in_number)
    {
        TAVRO_ASSERT(IsValid(in_value));
        if (in_number.IsZero())
        {
            ThrowArithmeticOverflow();
        }
        return FromArithmetic(TDWExactNumericType(Total(in_value)) / in_number, in_value.IsNegative);
    }

    // A value from fields whose leading field fits 32 bits; zero is positive.
    static Value Make(const WideFields& in_fields, bool in_isNegative)
    {
        Value value;
        Base::StoreFields(value, in_fields);
        value.IsNegative = in_isNegative;
        MakeZeroPositive(value);
        return value;
    }

    static void MarkInvalid(Value& io_value) { Base::MarkFieldsInvalid(io_value); }

private:
    // a + b, or a - b when in_subtract: the magnitude of the result, its sign
    // in out_isNegative.
    static uint64_t Combine(const Value& in_left, const Value& in_right, bool in_subtract, bool& out_isNegative)
    {
        return Base::SignedSum(Total(in_left), in_left.IsNegative, Total(in_right), in_right.IsNegative != in_subtract,
                               out_isNegative);
    }
};

} // namespace Interval
} // namespace Support
} // namespace Tavro
