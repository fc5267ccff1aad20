// Statements the grammar refuses: the key raised and where the marker lands.
#include "SQLEngine/Parser/PSParseTreeBuilder.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "parser_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using ParserTesting::LimitConnection;
using ParserTesting::RaisedBy;
using ParserTesting::Utf8;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

struct GrammarError
{
    std::string m_text;
    std::string m_key;
    // The parameters of a parse failure: the grammar's text and the marked
    // statement; empty for errors raised from an action.
    std::vector<std::string> m_parameters;
};

ParserTesting::Raised ParseRaising(const std::string& in_text)
{
    LimitConnection connection;
    connection.SetLimit(Tavro::DSI::DSI_CONN_MAX_COLUMNS_IN_SELECT, 3);
    connection.SetLimit(Tavro::DSI::DSI_CONN_MAX_TABLES_IN_SELECT, 2);
    connection.SetText(Tavro::DSI::DSI_CONN_KEYWORDS, "BAR");
    return RaisedBy([&] { PSParser::Parse(&connection, Utf8(in_text), false); });
}

TEST(GrammarErrorsTest, RefusedStatementsRaiseTheirKeyAtTheirPlace)
{
    const std::vector<GrammarError> cases = {
        {"SELECT TOP 5 a FROM t LIMIT 3", "TopAndLimit", {}},
        {"SELECT TOP 5 a FROM t ORDER BY a LIMIT 3", "TopAndLimit", {}},
        // The marker moves back from the end of the word read after the value
        // by the value's text; a named parameter has no text of its own.
        {"SELECT TOP 'x' a FROM t", "ParsingFailure", {"SyntaxError", "SELECT TOP 'x<<< ??? >>>' a FROM t"}},
        {"SELECT TOP :n a FROM t", "ParsingFailure", {"SyntaxError", "SELECT TOP :n <<< ??? >>>a FROM t"}},
        {"SELECT a FROM t LIMIT 1.5", "ParsingFailure", {"SyntaxError", "SELECT a FROM t LIMIT <<< ??? >>>1.5"}},
        {"SELECT a FROM t LIMIT 1, 'y'", "ParsingFailure",
         {"SyntaxError", "SELECT a FROM t LIMIT 1, <<< ??? >>>'y'"}},
        {"(SELECT a FROM t UNION SELECT b FROM s) LIMIT 3", "ParsingFailure",
         {"SyntaxError", "(SELECT a FROM t UNION SELECT b FROM s) <<< ??? >>>LIMIT 3"}},
        {"SELECT a FROM t UNION SELECT b FROM s ORDER BY a LIMIT 3", "ParsingFailure",
         {"SyntaxError", "SELECT a FROM t UNION SELECT b FROM s ORDER BY a <<< ??? >>>LIMIT 3"}},
        {"SELECT a AS limit FROM t", "ParsingFailure", {"syntax error", "SELECT a AS limit<<< ??? >>> FROM t"}},
        {"SELECT a FROM t WHERE NOT NOT a = 1", "ParsingFailure",
         {"syntax error", "SELECT a FROM t WHERE NOT NOT<<< ??? >>> a = 1"}},
        {"SELECT a FROM t WHERE a > SOME (SELECT b FROM s)", "ParsingFailure",
         {"syntax error", "SELECT a FROM t WHERE a > SOME<<< ??? >>> (SELECT b FROM s)"}},
        {"SELECT a FROM t WHERE a OR b", "ParsingFailure", {"syntax error", "SELECT a FROM t WHERE a OR<<< ??? >>> b"}},
        // A qualified pivot value moves the marker back by the reference
        // node's text, which is its kind's SQL text.
        {"SELECT a FROM t PIVOT (x FOR c IN (t.b))", "ParsingFailure",
         {"SyntaxError", "SELECT a FROM t P<<< ??? >>>IVOT (x FOR c IN (t.b))"}},
        {"SELECT a FROM t PIVOT (x FOR (a, b) IN ((1, 2) AS p, (3) AS q))", "ParsingFailure",
         {"PivotColumnValuesNumberMismatch", "SELECT a FROM t PIVOT (x FOR (a, b) IN ((1, 2) AS p, (3) AS q))<<< ??? >>>"}},
        {"SELECT a FROM t UNPIVOT ((m1, m2) FOR u IN (c1))", "ParsingFailure",
         {"MeasureColumnNumberMismatch", "SELECT a FROM t UNPIVOT ((m1, m2) FOR u IN (c1))<<< ??? >>>"}},
        {"SELECT a FROM t UNPIVOT (m FOR (u1, u2) IN (c1 AS 1))", "ParsingFailure",
         {"UnpivotColumnNumberMismatch", "SELECT a FROM t UNPIVOT (m FOR (u1, u2) IN (c1 AS 1))<<< ??? >>>"}},
        // The measure count is checked first.
        {"SELECT a FROM t UNPIVOT ((m1, m2) FOR (u1, u2) IN (c1 AS 1))", "ParsingFailure",
         {"MeasureColumnNumberMismatch", "SELECT a FROM t UNPIVOT ((m1, m2) FOR (u1, u2) IN (c1 AS 1))<<< ??? >>>"}},
        {"DROP VIEW v", "ParsingFailure", {"syntax error", "DROP VIEW v<<< ??? >>>"}},
        {"REVOKE SELECT ON t FROM u", "ParsingFailure", {"syntax error", "REVOKE SELECT ON t FROM u<<< ??? >>>"}},
        {"INSERT INTO t SELECT a FROM s UNION SELECT b FROM r ORDER BY a", "ParsingFailure",
         {"syntax error", "INSERT INTO t SELECT a FROM s UNION SELECT b FROM r ORDER<<< ??? >>> BY a"}},
        {"SELECT 1, (SELECT 2, 3 FROM s) FROM t", "MaxColumnsInSelectExceeded", {}},
        {"SELECT a FROM t1, t2, t3", "MaxTablesInSelectExceeded", {}},
        {"SELECT a FROM t1 CROSS JOIN t2 CROSS JOIN t3", "MaxTablesInSelectExceeded", {}},
        // Escapes: a wrong word of a value escape moves the marker back by
        // the literal's bytes from the token read after it.
        {"SELECT {x '2020-01-01'}", "ParsingFailure", {"SyntaxError", "SELECT {x <<< ??? >>>'2020-01-01'}"}},
        {"SELECT --(* vendor(Microsoft), product(ODBC) dd '2020-01-01' *)--", "ParsingFailure",
         {"SyntaxError", "SELECT --(* vendor(Microsoft), product(ODBC) dd '2020<<< ??? >>>-01-01' *)--"}},
        // A passing type with attributes, and a native column with a
        // constraint, move it back by the node's text.
        {"SELECT {native 'x' passing (1 : varchar(10)) returning int}", "ParsingFailure",
         {"SyntaxError", "SELECT {native 'x' passing (1<<< ??? >>> : varchar(10)) returning int}"}},
        {"{native 'select 1' columns (a int, b int NOT NULL)}", "ParsingFailure",
         {"SyntaxError", "{native 'select 1' col<<< ??? >>>umns (a int, b int NOT NULL)}"}},
        {"SELECT COALESCE(a)", "ParsingFailure", {"syntax error", "SELECT COALESCE(a)<<< ??? >>>"}},
        // FORMAT right after a type name without attributes continues the
        // name, so the template is out of place.
        {"SELECT CAST(x AS VARCHAR FORMAT 'YYYY')", "ParsingFailure",
         {"syntax error", "SELECT CAST(x AS VARCHAR FORMAT 'YYYY'<<< ??? >>>)"}},
        // Vendor predicates exist only in the comment form; escapes do not nest.
        {"SELECT a FROM t WHERE {pred a, AND, b}", "ParsingFailure",
         {"syntax error", "SELECT a FROM t WHERE {pred a<<< ??? >>>, AND, b}"}},
        {"SELECT {fn {fn UCASE('a')}}", "ParsingFailure", {"syntax error", "SELECT {fn {<<< ??? >>>fn UCASE('a')}}"}},
        {"SELECT {? = call p}", "ParsingFailure", {"syntax error", "SELECT {?<<< ??? >>> = call p}"}},
        // A foreign vendor header, a missing "oj" or "pred": no message.
        {"SELECT --(* vendor(Microsoft), product(JDBC) fn UCASE('a') *)--", "UknownParsingFailure", {}},
        {"SELECT --(* vendor(Acme), product(ODBC) fn UCASE('a') *)--", "UknownParsingFailure", {}},
        {"SELECT --(* product(ODBC), vendor(Microsoft) fn UCASE('a') *)--", "UknownParsingFailure", {}},
        {"SELECT a FROM {xx a JOIN b ON a.x = b.x}", "UknownParsingFailure", {}},
        {"SELECT a FROM t WHERE --(* vendor(Microsoft), product(ODBC) prd a, AND, b *)--", "UknownParsingFailure", {}},
        {"SELECT TIMESTAMPADD(SQL_TSI_FOO, 1, d)", "UnknownIntervalKeyword",
         {"SQL_TSI_FOO", "SQL_TSI_DAY, SQL_TSI_HOUR, SQL_TSI_FRAC_SECOND, SQL_TSI_MINUTE, SQL_TSI_MONTH, "
                         "SQL_TSI_QUARTER, SQL_TSI_SECOND, SQL_TSI_WEEK, SQL_TSI_YEAR"}},
        {"SELECT INTERVAL '1' DAY(10)", "LeadingPrecisionRangeError", {}},
        {"SELECT CAST(x AS INTERVAL SECOND(2, 10))", "FractionalPrecisionRangeError", {}},
        {"SELECT bar FROM t", "ReservedKeywordUsed", {}},
        {"SELECT a AS bar FROM t", "ReservedKeywordUsed", {}},
        {"SELECT {native 'x' passing (1 AS bar) returning int}", "ReservedKeywordUsed", {}},
        {"SELECT {native 'x' passing (1 AS \"bar\") returning int}", "ReservedKeywordUsed", {}},
        {"SELECT a FROM t bar", "ReservedKeywordUsed", {}},
        {"SELECT a FROM t AS bar", "ReservedKeywordUsed", {}},
        {"SELECT bar.* FROM t", "ReservedKeywordUsed", {}},
    };
    for (const GrammarError& testCase : cases)
    {
        const auto raised = ParseRaising(testCase.m_text);
        EXPECT_TRUE(raised.m_raised) << testCase.m_text;
        EXPECT_EQ(testCase.m_key, raised.m_key) << testCase.m_text;
        if (!testCase.m_parameters.empty())
        {
            EXPECT_EQ(testCase.m_parameters, raised.m_parameters) << testCase.m_text;
        }
    }
}

// A text the grammar has no reading of is marked a syntax error; a limit of
// the parser or a rule the grammar checks is not.
TEST(GrammarErrorsTest, OnlyATextOutsideTheGrammarIsMarkedASyntaxError)
{
    const std::string deep = "SELECT " + std::string(12000, '(') + "1" + std::string(12000, ')');
    const std::pair<std::string, bool> cases[] = {
        {"SHOW TABLES IN nosuchdb", true},
        {"COMMIT", true},
        {"SELEC 1", true},
        {"SELECT a FROM t LIMIT 1.5", true},
        {"SELECT a FROM t PIVOT (x FOR (a, b) IN ((1, 2) AS p, (3) AS q))", false},
        {deep, false},
    };
    for (const auto& testCase : cases)
    {
        LimitConnection connection;
        try
        {
            PSParser::Parse(&connection, Utf8(testCase.first), false);
            ADD_FAILURE() << testCase.first.substr(0, 40) << " was read";
        }
        catch (const PSParserException& e)
        {
            EXPECT_EQ(testCase.second, e.GetErrorInfo().m_isSyntaxError) << testCase.first.substr(0, 40);
            EXPECT_EQ(tavro_wstring(L"ParsingFailure"), e.GetMessageKeyOrText()) << testCase.first.substr(0, 40);
        }
    }
}

// The keyword check spares quoted column names and procedure names (a
// passing name is checked whether quoted or not).
TEST(GrammarErrorsTest, QuotedColumnsAndProcedureNamesPassTheKeywordCheck)
{
    for (const char* text : {"SELECT \"bar\" FROM t", "SELECT t.\"bar\" FROM t", "SELECT a AS \"bar\" FROM t",
                             "{call bar.bar(1)}"})
    {
        const auto raised = ParseRaising(text);
        EXPECT_FALSE(raised.m_raised) << text << " raised " << raised.m_key;
    }
}

// An exception thrown from an action after the parser's stacks have grown
// past their first allocation leaves nothing behind (checked under the
// address sanitizer).
TEST(GrammarErrorsTest, AnExceptionAfterTheStacksGrewLeaksNothing)
{
    const std::string nested = std::string(300, '(') + "1" + std::string(300, ')');
    const auto raised = ParseRaising("SELECT TOP 1 " + nested + " FROM t LIMIT 2");
    EXPECT_EQ("TopAndLimit", raised.m_key);
    const auto counted = ParseRaising("SELECT " + nested + ", 2, 3, 4");
    EXPECT_EQ("MaxColumnsInSelectExceeded", counted.m_key);
}

// Left-recursive chains of operators build trees as deep as they are long;
// a tree deeper than every later recursive pass can bear is refused like a
// full stack. AND and OR chains are lists: balanced, however long.
std::string Chain(const char* in_first, const char* in_operator, size_t in_terms)
{
    std::string text = in_first;
    for (size_t term = 1; term < in_terms; ++term)
    {
        text += in_operator;
        text += "a";
    }
    return text;
}

TEST(GrammarErrorsTest, TreesDeeperThanTheLimitAreRefused)
{
    // SELECT list, derived column and the chain's own levels: 990 additions
    // stay under the limit.
    LimitConnection connection;
    EXPECT_FALSE(PSParser::Parse(&connection, Utf8("SELECT " + Chain("a", " + ", 990)), false).IsNull());
    const std::vector<std::string> refused = {
        "SELECT " + Chain("a", " + ", 1000),
        "SELECT " + Chain("a", " + ", 100000),
        "SELECT " + Chain("a", " * ", 2000),
        "SELECT " + Chain("a", " || ", 2000),
    };
    for (const std::string& text : refused)
    {
        const auto raised = RaisedBy([&] { PSParser::Parse(&connection, Utf8(text), false); });
        EXPECT_EQ("ParsingFailure", raised.m_key) << text.substr(0, 40);
        ASSERT_EQ(2u, raised.m_parameters.size());
        EXPECT_EQ("memory exhausted", raised.m_parameters[0]);
    }
    // Lists stay flat, however long.
    EXPECT_FALSE(PSParser::Parse(&connection, Utf8("SELECT a FROM t WHERE a IN (" + Chain("1", ", ", 5000) + ")"), false)
                     .IsNull());
}

TEST(GrammarErrorsTest, AndAndOrChainsOfAnyLengthAreBalanced)
{
    LimitConnection connection;
    const struct
    {
        std::string m_condition;
        size_t m_terms;
    } cases[] = {
        {Chain("a = 1", " AND a = ", 5000), 5000},
        {Chain("a = 1", " OR a = ", 5000), 5000},
        {Chain("a = 1", " OR a = ", 100000), 100000},
        // A parenthesised chain joins the chain it stands in.
        {"(" + Chain("a = 1", " OR a = ", 3000) + ") OR " + Chain("a = 2", " OR a = ", 3000), 6000},
        // Chains inside the terms of a chain are balanced too.
        {Chain(("(a = 1 OR a = 2) AND (" + Chain("b = 1", " OR b = ", 2000) + ")").c_str(), " AND a = ", 2000), 4000},
    };
    for (const auto& chain : cases)
    {
        const std::string text = "SELECT a FROM t WHERE " + chain.m_condition;
        AutoPtr<PSRootParseNode> tree = PSParser::Parse(&connection, Utf8(text), false);
        ASSERT_FALSE(tree.IsNull()) << chain.m_terms;
        size_t levels = 0;
        for (size_t terms = 1; terms < chain.m_terms; terms *= 2)
        {
            ++levels;
        }
        // A few levels per chain and the statement's own, never the
        // chain's length.
        const size_t height = PSAbstractParseTreeBuilder::GetTreeHeight(tree->GetRootNode());
        EXPECT_GE(size_t(64), height) << chain.m_terms;
        EXPECT_LT(levels, height) << chain.m_terms;
    }
}

} // namespace
