// Letter case of names: ASCII folds by ASCII, other letters by Unicode's
// simple case mapping, the same under every process locale. The second run
// (name_case.cmake) is under LC_ALL=tr_TR.UTF-8, where ICU's own default case
// mapping turns 'i' into U+0130.
#include "Support/NameCase.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/tavro_wstring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace Tavro::Support;

namespace {

std::string Upper(const char* in_utf8)
{
    tavro_wstring name(in_utf8, static_cast<int32_t>(std::strlen(in_utf8)), ENC_UTF_8);
    return NameToUpper(name).GetAsUTF8();
}

std::string Lower(const char* in_utf8)
{
    tavro_wstring name(in_utf8, static_cast<int32_t>(std::strlen(in_utf8)), ENC_UTF_8);
    return NameToLower(name).GetAsUTF8();
}

} // namespace

TEST(NameCase, NamesFoldByAsciiAndSimpleUnicodeRules)
{
    const struct
    {
        const char* name;
        const char* upper;
        const char* lower;
    } cases[] = {
        {"invoices", "INVOICES", "invoices"},
        {"INVOICES", "INVOICES", "invoices"},
        {"Sin_1", "SIN_1", "sin_1"},
        // Dotless and dotted I keep one character each.
        {"\xC4\xB1", "I", "\xC4\xB1"},
        {"\xC4\xB0", "\xC4\xB0", "i"},
        // Simple mapping: a sharp s stays one letter; accents map.
        {"stra\xC3\x9F" "e", "STRA\xC3\x9F" "E", "stra\xC3\x9F" "e"},
        {"\xC3\xA4\xC3\x96", "\xC3\x84\xC3\x96", "\xC3\xA4\xC3\xB6"},
        // Outside the basic plane: DESERET capital and small long I.
        {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
        {"", "", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.upper, Upper(c.name)) << c.name;
        EXPECT_EQ(c.lower, Lower(c.name)) << c.name;
    }
    tavro_wstring null;
    EXPECT_TRUE(NameToUpper(null).IsNull());
}

TEST(NameCase, AsciiComparisonIgnoresOnlyAsciiCase)
{
    const struct
    {
        const char* left;
        const char* right;
        int sign;
    } cases[] = {
        {"AuthMech", "AUTHMECH", 0}, {"uid", "UID", 0},  {"a", "B", -1},     {"B", "a", 1},
        {"ab", "AB_", -1},           {"", "", 0},        {"_", "a", -1},     {"\xC4\xB0", "i", 1},
    };
    for (const auto& c : cases)
    {
        const int result = AsciiCompareNoCase(c.left, c.right);
        EXPECT_EQ(c.sign, (result > 0) - (result < 0)) << c.left << " vs " << c.right;
        EXPECT_EQ(c.sign == 0, AsciiEqualNoCase(c.left, c.right)) << c.left << " vs " << c.right;
    }
    EXPECT_EQ(0, AsciiCompareNoCaseN("SQLExecDirect", "sqlx", 3));
    EXPECT_GT(0, AsciiCompareNoCaseN("SQ", "sql", 3));
    EXPECT_TRUE(AsciiStartsWithNoCase("Http-Header", "HTTP-"));
    EXPECT_FALSE(AsciiStartsWithNoCase("Htt", "HTTP-"));
    std::string text = "Mixed i I";
    StrToUpper(text);
    EXPECT_EQ("MIXED I I", text);
    StrToLower(text);
    EXPECT_EQ("mixed i i", text);
}

// LC_ALL=tr_TR.UTF-8: ICU's default mapping is Turkic here, the names' not.
TEST(NameCaseUnderTurkishLocale, NamesFoldAsEverywhere)
{
    ASSERT_STREQ("tr_TR.UTF-8", std::getenv("LC_ALL"));
    tavro_wstring icu(L"invoices");
    ASSERT_EQ("\xC4\xB0NVO\xC4\xB0" "CES", icu.ToUpper().GetAsUTF8()) << "ICU's default locale is not Turkic here";
    EXPECT_EQ("INVOICES", Upper("invoices"));
    EXPECT_EQ("invoices", Lower("INVOICES"));
    EXPECT_TRUE(AsciiEqualNoCase("ID", "id"));
    std::string text = "sin";
    StrToUpper(text);
    EXPECT_EQ("SIN", text);
}
