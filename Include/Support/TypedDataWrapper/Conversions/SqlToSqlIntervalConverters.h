// SQL-to-SQL converters into and out of the thirteen interval types: numbers
// into single-field and SECOND intervals, text into every kind, intervals
// into text and into numbers, and intervals into the kinds of their own block
// (day-time or year-month). Every kind is the run of field units of the
// interval kind table, so one body per direction serves all kinds: the units
// decide what is folded into a leading field, split out of it, copied or
// dropped.
#pragma once

#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToNumberConverters.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstdint>
#include <type_traits>

namespace Tavro {
namespace Support {

namespace SqlToSqlImpl {

/// The leading-field precision of an interval holder (0 to 9).
inline uint64_t LeadingPrecision(const SqlData& in_holder)
{
    return in_holder.GetMetadata()->GetLengthOrIntervalPrecision();
}

/// The fractional-seconds precision of an interval holder, kept to 0 to 9.
int SecondsPrecision(const SqlData& in_holder);

/// The overflow side of a value of the sign.
inline TypeConversionOverflowSpecifier SideOfSign(bool in_isNegative)
{
    return in_isNegative ? CONV_OVERFLOW_TOO_SMALL : CONV_OVERFLOW_TOO_LARGE;
}

/// The truncation side of a value of the sign cut toward zero.
inline TypeConversionFractionalTruncationSpecifier CutOfSign(bool in_isNegative)
{
    return in_isNegative ? CONV_TRUNCATION_ROUNDED_UP : CONV_TRUNCATION_ROUNDED_DOWN;
}

// ---- Numbers into intervals --------------------------------------------------

/// Stores a magnitude with its sign as the single field (or the seconds with
/// a zero fraction) of the interval kind K, after the leading-precision test.
AutoPtr<ConversionResult> StoreNumberInterval(uint64_t in_magnitude, bool in_isNegative, IntervalKind in_kind,
                                              SqlData& io_target);

/// An exact decimal into the single field or the seconds of the kind.
AutoPtr<ConversionResult> ExactToInterval(const TDWExactNumericType& in_value, IntervalKind in_kind,
                                          SqlData& io_target);

/// A float or double into the single field or the seconds of the kind. NaN
/// has no field value: IntervalFieldOverflow, side invalid, nothing written.
template <class F>
AutoPtr<ConversionResult> ApproxToInterval(F in_value, IntervalKind in_kind, SqlData& io_target);

template <class T, TDWType K>
class NumberToIntervalCvt : public ISqlToSqlConverter
{
    static constexpr IntervalKind KIND = GetIntervalKind(K);
    static_assert(KIND.first == KIND.last || IntervalUnit::SECOND == KIND.first, "single-field kinds only");

public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override
    {
        in_target.SetConvertedLength(sizeof(SqlIntervalValue<K>));
        if (SqlToSql::PassNull(in_source, in_target))
        {
            return AutoPtr<ConversionResult>();
        }
        if constexpr (std::is_same<T, TDWExactNumericType>::value)
        {
            return ExactToInterval(SqlToSql::ValueIn<TDWExactNumericType>(in_source), KIND, in_target);
        }
        else if constexpr (std::is_floating_point<T>::value)
        {
            return ApproxToInterval(SqlToSql::ReadNumber<T>(in_source), KIND, in_target);
        }
        else
        {
            static_assert(std::is_integral<T>::value, "integers, exact decimals, float and double");
            const T value = SqlToSql::ReadNumber<T>(in_source);
            // The magnitude in unsigned arithmetic: -2^63 has no signed one.
            typedef std::make_unsigned_t<T> Unsigned;
            const bool negative = value < 0;
            const Unsigned magnitude =
                negative ? static_cast<Unsigned>(Unsigned{0} - static_cast<Unsigned>(value)) : static_cast<Unsigned>(value);
            return StoreNumberInterval(magnitude, negative, KIND, in_target);
        }
    }
};

// ---- Intervals into text and numbers -----------------------------------------

/// The fields of an interval of the kind as text into narrow or wide text.
AutoPtr<ConversionResult> IntervalToText(const IntervalFields& in_fields, IntervalKind in_kind,
                                         const SqlData& in_source, SqlData& io_target, bool in_wide);

/// The single field or the seconds into an exact decimal of the target's
/// precision and scale.
AutoPtr<ConversionResult> IntervalToExact(const IntervalFields& in_fields, IntervalKind in_kind,
                                          const SqlData& in_source, SqlData& io_target);

/// Whether every field of the kind lies in its range (the leading field
/// below 1,000,000,000); the fraction is not tested.
bool IsIntervalInRange(const IntervalFields& in_fields, IntervalKind in_kind);

/// An interval of kind S into text, an exact decimal or an integer T.
template <TDWType S, class T>
class IntervalToOtherCvt : public ISqlToSqlConverter
{
    static constexpr IntervalKind KIND = GetIntervalKind(S);
    static constexpr bool INTO_TEXT = std::is_same<T, char*>::value || std::is_same<T, wchar_t*>::value;
    static constexpr bool SINGLE_FIELD = KIND.first == KIND.last;

public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override
    {
        if constexpr (!INTO_TEXT && !SINGLE_FIELD)
        {
            // A value of several fields has no one number: every value fails,
            // a null one too, and the source is not read.
            in_target.SetConvertedLength(sizeof(T));
            return ConversionResult::INVALID_MULTI_FIELD_INTERVAL_CONVERSION();
        }
        else
        {
            if (SqlToSql::PassNull(in_source, in_target))
            {
                return AutoPtr<ConversionResult>();
            }
            const IntervalFields fields = LoadSqlInterval<S>(in_source.GetBuffer());
            if constexpr (INTO_TEXT)
            {
                return IntervalToText(fields, KIND, in_source, in_target, std::is_same<T, wchar_t*>::value);
            }
            else if constexpr (std::is_same<T, TDWExactNumericType>::value)
            {
                in_target.SetConvertedLength(sizeof(TDWExactNumericType));
                return IntervalToExact(fields, KIND, in_source, in_target);
            }
            else
            {
                static_assert(std::is_integral<T>::value, "text, exact decimals and integers");
                return IntoInteger(fields, in_target);
            }
        }
    }

private:
    static AutoPtr<ConversionResult> IntoInteger(const IntervalFields& in_fields, SqlData& io_target)
    {
        const uint32_t magnitude = in_fields[KIND.first];
        const bool negative = in_fields.isNegative;
        // The bits that fit are stored first; the range test follows.
        SqlToSql::WriteNumber(io_target,
                              static_cast<T>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude)));
        switch (CheckIntervalIntegerRange<T>(magnitude, negative))
        {
        case IntegerRange::TOO_SMALL:
            return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_TOO_SMALL);
        case IntegerRange::TOO_LARGE:
            return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_TOO_LARGE);
        case IntegerRange::FITS:
            break;
        }
        if (KIND.HasSeconds() && 0 != in_fields.fraction)
        {
            return ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(
                std::is_signed<T>::value ? CutOfSign(negative) : CONV_TRUNCATION_ROUNDED_DOWN);
        }
        return AutoPtr<ConversionResult>();
    }
};

// ---- Intervals into intervals -------------------------------------------------

/// Re-expresses the fields of one kind in another of its block: the target's
/// leading field absorbs coarser fields or is split out of the source's
/// leading field, finer fields are copied by unit or dropped, and fractions
/// are rescaled between the two fractional precisions. Writes the target's
/// fields (kept after an overflow) and returns the one result.
AutoPtr<ConversionResult> ConvertIntervalFields(const IntervalFields& in_source, IntervalKind in_from,
                                                IntervalKind in_to, const SqlData& in_sourceHolder,
                                                const SqlData& in_targetHolder, IntervalFields& out_target);

template <TDWType S, TDWType K>
class IntervalToIntervalCvt : public ISqlToSqlConverter
{
    static_assert(GetIntervalKind(S).IsYearMonth() == GetIntervalKind(K).IsYearMonth(), "one block");

public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override
    {
        if (SqlToSql::PassNull(in_source, in_target))
        {
            return AutoPtr<ConversionResult>();
        }
        IntervalFields fields;
        AutoPtr<ConversionResult> result =
            ConvertIntervalFields(LoadSqlInterval<S>(in_source.GetBuffer()), GetIntervalKind(S), GetIntervalKind(K),
                                  in_source, in_target, fields);
        StoreSqlInterval<K>(fields, in_target.GetBuffer());
        in_target.SetConvertedLength(sizeof(SqlIntervalValue<K>));
        return result;
    }
};

// ---- Text into intervals ---------------------------------------------------------

/// Bare interval text ('5', '-3 12:30:00.25', '2-6') into the interval kind:
/// the day-time reader finds the first field from the text itself, the
/// fields are folded into the target's by their units. out_stored tells
/// whether out_fields are to be stored (a text that does not read, or whose
/// fields cannot be folded, stores nothing).
AutoPtr<ConversionResult> TextToInterval(const char* in_text, size_t in_length, IntervalKind in_kind,
                                         const SqlData& in_target, IntervalFields& out_fields, bool& out_stored);

template <bool Wide, TDWType K>
class TextToIntervalCvt : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override
    {
        if (SqlToSql::PassNull(in_source, in_target))
        {
            return AutoPtr<ConversionResult>();
        }
        return ReadSourceText<Wide>(in_source, [&in_target](const char* in_text, size_t in_length) {
            IntervalFields fields;
            bool stored = false;
            AutoPtr<ConversionResult> result =
                TextToInterval(in_text, in_length, GetIntervalKind(K), in_target, fields, stored);
            if (stored)
            {
                StoreSqlInterval<K>(fields, in_target.GetBuffer());
                in_target.SetConvertedLength(sizeof(SqlIntervalValue<K>));
            }
            return result;
        });
    }
};

} // namespace SqlToSqlImpl

/// Numbers (T the value type of an integer, BIT or exact source) into a
/// single-field interval K without seconds.
template <class T, TDWType K>
class NumToSingleFieldIntervalCvt final : public SqlToSqlImpl::NumberToIntervalCvt<T, K>
{
    static_assert(!std::is_floating_point<T>::value, "floating point uses ApproxNumToSingleFieldIntervalCvt");
};

/// The same into SECOND, with a fraction from an exact decimal's digits.
template <class T>
class NumToSecondIntervalCvt final : public SqlToSqlImpl::NumberToIntervalCvt<T, TDW_SQL_INTERVAL_SECOND>
{
    static_assert(!std::is_floating_point<T>::value, "floating point uses ApproxNumToSingleFieldIntervalCvt");
};

/// Float or double into a single-field interval K, SECOND included.
template <class F, TDWType K>
class ApproxNumToSingleFieldIntervalCvt final : public SqlToSqlImpl::NumberToIntervalCvt<F, K>
{
    static_assert(std::is_floating_point<F>::value, "float or double");
};

/// Any number into a multi-field interval: every value fails, a null one
/// too, with IntervalFieldOverflow, side invalid; the target is not touched.
class NumToIntervalCvt final : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData&, SqlData&) override
    {
        return ConversionResult::INTERVAL_FIELD_OVERFLOW_CONV_RESULT(CONV_OVERFLOW_INVALID);
    }
};

/// Narrow (V char*) or wide (wchar_t*) text into the interval type K.
template <class V, TDWType K>
class CharToIntervalCvt final : public SqlToSqlImpl::TextToIntervalCvt<std::is_same<V, wchar_t*>::value, K>
{
    static_assert(std::is_same<V, char*>::value || std::is_same<V, wchar_t*>::value, "narrow or wide text");
};

/// The interval-to-other converters of each source kind, over the target's
/// value type T (char*, wchar_t*, TDWExactNumericType or an integer). The
/// five single-field kinds share one body: the unit is the type's alone.
#define FERROW_INTERVAL_TO_OTHER(NAME, SOURCE)                                                                      \
    template <class T>                                                                                             \
    class NAME final : public SqlToSqlImpl::IntervalToOtherCvt<SOURCE, T>                                          \
    {                                                                                                              \
    }
FERROW_INTERVAL_TO_OTHER(STSIntervalSingleFieldCvt, TDW_SQL_INTERVAL_DAY);
FERROW_INTERVAL_TO_OTHER(STSIntervalSecondCvt, TDW_SQL_INTERVAL_SECOND);
FERROW_INTERVAL_TO_OTHER(STSIntervalDayHourCvt, TDW_SQL_INTERVAL_DAY_TO_HOUR);
FERROW_INTERVAL_TO_OTHER(STSIntervalDayMinuteCvt, TDW_SQL_INTERVAL_DAY_TO_MINUTE);
FERROW_INTERVAL_TO_OTHER(STSIntervalDaySecondCvt, TDW_SQL_INTERVAL_DAY_TO_SECOND);
FERROW_INTERVAL_TO_OTHER(STSIntervalHourMinuteCvt, TDW_SQL_INTERVAL_HOUR_TO_MINUTE);
FERROW_INTERVAL_TO_OTHER(STSIntervalHourSecondCvt, TDW_SQL_INTERVAL_HOUR_TO_SECOND);
FERROW_INTERVAL_TO_OTHER(STSIntervalMinuteSecondCvt, TDW_SQL_INTERVAL_MINUTE_TO_SECOND);
FERROW_INTERVAL_TO_OTHER(STSIntervalYearMonthCvt, TDW_SQL_INTERVAL_YEAR_TO_MONTH);
#undef FERROW_INTERVAL_TO_OTHER

/// The interval-to-interval converters of each source kind, over the
/// target's interval type K.
#define FERROW_INTERVAL_TO_INTERVAL(NAME, SOURCE)                                                                   \
    template <TDWType K>                                                                                           \
    class NAME final : public SqlToSqlImpl::IntervalToIntervalCvt<SOURCE, K>                                       \
    {                                                                                                              \
    }
FERROW_INTERVAL_TO_INTERVAL(STSIntervalDayToIntervalCvt, TDW_SQL_INTERVAL_DAY);
FERROW_INTERVAL_TO_INTERVAL(STSIntervalDayHourToIntervalCvt, TDW_SQL_INTERVAL_DAY_TO_HOUR);
FERROW_INTERVAL_TO_INTERVAL(STSIntervalDayMinuteToIntervalCvt, TDW_SQL_INTERVAL_DAY_TO_MINUTE);
FERROW_INTERVAL_TO_INTERVAL(STSIntervalDaySecondToIntervalCvt, TDW_SQL_INTERVAL_DAY_TO_SECOND);
FERROW_INTERVAL_TO_INTERVAL(STSIntervalHourToIntervalCvt, TDW_SQL_INTERVAL_HOUR);
FERROW_INTERVAL_TO_INTERVAL(STSIntervalHourMinuteToIntervalCvt, TDW_SQL_INTERVAL_HOUR_TO_MINUTE);
FERROW_INTERVAL_TO_INTERVAL(STSIntervalHourSecondToIntervalCvt, TDW_SQL_INTERVAL_HOUR_TO_SECOND);
FERROW_INTERVAL_TO_INTERVAL(STSIntervalMinuteToIntervalCvt, TDW_SQL_INTERVAL_MINUTE);
FERROW_INTERVAL_TO_INTERVAL(STSIntervalMinuteSecondToIntervalCvt, TDW_SQL_INTERVAL_MINUTE_TO_SECOND);
FERROW_INTERVAL_TO_INTERVAL(STSIntervalSecondToIntervalCvt, TDW_SQL_INTERVAL_SECOND);
FERROW_INTERVAL_TO_INTERVAL(STSIntervalMonthToIntervalCvt, TDW_SQL_INTERVAL_MONTH);
FERROW_INTERVAL_TO_INTERVAL(STSIntervalYearToIntervalCvt, TDW_SQL_INTERVAL_YEAR);
FERROW_INTERVAL_TO_INTERVAL(STSIntervalYearMonthToIntervalCvt, TDW_SQL_INTERVAL_YEAR_TO_MONTH);
#undef FERROW_INTERVAL_TO_INTERVAL

} // namespace Support
} // namespace Tavro
