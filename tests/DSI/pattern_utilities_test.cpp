#include "DSI/DSIPatternUtilities.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using Tavro::DSI::DSIPatternUtilities;

namespace {

// The plain backtracking definition of the search-pattern rules, kept here as
// the oracle the linear-space matcher must agree with on every input.
bool ReferenceLike(const char* in_text, const char* in_pattern, char in_escape)
{
    for (;;)
    {
        if ('\0' == *in_pattern)
        {
            while (' ' == *in_text)
            {
                ++in_text;
            }
            return '\0' == *in_text;
        }
        if ('\0' == *in_text)
        {
            while ('%' == *in_pattern)
            {
                ++in_pattern;
            }
            return '\0' == *in_pattern;
        }
        if (('\0' != in_escape) && (in_escape == *in_pattern))
        {
            const char next = in_pattern[1];
            if (('%' == next) || ('_' == next) || (in_escape == next))
            {
                if (next != *in_text)
                {
                    return false;
                }
                in_pattern += 2;
            }
            else
            {
                if (in_escape != *in_text)
                {
                    return false;
                }
                ++in_pattern;
            }
            ++in_text;
            continue;
        }
        if ('%' == *in_pattern)
        {
            while ('%' == *in_pattern)
            {
                ++in_pattern;
            }
            if ('\0' == *in_pattern)
            {
                return true;
            }
            for (; '\0' != *in_text; ++in_text)
            {
                if (ReferenceLike(in_text, in_pattern, in_escape))
                {
                    return true;
                }
            }
            return false;
        }
        if (('_' != *in_pattern) && (*in_pattern != *in_text))
        {
            return false;
        }
        ++in_pattern;
        ++in_text;
    }
}

struct LikeCase
{
    const char* text;
    const char* pattern;
    const char* escape;
    bool expected;
};

const LikeCase LIKE_CASES[] = {
    {"abc  ", "abc", nullptr, true},  // trailing blanks of the text are ignored
    {"abc", "abc  ", nullptr, false}, // but not those of the pattern
    {"ab", "ab%%%", nullptr, true},
    {"", "%", nullptr, true},
    {"", "_", nullptr, false},
    {"", "", nullptr, true},
    {"   ", "", nullptr, true},
    {"a b", "a", nullptr, false},
    {"a_c", "a\\_c", "\\", true},
    {"abc", "a\\_c", "\\", false},
    {"a\\c", "a\\\\c", "\\", true},
    {"a\\x", "a\\x", "\\", true}, // escape before an ordinary character stands for itself
    {"ax", "a\\x", "\\", false},
    {"a%", "a\\%", "\\", true},
    {"ab", "a\\%", "\\", false},
    {"a\\", "a\\", "\\", true},     // escape at the end of the pattern is literal
    {"ABC", "abc", nullptr, false}, // case-sensitive
    {"abc", "a_c", nullptr, true},
    {"abc", "a%", nullptr, true},
    {"abc", "%c", nullptr, true},
    {"abc", "%b%", nullptr, true},
    {"abc", "%d%", nullptr, false},
    {"abc", "a%c%", nullptr, true},
    {"a_c", "a\\_c", "", false}, // an empty escape string is no escape
    {"ab", "a|b", "|", false},
    {"a%b", "a|%b", "|", true},
    {"aXb", "a%b", "%", false}, // an escape of '%' takes away the wildcard
    {"a%b", "a%%b", "%", true},
    {"orders_2024", "orders\\_%", "\\", true},
    {"orders2024", "orders\\_%", "\\", false},
};

TEST(DSIPatternUtilities, LikeCompareTable)
{
    for (const LikeCase& c : LIKE_CASES)
    {
        EXPECT_EQ(c.expected, DSIPatternUtilities::LikeCompare(c.text, c.pattern, c.escape))
            << "text \"" << c.text << "\" pattern \"" << c.pattern << "\"";
    }
}

// Every text and pattern up to a few characters over an alphabet holding the
// wildcards, the escape character, a blank and two letters.
void AllStrings(const std::string& in_alphabet, size_t in_maxLength, std::vector<std::string>& out_strings)
{
    out_strings.assign(1, std::string());
    for (size_t start = 0; start < out_strings.size(); ++start)
    {
        if (out_strings[start].size() == in_maxLength)
        {
            continue;
        }
        for (char c : in_alphabet)
        {
            out_strings.push_back(out_strings[start] + c);
        }
    }
}

TEST(DSIPatternUtilities, LikeCompareAgreesWithBacktrackingDefinition)
{
    std::vector<std::string> texts;
    std::vector<std::string> patterns;
    AllStrings("ab \\%_", 3, texts);
    AllStrings("ab \\%_", 4, patterns);
    const char* escapes[] = {nullptr, "\\", "%"};
    size_t mismatches = 0;
    for (const char* escape : escapes)
    {
        const char escapeChar = escape ? escape[0] : '\0';
        for (const std::string& text : texts)
        {
            for (const std::string& pattern : patterns)
            {
                const bool expected = ReferenceLike(text.c_str(), pattern.c_str(), escapeChar);
                if (expected != DSIPatternUtilities::LikeCompare(text.c_str(), pattern.c_str(), escape))
                {
                    ADD_FAILURE() << "text \"" << text << "\" pattern \"" << pattern << "\" escape "
                                  << (escape ? escape : "none");
                    if (++mismatches > 20)
                    {
                        return;
                    }
                }
            }
        }
    }
}

// Longer random texts and patterns, where a wrong choice of which '%' to
// extend would show.
TEST(DSIPatternUtilities, LikeCompareAgreesOnLongerRandomInputs)
{
    std::mt19937 random(20261217);
    const std::string textAlphabet = "aab  _%\\";
    const std::string patternAlphabet = "aab _%%\\";
    const auto randomString = [&](const std::string& in_alphabet, size_t in_maxLength) {
        std::string text(random() % (in_maxLength + 1), ' ');
        for (char& c : text)
        {
            c = in_alphabet[random() % in_alphabet.size()];
        }
        return text;
    };
    for (int i = 0; i < 20000; ++i)
    {
        const std::string text = randomString(textAlphabet, 12);
        const std::string pattern = randomString(patternAlphabet, 9);
        const char* escape = (0 == i % 2) ? "\\" : nullptr;
        ASSERT_EQ(ReferenceLike(text.c_str(), pattern.c_str(), escape ? escape[0] : '\0'),
                  DSIPatternUtilities::LikeCompare(text.c_str(), pattern.c_str(), escape))
            << "text \"" << text << "\" pattern \"" << pattern << "\"";
    }
}

// Trying every way to share the text among many '%' that almost match takes
// exponential time; this would not finish within the test time-out then.
TEST(DSIPatternUtilities, LikeCompareOnPathologicalPatternCompletes)
{
    const std::string text(4000, 'a');
    std::string pattern;
    for (int i = 0; i < 60; ++i)
    {
        pattern += "%a";
    }
    EXPECT_FALSE(DSIPatternUtilities::LikeCompare(text.c_str(), (pattern + "%b").c_str(), nullptr));
    EXPECT_TRUE(DSIPatternUtilities::LikeCompare(text.c_str(), (pattern + "%").c_str(), nullptr));
    EXPECT_TRUE(DSIPatternUtilities::LikeCompare((text + "b  ").c_str(), (pattern + "%b").c_str(), nullptr));
}

} // namespace
