// Literals typed from their text, retyped toward the types they meet and
// compared by kind; interval literals, NULL and DEFAULT.
#include "ae_tree_testing.h"

#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AELiteralMetadataPool.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/EncodingInfo.h"

#include <sqlext.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

struct TypingCase
{
    PSLiteralType m_kind;
    std::wstring m_text;
    bool m_isWide;
    bool m_isUnsigned;
    int16_t m_sqlType;
    PSLiteralType m_typedKind;
    int16_t m_precision; // -1: not checked
    int16_t m_scale;     // -1: not checked
    int64_t m_length;    // -1: not checked
    std::string m_value;
};

TEST(LiteralTest, ALiteralIsTypedFromItsText)
{
    const std::vector<TypingCase> cases = {
        // Integers: one type wider than the value needs.
        {PS_LT_UNSIGNED_INT, L"5", false, true, SQL_SMALLINT, PS_LT_UNSIGNED_INT, -1, -1, -1, "5"},
        {PS_LT_UNSIGNED_INT, L"255", false, true, SQL_SMALLINT, PS_LT_UNSIGNED_INT, -1, -1, -1, "255"},
        {PS_LT_UNSIGNED_INT, L"300", false, true, SQL_INTEGER, PS_LT_UNSIGNED_INT, -1, -1, -1, "300"},
        {PS_LT_UNSIGNED_INT, L"65535", false, true, SQL_INTEGER, PS_LT_UNSIGNED_INT, -1, -1, -1, "65535"},
        {PS_LT_UNSIGNED_INT, L"70000", false, true, SQL_BIGINT, PS_LT_UNSIGNED_INT, -1, -1, -1, "70000"},
        {PS_LT_UNSIGNED_INT, L"127", false, false, SQL_SMALLINT, PS_LT_UNSIGNED_INT, -1, -1, -1, "127"},
        {PS_LT_UNSIGNED_INT, L"200", false, false, SQL_INTEGER, PS_LT_UNSIGNED_INT, -1, -1, -1, "200"},
        {PS_LT_UNSIGNED_INT, L"40000", false, false, SQL_BIGINT, PS_LT_UNSIGNED_INT, -1, -1, -1, "40000"},
        // Under a sign, any magnitude up to the largest unsigned 64-bit one
        // is typed BIGINT (the planner sees that it does not fit).
        {PS_LT_UNSIGNED_INT, L"18446744073709551615", false, false, SQL_BIGINT, PS_LT_UNSIGNED_INT, -1, -1, -1,
         "18446744073709551615"},
        // Exact and approximate numbers: DECIMAL of precision 38 at least.
        {PS_LT_DECIMAL, L"2.50", false, true, SQL_DECIMAL, PS_LT_DECIMAL, 38, 2, -1, "2.50"},
        {PS_LT_APPROX_NUM, L"1.5E3", false, true, SQL_DECIMAL, PS_LT_DECIMAL, 38, 0, -1, "1.5E3"},
        {PS_LT_DECIMAL, std::wstring(40, L'9'), false, true, SQL_DECIMAL, PS_LT_DECIMAL, 40, 0, -1,
         std::string(40, '9')},
        // Character strings, narrow in UTF-8 or wide in UTF-16.
        {PS_LT_CHAR_STR, L"''", false, true, SQL_CHAR, PS_LT_CHAR_STR, -1, -1, 0, ""},
        {PS_LT_CHAR_STR, L"''", true, true, SQL_WCHAR, PS_LT_CHAR_STR, -1, -1, 0, ""},
        {PS_LT_CHAR_STR, L"'", false, true, SQL_CHAR, PS_LT_CHAR_STR, -1, -1, 0, ""},
        {PS_LT_CHAR_STR, L"'it''s'", false, true, SQL_CHAR, PS_LT_CHAR_STR, -1, -1, 5, "it''s"},
        {PS_LT_CHAR_STR, L"'\u00e9t\u00e9'", false, true, SQL_CHAR, PS_LT_CHAR_STR, -1, -1, 5, "\xc3\xa9t\xc3\xa9"},
        {PS_LT_CHAR_STR, L"'\u00e9t\u00e9'", true, true, SQL_WCHAR, PS_LT_CHAR_STR, -1, -1, 3, "\xc3\xa9t\xc3\xa9"},
        {PS_LT_KEYWORD, L"INTEGER", false, true, SQL_CHAR, PS_LT_CHAR_STR, -1, -1, 7, "INTEGER"},
        // Dates, times and timestamps: the digits of a fraction that is not zero.
        {PS_LT_DATE, L"'2020-01-02'", false, true, SQL_TYPE_DATE, PS_LT_DATE, -1, -1, -1, "2020-01-02"},
        {PS_LT_TIME, L"'12:30:00.250'", false, true, SQL_TYPE_TIME, PS_LT_TIME, 3, -1, 12, "12:30:00.250"},
        {PS_LT_TIME, L"'12:30:00.000'", false, true, SQL_TYPE_TIME, PS_LT_TIME, 0, -1, 8, "12:30:00.000"},
        {PS_LT_TIMESTAMP, L"'2020-01-02 03:04:05.1'", false, true, SQL_TYPE_TIMESTAMP, PS_LT_TIMESTAMP, 1, -1, 21,
         "2020-01-02 03:04:05.1"},
        {PS_LT_TIMESTAMP, L"'2020-01-02 03:04:05'", false, true, SQL_TYPE_TIMESTAMP, PS_LT_TIMESTAMP, 0, -1, 19,
         "2020-01-02 03:04:05"},
        {PS_LT_GUID, L"'12345678-9abc-def0-1234-56789abcdef0'", false, true, SQL_GUID, PS_LT_GUID, -1, -1, -1,
         "12345678-9abc-def0-1234-56789abcdef0"},
        // A binary string loses its prefix; two digits make a byte.
        {PS_LT_BINARY, L"0x0A1B2C", false, true, SQL_BINARY, PS_LT_BINARY, -1, -1, 3, "0A1B2C"},
    };
    for (const TypingCase& typing : cases)
    {
        const std::string label = tavro_wstring(typing.m_text.c_str()).GetAsUTF8();
        AELiteral literal(typing.m_kind, tavro_wstring(typing.m_text.c_str()), typing.m_isWide, typing.m_isUnsigned);
        const Tavro::Support::SqlTypeMetadata* type = literal.GetMetadata();
        EXPECT_EQ(typing.m_sqlType, type->GetSqlType()) << label;
        EXPECT_EQ(typing.m_typedKind, literal.GetLiteralType()) << label;
        EXPECT_EQ(typing.m_value, literal.GetLiteralValue().GetAsUTF8()) << label;
        EXPECT_EQ(typing.m_isUnsigned, type->IsUnsigned() || !type->IsIntegerType()) << label;
        if (typing.m_precision >= 0)
        {
            EXPECT_EQ(typing.m_precision, type->GetPrecision()) << label;
        }
        if (typing.m_scale >= 0)
        {
            EXPECT_EQ(typing.m_scale, type->GetScale()) << label;
        }
        if (typing.m_length >= 0)
        {
            EXPECT_EQ(static_cast<uint64_t>(typing.m_length), type->GetLengthOrIntervalPrecision()) << label;
        }
        // Literals do not take part in collation coercion.
        EXPECT_EQ(0, literal.GetCollatingCoercibility()) << label;
        if (type->IsAnyCharacterType() || type->IsBinaryType())
        {
            EXPECT_EQ(static_cast<uint32_t>(typing.m_length), literal.GetColumnMetadata()->m_charOrBinaryLength)
                << label;
        }
        else
        {
            EXPECT_EQ(0u, literal.GetColumnMetadata()->m_charOrBinaryLength) << label;
        }
    }
}

TEST(LiteralTest, TextsThatDoNotReadAsTheirKindRaise)
{
    EXPECT_EQ((std::vector<std::string>{"OddNumberHexDigitsNotSupported", "0x0A1B2"}),
              RaisedSqlError([] { AELiteral(PS_LT_BINARY, tavro_wstring("0x0A1B2"), false, true); }));

    const std::string digits(135, '7');
    Tavro::Support::DiagState state = Tavro::Support::DIAG_GENERAL_ERROR;
    EXPECT_EQ((std::vector<std::string>{"MaxPrecisionExceeded", digits, "134"}),
              RaisedSqlError([&] { AELiteral(PS_LT_DECIMAL, tavro_wstring(digits), false, true); }, &state));
    EXPECT_EQ(Tavro::Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE, state);

    // The readers' own errors pass unchanged.
    for (const auto& text : std::vector<std::pair<PSLiteralType, const char*>>{
             {PS_LT_DATE, "'2020-13-45'"}, {PS_LT_TIME, "'25:00:00'"}, {PS_LT_GUID, "'not a guid'"},
             {PS_LT_UNSIGNED_INT, "12x"}, {PS_LT_UNSIGNED_INT, "18446744073709551616"}, {PS_LT_DECIMAL, "1.2.3"}})
    {
        try
        {
            AELiteral(text.first, tavro_wstring(text.second), false, true);
            ADD_FAILURE() << text.second << " was read";
        }
        catch (const SESqlErrorException&)
        {
            ADD_FAILURE() << text.second << " raised an engine error";
        }
        catch (const Tavro::Support::ErrorException&)
        {
        }
    }

    EXPECT_THROW(AELiteral(PS_LT_CHAR_STR, tavro_wstring(""), false, true), SEInvalidArgumentException);
    EXPECT_THROW(AELiteral(PS_LT_FORMAT_TEMPLATE, tavro_wstring("'x'"), false, true), SEInvalidArgumentException);
    EXPECT_THROW(AELiteral(PS_LT_NULL, tavro_wstring("NULL"), false, true), SEInvalidArgumentException);
}

TEST(LiteralTest, RetypingFollowsTheTextAndItsOwnTypeChangesNothing)
{
    AELiteral text(PS_LT_CHAR_STR, tavro_wstring("'2020-01-02 03:04:05.123'"), false, true);
    const uint32_t columnSize = text.GetColumnMetadata()->m_charOrBinaryLength;
    text.UpdateSqlType(SQL_TYPE_TIMESTAMP);
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, text.GetMetadata()->GetSqlType());
    EXPECT_EQ(3, text.GetMetadata()->GetPrecision());
    EXPECT_EQ(23u, text.GetMetadata()->GetLengthOrIntervalPrecision());
    EXPECT_EQ(PS_LT_TIMESTAMP, text.GetLiteralType());
    text.UpdateSqlType(SQL_TYPE_TIME);
    EXPECT_EQ(0, text.GetMetadata()->GetPrecision());
    EXPECT_EQ(8u, text.GetMetadata()->GetLengthOrIntervalPrecision());
    // The column metadata stays as it was made.
    EXPECT_EQ(columnSize, text.GetColumnMetadata()->m_charOrBinaryLength);

    const Tavro::Support::SqlTypeMetadata* before = text.GetMetadata();
    text.UpdateSqlType(SQL_TYPE_TIME);
    EXPECT_EQ(before, text.GetMetadata());

    AELiteral number(PS_LT_UNSIGNED_INT, tavro_wstring("12"), false, true);
    number.UpdateSqlType(SQL_NUMERIC);
    EXPECT_EQ(PS_LT_DECIMAL, number.GetLiteralType());
    EXPECT_EQ(38, number.GetMetadata()->GetPrecision());
    EXPECT_EQ(0, number.GetMetadata()->GetScale());
    number.UpdateSqlType(SQL_DOUBLE);
    EXPECT_EQ(PS_LT_APPROX_NUM, number.GetLiteralType());
    number.UpdateSqlType(SQL_INTEGER);
    EXPECT_EQ(PS_LT_UNSIGNED_INT, number.GetLiteralType());
    number.UpdateSqlType(SQL_WVARCHAR);
    EXPECT_EQ(PS_LT_CHAR_STR, number.GetLiteralType());
    EXPECT_EQ(2u, number.GetMetadata()->GetLengthOrIntervalPrecision());
    EXPECT_THROW(number.UpdateSqlType(SQL_DECIMAL, 3, 2), SEInvalidArgumentException);
}

struct EqualityCase
{
    PSLiteralType m_kind;
    const char* m_left;
    const char* m_right;
    bool m_isEqual;
};

TEST(LiteralTest, EqualityDependsOnTheKind)
{
    const std::vector<EqualityCase> cases = {
        {PS_LT_APPROX_NUM, "1E5", "1e5", false}, // both are exact numbers once typed
        {PS_LT_DECIMAL, "1.50", "1.50", true},
        {PS_LT_DECIMAL, "1.50", "1.5", false},
        {PS_LT_CHAR_STR, "'abc'", "'ABC'", false},
        {PS_LT_CHAR_STR, "'abc'", "'abc'", true},
        {PS_LT_GUID, "'12345678-9abc-def0-1234-56789abcdef0'", "'12345678-9ABC-DEF0-1234-56789ABCDEF0'", true},
        {PS_LT_BINARY, "0x0a1b", "0x0A1B", true},
        {PS_LT_BINARY, "0x0a1b", "0x0A1C", false},
        {PS_LT_DATE, "'2020-01-02'", "'2020-01-02'", true},
        {PS_LT_UNSIGNED_INT, "7", "07", false},
        {PS_LT_KEYWORD, "INTEGER", "INTEGER", true}, // typed as a character string
    };
    for (const EqualityCase& equality : cases)
    {
        AELiteral left(equality.m_kind, tavro_wstring(equality.m_left), false, true);
        AELiteral right(equality.m_kind, tavro_wstring(equality.m_right), false, true);
        EXPECT_EQ(equality.m_isEqual, left.IsEqual(&right)) << equality.m_left << " " << equality.m_right;
        EXPECT_EQ(equality.m_isEqual, left.IsEquivalent(&right)) << equality.m_left << " " << equality.m_right;
    }
    AELiteral number(PS_LT_UNSIGNED_INT, tavro_wstring("1"), false, true);
    AELiteral text(PS_LT_CHAR_STR, tavro_wstring("'1'"), false, true);
    EXPECT_FALSE(number.IsEqual(&text));
    AENull null;
    EXPECT_FALSE(number.IsEqual(&null));
    AutoPtr<AELiteral> copy = CloneNode(number);
    EXPECT_TRUE(copy->IsEqual(&number));
    EXPECT_NE(number.GetMetadata(), copy->GetMetadata());
    EXPECT_EQ(SQL_SMALLINT, copy->GetMetadata()->GetSqlType());
}

TEST(LiteralTest, LogStringsNameTheKind)
{
    EXPECT_EQ("AELiteral: 12; Unsigned Integer Literal",
              AELiteral(PS_LT_UNSIGNED_INT, tavro_wstring("12"), false, true).GetLogString().GetAsUTF8());
    EXPECT_EQ("AELiteral: 12; Signed Integer Literal",
              AELiteral(PS_LT_UNSIGNED_INT, tavro_wstring("12"), false, false).GetLogString().GetAsUTF8());
    EXPECT_EQ("AELiteral: 2020-01-02 03:04:05; Date Time Literal",
              AELiteral(PS_LT_TIMESTAMP, tavro_wstring("'2020-01-02 03:04:05'"), false, true)
                  .GetLogString()
                  .GetAsUTF8());
    EXPECT_EQ("AEIntervalLiteral: 1:30; Hour-Minute Interval",
              AEIntervalLiteral(PS_LT_INTERVAL_HOUR_TO_MINUTE, tavro_wstring("1:30"), 2, 0).GetLogString().GetAsUTF8());
}

// What a reader of a literal's type sees.
std::string TypeText(const Tavro::Support::SqlTypeMetadata& in_type)
{
    return std::to_string(in_type.GetSqlType()) + " " + in_type.GetTypeName().GetAsUTF8() + " p" +
           std::to_string(in_type.GetPrecision()) + " s" + std::to_string(in_type.GetScale()) + " l" +
           std::to_string(in_type.GetLengthOrIntervalPrecision()) + " o" + std::to_string(in_type.GetOctetLength()) +
           (in_type.IsUnsigned() ? " unsigned" : " signed") + " e" + std::to_string(in_type.GetEncoding()) + " c" +
           std::to_string(in_type.GetColumnSize(0u)) + " d" + std::to_string(in_type.GetDisplaySize(0u));
}

TEST(LiteralSharingTest, ALiteralSharingItsMetadataReadsAsOneOwningIt)
{
    const std::vector<std::pair<PSLiteralType, const char*>> texts = {
        {PS_LT_UNSIGNED_INT, "5"},          {PS_LT_UNSIGNED_INT, "70000"},
        {PS_LT_DECIMAL, "2.50"},            {PS_LT_APPROX_NUM, "1.5E3"},
        {PS_LT_CHAR_STR, "'ab'"},           {PS_LT_CHAR_STR, "''"},
        {PS_LT_KEYWORD, "INTEGER"},         {PS_LT_DATE, "'2020-01-02'"},
        {PS_LT_TIME, "'12:30:00.250'"},     {PS_LT_TIMESTAMP, "'2020-01-02 03:04:05.1'"},
        {PS_LT_BINARY, "0x0A1B2C"},         {PS_LT_GUID, "'12345678-9abc-def0-1234-56789abcdef0'"},
    };
    for (const bool isWide : {false, true})
    {
        for (const auto& text : texts)
        {
            AELiteral owning(text.first, tavro_wstring(text.second), isWide, true);
            AELiteralMetadataPool::Scope pool;
            AELiteral sharing(text.first, tavro_wstring(text.second), isWide, true);
            AELiteral alike(text.first, tavro_wstring(text.second), isWide, true);
            EXPECT_EQ(owning.GetLiteralType(), sharing.GetLiteralType()) << text.second;
            EXPECT_EQ(sharing.GetReadOnlyMetadata(), alike.GetReadOnlyMetadata()) << text.second;
            EXPECT_EQ(sharing.GetReadOnlyColumnMetadata(), alike.GetReadOnlyColumnMetadata()) << text.second;
            EXPECT_EQ(TypeText(*owning.GetMetadata()), TypeText(*sharing.GetReadOnlyMetadata())) << text.second;
            EXPECT_EQ(owning.GetColumnSize(), sharing.GetColumnSize()) << text.second;
            EXPECT_EQ(owning.GetCollatingCoercibility(), sharing.GetCollatingCoercibility()) << text.second;
            EXPECT_TRUE(*owning.GetColumnMetadata() == *sharing.GetReadOnlyColumnMetadata()) << text.second;
            // A writable type is a copy of its own, reading the same.
            EXPECT_NE(alike.GetReadOnlyMetadata(), sharing.GetMetadata()) << text.second;
            EXPECT_EQ(TypeText(*owning.GetMetadata()), TypeText(*sharing.GetMetadata())) << text.second;
            EXPECT_TRUE(*owning.GetColumnMetadata() == *sharing.GetColumnMetadata()) << text.second;
        }
    }
}

TEST(LiteralSharingTest, ChangingOneLiteralLeavesTheOthersOfItsKindAsMade)
{
    AELiteralMetadataPool::Scope pool;
    AELiteral retyped(PS_LT_UNSIGNED_INT, tavro_wstring("7"), false, true);
    AELiteral written(PS_LT_UNSIGNED_INT, tavro_wstring("8"), false, true);
    AELiteral untouched(PS_LT_UNSIGNED_INT, tavro_wstring("9"), false, true);
    const std::string madeType = TypeText(*untouched.GetReadOnlyMetadata());

    retyped.UpdateSqlType(SQL_DECIMAL);
    EXPECT_EQ(SQL_DECIMAL, retyped.GetReadOnlyMetadata()->GetSqlType());
    EXPECT_EQ(PS_LT_DECIMAL, retyped.GetLiteralType());

    written.GetMetadata()->SetLengthOrIntervalPrecision(99);
    written.GetColumnMetadata()->m_name = tavro_wstring("named");
    // The writer reads its own changes from then on, through either face.
    EXPECT_EQ(99u, written.GetReadOnlyMetadata()->GetLengthOrIntervalPrecision());
    tavro_wstring name;
    written.GetName(name);
    EXPECT_EQ("named", name.GetAsUTF8());
    EXPECT_EQ("named", written.GetReadOnlyColumnMetadata()->m_name.GetAsUTF8());

    EXPECT_EQ(madeType, TypeText(*untouched.GetReadOnlyMetadata()));
    EXPECT_EQ(PS_LT_UNSIGNED_INT, untouched.GetLiteralType());
    untouched.GetName(name);
    EXPECT_EQ("", name.GetAsUTF8());
    // A retype that cannot be made changes nothing.
    EXPECT_THROW(untouched.UpdateSqlType(SQL_DECIMAL, 3, 2), SEInvalidArgumentException);
    EXPECT_EQ(madeType, TypeText(*untouched.GetReadOnlyMetadata()));
    EXPECT_EQ(PS_LT_UNSIGNED_INT, untouched.GetLiteralType());

    // Retyping back shares again, and a type written earlier no longer hides it.
    written.UpdateSqlType(SQL_DECIMAL);
    written.UpdateSqlType(SQL_SMALLINT);
    EXPECT_EQ(madeType, TypeText(*written.GetReadOnlyMetadata()));
    EXPECT_EQ(untouched.GetReadOnlyMetadata(), written.GetReadOnlyMetadata());
}

TEST(LiteralSharingTest, SharesOutliveThePoolAndCopiesKeepThem)
{
    AutoPtr<AELiteral> literal;
    {
        AELiteralMetadataPool::Scope pool;
        {
            // A nested scope keeps the open pool.
            AELiteralMetadataPool::Scope nested;
            literal.Attach(new AELiteral(PS_LT_CHAR_STR, tavro_wstring("'abc'"), false, true));
        }
        EXPECT_NE(nullptr, AELiteralMetadataPool::Current());
        AELiteral alike(PS_LT_CHAR_STR, tavro_wstring("'xyz'"), false, true);
        EXPECT_EQ(alike.GetReadOnlyMetadata(), literal->GetReadOnlyMetadata());
    }
    EXPECT_EQ(nullptr, AELiteralMetadataPool::Current());
    EXPECT_EQ(3u, literal->GetReadOnlyMetadata()->GetLengthOrIntervalPrecision());
    EXPECT_EQ(3u, literal->GetColumnSize());
    AutoPtr<AELiteral> copy = CloneNode(*literal);
    literal.Attach(nullptr);
    EXPECT_EQ(SQL_CHAR, copy->GetReadOnlyMetadata()->GetSqlType());
    EXPECT_EQ(3u, copy->GetReadOnlyColumnMetadata()->m_charOrBinaryLength);
    // Outside a build a literal owns its metadata.
    AELiteral owning(PS_LT_CHAR_STR, tavro_wstring("'abc'"), false, true);
    EXPECT_EQ(owning.GetMetadata(), owning.GetReadOnlyMetadata());
    EXPECT_EQ(owning.GetColumnMetadata(), owning.GetReadOnlyColumnMetadata());
}

TEST(IntervalLiteralTest, TheKindGivesTheTypeAndTheTextTheIdentity)
{
    AEIntervalLiteral day(PS_LT_INTERVAL_DAY, tavro_wstring("1"), 3, 0);
    EXPECT_EQ(SQL_INTERVAL_DAY, day.GetMetadata()->GetSqlType());
    EXPECT_EQ(3u, day.GetMetadata()->GetLengthOrIntervalPrecision());
    EXPECT_EQ(0, day.GetCollatingCoercibility());
    EXPECT_EQ(&day, day.GetAsIntervalLiteral());
    EXPECT_EQ(day.GetMetadata()->GetColumnSize(0u), day.GetColumnSize());

    AEIntervalLiteral second(PS_LT_INTERVAL_SECOND, tavro_wstring("1.5"), 2, 3);
    EXPECT_EQ(SQL_INTERVAL_SECOND, second.GetMetadata()->GetSqlType());
    EXPECT_EQ(3, second.GetMetadata()->GetPrecision());
    AEIntervalLiteral yearToMonth(PS_LT_INTERVAL_YEAR_TO_MONTH, tavro_wstring("1-2"), 2, 0);
    EXPECT_EQ(SQL_INTERVAL_YEAR_TO_MONTH, yearToMonth.GetMetadata()->GetSqlType());

    EXPECT_FALSE(day.IsEqual(&*CloneNode(AEIntervalLiteral(PS_LT_INTERVAL_DAY, tavro_wstring("01"), 3, 0))));
    EXPECT_TRUE(day.IsEqual(&*CloneNode(AEIntervalLiteral(PS_LT_INTERVAL_DAY, tavro_wstring("1"), 9, 6))));
    EXPECT_FALSE(day.IsEqual(&*CloneNode(AEIntervalLiteral(PS_LT_INTERVAL_HOUR, tavro_wstring("1"), 3, 0))));
    AELiteral one(PS_LT_UNSIGNED_INT, tavro_wstring("1"), false, true);
    EXPECT_FALSE(day.IsEqual(&one));

    AutoPtr<AEIntervalLiteral> copy = CloneNode(day);
    EXPECT_EQ(3u, copy->GetMetadata()->GetLengthOrIntervalPrecision());
    EXPECT_THROW(AEIntervalLiteral(PS_LT_INTERVAL_DAY, tavro_wstring(""), 2, 0), SEInvalidArgumentException);
    EXPECT_THROW(AEIntervalLiteral(PS_LT_DATE, tavro_wstring("1"), 2, 0), SEInvalidArgumentException);
}

TEST(NullAndDefaultTest, NullIsAWideCharacterOfOneAndEveryNullIsEqual)
{
    AENull null;
    EXPECT_TRUE(null.IsNullValue());
    EXPECT_EQ(0, null.GetCollatingCoercibility());
    EXPECT_EQ(0u, null.GetColumnSize());
    Tavro::Support::SqlTypeMetadata* type = null.GetMetadata();
    EXPECT_EQ(SQL_WCHAR, type->GetSqlType());
    EXPECT_EQ(1u, type->GetLengthOrIntervalPrecision());
    EXPECT_EQ(Tavro::Support::EncodingInfo::GetNumBytesInCodeUnit(type->GetEncoding()), type->GetOctetLength());
    EXPECT_EQ(type, null.GetMetadata());
    // A copy makes its own type.
    AutoPtr<AENull> copy = CloneNode(null);
    EXPECT_TRUE(copy->IsNullValue());
    EXPECT_NE(type, copy->GetMetadata());
    EXPECT_EQ(SQL_WCHAR, copy->GetMetadata()->GetSqlType());
    EXPECT_TRUE(null.IsEqual(copy.Get()));
    EXPECT_EQ("AENull", null.GetLogString().GetAsUTF8());
}

TEST(NullAndDefaultTest, DefaultTakesTheTypeOfItsColumn)
{
    AEDefault value;
    EXPECT_EQ(&value, value.GetAsDefault());
    EXPECT_EQ(2, value.GetCollatingCoercibility());
    const std::vector<std::string> raised =
        RaisedParameters<SEInvalidOperationException>([&] { value.GetMetadata(); });
    ASSERT_FALSE(raised.empty());
    EXPECT_EQ("GetMetadata", raised.front());

    AutoPtr<Tavro::Support::SqlTypeMetadata> column =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(SQL_INTEGER);
    value.SetMetadata(column.Get());
    EXPECT_EQ(column.Get(), value.GetMetadata());
    AutoPtr<AEDefault> copy = CloneNode(value);
    EXPECT_EQ(column.Get(), copy->GetMetadata());
    EXPECT_TRUE(AEDefault().IsEqual(copy.Get()));
    EXPECT_FALSE(value.IsNullValue());
}

} // namespace
