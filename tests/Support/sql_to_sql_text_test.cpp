// Text into integers, floating point, exact decimals and BIT through the
// converter table, each case as narrow text and as wide text in UTF-16LE,
// UTF-32LE and UTF-16BE.

#include "sql_to_sql_testing.h"

#include "Support/TypedDataWrapper/Conversions/TextParsing.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <cfloat>
#include <cmath>
#include <limits>

using namespace FerrowTest;

namespace {

const EncodingType WIDE_ENCODINGS[] = {ENC_UTF_16LE, ENC_UTF_32LE, ENC_UTF_16BE};

class SqlToSqlTextTest : public SqlToSqlTest
{
protected:
    // The text converted into a new holder of the type, narrow and in every
    // wide encoding; in_check sees each outcome and target.
    template <class Check>
    void ForEachForm(const std::string& in_text, TDWType in_target, Check&& in_check)
    {
        for (int form = 0; form < 4; ++form)
        {
            const bool wide = form > 0;
            const EncodingType encoding = wide ? WIDE_ENCODINGS[form - 1] : ENC_UTF_8;
            SqlData& source = TextHolder(wide ? TDW_SQL_WVARCHAR : TDW_SQL_VARCHAR, encoding);
            PutBytes(source, wide ? Encode(in_text, encoding) : in_text);
            SqlData& target = Holder(in_target);
            const AutoPtr<ConversionResult> result = Converter(source, target)->Convert(source, target);
            EXPECT_FALSE(target.IsNull());
            in_check(OutcomeOf(result), target, "'" + in_text + "' form " + std::to_string(form));
        }
    }

    // The number a fixed-size target holds, widened.
    static long double Number(SqlData& in_target)
    {
        switch (in_target.GetMetadata()->GetTDWType())
        {
        case TDW_SQL_BIT:
        case TDW_SQL_UTINYINT:
            return Get<uint8_t>(in_target);
        case TDW_SQL_STINYINT:
            return Get<int8_t>(in_target);
        case TDW_SQL_SSMALLINT:
            return Get<int16_t>(in_target);
        case TDW_SQL_USMALLINT:
            return Get<uint16_t>(in_target);
        case TDW_SQL_SINTEGER:
            return Get<int32_t>(in_target);
        case TDW_SQL_UINTEGER:
            return Get<uint32_t>(in_target);
        case TDW_SQL_SBIGINT:
            return Get<int64_t>(in_target);
        case TDW_SQL_UBIGINT:
            return Get<uint64_t>(in_target);
        case TDW_SQL_REAL:
            return Get<float>(in_target);
        default:
            return Get<double>(in_target);
        }
    }
};

struct NumberCase
{
    const char* text;
    TDWType target;
    Outcome expected;
    long double value;
};

class SqlToSqlTextCases : public SqlToSqlTextTest
{
public:
    void Run(const std::vector<NumberCase>& in_cases)
    {
        for (const NumberCase& c : in_cases)
        {
            ForEachForm(c.text, c.target, [&](const Outcome& in_outcome, SqlData& in_target, const std::string& in_where) {
                EXPECT_EQ(c.expected, in_outcome) << in_where << " into " << c.target;
                if (CLEAN == c.expected || "FractionalTrunc" == c.expected.key)
                {
                    const long double stored = Number(in_target);
                    if (std::isnan(c.value))
                    {
                        EXPECT_TRUE(std::isnan(stored)) << in_where;
                    }
                    else
                    {
                        EXPECT_EQ(c.value, stored) << in_where << " into " << c.target;
                        EXPECT_EQ(std::signbit(c.value), std::signbit(stored)) << in_where;
                    }
                }
                const uint64_t size = TDW_SQL_BIT == c.target ? 1 : TDW_SQL_REAL == c.target ? 4 : 0;
                if (0 != size)
                {
                    EXPECT_EQ(size, in_target.GetConvertedLength()) << in_where;
                }
            });
        }
    }
};

TEST_F(SqlToSqlTextCases, TextIntoIntegers)
{
    std::vector<NumberCase> cases;
    for (int32_t type = TDW_SQL_STINYINT; type <= TDW_SQL_UBIGINT; ++type)
    {
        for (const char* text : {"  42  ", "+42", "042", "4.2E1", "42.000"})
        {
            cases.push_back({text, static_cast<TDWType>(type), CLEAN, 42});
        }
    }
    const std::vector<NumberCase> edges = {
        {"42.5", TDW_SQL_SINTEGER, CUT_DOWN, 42},
        {"-42.5", TDW_SQL_SINTEGER, CUT_UP, -42},
        {"7.9", TDW_SQL_SBIGINT, CUT_DOWN, 7},
        {"256", TDW_SQL_UTINYINT, TOO_LARGE, 0},
        {"128", TDW_SQL_STINYINT, TOO_LARGE, 0},
        {"-129", TDW_SQL_STINYINT, TOO_SMALL, 0},
        {"-1", TDW_SQL_UTINYINT, TOO_SMALL, 0},
        {"-0.5", TDW_SQL_UTINYINT, CUT_UP, 0},
        {"18446744073709551615", TDW_SQL_UBIGINT, CLEAN, 18446744073709551615.0L},
        {"18446744073709551616", TDW_SQL_UBIGINT, TOO_LARGE, 0},
        {"-9223372036854775808", TDW_SQL_SBIGINT, CLEAN, -9223372036854775808.0L},
        {"9223372036854775808", TDW_SQL_SBIGINT, TOO_LARGE, 0},
        {"inf", TDW_SQL_SINTEGER, TOO_LARGE, 0},
        {"Infinity", TDW_SQL_SINTEGER, TOO_LARGE, 0},
        {"  INFINITY  ", TDW_SQL_USMALLINT, TOO_LARGE, 0},
        {"-inf", TDW_SQL_SINTEGER, TOO_SMALL, 0},
        {"nan", TDW_SQL_SINTEGER, OUT_INVALID, 0},
        {"INFINITYX", TDW_SQL_SINTEGER, BAD_TEXT, 0},
        {"IN", TDW_SQL_SINTEGER, BAD_TEXT, 0},
        {"", TDW_SQL_SINTEGER, BAD_TEXT, 0},
        {"   ", TDW_SQL_SINTEGER, BAD_TEXT, 0},
        {"\t42", TDW_SQL_SINTEGER, BAD_TEXT, 0},
        {"4 2", TDW_SQL_SINTEGER, BAD_TEXT, 0},
    };
    cases.insert(cases.end(), edges.begin(), edges.end());
    Run(cases);
}

TEST_F(SqlToSqlTextCases, TextIntoFloatingPoint)
{
    const long double inf = std::numeric_limits<long double>::infinity();
    Run({
        {" 2.5 ", TDW_SQL_DOUBLE, CLEAN, 2.5L},
        {"1e400", TDW_SQL_DOUBLE, TOO_LARGE, 0},
        {"-1e400", TDW_SQL_DOUBLE, TOO_SMALL, 0},
        {"1e-400", TDW_SQL_FLOAT, CLEAN, 0.0L},
        {"-1e-400", TDW_SQL_FLOAT, CLEAN, 0.0L},
        {"inf", TDW_SQL_DOUBLE, CLEAN, inf},
        {"-INFINITY", TDW_SQL_DOUBLE, CLEAN, -inf},
        {"NaN", TDW_SQL_DOUBLE, CLEAN, std::numeric_limits<long double>::quiet_NaN()},
        {"", TDW_SQL_DOUBLE, BAD_TEXT, 0},
        {"2.5x", TDW_SQL_DOUBLE, BAD_TEXT, 0},
        {"3.4028234663852886e38", TDW_SQL_REAL, TOO_LARGE, 0},
        {"-3.4028234663852886e38", TDW_SQL_REAL, TOO_SMALL, 0},
        {"3.4028234e38", TDW_SQL_REAL, CLEAN, FLT_MAX},
        {"1e-40", TDW_SQL_REAL, CLEAN, 0.0L},
        {"-infinity", TDW_SQL_REAL, CLEAN, -inf},
        {"0.1", TDW_SQL_REAL, CLEAN, 0.1f},
    });
}

TEST_F(SqlToSqlTextCases, TextIntoBit)
{
    Run({
        {"1", TDW_SQL_BIT, CLEAN, 1},           {" 1 ", TDW_SQL_BIT, CLEAN, 1},
        {"0", TDW_SQL_BIT, CLEAN, 0},           {"0.00", TDW_SQL_BIT, CLEAN, 0},
        {"+1", TDW_SQL_BIT, CLEAN, 1},          {"1E0", TDW_SQL_BIT, CLEAN, 1},
        {"0.4", TDW_SQL_BIT, CUT_UP, 0},        {"1.5", TDW_SQL_BIT, CUT_DOWN, 1},
        {"2", TDW_SQL_BIT, TOO_LARGE, 0},       {"-0.1", TDW_SQL_BIT, TOO_SMALL, 0},
        {"true", TDW_SQL_BIT, BAD_TEXT, 0},     {"", TDW_SQL_BIT, OUT_INVALID, 0},
        {"   ", TDW_SQL_BIT, OUT_INVALID, 0},   {"inf", TDW_SQL_BIT, OUT_INVALID, 0},
        {"-INF", TDW_SQL_BIT, OUT_INVALID, 0},  {"nan", TDW_SQL_BIT, OUT_INVALID, 0},
    });
}

TEST_F(SqlToSqlTextTest, TextIntoExactDecimals)
{
    const ExactCase cases[] = {
        {"12.5E1", TDW_SQL_DECIMAL, 10, 0, CLEAN, "125"},
        {"  -0.05 ", TDW_SQL_NUMERIC, 10, 3, CLEAN, "-0.050"},
        {"12.345", TDW_SQL_NUMERIC, 4, 2, CUT_DOWN, "12.34"},
        {"12.345", TDW_SQL_NUMERIC, 3, 2, TOO_LARGE, nullptr},
        {"INF", TDW_SQL_DECIMAL, 10, 0, TOO_LARGE, nullptr},
        {"-inf", TDW_SQL_DECIMAL, 10, 0, TOO_SMALL, nullptr},
        {"NaN", TDW_SQL_NUMERIC, 10, 0, OUT_INVALID, nullptr},
        {"", TDW_SQL_NUMERIC, 10, 0, BAD_TEXT, nullptr},
        {"1.2.3", TDW_SQL_NUMERIC, 10, 0, BAD_TEXT, nullptr},
    };
    for (const ExactCase& c : cases)
    {
        for (int form = 0; form < 4; ++form)
        {
            const bool wide = form > 0;
            const EncodingType encoding = wide ? WIDE_ENCODINGS[form - 1] : ENC_UTF_8;
            SqlData& source = TextHolder(wide ? TDW_SQL_WCHAR : TDW_SQL_CHAR, encoding);
            PutBytes(source, wide ? Encode(c.input, encoding) : std::string(c.input));
            SqlData& target = ExactHolder(c.target, c.precision, c.scale);
            EXPECT_EQ(c.expected, OutcomeOf(Converter(source, target)->Convert(source, target)))
                << c.input << " form " << form;
            EXPECT_EQ(sizeof(TDWExactNumericType), target.GetConvertedLength());
            if (c.stored)
            {
                EXPECT_EQ(c.stored, static_cast<TDWExactNumericType*>(target.GetBuffer())->ToString(true))
                    << c.input << " form " << form;
            }
        }
    }
}

TEST_F(SqlToSqlTextTest, WideTextBeyondOneByteIsNoNumber)
{
    struct Case
    {
        std::string utf16le;
        Outcome expected;
    };
    const Case cases[] = {
        {std::string("1\0002\0", 4), CLEAN},
        {std::string("\x61\x06\x62\x06", 4), BAD_TEXT},
        {std::string("\xE9\0", 2), BAD_TEXT},
        {std::string("1\0\x3D\xD8\x00\xDE", 6), BAD_TEXT},
    };
    for (const Case& c : cases)
    {
        for (const TDWType type : {TDW_SQL_SINTEGER, TDW_SQL_DOUBLE, TDW_SQL_NUMERIC, TDW_SQL_BIT})
        {
            SqlData& source = TextHolder(TDW_SQL_WLONGVARCHAR, ENC_UTF_16LE);
            PutBytes(source, c.utf16le);
            SqlData& target = Holder(type);
            const Outcome outcome = OutcomeOf(Converter(source, target)->Convert(source, target));
            if (CLEAN == c.expected && TDW_SQL_BIT == type)
            {
                EXPECT_EQ(TOO_LARGE, outcome);
                continue;
            }
            EXPECT_EQ(c.expected, outcome) << type;
        }
    }
    SqlData& source = TextHolder(TDW_SQL_WVARCHAR, ENC_UTF_16LE);
    SqlData& target = Holder(TDW_SQL_SINTEGER);
    PutBytes(source, std::string("1\0002\0", 4));
    Converter(source, target)->Convert(source, target);
    EXPECT_EQ(12, Get<int32_t>(target));
}

TEST(ToAsciiStringTest, CopiesOneBytePerCodeUnitOrNothing)
{
    const std::string utf16be("\0A\0\xE9\0", 5);
    AutoArrayPtr<char> copy = ToAsciiString(utf16be.data(), static_cast<unsigned>(utf16be.size()), ENC_UTF_16BE);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(3u, copy.GetLength());
    EXPECT_EQ(std::string("A\xE9", 2), std::string(copy.Get()));

    const std::string utf32le("7\0\0\0\0\x01\0\0", 8);
    AutoArrayPtr<char> refused = ToAsciiString(utf32le.data(), static_cast<unsigned>(utf32le.size()), ENC_UTF_32LE);
    EXPECT_TRUE(refused.IsNull());
    EXPECT_EQ(0u, refused.GetLength());

    const std::string latin1("\xE9t\xE9");
    AutoArrayPtr<char> narrow = ToAsciiString(latin1.data(), 3, ENC_LATIN1);
    EXPECT_EQ(4u, narrow.GetLength());
    EXPECT_EQ(latin1, std::string(narrow.Get()));
}

} // namespace
