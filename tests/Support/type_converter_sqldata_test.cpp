// SQL values as text: numbers, character and binary data, exact numerics and
// the date-time and GUID values, from their bytes or from a value holder.
#include "Support/NumberConverter.h"
#include "Support/TypeConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include "ExceptionTesting.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::RaisedKey;

namespace {

// A holder over bytes the test keeps.
class BytesValue : public SqlData
{
public:
    // in_bytes is taken by value and moved in, so the holder has its own copy. The metadata comes
    // as a plain pointer: callers keep it in an AutoPtr declared before the holder, so that it
    // outlives the holder.
    BytesValue(SqlTypeMetadata* in_metadata, std::string in_bytes) : SqlData(in_metadata), m_bytes(std::move(in_bytes))
    {
        // Measured on m_bytes because in_bytes has already been moved from. The converter learns
        // the size from here: an int32_t gives 4.
        StoreLength(static_cast<uint32_t>(m_bytes.size()));
    }

    // An empty value hands out a null buffer with length 0, which is the case the empty
    // SQL_VARCHAR check relies on.
    void* GetBuffer() override { return m_bytes.empty() ? nullptr : &m_bytes[0]; }

private:
    std::string m_bytes;
};

// Copies the object's memory with an explicit length, so zero bytes inside it are kept. The result
// follows the machine's byte order, as the converter expects of bound data.
template <class T>
std::string BytesOf(const T& in_value)
{
    return std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value));
}

// Offers two routes to the same conversions: Text passes raw bytes with the type spelled out, Utf8
// goes through metadata and a value holder.
class TypeConverterSqlDataTest : public ::testing::Test
{
protected:
    // Gives the factory the fixture's own utilities, so these tests need no process-wide instance
    // installed beforehand.
    TypeConverterSqlDataTest() { m_factory.SetSqlDataTypeUtilities(&m_utilities); }

    // in_maxLength caps how much character or binary input is read. in_precision matters for time
    // values, where it sets the number of fraction digits.
    std::string Text(const void* in_data, int16_t in_sqlType, uint32_t in_length, uint32_t in_maxLength,
                     bool in_isUnsigned = false, int16_t in_precision = 0)
    {
        return TypeConverter::ConvertToString(m_utilities, in_data, in_sqlType, in_length, in_maxLength, in_precision,
                                              0, in_isUnsigned);
    }

    std::string Utf8(int16_t in_sqlType, const std::string& in_bytes, EncodingType in_encoding = ENC_UTF_8,
                     bool in_isUnsigned = false)
    {
        AutoPtr<SqlTypeMetadata> metadata = m_factory.CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned);
        metadata->SetEncoding(in_encoding);
        BytesValue value(metadata.Get(), in_bytes);
        // Starts non-empty so that a conversion which appends, or returns early without clearing
        // the string, shows up in the result.
        std::string text = "left over";
        TypeConverter::ConvertToUTF8String(m_utilities, &value, text);
        return text;
    }

    SqlDataTypeUtilities m_utilities;
    SqlTypeMetadataFactory m_factory;
};

} // namespace

TEST_F(TypeConverterSqlDataTest, NumbersInDecimal)
{
    // All 32 bits are set, so the same bytes read as -1 when signed and as 2^32 - 1 = 4294967295
    // when unsigned.
    const int32_t minusOne = -1;
    EXPECT_EQ("-1", Text(&minusOne, SQL_INTEGER, 4, 8));
    EXPECT_EQ("4294967295", Text(&minusOne, SQL_INTEGER, 4, 8, true));
    const int16_t small = -2;
    EXPECT_EQ("-2", Text(&small, SQL_SMALLINT, 2, 4));
    EXPECT_EQ("65534", Text(&small, SQL_SMALLINT, 2, 4, true));
    const int8_t tiny = -1;
    EXPECT_EQ("-1", Text(&tiny, SQL_TINYINT, 1, 2));
    EXPECT_EQ("255", Text(&tiny, SQL_TINYINT, 1, 2, true));
    // Lies outside the 32-bit range, so a conversion that dropped the upper half would give
    // another number.
    const int64_t big = -9000000000LL;
    EXPECT_EQ("-9000000000", Text(&big, SQL_BIGINT, 8, 16));
    const double half = 0.5;
    EXPECT_EQ(NumberConverter::ConvertDouble64ToString(0.5), Text(&half, SQL_DOUBLE, 8, 16));
    // SQL_FLOAT is an 8-byte double in ODBC, like SQL_DOUBLE; the 4-byte type is SQL_REAL.
    EXPECT_EQ(NumberConverter::ConvertDouble64ToString(0.5), Text(&half, SQL_FLOAT, 8, 16));
    const float quarter = 0.25f;
    EXPECT_EQ(NumberConverter::ConvertDouble32ToString(0.25f), Text(&quarter, SQL_REAL, 4, 8));
    const uint8_t bit = 1;
    EXPECT_EQ("1", Text(&bit, SQL_BIT, 1, 2));
}

TEST_F(TypeConverterSqlDataTest, CharacterAndBinaryDataUpToTheMaximum)
{
    const char text[] = "0123456789";
    EXPECT_EQ("0123", Text(text, SQL_VARCHAR, 10, 4));
    EXPECT_EQ("0123456789", Text(text, SQL_CHAR, 10, 100));

    const unsigned char bytes[] = {0x0A, 0xFF};
    EXPECT_EQ("0AFF", Text(bytes, SQL_VARBINARY, 2, 4));
    // The limit counts source bytes, not hex digits: a maximum of 1 still yields the two digits of
    // the first byte.
    EXPECT_EQ("0A", Text(bytes, SQL_BINARY, 2, 1));

    // Null data gives empty text even though the length says 4.
    EXPECT_EQ("", Text(nullptr, SQL_INTEGER, 4, 8));
}

TEST_F(TypeConverterSqlDataTest, UnknownTypeCodesAreRejected)
{
    const int32_t value = 1;
    EXPECT_EQ("InvalidArgumentParam", RaisedKey([&] { Text(&value, 99, 4, 8); }));
    // A genuine ODBC type code, yet this route refuses it with the same key as the made-up 99.
    EXPECT_EQ("InvalidArgumentParam", RaisedKey([&] { Text(&value, SQL_INTERVAL_DAY, 4, 8); }));
}

TEST_F(TypeConverterSqlDataTest, ExactNumericsAsPlainDecimalText)
{
    const TDWExactNumericType value("-12.50", 6, true);
    // The bytes are those of the TDWExactNumericType object itself, not of an SQL_NUMERIC_STRUCT.
    EXPECT_EQ(value.ToString(true), Text(&value, SQL_DECIMAL, sizeof(value), 2 * sizeof(value)));
    EXPECT_EQ(value.ToString(true), Utf8(SQL_NUMERIC, BytesOf(value)));
}

TEST_F(TypeConverterSqlDataTest, HoldersAsUtf8)
{
    // Latin-1 stores the last letter in one byte, E9; UTF-8 needs two, C3 A9.
    EXPECT_EQ("caf\xC3\xA9", Utf8(SQL_VARCHAR, "caf\xE9", ENC_LATIN1));
    EXPECT_EQ("caf\xC3\xA9", Utf8(SQL_VARCHAR, "caf\xC3\xA9", ENC_UTF_8));
    // The length 4 is required: built from the literal alone, the string would end at the zero
    // after the h.
    EXPECT_EQ("hi", Utf8(SQL_WVARCHAR, std::string("h\0i\0", 4), ENC_UTF_16LE));
    EXPECT_EQ("-7", Utf8(SQL_INTEGER, BytesOf(int32_t{-7})));
    EXPECT_EQ("4294967289", Utf8(SQL_INTEGER, BytesOf(int32_t{-7}), ENC_UTF_8, true));
    EXPECT_EQ("", Utf8(SQL_VARCHAR, ""));

    AutoPtr<SqlTypeMetadata> metadata = m_factory.CreateNewSqlTypeMetadata(SQL_INTEGER);
    // Holds the bytes of 5 while marked null, so only the null flag can explain the empty result.
    BytesValue null(metadata.Get(), BytesOf(int32_t{5}));
    null.SetNull(true);
    std::string text = "left over";
    TypeConverter::ConvertToUTF8String(m_utilities, &null, text);
    EXPECT_EQ("", text);
}

TEST_F(TypeConverterSqlDataTest, DatesTimesTimestampsAndGuidsThroughTheirValues)
{
    const TDWDate date(2024, 2, 29);
    EXPECT_EQ("2024-02-29", Text(&date, SQL_TYPE_DATE, sizeof(date), 2 * sizeof(date)));
    // The older ODBC 2 code must give the same text as SQL_TYPE_DATE.
    EXPECT_EQ("2024-02-29", Text(&date, SQL_DATE, sizeof(date), 2 * sizeof(date)));

    const TDWTime time(12, 34, 56, 0);
    EXPECT_EQ("12:34:56", Text(&time, SQL_TYPE_TIME, sizeof(time), 2 * sizeof(time), false, 0));
    EXPECT_EQ(time.ToString(3, false), Text(&time, SQL_TIME, sizeof(time), 2 * sizeof(time), false, 3));

    const TDWTimestamp timestamp(date, time);
    EXPECT_EQ("2024-02-29 12:34:56",
              Text(&timestamp, SQL_TYPE_TIMESTAMP, sizeof(timestamp), 2 * sizeof(timestamp), false, 0));
    // A holder's text carries the fraction digits of its metadata's precision.
    const std::string withFraction = Utf8(SQL_TYPE_TIMESTAMP, BytesOf(timestamp));
    // Utf8 sets no precision, so the 6 digits come from the metadata as the factory creates it.
    EXPECT_EQ(timestamp.ToString(6, false), withFraction);
    EXPECT_EQ(0u, withFraction.find("2024-02-29 12:34:56"));

    const TDWGuid guid("12345678-9ABC-DEF0-1234-56789ABCDEF0", true);
    const std::string guidText = Text(&guid, SQL_GUID, sizeof(guid), 2 * sizeof(guid));
    EXPECT_EQ(guid.ToString(), guidText);
    // 32 hex digits and 4 hyphens, so no braces are added.
    EXPECT_EQ(36u, guidText.size());
    EXPECT_EQ(guidText, Utf8(SQL_GUID, BytesOf(guid)));
}
