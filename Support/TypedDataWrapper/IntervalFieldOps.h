// The part of the interval operations that only looks at a class's whole
// fields, shared by the classes with seconds and those without. Ops is the
// derived operations class: it says what zero is, how magnitudes compare and
// how a value is marked invalid, since a fraction takes part in those.
// The Traits are described in IntervalUnitOps.h and IntervalSecondOps.h.
#pragma once

#include "IntervalSupport.h"

#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {
namespace Interval {

template <class Traits, class Ops>
class IntervalFieldOps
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

    static void MakeZeroPositive(Value& io_value)
    {
        if (Ops::IsZero(io_value))
        {
            io_value.IsNegative = false;
        }
    }

    static bool Equal(const Value& in_left, const Value& in_right)
    {
        return in_left.IsNegative == in_right.IsNegative && Ops::CompareMagnitudes(in_left, in_right) == 0;
    }

    static bool Less(const Value& in_left, const Value& in_right)
    {
        if (in_left.IsNegative != in_right.IsNegative)
        {
            return in_left.IsNegative;
        }
        const int order = Ops::CompareMagnitudes(in_left, in_right);
        return in_left.IsNegative ? (order > 0) : (order < 0);
    }

    static void Negate(Value& io_value)
    {
        if (!Ops::IsZero(io_value))
        {
            io_value.IsNegative = !io_value.IsNegative;
        }
    }

    // The magnitude of the whole fields in units of the last one.
    static uint64_t Total(const Value& in_value)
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

protected:
    // The first N of the given fields are each below their bound.
    static bool FieldsInRange(const uint32_t* in_fields)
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

    static bool FieldsAreZero(const Value& in_value)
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

    // -1, 0 or 1 for the whole fields, field by field from the leading one.
    static int CompareFields(const Value& in_left, const Value& in_right)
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

    template <class FieldType>
    static void StoreFields(Value& out_value, const FieldType* in_fields)
    {
        for (size_t i = 0; i < N; ++i)
        {
            out_value.*Traits::Fields[i] = static_cast<uint32_t>(in_fields[i]);
        }
    }

    static void ReadFields(const Value& in_value, WideFields& out_fields)
    {
        for (size_t i = 0; i < N; ++i)
        {
            out_fields[i] = Field(in_value, i);
        }
    }

    static void PointAtFields(Value& io_value, uint32_t** out_fields)
    {
        for (size_t i = 0; i < N; ++i)
        {
            out_fields[i] = &(io_value.*Traits::Fields[i]);
        }
    }

    static void MarkFieldsInvalid(Value& io_value)
    {
        for (size_t i = 0; i < N; ++i)
        {
            io_value.*Traits::Fields[i] = UINT32_MAX;
        }
    }

    // The sign and the whole fields of the interval text.
    static std::string FormatFields(const WideFields& in_fields, bool in_isNegative)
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

    // The leading-precision test of the parsers: false once it has raised or
    // left the invalid marker.
    static bool HoldsLeadingPrecision(Value& io_value, uint32_t in_leadingPrecision, bool in_throwOnError)
    {
        if (FitsLeadingPrecision(Field(io_value, 0), in_leadingPrecision))
        {
            return true;
        }
        if (in_throwOnError)
        {
            ThrowLeadingPrecisionExceeded(in_leadingPrecision);
        }
        Ops::MarkInvalid(io_value);
        return false;
    }

    // A text that does not form a value: raises with the text after the sign,
    // or leaves the invalid marker. Always false.
    static bool FailValue(Value& io_value, const char* in_rest, size_t in_restLength, bool in_throwOnError)
    {
        if (in_throwOnError)
        {
            ThrowInvalidValue(Traits::InvalidValue, std::string(in_rest, in_restLength));
        }
        Ops::MarkInvalid(io_value);
        return false;
    }

    // |a| + |b| or |a| - |b| by the signs, which are held apart: the
    // magnitude of the result, its sign in out_isNegative.
    template <class Number>
    static Number SignedSum(Number in_left, bool in_leftNegative, Number in_right, bool in_rightNegative,
                            bool& out_isNegative)
    {
        if (in_leftNegative == in_rightNegative)
        {
            out_isNegative = in_leftNegative;
            return in_left + in_right;
        }
        if (in_left >= in_right)
        {
            out_isNegative = in_leftNegative;
            return in_left - in_right;
        }
        out_isNegative = in_rightNegative;
        return in_right - in_left;
    }

    // A product or quotient in units of the last field: its leading field
    // must be in range, tested before anything is narrowed.
    static void RequireLeadingInRange(UInt128 in_total)
    {
        if (in_total / Traits::Units[0] > TDW_INTERVAL_MAX_LEADING_FIELD)
        {
            ThrowArithmeticOverflow();
        }
    }

    // The same for one in double precision, truncated toward zero;
    // not-a-number and infinities are out of range too.
    static uint64_t WholeInRange(double in_total)
    {
        const double limit =
            (static_cast<double>(TDW_INTERVAL_MAX_LEADING_FIELD) + 1.0) * static_cast<double>(Traits::Units[0]);
        if (!(in_total < limit))
        {
            ThrowArithmeticOverflow();
        }
        return static_cast<uint64_t>(in_total);
    }

    // The same for an exact one: a negative one flips the sign; its integral
    // part must keep the leading field in range.
    static void ExactInRange(TDWExactNumericType& io_total, bool& io_isNegative)
    {
        if (!io_total.IsPositive())
        {
            -io_total;
            io_isNegative = !io_isNegative;
        }
        const uint64_t limit = (static_cast<uint64_t>(TDW_INTERVAL_MAX_LEADING_FIELD) + 1) * Traits::Units[0];
        if (io_total >= TDWExactNumericType(limit))
        {
            ThrowArithmeticOverflow();
        }
    }
};

} // namespace Interval
} // namespace Support
} // namespace Tavro
