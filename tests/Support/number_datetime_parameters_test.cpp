// Number, date and time parameters through the converter factory: the room
// each converter asks of the SQL value (fixed sizes and text capacities),
// real values into real holders, the builders' checks and the pairs without
// a converter.

#include "conversion_testing.h"
#include "recording_sql_data.h"
#include "sql_to_c_testing.h"
#include "warning_listener_testing.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/IntegerCToSqlFunctors.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <gtest/gtest.h>

#include <sqlext.h>
#include <sqltypes.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::ParametersOf;
using FerrowTest::PlatformForConversions;
using FerrowTest::QuietWarningListener;
using FerrowTest::RecordingSqlData;

namespace {

typedef std::vector<unsigned char> Bytes;

// Copies the object's memory as it stands, in the machine's byte order. The argument's type fixes
// the number of bytes, which is why callers spell out the ODBC type: SQLINTEGER{-123456} gives 4
// bytes, SQLSMALLINT{-32768} gives 2.
template <class T>
Bytes BytesOf(const T& in_value)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&in_value);
    return Bytes(bytes, bytes + sizeof in_value);
}

// The order of the members matters. The type conversion info is built from the addresses of the
// holders' utilities and of the factory, so it is declared after both and destroyed before them.
class NumberDateTimeParametersTest : public ::testing::Test
{
protected:
    NumberDateTimeParametersTest() : m_info(&m_holders.m_cUtilities, &m_holders.m_utilities, &m_factory)
    {
        // The factory and the info refer to each other. The info takes the factory's address when
        // it is constructed, and the factory can be given the info only here, once both exist.
        m_factory.AssociateTypeConversionInfo(m_info);
    }

    // Building already checks the metadata: a pair without a converter or a bad precision throws
    // from here, before any value is converted. Scale, precision and length therefore have to be
    // set on both sides before this call.
    AutoPtr<ICToSqlConverter> Converter(SqlCData& in_parameter, SqlData& in_column)
    {
        return m_factory.CreateNewCToSqlConverter(in_parameter, in_column, &m_listener);
    }

    /// Converts in_value into a column made by the holders and returns the
    /// outcome.
    AutoPtr<ConversionResult> Convert(SqlCData& in_parameter, SqlData& in_column)
    {
        // The temporary converter lives until the end of this statement, long enough for the
        // conversion. A null result means that there was nothing to report; otherwise the result
        // carries the conversion state.
        return Converter(in_parameter, in_column)->Convert(in_parameter, in_column);
    }

    // Takes the length from the column and needs no terminating NUL. The bytes are read as
    // one-byte text, so the tests use it on SQL_VARCHAR columns and not on wide ones.
    std::string TextOf(SqlData& in_column)
    {
        return std::string(static_cast<const char*>(in_column.GetBuffer()), in_column.GetLength());
    }

    PlatformForConversions m_platform;
    FerrowTest::SqlToCHolders m_holders;
    QuietWarningListener m_listener;
    SqlConverterFactory m_factory;
    TypeConversionInfo m_info;
};

// One row of the table below: a C type and a SQL type, the metadata of both sides, and the room
// that the converter must ask for. The metadata that a pair does not use stays 0.
struct AskedCase
{
    int16_t cType;
    int16_t sqlType;
    // Counted in characters for text columns, whatever the encoding. For interval columns the same
    // metadata field holds the leading precision.
    uint64_t columnLength;
    EncodingType encoding;
    int16_t cScale;
    int16_t cPrecision;
    // For SQL_C_TYPE_TIME this is the number of fraction digits; timestamps take theirs from
    // cPrecision.
    uint64_t cLength;
    // Counted in bytes: the smaller of the type's limit and the column length, times the size of a
    // code unit. A signed 16-bit value has a limit of 6 characters, or 7 in a wide column, so it
    // asks 14 bytes of a UTF-16 column of 255 and 28 in UTF-32. In a UTF-16 column of 6 it asks
    // 12.
    uint32_t asked;
};

constexpr EncodingType U16 = ENC_UTF_16LE;

// clang-format off
const AskedCase ASKED[] = {
    // Floats, doubles and numeric structures into text.
    {SQL_C_DOUBLE, SQL_VARCHAR, 100, ENC_UTF_8, 0, 0, 0, 24},
    {SQL_C_DOUBLE, SQL_VARCHAR, 10, ENC_UTF_8, 0, 0, 0, 10},
    {SQL_C_DOUBLE, SQL_VARCHAR, 0, ENC_UTF_8, 0, 0, 0, 0},
    // A float's shortest text takes at most 15 characters.
    {SQL_C_FLOAT, SQL_WVARCHAR, 50, U16, 0, 0, 0, 30},
    {SQL_C_FLOAT, SQL_WVARCHAR, 50, ENC_UTF_32LE, 0, 0, 0, 60},
    {SQL_C_NUMERIC, SQL_CHAR, 200, ENC_UTF_8, 0, 0, 0, 136},
    {SQL_C_NUMERIC, SQL_WCHAR, 200, U16, 0, 0, 0, 274},
    // Dates, times (t digits from the C length) and timestamps (s from the
    // C precision) into text.
    {SQL_C_TYPE_DATE, SQL_VARCHAR, 50, ENC_UTF_8, 0, 0, 0, 11},
    {SQL_C_TYPE_DATE, SQL_VARCHAR, 8, ENC_UTF_8, 0, 0, 0, 8},
    {SQL_C_TYPE_TIME, SQL_VARCHAR, 50, ENC_UTF_8, 0, 0, 0, 8},
    {SQL_C_TYPE_TIME, SQL_VARCHAR, 50, ENC_UTF_8, 0, 0, 3, 11},
    {SQL_C_TYPE_TIMESTAMP, SQL_VARCHAR, 100, ENC_UTF_8, 0, 6, 0, 27},
    {SQL_C_TYPE_TIMESTAMP, SQL_WVARCHAR, 100, U16, 0, 6, 0, 54},
    {SQL_C_TYPE_TIMESTAMP, SQL_CHAR, 19, ENC_UTF_8, 0, 0, 0, 19},
    // 8- and 16-bit integers: limits 4/3/6/5, wide one more.
    {SQL_C_SSHORT, SQL_VARCHAR, 255, ENC_UTF_8, 0, 0, 0, 6},
    {SQL_C_SSHORT, SQL_VARCHAR, 3, ENC_UTF_8, 0, 0, 0, 3},
    {SQL_C_SSHORT, SQL_VARCHAR, 0, ENC_UTF_8, 0, 0, 0, 0},
    {SQL_C_UTINYINT, SQL_CHAR, 255, ENC_UTF_8, 0, 0, 0, 3},
    {SQL_C_STINYINT, SQL_CHAR, 255, ENC_UTF_8, 0, 0, 0, 4},
    {SQL_C_USHORT, SQL_CHAR, 255, ENC_UTF_8, 0, 0, 0, 5},
    {SQL_C_SSHORT, SQL_WVARCHAR, 255, U16, 0, 0, 0, 14},
    {SQL_C_SSHORT, SQL_WVARCHAR, 255, ENC_UTF_32LE, 0, 0, 0, 28},
    {SQL_C_SSHORT, SQL_WVARCHAR, 255, ENC_UTF_8, 0, 0, 0, 7},
    {SQL_C_SSHORT, SQL_WVARCHAR, 6, U16, 0, 0, 0, 12},
    {SQL_C_UTINYINT, SQL_WCHAR, 10, ENC_UTF_16BE, 0, 0, 0, 8},
    {SQL_C_STINYINT, SQL_WCHAR, 10, ENC_UTF_16BE, 0, 0, 0, 10},
    // A scale widens the 8- and 16-bit limits by the point and the zeros it
    // adds: -327.68, -3276800, -0.0032768, -0.128.
    {SQL_C_SSHORT, SQL_VARCHAR, 255, ENC_UTF_8, 2, 0, 0, 7},
    {SQL_C_SSHORT, SQL_VARCHAR, 255, ENC_UTF_8, -2, 0, 0, 8},
    {SQL_C_SSHORT, SQL_VARCHAR, 255, ENC_UTF_8, 7, 0, 0, 10},
    {SQL_C_STINYINT, SQL_VARCHAR, 255, ENC_UTF_8, 3, 0, 0, 6},
    {SQL_C_SSHORT, SQL_WVARCHAR, 255, U16, 2, 0, 0, 16},
    // 32- and 64-bit integers: limits 20/20/11/10, wide one more, no scale.
    {SQL_C_SBIGINT, SQL_VARCHAR, 255, ENC_UTF_8, 0, 0, 0, 20},
    {SQL_C_SBIGINT, SQL_VARCHAR, 15, ENC_UTF_8, 0, 0, 0, 15},
    {SQL_C_UBIGINT, SQL_CHAR, 255, ENC_UTF_8, 0, 0, 0, 20},
    {SQL_C_SLONG, SQL_CHAR, 255, ENC_UTF_8, 0, 0, 0, 11},
    {SQL_C_ULONG, SQL_CHAR, 255, ENC_UTF_8, 0, 0, 0, 10},
    {SQL_C_SBIGINT, SQL_WVARCHAR, 255, U16, 0, 0, 0, 42},
    {SQL_C_SBIGINT, SQL_WVARCHAR, 255, ENC_UTF_32LE, 0, 0, 0, 84},
    {SQL_C_SBIGINT, SQL_WVARCHAR, 255, ENC_UTF_8, 0, 0, 0, 21},
    {SQL_C_SBIGINT, SQL_WVARCHAR, 20, U16, 0, 0, 0, 40},
    {SQL_C_ULONG, SQL_WCHAR, 255, ENC_UTF_16BE, 0, 0, 0, 22},
    {SQL_C_SLONG, SQL_WCHAR, 255, ENC_UTF_16BE, 0, 0, 0, 24},
    {SQL_C_SLONG, SQL_VARCHAR, 255, ENC_UTF_8, 2, 5, 0, 11},
    // Fixed sizes of the value types.
    {SQL_C_SBIGINT, SQL_INTEGER, 0, ENC_UTF_8, 0, 0, 0, 4},
    {SQL_C_SLONG, SQL_BIGINT, 0, ENC_UTF_8, 0, 0, 0, 8},
    {SQL_C_ULONG, SQL_BIT, 0, ENC_UTF_8, 0, 0, 0, 1},
    {SQL_C_USHORT, SQL_REAL, 0, ENC_UTF_8, 0, 0, 0, 4},
    {SQL_C_UBIGINT, SQL_DECIMAL, 0, ENC_UTF_8, 0, 0, 0, sizeof(TDWExactNumericType)},
    {SQL_C_STINYINT, SQL_INTERVAL_DAY, 5, ENC_UTF_8, 0, 0, 0, sizeof(TDWSingleFieldInterval)},
    {SQL_C_SSHORT, SQL_INTERVAL_SECOND, 9, ENC_UTF_8, 0, 0, 0, sizeof(TDWSecondInterval)},
    {SQL_C_FLOAT, SQL_DOUBLE, 0, ENC_UTF_8, 0, 0, 0, 8},
    {SQL_C_DOUBLE, SQL_DOUBLE, 0, ENC_UTF_8, 0, 0, 0, 8},
    {SQL_C_DOUBLE, SQL_NUMERIC, 0, ENC_UTF_8, 0, 0, 0, sizeof(TDWExactNumericType)},
    {SQL_C_NUMERIC, SQL_INTERVAL_SECOND, 9, ENC_UTF_8, 0, 0, 0, sizeof(TDWSecondInterval)},
    {SQL_C_TYPE_DATE, SQL_TYPE_TIMESTAMP, 0, ENC_UTF_8, 0, 0, 0, sizeof(TDWTimestamp)},
    {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIME, 0, ENC_UTF_8, 0, 0, 0, sizeof(TDWTime)},
    {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 0, ENC_UTF_8, 0, 0, 0, sizeof(TDWTimestamp)},
};
// clang-format on

TEST_F(NumberDateTimeParametersTest, ConvertersAskTheRoomOfTheirCell)
{
    for (const AskedCase& c : ASKED)
    {
        // Holds the largest C type of the table, the 19-byte numeric structure. The value is all
        // zero bytes, so the room asked must come from the metadata and not from the value: a zero
        // SQLSMALLINT still asks for 6 characters.
        Bytes value(32, 0);
        SqlCData& parameter = m_holders.Parameter(c.cType, value);
        parameter.GetMetadata()->SetScale(c.cScale);
        parameter.GetMetadata()->SetPrecision(c.cPrecision);
        parameter.GetMetadata()->SetLengthOrIntervalPrecision(c.cLength);
        // The AutoPtr keeps the metadata and the column gets the plain pointer. Declared before
        // the column, the metadata also outlives it.
        AutoPtr<SqlTypeMetadata> metadata = m_holders.m_sqlFactory.CreateNewSqlTypeMetadata(c.sqlType);
        metadata->SetLengthOrIntervalPrecision(c.columnLength);
        metadata->SetEncoding(c.encoding);
        RecordingSqlData column(metadata.Get());
        AutoPtr<ICToSqlConverter> converter = Converter(parameter, column);
        // The outcome is dropped on purpose, since a zero value need not be valid for each type,
        // as with a date of month 0. Only the length requested on the way is under test.
        converter->Convert(parameter, column);
        // This has to be an ASSERT: front() on an empty vector is undefined.
        ASSERT_FALSE(column.m_lengths.empty()) << "C " << c.cType << " to SQL " << c.sqlType;
        // The first request is the one compared; later ones, if a converter makes them, do not
        // count.
        EXPECT_EQ(c.asked, column.m_lengths.front())
            << "C " << c.cType << " to SQL " << c.sqlType << " of length " << c.columnLength << " in "
            << EncodingInfo::GetEncodingName(c.encoding);
    }
}

TEST_F(NumberDateTimeParametersTest, IntegersIntoIntegersAndText)
{
    Bytes slong = BytesOf(SQLINTEGER{-123456});
    SqlData& integer = m_holders.Column(SQL_INTEGER);
    EXPECT_TRUE(Convert(m_holders.Parameter(SQL_C_SLONG, slong), integer).IsNull());
    int32_t stored = 0;
    // Copying the bytes out avoids any assumption about the alignment of the column's buffer.
    std::memcpy(&stored, integer.GetBuffer(), sizeof stored);
    EXPECT_EQ(-123456, stored);

    SqlData& slongText = m_holders.Column(SQL_VARCHAR, 255);
    EXPECT_TRUE(Convert(m_holders.Parameter(SQL_C_SLONG, slong), slongText).IsNull());
    EXPECT_EQ("-123456", TextOf(slongText));

    // The smallest 64-bit value has 19 digits and a sign, so it fills the column of 20 below
    // exactly.
    Bytes big = BytesOf(SQLBIGINT{std::numeric_limits<SQLBIGINT>::min()});
    SqlData& bigText = m_holders.Column(SQL_VARCHAR, 20);
    EXPECT_TRUE(Convert(m_holders.Parameter(SQL_C_SBIGINT, big), bigText).IsNull());
    EXPECT_EQ("-9223372036854775808", TextOf(bigText)) << "the smallest value fits 20 characters";

    SqlData& bigInteger = m_holders.Column(SQL_INTEGER);
    AutoPtr<ConversionResult> tooSmall = Convert(m_holders.Parameter(SQL_C_SBIGINT, big), bigInteger);
    // Stops the test before the null result would be dereferenced in the next line.
    ASSERT_FALSE(tooSmall.IsNull());
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, tooSmall->GetConversionState());

    // The scale of a 16-bit value keeps every digit in a column long enough.
    Bytes smallest = BytesOf(SQLSMALLINT{-32768});
    SqlCData& scaled = m_holders.Parameter(SQL_C_SSHORT, smallest);
    // With a scale of 2, -32768 becomes "-327.68", which is 7 characters. The limit for an
    // unscaled 16-bit value is 6, so without the widening the last digit would have no room.
    scaled.GetMetadata()->SetScale(2);
    SqlData& scaledText = m_holders.Column(SQL_VARCHAR, 10);
    EXPECT_TRUE(Convert(scaled, scaledText).IsNull());
    EXPECT_EQ("-327.68", TextOf(scaledText));

    // The 32-bit value ignores the scale.
    SqlCData& wholeSlong = m_holders.Parameter(SQL_C_SLONG, slong);
    // The same scale that moved the point in the 16-bit case must leave "-123456" as it is here.
    wholeSlong.GetMetadata()->SetScale(2);
    SqlData& wholeText = m_holders.Column(SQL_VARCHAR, 255);
    EXPECT_TRUE(Convert(wholeSlong, wholeText).IsNull());
    EXPECT_EQ("-123456", TextOf(wholeText));
}

TEST_F(NumberDateTimeParametersTest, DoublesAndNumericStructures)
{
    // 12.5 has an exact binary form, so the stored value can be compared for equality.
    Bytes twelveAndAHalf = BytesOf(SQLDOUBLE{12.5});
    SqlData& doubleColumn = m_holders.Column(SQL_DOUBLE);
    EXPECT_TRUE(Convert(m_holders.Parameter(SQL_C_DOUBLE, twelveAndAHalf), doubleColumn).IsNull());
    double stored = 0;
    std::memcpy(&stored, doubleColumn.GetBuffer(), sizeof stored);
    EXPECT_EQ(12.5, stored);

    // Into DECIMAL(10,2): the digits beyond the scale are cut, not rounded.
    Bytes moreDigits = BytesOf(SQLDOUBLE{1234.567});
    SqlData& decimal = m_holders.Column(SQL_DECIMAL);
    decimal.GetMetadata()->SetPrecision(10);
    decimal.GetMetadata()->SetScale(2);
    AutoPtr<ConversionResult> cut = Convert(m_holders.Parameter(SQL_C_DOUBLE, moreDigits), decimal);
    // The cut is reported although the value is still stored, so both the state and the content
    // are checked. Rounding would have given 1234.57 instead of 1234.56.
    ASSERT_FALSE(cut.IsNull());
    EXPECT_EQ(CONV_FRACTIONAL_TRUNCATION, cut->GetConversionState());
    EXPECT_EQ("1234.56", static_cast<const TDWExactNumericType*>(decimal.GetBuffer())->ToString(true));

    // The empty braces clear the whole structure, so the bytes of val that are not set below count
    // as zero.
    SQL_NUMERIC_STRUCT numeric{};
    numeric.precision = 5;
    numeric.scale = 2;
    // In this ODBC structure 0 means negative and 1 means positive.
    numeric.sign = 0;
    // The magnitude is stored with its lowest byte first: 0x39 is 57 and 0x30 is 48 * 256 = 12288,
    // together 12345. The scale of 2 and the sign turn it into -123.45.
    numeric.val[0] = 0x39; // 12345
    numeric.val[1] = 0x30;
    Bytes numericBytes = BytesOf(numeric);
    SqlCData& numericParameter = m_holders.Parameter(SQL_C_NUMERIC, numericBytes);
    // The metadata repeats the precision and scale of the structure, so the expected value holds
    // whichever of the two is read.
    numericParameter.GetMetadata()->SetPrecision(5);
    numericParameter.GetMetadata()->SetScale(2);
    SqlData& numericDecimal = m_holders.Column(SQL_DECIMAL);
    numericDecimal.GetMetadata()->SetPrecision(10);
    numericDecimal.GetMetadata()->SetScale(2);
    EXPECT_TRUE(Convert(numericParameter, numericDecimal).IsNull());
    EXPECT_EQ("-123.45", static_cast<const TDWExactNumericType*>(numericDecimal.GetBuffer())->ToString(true));
}

TEST_F(NumberDateTimeParametersTest, DatesAndTimestamps)
{
    // The last field counts nanoseconds, so 123000000 is .123 of a second and fits a precision of
    // 3 exactly.
    Bytes stamp = BytesOf(SQL_TIMESTAMP_STRUCT{2024, 1, 2, 3, 4, 5, 123000000});
    SqlCData& stampParameter = m_holders.Parameter(SQL_C_TYPE_TIMESTAMP, stamp);
    stampParameter.GetMetadata()->SetPrecision(3);

    SqlData& stampColumn = m_holders.Column(SQL_TYPE_TIMESTAMP);
    stampColumn.GetMetadata()->SetPrecision(3);
    EXPECT_TRUE(Convert(stampParameter, stampColumn).IsNull());
    const TDWTimestamp* stored = static_cast<const TDWTimestamp*>(stampColumn.GetBuffer());
    EXPECT_EQ(2024, stored->Year);
    EXPECT_EQ(123000000u, stored->Fraction);

    // The column's precision holds: a tenth of a millisecond does not fit 3.
    Bytes finer = BytesOf(SQL_TIMESTAMP_STRUCT{2024, 1, 2, 3, 4, 5, 123400000});
    // The fraction .1234 needs four digits. The extra digit is refused as an overflow and not cut
    // with a warning, unlike the digits of the decimal column in the test above.
    AutoPtr<ConversionResult> overflow = Convert(m_holders.Parameter(SQL_C_TYPE_TIMESTAMP, finer), stampColumn);
    ASSERT_FALSE(overflow.IsNull());
    EXPECT_EQ(CONV_DATETIME_FIELD_OVERFLOW, overflow->GetConversionState());

    SqlData& stampText = m_holders.Column(SQL_VARCHAR, 100);
    // The first timestamp parameter is used again after another of the same type was made, so the
    // holders must keep earlier parameters valid.
    EXPECT_TRUE(Convert(stampParameter, stampText).IsNull());
    EXPECT_EQ("2024-01-02 03:04:05.123", TextOf(stampText));

    // February 29 is a real date in 2024, a leap year.
    Bytes date = BytesOf(SQL_DATE_STRUCT{2024, 2, 29});
    SqlData& dateText = m_holders.Column(SQL_VARCHAR, 50);
    EXPECT_TRUE(Convert(m_holders.Parameter(SQL_C_TYPE_DATE, date), dateText).IsNull());
    EXPECT_EQ("2024-02-29", TextOf(dateText));

    // The text of a date has 10 characters. A column of 8 must lead to an error, not to a
    // shortened date.
    SqlData& shortText = m_holders.Column(SQL_VARCHAR, 8);
    AutoPtr<ConversionResult> tooLong = Convert(m_holders.Parameter(SQL_C_TYPE_DATE, date), shortText);
    ASSERT_FALSE(tooLong.IsNull());
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, tooLong->GetConversionState()) << "22003";
}

TEST_F(NumberDateTimeParametersTest, FractionDigitsOutsideZeroToNineAreRefused)
{
    // A time takes its number of fraction digits from the length and a timestamp from the
    // precision, so the cases below put the bad number in a different field for each.
    Bytes time = BytesOf(SQL_TIME_STRUCT{12, 34, 56});
    SqlCData& timeParameter = m_holders.Parameter(SQL_C_TYPE_TIME, time);
    Bytes stamp = BytesOf(SQL_TIMESTAMP_STRUCT{2024, 1, 2, 3, 4, 5, 0});
    SqlCData& stampParameter = m_holders.Parameter(SQL_C_TYPE_TIMESTAMP, stamp);
    const struct
    {
        SqlCData* parameter;
        int16_t sqlType;
        // The largest 64-bit value shows that the check comes before any narrowing: cut to a
        // signed 16-bit number it would be -1 and could no longer be reported as too large.
        uint64_t length;
        // Signed, so a negative number of digits can reach the check, which has a message key of
        // its own.
        int16_t precision;
        const char* key;
    } cases[] = {
        {&timeParameter, SQL_VARCHAR, 12, 0, "MaxPrecisionExceeded"},
        {&timeParameter, SQL_WCHAR, std::numeric_limits<uint64_t>::max(), 0, "MaxPrecisionExceeded"},
        {&stampParameter, SQL_VARCHAR, 0, -1, "PrecLessThanZero"},
        {&stampParameter, SQL_WVARCHAR, 0, 10, "MaxPrecisionExceeded"},
    };
    for (const auto& c : cases)
    {
        // The two parameters are shared by the cases, so both fields are set each time and nothing
        // is left over from the case before.
        c.parameter->GetMetadata()->SetLengthOrIntervalPrecision(c.length);
        c.parameter->GetMetadata()->SetPrecision(c.precision);
        SqlData& column = m_holders.Column(c.sqlType, 100);
        try
        {
            // The exception has to come from building the converter; no value is converted here.
            Converter(*c.parameter, column);
            ADD_FAILURE() << c.key << ": built";
        }
        catch (const BadPrecisionException& e)
        {
            EXPECT_EQ(c.key, e.GetMessageKeyOrText().GetAsUTF8());
        }
    }
    // Nine digits are the most.
    timeParameter.GetMetadata()->SetLengthOrIntervalPrecision(9);
    // SQL_TIME_STRUCT has no field for a fraction, so the nine digits allowed here are all zero.
    SqlData& timeText = m_holders.Column(SQL_VARCHAR, 100);
    EXPECT_TRUE(Convert(timeParameter, timeText).IsNull());
    EXPECT_EQ("12:34:56", TextOf(timeText)) << "a zero fraction is left out by default";
}

TEST_F(NumberDateTimeParametersTest, SecondIntervalLeadingPrecisionIsNarrowedWithACheck)
{
    // The leading precision is narrowed to a signed 16-bit number, and 32767 is the last value to
    // pass. The low 16 bits of 32768 and 98304 read as -32768, and both give the "maximum bound"
    // text. Those of 65536 read as 0, which looks valid, so it is caught by its difference from
    // the original and gives the other text.
    const struct
    {
        uint64_t leadingPrecision;
        // Null means that the converter must be built without an exception.
        const char* check;
    } cases[] = {
        {32767, nullptr},
        {32768, "due to being outside the maximum bound of the new type."},
        {98304, "due to being outside the maximum bound of the new type."},
        {65536, "due to being outside the bound of the new type."},
    };
    // A 16-bit and a 64-bit source are both tried, since each must keep the same check.
    for (int16_t cType : {SQL_C_SSHORT, SQL_C_SBIGINT})
    {
        for (const auto& c : cases)
        {
            // Eight bytes are enough for SQLBIGINT, the larger of the two C types.
            Bytes value(8, 0);
            SqlCData& parameter = m_holders.Parameter(cType, value);
            // The metadata itself refuses a leading precision above 9; the
            // builder's own check is reached around it.
            SqlData& column = m_holders.Column(SQL_INTERVAL_SECOND);
            // The order of these three calls matters: the flag is off only while the length is
            // set, and on again before the factory sees the column.
            column.GetMetadata()->SetIsIntervalType(false);
            column.GetMetadata()->SetLengthOrIntervalPrecision(c.leadingPrecision);
            column.GetMetadata()->SetIsIntervalType(true);
            try
            {
                AutoPtr<ICToSqlConverter> converter = Converter(parameter, column);
                // Reached only if nothing was thrown, so it fails for each case that names a
                // refusal.
                EXPECT_EQ(nullptr, c.check) << c.leadingPrecision << " built";
            }
            catch (const ErrorException& e)
            {
                // An unexpected refusal ends the test here, because find() below must not be given
                // a null pointer.
                ASSERT_NE(nullptr, c.check) << c.leadingPrecision << " refused";
                EXPECT_EQ("NumberCastError", e.GetMessageKeyOrText().GetAsUTF8());
                EXPECT_NE(std::string::npos, ParametersOf(e).find(c.check)) << ParametersOf(e);
                // Position 0 means that the first parameter of the message is the full original
                // value, such as "98304|", and not its narrowed form.
                EXPECT_EQ(0u, ParametersOf(e).find(std::to_string(c.leadingPrecision) + "|"));
            }
        }
    }
}

TEST_F(NumberDateTimeParametersTest, TinyintReadsASignedByteForUnsignedTargets)
{
    // The byte 0xFF is -1 when signed and 255 when unsigned. Read as unsigned it would fit the
    // unsigned target and be accepted, so the refusal below proves the signed reading.
    Bytes minusOne(1, 0xFF);
    SqlCData& parameter = m_holders.Parameter(SQL_C_STINYINT, minusOne);
    // No ODBC code reaches the row: its builders are called directly.
    SqlData& utinyint = m_holders.Column(SQL_TINYINT);
    // The builder gets only the metadata of both sides; the factory and its warning listener take
    // no part.
    AutoPtr<ICToSqlConverter> converter = QenCToSqlDefaultBuilder<TDW_C_TINYINT, TDW_SQL_UTINYINT>::Builder(
        *parameter.GetMetadata(), *utinyint.GetMetadata());
    AutoPtr<ConversionResult> refused = converter->Convert(parameter, utinyint);
    ASSERT_FALSE(refused.IsNull());
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, refused->GetConversionState());
    // The direction matters too: the value lies below the range of the target, not above it.
    EXPECT_EQ(CONV_OVERFLOW_TOO_SMALL, refused->GetOverflowSpecifier());

    SqlData& text = m_holders.Column(SQL_VARCHAR, 10);
    // The text target shows the same reading from the other side: "-1" and not "255".
    AutoPtr<ICToSqlConverter> textConverter =
        QenCToSqlDefaultBuilder<TDW_C_TINYINT, TDW_SQL_VARCHAR>::Builder(*parameter.GetMetadata(), *text.GetMetadata());
    EXPECT_TRUE(textConverter->Convert(parameter, text).IsNull());
    EXPECT_EQ("-1", TextOf(text));
}

TEST_F(NumberDateTimeParametersTest, PairsOutsideTheRowsHaveNoConverter)
{
    // Several of these lie close to pairs that do convert: a timestamp goes into a time but a date
    // does not, and a 16-bit integer goes into an interval of one field while this 64-bit one is
    // refused an interval of several.
    const struct
    {
        int16_t cType;
        int16_t sqlType;
    } cases[] = {
        {SQL_C_SSHORT, SQL_BINARY},     {SQL_C_SSHORT, SQL_TYPE_DATE},
        {SQL_C_SBIGINT, SQL_GUID},      {SQL_C_SBIGINT, SQL_INTERVAL_DAY_TO_SECOND},
        {SQL_C_DOUBLE, SQL_TYPE_TIMESTAMP}, {SQL_C_NUMERIC, SQL_VARBINARY},
        {SQL_C_TYPE_DATE, SQL_TYPE_TIME}, {SQL_C_TYPE_TIMESTAMP, SQL_INTEGER},
    };
    for (const auto& c : cases)
    {
        Bytes value(32, 0);
        try
        {
            // The refusal must come from the factory itself, so no conversion is started. Another
            // kind of exception would not be caught below and would fail the test.
            Converter(m_holders.Parameter(c.cType, value), m_holders.Column(c.sqlType));
            ADD_FAILURE() << c.cType << " to " << c.sqlType << " built";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("DataConvAlgorithmNotSupported", e.GetMessageKeyOrText().GetAsUTF8());
        }
    }
}

} // namespace
