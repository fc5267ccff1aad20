// SQL-to-SQL converters between the numeric types and BIT: integers of any
// width and signedness, integers into floating point, floating point into
// integers, double into single precision, numbers into BIT and BIT into
// numbers, exact decimals, text and binary.
//
// Range tests compare the untruncated value exactly and write nothing when
// they fail; a cut fraction is reported with the truncated value written. A
// clean conversion allocates nothing.
#pragma once

#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/Conversions/ApproxNumRangeChecks.h"
#include "Support/TypedDataWrapper/Conversions/NumericNativeTypes.h"
#include "Support/TypedDataWrapper/Conversions/PrimitiveTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlBuilders.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace Tavro {
namespace Support {

/// A number into a type that holds its whole range (a wider integer, float,
/// double) or into an integer type that does not. The bound tests follow from
/// the two types at compile time: none for a widening pair, the maximum for
/// an unsigned source, the minimum for a signed source into an unsigned type
/// at least as wide, both for a signed source into a narrower type. Floating
/// targets take the nearest value (16777217 becomes 16777216 as a float).
template <class S, class T>
class NumToNumCvt final : public ISqlToSqlConverter
{
    static constexpr bool BOTH_INTEGERS = std::is_integral<S>::value && std::is_integral<T>::value;
    static_assert(BOTH_INTEGERS || std::is_floating_point<T>::value, "floating sources use ApproxNumToNumCvt");
    static_assert(!std::is_same<S, T>::value, "equal types use IdentFixedLenCvt");

    static constexpr bool TestsMinimum()
    {
        if constexpr (BOTH_INTEGERS)
        {
            return CanFallBelowMinimum<S, T>;
        }
        return false;
    }
    static constexpr bool TestsMaximum()
    {
        if constexpr (BOTH_INTEGERS)
        {
            return CanExceedMaximum<S, T>;
        }
        return false;
    }
    static constexpr bool TESTS_MINIMUM = TestsMinimum();
    static constexpr bool TESTS_MAXIMUM = TestsMaximum();
    /// The unsigned narrowing pairs, which test the maximum alone, leave the
    /// converted length as it was.
    static constexpr bool SETS_CONVERTED_LENGTH = !(TESTS_MAXIMUM && !TESTS_MINIMUM);

public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override
    {
        if (SqlToSql::PassNull(in_source, in_target))
        {
            return AutoPtr<ConversionResult>();
        }
        const S value = SqlToSql::ReadNumber<S>(in_source);
        if constexpr (BOTH_INTEGERS)
        {
            switch (CheckIntegerRange<T>(value))
            {
            case IntegerRange::TOO_SMALL:
                return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_TOO_SMALL);
            case IntegerRange::TOO_LARGE:
                return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_TOO_LARGE);
            case IntegerRange::FITS:
                break;
            }
        }
        const T converted = static_cast<T>(value);
        if constexpr (SETS_CONVERTED_LENGTH)
        {
            SqlToSql::WriteNumber(in_target, converted);
        }
        else
        {
            std::memcpy(in_target.GetBuffer(), &converted, sizeof(T));
        }
        return AutoPtr<ConversionResult>();
    }
};

/// The names of the four integer families; one template serves them all.
template <class S, class T>
using NumToNumMaxCvt = NumToNumCvt<S, T>;
template <class S, class T>
using NumToNumMinCvt = NumToNumCvt<S, T>;
template <class S, class T>
using NumToNumRangeCvt = NumToNumCvt<S, T>;

/// Float or double into an integer: out of range before any truncation
/// (255.5 is too large for an unsigned byte, -0.5 too small), a cut fraction
/// reported on the side of the sign, the value truncated toward zero. NaN
/// has no integer and is reported as out of range, side invalid.
template <class F, class T>
class ApproxNumToNumCvt final : public ISqlToSqlConverter
{
    static_assert(std::is_floating_point<F>::value && std::is_integral<T>::value, "floating into integer");

public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override
    {
        if (SqlToSql::PassNull(in_source, in_target))
        {
            return AutoPtr<ConversionResult>();
        }
        const F value = SqlToSql::ReadNumber<F>(in_source);
        const ApproxNumImpl::Range range = ApproxNumImpl::RangeAgainstInteger<T>(value);
        if (ApproxNumImpl::Range::IN_RANGE != range)
        {
            return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(ApproxNumImpl::OverflowSide(range));
        }
        // In range, the truncated value is a T and, being the integer part of
        // a floating value, converts back exactly: it differs from the value
        // exactly when v - floor(v) is not zero.
        const T truncated = static_cast<T>(value);
        SqlToSql::WriteNumber(in_target, truncated);
        if (static_cast<double>(truncated) != static_cast<double>(value))
        {
            return ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(ApproxNumImpl::CutSideOfSign(value));
        }
        return AutoPtr<ConversionResult>();
    }
};

/// Double into single precision: the nearest float is stored first (an
/// infinity, or the largest float, for a value beyond the range), then a
/// value beyond the largest float is reported. NaN stays NaN; values too
/// small become subnormal or zero without a report.
class DoubleToSingleCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

/// A number into BIT: 2 and above too large, below 0 too small (-0.0 is 0),
/// nothing written then; 0 and 1 as they are. A float or double strictly
/// between is cut to 0 below 1 and to 1 above it, reported rounded down; NaN
/// fails every comparison and becomes 1.
template <class S>
class NumToBitCvt final : public ISqlToSqlConverter
{
    static_assert(std::is_arithmetic<S>::value, "the exact form is specialised");

public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override
    {
        if (SqlToSql::PassNull(in_source, in_target))
        {
            return AutoPtr<ConversionResult>();
        }
        in_target.SetConvertedLength(1);
        const S value = SqlToSql::ReadNumber<S>(in_source);
        if (value >= 2)
        {
            return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_TOO_LARGE);
        }
        if constexpr (std::is_signed<S>::value)
        {
            if (value < 0)
            {
                return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_TOO_SMALL);
            }
        }
        if constexpr (std::is_floating_point<S>::value)
        {
            if (0 != value && 1 != value)
            {
                SqlToSql::WriteNumber(in_target, static_cast<uint8_t>(!(value < 1)));
                return ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(CONV_TRUNCATION_ROUNDED_DOWN);
            }
        }
        SqlToSql::WriteNumber(in_target, static_cast<uint8_t>(1 == value));
        return AutoPtr<ConversionResult>();
    }
};

/// An exact decimal into BIT by the exact number-to-bit rule: a value
/// strictly between 0 and 2 other than 1 is cut, reported rounded down.
template <>
class NumToBitCvt<TDWExactNumericType> final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override;
};

/// Float or double into BIT, by the rule of NumToBitCvt.
template <class F>
using ApproxNumToBitCvt = NumToBitCvt<F>;

/// BIT into a number, an exact decimal (scale 0, the target's precision and
/// scale not applied), one character "0" or "1" of narrow or wide text, or
/// one byte of binary.
template <class T>
class BitCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override
    {
        if (SqlToSql::PassNull(in_source, in_target))
        {
            return AutoPtr<ConversionResult>();
        }
        const uint8_t bit = SqlToSql::ReadNumber<uint8_t>(in_source);
        if constexpr (std::is_arithmetic<T>::value)
        {
            SqlToSql::WriteNumber(in_target, static_cast<T>(bit));
        }
        else if constexpr (std::is_same<T, TDWExactNumericType>::value)
        {
            SqlToSql::ValueIn<TDWExactNumericType>(in_target) = TDWExactNumericType(bit);
            in_target.SetConvertedLength(sizeof(TDWExactNumericType));
        }
        else
        {
            static_assert(std::is_same<T, char*>::value || std::is_same<T, wchar_t*>::value ||
                              std::is_same<T, unsigned char*>::value,
                          "numbers, exact decimals, text and binary");
            return WriteOneUnit(in_target, bit);
        }
        return AutoPtr<ConversionResult>();
    }

private:
    static AutoPtr<ConversionResult> WriteOneUnit(SqlData& io_target, uint8_t in_bit)
    {
        const char digit = in_bit ? '1' : '0';
        const uint32_t width =
            std::is_same<T, wchar_t*>::value ? EncodingInfo::GetNumBytesInCodeUnit(io_target.GetMetadata()->GetEncoding())
                                             : 1;
        io_target.SetLength(width);
        if (io_target.GetLength() < width)
        {
            return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_INVALID);
        }
        unsigned char* const buffer = static_cast<unsigned char*>(io_target.GetBuffer());
        if constexpr (std::is_same<T, wchar_t*>::value)
        {
            PrimitiveTypesConversion::WidenAscii(&digit, 1, buffer, width, io_target.GetMetadata()->GetEncoding(), false);
        }
        else if constexpr (std::is_same<T, char*>::value)
        {
            buffer[0] = static_cast<unsigned char>(digit);
        }
        else
        {
            buffer[0] = in_bit;
        }
        io_target.SetConvertedLength(width);
        return AutoPtr<ConversionResult>();
    }
};

} // namespace Support
} // namespace Tavro
