// LIKE matching of encoded values through the binary collation.
#include "DSI/DSIBinaryCollation.h"
#include "DSI/ILikeMatcher.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/tavro_wstring.h"

#include "ExceptionTesting.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Tavro::DSI;
using Tavro::Support::AutoPtr;
using Tavro::Support::EncodingType;
using Tavro::Support::ErrorException;
using Tavro::Support::tavro_wstring;

namespace {

// UTF-8 text as bytes of the encoding.
std::string Encode(const std::string& in_utf8, EncodingType in_encoding)
{
    return tavro_wstring(in_utf8.data(), static_cast<int32_t>(in_utf8.size()), Tavro::Support::ENC_UTF_8)
        .GetAsEncodedBytes(in_encoding);
}

AutoPtr<ILikeMatcher> Compile(const std::string& in_pattern, const std::string& in_escape, EncodingType in_encoding)
{
    const std::string pattern = Encode(in_pattern, in_encoding);
    const std::string escape = Encode(in_escape, in_encoding);
    return DSIBinaryCollation().CreateLikeMatcher(
        reinterpret_cast<const unsigned char*>(pattern.data()), static_cast<uint32_t>(pattern.size()),
        reinterpret_cast<const unsigned char*>(escape.data()), static_cast<uint32_t>(escape.size()), in_encoding);
}

bool Matches(const ILikeMatcher& in_matcher, const std::string& in_value, EncodingType in_encoding)
{
    const std::string value = Encode(in_value, in_encoding);
    return in_matcher.Match(value.data(), static_cast<uint32_t>(value.size()));
}

struct LikeCase
{
    const char* m_value;
    const char* m_pattern;
    const char* m_escape;
    bool m_matches;
};

// Values and patterns as UTF-8 text; each case holds in every encoding.
const LikeCase CASES[] = {
    {"abc", "ab_", "", true},
    {"abc", "a%", "", true},
    {"abc", "%c", "", true},
    {"abc", "%", "", true},
    {"abc", "abc", "", true},
    {"abc  ", "abc", "", true},
    {"abc", "ab", "", false},
    {"abc", "abc_", "", false},
    {"ABC", "abc", "", false},
    {"   ", "", "", true},
    {"", "", "", true},
    {"", "_", "", false},
    {"", "%", "", true},
    {"aab", "%a_", "", true},
    {"aacb", "%a_b%c%", "", false},
    {"xabzbxc", "%a%b_c", "", true},
    {"a%b", "a!%b", "!", true},
    {"axb", "a!%b", "!", false},
    {"a_b", "a!_b", "!", true},
    {"axb", "a!_b", "!", false},
    {"a!b", "a!!b", "!", true},
    {"a!!b", "a!!b", "!", false},
    {"a!%b", "a!!!%b", "!", true},
    {"a!xb", "a!!!%b", "!", false},
    {"a!b", "a!!%b", "!", true},
    {"a!xyzb", "a!!%b", "!", true},
    {"ax!b", "a!!%b", "!", false},
    {"ab  ", "ab", "", true},
    {"ab  ", "%b", "", true},
    {"ab  ", "ab_", "", true},
    {"ab", "ab ", "", false},
    {"ab\t", "ab ", "", false},
    {"x", "%_", "", true},
    {"x", "_%", "", true},
    {"", "%_", "", false},
    {"", "_%", "", false},
    {"yxzx", "%%x", "", true},
    {"yxz", "%%x", "", false},
    {"abab ", "%ab_", "", true},
    {"a a", "%a", "", true},
    {"ab%", "%!%", "!", true},
    {"ab", "%!%", "!", false},
    {"a_c", "a__c", "", false},
    {"abbc", "a__c", "", true},
};

const EncodingType ENCODINGS[] = {Tavro::Support::ENC_UTF_8, Tavro::Support::ENC_UTF_16LE,
                                  Tavro::Support::ENC_UTF_32LE};

TEST(LikeMatcher, CasesHoldInEveryEncoding)
{
    for (EncodingType encoding : ENCODINGS)
    {
        for (const LikeCase& c : CASES)
        {
            AutoPtr<ILikeMatcher> matcher = Compile(c.m_pattern, c.m_escape, encoding);
            EXPECT_EQ(c.m_matches, Matches(*matcher, c.m_value, encoding))
                << "value \"" << c.m_value << "\" pattern \"" << c.m_pattern << "\" escape \"" << c.m_escape
                << "\" encoding " << encoding;
        }
    }
}

// "_" stands for one character in UTF-8 (é is two bytes, 日 three, U+1F600
// four; a combining mark is a character of its own) and for one code unit in
// the wide encodings: U+1F600 is two UTF-16 units and one UTF-32 unit.
TEST(LikeMatcher, UnderscoreIsOneCharacterOrWideCodeUnit)
{
    const std::string eAcute = "\xC3\xA9";
    const std::string sharpS = "\xC3\x9F";
    const std::string nihongo = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    const std::string smiley = "\xF0\x9F\x98\x80";
    const std::string combinedE = "e\xCC\x81";
    struct UnitCase
    {
        EncodingType m_encoding;
        std::string m_value;
        const char* m_pattern;
        bool m_matches;
    } cases[] = {
        {Tavro::Support::ENC_UTF_8, "x" + eAcute, "x_", true},
        {Tavro::Support::ENC_UTF_8, "x" + eAcute, "x__", false},
        {Tavro::Support::ENC_UTF_8, eAcute, "_", true},
        {Tavro::Support::ENC_UTF_8, sharpS + "x", "_x", true},
        {Tavro::Support::ENC_UTF_8, nihongo, "___", true},
        {Tavro::Support::ENC_UTF_8, nihongo, "__", false},
        {Tavro::Support::ENC_UTF_8, nihongo, "_\xE6\x9C\xAC_", true},
        {Tavro::Support::ENC_UTF_8, nihongo, "%_\xE8\xAA\x9E", true},
        {Tavro::Support::ENC_UTF_8, smiley, "_", true},
        {Tavro::Support::ENC_UTF_8, smiley + "  ", "_", true},
        {Tavro::Support::ENC_UTF_8, "a" + smiley + "b", "a_b", true},
        {Tavro::Support::ENC_UTF_8, combinedE, "__", true},
        {Tavro::Support::ENC_UTF_8, combinedE, "_", false},
        {Tavro::Support::ENC_UTF_16LE, "x" + eAcute, "x_", true},
        {Tavro::Support::ENC_UTF_16LE, "x" + smiley, "x__", true},
        {Tavro::Support::ENC_UTF_16LE, "x" + smiley, "x_", false},
        {Tavro::Support::ENC_UTF_32LE, "x" + smiley, "x_", true},
        {Tavro::Support::ENC_LATIN1, "x" + eAcute, "x_", true},
    };
    for (const UnitCase& c : cases)
    {
        EXPECT_EQ(c.m_matches, Matches(*Compile(c.m_pattern, "", c.m_encoding), c.m_value, c.m_encoding))
            << "pattern \"" << c.m_pattern << "\" encoding " << c.m_encoding;
    }
}

// A literal found at an offset inside a code unit is no match: the bytes of
// "A" in UTF-16LE (41 00) straddle U+4120 U+4100, and those in UTF-32LE
// (41 00 00 00) straddle U+4142 U+0100.
TEST(LikeMatcher, LiteralsMatchOnlyOnCodeUnitBoundaries)
{
    const std::string utf16 = Encode("\xE4\x84\xA0\xE4\x84\x80", Tavro::Support::ENC_UTF_16LE);
    ASSERT_EQ(std::string("\x20\x41\x00\x41", 4), utf16);
    const std::string utf32 = Encode("\xE4\x85\x82\xC4\x80", Tavro::Support::ENC_UTF_32LE);
    ASSERT_EQ(std::string("\x42\x41\x00\x00\x00\x01\x00\x00", 8), utf32);

    for (const char* pattern : {"%A%", "%A", "_A%"})
    {
        AutoPtr<ILikeMatcher> matcher16 = Compile(pattern, "", Tavro::Support::ENC_UTF_16LE);
        EXPECT_FALSE(matcher16->Match(utf16.data(), static_cast<uint32_t>(utf16.size()))) << pattern;
        AutoPtr<ILikeMatcher> matcher32 = Compile(pattern, "", Tavro::Support::ENC_UTF_32LE);
        EXPECT_FALSE(matcher32->Match(utf32.data(), static_cast<uint32_t>(utf32.size()))) << pattern;
    }
    // The same letter on a boundary is found.
    EXPECT_TRUE(Matches(*Compile("%A%", "", Tavro::Support::ENC_UTF_16LE), "\xE4\x84\xA0" "A", 
                        Tavro::Support::ENC_UTF_16LE));
}

TEST(LikeMatcher, MisusedEscapesAreRefusedWhileCompiling)
{
    struct ErrorCase
    {
        const char* m_pattern;
        const char* m_escape;
        const char* m_key;
        Tavro::Support::DiagState m_state;
    } cases[] = {
        {"a", "!!", "InvalidEscapeChar", Tavro::Support::DIAG_INVALID_ESC_CHAR},
        {"a", "%", "InvalidEscapeChar", Tavro::Support::DIAG_INVALID_ESC_CHAR},
        {"a", "_", "InvalidEscapeChar", Tavro::Support::DIAG_INVALID_ESC_CHAR},
        {"a!b", "!", "InvalidEscapeSequence", Tavro::Support::DIAG_INVALID_ESC_SQNCE},
        {"a!", "!", "InvalidEscapeSequence", Tavro::Support::DIAG_INVALID_ESC_SQNCE},
    };
    for (EncodingType encoding : ENCODINGS)
    {
        for (const ErrorCase& c : cases)
        {
            try
            {
                Compile(c.m_pattern, c.m_escape, encoding);
                ADD_FAILURE() << "no error for pattern \"" << c.m_pattern << "\" escape \"" << c.m_escape << "\"";
            }
            catch (const ErrorException& e)
            {
                EXPECT_EQ(c.m_key, e.GetMessageKeyOrText().GetAsUTF8()) << c.m_pattern << " " << c.m_escape;
                EXPECT_EQ(c.m_state, e.GetStateKey());
                EXPECT_EQ(Tavro::Support::DSI_ERROR, e.GetComponentId());
            }
        }
    }
}

TEST(LikeMatcher, InvalidEscapeCharNamesTheEscape)
{
    try
    {
        Compile("a", "!!", Tavro::Support::ENC_UTF_16LE);
        FAIL() << "no error";
    }
    catch (const ErrorException& e)
    {
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ("!!", e.GetMessageParams()[0].GetAsUTF8());
    }
}

// The definition the matcher must agree with: after some blanks at the end
// of the value are set aside, "%" takes any run of units, "_" one unit and
// every other unit (an escaped one included) itself.
struct PatternUnit
{
    enum Kind
    {
        ANY_RUN,
        ANY_ONE,
        LITERAL
    } m_kind;
    char m_literal;
};

std::vector<PatternUnit> ReadPattern(const std::string& in_pattern, char in_escape)
{
    std::vector<PatternUnit> units;
    for (size_t i = 0; i < in_pattern.size(); ++i)
    {
        const char c = in_pattern[i];
        if (('\0' != in_escape) && (in_escape == c))
        {
            units.push_back(PatternUnit{PatternUnit::LITERAL, in_pattern[++i]});
        }
        else if ('%' == c || '_' == c)
        {
            units.push_back(PatternUnit{('%' == c) ? PatternUnit::ANY_RUN : PatternUnit::ANY_ONE, c});
        }
        else
        {
            units.push_back(PatternUnit{PatternUnit::LITERAL, c});
        }
    }
    return units;
}

bool MatchesExactly(const std::string& in_value, const std::vector<PatternUnit>& in_units)
{
    // reachable[j]: the first j units of the pattern can take the value so far.
    std::vector<bool> reachable(in_units.size() + 1, false);
    reachable[0] = true;
    for (size_t j = 0; j < in_units.size() && PatternUnit::ANY_RUN == in_units[j].m_kind; ++j)
    {
        reachable[j + 1] = true;
    }
    for (char c : in_value)
    {
        std::vector<bool> next(in_units.size() + 1, false);
        for (size_t j = 0; j < in_units.size(); ++j)
        {
            const PatternUnit& unit = in_units[j];
            if (PatternUnit::ANY_RUN == unit.m_kind)
            {
                next[j + 1] = next[j + 1] || reachable[j + 1] || next[j];
            }
            else if (reachable[j] && ((PatternUnit::ANY_ONE == unit.m_kind) || (unit.m_literal == c)))
            {
                next[j + 1] = true;
            }
        }
        reachable.swap(next);
    }
    return reachable.back();
}

bool ReferenceMatch(std::string in_value, const std::string& in_pattern, char in_escape)
{
    const std::vector<PatternUnit> units = ReadPattern(in_pattern, in_escape);
    for (;;)
    {
        if (MatchesExactly(in_value, units))
        {
            return true;
        }
        if (in_value.empty() || ' ' != in_value.back())
        {
            return false;
        }
        in_value.pop_back();
    }
}

// Random values and well-formed patterns, where a wrong choice of which "%"
// to extend or a wrong trailing-blank rule would show.
TEST(LikeMatcher, AgreesWithTheDefinitionOnRandomInputs)
{
    std::mt19937 random(20261218);
    const std::string valueAlphabet = "aab _%!";
    const std::string patternAlphabet = "aab _%%_!";
    const auto randomString = [&](const std::string& in_alphabet, size_t in_maxLength) {
        std::string text(random() % (in_maxLength + 1), ' ');
        for (char& c : text)
        {
            c = in_alphabet[random() % in_alphabet.size()];
        }
        return text;
    };
    for (int i = 0; i < 6000; ++i)
    {
        const std::string value = randomString(valueAlphabet, 10);
        std::string pattern = randomString(patternAlphabet, 8);
        const bool withEscape = (0 == i % 2);
        if (withEscape)
        {
            // Every "!" protects the unit after it, which must be a wildcard or "!".
            for (size_t k = 0; k < pattern.size(); ++k)
            {
                if ('!' == pattern[k])
                {
                    const char protectedUnit = "%_!"[random() % 3];
                    pattern.insert(k + 1, 1, protectedUnit);
                    ++k;
                }
            }
        }
        const EncodingType encoding = ENCODINGS[i % 3];
        const bool expected = ReferenceMatch(value, pattern, withEscape ? '!' : '\0');
        ASSERT_EQ(expected, Matches(*Compile(pattern, withEscape ? "!" : "", encoding), value, encoding))
            << "value \"" << value << "\" pattern \"" << pattern << "\" escape " << (withEscape ? "!" : "none")
            << " encoding " << encoding;
    }
}

// One matcher serves any number of values.
TEST(LikeMatcher, MatcherIsReusable)
{
    AutoPtr<ILikeMatcher> matcher = Compile("ORD%_20__", "", Tavro::Support::ENC_UTF_16LE);
    EXPECT_TRUE(Matches(*matcher, "ORDERS_2024", Tavro::Support::ENC_UTF_16LE));
    EXPECT_FALSE(Matches(*matcher, "ORDERS_1999", Tavro::Support::ENC_UTF_16LE));
    EXPECT_TRUE(Matches(*matcher, "ORDX2026", Tavro::Support::ENC_UTF_16LE));
    EXPECT_FALSE(Matches(*matcher, "orders_2024", Tavro::Support::ENC_UTF_16LE));
}

} // namespace
