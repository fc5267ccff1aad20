/*
 * Turns character text, either plain fields such as "1 02:03" or a full interval literal, into an
 * ODBC interval structure or an SQL interval value object. Convert works out the target's traits
 * at compile time, then has the text parsed by the year-month or the day-time family, carries the
 * parsed fields into those of the target, checks precisions, and writes the value. The parsing
 * routines only return a status; Convert and ConvertErrorPosting turn it into a listener message,
 * whose severity depends on whether the target is a structure (a result) or an SQL value (a
 * parameter). The sign outlives a failed parse, because some failed results still report it.
 */
#include "Support/TypedDataWrapper/Conversions/CharToIntervalTypesConversion.h"

#include "Support/IntervalParser/IntervalParserFacade.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/TypedDataWrapper/Conversions/OdbcCStructures.h"
#include "Support/TypedDataWrapper/Conversions/TextParsing.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTypeClasses.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"
#include "Support/tavro_pow10.h"

#include <sql.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Tavro {
namespace Support {
namespace {

// Nine digits are also what a 32-bit accumulator can take without wrapping: 999,999,999 fits,
// while some ten-digit numbers do not. Raising this limit means widening the accumulator in
// ParseIntervalField.
constexpr uint32_t MAX_LEADING_DIGITS = 9;
constexpr uint32_t MAX_OTHER_DIGITS = 2;
constexpr uint32_t MAX_FRACTION_DIGITS = 9;
// Upper clamp for both the literal's and the target's fractional precision. It keeps a scaled
// fraction below 10^9, so it fits in 32 bits.
constexpr int16_t MAX_FRACTIONAL_PRECISION = 9;
constexpr uint32_t MONTHS_PER_YEAR = 12;
constexpr uint32_t LAST_MONTH = 11;
constexpr uint32_t LAST_HOUR = 23;
constexpr uint32_t LAST_MINUTE_OR_SECOND = 59;

// Seconds in one unit of each day-time field, in field order.
constexpr uint64_t SECONDS_PER_FIELD[] = {86400, 3600, 60, 1};
// Runs parallel to SECONDS_PER_FIELD, SEPARATOR_AFTER, the DayTimeField enumerators and
// ParsedFields::DayTimeField. One index addresses all of them, so a change of order has to be made
// in each.
constexpr uint8_t DAY_TIME_FIELDS[] = {INTERVAL_FIELD_DAY, INTERVAL_FIELD_HOUR, INTERVAL_FIELD_MINUTE,
                                       INTERVAL_FIELD_SECOND};

// What a target type is: its interval kind, its fields, whether it is the
// application's structure, its ODBC interval code, and its place among the
// thirteen interval types (the C and the SQL ones run in the same order).
struct IntervalTarget
{
    IntervalType m_kind;
    uint8_t m_fields;
    bool m_isYearMonth;
    bool m_hasSeconds;
    // Also decides the direction of the conversion: a structure is a result handed to the
    // application, and an SQL value is a parameter.
    bool m_isCStructure;
    SQLINTERVAL m_code;
    // Index into both KIND_BY_OFFSET and SQL_VALUE_WRITERS. Since C and SQL types share it, a C
    // target can reach the SQL value class of the same kind.
    int32_t m_offset;
};

// The kinds of the thirteen C types and of the thirteen SQL types, which
// share one alphabetical order.
constexpr IntervalType KIND_BY_OFFSET[] = {INTERVAL_TYPE_DAY,
                                           INTERVAL_TYPE_DAY_TO_HOUR,
                                           INTERVAL_TYPE_DAY_TO_MINUTE,
                                           INTERVAL_TYPE_DAY_TO_SECOND,
                                           INTERVAL_TYPE_HOUR,
                                           INTERVAL_TYPE_HOUR_TO_MINUTE,
                                           INTERVAL_TYPE_HOUR_TO_SECOND,
                                           INTERVAL_TYPE_MINUTE,
                                           INTERVAL_TYPE_MINUTE_TO_SECOND,
                                           INTERVAL_TYPE_MONTH,
                                           INTERVAL_TYPE_SECOND,
                                           INTERVAL_TYPE_YEAR,
                                           INTERVAL_TYPE_YEAR_TO_MONTH};

constexpr bool IsYearMonthKind(IntervalType in_kind)
{
    return INTERVAL_TYPE_YEAR == in_kind || INTERVAL_TYPE_MONTH == in_kind || INTERVAL_TYPE_YEAR_TO_MONTH == in_kind;
}

// Gives a range kind every field between its ends, so DAY TO MINUTE includes the hour. The literal
// routines compare this mask for equality with the fields actually read, so it must be exact and
// not merely a superset. A kind outside the list yields an empty mask.
constexpr uint8_t FieldsOf(IntervalType in_kind)
{
    switch (in_kind)
    {
    case INTERVAL_TYPE_YEAR:
        return INTERVAL_FIELD_YEAR;
    case INTERVAL_TYPE_MONTH:
        return INTERVAL_FIELD_MONTH;
    case INTERVAL_TYPE_YEAR_TO_MONTH:
        return INTERVAL_FIELD_YEAR | INTERVAL_FIELD_MONTH;
    case INTERVAL_TYPE_DAY:
        return INTERVAL_FIELD_DAY;
    case INTERVAL_TYPE_HOUR:
        return INTERVAL_FIELD_HOUR;
    case INTERVAL_TYPE_MINUTE:
        return INTERVAL_FIELD_MINUTE;
    case INTERVAL_TYPE_SECOND:
        return INTERVAL_FIELD_SECOND;
    case INTERVAL_TYPE_DAY_TO_HOUR:
        return INTERVAL_FIELD_DAY | INTERVAL_FIELD_HOUR;
    case INTERVAL_TYPE_DAY_TO_MINUTE:
        return INTERVAL_FIELD_DAY | INTERVAL_FIELD_HOUR | INTERVAL_FIELD_MINUTE;
    case INTERVAL_TYPE_DAY_TO_SECOND:
        return INTERVAL_FIELD_DAY | INTERVAL_FIELD_HOUR | INTERVAL_FIELD_MINUTE | INTERVAL_FIELD_SECOND;
    case INTERVAL_TYPE_HOUR_TO_MINUTE:
        return INTERVAL_FIELD_HOUR | INTERVAL_FIELD_MINUTE;
    case INTERVAL_TYPE_HOUR_TO_SECOND:
        return INTERVAL_FIELD_HOUR | INTERVAL_FIELD_MINUTE | INTERVAL_FIELD_SECOND;
    case INTERVAL_TYPE_MINUTE_TO_SECOND:
        return INTERVAL_FIELD_MINUTE | INTERVAL_FIELD_SECOND;
    default:
        return 0;
    }
}

// Takes the distance from the first type of the C or SQL group as the table index. DAY TO SECOND
// is three places after DAY in either group, so both reach KIND_BY_OFFSET[3]. The argument must be
// an interval type; Convert evaluates this as a constant, so an index outside the table fails to
// compile.
constexpr IntervalTarget TargetOf(TDWType in_type)
{
    const bool isC = IsCIntervalType(in_type);
    const int32_t offset = in_type - (isC ? TDW_C_INTERVAL_DAY : TDW_SQL_INTERVAL_DAY);
    const IntervalType kind = KIND_BY_OFFSET[offset];
    const uint8_t fields = FieldsOf(kind);
    return IntervalTarget{kind,
                          fields,
                          IsYearMonthKind(kind),
                          !IsYearMonthKind(kind) && 0 != (fields & INTERVAL_FIELD_SECOND),
                          isC,
                          GetIntervalKind(in_type).code,
                          offset};
}

// A negative value with too many digits lies below the range and a positive one above it, so the
// sign alone picks the status.
ConversionStatus OverflowStatus(bool in_negative)
{
    return in_negative ? CONVERSION_STATUS_NEGATIVE_OVERFLOW : CONVERSION_STATUS_POSITIVE_OVERFLOW;
}

ConversionStatus TruncationStatus(bool in_negative)
{
    return in_negative ? CONVERSION_STATUS_NEGATIVE_TRUNCATION : CONVERSION_STATUS_POSITIVE_TRUNCATION;
}

// Zero counts as one digit, so a leading precision of 0 rejects even a zero field. For 1234 three
// divisions take place and the answer is 4.
uint32_t DigitCount(uint64_t in_value)
{
    uint32_t digits = 1;
    while (in_value >= 10)
    {
        in_value /= 10;
        ++digits;
    }
    return digits;
}

// Leading blanks and one sign consumed, trailing blanks dropped. False for a
// text of nothing else.
bool SignedBody(const char* in_text, size_t in_length, bool& out_negative, TextSpan& out_body)
{
    // Working copies, because skipping the blanks and the sign moves the start and shortens the
    // length that the trailing trim then works on.
    const char* text = in_text;
    size_t length = in_length;
    out_negative = !LTrimAndGetSign(text, length);
    out_body = TrimTrailingBlanks(text, length);
    return !out_body.IsEmpty();
}

// The text as the literal parser reads it: terminated, on the stack when
// short.
class TerminatedText
{
public:
    TerminatedText(const char* in_text, size_t in_length)
    {
        char* target = m_local;
        // The terminator needs a byte of its own: 127 characters still fit the local buffer, while
        // 128 go to a heap block of 129.
        if (in_length >= sizeof(m_local))
        {
            m_heap.Resize(in_length + 1);
            target = m_heap.Get();
        }
        std::memcpy(target, in_text, in_length);
        target[in_length] = '\0';
        m_text = target;
    }

    // m_text may point into this object's own m_local, so a member-wise copy would refer to the
    // buffer of the source object.
    TerminatedText(const TerminatedText&) = delete;
    TerminatedText& operator=(const TerminatedText&) = delete;

    const char* Get() const { return m_text; }

private:
    char m_local[128];
    AutoArrayPtr<char> m_heap;
    const char* m_text;
};

// Whether the text can start a literal; anything else is plain field text
// and is not offered to the parser.
bool MayBeLiteral(const char* in_text, size_t in_length)
{
    const TextSpan text = TrimBlanks(in_text, in_length);
    return !text.IsEmpty() && ('I' == text.First() || 'i' == text.First() || '{' == text.First());
}

// The literal's kind and quoted text when in_text is a literal; false for
// plain field text.
bool ParseLiteral(const char* in_text, size_t in_length, IntervalParserFacade& in_parser, IntervalData& out_data)
{
    // Testing the first character before anything is copied spares plain field text both the
    // terminated copy and the parser call.
    if (!MayBeLiteral(in_text, in_length))
    {
        return false;
    }
    const TerminatedText terminated(in_text, in_length);
    // Text that looks like a literal but is refused here is then tried as plain field text. That
    // attempt ends as invalid text, since such a text starts with a letter or a brace where a
    // digit is needed.
    return in_parser.Parse(terminated.Get(), out_data);
}

// ---- Building the target from parsed fields -------------------------------

// The fields of any interval kind, and its sign.
struct ParsedFields
{
    // The fields are 64 bits wide because carrying can enlarge them: 999,999,999 years carried
    // into a MONTH target make 11,999,999,988 months. They are narrowed only when a value is
    // written, after the first field has been checked.
    uint64_t m_year = 0;
    uint64_t m_month = 0;
    uint64_t m_day = 0;
    uint64_t m_hour = 0;
    uint64_t m_minute = 0;
    uint64_t m_second = 0;
    uint32_t m_fraction = 0;
    bool m_isNegative = false;

    // Lets loops address the day-time fields by position, for reading and writing alike. The index
    // must be below 4.
    uint64_t& DayTimeField(size_t in_index)
    {
        uint64_t* const fields[] = {&m_day, &m_hour, &m_minute, &m_second};
        return *fields[in_index];
    }

    // The fraction counts as well, so -0.5 seconds keeps its sign while a value cut down to
    // nothing loses it.
    bool IsZero() const { return 0 == (m_year | m_month | m_day | m_hour | m_minute | m_second | m_fraction); }
};

// The value of the target's first field.
uint64_t LeadingField(const IntervalTarget& in_target, ParsedFields& in_fields)
{
    if (in_target.m_isYearMonth)
    {
        // YEAR and YEAR TO MONTH both lead with the year; only a target made of the month alone
        // leads with the month.
        return (INTERVAL_FIELD_MONTH == in_target.m_fields) ? in_fields.m_month : in_fields.m_year;
    }
    // The scan runs from day down to second, so the first field present in the mask is the leading
    // one: HOUR TO SECOND answers with the hour.
    for (size_t i = 0; i < 4; ++i)
    {
        if (in_target.m_fields & DAY_TIME_FIELDS[i])
        {
            return in_fields.DayTimeField(i);
        }
    }
    return 0;
}

// Year and month carried into the target's fields; true when a part was
// lost (a month part for a YEAR target, even a zero one).
bool CarryYearMonth(const YearMonthValueStruct& in_value, const IntervalTarget& in_target, ParsedFields& out_fields)
{
    // The year is widened before the multiplication so that the product is formed in 64 bits. Two
    // years and five months become 29 months.
    const uint64_t months = uint64_t{in_value.m_year} * MONTHS_PER_YEAR + in_value.m_month;
    switch (in_target.m_kind)
    {
    case INTERVAL_TYPE_YEAR:
        out_fields.m_year = in_value.m_year;
        // Tests whether a month was written, not its value, so "5-00" counts as truncated for a
        // YEAR target just as "5-03" does.
        return 0 != (in_value.m_fields & INTERVAL_FIELD_MONTH);
    case INTERVAL_TYPE_MONTH:
        out_fields.m_month = months;
        return false;
    default:
        // A single number has been read as years, so "5" for YEAR TO MONTH arrives here as 60
        // months and leaves as 5 years and 0 months.
        out_fields.m_year = months / MONTHS_PER_YEAR;
        out_fields.m_month = months % MONTHS_PER_YEAR;
        return false;
    }
}

// Day-time fields carried into the target's fields, its first field taking
// every higher one; true when a lower remainder or a fraction the target
// cannot hold was lost.
bool CarryDaySecond(const DaySecondValueStruct& in_value, const IntervalTarget& in_target, ParsedFields& out_fields)
{
    // Everything is reduced to seconds first, which also normalizes plain text whose later fields
    // run past their range. "1 25" for DAY TO HOUR gives 86400 + 90000 = 176400 seconds, which is
    // split into 2 days and 1 hour. The 64-bit factors keep the sum from wrapping even with
    // nine-digit days.
    uint64_t remaining = in_value.m_day * SECONDS_PER_FIELD[0] + in_value.m_hour * SECONDS_PER_FIELD[1] +
                         in_value.m_minute * SECONDS_PER_FIELD[2] + in_value.m_second;
    for (size_t i = 0; i < 4; ++i)
    {
        if (in_target.m_fields & DAY_TIME_FIELDS[i])
        {
            // Each field takes all whole units and leaves the rest for the next one. "1 02:30" for
            // HOUR is 95400 seconds: the hour becomes 26, and the 1800 seconds left over are
            // reported as lost.
            out_fields.DayTimeField(i) = remaining / SECONDS_PER_FIELD[i];
            remaining %= SECONDS_PER_FIELD[i];
        }
    }
    // For a target with seconds the fraction is not judged here; ScaleFraction decides later
    // whether any of its places are cut.
    const bool fractionLost = !in_target.m_hasSeconds && 0 != in_value.m_fraction;
    return 0 != remaining || fractionLost;
}

// The fraction cut to at most in_precision places; true when places were
// cut.
bool CutFraction(uint32_t& io_fraction, uint32_t& io_digits, uint32_t in_precision)
{
    if (io_digits <= in_precision)
    {
        return false;
    }
    // The digits are dropped without rounding: 123456 with 6 places cut to 3 becomes 123. The cut
    // is reported even when the dropped digits are zeros, so 500 with 3 places cut to 1 also
    // returns true.
    io_fraction = static_cast<uint32_t>(io_fraction / tavro_pow10(static_cast<int>(io_digits - in_precision)));
    io_digits = in_precision;
    return true;
}

// Narrows without a check. Convert tests the leading field against the maximum before any writer
// runs, and the later fields are remainders of a carry, hence small.
uint32_t Field(uint64_t in_value)
{
    return static_cast<uint32_t>(in_value);
}

// Writes the value object of the SQL interval type S; false when a field is
// out of the class's range.
template <TDWType S>
bool StoreValidSqlValue(const ParsedFields& in_fields, void* in_target)
{
    IntervalFields fields;
    fields[IntervalUnit::YEAR] = Field(in_fields.m_year);
    fields[IntervalUnit::MONTH] = Field(in_fields.m_month);
    fields[IntervalUnit::DAY] = Field(in_fields.m_day);
    fields[IntervalUnit::HOUR] = Field(in_fields.m_hour);
    fields[IntervalUnit::MINUTE] = Field(in_fields.m_minute);
    fields[IntervalUnit::SECOND] = Field(in_fields.m_second);
    fields.fraction = in_fields.m_fraction;
    fields.isNegative = in_fields.m_isNegative;
    // The value is stored first and then judged by its own class, so in_target already holds the
    // bytes when the answer is false.
    StoreSqlInterval<S>(fields, in_target);
    SqlIntervalValue<S> value;
    // The check works on a local copy made bytewise because the target need not be aligned for the
    // class; IsValidForKind, for one, passes a plain byte array.
    std::memcpy(static_cast<void*>(&value), in_target, sizeof(value));
    return value.IsValid();
}

// The size and the writer of the value object of each SQL interval type, in
// the order of the types.
struct SqlValueWriter
{
    int64_t m_size;
    bool (*m_store)(const ParsedFields&, void*);
};

// Expands the offsets 0, 1, 2 and so on into one row per SQL type, so a row's position equals its
// type minus TDW_SQL_INTERVAL_DAY. That is the m_offset TargetOf computes, and so no search is
// needed.
template <int32_t... Offsets>
constexpr std::array<SqlValueWriter, sizeof...(Offsets)> MakeSqlValueWriters(std::integer_sequence<int32_t, Offsets...>)
{
    return {{{static_cast<int64_t>(sizeof(SqlIntervalValue<static_cast<TDWType>(TDW_SQL_INTERVAL_DAY + Offsets)>)),
              &StoreValidSqlValue<static_cast<TDWType>(TDW_SQL_INTERVAL_DAY + Offsets)>}...}};
}

// The length comes from the first and last SQL interval types. Types added between them lengthen
// this table by themselves, but KIND_BY_OFFSET has to be extended by hand.
constexpr auto SQL_VALUE_WRITERS = MakeSqlValueWriters(
    std::make_integer_sequence<int32_t, TDW_SQL_INTERVAL_YEAR_TO_MONTH - TDW_SQL_INTERVAL_DAY + 1>());

int64_t SqlValueSize(const IntervalTarget& in_target)
{
    return SQL_VALUE_WRITERS[static_cast<size_t>(in_target.m_offset)].m_size;
}

// Writes the SQL value of the target's kind; false when the fields are out
// of the class's range.
bool WriteSqlValue(const IntervalTarget& in_target, const ParsedFields& in_fields, void* out_value)
{
    return SQL_VALUE_WRITERS[static_cast<size_t>(in_target.m_offset)].m_store(in_fields, out_value);
}

// The ODBC structure of the target: its code, the sign and the fields.
void WriteCStructure(const IntervalTarget& in_target, const ParsedFields& in_fields, void* in_structure)
{
    SQL_INTERVAL_STRUCT value;
    // Clears the whole structure, including the union part that the chosen family does not use and
    // any padding, so that no stack contents reach the application.
    std::memset(&value, 0, sizeof(value));
    value.interval_type = in_target.m_code;
    value.interval_sign = in_fields.m_isNegative ? SQL_TRUE : SQL_FALSE;
    // The family decides which member of the union is filled. Fields the target's kind does not
    // have are zero in in_fields and are written as zero.
    if (in_target.m_isYearMonth)
    {
        value.intval.year_month.year = Field(in_fields.m_year);
        value.intval.year_month.month = Field(in_fields.m_month);
    }
    else
    {
        value.intval.day_second.day = Field(in_fields.m_day);
        value.intval.day_second.hour = Field(in_fields.m_hour);
        value.intval.day_second.minute = Field(in_fields.m_minute);
        value.intval.day_second.second = Field(in_fields.m_second);
        value.intval.day_second.fraction = in_fields.m_fraction;
    }
    std::memcpy(in_structure, &value, sizeof(value));
}

// The value in the C structure's range: every field fits its class as the
// SQL value would hold it.
bool IsValidForKind(const IntervalTarget& in_target, const ParsedFields& in_fields)
{
    // Receives the value object of whichever kind the target has and is then discarded; only the
    // verdict counts. No SQL interval value class may be larger than TDWDaySecondInterval.
    unsigned char scratch[sizeof(TDWDaySecondInterval)];
    return WriteSqlValue(in_target, in_fields, scratch);
}

// ---- Parsing plain day-time text ------------------------------------------

enum DayTimeField : size_t
{
    // The first four values are indexes into the day-time arrays. FIELD_FRACTION is one past them:
    // it ends the loop in CharToDaySecondInterval and must not be used as an index there.
    FIELD_DAY = 0,
    FIELD_HOUR = 1,
    FIELD_MINUTE = 2,
    FIELD_SECOND = 3,
    FIELD_FRACTION = 4
};

// The separator after each field.
constexpr char SEPARATOR_AFTER[] = {' ', ':', ':', '.'};

// The first field, by what follows the first run of digits: the end or a
// blank a day, "." a second, ":" an hour, or a minute when the digits after
// the ":" end in ".".
bool FirstDayTimeField(TextSpan in_body, DayTimeField& out_field)
{
    const char* cursor = in_body.m_text;
    const char* const end = in_body.m_text + in_body.m_length;
    while (cursor != end && IsDecimalDigit(*cursor))
    {
        ++cursor;
    }
    // At least one digit has to come first, so ":05" and ".5" are refused.
    if (cursor == in_body.m_text)
    {
        return false;
    }
    if (cursor == end || ' ' == *cursor)
    {
        // A lone number is only provisionally a day; PlaceShortText moves it when the target's
        // kind starts with another field.
        out_field = FIELD_DAY;
        return true;
    }
    if ('.' == *cursor)
    {
        out_field = FIELD_SECOND;
        return true;
    }
    if (':' != *cursor)
    {
        return false;
    }
    ++cursor;
    while (cursor != end && IsDecimalDigit(*cursor))
    {
        ++cursor;
    }
    // Only a "." after the second number makes the first one a minute: "10:20.5" starts with
    // minutes, while "10:20" and "10:20:30" start with hours. For the two-number form
    // PlaceShortText may still shift the fields.
    out_field = (cursor != end && '.' == *cursor) ? FIELD_MINUTE : FIELD_HOUR;
    return true;
}

ConversionStatus ParseFraction(const char*& io_cursor, const char* in_end, DaySecondValueStruct& io_value)
{
    const char* const start = io_cursor;
    while (io_cursor != in_end && IsDecimalDigit(*io_cursor))
    {
        ++io_cursor;
    }
    const size_t digits = static_cast<size_t>(io_cursor - start);
    // The fraction is the last part, so its digits must reach the end. This is tested before the
    // count, so an overlong fraction followed by a stray character is reported as invalid text and
    // not as an overflow.
    if (io_cursor != in_end)
    {
        return CONVERSION_STATUS_INVALID_TEXT;
    }
    if (digits > MAX_FRACTION_DIGITS)
    {
        return CONVERSION_STATUS_FIELD_OVERFLOW;
    }
    // With no digits after the point, as in "5.", the fraction is simply 0 with 0 places.
    uint32_t fraction = 0;
    for (const char* digit = start; digit != in_end; ++digit)
    {
        fraction = fraction * 10 + static_cast<uint32_t>(*digit - '0');
    }
    io_value.m_fraction = fraction;
    // The number of places is kept because the value alone is ambiguous: "5.25" and "5.025" both
    // give 25, with 2 and 3 places.
    io_value.m_fractionDigits = static_cast<uint32_t>(digits);
    return CONVERSION_STATUS_SUCCESS;
}

// A single number, or two numbers a:b, belongs where the kind puts it.
void PlaceShortText(DaySecondValueStruct& io_value, IntervalType in_kind)
{
    // True only for a lone number, since a second field would have added its bit. "30" for a
    // MINUTE target becomes 30 minutes; for kinds that start with the day it stays where it is.
    if (INTERVAL_FIELD_DAY == io_value.m_fields)
    {
        uint32_t* place = &io_value.m_day;
        switch (in_kind)
        {
        case INTERVAL_TYPE_HOUR:
        case INTERVAL_TYPE_HOUR_TO_MINUTE:
        case INTERVAL_TYPE_HOUR_TO_SECOND:
            place = &io_value.m_hour;
            io_value.m_fields = INTERVAL_FIELD_HOUR;
            break;
        case INTERVAL_TYPE_MINUTE:
        case INTERVAL_TYPE_MINUTE_TO_SECOND:
            place = &io_value.m_minute;
            io_value.m_fields = INTERVAL_FIELD_MINUTE;
            break;
        case INTERVAL_TYPE_SECOND:
            place = &io_value.m_second;
            io_value.m_fields = INTERVAL_FIELD_SECOND;
            break;
        default:
            return;
        }
        *place = io_value.m_day;
        // The day has to be emptied after the move, or CarryDaySecond would count the number
        // twice.
        io_value.m_day = 0;
        return;
    }
    const bool hourAndMinute = (INTERVAL_FIELD_HOUR | INTERVAL_FIELD_MINUTE) == io_value.m_fields;
    // "10:20" was read as hours and minutes but means 10 minutes and 20 seconds for these two
    // kinds. For a MINUTE target it stays 10 hours and 20 minutes, which CarryDaySecond turns into
    // 620 minutes.
    if (hourAndMinute && (INTERVAL_TYPE_SECOND == in_kind || INTERVAL_TYPE_MINUTE_TO_SECOND == in_kind))
    {
        // The shift starts from the lowest field; the other order would overwrite the minutes
        // before they were moved.
        io_value.m_second = io_value.m_minute;
        io_value.m_minute = io_value.m_hour;
        io_value.m_hour = 0;
        io_value.m_fields = INTERVAL_FIELD_MINUTE | INTERVAL_FIELD_SECOND;
    }
}

// In a literal every field after the first is within its range.
bool LaterFieldsInRange(const DaySecondValueStruct& in_value)
{
    const uint8_t fields = in_value.m_fields;
    // Isolates the lowest set bit, which relies on an earlier field having a lower bit. The first
    // field is exempt from its range: '25:10' HOUR TO MINUTE passes, while '1 25' DAY TO HOUR does
    // not. The day needs no test because it can only come first.
    const uint8_t first = static_cast<uint8_t>(fields & -fields);
    return (first == INTERVAL_FIELD_HOUR || !(fields & INTERVAL_FIELD_HOUR) || in_value.m_hour <= LAST_HOUR) &&
           (first == INTERVAL_FIELD_MINUTE || !(fields & INTERVAL_FIELD_MINUTE) ||
            in_value.m_minute <= LAST_MINUTE_OR_SECOND) &&
           (first == INTERVAL_FIELD_SECOND || !(fields & INTERVAL_FIELD_SECOND) ||
            in_value.m_second <= LAST_MINUTE_OR_SECOND);
}

// ---- The whole conversion -------------------------------------------------

// Parsed text of either family, with the status of the parse.
struct ParsedInterval
{
    ConversionStatus m_status = CONVERSION_STATUS_SUCCESS;
    // Filled in even when the parse fails, because Convert reports the sign of a failed result.
    bool m_isNegative = false;
    bool m_hasLeadingPrecision = false;
    uint32_t m_leadingPrecision = 0;
    bool m_hasFractionalPrecision = false;
    int16_t m_fractionalPrecision = 0;
    // The digits as written, with their count below. ScaleFraction brings them to the target's
    // precision and stores the outcome in m_fields.
    uint32_t m_fraction = 0;
    uint32_t m_fractionDigits = 0;
    ParsedFields m_fields;
    bool m_truncated = false;
};

// The target picks the family, not the text, so a day-time text for a year-month target fails in
// the year-month parser. Fields are carried only after a successful parse, since a failed one may
// have filled just some of them.
ParsedInterval ParseFor(const char* in_text, size_t in_length, const IntervalTarget& in_target,
                        IntervalParserFacade& in_parser)
{
    ParsedInterval parsed;
    if (in_target.m_isYearMonth)
    {
        YearMonthValueStruct value;
        parsed.m_status = CharToIntervalTypesConversion::CharIntervalLiteralToYearMonthInterval(
            in_text, in_length, value, in_target.m_kind, in_parser);
        parsed.m_isNegative = value.m_isNegative;
        parsed.m_hasLeadingPrecision = value.m_hasLeadingPrecision;
        parsed.m_leadingPrecision = value.m_leadingPrecision;
        if (CONVERSION_STATUS_SUCCESS == parsed.m_status)
        {
            parsed.m_truncated = CarryYearMonth(value, in_target, parsed.m_fields);
        }
    }
    else
    {
        DaySecondValueStruct value;
        parsed.m_status = CharToIntervalTypesConversion::CharIntervalLiteralToDaySecondInterval(
            in_text, in_length, value, in_target.m_kind, in_parser);
        parsed.m_isNegative = value.m_isNegative;
        parsed.m_hasLeadingPrecision = value.m_hasLeadingPrecision;
        parsed.m_leadingPrecision = value.m_leadingPrecision;
        parsed.m_hasFractionalPrecision = value.m_hasFractionalPrecision;
        parsed.m_fractionalPrecision = value.m_fractionalPrecision;
        parsed.m_fraction = value.m_fraction;
        parsed.m_fractionDigits = value.m_fractionDigits;
        if (CONVERSION_STATUS_SUCCESS == parsed.m_status)
        {
            parsed.m_truncated = CarryDaySecond(value, in_target, parsed.m_fields);
        }
    }
    parsed.m_fields.m_isNegative = parsed.m_isNegative;
    return parsed;
}

// The fraction in units of 10^-precision, cut first to the literal's own
// precision and then to the target's; true when places were cut.
bool ScaleFraction(ParsedInterval& io_parsed, int16_t in_precision)
{
    // With a literal precision of 3 and a target precision of 6, the digits 23456 are first cut to
    // 234 and then scaled by 10^3 to 234000, and the cut is reported.
    uint32_t fraction = io_parsed.m_fraction;
    uint32_t digits = io_parsed.m_fractionDigits;
    bool cut = false;
    if (io_parsed.m_hasFractionalPrecision)
    {
        const int16_t literal =
            std::min(std::max<int16_t>(io_parsed.m_fractionalPrecision, 0), MAX_FRACTIONAL_PRECISION);
        cut = CutFraction(fraction, digits, static_cast<uint32_t>(literal));
    }
    const uint32_t precision = static_cast<uint32_t>(in_precision);
    // The call stands before the "||" on purpose: with cut first, an earlier cut would skip this
    // one and leave more digits than the target's precision.
    cut = CutFraction(fraction, digits, precision) || cut;
    // After the cuts digits is at most precision, so the exponent is not negative, and with a
    // precision of at most 9 the product stays below 10^9.
    io_parsed.m_fields.m_fraction = static_cast<uint32_t>(fraction * tavro_pow10(static_cast<int>(precision - digits)));
    return cut;
}

// ---- The outcome of each status, by direction ------------------------------

typedef const ConversionResult& (*Outcome)();

// Holds functions and not results, so a result is obtained only when there is something to post.
// The table below is indexed by status, one row per status.
struct StatusOutcomes
{
    Outcome m_parameter;
    Outcome m_result;
};

const ConversionResult& InvalidText()
{
    return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST();
}

const ConversionResult& FieldOverflow()
{
    return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_OVERFLOW_INVALID);
}

const ConversionResult& FieldTooSmall()
{
    return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_OVERFLOW_TOO_SMALL);
}

const ConversionResult& FieldTooLarge()
{
    return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_OVERFLOW_TOO_LARGE);
}

// Dropping digits moves a value toward zero, which raises a negative one: -1.5 cut to -1 has gone
// up. CutDown is the positive counterpart.
const ConversionResult& CutUp()
{
    return ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_TRUNCATION_ROUNDED_UP);
}

const ConversionResult& CutDown()
{
    return ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_TRUNCATION_ROUNDED_DOWN);
}

// A parameter refuses every loss; a result keeps a cut value with 01S07.
constexpr StatusOutcomes STATUS_OUTCOMES[] = {
    {nullptr, nullptr},             // success
    {InvalidText, InvalidText},     // invalid text
    {FieldOverflow, FieldOverflow}, // too many fraction digits
    {FieldTooSmall, FieldTooSmall}, // negative overflow
    {FieldTooLarge, FieldTooLarge}, // positive overflow
    {FieldTooSmall, CutUp},         // negative truncation
    {FieldTooLarge, CutDown},       // positive truncation
};
// Catches a missing or surplus row only. The order of the rows has to follow the numeric order of
// the statuses.
static_assert(sizeof(STATUS_OUTCOMES) / sizeof(STATUS_OUTCOMES[0]) == CONVERSION_STATUS_POSITIVE_TRUNCATION + 1,
              "an outcome for every status");

} // namespace

// ---- Parsing ----------------------------------------------------------------

ConversionStatus CharToIntervalTypesConversion::ParseIntervalField(const char*& io_cursor, const char* in_end,
                                                                   bool in_leading, bool in_negative,
                                                                   uint32_t& out_value)
{
    // Later fields are held to two digits.
    const uint32_t most = in_leading ? MAX_LEADING_DIGITS : MAX_OTHER_DIGITS;
    uint32_t digits = 0;
    uint32_t value = 0;
    while (io_cursor != in_end && IsDecimalDigit(*io_cursor))
    {
        // Tested before a digit is added, so the value cannot outgrow its digit limit. Leading
        // zeros count too: "0000000001" overflows as a first field. A third digit in a later field
        // is malformed text, not an overflow.
        if (digits == most)
        {
            return in_leading ? OverflowStatus(in_negative) : CONVERSION_STATUS_INVALID_TEXT;
        }
        value = value * 10 + static_cast<uint32_t>(*io_cursor - '0');
        ++digits;
        ++io_cursor;
    }
    if (0 == digits)
    {
        return CONVERSION_STATUS_INVALID_TEXT;
    }
    // Stored only on success; the cursor then stands on the first character after the digits,
    // where the caller looks for a separator or the end.
    out_value = value;
    return CONVERSION_STATUS_SUCCESS;
}

ConversionStatus CharToIntervalTypesConversion::CharToYearMonthInterval(const char* in_text, size_t in_length,
                                                                        YearMonthValueStruct& out_value,
                                                                        IntervalType in_kind)
{
    TextSpan body{};
    // The sign goes straight into out_value, so the caller has it even when the rest of the text
    // turns out to be invalid.
    if (!SignedBody(in_text, in_length, out_value.m_isNegative, body))
    {
        return CONVERSION_STATUS_INVALID_TEXT;
    }
    const char* cursor = body.m_text;
    const char* const end = body.m_text + body.m_length;
    uint32_t leading = 0;
    ConversionStatus status = ParseIntervalField(cursor, end, true, out_value.m_isNegative, leading);
    if (CONVERSION_STATUS_SUCCESS != status)
    {
        return status;
    }
    if (cursor == end)
    {
        // A lone number means years except for a MONTH target: "14" is 14 months there and 14
        // years for YEAR and YEAR TO MONTH.
        const bool month = INTERVAL_TYPE_MONTH == in_kind;
        (month ? out_value.m_month : out_value.m_year) = leading;
        out_value.m_fields = month ? INTERVAL_FIELD_MONTH : INTERVAL_FIELD_YEAR;
        return CONVERSION_STATUS_SUCCESS;
    }
    if ('-' != *cursor)
    {
        return CONVERSION_STATUS_INVALID_TEXT;
    }
    ++cursor;
    uint32_t month = 0;
    status = ParseIntervalField(cursor, end, false, out_value.m_isNegative, month);
    // The text must end with the month, and the month must be below twelve: "5-11" is accepted,
    // "5-12" and "5-3x" are not. Nothing but the sign has been stored in out_value up to here.
    if (CONVERSION_STATUS_SUCCESS != status || cursor != end || month > LAST_MONTH)
    {
        return CONVERSION_STATUS_INVALID_TEXT;
    }
    out_value.m_year = leading;
    out_value.m_month = month;
    out_value.m_fields = INTERVAL_FIELD_YEAR | INTERVAL_FIELD_MONTH;
    return CONVERSION_STATUS_SUCCESS;
}

ConversionStatus CharToIntervalTypesConversion::CharToDaySecondInterval(const char* in_text, size_t in_length,
                                                                        DaySecondValueStruct& out_value,
                                                                        IntervalType in_kind)
{
    TextSpan body{};
    DayTimeField field = FIELD_DAY;
    if (!SignedBody(in_text, in_length, out_value.m_isNegative, body) || !FirstDayTimeField(body, field))
    {
        return CONVERSION_STATUS_INVALID_TEXT;
    }
    // Ordered like the DayTimeField enumerators so that the loop can store by field.
    uint32_t* const values[] = {&out_value.m_day, &out_value.m_hour, &out_value.m_minute, &out_value.m_second};
    const char* cursor = body.m_text;
    const char* const end = body.m_text + body.m_length;
    bool leading = true;
    // Each pass reads one number and the separator that must follow that field. "1 02:03:04.5"
    // runs through day, hour, minute and second, and the "." after the seconds leads to the
    // fraction and out of the loop.
    while (FIELD_FRACTION != field)
    {
        const ConversionStatus status =
            ParseIntervalField(cursor, end, leading, out_value.m_isNegative, *values[field]);
        if (CONVERSION_STATUS_SUCCESS != status)
        {
            return status;
        }
        out_value.m_fields |= DAY_TIME_FIELDS[field];
        // Only the number the text starts with may have nine digits, whichever field that is.
        leading = false;
        if (cursor == end)
        {
            PlaceShortText(out_value, in_kind);
            return CONVERSION_STATUS_SUCCESS;
        }
        // Each field has exactly one valid separator, so "1 02.5" fails after the hour, where a
        // ":" is required.
        if (SEPARATOR_AFTER[field] != *cursor)
        {
            return CONVERSION_STATUS_INVALID_TEXT;
        }
        ++cursor;
        field = static_cast<DayTimeField>(field + 1);
    }
    // No PlaceShortText is needed on this path: a fraction can only follow the seconds, which
    // fixes the place of every number before it.
    return ParseFraction(cursor, end, out_value);
}

ConversionStatus CharToIntervalTypesConversion::CharIntervalLiteralToYearMonthInterval(const char* in_text,
                                                                                       size_t in_length,
                                                                                       YearMonthValueStruct& out_value,
                                                                                       IntervalType in_kind,
                                                                                       IntervalParserFacade& in_parser)
{
    IntervalData literal;
    if (!ParseLiteral(in_text, in_length, in_parser, literal))
    {
        return CharToYearMonthInterval(in_text, in_length, out_value, in_kind);
    }
    // A literal states its own kind and is not converted to another one, so an HOUR literal is
    // refused for a MINUTE target, although plain text may be carried between fields.
    if (literal.m_type != in_kind)
    {
        return CONVERSION_STATUS_INVALID_TEXT;
    }
    const ConversionStatus status =
        CharToYearMonthInterval(literal.m_value.data(), literal.m_value.size(), out_value, literal.m_type);
    if (CONVERSION_STATUS_SUCCESS != status)
    {
        return status;
    }
    // The quoted text must hold exactly the fields the literal names: '5' YEAR TO MONTH lacks the
    // month and '1-2' MONTH has a year too many, so both are refused.
    if (out_value.m_fields != FieldsOf(literal.m_type))
    {
        return CONVERSION_STATUS_INVALID_TEXT;
    }
    // A sign inside the quotes counts with the one before them.
    out_value.m_isNegative = literal.m_isNegative != out_value.m_isNegative;
    // Only passed on here. Convert compares it with the digits of the leading field once the
    // fields have been carried.
    out_value.m_hasLeadingPrecision = literal.m_hasLeadingPrecision;
    out_value.m_leadingPrecision = static_cast<uint32_t>(literal.m_leadingPrecision);
    return CONVERSION_STATUS_SUCCESS;
}

ConversionStatus CharToIntervalTypesConversion::CharIntervalLiteralToDaySecondInterval(const char* in_text,
                                                                                       size_t in_length,
                                                                                       DaySecondValueStruct& out_value,
                                                                                       IntervalType in_kind,
                                                                                       IntervalParserFacade& in_parser)
{
    IntervalData literal;
    if (!ParseLiteral(in_text, in_length, in_parser, literal))
    {
        return CharToDaySecondInterval(in_text, in_length, out_value, in_kind);
    }
    if (literal.m_type != in_kind)
    {
        return CONVERSION_STATUS_INVALID_TEXT;
    }
    const ConversionStatus status =
        CharToDaySecondInterval(literal.m_value.data(), literal.m_value.size(), out_value, literal.m_type);
    if (CONVERSION_STATUS_SUCCESS != status)
    {
        return status;
    }
    // Literals are held to stricter rules than plain text: no field may be missing, and a later
    // field out of range is an error and is not carried upward.
    if (out_value.m_fields != FieldsOf(literal.m_type) || !LaterFieldsInRange(out_value))
    {
        return CONVERSION_STATUS_INVALID_TEXT;
    }
    // A sign inside the quotes counts with the one before them.
    out_value.m_isNegative = literal.m_isNegative != out_value.m_isNegative;
    out_value.m_hasLeadingPrecision = literal.m_hasLeadingPrecision;
    out_value.m_leadingPrecision = static_cast<uint32_t>(literal.m_leadingPrecision);
    out_value.m_hasFractionalPrecision = literal.m_hasFractionalSecondsPrecision;
    out_value.m_fractionalPrecision = literal.m_fractionalSecondsPrecision;
    return CONVERSION_STATUS_SUCCESS;
}

void CharToIntervalTypesConversion::ConvertErrorPosting(ConversionStatus in_status, bool in_parameterDirection,
                                                        IConversionListener& in_listener)
{
    // The status serves directly as the row index. Success has no outcome in either column, so
    // nothing is posted for it.
    const StatusOutcomes& outcomes = STATUS_OUTCOMES[in_status];
    const Outcome outcome = in_parameterDirection ? outcomes.m_parameter : outcomes.m_result;
    if (outcome)
    {
        in_listener.Post(outcome());
    }
}

template <TDWType T>
void CharToIntervalTypesConversion::Convert(const char* in_text, size_t in_length, void* in_target, int64_t& io_length,
                                            int16_t in_fractionalPrecision, uint64_t in_leadingPrecision,
                                            IConversionListener& in_listener, IntervalParserFacade& in_parser)
{
    static_assert(IsCIntervalType(T) || IsSqlIntervalType(T), "interval types only");
    constexpr IntervalTarget target = TargetOf(T);
    const bool parameter = !target.m_isCStructure;
    // Set before parsing, so the length is reported for failed conversions as well.
    io_length = target.m_isCStructure ? static_cast<int64_t>(sizeof(SQL_INTERVAL_STRUCT)) : SqlValueSize(target);
    if (target.m_isCStructure)
    {
        // Gives every early exit a defined, empty structure. An SQL value is not touched until it
        // is written.
        std::memset(in_target, 0, sizeof(SQL_INTERVAL_STRUCT));
    }

    ParsedInterval parsed = ParseFor(in_text, in_length, target, in_parser);
    ConversionStatus status = parsed.m_status;
    if (CONVERSION_STATUS_SUCCESS == status)
    {
        // Taken after the carry, so the digits counted are those of the target's first field: "1
        // 02" for HOUR is checked as 26, with two digits.
        const uint64_t leading = LeadingField(target, parsed.m_fields);
        const bool negative = parsed.m_isNegative;
        // The literal's own declared precision comes first: '123' DAY(2) has three digits and
        // overflows even if the target could hold them. This sets a status, so the sign-only
        // structure below can still be written, unlike in the next branch.
        if (parsed.m_hasLeadingPrecision && DigitCount(leading) > parsed.m_leadingPrecision)
        {
            status = OverflowStatus(negative);
        }
        else if (DigitCount(leading) > in_leadingPrecision)
        {
            // The value does not fit the target at all: the structure of a
            // result stays cleared.
            in_listener.Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(negative ? CONV_OVERFLOW_TOO_SMALL
                                                                                     : CONV_OVERFLOW_TOO_LARGE));
            return;
        }
        else
        {
            const int16_t precision = std::min(std::max<int16_t>(in_fractionalPrecision, 0), MAX_FRACTIONAL_PRECISION);
            // Skipped for kinds without seconds; a fraction lost there is already part of
            // m_truncated.
            const bool fractionCut = target.m_hasSeconds && ScaleFraction(parsed, precision);
            if (parsed.m_truncated || fractionCut)
            {
                status = TruncationStatus(negative);
            }
        }
    }

    // A truncated value is written in both directions. The message posted at the end tells whether
    // the loss was acceptable.
    const bool written = CONVERSION_STATUS_SUCCESS == status || CONVERSION_STATUS_NEGATIVE_TRUNCATION == status ||
                         CONVERSION_STATUS_POSITIVE_TRUNCATION == status;
    if (written)
    {
        ParsedFields& fields = parsed.m_fields;
        // Zero carries no minus sign: "-0" and "-0.0001" cut to three places both become plain
        // zero. The status was chosen before this, so the second still reports a negative
        // truncation.
        fields.m_isNegative = fields.m_isNegative && !fields.IsZero();
        // A leading precision beyond 9 lets through a first field that no
        // interval value holds.
        const bool valid =
            LeadingField(target, fields) <= TDW_INTERVAL_MAX_LEADING_FIELD &&
            (target.m_isCStructure ? IsValidForKind(target, fields) : WriteSqlValue(target, fields, in_target));
        if (!valid)
        {
            if (target.m_isCStructure)
            {
                std::memset(in_target, 0, sizeof(SQL_INTERVAL_STRUCT));
            }
            in_listener.Post(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
            return;
        }
        if (target.m_isCStructure)
        {
            WriteCStructure(target, fields, in_target);
        }
    }
    else if (target.m_isCStructure && !target.m_hasSeconds)
    {
        // A failed result of a kind without seconds still names its kind and
        // sign.
        ParsedFields signOnly;
        // All fields stay zero. Kinds with seconds do not come here and keep the fully cleared
        // structure.
        signOnly.m_isNegative = parsed.m_isNegative;
        WriteCStructure(target, signOnly, in_target);
    }
    // Posts nothing after a plain success.
    ConvertErrorPosting(status, parameter, in_listener);
}

template <TDWType T>
void CharToIntervalTypesConversion::ConvertWCharToSqlInterval(const void* in_text, int64_t in_byteLength,
                                                              EncodingType in_encoding, void* in_target,
                                                              int64_t& io_length, int16_t in_fractionalPrecision,
                                                              uint64_t in_leadingPrecision,
                                                              IConversionListener& in_listener,
                                                              IntervalParserFacade* in_parser)
{
    WithNarrowedText(in_text, in_byteLength, in_encoding, in_listener, [&](const char* in_narrow, size_t in_length) {
        // A caller that converts many values can pass its own parser to be used for each of them;
        // without one, a parser is built for this call alone.
        if (in_parser)
        {
            Convert<T>(in_narrow, in_length, in_target, io_length, in_fractionalPrecision, in_leadingPrecision,
                       in_listener, *in_parser);
            return;
        }
        IntervalParserFacade parser;
        Convert<T>(in_narrow, in_length, in_target, io_length, in_fractionalPrecision, in_leadingPrecision, in_listener,
                   parser);
    });
}

// The template bodies are in this source file, so other sources can link only to the types
// instantiated here.
#define FERROW_TEXT_TO_INTERVAL(T)                                                                                   \
    template void CharToIntervalTypesConversion::Convert<T>(const char*, size_t, void*, int64_t&, int16_t, uint64_t, \
                                                            IConversionListener&, IntervalParserFacade&);            \
    template void CharToIntervalTypesConversion::ConvertWCharToSqlInterval<T>(                                       \
        const void*, int64_t, EncodingType, void*, int64_t&, int16_t, uint64_t, IConversionListener&,                \
        IntervalParserFacade*);
// Pastes the kind onto both prefixes, so each line below covers the structure and the SQL value of
// one kind.
#define FERROW_TEXT_TO_INTERVAL_PAIR(KIND)         \
    FERROW_TEXT_TO_INTERVAL(TDW_C_INTERVAL_##KIND) \
    FERROW_TEXT_TO_INTERVAL(TDW_SQL_INTERVAL_##KIND)
// Thirteen kinds, each for C and SQL, give 26 instantiations of both templates. A new interval
// type needs a line here as well as an entry in KIND_BY_OFFSET.
FERROW_TEXT_TO_INTERVAL_PAIR(DAY)
FERROW_TEXT_TO_INTERVAL_PAIR(DAY_TO_HOUR)
FERROW_TEXT_TO_INTERVAL_PAIR(DAY_TO_MINUTE)
FERROW_TEXT_TO_INTERVAL_PAIR(DAY_TO_SECOND)
FERROW_TEXT_TO_INTERVAL_PAIR(HOUR)
FERROW_TEXT_TO_INTERVAL_PAIR(HOUR_TO_MINUTE)
FERROW_TEXT_TO_INTERVAL_PAIR(HOUR_TO_SECOND)
FERROW_TEXT_TO_INTERVAL_PAIR(MINUTE)
FERROW_TEXT_TO_INTERVAL_PAIR(MINUTE_TO_SECOND)
FERROW_TEXT_TO_INTERVAL_PAIR(MONTH)
FERROW_TEXT_TO_INTERVAL_PAIR(SECOND)
FERROW_TEXT_TO_INTERVAL_PAIR(YEAR)
FERROW_TEXT_TO_INTERVAL_PAIR(YEAR_TO_MONTH)
#undef FERROW_TEXT_TO_INTERVAL_PAIR
#undef FERROW_TEXT_TO_INTERVAL

} // namespace Support
} // namespace Tavro
