/*
 * Converts date, time and timestamp values held in SqlData to each other and to text, and parses
 * text back into them. Each Convert first hands null handling to PassNull, then fills the target
 * and returns an empty AutoPtr when there is nothing to report, or a ConversionResult for a loss
 * or failure. Text output is assembled in a DateTimeText and handed over in one piece, while text
 * input is parsed inside a callback given to ReadSourceText. The source's precision governs the
 * fraction digits written as text; the target's precision governs the fraction stored in a time or
 * timestamp.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlDateTimeConverters.h"

#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/DateTimeTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextOutput.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToNumberConverters.h"
#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"
#include "Support/TypedDataWrapper/SingleRowConversionListener.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstdlib>
#include <cstring>

namespace Tavro {
namespace Support {

namespace {

/// The longest text: "-YYYY-MM-DD HH:MM:SS.fffffffff".
constexpr size_t DATETIME_TEXT_ROOM = 32;

// Entry n is 10 to the power n, so only indexes 0 to 9 are valid. The last entry is also the first
// value that no longer fits nine fraction digits.
constexpr uint32_t POWERS_OF_TEN[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

/// The fraction digits a value of the holder keeps (0 to 9).
int FractionPrecision(const SqlData& in_holder)
{
    // The clamp keeps 9 minus the result a valid index into POWERS_OF_TEN: a precision of 12 gives
    // 9 and one of -1 gives 0.
    const int16_t precision = in_holder.GetMetadata()->GetPrecision();
    return precision < 0 ? 0 : (precision > 9 ? 9 : precision);
}

/// Cuts the nanoseconds to the target's precision; true when a non-zero part
/// was dropped.
bool CutFraction(uint32_t& io_fraction, const SqlData& in_target)
{
    // Fractions count nanoseconds, so precision 3 keeps whole multiples of 1000000: 123456789
    // drops 456789 and leaves 123000000. With precision 9 the divisor is 1 and nothing is dropped.
    const uint32_t dropped = io_fraction % POWERS_OF_TEN[9 - FractionPrecision(in_target)];
    io_fraction -= dropped;
    return 0 != dropped;
}

// The cut is reported as rounded down because CutFraction only ever subtracts from an unsigned
// fraction.
AutoPtr<ConversionResult> CutResult(bool in_cut)
{
    return in_cut ? ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(CONV_TRUNCATION_ROUNDED_DOWN)
                  : AutoPtr<ConversionResult>();
}

/// A text under construction; every field goes through the number formatter,
/// which raises "NumToStrConvFailed" for a value wider than its place.
class DateTimeText
{
public:
    // Writes exactly in_width digits, padded with zeros on the left: 7 at width 2 becomes "07".
    // The fields a caller puts together must fit in DATETIME_TEXT_ROOM.
    void Digits(uint32_t in_value, unsigned short in_width)
    {
        // The limit is 10 to the width: at width 4, 9999 passes and 10000 does not.
        if (in_value >= POWERS_OF_TEN[in_width])
        {
            // Too wide for its place: the formatter raises its error.
            char field[11];
            NumberConverter::ConvertUInt32ToString(in_value, static_cast<unsigned short>(in_width + 1), field);
        }
        // Filled from the last place to the first, since the remainder by 10 yields the lowest
        // digit first. m_end moves only after the loop because it marks the loop's lower bound.
        for (char* digit = m_end + in_width - 1; digit >= m_end; --digit)
        {
            *digit = static_cast<char>('0' + in_value % 10);
            in_value /= 10;
        }
        m_end += in_width;
    }

    void Char(char in_char) { *m_end++ = in_char; }

    void Date(int16_t in_year, uint16_t in_month, uint16_t in_day)
    {
        // Digits takes an unsigned value, so the sign is written apart: year -44 becomes "-0044".
        if (in_year < 0)
        {
            Char('-');
        }
        // The magnitude is taken as an int, which can hold 32768 for the year -32768; that is then
        // wider than the four places.
        Digits(static_cast<uint32_t>(std::abs(static_cast<int>(in_year))), 4);
        Char('-');
        Digits(in_month, 2);
        Char('-');
        Digits(in_day, 2);
    }

    /// HH:MM:SS and, when p is above 0 and the fraction is not zero or the
    /// switch keeps zeros, the point and the first p of nine digits. True
    /// when non-zero digits beyond p were dropped.
    bool Time(uint16_t in_hour, uint16_t in_minute, uint16_t in_second, uint32_t in_fraction, int in_precision,
              bool in_keepZeroFraction)
    {
        Digits(in_hour, 2);
        Char(':');
        Digits(in_minute, 2);
        Char(':');
        Digits(in_second, 2);
        // With precision 3 and a zero fraction, the text is "12:30:45", or "12:30:45.000" when
        // in_keepZeroFraction is set.
        if (0 == in_precision || (0 == in_fraction && !in_keepZeroFraction))
        {
            return false;
        }
        // Nine digits, of which the first p are written.
        if (in_fraction >= POWERS_OF_TEN[9])
        {
            char field[10];
            NumberConverter::ConvertUInt32ToString(in_fraction, sizeof(field), field);
        }
        Char('.');
        // Division leaves the first p digits: 123456789 at precision 3 gives 123. The loop below
        // restores leading zeros, so 5000000 gives 5 and is written as "005".
        uint32_t kept = in_fraction / POWERS_OF_TEN[9 - in_precision];
        for (char* digit = m_end + in_precision - 1; digit >= m_end; --digit)
        {
            *digit = static_cast<char>('0' + kept % 10);
            kept /= 10;
        }
        m_end += in_precision;
        // The remainder is the part not written: 456789 for 123456789 at precision 3, hence true,
        // but 0 for 123000000.
        return 0 != in_fraction % POWERS_OF_TEN[9 - in_precision];
    }

    // The length comes from the distance between m_end and m_text. The text carries no terminator,
    // so it must not be read as a C string.
    AutoPtr<ConversionResult> WriteInto(SqlData& io_target, bool in_wide) const
    {
        if (!SqlToSql::WriteText(m_text, static_cast<size_t>(m_end - m_text), io_target, in_wide))
        {
            return ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_INVALID);
        }
        return AutoPtr<ConversionResult>();
    }

private:
    char m_text[DATETIME_TEXT_ROOM];
    // Points into this object's own m_text. A default copy would keep pointing into the buffer it
    // was copied from, so pass a DateTimeText by reference.
    char* m_end = m_text;
};

template <class T>
constexpr bool IsText()
{
    return std::is_same<T, char*>::value || std::is_same<T, wchar_t*>::value;
}

/// The text written unless a result of its own was kept: a text that cannot
/// be encoded wins over a cut fraction.
AutoPtr<ConversionResult> WriteWithCut(const DateTimeText& in_text, SqlData& io_target, bool in_wide,
                                       AutoPtr<ConversionResult> in_cut)
{
    // The write runs even when a fraction was cut, because the shortened text is still the value
    // to deliver. in_cut is handed on only if the write has nothing to report.
    AutoPtr<ConversionResult> written = in_text.WriteInto(io_target, in_wide);
    return written.IsNull() ? std::move(in_cut) : std::move(written);
}

} // namespace

// Writes a date as text, or widens it to a timestamp at midnight. Widening loses nothing, so that
// branch returns an empty result.
template <class T>
AutoPtr<ConversionResult> DateCvt<T>::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const TDWDate& date = SqlToSql::ValueIn<TDWDate>(in_source);
    if constexpr (IsText<T>())
    {
        // Digits only checks the width, so month 13 would be written as "13". Validate stops such
        // a date before any text reaches the target.
        if (!TDWDate::Validate(date.Year, date.Month, date.Day))
        {
            return ConversionResult::DATETIME_FIELD_OVERFLOW_CONV_RESULT();
        }
        DateTimeText text;
        text.Date(date.Year, date.Month, date.Day);
        return text.WriteInto(in_target, SqlToSql::IsWideText<T>());
    }
    else
    {
        static_assert(std::is_same<T, TDWTimestamp>::value, "text or timestamp");
        TDWTimestamp& target = SqlToSql::ValueIn<TDWTimestamp>(in_target);
        target = TDWTimestamp();
        target.Year = date.Year;
        target.Month = date.Month;
        target.Day = date.Day;
        target.Hour = target.Minute = target.Second = 0;
        target.Fraction = 0;
        in_target.SetConvertedLength(sizeof(TDWTimestamp));
        return AutoPtr<ConversionResult>();
    }
}

// Writes a time as text, or stores it in a time or timestamp with the fraction cut to the target's
// precision.
template <class T>
AutoPtr<ConversionResult> TimeCvt<T>::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const TDWTime& time = SqlToSql::ValueIn<TDWTime>(in_source);
    if constexpr (IsText<T>())
    {
        DateTimeText text;
        // A dropped digit here becomes a string truncation, whereas TimestampCvt reports a
        // fractional truncation for its text.
        const bool cut = text.Time(time.Hour, time.Minute, time.Second, time.Fraction, FractionPrecision(in_source),
                                   ConversionUtilities::s_keepZeroTimeFraction);
        return WriteWithCut(text, in_target, SqlToSql::IsWideText<T>(),
                            cut ? ConversionResult::STRING_TRUNCATION_CONV_RESULT() : AutoPtr<ConversionResult>());
    }
    else
    {
        static_assert(std::is_same<T, TDWTime>::value || std::is_same<T, TDWTimestamp>::value, "text, time, timestamp");
        // Works on a copy, since CutFraction changes its argument and the source value must stay
        // as it is.
        uint32_t fraction = time.Fraction;
        const bool cut = CutFraction(fraction, in_target);
        T& target = SqlToSql::ValueIn<T>(in_target);
        target = T();
        if constexpr (std::is_same<T, TDWTimestamp>::value)
        {
            // A time has no date of its own, so the current date is filled in. The same source
            // value therefore gives different timestamps on different days.
            const TDWDate today = DateTimeTypesConversion::GetCurrentDate();
            target.Year = today.Year;
            target.Month = today.Month;
            target.Day = today.Day;
        }
        target.Hour = time.Hour;
        target.Minute = time.Minute;
        target.Second = time.Second;
        target.Fraction = fraction;
        in_target.SetConvertedLength(sizeof(T));
        return CutResult(cut);
    }
}

// Writes a timestamp as text, or reduces it to a date, a time or a timestamp of another precision.
// Dropping the date part on the way to a time is not reported.
template <class T>
AutoPtr<ConversionResult> TimestampCvt<T>::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    const TDWTimestamp& stamp = SqlToSql::ValueIn<TDWTimestamp>(in_source);
    if constexpr (IsText<T>())
    {
        DateTimeText text;
        text.Date(stamp.Year, stamp.Month, stamp.Day);
        text.Char(' ');
        const bool cut = text.Time(stamp.Hour, stamp.Minute, stamp.Second, stamp.Fraction,
                                   FractionPrecision(in_source), ConversionUtilities::s_keepZeroTimestampFraction);
        return WriteWithCut(text, in_target, SqlToSql::IsWideText<T>(),
                            cut ? ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(CONV_TRUNCATION_INVALID)
                                : AutoPtr<ConversionResult>());
    }
    else if constexpr (std::is_same<T, TDWDate>::value)
    {
        TDWDate& target = SqlToSql::ValueIn<TDWDate>(in_target);
        target.Year = stamp.Year;
        target.Month = stamp.Month;
        target.Day = stamp.Day;
        in_target.SetConvertedLength(sizeof(TDWDate));
        // Any non-zero part of the time of day counts as a loss: 2024-03-05 00:00:00 converts
        // without a result, 2024-03-05 00:00:01 with a fractional truncation.
        return CutResult(0 != stamp.Hour || 0 != stamp.Minute || 0 != stamp.Second || 0 != stamp.Fraction);
    }
    else
    {
        static_assert(std::is_same<T, TDWTime>::value || std::is_same<T, TDWTimestamp>::value, "time, timestamp");
        T& target = SqlToSql::ValueIn<T>(in_target);
        if constexpr (std::is_same<T, TDWTimestamp>::value)
        {
            target = stamp;
        }
        else
        {
            target = TDWTime();
            target.Hour = stamp.Hour;
            target.Minute = stamp.Minute;
            target.Second = stamp.Second;
            target.Fraction = stamp.Fraction;
        }
        in_target.SetConvertedLength(sizeof(T));
        // Cuts the fraction in place in the target, so the copy above has to come first; stamp
        // itself is not changed.
        return CutResult(CutFraction(target.Fraction, in_target));
    }
}

// Parses text into a date. V only selects whether the source is read as narrow or wide text; the
// callback receives char text either way.
template <class V>
AutoPtr<ConversionResult> CharToDateCvt<V>::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    // Set before parsing, so the length is in place even when the text turns out not to be a date.
    in_target.SetConvertedLength(sizeof(TDWDate));
    TDWDate& target = SqlToSql::ValueIn<TDWDate>(in_target);
    return SqlToSqlImpl::ReadSourceText<SqlToSql::IsWideText<V>()>(
        in_source, [&target](const char* in_text, size_t in_length) {
            // The listener lives for one value and collects what the parser reports; TakeResult
            // turns that into the return value of Convert.
            SingleRowConversionListener listener;
            StringTypesConversion::StringToDate(in_text, in_length, false, target.Year, target.Month, target.Day,
                                                listener);
            return listener.TakeResult();
        });
}

// Parses text into a time in the same way as CharToDateCvt, with the target's precision passed on
// for the fraction.
template <class V>
AutoPtr<ConversionResult> CharToTimeCvt<V>::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    in_target.SetConvertedLength(sizeof(TDWTime));
    TDWTime& target = SqlToSql::ValueIn<TDWTime>(in_target);
    // Read before the callback is built, so the parser gets the value already limited to 0 to 9.
    const int16_t precision = static_cast<int16_t>(FractionPrecision(in_target));
    return SqlToSqlImpl::ReadSourceText<SqlToSql::IsWideText<V>()>(
        in_source, [&target, precision](const char* in_text, size_t in_length) {
            SingleRowConversionListener listener;
            StringTypesConversion::StringToTime(in_text, in_length, false, precision, target.Hour, target.Minute,
                                                target.Second, target.Fraction, listener);
            return listener.TakeResult();
        });
}

// Parses text into a timestamp. The parser takes the whole structure by pointer here, not field by
// field as for dates and times.
template <class V>
AutoPtr<ConversionResult> CharToTimestampCvt<V>::Convert(SqlData& in_source, SqlData& in_target)
{
    if (SqlToSql::PassNull(in_source, in_target))
    {
        return AutoPtr<ConversionResult>();
    }
    in_target.SetConvertedLength(sizeof(TDWTimestamp));
    TDWTimestamp* const target = &SqlToSql::ValueIn<TDWTimestamp>(in_target);
    const int16_t precision = static_cast<int16_t>(FractionPrecision(in_target));
    return SqlToSqlImpl::ReadSourceText<SqlToSql::IsWideText<V>()>(
        in_source, [target, precision](const char* in_text, size_t in_length) {
            SingleRowConversionListener listener;
            StringTypesConversion::StringToTimestamp(in_text, in_length, false, precision, target, listener);
            return listener.TakeResult();
        });
}

// The template bodies are in a .cpp file, so other translation units can link only against the
// instantiations listed here. A new target or source type needs its own line, and a new target
// type must also satisfy the static_assert of its converter.
template class DateCvt<char*>;
template class DateCvt<wchar_t*>;
template class DateCvt<TDWTimestamp>;
template class TimeCvt<char*>;
template class TimeCvt<wchar_t*>;
template class TimeCvt<TDWTime>;
template class TimeCvt<TDWTimestamp>;
template class TimestampCvt<char*>;
template class TimestampCvt<wchar_t*>;
template class TimestampCvt<TDWDate>;
template class TimestampCvt<TDWTime>;
template class TimestampCvt<TDWTimestamp>;
template class CharToDateCvt<char*>;
template class CharToDateCvt<wchar_t*>;
template class CharToTimeCvt<char*>;
template class CharToTimeCvt<wchar_t*>;
template class CharToTimestampCvt<char*>;
template class CharToTimestampCvt<wchar_t*>;

} // namespace Support
} // namespace Tavro
