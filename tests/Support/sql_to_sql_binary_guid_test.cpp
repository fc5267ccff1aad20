// Fixed values into binary images, text into binary and back as
// hexadecimal, and GUIDs to and from text, through the table.

#include "sql_to_sql_testing.h"

#include "Support/TypedDataWrapper/Conversions/SqlToSqlBinaryGuidConverters.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"

using namespace FerrowTest;

namespace {

std::string Hex(const std::string& in_bytes)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    for (const unsigned char byte : in_bytes)
    {
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 15];
    }
    return text;
}

class SqlToSqlBinaryTest : public SqlToSqlTest
{
protected:
    /// The image a fixed value gives in a binary target declared 2 bytes.
    std::string Image(SqlData& io_source)
    {
        SqlData& target = Holder(TDW_SQL_BINARY);
        target.GetMetadata()->SetColumnSize(2);
        EXPECT_EQ(CLEAN, OutcomeOf(Run(io_source, target)));
        EXPECT_EQ(target.GetLength(), target.GetConvertedLength());
        return Hex(GetBytes(target));
    }
};

TEST_F(SqlToSqlBinaryTest, FixedValuesBecomeTheirImage)
{
    SqlData& integer = Holder(TDW_SQL_SINTEGER);
    Put(integer, int32_t{1});
    EXPECT_EQ("01000000", Image(integer));
    SqlData& real = Holder(TDW_SQL_DOUBLE);
    Put(real, 1.0);
    EXPECT_EQ("000000000000F03F", Image(real));

    SqlData& time = Holder(TDW_SQL_TYPE_TIME);
    TDWTime& clock = *static_cast<TDWTime*>(time.GetBuffer());
    clock.Hour = 13;
    clock.Minute = 45;
    clock.Second = 30;
    clock.Fraction = 5;
    time.SetNull(false);
    EXPECT_EQ("0D002D001E0005000000", Image(time));

    SqlData& date = Holder(TDW_SQL_TYPE_DATE);
    Put(date, TDWDate(2020, 2, 29));
    EXPECT_EQ("E40702001D00", Image(date));
}

TEST_F(SqlToSqlBinaryTest, PaddingOfImagesIsZero)
{
    // Whatever the holder's padding bytes hold, equal values give equal
    // images: the three bytes after an interval's sign, the four of the
    // exact image.
    for (const unsigned char fill : {0x00, 0xAA, 0xFF})
    {
        SqlData& interval = Holder(TDW_SQL_INTERVAL_DAY);
        std::memset(interval.GetBuffer(), fill, sizeof(TDWSingleFieldInterval));
        TDWSingleFieldInterval& days = *static_cast<TDWSingleFieldInterval*>(interval.GetBuffer());
        days.Value = 7;
        days.IsNegative = true;
        interval.SetNull(false);
        EXPECT_EQ("0700000001000000", Image(interval));

        SqlData& exact = Holder(TDW_SQL_DECIMAL);
        std::memset(exact.GetBuffer(), fill, sizeof(TDWExactNumericType));
        new (exact.GetBuffer()) TDWExactNumericType(uint64_t{125}, 2, -1);
        exact.SetNull(false);
        const std::string image = Image(exact);
        ASSERT_EQ(136u, image.size());
        EXPECT_EQ("FEFFFFFF7D000000", image.substr(0, 16));
        EXPECT_EQ(std::string(13 * 8, '0'), image.substr(16, 13 * 8));
        // One word in use, two zero padding bytes, sign -1, valid, padding.
        EXPECT_EQ("01000000FF000000", image.substr(120));
    }
}

TEST_F(SqlToSqlBinaryTest, HexadecimalTextIntoBinary)
{
    const struct
    {
        const char* text;
        Outcome outcome;
        const char* bytes;
    } cases[] = {{"0aFf", CLEAN, "0AFF"}, {"0aF", CLEAN, "0A"},      {"A", CLEAN, ""},        {"", CLEAN, ""},
                 {"0x0A", BAD_TEXT, ""}, {"0A 1", BAD_TEXT, "0A"}, {"G1", BAD_TEXT, ""}};
    for (const EncodingType encoding : {ENC_UTF_8, ENC_UTF_16LE, ENC_UTF_32LE, ENC_UTF_16BE})
    {
        for (const auto& c : cases)
        {
            SqlData& source = TextHolder(ENC_UTF_8 == encoding ? TDW_SQL_CHAR : TDW_SQL_WCHAR, encoding);
            PutBytes(source, Encode(c.text, encoding));
            SqlData& target = Holder(TDW_SQL_VARBINARY);
            EXPECT_EQ(c.outcome, OutcomeOf(Run(source, target))) << c.text << " " << encoding;
            const std::string bytes = GetBytes(target);
            EXPECT_EQ(std::string(c.text).size() / 2, bytes.size()) << c.text;
            if (CLEAN == c.outcome)
            {
                EXPECT_EQ(c.bytes, Hex(bytes)) << c.text;
            }
            else
            {
                // The pairs before the bad one stay written.
                EXPECT_EQ(c.bytes, Hex(bytes).substr(0, std::string(c.bytes).size())) << c.text;
            }
        }
    }
}

TEST_F(SqlToSqlBinaryTest, BinaryBecomesUpperCaseHexadecimalAndBack)
{
    const std::string bytes("\x0A\xFF\x00\x7F", 4);
    for (const EncodingType encoding : {ENC_UTF_8, ENC_UTF_16LE, ENC_UTF_32LE, ENC_UTF_16BE})
    {
        SqlData& binary = Holder(TDW_SQL_BINARY);
        PutBytes(binary, bytes);
        SqlData& text = TextHolder(ENC_UTF_8 == encoding ? TDW_SQL_VARCHAR : TDW_SQL_WVARCHAR, encoding);
        EXPECT_EQ(CLEAN, OutcomeOf(Run(binary, text)));
        EXPECT_EQ(Encode("0AFF007F", encoding), GetBytes(text)) << encoding;
        EXPECT_EQ(text.GetLength(), text.GetConvertedLength());
        SqlData& back = Holder(TDW_SQL_LONGVARBINARY);
        EXPECT_EQ(CLEAN, OutcomeOf(Run(text, back)));
        EXPECT_EQ(bytes, GetBytes(back));

        SqlData& empty = Holder(TDW_SQL_VARBINARY);
        PutBytes(empty, "");
        EXPECT_EQ(CLEAN, OutcomeOf(Run(empty, text)));
        EXPECT_EQ(0u, text.GetLength());
        EXPECT_FALSE(text.IsNull());
    }
}

TEST_F(SqlToSqlBinaryTest, HexadecimalTextBeyondFourGiBIsOutOfMemory)
{
    // 2 GiB of bytes need 4 GiB of digits, one byte more than a 32-bit length
    // holds; in UTF-16 a quarter of that already does. A 32-bit product
    // would wrap to a short text.
    SqlData& shape = Holder(TDW_SQL_VARBINARY);
    HugeSource narrow(shape.GetMetadata(), 0x80000000u);
    ASSERT_NE(MAP_FAILED, narrow.GetBuffer());
    RecordingHolder text(TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8).GetMetadata());
    EXPECT_EQ("OutOfMemoryError", RaisedKey([&] { Run(narrow, text); }));
    EXPECT_TRUE(text.m_requests.empty());

    HugeSource wide(shape.GetMetadata(), 0x40000000u);
    ASSERT_NE(MAP_FAILED, wide.GetBuffer());
    RecordingHolder wideText(TextHolder(TDW_SQL_WVARCHAR, ENC_UTF_16LE).GetMetadata());
    EXPECT_EQ("OutOfMemoryError", RaisedKey([&] { Run(wide, wideText); }));
    EXPECT_TRUE(wideText.m_requests.empty());
}

const char* const GUID_TEXT = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

TEST_F(SqlToSqlBinaryTest, GuidTextInEveryAcceptedForm)
{
    const std::string forms[] = {GUID_TEXT,
                                 "6f9619ff-8b86-d011-b42d-00c04fc964ff",
                                 std::string("  {") + GUID_TEXT + "}  ",
                                 std::string(" {guid '") + GUID_TEXT + "'} ",
                                 std::string("{guid ' {") + GUID_TEXT + "} '}"};
    for (const EncodingType encoding : {ENC_UTF_8, ENC_UTF_16LE, ENC_UTF_32LE, ENC_UTF_16BE})
    {
        for (const std::string& form : forms)
        {
            SqlData& source = TextHolder(ENC_UTF_8 == encoding ? TDW_SQL_VARCHAR : TDW_SQL_WVARCHAR, encoding);
            PutBytes(source, Encode(form, encoding));
            SqlData& guid = Holder(TDW_SQL_GUID);
            ASSERT_EQ(CLEAN, OutcomeOf(Run(source, guid))) << form;
            EXPECT_EQ(sizeof(TDWGuid), guid.GetConvertedLength());
            // Data1 in machine order, then Data2, Data3, Data4 as stored.
            EXPECT_EQ("FF19966F868B11D0B42D00C04FC964FF", Hex(GetBytes(guid).substr(0, 16))) << form;

            SqlData& text = TextHolder(ENC_UTF_8 == encoding ? TDW_SQL_CHAR : TDW_SQL_WCHAR, encoding);
            EXPECT_EQ(CLEAN, OutcomeOf(Run(guid, text)));
            EXPECT_EQ(Encode(GUID_TEXT, encoding), GetBytes(text));
        }
    }
}

TEST_F(SqlToSqlBinaryTest, MalformedGuidTextIsOutOfRangeHereAndInvalidFromAnApplication)
{
    const std::string forms[] = {std::string("{GUID '") + GUID_TEXT + "'}", "6F9619FF8B86D011B42D00C04FC964FF",
                                 std::string("{") + GUID_TEXT, "", "   "};
    SqlCTypeMetadataFactory factory;
    factory.SetSqlCDataTypeUtilities(&m_cUtilities);
    for (const std::string& form : forms)
    {
        SqlData& source = TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8);
        PutBytes(source, form);
        SqlData& guid = Holder(TDW_SQL_GUID);
        EXPECT_EQ(OUT_INVALID, OutcomeOf(Run(source, guid))) << form;

        SqlCData buffer(factory, SQL_C_CHAR);
        std::string bytes = form;
        buffer.SetData(&bytes[0]);
        buffer.SetDataLength(bytes.size());
        buffer.SetNull(false);
        CharToGuidCvt<char*> converter;
        EXPECT_EQ(BAD_TEXT, OutcomeOf(static_cast<ICToSqlConverter&>(converter).Convert(buffer, guid))) << form;
    }
    SqlData& wide = TextHolder(TDW_SQL_WVARCHAR, ENC_UTF_16LE);
    PutBytes(wide, std::string("\x00\x01", 2) + Encode(GUID_TEXT, ENC_UTF_16LE).substr(2));
    EXPECT_EQ(BAD_TEXT, OutcomeOf(Run(wide, Holder(TDW_SQL_GUID))));
}

} // namespace
