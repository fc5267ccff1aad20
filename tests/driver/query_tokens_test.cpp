// The statement tokenizer and the token writers: token kinds and extents,
// quoted identifiers written between backquotes, blanks kept where the text
// had white space, and which parenthesized groups lose their parentheses.
#include "driver/DataEngine/DruneQueryTokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tavro::Drune::DruneToken;
using Tavro::Drune::DruneTokenIter;
using Tavro::Drune::DruneTokens;

namespace {

// "type:text" of each token, checking the links on the way.
std::vector<std::string> TokensOf(const std::string& in_text)
{
    DruneTokens tokens;
    Tavro::Drune::Tokenize(in_text.data(), in_text.data() + in_text.size() - 1, tokens);
    std::vector<std::string> kinds;
    const DruneToken* previous = nullptr;
    for (const DruneToken* token : tokens)
    {
        EXPECT_EQ(previous, token->m_previous);
        if (previous)
        {
            EXPECT_EQ(token, previous->m_next);
        }
        kinds.push_back(std::to_string(token->m_type) + ":" + std::string(token->m_text, token->m_length));
        previous = token;
    }
    if (previous)
    {
        EXPECT_EQ(nullptr, previous->m_next);
    }
    return kinds;
}

// Every token written again, groups through GenerateToClosingParen.
std::string Rewritten(const std::string& in_text)
{
    const char* last = in_text.data() + in_text.size() - 1;
    DruneTokens tokens;
    Tavro::Drune::Tokenize(in_text.data(), last, tokens);
    std::string out;
    std::vector<DruneToken*> openParens;
    DruneTokenIter current = tokens.begin();
    while (current != tokens.end())
    {
        if (DruneToken::OPEN_PAREN == (*current)->m_type)
        {
            Tavro::Drune::GenerateToClosingParen(current, tokens.end(), last, out, openParens);
        }
        else
        {
            Tavro::Drune::AddTokenToQuery(current, last, out, tokens.end());
        }
    }
    EXPECT_TRUE(openParens.empty());
    return out;
}

TEST(QueryTokens, KindsAndExtents)
{
    EXPECT_EQ((std::vector<std::string>{"2:'it''s'"}), TokensOf("'it''s'"));
    EXPECT_EQ((std::vector<std::string>{"0:a", "1:\"b c"}), TokensOf("a \"b c"));
    EXPECT_EQ((std::vector<std::string>{"2:'open"}), TokensOf("'open"));
    EXPECT_EQ((std::vector<std::string>{"0:x=a.k,", "3:(", "1:[y]]z]", "4:)", "1:`q`", "0:f"}),
              TokensOf("x=a.k,([y]]z])`q`f"));
    EXPECT_EQ((std::vector<std::string>{"0:a", "0:b"}), TokensOf("\t a\r\n\v\fb \t"));
}

struct RewriteCase
{
    const char* text;
    const char* rewritten;
};

class QueryRewriteTest : public ::testing::TestWithParam<RewriteCase>
{
};

TEST_P(QueryRewriteTest, WritesTheTokensAgain)
{
    EXPECT_EQ(GetParam().rewritten, Rewritten(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueryRewriteTest,
    ::testing::Values(
        RewriteCase{"select [x y], \"x y\", 'x y'", "select `x y`, `x y`, 'x y'"},
        // The doubling of the original quote is undone and every backquote
        // doubled, so the name stays the same column.
        RewriteCase{"\"a\"\"b\" [a]]b] \"a`b\" `a``b`", "`a\"b` `a]b` `a``b` `a``b`"},
        RewriteCase{"FROM (a JOIN b ON a.k = b.k) WHERE x = 1", "FROM a JOIN b ON a.k = b.k WHERE x = 1"},
        RewriteCase{"FROM (a JOIN b ON a.k = b.k)", "FROM a JOIN b ON a.k = b.k "},
        RewriteCase{"from (a) left join (b) cross join c", "from a left join b cross join c"},
        RewriteCase{"FROM (SELECT c FROM t) s", "FROM (SELECT c FROM t) s"},
        RewriteCase{"WHERE (x) AND (y)", "WHERE (x) AND (y) "},
        RewriteCase{"((x))", "(x ) "},
        RewriteCase{"FROM (a b", "FROM a b"},
        RewriteCase{"(", ""},
        RewriteCase{"a  b\t", "a b "},
        RewriteCase{"a b", "a b"}),
    [](const ::testing::TestParamInfo<RewriteCase>& in_info) { return "Case" + std::to_string(in_info.index); });

TEST(QueryTokens, KeywordsMatchInAnyCaseOverTheirWholeLength)
{
    DruneTokens tokens;
    const std::string text = "SeLeCt selects sel `select`";
    Tavro::Drune::Tokenize(text.data(), text.data() + text.size() - 1, tokens);
    std::vector<bool> matches;
    for (const DruneToken* token : tokens)
    {
        matches.push_back(Tavro::Drune::IsKeyword(token, "SELECT", "select"));
    }
    EXPECT_EQ((std::vector<bool>{true, false, false, false}), matches);
}

TEST(QueryTokens, EndOfFromClause)
{
    DruneTokens tokens;
    const std::string text = "t WHERE t order s JOIN u";
    Tavro::Drune::Tokenize(text.data(), text.data() + text.size() - 1, tokens);
    std::vector<bool> ends;
    for (const DruneToken* token : tokens)
    {
        ends.push_back(Tavro::Drune::IsEndOfFromClause(token));
    }
    EXPECT_EQ((std::vector<bool>{true, false, true, false, false, false, true}), ends);
}

} // namespace
