// Statements shaped like the output of BI applications all parse; random
// token strings and mutated corpus statements only ever give a tree or an
// ErrorException (run under the address sanitizer, nothing leaks either).
#include "SQLEngine/Parser/PSParser.h"
#include "parser_testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using ParserTesting::LimitConnection;
using ParserTesting::Utf8;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

// The statements of a file: every line that is not blank or a comment, or
// with a prefix only the lines starting with it, without the prefix.
std::vector<std::string> ReadStatements(const char* in_path, const std::string& in_prefix)
{
    // A file that cannot be opened fails the first getline and gives an empty list, with no error
    // raised here; the size checks in the tests are what notice it.
    std::vector<std::string> statements;
    std::ifstream input(in_path);
    std::string line;
    while (std::getline(input, line))
    {
        // A line shorter than the prefix compares as different, so the substr below never starts
        // past the end. With the prefix "> " the line "> SELECT 1" gives "SELECT 1"; with an empty
        // prefix the comparison is always equal and only blank lines and those with "#" in the
        // first column drop out.
        if (line.empty() || ('#' == line[0]) || (0 != line.compare(0, in_prefix.size(), in_prefix)))
        {
            continue;
        }
        statements.push_back(line.substr(in_prefix.size()));
    }
    return statements;
}

// TREE and ERROR_EXCEPTION are the two results the parser may have. NEITHER stands for a null tree
// as well as for a std::exception of another kind, and fails the test in both cases.
enum class Outcome
{
    TREE,
    ERROR_EXCEPTION,
    NEITHER
};

Outcome ParseOutcome(LimitConnection& in_connection, const std::string& in_text, std::string& out_detail)
{
    try
    {
        // The tree is released on return; only whether there was one is passed on. For a null tree
        // out_detail stays as the caller left it.
        AutoPtr<PSRootParseNode> tree = PSParser::Parse(&in_connection, Utf8(in_text), false);
        return tree.IsNull() ? Outcome::NEITHER : Outcome::TREE;
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        out_detail = e.GetMessageKeyOrText().GetAsUTF8();
        return Outcome::ERROR_EXCEPTION;
    }
    catch (const std::exception& e)
    {
        out_detail = e.what();
        return Outcome::NEITHER;
    }
}

TEST(GrammarRobustnessTest, StatementsOfBIApplicationsParse)
{
    const std::vector<std::string> statements = ReadStatements(FERROW_BI_STATEMENTS, "");
    // Without this floor a missing or emptied file would leave the loop nothing to do and the test
    // would pass.
    ASSERT_GE(statements.size(), 20u);
    LimitConnection connection;
    for (const std::string& statement : statements)
    {
        std::string detail;
        EXPECT_EQ(Outcome::TREE, ParseOutcome(connection, statement, detail)) << statement << ": " << detail;
    }
}

// The words a random statement is made of: keywords, names, literals of
// every kind, operators and the pieces of the escape brackets.
const std::vector<std::string>& Vocabulary()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Adding or removing a word changes what the same random seed produces. The newline entry
    // gives a "--" comment an end, so that words behind it can still be scanned.
    static const std::vector<std::string> words = {
        "SELECT", "FROM", "WHERE", "GROUP", "BY", "HAVING", "ORDER", "LIMIT", "TOP", "PERCENT", "DISTINCT", "ALL",
        "UNION", "EXCEPT", "INTERSECT", "JOIN", "LEFT", "RIGHT", "FULL", "OUTER", "INNER", "CROSS", "ON", "AS",
        "AND", "OR", "NOT", "IN", "IS", "NULL", "LIKE", "BETWEEN", "EXISTS", "ANY", "CASE", "WHEN", "THEN", "ELSE",
        "END", "CAST", "CONVERT", "EXTRACT", "POSITION", "NULLIF", "COALESCE", "IF", "COUNT", "AVG", "SUM", "MAX",
        "INTERVAL", "DAY", "HOUR", "MINUTE", "SECOND", "YEAR", "MONTH", "TO", "FORMAT", "USER", "CURRENT_DATE",
        "INSERT", "INTO", "VALUES", "DEFAULT", "UPDATE", "SET", "DELETE", "CREATE", "TABLE", "DROP", "VIEW",
        "PIVOT", "UNPIVOT", "FOR", "MERGE", "USING", "CALL", "RETURN", "NATIVE", "PASSING", "RETURNING", "COLUMNS",
        "TIMESTAMPADD", "SQL_TSI_DAY", "fn", "oj", "d", "ts", "guid", "pred", "a", "t", "\"q\"", "[b]", "1", "2.5",
        "1e3", "0x1F", "'x'", "'2020-01-01'", "?", ":p", "*", "+", "-", "/", "||", "=", "<>", "<", ">=", "(", ")",
        ",", ".", ";", "{", "}", "--(*", "*)--", "vendor(Microsoft),", "product(ODBC)", "--", "/*", "*/", "\n"};
    return words;
}

std::vector<std::string> SplitWords(const std::string& in_text)
{
    // Splits at white space alone, so a literal such as 'a b' becomes the two words 'a and b', and
    // an edit may well tear it apart. Line breaks are lost too, as JoinWords puts single blanks
    // between the words.
    std::vector<std::string> words;
    std::istringstream input(in_text);
    std::string word;
    while (input >> word)
    {
        words.push_back(word);
    }
    return words;
}

std::string JoinWords(const std::vector<std::string>& in_words)
{
    std::string text;
    for (const std::string& word : in_words)
    {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// One of a handful of edits: drop, repeat, swap or replace a word, insert a
// random one, or cut the statement short.
std::string Mutate(const std::string& in_text, std::mt19937& io_random)
{
    std::vector<std::string> words = SplitWords(in_text);
    // An earlier edit may have removed the last word. Going on would call pick(0), where in_count
    // - 1 wraps round to the largest size_t and the index would lie far outside the vector.
    if (words.empty())
    {
        return in_text;
    }
    const std::vector<std::string>& vocabulary = Vocabulary();
    // Gives an index from 0 to in_count - 1 and moves the caller's generator on. The draws come in
    // a fixed order (position, kind of edit, then what the edit needs), and reordering them
    // changes all later statements.
    auto pick = [&](size_t in_count) { return std::uniform_int_distribution<size_t>(0, in_count - 1)(io_random); };
    const size_t at = pick(words.size());
    switch (pick(6))
    {
    case 0:
        words.erase(words.begin() + static_cast<std::ptrdiff_t>(at));
        break;
    case 1:
        // The inserted value is an element of the same vector, which the standard requires this
        // form of insert to cope with.
        words.insert(words.begin() + static_cast<std::ptrdiff_t>(at), words[at]);
        break;
    case 2:
        // The second index may equal the first, which leaves the statement as it was.
        std::swap(words[at], words[pick(words.size())]);
        break;
    case 3:
        words[at] = vocabulary[pick(vocabulary.size())];
        break;
    case 4:
        words.insert(words.begin() + static_cast<std::ptrdiff_t>(at), vocabulary[pick(vocabulary.size())]);
        break;
    default:
        // Keeps the words before the chosen one: "SELECT a FROM t" cut at 2 leaves "SELECT a", and
        // cut at 0 leaves an empty statement, which is parsed like the others.
        words.resize(at);
        break;
    }
    return JoinWords(words);
}

TEST(GrammarRobustnessTest, RandomAndMutatedStatementsGiveATreeOrAnError)
{
    std::vector<std::string> seeds = ReadStatements(FERROW_BI_STATEMENTS, "");
    const std::vector<std::string> corpus = ReadStatements(FERROW_PARSER_CORPUS, "> ");
    seeds.insert(seeds.end(), corpus.begin(), corpus.end());
    // Has to be an assertion that ends the test: the seeds' size is a divisor further down.
    ASSERT_GT(seeds.size(), 100u);

    // A fixed seed repeats the same run. The standard fixes the output of mt19937 but not that of
    // uniform_int_distribution, so another standard library may build other statements.
    std::mt19937 random(20261219u);
    const std::vector<std::string>& vocabulary = Vocabulary();
    std::vector<std::string> statements;
    for (int count = 0; count < 2500; ++count)
    {
        std::vector<std::string> words(std::uniform_int_distribution<size_t>(1, 30)(random));
        for (std::string& word : words)
        {
            word = vocabulary[std::uniform_int_distribution<size_t>(0, vocabulary.size() - 1)(random)];
        }
        statements.push_back(JoinWords(words));
    }
    for (int count = 0; count < 2500; ++count)
    {
        // Goes through the seeds in order and starts over at the end, with one, two or three edits
        // in turn, each applied to the result of the one before.
        std::string statement = seeds[static_cast<size_t>(count) % seeds.size()];
        for (int edits = 1 + count % 3; edits > 0; --edits)
        {
            statement = Mutate(statement, random);
        }
        statements.push_back(statement);
    }

    LimitConnection connection;
    // The mask covers every form of inner statement, so no return escape is refused for its form
    // alone.
    connection.SetLimit(Tavro::DSI::DSI_CONN_RETURN_ESCAPE_CLAUSE, 0x1FF);
    size_t trees = 0;
    size_t errors = 0;
    for (const std::string& statement : statements)
    {
        std::string detail;
        const Outcome outcome = ParseOutcome(connection, statement, detail);
        ASSERT_NE(Outcome::NEITHER, outcome) << statement << ": " << detail;
        // Both counters are size_t, so the conditional is an lvalue and the increment reaches the
        // chosen one.
        ++((Outcome::TREE == outcome) ? trees : errors);
    }
    // Both roads are taken: the run is not all refusals, nor all trees.
    EXPECT_GT(trees, 100u);
    EXPECT_GT(errors, 1000u);
}

} // namespace
