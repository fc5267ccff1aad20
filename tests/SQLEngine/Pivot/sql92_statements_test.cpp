// The SQL-92 generator over statements read by the real parser: SQL in,
// SQL-92 out, for both forms of the row limit.
#include "generator_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace GeneratorTesting;

// Checks the generator's text for SQL given as source. Table rows go through StatementOrKey, which
// parses and writes in one step and turns a raised exception into a string, so texts and failures
// are compared alike. The later tests take subtrees out of a parsed tree and write them as
// fragments, then drive one generator by hand through a failure and on to a good query. The last
// one passes a null root, which ends the process instead of raising.
struct StatementCase
{
    // Parsing happens inside the guarded call too, so a "raises " expectation matches the key
    // whether the parser or the generator raised it.
    const char* m_sql;
    // Also the expected LIMIT-form text when m_withLimit is null, so changing it in such a row
    // changes both checks.
    const char* m_withTop;   // the LIMIT-form flag clear
    // Set only where the flag changes the outcome. "LIMIT 5, 10" leaves it null because a limit
    // with an offset trails in both forms, while "TOP 10 PERCENT" gives a text above and a raised
    // key here.
    const char* m_withLimit; // set; null: the same text
};

// Raising cases name the key after "raises ".
const StatementCase STATEMENT_CASES[] = {
    // Select lists, names and FROM lists.
    {"SELECT 1", "SELECT 1", nullptr},
    {"SELECT DISTINCT a, b AS c FROM t", "SELECT DISTINCT \"a\", \"b\" AS \"c\" FROM \"t\"", nullptr},
    {"SELECT ALL * FROM t", "SELECT ALL * FROM \"t\"", nullptr},
    {"SELECT t.*, s.t.*, c.s.t.* FROM t", "SELECT \"t\".*, \"s\".\"t\".*, \"c\".\"s\".\"t\".* FROM \"t\"", nullptr},
    {"SELECT c.s.t.a, c..t.b, s.t.c FROM c.s.t, c..u, s.v",
     "SELECT \"c\".\"s\".\"t\".\"a\", \"c\"..\"t\".\"b\", \"s\".\"t\".\"c\" FROM \"c\".\"s\".\"t\" CROSS JOIN "
     "\"c\"..\"u\" CROSS JOIN \"s\".\"v\"",
     nullptr},
    {"SELECT \"a\"\"b\", \"Mixed Case\" FROM \"t\"\"q\"", "SELECT \"a\"\"b\", \"Mixed Case\" FROM \"t\"\"q\"", nullptr},
    {"SELECT a FROM t x (p, q)", "SELECT \"a\" FROM \"t\" AS \"x\"(\"p\", \"q\")", nullptr},
    {"SELECT a FROM t1, (SELECT b FROM s) AS s1 (c)",
     "SELECT \"a\" FROM \"t1\" CROSS JOIN (SELECT \"b\" FROM \"s\") AS \"s1\"(\"c\")", nullptr},
    {"SELECT a FROM t WHERE a = 1 GROUP BY a, b HAVING COUNT = 2",
     "SELECT \"a\" FROM \"t\" WHERE \"a\" = 1 GROUP BY \"a\", \"b\" HAVING \"COUNT\" = 2", nullptr},
    {"SELECT a FROM t ORDER BY a DESC, b ASC, c", "SELECT \"a\" FROM \"t\" ORDER BY \"a\" DESC, \"b\" ASC, \"c\"",
     nullptr},

    // TOP and LIMIT: a plain limit leads or trails by the flag, a limit with
    // an offset always trails, and a percentage has no LIMIT form.
    {"SELECT TOP 5 a FROM t", "SELECT TOP 5 \"a\" FROM \"t\"", "SELECT \"a\" FROM \"t\" LIMIT 5"},
    {"SELECT DISTINCT TOP 3 a FROM t", "SELECT DISTINCT TOP 3 \"a\" FROM \"t\"",
     "SELECT DISTINCT \"a\" FROM \"t\" LIMIT 3"},
    {"SELECT TOP ? a FROM t", "SELECT TOP ? \"a\" FROM \"t\"", "SELECT \"a\" FROM \"t\" LIMIT ?"},
    {"SELECT TOP 10 PERCENT a FROM t", "SELECT TOP 10 PERCENT \"a\" FROM \"t\"", "raises InvalidArgument"},
    {"SELECT a FROM t LIMIT 3", "SELECT TOP 3 \"a\" FROM \"t\"", "SELECT \"a\" FROM \"t\" LIMIT 3"},
    {"SELECT a FROM t LIMIT 5, 10", "SELECT \"a\" FROM \"t\" LIMIT 5, 10", nullptr},
    {"SELECT a FROM t ORDER BY a LIMIT 3", "SELECT TOP 3 \"a\" FROM \"t\" ORDER BY \"a\"",
     "SELECT \"a\" FROM \"t\" ORDER BY \"a\" LIMIT 3"},
    {"SELECT a FROM (SELECT b FROM s ORDER BY b LIMIT 4) AS x",
     "SELECT \"a\" FROM (SELECT TOP 4 \"b\" FROM \"s\" ORDER BY \"b\") AS \"x\"",
     "SELECT \"a\" FROM (SELECT \"b\" FROM \"s\" ORDER BY \"b\" LIMIT 4) AS \"x\""},
    {"SELECT a FROM (SELECT b FROM s LIMIT 4, 2) x", "SELECT \"a\" FROM (SELECT \"b\" FROM \"s\" LIMIT 4, 2) AS \"x\"",
     nullptr},

    // Each operator family with its parentheses: arithmetic and boolean
    // operators carry them, comparisons and concatenation do not.
    {"SELECT -a + b * c - d / e || f FROM t",
     "SELECT ((-\"a\" + (\"b\" * \"c\")) - (\"d\" / \"e\")) + \"f\" FROM \"t\"", nullptr},
    {"SELECT a FROM t WHERE a = 0 OR b = 1 AND c = 2",
     "SELECT \"a\" FROM \"t\" WHERE (\"a\" = 0 OR (\"b\" = 1 AND \"c\" = 2))", nullptr},
    {"SELECT a FROM t WHERE a <> 1 OR a < 2 OR a > 3 OR a <= 4 OR a >= 5",
     "SELECT \"a\" FROM \"t\" WHERE ((((\"a\" != 1 OR \"a\" < 2) OR \"a\" > 3) OR \"a\" <= 4) OR \"a\" >= 5)", nullptr},
    {"SELECT a FROM t WHERE NOT (NOT a = 1)", "SELECT \"a\" FROM \"t\" WHERE (NOT (NOT \"a\" = 1))", nullptr},
    {"SELECT a FROM t WHERE (a, b) = (1, 2)", "SELECT \"a\" FROM \"t\" WHERE (\"a\", \"b\") = (1, 2)", nullptr},

    // Predicates.
    {"SELECT a FROM t WHERE a BETWEEN 1 AND 2", "SELECT \"a\" FROM \"t\" WHERE \"a\" BETWEEN 1 AND 2", nullptr},
    {"SELECT a FROM t WHERE a NOT BETWEEN 1 AND 2", "SELECT \"a\" FROM \"t\" WHERE \"a\" NOT BETWEEN 1 AND 2", nullptr},
    {"SELECT a FROM t WHERE a NOT LIKE 'x%'", "SELECT \"a\" FROM \"t\" WHERE \"a\" NOT LIKE 'x%'", nullptr},
    {"SELECT a FROM t WHERE NOT a LIKE 'a!%%' ESCAPE '!'",
     "SELECT \"a\" FROM \"t\" WHERE (NOT \"a\" LIKE 'a!%%' ESCAPE '!')", nullptr},
    {"SELECT a FROM t WHERE a NOT IN (1, 2)", "SELECT \"a\" FROM \"t\" WHERE \"a\" NOT IN (1, 2)", nullptr},
    {"SELECT a FROM t WHERE a IN (SELECT b FROM s)", "SELECT \"a\" FROM \"t\" WHERE \"a\" IN (SELECT \"b\" FROM \"s\")",
     nullptr},
    {"SELECT a FROM t WHERE a IS NULL AND b IS NOT NULL",
     "SELECT \"a\" FROM \"t\" WHERE (\"a\" IS NULL AND \"b\" IS NOT NULL)", nullptr},
    {"SELECT a FROM t WHERE a > ALL (SELECT TOP 1 b FROM s)",
     "SELECT \"a\" FROM \"t\" WHERE \"a\" > ALL (SELECT TOP 1 \"b\" FROM \"s\")",
     "SELECT \"a\" FROM \"t\" WHERE \"a\" > ALL (SELECT \"b\" FROM \"s\" LIMIT 1)"},
    {"SELECT a FROM t WHERE a = ANY (SELECT b FROM s)",
     "SELECT \"a\" FROM \"t\" WHERE \"a\" = ANY (SELECT \"b\" FROM \"s\")", nullptr},
    {"SELECT a FROM t WHERE EXISTS (SELECT b FROM s)", "SELECT \"a\" FROM \"t\" WHERE EXISTS (SELECT \"b\" FROM \"s\")",
     nullptr},

    // Joins: the condition is followed by a blank inside the parenthesis.
    {"SELECT a FROM t1 INNER JOIN t2 ON t1.a = t2.a",
     "SELECT \"a\" FROM (\"t1\" INNER JOIN \"t2\" ON \"t1\".\"a\" = \"t2\".\"a\" )", nullptr},
    {"SELECT a FROM t1 LEFT OUTER JOIN t2 ON 1 = 1 RIGHT JOIN t3 ON 2 = 2",
     "SELECT \"a\" FROM ((\"t1\" LEFT OUTER JOIN \"t2\" ON 1 = 1 ) RIGHT OUTER JOIN \"t3\" ON 2 = 2 )", nullptr},
    {"SELECT a FROM t1 FULL JOIN t2 ON 1 = 1", "SELECT \"a\" FROM (\"t1\" FULL OUTER JOIN \"t2\" ON 1 = 1 )", nullptr},
    {"SELECT a FROM t1 CROSS JOIN t2 CROSS JOIN t3", "SELECT \"a\" FROM ((\"t1\" CROSS JOIN \"t2\") CROSS JOIN \"t3\")",
     nullptr},

    // Set operations: UNION is parenthesised, EXCEPT is not.
    {"SELECT a FROM t UNION SELECT b FROM s", "((SELECT \"a\" FROM \"t\") UNION (SELECT \"b\" FROM \"s\"))", nullptr},
    {"SELECT a FROM t UNION ALL SELECT b FROM s EXCEPT SELECT c FROM r",
     "((SELECT \"a\" FROM \"t\") UNION ALL (SELECT \"b\" FROM \"s\")) EXCEPT (SELECT \"c\" FROM \"r\")", nullptr},
    {"SELECT a FROM t EXCEPT ALL SELECT b FROM s", "(SELECT \"a\" FROM \"t\") EXCEPT ALL (SELECT \"b\" FROM \"s\")",
     nullptr},
    {"SELECT a FROM t UNION SELECT b FROM s UNION SELECT c FROM r",
     "(((SELECT \"a\" FROM \"t\") UNION (SELECT \"b\" FROM \"s\")) UNION (SELECT \"c\" FROM \"r\"))", nullptr},
    {"SELECT a FROM t INTERSECT SELECT b FROM s", "raises InvalidOperation", nullptr},

    // Literals.
    {"SELECT 'it''s', '', 1.5, 2E3, NULL FROM t", "SELECT 'it''s', '', 1.5, 2E3, NULL FROM \"t\"", nullptr},

    // Statements that are not queries.
    {"INSERT INTO t VALUES (1, DEFAULT)", "raises FeatureNotSupported", nullptr},
    {"UPDATE s.t SET a = 1 WHERE c = 2", "raises FeatureNotSupported", nullptr},
    {"DELETE FROM t", "raises FeatureNotSupported", nullptr},
    {"MERGE INTO t USING s ON t.a = s.a WHEN NOT MATCHED THEN INSERT VALUES (s.a)", "raises FeatureNotSupported",
     nullptr},
    {"CREATE TABLE t (a INTEGER)", "raises FeatureNotSupported", nullptr},
    {"CREATE VIEW v AS SELECT a FROM t", "raises FeatureNotSupported", nullptr},
    {"DROP TABLE s.t", "raises FeatureNotSupported", nullptr},
    {"ALTER TABLE t ADD a INTEGER", "raises FeatureNotSupported", nullptr},
    {"SET SCHEMA ?", "raises FeatureNotSupported", nullptr},
    {"UPSERT t SET a = ?", "raises InvalidOperation", nullptr},
    {"VALUES (1, 2)", "raises InvalidOperation", nullptr},
};

// Each check parses the SQL afresh and uses a new generator, so a row that raises can't affect the
// next one. The checks are EXPECT, not ASSERT, so one mismatch still lets the remaining rows run,
// and the streamed SQL tells which row failed.
TEST(Sql92StatementsTest, ParsedStatementsAreWrittenBackWithBothLimitForms)
{
    for (const StatementCase& statement : STATEMENT_CASES)
    {
        EXPECT_EQ(statement.m_withTop, StatementOrKey(statement.m_sql, false)) << statement.m_sql;
        // The null has to be replaced before the comparison, since comparing a std::string with a
        // null char pointer is undefined. For "SELECT 1" the second run must therefore give
        // "SELECT 1" again.
        const char* withLimit = statement.m_withLimit ? statement.m_withLimit : statement.m_withTop;
        EXPECT_EQ(withLimit, StatementOrKey(statement.m_sql, true)) << statement.m_sql << " (LIMIT form)";
    }
}

// Writes the same subquery twice, once as part of its IN predicate and once as the starting node.
// Only the first has parentheses, so they depend on where the node is met, not on the node itself.
TEST(Sql92StatementsTest, AFragmentSelectHasNoParenthesesButASubqueryHas)
{
    // The root owns the nodes, so it must stay in scope while the raw pointers below are used.
    AutoPtr<PSRootParseNode> tree = Parse("SELECT a FROM t WHERE a IN (SELECT b FROM s WHERE b > 0)");
    PSParseNode* select = tree->GetRootNode();
    // Children are found by position: 2 is the select list, 3 the FROM list and 4 the WHERE
    // clause, whose first child is the condition. A change in the order of a SELECT's children
    // breaks this path.
    PSParseNode* in = select->GetChild(4)->GetChild(0);
    EXPECT_EQ("SELECT \"a\" FROM \"t\" WHERE \"a\" IN (SELECT \"b\" FROM \"s\" WHERE \"b\" > 0)",
              FragmentOrKey(select));
    // Starting at the predicate leaves out the WHERE keyword, but the nested query keeps its
    // parentheses.
    EXPECT_EQ("\"a\" IN (SELECT \"b\" FROM \"s\" WHERE \"b\" > 0)", FragmentOrKey(in));
    EXPECT_EQ("SELECT \"b\" FROM \"s\" WHERE \"b\" > 0", FragmentOrKey(in->GetChild(2)));

    // An ordered query given as a fragment, and terminals: a flag is its
    // keyword, other terminals have no kind to dispatch on.
    AutoPtr<PSRootParseNode> ordered = Parse("SELECT DISTINCT a FROM t ORDER BY a LIMIT 2");
    // With the flag set the limit comes last, after ORDER BY; with it clear, it would be written
    // as TOP 2 after DISTINCT.
    EXPECT_EQ("SELECT DISTINCT \"a\" FROM \"t\" ORDER BY \"a\" LIMIT 2", FragmentOrKey(ordered->GetRootNode(), true));
    EXPECT_EQ("DISTINCT", FragmentOrKey(ordered->GetRootNode()->GetChild(0)->GetChild(0)));
    AutoPtr<PSRootParseNode> deletion = Parse("DELETE FROM t");
    // A statement kind that is refused as a whole statement is refused as a fragment too, with the
    // same key.
    EXPECT_EQ("raises FeatureNotSupported", FragmentOrKey(deletion->GetRootNode()));
    // Owns the two terminals made below, which belong to no parsed tree, so it has to outlive the
    // checks.
    TreeMaker maker;
    // Inside a statement this identifier would be written as "a" in double quotes; it fails only
    // as the starting node.
    EXPECT_EQ("raises InvalidOperation", FragmentOrKey(maker.Identifier("a")));
    EXPECT_EQ("raises InvalidOperation", FragmentOrKey(maker.Literal("1")));
    // A null fragment raises an exception that can be caught, unlike a null root in the last test.
    EXPECT_EQ("raises InvalidArgument", FragmentOrKey(nullptr));
}

// One generator is used for all steps, and their order matters: no root, then a root that is
// refused, then a query that must come out whole.
TEST(Sql92StatementsTest, TheStatementEntryNeedsARootAndTheGeneratorStaysUsableAfterAFailure)
{
    DSIExtSql92GeneratorForPivot generator(false, false);
    // The form without arguments writes the root given by SetRootNode, and none has been set yet.
    // If nothing were raised, m_key would stay empty and the check would fail.
    const ParserTesting::Raised noRoot = ParserTesting::RaisedBy([&] { generator.GenerateSqlStatement(); });
    EXPECT_EQ("InvalidArgument", noRoot.m_key);

    AutoPtr<PSRootParseNode> refused = Parse("DELETE FROM t");
    generator.SetRootNode(refused.Get());
    const ParserTesting::Raised notImplemented = ParserTesting::RaisedBy([&] { generator.GenerateSqlStatement(); });
    EXPECT_EQ("FeatureNotSupported", notImplemented.m_key);

    AutoPtr<PSRootParseNode> query = Parse("SELECT a FROM t");
    // Replaces the refused root. The exact text below also shows that the failed run left nothing
    // in the output.
    generator.SetRootNode(query.Get());
    EXPECT_EQ("SELECT \"a\" FROM \"t\"", generator.GenerateSqlStatement().GetAsUTF8());
    // The overload that takes a node gives the same text, and a second run on this generator
    // starts anew instead of adding to the first text.
    EXPECT_EQ("SELECT \"a\" FROM \"t\"", generator.GenerateSqlStatement(query->GetRootNode()).GetAsUTF8());
}

TEST(Sql92StatementsTest, ANullRootIsAFaultOfTheCaller)
{
    DSIExtSql92GeneratorForPivot generator(true, false);
    // The statement runs in a child process, which must die with "in_root" in its error output; an
    // exception that leaves the call would not count as a death.
    EXPECT_DEATH(generator.SetRootNode(nullptr), "in_root");
}

} // namespace
