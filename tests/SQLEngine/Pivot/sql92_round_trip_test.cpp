// The SQL-92 generator's text read back by our own parser: a statement is
// parsed, written, and its text parsed again; the two trees must log alike.
// The few forms that the generator's rules fix and the grammar reads as
// another tree, or not at all, are listed as such, each with its reason.
#include "ParseTreeOutline.h"
#include "SQLEngine/Parser/PSTreeWalker.h"
#include "generator_testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace GeneratorTesting;

enum class ReadBack
{
    SAME_TREE,
    ANOTHER_TREE,
    NOT_READ,
};

struct RoundTripCase
{
    const char* m_sql;
    ReadBack m_readBack;
    bool m_inLimitFormToo; // a TOP ... PERCENT has no LIMIT form
};

constexpr ReadBack SAME = ReadBack::SAME_TREE;
constexpr ReadBack OTHER = ReadBack::ANOTHER_TREE;
constexpr ReadBack UNREAD = ReadBack::NOT_READ;

const RoundTripCase ROUND_TRIP_CASES[] = {
    // Queries, names, row limits.
    {"SELECT 1", SAME, true},
    {"SELECT DISTINCT a, b AS c FROM t", SAME, true},
    {"SELECT ALL * FROM t", SAME, true},
    {"SELECT t.*, s.t.*, c.s.t.*, c.s.t.a, c..t.b FROM c.s.t", SAME, true},
    {"SELECT a FROM c..u", SAME, true},
    {"SELECT \"a\"\"b\", \"Mixed Case\" FROM \"t\"\"q\"", SAME, true},
    {"SELECT a FROM (SELECT b FROM s) AS s1 (c) CROSS JOIN t x (p, q)", SAME, true},
    {"SELECT a FROM t WHERE a = 1 GROUP BY a, b HAVING COUNT(*) = 2 ORDER BY a DESC, b ASC, c", SAME, true},
    {"SELECT TOP 5 a FROM t", SAME, true},
    {"SELECT DISTINCT TOP ? a FROM t ORDER BY a", SAME, true},
    {"SELECT TOP 10 PERCENT a FROM t", SAME, false},
    {"SELECT a FROM t LIMIT 5, 10", SAME, true},
    {"SELECT a FROM (SELECT b FROM s ORDER BY b LIMIT 4) AS x WHERE a IN (SELECT TOP 1 c FROM r)", SAME, true},
    {"SELECT (SELECT c FROM s) FROM t", SAME, true},
    // Operators and predicates.
    {"SELECT -a + b * c - d / e, +f, -(-g), 1 - -2 FROM t", SAME, true},
    {"SELECT a FROM t WHERE a = 0 OR NOT (b <> 1 AND c < 2) OR a > 3 OR a <= 4 OR a >= 5", SAME, true},
    {"SELECT a FROM t WHERE (a, b) = (1, 2) AND a NOT BETWEEN 1 AND 2 AND a BETWEEN 3 AND 4", SAME, true},
    {"SELECT a FROM t WHERE a NOT LIKE 'x%' OR a LIKE 'a!%%' ESCAPE '!' OR a NOT IN (1, 2) OR a IN (3)", SAME, true},
    {"SELECT a FROM t WHERE a IS NULL AND b IS NOT NULL AND EXISTS (SELECT b FROM s)", SAME, true},
    {"SELECT a FROM t WHERE a > ALL (SELECT b FROM s) AND a = ANY (SELECT b FROM s)", SAME, true},
    // Joins and set operations.
    {"SELECT a FROM t1 INNER JOIN t2 ON t1.a = t2.a LEFT JOIN t3 ON 1 = 1 RIGHT JOIN t4 ON 2 = 2", SAME, true},
    {"SELECT a FROM t1 FULL JOIN t2 ON 1 = 1 CROSS JOIN t3", SAME, true},
    {"SELECT a FROM {oj t1 LEFT OUTER JOIN t2 ON t1.k = t2.k LEFT OUTER JOIN t3 ON 1 = 1}", SAME, true},
    {"SELECT a FROM --(* vendor(Microsoft), product(ODBC) oj a RIGHT JOIN b ON a.x = b.x *)--", SAME, true},
    {"SELECT a FROM t UNION ALL SELECT b FROM s EXCEPT SELECT c FROM r", SAME, true},
    {"SELECT a FROM t EXCEPT ALL SELECT b FROM s UNION SELECT c FROM r", SAME, true},
    // Literals.
    {"SELECT 'it''s', '', 1.5, 2E3, NULL, user", SAME, true},
    {"SELECT {d '2020-01-02'}, {t '10:11:12'}, {ts '2020-01-02 10:11:12.5'}", SAME, true},
    {"SELECT DATE '2020-01-01', TIME '10:00:00', TIMESTAMP '2020-01-01 10:00:00'", SAME, true},
    {"SELECT INTERVAL -'5' DAY, INTERVAL '5' DAY TO DAY, INTERVAL +'1-2' YEAR(3) TO MONTH, {INTERVAL '1' DAY}", SAME,
     true},
    {"SELECT INTERVAL '1' YEAR, INTERVAL '1' MONTH, INTERVAL '3 4' DAY TO HOUR, INTERVAL '1 2:3' DAY TO MINUTE", SAME,
     true},
    {"SELECT INTERVAL '3 4:05:06' DAY(2) TO SECOND(3), INTERVAL '1' HOUR, INTERVAL '1:2' HOUR TO MINUTE", SAME, true},
    {"SELECT INTERVAL '1:2:3' HOUR TO SECOND, INTERVAL '10' MINUTE, INTERVAL '1:2' MINUTE TO SECOND(4)", SAME, true},
    {"SELECT INTERVAL '1.5' SECOND(2, 3), INTERVAL '1' SECOND", SAME, true},
    // Functions, CAST, CONVERT, EXTRACT.
    {"SELECT ABS(x), NOW(), {fn UCASE('a')}, CURRENT_DATE, CURRENT_TIMESTAMP(3), LEFT(a, 2), NULL()", SAME, true},
    {"SELECT POSITION(a IN b), LOCATE(a, b, ?), TIMESTAMPADD(SQL_TSI_DAY, 1, d), TIMESTAMPDIFF(sql_tsi_month, a, b)",
     SAME, true},
    {"SELECT CAST(x AS DOUBLE PRECISION), CAST(x AS VARCHAR(10)), CAST(x AS DECIMAL(10, 2)), CAST(x AS INTEGER)", SAME,
     true},
    {"SELECT CAST(x AS \"my \"\"type\"\"\"), CAST(x AS SQL_INTEGER), CAST(x AS TIMESTAMP(3))", SAME, true},
    {"SELECT CAST(x AS INTERVAL YEAR), CAST(x AS INTERVAL MONTH(3)), CAST(x AS INTERVAL SECOND(4, 3))", SAME, true},
    {"SELECT CONVERT(x, SQL_INTEGER), {fn CONVERT(x, SQL_DECIMAL(10, 2))}", SAME, true},
    {"SELECT EXTRACT(week FROM d), {fn EXTRACT(YEAR FROM d)}", SAME, true},
    // Set functions and custom aggregates.
    {"SELECT AVG (a), COUNT(*), COUNT(DISTINCT a + 1), MAX(ALL b), MIN(a), SUM(a) FROM t", SAME, true},
    {"SELECT STDDEV(a), STDDEV_POP(a), VAR(a), VAR_POP(a), MYAGG(DISTINCT c), MYAGG(c) FROM t", SAME, true},
    // CASE, NULLIF, COALESCE.
    {"SELECT CASE a WHEN 1 THEN 'x' WHEN 2 THEN 'y' ELSE 'z' END, CASE a WHEN 1 THEN 'x' END", SAME, true},
    {"SELECT CASE WHEN a > 1 THEN b = 1 ELSE NULL END, CASE WHEN a IN (1, 2) THEN 1 END", SAME, true},
    {"SELECT NULLIF(a, b), COALESCE(a, b, c)", SAME, true},
    // Procedure calls, with omitted arguments too.
    {"{? = call c.s.p(?, 1)}", SAME, true},
    {"{call p}", SAME, true},
    {"{call p()}", SAME, true},
    {"{call s.p(,)}", SAME, true},
    {"--(* vendor(Microsoft), product(ODBC) call c..p(1,,2) *)--", SAME, true},

    // Read as another tree: a FROM list is written as a chain of cross
    // joins, the concatenation with "+", IF as a searched CASE, and the
    // format of a CAST as one more type parameter.
    {"SELECT a FROM t1, (SELECT b FROM s) AS s1 (c), s.v", OTHER, true},
    {"SELECT a || b", OTHER, true},
    {"SELECT IF(a > 1, b, c)", OTHER, true},
    {"SELECT CAST(x AS VARCHAR(10) FORMAT 'YYYY')", OTHER, true},
    // Not read at all: the type parameters of an interval range follow the
    // whole type; the items of a FROM list are joined by CROSS JOIN, which an
    // outer-join escape does not take; a function name is written bare.
    {"SELECT CAST(x AS INTERVAL YEAR(2) TO MONTH)", UNREAD, true},
    {"SELECT CAST(x AS INTERVAL DAY(3) TO SECOND(2))", UNREAD, true},
    {"SELECT a FROM {oj t1 LEFT OUTER JOIN t2 ON t1.k = t2.k}, c", UNREAD, true},
    {"SELECT \"my fn\"(1)", UNREAD, true},
};

// The tree as its log shows it, and the kind of every literal in walk order,
// which the log does not show.
std::string TreeLog(PSParseNode* in_root)
{
    std::string log = ParseTreeTesting::FormatParseTreeOutline(in_root);
    log += "literal kinds:";
    for (PSTreeWalker walker(in_root); walker.HasMore();)
    {
        PSParseNode* node = walker.GetNext();
        if (PS_DT_LITERAL == node->GetDataType())
        {
            log += " " + std::to_string(node->GetLiteralType());
        }
    }
    return log;
}

TEST(Sql92RoundTripTest, WrittenTextIsReadBackAsTheSameTree)
{
    for (const RoundTripCase& roundTrip : ROUND_TRIP_CASES)
    {
        for (const bool useLimitForm : {false, true})
        {
            if (useLimitForm && !roundTrip.m_inLimitFormToo)
            {
                continue;
            }
            SCOPED_TRACE(std::string(roundTrip.m_sql) + (useLimitForm ? " (LIMIT form)" : " (TOP form)"));
            AutoPtr<PSRootParseNode> first = Parse(roundTrip.m_sql);
            const std::string written = GenerateStatement(roundTrip.m_sql, useLimitForm);
            SCOPED_TRACE("written: " + written);
            AutoPtr<PSRootParseNode> second;
            const ParserTesting::Raised reread = ParserTesting::RaisedBy([&] { second = Parse(written); });
            if (ReadBack::NOT_READ == roundTrip.m_readBack)
            {
                EXPECT_TRUE(reread.m_raised);
                continue;
            }
            ASSERT_FALSE(reread.m_raised) << reread.m_key;
            const std::string firstLog = TreeLog(first->GetRootNode());
            const std::string secondLog = TreeLog(second->GetRootNode());
            if (ReadBack::SAME_TREE == roundTrip.m_readBack)
            {
                EXPECT_EQ(firstLog, secondLog);
            }
            else
            {
                EXPECT_NE(firstLog, secondLog);
            }
        }
    }
}

} // namespace
