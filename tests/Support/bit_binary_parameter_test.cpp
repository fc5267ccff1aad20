// Parameters bound as bits, bytes and GUIDs, through the converters the
// factory hands out for real value holders: bytes copied into text and
// binary columns, value images read into every other column (each image
// written here field by field at its documented offsets), malformed images
// refused without touching the value, bits into text, numbers and bits, and
// GUIDs into text bounded by the column and into GUIDs.

#include "conversion_testing.h"
#include "parameter_testing.h"
#include "sql_to_c_testing.h"

#include "Support/TypedDataWrapper/Conversions/CToSqlConverterCells.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::Image;
using FerrowTest::PlatformForConversions;
using FerrowTest::SAMPLE_GUID_TEXT;
using FerrowTest::SampleCGuid;

namespace {

// Bits, bytes and GUIDs are converted as bound parameters into column values, with the converter
// for each pair of types coming from the real factory. The fixture joins value holders, factory
// and type information; its Convert creates a converter, runs it and reduces the result to a
// message key, where "" means success. ValidImages supplies one well-formed image per fixed-size
// target, used both for the exact copies and as the base that the malformed cases alter. Refused
// conversions are checked for what they leave behind as well as for their key. The last test
// compares the factory's builders with the table of conversion cells.
typedef std::vector<unsigned char> Bytes;

class BitBinaryParameterTest : public ::testing::Test
{
protected:
    // m_info takes the addresses of the holders' utilities and of the factory, and the factory is
    // then told of m_info, so the two refer to each other for the life of the fixture.
    BitBinaryParameterTest() : m_info(&m_holders.m_cUtilities, &m_holders.m_utilities, &m_factory)
    {
        m_factory.AssociateTypeConversionInfo(m_info);
    }

    // Converts in_value of the C type into the column; the outcome's key, or
    // "" for none.
    std::string Convert(int16_t in_cType, Bytes& in_value, SqlData& in_column)
    {
        SqlCData& parameter = m_holders.Parameter(in_cType, in_value);
        // The converter is made anew from the column as it stands, so a test that changes the
        // column's encoding or sign has to do so before this call.
        AutoPtr<ICToSqlConverter> converter = m_factory.CreateNewCToSqlConverter(parameter, in_column, &m_listener);
        AutoPtr<ConversionResult> result = converter->Convert(parameter, in_column);
        // A null result is the success case; anything else carries the key that the tests compare.
        return result.IsNull() ? std::string() : result->GetMessageKey().GetAsUTF8();
    }

    // A column of the ODBC type, unsigned when its typed-data type says so.
    SqlData& ColumnOf(int16_t in_sqlType, TDWType in_type)
    {
        SqlData& column = m_holders.Column(in_sqlType);
        // SQL_INTEGER, for example, stands for both the signed and the unsigned typed-data type. A
        // mismatch is taken to mean unsigned, and the expectation below catches a type that this
        // doesn't explain.
        if (in_type != column.GetMetadata()->GetTDWType())
        {
            column.GetMetadata()->SetIsUnsigned(true);
        }
        EXPECT_EQ(in_type, column.GetMetadata()->GetTDWType());
        return column;
    }

    static Bytes BytesOf(SqlData& in_column)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(in_column.GetBuffer());
        // A copy, not a view, so that the value from before a refused conversion can be compared
        // with the column afterwards.
        return Bytes(bytes, bytes + in_column.GetLength());
    }

    PlatformForConversions m_platform;
    FerrowTest::SqlToCHolders m_holders;
    FerrowTest::SilentListener m_listener;
    SqlConverterFactory m_factory;
    // Declared after the holders and the factory because members are built in that order and this
    // one points to both.
    TypeConversionInfo m_info;
};

struct ImageCase
{
    int16_t sqlType;
    // Needed beside the ODBC type, which does not tell signed from unsigned integers; it also
    // selects the expected size and padding.
    TDWType tdwType;
    Image image;
};

std::vector<ImageCase> ValidImages()
{
    // Values are picked to expose a wrong reading: 250 and 65000 don't fit the signed types of
    // their size, and 29 February exists because 2024 is a leap year. The decimal has scale word 3
    // and two magnitude words, so it stands for -(9 * 2^32 + 7) * 1000.
    std::vector<ImageCase> cases = {
        {SQL_BIT, TDW_SQL_BIT, Image(1).Put<uint8_t>(0, 1)},
        {SQL_TINYINT, TDW_SQL_STINYINT, Image(1).Put<int8_t>(0, -7)},
        {SQL_TINYINT, TDW_SQL_UTINYINT, Image(1).Put<uint8_t>(0, 250)},
        {SQL_SMALLINT, TDW_SQL_SSMALLINT, Image(2).Put<int16_t>(0, -12345)},
        {SQL_SMALLINT, TDW_SQL_USMALLINT, Image(2).Put<uint16_t>(0, 65000)},
        {SQL_INTEGER, TDW_SQL_SINTEGER, Image(4).Put<int32_t>(0, -123456789)},
        {SQL_INTEGER, TDW_SQL_UINTEGER, Image(4).Put<uint32_t>(0, 4000000000u)},
        {SQL_BIGINT, TDW_SQL_SBIGINT, Image(8).Put<int64_t>(0, INT64_MIN)},
        {SQL_BIGINT, TDW_SQL_UBIGINT, Image(8).Put<uint64_t>(0, UINT64_MAX)},
        {SQL_REAL, TDW_SQL_REAL, Image(4).Put<float>(0, 1.5f)},
        {SQL_FLOAT, TDW_SQL_FLOAT, Image(8).Put<double>(0, -2.25)},
        {SQL_DOUBLE, TDW_SQL_DOUBLE, Image(8).Put<double>(0, 1e300)},
        // 123.45: negated scale, magnitude word 0, word count, sign.
        {SQL_NUMERIC, TDW_SQL_NUMERIC,
         Image(68).Put<int32_t>(0, -2).Put<uint32_t>(4, 12345).Put<uint16_t>(60, 1).Put<int8_t>(64, 1)},
        {SQL_DECIMAL, TDW_SQL_DECIMAL,
         Image(68).Put<int32_t>(0, 3).Put<uint32_t>(4, 7).Put<uint32_t>(8, 9).Put<uint16_t>(60, 2).Put<int8_t>(64, -1)},
        {SQL_TYPE_DATE, TDW_SQL_TYPE_DATE, Image(6).Put<int16_t>(0, 2024).Put<uint16_t>(2, 2).Put<uint16_t>(4, 29)},
        // Packed: the fraction at 6.
        {SQL_TYPE_TIME, TDW_SQL_TYPE_TIME,
         Image(10).Put<uint16_t>(0, 13).Put<uint16_t>(2, 5).Put<uint16_t>(4, 7).Put<uint32_t>(6, 500)},
        {SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP,
         Image(16)
             .Put<int16_t>(0, 2024)
             .Put<uint16_t>(2, 12)
             .Put<uint16_t>(4, 31)
             .Put<uint16_t>(6, 23)
             .Put<uint16_t>(8, 59)
             .Put<uint16_t>(10, 58)
             .Put<uint32_t>(12, 999999999)},
        {SQL_GUID, TDW_SQL_GUID,
         Image(20)
             .Put<uint32_t>(0, 0x12345678)
             .Put<uint16_t>(4, 0x9abc)
             .Put<uint16_t>(6, 0xdef0)
             .Put<uint64_t>(8, 0x0123456789abcdefull)
             .Put<uint8_t>(16, 1)},
    };
    // Intervals: fields 5, 1, 2, 3, 4 (each within its unit) and a negative
    // flag after them.
    const struct
    {
        int16_t sqlType;
        TDWType tdwType;
        // Number of 32-bit fields, where a second brings its fraction along as a field of its own:
        // SECOND has 2, and DAY_TO_SECOND has 5 for day, hour, minute, second and fraction.
        size_t fields;
    } intervals[] = {
        {SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR, 1},
        {SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_MONTH, 1},
        {SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY, 1},
        {SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR, 1},
        {SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE, 1},
        {SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND, 2},
        {SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH, 2},
        {SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR, 2},
        {SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE, 3},
        {SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND, 5},
        {SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 2},
        {SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND, 4},
        {SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 3},
    };
    for (const auto& interval : intervals)
    {
        // The last four bytes are the flag and three bytes of padding, so an interval of two
        // fields makes an image of 12 bytes.
        Image image(4 * interval.fields + 4);
        for (uint32_t field = 0; field < interval.fields; ++field)
        {
            // The leading field gets 5 and the others their index. DAY_TO_SECOND becomes 5, 1, 2,
            // 3, 4, all different, so fields that change places are noticed.
            image.Put<uint32_t>(4 * field, 0 == field ? 5 : field);
        }
        image.Put<uint8_t>(4 * interval.fields, 1);
        cases.push_back({interval.sqlType, interval.tdwType, image});
    }
    return cases;
}

// The bytes of the stored value that carry no field.
std::set<size_t> PaddingOf(TDWType in_type)
{
    const size_t size = GetSqlValueSize(in_type);
    switch (in_type)
    {
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
        // The word count ends at byte 61 and the sign stands at 64; bytes 66 and 67 fill up the
        // end. Byte 65 is not listed because it carries the invalid mark.
        return {62, 63, 66, 67};
    case TDW_SQL_TYPE_TIME:
        // Three 16-bit fields end at byte 5 and the 32-bit fraction is aligned to 8, which leaves
        // these two bytes between them.
        return {6, 7};
    default:
        // The range test depends on the interval types forming one run in TDWType, from DAY to
        // YEAR_TO_MONTH.
        if (TDW_SQL_GUID == in_type || (TDW_SQL_INTERVAL_DAY <= in_type && in_type <= TDW_SQL_INTERVAL_YEAR_TO_MONTH))
        {
            // Both kinds end in a single flag byte followed by three of padding: for a GUID of 20
            // bytes the flag is byte 16 and the padding 17 to 19.
            return {size - 3, size - 2, size - 1};
        }
        return {};
    }
}

// What the value holds after a well-formed image: the image itself, but for
// a time, whose fraction moves from offset 6 to 8.
Bytes StoredValueOf(const ImageCase& in_case)
{
    Bytes stored = in_case.image.m_bytes;
    if (TDW_SQL_TYPE_TIME == in_case.tdwType)
    {
        stored.resize(12, 0);
        // Source bytes 6 to 9 and target bytes 8 to 11 overlap, so memcpy would not do. The old
        // bytes at 6 and 7 stay behind, which is harmless because PaddingOf leaves them out of the
        // comparison.
        std::memmove(stored.data() + 8, stored.data() + 6, 4);
    }
    return stored;
}

void ExpectSameFields(const Bytes& in_expected, const Bytes& in_actual, TDWType in_type, const char* in_what)
{
    // Equal sizes are a precondition of the loop, which indexes both vectors with one counter.
    // Being an ASSERT in a helper, it ends this function but not the calling test.
    ASSERT_EQ(in_expected.size(), in_actual.size()) << in_what << " " << in_type;
    const std::set<size_t> padding = PaddingOf(in_type);
    for (size_t i = 0; i < in_expected.size(); ++i)
    {
        if (0 == padding.count(i))
        {
            ASSERT_EQ(in_expected[i], in_actual[i]) << in_what << " " << in_type << " byte " << i;
        }
    }
}

TEST_F(BitBinaryParameterTest, ValueImagesOfEveryTargetAreTakenExactlyAndOtherLengthsRefused)
{
    const std::vector<ImageCase> cases = ValidImages();
    // Eighteen single cases and thirteen intervals; the count fails when a target is dropped from
    // the list by accident.
    ASSERT_EQ(31u, cases.size());
    for (const ImageCase& c : cases)
    {
        SCOPED_TRACE(c.tdwType);
        SqlData& column = ColumnOf(c.sqlType, c.tdwType);
        const uint32_t size = GetSqlValueSize(c.tdwType);
        // Makes sure the table sends this pair down the image path, since a plain byte copy could
        // pass some of the checks below too.
        ASSERT_EQ(CToSqlForm::VALUE_IMAGE, GetCToSqlCell(TDW_C_BINARY, c.tdwType).form);

        Bytes image = c.image.m_bytes;
        EXPECT_EQ("", Convert(SQL_C_BINARY, image, column));
        EXPECT_FALSE(column.IsNull());
        // The length is that of the stored value: a time is read from 10 bytes and held in 12.
        EXPECT_EQ(size, column.GetConvertedLength());
        const Bytes stored = BytesOf(column);
        ExpectSameFields(StoredValueOf(c), stored, c.tdwType, "image");

        // One byte more or less: refused, the value as it was.
        for (size_t length : {image.size() + 1, image.size() - 1})
        {
            // For the one-byte types the shorter length is 0, so an empty value is refused as
            // well. For a time the longer one is 11, between the image's 10 and the stored 12.
            Bytes other(length, 0x5a);
            EXPECT_EQ("NumericValOutOfRange", Convert(SQL_C_BINARY, other, column)) << length << " bytes";
            EXPECT_EQ(size, column.GetConvertedLength());
            // The earlier good value must still be there to the last byte, padding included.
            EXPECT_EQ(stored, BytesOf(column)) << length << " bytes";
        }
    }
}

TEST_F(BitBinaryParameterTest, ImagesCarryTheirValues)
{
    SqlData& time = m_holders.Column(SQL_TYPE_TIME);
    Bytes image = Image(10).Put<uint16_t>(0, 13).Put<uint16_t>(2, 5).Put<uint16_t>(4, 7).Put<uint32_t>(6, 500).m_bytes;
    EXPECT_EQ("", Convert(SQL_C_BINARY, image, time));
    const TDWTime* value = static_cast<const TDWTime*>(time.GetBuffer());
    EXPECT_EQ(13, value->Hour);
    EXPECT_EQ(5, value->Minute);
    EXPECT_EQ(7, value->Second);
    EXPECT_EQ(500u, value->Fraction);
    // Twelve bytes is the size of the stored time, so a copy of the driver's own structure is not
    // accepted as an image.
    Bytes ownSize(12, 0);
    EXPECT_EQ("NumericValOutOfRange", Convert(SQL_C_BINARY, ownSize, time)) << "the packed image only";
    EXPECT_EQ(12u, time.GetConvertedLength());

    SqlData& decimal = m_holders.Column(SQL_DECIMAL);
    image = Image(68).Put<int32_t>(0, -2).Put<uint32_t>(4, 12345).Put<uint16_t>(60, 1).Put<int8_t>(64, 1).m_bytes;
    EXPECT_EQ("", Convert(SQL_C_BINARY, image, decimal));
    // The image holds the scale negated, -2, while the constructor takes 2; both mean 12345 / 100.
    // Compare gives 0 for equal values.
    EXPECT_EQ(0, static_cast<const TDWExactNumericType*>(decimal.GetBuffer())->Compare(TDWExactNumericType(12345, 2)))
        << "123.45";

    // Zero words above the count are dropped, so the magnitude is normalised.
    image = Image(68).Put<uint32_t>(4, 9).Put<uint16_t>(60, 3).Put<int8_t>(64, -1).m_bytes;
    EXPECT_EQ("", Convert(SQL_C_BINARY, image, decimal));
    const TDWExactNumericType* minusNine = static_cast<const TDWExactNumericType*>(decimal.GetBuffer());
    // The image claims three words, of which the upper two are zero, and one remains after
    // reading. Its scale was left at zero, so the value is a plain -9.
    EXPECT_EQ(1u, minusNine->GetMagnitude().GetWordCount());
    EXPECT_EQ(0, minusNine->Compare(TDWExactNumericType(-9)));

    SqlData& numeric = m_holders.Column(SQL_NUMERIC);
    // ODBC's numeric structure has 19 bytes: precision, scale, sign and a 16-byte magnitude. A
    // numeric column expects the 68-byte image instead.
    Bytes odbcStructure(19, 0);
    EXPECT_EQ("NumericValOutOfRange", Convert(SQL_C_BINARY, odbcStructure, numeric)) << "SQL_NUMERIC_STRUCT";

    SqlData& guid = m_holders.Column(SQL_GUID);
    // The bare 16 bytes are right for SQL_C_GUID, but as binary data the GUID needs its validity
    // byte and padding.
    Bytes sixteen(16, 1);
    EXPECT_EQ("NumericValOutOfRange", Convert(SQL_C_BINARY, sixteen, guid)) << "20 bytes with the validity byte";
}

TEST_F(BitBinaryParameterTest, MalformedImagesAreRefusedWithoutTouchingTheValue)
{
    const struct
    {
        TDWType type;
        size_t offset;
        // These changes keep the length correct, so the refusal has to come from the content.
        // Between offsets 4 and 60 there is space for 14 magnitude words, which makes 15 the first
        // impossible count.
        uint32_t value;
        // How many bytes of the value are copied into the image: one for flags and signs, two for
        // 16-bit fields, four for fractions and interval fields.
        size_t size;
        const char* what;
    } mutations[] = {
        {TDW_SQL_BIT, 0, 2, 1, "a bit above 1"},
        {TDW_SQL_NUMERIC, 60, 15, 2, "15 words"},
        {TDW_SQL_DECIMAL, 60, 0xffff, 2, "65535 words"},
        {TDW_SQL_NUMERIC, 64, 0, 1, "sign 0"},
        {TDW_SQL_NUMERIC, 64, 2, 1, "sign 2"},
        {TDW_SQL_DECIMAL, 65, 1, 1, "invalid mark"},
        {TDW_SQL_TYPE_DATE, 2, 13, 2, "month 13"},
        {TDW_SQL_TYPE_DATE, 4, 30, 2, "30 February 2024"},
        {TDW_SQL_TYPE_TIME, 2, 60, 2, "minute 60"},
        {TDW_SQL_TYPE_TIME, 6, 1000000000, 4, "fraction of a whole second"},
        {TDW_SQL_TYPE_TIMESTAMP, 4, 32, 2, "day 32"},
        {TDW_SQL_TYPE_TIMESTAMP, 6, 24, 2, "hour 24"},
        {TDW_SQL_INTERVAL_DAY, 4, 2, 1, "negative flag 2"},
        {TDW_SQL_INTERVAL_SECOND, 4, 1000000000, 4, "fraction of a whole second"},
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, 4, 12, 4, "month 12"},
        {TDW_SQL_INTERVAL_DAY_TO_HOUR, 4, 24, 4, "hour 24"},
        {TDW_SQL_INTERVAL_DAY_TO_SECOND, 12, 60, 4, "second 60"},
        {TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 8, 255, 1, "negative flag 255"},
        {TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 4, 60, 4, "second 60"},
        {TDW_SQL_GUID, 16, 2, 1, "validity byte 2"},
    };
    std::vector<ImageCase> valid = ValidImages();
    for (const auto& m : mutations)
    {
        SCOPED_TRACE(m.what);
        const ImageCase* base = nullptr;
        for (const ImageCase& c : valid)
        {
            // Scans the whole list and keeps the match; a typed-data type occurs there once, so
            // the order of the cases doesn't matter.
            base = c.tdwType == m.type ? &c : base;
        }
        ASSERT_NE(nullptr, base);
        SqlData& column = ColumnOf(base->sqlType, m.type);
        Bytes image = base->image.m_bytes;
        // The unaltered image goes in first. It proves that the base is acceptable and gives the
        // column a value that the refusal could damage.
        ASSERT_EQ("", Convert(SQL_C_BINARY, image, column));
        const Bytes before = BytesOf(column);

        // Takes the lowest bytes of the 32-bit value, which relies on a little-endian machine. For
        // the date, day 29 at offset 4 becomes 30, and February 2024 has no such day.
        std::memcpy(image.data() + m.offset, &m.value, m.size);
        EXPECT_EQ("NumericValOutOfRange", Convert(SQL_C_BINARY, image, column));
        EXPECT_FALSE(column.IsNull());
        // The length, too, stays that of the value already stored.
        EXPECT_EQ(GetSqlValueSize(m.type), column.GetConvertedLength());
        EXPECT_EQ(before, BytesOf(column));
    }
}

TEST_F(BitBinaryParameterTest, BytesIntoTextAndBinaryColumnsAreCopiedWholeOrRefused)
{
    const struct
    {
        int16_t sqlType;
        // Counted in code units, not bytes: a WVARCHAR of 3 takes 6 bytes and one of 2 does not. A
        // length of 0 sets no limit, as the five bytes into VARBINARY show.
        uint64_t length;
        size_t bytes;
        const char* outcome;
    } cases[] = {
        {SQL_VARBINARY, 10, 5, ""},
        {SQL_VARBINARY, 5, 5, ""},
        {SQL_VARBINARY, 4, 5, "StrRightTruncErr"},
        {SQL_VARBINARY, 0, 5, ""},
        {SQL_LONGVARBINARY, 0, 0, ""},
        {SQL_WVARCHAR, 3, 6, ""},
        {SQL_WVARCHAR, 2, 6, "StrRightTruncErr"},
        {SQL_CHAR, 6, 6, ""},
        {SQL_VARCHAR, 5, 6, "StrRightTruncErr"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sqlType) + " of " + std::to_string(c.length));
        SqlData& column = m_holders.Column(c.sqlType, c.length);
        Bytes value;
        for (size_t i = 0; i < c.bytes; ++i)
        {
            // Bytes from 0xf0 upwards are outside ASCII, so any conversion between encodings on
            // the way would alter them.
            value.push_back(static_cast<unsigned char>(0xf0 + i));
        }
        EXPECT_EQ(c.outcome, Convert(SQL_C_BINARY, value, column));
        EXPECT_FALSE(column.IsNull());
        if (std::string(c.outcome).empty())
        {
            EXPECT_EQ(c.bytes, column.GetConvertedLength());
            EXPECT_EQ(value, BytesOf(column)) << "the bytes unchanged, also into wide text";
        }
        else
        {
            // After a refusal the converted length is the column's own size in bytes, 4 for a
            // WVARCHAR of 2, and not the 6 bytes that were offered.
            EXPECT_EQ(EncodingInfo::GetNumBytesInCodeUnit(column.GetMetadata()->GetEncoding()) * c.length,
                      column.GetConvertedLength())
                << "nothing cut";
        }
    }
}

TEST_F(BitBinaryParameterTest, NegativeAndNullByteValues)
{
    SqlData& column = m_holders.Column(SQL_VARBINARY, 10);
    Bytes value(5, 1);
    SqlCData& parameter = m_holders.Parameter(SQL_C_BINARY, value);
    AutoPtr<ICToSqlConverter> converter = m_factory.CreateNewCToSqlConverter(parameter, column, &m_listener);
    // As an unsigned number -5 is close to 2^64. It must be recognised as a marker before it is
    // used as a size, and it raises an exception where other failures here return a result.
    parameter.SetDataLength(static_cast<uint64_t>(-5));
    EXPECT_THROW(converter->Convert(parameter, column), ErrorException) << "an unresolved length marker";

    // A proper length is restored so that the null flag is the one thing under test in the next
    // conversion.
    parameter.SetDataLength(5);
    parameter.SetNull(true);
    EXPECT_TRUE(converter->Convert(parameter, column).IsNull());
    EXPECT_TRUE(column.IsNull());

    SqlData& date = m_holders.Column(SQL_TYPE_DATE);
    SqlCData& image = m_holders.Parameter(SQL_C_BINARY, value);
    // The five bytes would also be the wrong length for a date's 6-byte image, so a null result
    // shows that null is decided before the image is looked at.
    image.SetNull(true);
    EXPECT_TRUE(m_factory.CreateNewCToSqlConverter(image, date, &m_listener)->Convert(image, date).IsNull());
    EXPECT_TRUE(date.IsNull());
}

TEST_F(BitBinaryParameterTest, BitsIntoTextNumbersAndBits)
{
    Bytes one{1};
    SqlData& wide = m_holders.Column(SQL_WCHAR, 1);
    // The column is one character wide, which in this encoding is 4 bytes; a limit counted in
    // bytes would refuse the digit.
    wide.GetMetadata()->SetEncoding(ENC_UTF_32LE);
    EXPECT_EQ("", Convert(SQL_C_BIT, one, wide));
    EXPECT_EQ(4u, wide.GetConvertedLength()) << "one code unit";
    EXPECT_EQ((Bytes{'1', 0, 0, 0}), BytesOf(wide));

    SqlData& narrow = m_holders.Column(SQL_VARCHAR, 10);
    Bytes zero{0};
    EXPECT_EQ("", Convert(SQL_C_BIT, zero, narrow));
    EXPECT_EQ((Bytes{'0'}), BytesOf(narrow));

    SqlData& bit = m_holders.Column(SQL_BIT);
    EXPECT_EQ("", Convert(SQL_C_BIT, one, bit));
    EXPECT_EQ(one, BytesOf(bit));
    Bytes seven{7};
    // The C side lets any byte through as a bit, so the range has to be checked on conversion; the
    // column keeps the 1 stored just before.
    EXPECT_EQ("NumericValOutOfRange", Convert(SQL_C_BIT, seven, bit)) << "an SQL bit is 0 or 1";
    EXPECT_EQ(one, BytesOf(bit));

    SqlData& integer = m_holders.Column(SQL_INTEGER);
    EXPECT_EQ("", Convert(SQL_C_BIT, one, integer));
    int32_t stored = 0;
    std::memcpy(&stored, integer.GetBuffer(), sizeof(stored));
    EXPECT_EQ(1, stored);

    SqlData& second = m_holders.Column(SQL_INTERVAL_SECOND);
    // An interval of a single field takes the bit as its count, so 1 becomes one second.
    EXPECT_EQ("", Convert(SQL_C_BIT, one, second));
    EXPECT_EQ(1u, static_cast<const TDWSecondInterval*>(second.GetBuffer())->Second);
}

TEST_F(BitBinaryParameterTest, GuidsIntoTextBoundedByTheColumnAndIntoGuids)
{
    const struct
    {
        int16_t sqlType;
        uint64_t length;
        EncodingType encoding;
        const char* outcome;
        // On success this is the text's size, 144 for 36 UTF-32 units even in a column of 100. On
        // refusal it is the column's size, so 10 UTF-16 units give 20.
        uint64_t convertedLength; // bytes
    } cases[] = {
        {SQL_VARCHAR, 255, ENC_UTF_8, "", 36},
        {SQL_CHAR, 36, ENC_UTF_8, "", 36},
        {SQL_VARCHAR, 30, ENC_UTF_8, "NumericValOutOfRange", 30},
        {SQL_WVARCHAR, 10, ENC_UTF_16LE, "NumericValOutOfRange", 20},
        {SQL_WVARCHAR, 36, ENC_UTF_16LE, "", 72},
        {SQL_WLONGVARCHAR, 100, ENC_UTF_32LE, "", 144},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sqlType) + " of " + std::to_string(c.length));
        SqlData& column = m_holders.Column(c.sqlType, c.length);
        // Set before Convert because the column's length in bytes depends on it.
        column.GetMetadata()->SetEncoding(c.encoding);
        Bytes guid = SampleCGuid();
        EXPECT_EQ(c.outcome, Convert(SQL_C_GUID, guid, column));
        EXPECT_FALSE(column.IsNull());
        EXPECT_EQ(c.convertedLength, column.GetConvertedLength());
        if (std::string(c.outcome).empty())
        {
            const size_t unit = EncodingInfo::GetNumBytesInCodeUnit(c.encoding);
            Bytes expected;
            for (const char* p = SAMPLE_GUID_TEXT; *p; ++p)
            {
                expected.push_back(static_cast<unsigned char>(*p));
                // Fills each character up to a whole little-endian unit: three zeros in UTF-32,
                // one in UTF-16 and none in UTF-8.
                expected.insert(expected.end(), unit - 1, 0);
            }
            EXPECT_EQ(expected, BytesOf(column)) << "no terminator";
        }
    }

    SqlData& value = m_holders.Column(SQL_GUID);
    Bytes guid = SampleCGuid();
    EXPECT_EQ("", Convert(SQL_C_GUID, guid, value));
    ASSERT_EQ(sizeof(TDWGuid), value.GetConvertedLength());
    const TDWGuid* stored = static_cast<const TDWGuid*>(value.GetBuffer());
    // The 16 source bytes carry no validity byte, so the conversion has to set it.
    EXPECT_TRUE(stored->IsValid());
    EXPECT_EQ(0x12345678u, stored->Data1);
    EXPECT_EQ(0x9012u, stored->Data2);
    EXPECT_EQ(0x3456u, stored->Data3);
    // The last eight bytes are an array and keep their order, unlike the three integers before
    // them, which are compared as numbers.
    EXPECT_EQ(0, std::memcmp(stored->Data4, guid.data() + 8, 8));
}

TEST_F(BitBinaryParameterTest, RegisteredCellsAreExactlyTheRowsOfBitsBytesAndGuids)
{
    const struct
    {
        TDWType cType;
        // Written out as numbers because the comparison below would still agree if a cell and its
        // builder disappeared together. Of the 40 for binary data, 31 are the value images tested
        // above.
        int cells;
    } rows[] = {{TDW_C_BIT, 26}, {TDW_C_BINARY, 40}, {TDW_C_GUID, 7}};
    for (const auto& row : rows)
    {
        int cells = 0;
        for (int sql = 0; sql < TDW_TYPE_COUNT; ++sql)
        {
            const bool cell = CToSqlForm::NONE != GetCToSqlCell(row.cType, sql).form;
            // Checked for the whole range of types and in both directions: a cell without a
            // builder fails, and so does a builder without a cell.
            EXPECT_EQ(cell, m_factory.HasCToSqlBuilder(row.cType, static_cast<TDWType>(sql)))
                << row.cType << " " << sql;
            cells += cell ? 1 : 0;
        }
        EXPECT_EQ(row.cells, cells) << row.cType;
    }
    // A few pairs named outright, independent of the table: a bit has no meaning as a date, and a
    // GUID goes into long wide text but not into a binary column.
    EXPECT_FALSE(m_factory.HasCToSqlBuilder(TDW_C_BIT, TDW_SQL_TYPE_DATE));
    EXPECT_FALSE(m_factory.HasCToSqlBuilder(TDW_C_BIT, TDW_SQL_VARBINARY));
    EXPECT_FALSE(m_factory.HasCToSqlBuilder(TDW_C_GUID, TDW_SQL_BINARY));
    EXPECT_TRUE(m_factory.HasCToSqlBuilder(TDW_C_GUID, TDW_SQL_WLONGVARCHAR));
}

} // namespace
