// The lexer over statement text: tokens, their texts and columns, and the
// refusals it raises while it reads.
#include "PSFlexScannerDecl.h"
#include "SQLEngine/Parser/PSLexer.h"
#include "SQLEngine/Parser/PSLimitChecker.h"
#include "SQLEngine/Parser/PSParseTreeBuilder.h"
#include "parser_testing.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using ParserTesting::LimitConnection;
using ParserTesting::RaisedBy;
using Tavro::Support::tavro_wstring;

// One scanned token, expected or actual. Columns are those of the source text, both ends included,
// and the first character of the input has column 2. Tokens of a single character, such as '[',
// use that character as their code.
struct Token
{
    int m_code;
    const char* m_text; // null for tokens without text
    int m_first;
    int m_last;

    // Compares the characters, not the pointers, since expected texts are literals and actual ones
    // are copies. A null pointer is replaced first because a std::string cannot be built from it;
    // a token without text therefore differs from one with an empty text.
    bool operator==(const Token& in_other) const
    {
        const std::string text = m_text ? m_text : "(none)";
        const std::string otherText = in_other.m_text ? in_other.m_text : "(none)";
        return (m_code == in_other.m_code) && (text == otherText) && (m_first == in_other.m_first) &&
               (m_last == in_other.m_last);
    }
};

// Googletest finds this function through the namespace of Token and uses it to print both lists
// when they differ.
void PrintTo(const Token& in_token, std::ostream* out_stream)
{
    *out_stream << "{" << in_token.m_code << ", " << (in_token.m_text ? in_token.m_text : "(none)") << ", "
                << in_token.m_first << ", " << in_token.m_last << "}";
}

// Owns the texts the tokens point into for as long as the test compares.
class Scan
{
public:
    // The length is passed along so that the text is not cut at a NUL byte, which one of the tests
    // puts in the middle of its input.
    Scan(const std::string& in_text, bool in_parseVendorStrings = true)
        : m_checker(&m_connection, in_parseVendorStrings, false),
          m_builder(m_connection, m_checker, tavro_wstring(in_text.c_str(), static_cast<int32_t>(in_text.size()),
                                                           Tavro::Support::ENC_UTF_8))
    {
        m_builder.GetLexer().SetStringToParse(in_text);
    }

    // Every token up to the end of the input, the end's code last.
    std::vector<Token> All(int* out_endCode = nullptr)
    {
        std::vector<Token> tokens;
        // Handed to every call, so it has to live outside the loop: the columns run on from token
        // to token.
        PSBISONLTYPE location{1, 1, 1, 1};
        for (;;)
        {
            PSBISONSTYPE value;
            // Keywords such as SELECT leave the text unset. Without this reset the check after the
            // call would read an uninitialized pointer.
            value.text = nullptr;
            const int code = PSFlexlex(&value, &location, m_builder.GetLexer().GetScanner(), &m_builder, &m_checker);
            // Zero is the plain end of the input. A negative code ends it as well, and the caller
            // can tell the two apart through out_endCode.
            if (code <= 0)
            {
                if (out_endCode)
                {
                    *out_endCode = code;
                }
                return tokens;
            }
            tokens.push_back({code, value.text ? Keep(value.text) : nullptr, location.first_column,
                              location.last_column});
        }
    }

private:
    // Copies the text, so that it does not depend on what the scanner does with its own on the
    // next call. The returned pointer lives as long as this Scan, which therefore has to outlast
    // the tokens.
    const char* Keep(const char* in_text)
    {
        m_texts.emplace_back(in_text);
        return m_texts.back().c_str();
    }

    // The order of these members matters: the checker is built with the connection's address, and
    // the builder with both, so each must exist before the next. They are destroyed in reverse.
    LimitConnection m_connection;
    PSLimitChecker m_checker;
    PSParseTreeBuilder m_builder;
    // Short strings usually keep their characters inside the string object, so a vector that grew
    // would leave earlier pointers dangling.
    std::deque<std::string> m_texts; // grows without moving the kept texts
};

struct LexerCase
{
    const char* m_text;
    std::vector<Token> m_tokens;
};

// Texts are not always the source as written. String literals keep their outer quotes and quoted
// names lose theirs, while a doubled closing quote is halved in both: [a]]b] gives a]b, yet covers
// columns 2 to 7. Most keywords have no text, but count and sql_tsi_day keep theirs as typed.
TEST(LexerTest, TokensTextsAndColumns)
{
    const std::vector<LexerCase> cases = {
        {"select SELECT Select Select1",
         {{T_SELECT, nullptr, 2, 7}, {T_SELECT, nullptr, 9, 14}, {T_SELECT, nullptr, 16, 21},
          {T_IDENTIFIER, "Select1", 23, 29}}},
        {"NOT   LIKE x", {{T_NOTLIKE, nullptr, 2, 11}, {T_IDENTIFIER, "x", 13, 13}}},
        {"NOT\nLIKE", {{T_NOTLIKE, nullptr, 2, 9}}},
        {"NOT LIKEWISE", {{T_NOTLIKE, nullptr, 2, 9}, {T_IDENTIFIER, "WISE", 10, 13}}},
        {"'a''b' ''", {{T_CHAR_STR_LIT, "'a'b'", 2, 7}, {T_CHAR_STR_LIT, "''", 9, 10}}},
        {"9223372036854775807", {{T_USINT_LIT, "9223372036854775807", 2, 20}}},
        {"9223372036854775808", {{T_DECNUM_LIT, "9223372036854775808", 2, 20}}},
        {"00000000000000000001", {{T_DECNUM_LIT, "00000000000000000001", 2, 21}}},
        {".5 5. 5e3 .5E-3 0x 0x1G",
         {{T_DECNUM_LIT, ".5", 2, 3},
          {T_DECNUM_LIT, "5.", 5, 6},
          {T_APPROX_NUM_LIT, "5e3", 8, 10},
          {T_APPROX_NUM_LIT, ".5E-3", 12, 16},
          {T_HEX_LIT, "0x", 18, 19},
          {T_HEX_LIT, "0x1", 21, 23},
          {T_IDENTIFIER, "G", 24, 24}}},
        {"sql_tsi_day SQL_TSI_DAY1", {{T_TSIDATATYPE, "sql_tsi_day", 2, 12}, {T_IDENTIFIER, "SQL_TSI_DAY1", 14, 25}}},
        {"[a]]b] \"x\"\"y\" `p``q`",
         {{T_QIDENTIFIER, "a]b", 2, 7}, {T_QIDENTIFIER, "x\"y", 9, 14}, {T_QIDENTIFIER, "p`q", 16, 21}}},
        {"1 -- comment", {{T_USINT_LIT, "1", 2, 2}}},
        {"1 /* open", {{T_USINT_LIT, "1", 2, 2}}},
        {"1 /* c */ 2 ## d\n3", {{T_USINT_LIT, "1", 2, 2}, {T_USINT_LIT, "2", 5, 5}, {T_USINT_LIT, "3", 7, 7}}},
        {"@ || | !", {{T_INVALID_CHAR, nullptr, 2, 2}, {T_CONCAT, nullptr, 4, 5}, {T_INVALID_CHAR, nullptr, 7, 7},
                      {T_INVALID_CHAR, nullptr, 9, 9}}},
        // A temporary table's name: one "#" and a word, never a keyword;
        // "##" still opens a comment and a lone "#" is no name.
        {"#t #Select #9a # x ##t\n1",
         {{T_IDENTIFIER, "#t", 2, 3}, {T_IDENTIFIER, "#Select", 5, 11}, {T_IDENTIFIER, "#9a", 13, 15},
          {T_INVALID_CHAR, nullptr, 17, 17}, {T_IDENTIFIER, "x", 19, 19}, {T_USINT_LIT, "1", 21, 21}}},
        {"\x8D", {{T_IDENTIFIER, "\x8D", 2, 2}}},
        {"a\x8D \x8D\x8D" "b", {{T_IDENTIFIER, "a\x8D", 2, 3}, {T_IDENTIFIER, "b", 7, 7}}},
        {"SVBEGIN SVEND --(* *)--",
         {{T_SVBEGIN, nullptr, 2, 8}, {T_SVEND, nullptr, 10, 14}, {T_SVBEGIN, nullptr, 16, 19},
          {T_SVEND, nullptr, 21, 24}}},
        {"d t ts oj guid FN",
         {{T_IDENTIFIER, "d", 2, 2}, {T_IDENTIFIER, "t", 4, 4}, {T_IDENTIFIER, "ts", 6, 7},
          {T_IDENTIFIER, "oj", 9, 10}, {T_IDENTIFIER, "guid", 12, 15}, {T_FN, nullptr, 17, 18}}},
        // ODBC's LIKE escape clause opens as one token; a longer word after
        // the brace does not.
        {"{escape '!'} { ESCAPE} {escaped",
         {{T_ESCAPE_BRACE, nullptr, 2, 8}, {T_CHAR_STR_LIT, "'!'", 10, 12}, {'}', nullptr, 13, 13},
          {T_ESCAPE_BRACE, nullptr, 15, 22}, {'}', nullptr, 23, 23}, {'{', nullptr, 25, 25},
          {T_IDENTIFIER, "escaped", 26, 32}}},
        {"count <> != <= ? ;",
         {{T_COUNT, "count", 2, 6}, {T_NE, nullptr, 8, 9}, {T_NE, nullptr, 11, 12}, {T_LE, nullptr, 14, 15},
          {'?', nullptr, 17, 17}, {T_SEMICOLON, nullptr, 19, 19}}},
        {"' ` \" [", {{T_INVALID_CHAR, nullptr, 2, 2}, {T_INVALID_CHAR, nullptr, 4, 4}, {'"', nullptr, 6, 6},
                      {'[', nullptr, 8, 8}}},
    };
    for (const LexerCase& testCase : cases)
    {
        // A new scanner for each case, named so that the texts live until the comparison and its
        // message are done.
        Scan scan(testCase.m_text);
        EXPECT_EQ(testCase.m_tokens, scan.All()) << testCase.m_text;
    }
}

// A bracket written straight after a name, a literal or a closing
// parenthesis opens a subscript and is scanned alone; after a blank, a
// keyword, a point or punctuation it opens a bracketed name.
TEST(LexerTest, ABracketAfterAnOperandIsNoName)
{
    // What stands directly before the bracket decides: "arr[1]" gives a lone '[' at column 5,
    // while "arr [x]" gives the quoted name x. The closing quote of a name counts as an operand,
    // so [c][0] is a name and then a subscript. The word year does too, although it has a token of
    // its own, whereas SELECT[s] opens a name.
    const std::vector<LexerCase> cases = {
        {"arr[1]", {{T_IDENTIFIER, "arr", 2, 4}, {'[', nullptr, 5, 5}, {T_USINT_LIT, "1", 6, 6}, {']', nullptr, 7, 7}}},
        {"m['k']", {{T_IDENTIFIER, "m", 2, 2}, {'[', nullptr, 3, 3}, {T_CHAR_STR_LIT, "'k'", 4, 6}, {']', nullptr, 7, 7}}},
        {"f(x)[0]",
         {{T_IDENTIFIER, "f", 2, 2}, {'(', nullptr, 3, 3}, {T_IDENTIFIER, "x", 4, 4}, {')', nullptr, 5, 5},
          {'[', nullptr, 6, 6}, {T_USINT_LIT, "0", 7, 7}, {']', nullptr, 8, 8}}},
        {"`a`[0] \"b\"[0] [c][0] 's'[0] 1.5[0] t.arr[0] year[0]",
         {{T_QIDENTIFIER, "a", 2, 4}, {'[', nullptr, 5, 5}, {T_USINT_LIT, "0", 6, 6}, {']', nullptr, 7, 7},
          {T_QIDENTIFIER, "b", 9, 11}, {'[', nullptr, 12, 12}, {T_USINT_LIT, "0", 13, 13}, {']', nullptr, 14, 14},
          {T_QIDENTIFIER, "c", 16, 18}, {'[', nullptr, 19, 19}, {T_USINT_LIT, "0", 20, 20}, {']', nullptr, 21, 21},
          {T_CHAR_STR_LIT, "'s'", 23, 25}, {'[', nullptr, 26, 26}, {T_USINT_LIT, "0", 27, 27}, {']', nullptr, 28, 28},
          {T_DECNUM_LIT, "1.5", 30, 32}, {'[', nullptr, 33, 33}, {T_USINT_LIT, "0", 34, 34}, {']', nullptr, 35, 35},
          {T_IDENTIFIER, "t", 37, 37}, {'.', nullptr, 38, 38}, {T_IDENTIFIER, "arr", 39, 41}, {'[', nullptr, 42, 42},
          {T_USINT_LIT, "0", 43, 43}, {']', nullptr, 44, 44},
          {T_YEAR, "year", 46, 49}, {'[', nullptr, 50, 50}, {T_USINT_LIT, "0", 51, 51}, {']', nullptr, 52, 52}}},
        {"[a] arr [x] SELECT[s]FROM[t] t.[c] ([p]),[q]=[r]",
         {{T_QIDENTIFIER, "a", 2, 4}, {T_IDENTIFIER, "arr", 6, 8}, {T_QIDENTIFIER, "x", 10, 12},
          {T_SELECT, nullptr, 14, 19}, {T_QIDENTIFIER, "s", 20, 22}, {T_FROM, nullptr, 23, 26},
          {T_QIDENTIFIER, "t", 27, 29}, {T_IDENTIFIER, "t", 31, 31}, {'.', nullptr, 32, 32},
          {T_QIDENTIFIER, "c", 33, 35}, {'(', nullptr, 37, 37}, {T_QIDENTIFIER, "p", 38, 40}, {')', nullptr, 41, 41},
          {',', nullptr, 42, 42}, {T_QIDENTIFIER, "q", 43, 45}, {T_EQ, nullptr, 46, 46}, {T_QIDENTIFIER, "r", 47, 49}}},
    };
    for (const LexerCase& testCase : cases)
    {
        Scan scan(testCase.m_text);
        EXPECT_EQ(testCase.m_tokens, scan.All()) << testCase.m_text;
    }
}

// Turned off, the opening bracket stops the scan at once, and the 2 behind it is never seen.
// Turned on, the same text gives three tokens: the 1, the opener and the 2.
TEST(LexerTest, VendorEscapesEndTheInputWhenNotRead)
{
    for (const char* text : {"1 { 2", "1 --(* 2", "1 {escape 2"})
    {
        Scan off(text, false);
        // Starts at zero so that the check below fails unless a negative code was really stored.
        int end = 0;
        EXPECT_EQ((std::vector<Token>{{T_USINT_LIT, "1", 2, 2}}), off.All(&end)) << text;
        // The negative code separates an input stopped at an escape from one that was read to its
        // end.
        EXPECT_LT(end, 0) << text;

        Scan on(text, true);
        EXPECT_EQ(3u, on.All().size()) << text;
    }
}

TEST(LexerTest, UnknownIntervalNamesAndLongNamesAreRefused)
{
    // Building the Scan reads nothing yet; the refusal comes out of All, which is why only that
    // call is wrapped.
    Scan unknown("SQL_TSI_FORTNIGHT");
    const auto raised = RaisedBy([&] { unknown.All(); });
    EXPECT_EQ("UnknownIntervalKeyword", raised.m_key);
    // The first parameter is the name as written, the second the list of names that are known, in
    // this exact order and spelling.
    EXPECT_EQ((std::vector<std::string>{"SQL_TSI_FORTNIGHT",
                                        "SQL_TSI_DAY, SQL_TSI_HOUR, SQL_TSI_FRAC_SECOND, SQL_TSI_MINUTE, SQL_TSI_MONTH, "
                                        "SQL_TSI_QUARTER, SQL_TSI_SECOND, SQL_TSI_WEEK, SQL_TSI_YEAR"}),
              raised.m_parameters);

    // The identifier limit of the connection is 128 bytes.
    Scan longName(std::string(129, 'n'));
    EXPECT_EQ("MaxIdentifierLenExceeded", RaisedBy([&] { longName.All(); }).m_key);
    // The limit applies to the name after unquoting: 128 letters and a doubled quote, which counts
    // once, make 129 bytes.
    Scan longQuoted("\"" + std::string(128, 'q') + "\"\"\"");
    EXPECT_EQ("MaxIdentifierLenExceeded", RaisedBy([&] { longQuoted.All(); }).m_key);
    // Takes 130 characters in the source, but the brackets do not count, so the name has exactly
    // 128 bytes and passes.
    Scan atLimit("[" + std::string(128, 'q') + "]");
    EXPECT_EQ(1u, atLimit.All().size());
}

TEST(LexerTest, ANulByteEndsTheInput)
{
    // The literal is split because "\02" would be read as a single octal escape. The explicit
    // length of 3 carries the NUL and the 2 into the string; without it the 2 would be missing
    // from the input and the test would show nothing.
    Scan scan(std::string("1\0" "2", 3));
    EXPECT_EQ((std::vector<Token>{{T_USINT_LIT, "1", 2, 2}}), scan.All());
}

} // namespace
