// Integers and floating point into narrow and wide text through the table,
// the fixed words, the application-buffer form, and round trips back.

#include "sql_to_sql_testing.h"

#include "Support/TypedDataWrapper/Conversions/SqlToSqlNumberTextConverters.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"

#include <cfloat>
#include <cmath>
#include <limits>

using namespace FerrowTest;

namespace {

const EncodingType TEXT_ENCODINGS[] = {ENC_UTF_8, ENC_UTF_16LE, ENC_UTF_32LE, ENC_UTF_16BE};

class SqlToSqlNumberTextTest : public SqlToSqlTest
{
protected:
    /// The text a value gives in every text type and encoding; the target's
    /// length and converted length are its bytes, whatever is declared.
    template <class T>
    void ExpectText(SqlData& io_source, T in_value, const std::string& in_text)
    {
        SCOPED_TRACE(in_text);
        Put(io_source, in_value);
        for (const EncodingType encoding : TEXT_ENCODINGS)
        {
            const TDWType type = ENC_UTF_8 == encoding ? TDW_SQL_VARCHAR : TDW_SQL_WVARCHAR;
            SqlData& target = TextHolder(type, encoding);
            target.GetMetadata()->SetColumnSize(3);
            EXPECT_EQ(CLEAN, OutcomeOf(Run(io_source, target))) << encoding;
            EXPECT_EQ(Encode(in_text, encoding), GetBytes(target)) << encoding;
            EXPECT_EQ(target.GetLength(), target.GetConvertedLength());
            EXPECT_FALSE(target.IsNull());
        }
    }

    /// A number through text and back gives the number again.
    template <class T>
    T RoundTrip(TDWType in_type, TDWType in_textType, EncodingType in_encoding, T in_value)
    {
        SqlData& source = Holder(in_type);
        SqlData& text = TextHolder(in_textType, in_encoding);
        SqlData& back = Holder(in_type);
        Put(source, in_value);
        EXPECT_EQ(CLEAN, OutcomeOf(Run(source, text)));
        EXPECT_EQ(CLEAN, OutcomeOf(Run(text, back)));
        return Get<T>(back);
    }
};

TEST_F(SqlToSqlNumberTextTest, IntegersBecomeTheirDigits)
{
    ExpectText(Holder(TDW_SQL_STINYINT), int8_t{-128}, "-128");
    ExpectText(Holder(TDW_SQL_UTINYINT), uint8_t{255}, "255");
    ExpectText(Holder(TDW_SQL_SSMALLINT), int16_t{-32768}, "-32768");
    ExpectText(Holder(TDW_SQL_USMALLINT), uint16_t{7}, "7");
    ExpectText(Holder(TDW_SQL_SINTEGER), int32_t{12345}, "12345");
    ExpectText(Holder(TDW_SQL_SINTEGER), int32_t{0}, "0");
    ExpectText(Holder(TDW_SQL_UINTEGER), uint32_t{4294967295u}, "4294967295");
    ExpectText(Holder(TDW_SQL_SBIGINT), std::numeric_limits<int64_t>::min(), "-9223372036854775808");
    ExpectText(Holder(TDW_SQL_UBIGINT), std::numeric_limits<uint64_t>::max(), "18446744073709551615");
}

TEST_F(SqlToSqlNumberTextTest, DoublesKeepFifteenDigitsAndThreeDigitExponents)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {{1.5, "1.5"},
                 {0.1, "0.1"},
                 {2.0 / 3.0, "0.666666666666667"},
                 {123456.789, "123456.789"},
                 {2147483647.0, "2147483647"},
                 {2147483647.5, "2147483647.5"},
                 {3e9, "3000000000"},
                 {1.5e300, "1.5e+300"},
                 {1e-16, "1e-016"},
                 {0.0, "0"},
                 {-0.0, "0"},
                 {-2.5, "-2.5"},
                 {std::numeric_limits<double>::quiet_NaN(), "NaN"},
                 {std::numeric_limits<double>::infinity(), "INFINITY"},
                 {-std::numeric_limits<double>::infinity(), "-INFINITY"}};
    for (const auto& c : cases)
    {
        ExpectText(Holder(TDW_SQL_DOUBLE), c.value, c.text);
    }
}

TEST_F(SqlToSqlNumberTextTest, FloatsKeepSevenDigits)
{
    const struct
    {
        float value;
        const char* text;
    } cases[] = {{0.1f, "0.1"},
                 {3e9f, "3e+009"},
                 {16777216.0f, "16777216"},
                 {1234567.5f, "1234568"},
                 {1234568.5f, "1234568"},
                 {5e-8f, "5e-008"},
                 {FLT_MAX, "3.402823e+038"},
                 {std::numeric_limits<float>::quiet_NaN(), "NaN"},
                 {-std::numeric_limits<float>::infinity(), "-INFINITY"}};
    for (const auto& c : cases)
    {
        ExpectText(Holder(TDW_SQL_REAL), c.value, c.text);
    }
}

TEST_F(SqlToSqlNumberTextTest, ApplicationBufferFormEndsWithATerminator)
{
    SqlCTypeMetadataFactory factory;
    factory.SetSqlCDataTypeUtilities(&m_cUtilities);
    SqlCData source(factory, SQL_C_DOUBLE);
    double value = 1.5;
    source.SetData(&value);
    source.SetDataLength(sizeof(value));
    source.SetNull(false);
    ApproxNumToCharCvt<double> narrow;
    SqlData& target = TextHolder(TDW_SQL_VARCHAR, ENC_UTF_8);
    ICToSqlConverter& fromBuffer = narrow;
    EXPECT_EQ(CLEAN, OutcomeOf(fromBuffer.Convert(source, target)));
    EXPECT_EQ(3u, target.GetConvertedLength());
    EXPECT_EQ(std::string("1.5\0", 4), GetBytes(target));

    ApproxNumToWCharCvt<double> wide;
    SqlData& wideTarget = TextHolder(TDW_SQL_WVARCHAR, ENC_UTF_16LE);
    EXPECT_EQ(CLEAN, OutcomeOf(static_cast<ICToSqlConverter&>(wide).Convert(source, wideTarget)));
    EXPECT_EQ(6u, wideTarget.GetConvertedLength());
    EXPECT_EQ(Encode("1.5", ENC_UTF_16LE) + std::string(2, '\0'), GetBytes(wideTarget));

    source.SetNull(true);
    EXPECT_EQ(CLEAN, OutcomeOf(fromBuffer.Convert(source, target)));
    EXPECT_TRUE(target.IsNull());
}

TEST_F(SqlToSqlNumberTextTest, NumbersComeBackFromTheirText)
{
    for (const int64_t value : {std::numeric_limits<int64_t>::min(), int64_t{-1}, int64_t{0}, int64_t{42},
                                std::numeric_limits<int64_t>::max()})
    {
        EXPECT_EQ(value, RoundTrip(TDW_SQL_SBIGINT, TDW_SQL_VARCHAR, ENC_UTF_8, value));
        EXPECT_EQ(value, RoundTrip(TDW_SQL_SBIGINT, TDW_SQL_WCHAR, ENC_UTF_32LE, value));
    }
    EXPECT_EQ(std::numeric_limits<uint64_t>::max(),
              RoundTrip(TDW_SQL_UBIGINT, TDW_SQL_WVARCHAR, ENC_UTF_16BE, std::numeric_limits<uint64_t>::max()));
    // Fifteen significant digits come back within one unit of the fifteenth.
    for (const double value : {1.5, -0.1, 2.0 / 3.0, 123456.789, 1e-16, 1.5e300, -3e9, 2147483647.5})
    {
        const double back = RoundTrip(TDW_SQL_DOUBLE, TDW_SQL_VARCHAR, ENC_UTF_8, value);
        EXPECT_NEAR(value, back, std::fabs(value) * 1e-14) << value;
    }
    EXPECT_TRUE(std::isnan(RoundTrip(TDW_SQL_DOUBLE, TDW_SQL_WVARCHAR, ENC_UTF_16LE,
                                     std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(-std::numeric_limits<double>::infinity(),
              RoundTrip(TDW_SQL_DOUBLE, TDW_SQL_VARCHAR, ENC_UTF_8, -std::numeric_limits<double>::infinity()));
}

} // namespace
