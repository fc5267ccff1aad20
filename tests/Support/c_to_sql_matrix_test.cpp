// Every supported parameter pair through the converter factory: each pair
// gets a converter, converts a representative value of its C type into a
// real value holder, and the stored value, read back in a plain form of its
// own (text, hexadecimal bytes, a number, date and time fields, an
// interval's total in seconds or months), is the one expected of the
// source value, worked out here without the conversion code.

#include "conversion_testing.h"
#include "parameter_testing.h"
#include "sql_to_c_testing.h"

#include "Support/TypedDataWrapper/Conversions/CToSqlConverterCells.h"
#include "Support/TypedDataWrapper/Conversions/OdbcCStructures.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::Image;
using FerrowTest::PlatformForConversions;
using FerrowTest::SAMPLE_GUID_TEXT;
using FerrowTest::SampleCGuid;
using FerrowTest::SQL_COLUMN_TYPES;
using FerrowTest::SqlColumnType;

namespace {

typedef std::vector<unsigned char> Bytes;

// The family tests that follow are inclusive range checks on the type codes, so they hold only
// while the codes of a family stay next to each other in the enumeration. A new code placed
// between the two ends joins the family without a change here.
bool IsNarrowText(int32_t in_sql)
{
    return TDW_SQL_CHAR <= in_sql && in_sql <= TDW_SQL_LONGVARCHAR;
}

bool IsWideText(int32_t in_sql)
{
    return TDW_SQL_WCHAR <= in_sql && in_sql <= TDW_SQL_WLONGVARCHAR;
}

bool IsBinary(int32_t in_sql)
{
    return TDW_SQL_BINARY <= in_sql && in_sql <= TDW_SQL_LONGVARBINARY;
}

// The bit type is not counted on to fall in this range; Expected names it separately.
bool IsNumber(int32_t in_sql)
{
    return TDW_SQL_NUMERIC <= in_sql && in_sql <= TDW_SQL_DOUBLE;
}

bool IsInterval(int32_t in_sql)
{
    return TDW_SQL_INTERVAL_DAY <= in_sql && in_sql <= TDW_SQL_INTERVAL_YEAR_TO_MONTH;
}

bool IsCInterval(int32_t in_c)
{
    return TDW_C_INTERVAL_DAY <= in_c && in_c <= TDW_C_INTERVAL_YEAR_TO_MONTH;
}

// ---- Interval kinds, written out here --------------------------------------

enum Unit
{
    // The order matters: a unit is an index into UNIT_SIZE and into the field table in
    // SourceValue, the fields of a kind are consecutive values, and "first <= MONTH" is the test
    // for a year-month kind.
    YEAR,
    MONTH,
    DAY,
    HOUR,
    MINUTE,
    SECOND
};

// Seconds for the day-time units, months for the year-month ones.
const uint64_t UNIT_SIZE[] = {12, 1, 86400, 3600, 60, 1};

struct Kind
{
    // Both ends are included, so a single-field kind has first equal to last and the field count
    // is last - first + 1.
    Unit first;
    Unit last;
};

// The fields of an interval type, C or SQL, by its name.
Kind KindOf(int32_t in_type)
{
    // Callers check IsInterval or IsCInterval first: the default stands for MINUTE TO SECOND, and
    // a type that is no interval would come out as that kind too.
    switch (in_type)
    {
    case TDW_C_INTERVAL_YEAR:
    case TDW_SQL_INTERVAL_YEAR:
        return {YEAR, YEAR};
    case TDW_C_INTERVAL_MONTH:
    case TDW_SQL_INTERVAL_MONTH:
        return {MONTH, MONTH};
    case TDW_C_INTERVAL_YEAR_TO_MONTH:
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return {YEAR, MONTH};
    case TDW_C_INTERVAL_DAY:
    case TDW_SQL_INTERVAL_DAY:
        return {DAY, DAY};
    case TDW_C_INTERVAL_HOUR:
    case TDW_SQL_INTERVAL_HOUR:
        return {HOUR, HOUR};
    case TDW_C_INTERVAL_MINUTE:
    case TDW_SQL_INTERVAL_MINUTE:
        return {MINUTE, MINUTE};
    case TDW_C_INTERVAL_SECOND:
    case TDW_SQL_INTERVAL_SECOND:
        return {SECOND, SECOND};
    case TDW_C_INTERVAL_DAY_TO_HOUR:
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        return {DAY, HOUR};
    case TDW_C_INTERVAL_DAY_TO_MINUTE:
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        return {DAY, MINUTE};
    case TDW_C_INTERVAL_DAY_TO_SECOND:
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        return {DAY, SECOND};
    case TDW_C_INTERVAL_HOUR_TO_MINUTE:
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        return {HOUR, MINUTE};
    case TDW_C_INTERVAL_HOUR_TO_SECOND:
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        return {HOUR, SECOND};
    default:
        return {MINUTE, SECOND};
    }
}

// One day, or one year, in the leading unit of the kind.
uint32_t WholeDayOrYear(Kind in_kind)
{
    // The division is exact for each unit: YEAR gives 12 / 12 = 1, MONTH 12, DAY 1, HOUR 86400 /
    // 3600 = 24, MINUTE 1440 and SECOND 86400.
    return static_cast<uint32_t>((in_kind.first <= MONTH ? 12 : 86400) / UNIT_SIZE[in_kind.first]);
}

// The literal of a day or a year in the kind: "24:00" for HOUR TO MINUTE.
std::string IntervalText(Kind in_kind, uint32_t in_leading)
{
    std::string text = std::to_string(in_leading);
    // The separator depends on the field about to be added, not on the one before it. DAY TO
    // SECOND with 1 gives "1", then " 00", ":00", ":00", so "1 00:00:00"; YEAR TO MONTH gives
    // "1-00". A single-field kind skips the loop and is just the number.
    for (int unit = in_kind.first + 1; unit <= in_kind.last; ++unit)
    {
        text += (MONTH == unit ? "-" : (HOUR == unit ? " " : ":"));
        text += "00";
    }
    return text;
}

// ---- Source values ------------------------------------------------------------

const char DATE_TEXT[] = "2024-02-29";
// Hour, minute and second differ from each other and from the year, month and day used here, so a
// converter that swaps two fields cannot give the expected text.
const char TIME_TEXT[] = "13:05:07";
const char TIMESTAMP_TEXT[] = "2024-02-29 13:05:07";

// Copies the object as it lies in memory, padding included, so T must be trivially copyable, and a
// struct filled field by field should be zeroed first.
template <class T>
Bytes Raw(const T& in_value)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&in_value);
    return Bytes(bytes, bytes + sizeof(T));
}

// ASCII text in code units of the encoding (little-endian).
Bytes Encode(const std::string& in_text, EncodingType in_encoding)
{
    const size_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    Bytes bytes;
    for (char c : in_text)
    {
        // The character is the low byte and unit - 1 zero bytes follow: "1" is 31 in UTF-8 and 31
        // 00 in UTF-16LE. This works only because an ASCII character is a single code unit with
        // the same value in these encodings.
        bytes.push_back(static_cast<unsigned char>(c));
        bytes.insert(bytes.end(), unit - 1, 0);
    }
    return bytes;
}

// The text a text parameter carries into a column of in_sql.
std::string TextFor(int32_t in_sql)
{
    if (IsBinary(in_sql))
    {
        // Two hexadecimal digits make the single byte 1, which Stored prints as "01" again.
        return "01";
    }
    if (IsInterval(in_sql))
    {
        // The leading field is 1 here, not a whole day or year, so text for HOUR TO MINUTE is
        // "1:00" and Expected asks for 3600 seconds rather than 86400.
        return IntervalText(KindOf(in_sql), 1);
    }
    switch (in_sql)
    {
    case TDW_SQL_TYPE_DATE:
        return DATE_TEXT;
    case TDW_SQL_TYPE_TIME:
        return TIME_TEXT;
    case TDW_SQL_TYPE_TIMESTAMP:
        return TIMESTAMP_TEXT;
    case TDW_SQL_GUID:
        return SAMPLE_GUID_TEXT;
    default:
        return "1";
    }
}

// The value image of one (one day or year for an interval) of in_sql.
Bytes ImageFor(int32_t in_sql)
{
    if (IsInterval(in_sql))
    {
        const Kind kind = KindOf(in_sql);
        // Counts the four-byte words ahead of the negative flag: one for each field, and one for
        // the fraction when the kind ends in seconds. DAY TO SECOND has 4 + 1 = 5 words, so its
        // flag is byte 20.
        const size_t words = static_cast<size_t>(kind.last - kind.first + 1) + (SECOND == kind.last ? 1 : 0);
        // The fields, the fraction, then the negative flag; padded to its
        // value's size.
        Image image(GetSqlValueSize(in_sql));
        // The leading field is at offset 0 whatever its unit, so HOUR TO MINUTE starts with 24.
        // The other fields, the fraction and the flag are not written and must read as zero for
        // the expected total to come out.
        image.Put<uint32_t>(0, WholeDayOrYear(kind));
        // The image must reach at least the flag byte, 21 bytes for DAY TO SECOND. An EXPECT is
        // used because an ASSERT returns without a value and would not compile in a function that
        // returns one.
        EXPECT_LE(4 * words + 1, image.m_bytes.size());
        return image.m_bytes;
    }
    switch (in_sql)
    {
    case TDW_SQL_BIT:
    case TDW_SQL_STINYINT:
    case TDW_SQL_UTINYINT:
        // The unsigned type serves the signed column as well, since 1 has the same bytes in both;
        // the same goes for the wider integers below.
        return Raw<uint8_t>(1);
    case TDW_SQL_SSMALLINT:
    case TDW_SQL_USMALLINT:
        return Raw<uint16_t>(1);
    case TDW_SQL_SINTEGER:
    case TDW_SQL_UINTEGER:
        return Raw<uint32_t>(1);
    case TDW_SQL_SBIGINT:
    case TDW_SQL_UBIGINT:
        return Raw<uint64_t>(1);
    case TDW_SQL_REAL:
        return Raw<float>(1.0f);
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        return Raw<double>(1.0);
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        // Negated scale 0, magnitude word 1, one word, sign 1.
        return Image(GetSqlValueSize(in_sql)).Put<uint32_t>(4, 1).Put<uint16_t>(60, 1).Put<int8_t>(64, 1).m_bytes;
    case TDW_SQL_TYPE_DATE:
        return Image(6).Put<int16_t>(0, 2024).Put<uint16_t>(2, 2).Put<uint16_t>(4, 29).m_bytes;
    case TDW_SQL_TYPE_TIME:
        // Only the three fields in bytes 0 to 5 are written. The rest must read as a zero
        // fraction, or TimeOf would add a suffix that the expected text does not have.
        return Image(10).Put<uint16_t>(0, 13).Put<uint16_t>(2, 5).Put<uint16_t>(4, 7).m_bytes;
    case TDW_SQL_TYPE_TIMESTAMP:
        return Image(16)
            .Put<int16_t>(0, 2024)
            .Put<uint16_t>(2, 2)
            .Put<uint16_t>(4, 29)
            .Put<uint16_t>(6, 13)
            .Put<uint16_t>(8, 5)
            .Put<uint16_t>(10, 7)
            .m_bytes;
    default:
    {
        // The column's GUID image is four bytes longer than the C structure. Stored also asks the
        // loaded value whether it is valid, so these bytes matter as well as the sixteen before
        // them.
        Bytes guid = SampleCGuid();
        guid.insert(guid.end(), {1, 0, 0, 0});
        return guid;
    }
    }
}

// The representative value of the C type for a column of in_sql: one (a
// day or a year of a multi-field interval, and of a single-field one unless
// the column is a number), 2024-02-29, 13:05:07, 2024-02-29 13:05:07, the
// sample GUID; text and bytes say the same in the column's terms.
Bytes SourceValue(int32_t in_c, int32_t in_sql, EncodingType in_wideEncoding)
{
    if (IsCInterval(in_c))
    {
        const Kind kind = KindOf(in_c);
        SQL_INTERVAL_STRUCT value;
        // Clears the sign, the unused fields and the padding. The interval type in the struct
        // stays 0 as well, so the kind is told only by the type the test sets in the parameter's
        // metadata.
        std::memset(&value, 0, sizeof(value));
        // A number column gets the count in the interval's own unit, so an HOUR source holds 1 for
        // an integer column but 24 for an interval or text column.
        const uint32_t leading = IsNumber(in_sql) ? 1 : WholeDayOrYear(kind);
        // The entries follow the order of Unit. The year-month and day-time structs share storage
        // in a union, so exactly one entry, the leading field of the kind, is written.
        uint32_t* fields[] = {&value.intval.year_month.year,   &value.intval.year_month.month,
                              &value.intval.day_second.day,    &value.intval.day_second.hour,
                              &value.intval.day_second.minute, &value.intval.day_second.second};
        *fields[kind.first] = leading;
        return Raw(value);
    }
    switch (in_c)
    {
    case TDW_C_CHAR:
        return Encode(TextFor(in_sql), ENC_UTF_8);
    case TDW_C_WCHAR:
        // The width of a wide character differs between platforms, so the encoding comes from the
        // parameter's metadata instead of being fixed here.
        return Encode(TextFor(in_sql), in_wideEncoding);
    case TDW_C_BINARY:
        if (IsNarrowText(in_sql))
        {
            return Bytes{'1'};
        }
        if (IsWideText(in_sql))
        {
            // Binary data goes in as the column's own bytes, so this is UTF-16LE, the form Stored
            // reads back, and not the encoding of the C wide text.
            return Encode("1", ENC_UTF_16LE);
        }
        return IsBinary(in_sql) ? Bytes{1} : ImageFor(in_sql);
    case TDW_C_BIT:
    case TDW_C_STINYINT:
    case TDW_C_UTINYINT:
    case TDW_C_TINYINT:
        return Raw<uint8_t>(1);
    case TDW_C_SSHORT:
    case TDW_C_USHORT:
    case TDW_C_SHORT:
        return Raw<uint16_t>(1);
    case TDW_C_SLONG:
    case TDW_C_ULONG:
    case TDW_C_LONG:
        return Raw<uint32_t>(1);
    case TDW_C_SBIGINT:
    case TDW_C_UBIGINT:
        return Raw<uint64_t>(1);
    case TDW_C_FLOAT:
        return Raw<float>(1.0f);
    case TDW_C_DOUBLE:
        return Raw<double>(1.0);
    case TDW_C_NUMERIC:
    {
        // The magnitude is a little-endian array of bytes, so 1 in val[0] with the rest zeroed is
        // the value 1; sign 1 means positive and the scale stays 0. The precision agrees with the
        // one the test sets in the metadata.
        SQL_NUMERIC_STRUCT numeric;
        std::memset(&numeric, 0, sizeof(numeric));
        numeric.precision = 10;
        numeric.sign = 1;
        numeric.val[0] = 1;
        return Raw(numeric);
    }
    case TDW_C_TYPE_DATE:
        return Raw(SQL_DATE_STRUCT{2024, 2, 29});
    case TDW_C_TYPE_TIME:
        return Raw(SQL_TIME_STRUCT{13, 5, 7});
    case TDW_C_TYPE_TIMESTAMP:
        return Raw(SQL_TIMESTAMP_STRUCT{2024, 2, 29, 13, 5, 7, 0});
    default:
        return SampleCGuid();
    }
}

// ---- What the column holds, in a plain form --------------------------------

template <class T>
T Load(const void* in_buffer, size_t in_offset = 0)
{
    // Copying with memcpy reads the value at any offset without alignment or aliasing trouble; T
    // must be trivially copyable.
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(in_buffer) + in_offset, sizeof(T));
    return value;
}

// Takes three arguments whatever the format uses, since printf functions ignore the surplus ones;
// the hexadecimal branch of Stored passes two zeros that way. The longest date, with a negative
// year turned into ten digits, still fits in the 32 characters.
std::string Format(const char* in_format, unsigned in_a, unsigned in_b, unsigned in_c)
{
    char text[32];
    std::snprintf(text, sizeof(text), in_format, in_a, in_b, in_c);
    return text;
}

std::string DateOf(const TDWDate& in_date)
{
    return Format("%04u-%02u-%02u", static_cast<unsigned>(in_date.Year), in_date.Month, in_date.Day);
}

std::string TimeOf(unsigned in_hour, unsigned in_minute, unsigned in_second, unsigned in_fraction)
{
    // The fraction is added as its raw number, with no leading zeros. That is enough here, because
    // the sources have none: anything but zero adds a suffix and fails the comparison.
    return Format("%02u:%02u:%02u", in_hour, in_minute, in_second) +
           (0 == in_fraction ? std::string() : "." + std::to_string(in_fraction));
}

// Reads the buffer by the column type alone and knows nothing of the C type, so a converter that
// stores the right value in the wrong layout shows up as a different text.
std::string Stored(int32_t in_sql, SqlData& in_column)
{
    const void* buffer = in_column.GetBuffer();
    const size_t length = in_column.GetLength();
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    if (IsNarrowText(in_sql) || IsWideText(in_sql))
    {
        const size_t unit = IsWideText(in_sql) ? EncodingInfo::GetNumBytesInCodeUnit(ENC_UTF_16LE) : 1;
        std::string text;
        for (size_t i = 0; i < length; i += unit)
        {
            // Keeps the first byte of each code unit, which is the whole character for the ASCII
            // values used here.
            text.push_back(static_cast<char>(bytes[i]));
        }
        return text;
    }
    if (IsBinary(in_sql))
    {
        std::string hex;
        for (size_t i = 0; i < length; ++i)
        {
            hex += Format("%02X", bytes[i], 0, 0);
        }
        return hex;
    }
    if (IsInterval(in_sql))
    {
        const Kind kind = KindOf(in_sql);
        const int fields = kind.last - kind.first + 1;
        uint64_t total = 0;
        for (int i = 0; i < fields; ++i)
        {
            // Adds up the fields in the smallest unit of their family: DAY TO HOUR holding 1 and 0
            // gives 1 * 86400 + 0 * 3600 = 86400. UNIT_SIZE is 64 bits wide, so even nine-digit
            // days do not overflow the product.
            total += Load<uint32_t>(buffer, 4 * i) * UNIT_SIZE[kind.first + i];
        }
        const uint32_t fraction = SECOND == kind.last ? Load<uint32_t>(buffer, 4 * fields) : 0;
        // The flag follows the fields and, for kinds ending in seconds, the fraction: byte 8 for
        // HOUR TO MINUTE, byte 20 for DAY TO SECOND.
        const size_t flag = 4 * static_cast<size_t>(fields) + (SECOND == kind.last ? 4 : 0);
        return (bytes[flag] ? "-" : "") + std::to_string(total) + (fraction ? "." + std::to_string(fraction) : "");
    }
    switch (in_sql)
    {
    case TDW_SQL_BIT:
    case TDW_SQL_UTINYINT:
        // The byte is promoted to int, so this prints its number and not a character.
        return std::to_string(Load<uint8_t>(buffer));
    case TDW_SQL_STINYINT:
        return std::to_string(Load<int8_t>(buffer));
    case TDW_SQL_SSMALLINT:
        return std::to_string(Load<int16_t>(buffer));
    case TDW_SQL_USMALLINT:
        return std::to_string(Load<uint16_t>(buffer));
    case TDW_SQL_SINTEGER:
        return std::to_string(Load<int32_t>(buffer));
    case TDW_SQL_UINTEGER:
        return std::to_string(Load<uint32_t>(buffer));
    case TDW_SQL_SBIGINT:
        return std::to_string(Load<int64_t>(buffer));
    case TDW_SQL_UBIGINT:
        return std::to_string(Load<uint64_t>(buffer));
    case TDW_SQL_REAL:
        return std::to_string(Load<float>(buffer));
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        return std::to_string(Load<double>(buffer));
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        return static_cast<const TDWExactNumericType*>(buffer)->ToString(true);
    case TDW_SQL_TYPE_DATE:
        return DateOf(Load<TDWDate>(buffer));
    case TDW_SQL_TYPE_TIME:
    {
        const TDWTime time = Load<TDWTime>(buffer);
        return TimeOf(time.Hour, time.Minute, time.Second, time.Fraction);
    }
    case TDW_SQL_TYPE_TIMESTAMP:
    {
        const TDWTimestamp stamp = Load<TDWTimestamp>(buffer);
        return DateOf(TDWDate(stamp.Year, stamp.Month, stamp.Day)) + " " +
               TimeOf(stamp.Hour, stamp.Minute, stamp.Second, stamp.Fraction);
    }
    default:
    {
        const TDWGuid guid = Load<TDWGuid>(buffer);
        // A GUID with the right digits that does not report itself valid gets a prefix and so
        // fails the comparison.
        return (guid.IsValid() ? "" : "invalid ") + guid.ToString();
    }
    }
}

// ---- What it should hold -------------------------------------------------------

// One in the plain form of a number column.
std::string One(int32_t in_sql)
{
    switch (in_sql)
    {
    case TDW_SQL_REAL:
        // Floating-point columns print as "1.000000", so the expected text is made by the same
        // std::to_string that Stored uses.
        return std::to_string(1.0f);
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        return std::to_string(1.0);
    default:
        return "1";
    }
}

// A day or a year as the total of an interval column.
std::string WholeTotal(int32_t in_sql)
{
    // The total does not depend on the column's leading unit: 1 day, 24 hours and 1440 minutes all
    // come to 86400.
    return KindOf(in_sql).first <= MONTH ? "12" : "86400";
}

// What a column of in_sql holds after the representative value of in_c;
// a leading "*" asks only for the end of it (a time's date is today's).
std::string Expected(int32_t in_c, int32_t in_sql)
{
    const bool text = IsNarrowText(in_sql) || IsWideText(in_sql);
    if (IsCInterval(in_c))
    {
        const Kind kind = KindOf(in_c);
        if (text)
        {
            // The literal follows the C kind and not the column: an HOUR TO MINUTE source reads
            // "24:00" in any text column.
            return IntervalText(kind, WholeDayOrYear(kind));
        }
        return IsNumber(in_sql) ? "1" : WholeTotal(in_sql);
    }
    switch (in_c)
    {
    case TDW_C_CHAR:
    case TDW_C_WCHAR:
    case TDW_C_BINARY:
        if (text)
        {
            return "1";
        }
        if (IsBinary(in_sql))
        {
            return "01";
        }
        if (IsInterval(in_sql))
        {
            // Bytes carried the image of a whole day or year, text only 1 in the leading unit. For
            // HOUR TO MINUTE that is 86400 seconds from binary and 3600 from text.
            return TDW_C_BINARY == in_c ? WholeTotal(in_sql) : std::to_string(UNIT_SIZE[KindOf(in_sql).first]);
        }
        if (IsNumber(in_sql) || TDW_SQL_BIT == in_sql)
        {
            return One(in_sql);
        }
        return TDW_SQL_TYPE_DATE == in_sql   ? DATE_TEXT
               : TDW_SQL_TYPE_TIME == in_sql ? TIME_TEXT
               : TDW_SQL_GUID == in_sql      ? SAMPLE_GUID_TEXT
                                             : TIMESTAMP_TEXT;
    case TDW_C_TYPE_DATE:
        // A date has no time of day, so a timestamp column takes midnight.
        return TDW_SQL_TYPE_TIMESTAMP == in_sql ? std::string(DATE_TEXT) + " 00:00:00" : DATE_TEXT;
    case TDW_C_TYPE_TIME:
        // The test drops the star and compares the rest, space included, with the end of the
        // stored timestamp; the date depends on the day the test runs.
        return TDW_SQL_TYPE_TIMESTAMP == in_sql ? std::string("* ") + TIME_TEXT : TIME_TEXT;
    case TDW_C_TYPE_TIMESTAMP:
        return TDW_SQL_TYPE_DATE == in_sql ? DATE_TEXT : (TDW_SQL_TYPE_TIME == in_sql ? TIME_TEXT : TIMESTAMP_TEXT);
    case TDW_C_GUID:
        return SAMPLE_GUID_TEXT;
    default:
        // Bits and numbers: one.
        if (IsInterval(in_sql))
        {
            // A plain 1 counts in the column's leading unit: 3600 for an HOUR column, 12 for a
            // YEAR column.
            return std::to_string(UNIT_SIZE[KindOf(in_sql).first]);
        }
        return text ? "1" : One(in_sql);
    }
}

// The outcome of the pair, "" when the value is taken whole: a timestamp
// with a time of day has no place in a date.
std::string ExpectedOutcome(int32_t in_c, int32_t in_sql)
{
    // The opposite loss is no error: a timestamp going into a time column drops its date and still
    // has the outcome "".
    return (TDW_C_TYPE_TIMESTAMP == in_c && TDW_SQL_TYPE_DATE == in_sql) ? "DatetimeFieldOverflow" : "";
}

// Walks the whole grid of C and SQL types and skips the cells with no conversion. For each other
// pair it builds the parameter, then the column's metadata and value holder, converts, and
// compares the outcome and then the stored value.
TEST(CToSqlMatrixTest, EverySupportedPairConvertsItsRepresentativeValue)
{
    PlatformForConversions platform;
    FerrowTest::SqlToCHolders holders;
    FerrowTest::SilentListener warnings;
    SqlConverterFactory factory;
    TypeConversionInfo info(&holders.m_cUtilities, &holders.m_utilities, &factory);
    // The info needs the factory's address and the factory needs the info, so the link is closed
    // in this second step, before any converter is made.
    factory.AssociateTypeConversionInfo(info);

    std::vector<Bytes> values;
    // With the room taken up front, emplace_back does not move the elements while there are no
    // more pairs than cells, so references to earlier values stay valid.
    values.reserve(CToSqlCells::CELL_COUNT);
    int pairs = 0;
    for (int32_t c = CToSqlCells::FIRST_C; c <= CToSqlCells::LAST_C; ++c)
    {
        for (const SqlColumnType& column : SQL_COLUMN_TYPES)
        {
            if (CToSqlForm::NONE == GetCToSqlCell(c, column.tdw).form)
            {
                continue;
            }
            ++pairs;
            const std::string pair = std::string(GetTDWTypeDescription(static_cast<TDWType>(c)).m_name) + " to " +
                                     GetTDWTypeDescription(static_cast<TDWType>(column.tdw)).m_name;
            // Adds the pair's name to any failure reported in this iteration; without it the
            // failures in this one large loop could not be told apart.
            SCOPED_TRACE(pair);

            // The entry starts empty because the parameter has to exist before its encoding is
            // known, and SourceValue needs that encoding.
            values.emplace_back();
            SqlCData& parameter =
                holders.Parameter(GetTDWTypeDescription(static_cast<TDWType>(c)).m_odbcCode, values.back());
            values.back() = SourceValue(c, column.tdw, parameter.GetMetadata()->GetEncoding());
            // The assignment above may have replaced the vector's storage, so the pointer and both
            // lengths are set only now. The vector must not be changed after this, as the
            // parameter points into it.
            parameter.SetData(values.back().data());
            parameter.SetDataLength(values.back().size());
            parameter.GetMetadata()->SetOctetLength(values.back().size());
            // SQL_C_TINYINT, SQL_C_SHORT and SQL_C_LONG name the signed
            // types; their own rows are reached through the type itself.
            parameter.GetMetadata()->SetTDWType(static_cast<TDWType>(c));
            if (IsCInterval(c))
            {
                // The leading field can be 86400 for a SECOND interval, five digits, so the
                // leading precision has to be well above ODBC's default of two.
                parameter.GetMetadata()->SetLengthOrIntervalPrecision(9);
                parameter.GetMetadata()->SetPrecision(0);
            }
            else if (TDW_C_NUMERIC == c)
            {
                parameter.GetMetadata()->SetPrecision(10);
                parameter.GetMetadata()->SetScale(0);
            }

            // The metadata and the value go into holders and not into locals, so they stay alive
            // beyond this iteration; the value is created from a pointer to the metadata.
            holders.m_sqlMetadata.push_back(
                holders.m_sqlFactory.CreateNewSqlTypeMetadata(column.code, column.isUnsigned));
            SqlTypeMetadata& metadata = *holders.m_sqlMetadata.back();
            // The settings below, Expected and Stored all go by column.tdw, so a metadata object
            // of another type would make the rest meaningless.
            ASSERT_EQ(column.tdw, metadata.GetTDWType());
            // Lengths and precisions are set before the value holder is created from the metadata.
            metadata.SetLengthOrIntervalPrecision(IsInterval(column.tdw) ? 9 : 100);
            if (IsInterval(column.tdw))
            {
                metadata.SetPrecision(6);
            }
            else if (TDW_SQL_NUMERIC == column.tdw || TDW_SQL_DECIMAL == column.tdw)
            {
                metadata.SetPrecision(20);
                metadata.SetScale(0);
            }
            holders.m_values.push_back(holders.m_dataFactory.CreateNewSqlData(&metadata));
            SqlData& value = *holders.m_values.back();

            AutoPtr<ICToSqlConverter> converter = factory.CreateNewCToSqlConverter(parameter, value, &warnings);
            // Fatal, because the converter is used on the next line; the remaining pairs are then
            // not run.
            ASSERT_FALSE(converter.IsNull());
            AutoPtr<ConversionResult> result = converter->Convert(parameter, value);
            const std::string outcome = ExpectedOutcome(c, column.tdw);
            // A null result means the value was converted without a remark, which matches the
            // empty outcome.
            EXPECT_EQ(outcome, result.IsNull() ? std::string() : result->GetMessageKey().GetAsUTF8());
            // Checked before the early exit below, so the pair that reports an overflow must not
            // leave the column null either.
            ASSERT_FALSE(value.IsNull());
            if (!outcome.empty())
            {
                // Once an overflow is expected, the content of the column is not compared.
                continue;
            }
            const std::string expected = Expected(c, column.tdw);
            const std::string stored = Stored(column.tdw, value);
            if ('*' == expected[0])
            {
                const std::string end = expected.substr(1);
                // When the stored text is shorter than the ending, it is compared whole, as a
                // start position past its end would make substr throw. For a 19-character
                // timestamp and the 9 characters of " 13:05:07" the comparison starts at position
                // 10.
                EXPECT_EQ(end, stored.substr(stored.size() < end.size() ? 0 : stored.size() - end.size())) << stored;
            }
            else
            {
                EXPECT_EQ(expected, stored);
            }
        }
    }
    // Unsupported cells are skipped silently, so this count is what notices a pair that has
    // disappeared from the table. It has to be changed along with the set of supported pairs.
    EXPECT_EQ(789, pairs);
}

} // namespace
