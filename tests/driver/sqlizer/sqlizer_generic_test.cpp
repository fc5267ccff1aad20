// The generic generator over statements built from SQL text: one golden
// table of SQL against the generated text, per settings profile. The rows
// whose text SQLite takes as it stands also run through SQLite over fixture
// tables, so that the text is checked as SQL and not only against the
// expected characters.
#include "sqlizer_testing.h"

#include "driver/Core/DruneSettings.h"
#include "driver/SQLizer/DruneAETreeAnalyzer.h"

#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Statement/AEDdlStatements.h"
#include "Support/CriticalSection.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>

using namespace SQLizerTesting;
using Tavro::Drune::DruneAETreeAnalyzer;
using Tavro::Drune::DruneSettings;

namespace {

const std::string REFUSED = "error: InvalidOperation|SQLizerBase::DefaultHandle|SQLizer/SQLizerBase\n";

// The profile of a row, bits to combine.
enum ProfileFlag : unsigned
{
    // The server has catalogs (and the engine names them).
    CATALOGS = 1,
    // A synthetic catalog in a query becomes the current catalog "cur".
    CONVERT_SYNTHETIC = 2,
    // An empty catalog is left out.
    EXCLUDE_EMPTY = 4,
    // Every derived column gets an alias.
    EXPLICIT_ALIASES = 8,
    // Every join condition moves into WHERE, without nested sub-queries:
    // how the generic generator writes several moved conditions of a scope.
    MOVE_JOINS = 16
};

enum Comparison
{
    EXACT,
    // Runs of blanks outside quotes count as one; leading and trailing
    // blanks not at all.
    BLANKS
};

struct GoldenRow
{
    const char* m_sql;
    uint16_t m_hiveMajor;
    uint16_t m_hiveMinor;
    unsigned m_profile;
    Comparison m_comparison;
    // The rows SQLite returns for the text; -1 when it does not take it.
    int m_sqliteRows;
    const char* m_expected;
};

std::string CollapseBlanks(const std::string& in_text)
{
    std::string collapsed;
    char quote = 0;
    for (const char character : in_text)
    {
        if ((0 == quote) && (' ' == character))
        {
            if (!collapsed.empty() && (' ' != collapsed.back()))
            {
                collapsed += ' ';
            }
            continue;
        }
        if ((0 == quote) && (('\'' == character) || ('"' == character)))
        {
            quote = character;
        }
        else if (quote == character)
        {
            quote = 0;
        }
        collapsed += character;
    }
    if (!collapsed.empty() && (' ' == collapsed.back()))
    {
        collapsed.pop_back();
    }
    return collapsed;
}

// An inner join's condition is always moved into WHERE.
class MovingAnalyzer : public SQLizerAETreeAnalyzer
{
public:
    void AnalyzeDuringQueryScopeConstruction(AENode* in_node, SQLizerQueryScope& io_scope) override
    {
        if (AE_NT_RX_JOIN == in_node->GetNodeType())
        {
            io_scope.SetToGenerateJoinCondInWhereClause(in_node->GetAsRelationalExpr()->GetAsJoin());
        }
    }
};

// An in-memory database with the fixture tables in the schemas the
// generated names use: t, u and w in the empty schema, sales.orders, the
// "#temp" tables tt1 and tt2 (empty) by their names alone, and the schema s
// for created tables.
class SQLiteFixture
{
public:
    SQLiteFixture()
    {
        sqlite3_open(":memory:", &m_database);
        for (const char* statement :
             {"ATTACH ':memory:' AS \"\"", "ATTACH ':memory:' AS \"sales\"", "ATTACH ':memory:' AS \"s\"",
              "CREATE TABLE \"\".t (a, b, c, d, x, y, s, p, e)", "CREATE TABLE \"\".u (a, f)",
              "CREATE TABLE \"\".w (a, g)", "CREATE TABLE sales.orders (id, region)",
              "INSERT INTO \"\".t (a, b, c) VALUES (1, 1, 1), (1, 2, 2), (2, 3, 3), (2, 4, 4)",
              "INSERT INTO \"\".u VALUES (1, 1), (3, 3)", "INSERT INTO \"\".w VALUES (1, 1), (2, 2)",
              "INSERT INTO sales.orders VALUES (1, 1)", "CREATE TABLE tt1 (a)", "CREATE TABLE tt2 (a)"})
        {
            EXPECT_EQ("", Run(statement)) << statement;
        }
    }
    SQLiteFixture(const SQLiteFixture&) = delete;
    SQLiteFixture& operator=(const SQLiteFixture&) = delete;
    ~SQLiteFixture() { sqlite3_close(m_database); }

    // The rows the statement returns as their count, or SQLite's error.
    std::string Run(const std::string& in_sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (SQLITE_OK != sqlite3_prepare_v2(m_database, in_sql.c_str(), -1, &statement, nullptr))
        {
            return std::string("error: ") + sqlite3_errmsg(m_database);
        }
        int rows = 0;
        int result = SQLITE_ROW;
        while (SQLITE_ROW == (result = sqlite3_step(statement)))
        {
            ++rows;
        }
        sqlite3_finalize(statement);
        return (SQLITE_DONE == result) ? (0 == rows ? "" : std::to_string(rows) + " rows")
                                       : std::string("error: ") + sqlite3_errmsg(m_database);
    }

    // The rows the query returns, each as its values between bars, sorted;
    // or SQLite's error.
    std::vector<std::string> Rows(const std::string& in_sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (SQLITE_OK != sqlite3_prepare_v2(m_database, in_sql.c_str(), -1, &statement, nullptr))
        {
            return {std::string("error: ") + sqlite3_errmsg(m_database)};
        }
        std::vector<std::string> rows;
        while (SQLITE_ROW == sqlite3_step(statement))
        {
            std::string row = "|";
            for (int column = 0; column < sqlite3_column_count(statement); ++column)
            {
                const unsigned char* value = sqlite3_column_text(statement, column);
                row += (nullptr == value ? std::string("NULL") : reinterpret_cast<const char*>(value)) + "|";
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        std::sort(rows.begin(), rows.end());
        return rows;
    }

private:
    sqlite3* m_database = nullptr;
};

class GenericSQLizerTest : public SQLizerTest
{
protected:
    GenericSQLizerTest()
    {
        const FerrowTest::MemoryColumnType integer{SQL_INTEGER};
        m_catalog->m_tables.push_back({L"", L"#TEMP", L"tt1", {L"a"}, {}, {integer}});
        m_catalog->m_tables.push_back({L"", L"#temp", L"tt2", {L"a"}, {}, {integer}});
        m_catalog->m_tables.push_back({L"spark", L"sch", L"ct", {L"a"}, {}, {integer}});
        m_catalog->m_tables.push_back({L"", L"sch", L"et", {L"a"}, {}, {integer}});
        AllowChanges();
    }

    // The generated text of the statement under the row's profile, or the
    // error raised.
    std::string Generated(const GoldenRow& in_row)
    {
        Names((in_row.m_profile & CATALOGS) != 0, true, L".", L"");
        m_settings.m_hiveMajorVersion = in_row.m_hiveMajor;
        m_settings.m_hiveMinorVersion = in_row.m_hiveMinor;
        m_settings.m_isServerSupportsCatalogs = (in_row.m_profile & CATALOGS) != 0;
        m_settings.m_isConvertSyntheticCatalogToCurrentCatalogForQuery = (in_row.m_profile & CONVERT_SYNTHETIC) != 0;
        m_settings.m_isExcludeEmptyStringCatalogInQuery = (in_row.m_profile & EXCLUDE_EMPTY) != 0;
        const std::string built = ErrorOf([&] { m_statements.push_back(Statement(in_row.m_sql)); });
        if (!built.empty())
        {
            return built;
        }
        AutoPtr<SQLizerAETreeAnalyzer> analyzer((in_row.m_profile & MOVE_JOINS) != 0
                                                    ? static_cast<SQLizerAETreeAnalyzer*>(new MovingAnalyzer())
                                                    : new DruneAETreeAnalyzer(m_settings));
        SQLizerBase generator(nullptr, m_statements.back().Get(), std::move(analyzer), nullptr, &m_settings, "cur");
        if ((in_row.m_profile & EXPLICIT_ALIASES) != 0)
        {
            generator.GetPropertyManager().SetGlobalProperty(SQLIZER_PROP_EXPLICIT_COLUMN_ALIASES);
        }
        std::string text;
        const std::string error = ErrorOf([&] { generator.Generate(text); });
        return error.empty() ? text : error;
    }

    Tavro::Support::CriticalSection m_fetchLock;
    Tavro::Support::CriticalSection m_emulationLock;
    Tavro::Support::CriticalSection m_cloudFetchLock;
    DruneSettings m_settings{&m_fetchLock, &m_emulationLock, &m_cloudFetchLock};
};

TEST_F(GenericSQLizerTest, GoldenTexts)
{
    const GoldenRow rows[] = {
        // SELECT and DISTINCT once, written by the DISTINCT node.
        {"SELECT DISTINCT a FROM t", 2, 0, 0, EXACT, 2,
         "SELECT DISTINCT \"C_74\".\"a\"  FROM \"\".\"t\"  AS \"C_74\"  "},
        // No FROM over the one-row table.
        {"SELECT 1", 2, 0, 0, EXACT, 1, "SELECT 1 AS \"C_455850525f31\"   "},
        // A named sub-query is parenthesized once; its plain column is
        // qualified by the sub-query's name.
        {"SELECT * FROM (SELECT a FROM t) s", 2, 0, 0, BLANKS, 4,
         "SELECT \"C_73\".\"a\" FROM (SELECT \"C_74\".\"a\" FROM \"\".\"t\" AS \"C_74\" ) AS \"C_73\""},
        // A selection over an aggregation is HAVING.
        {"SELECT a, COUNT(*) FROM t GROUP BY a HAVING COUNT(*) > 1", 2, 0, 0, BLANKS, 2,
         "SELECT \"C_74\".\"a\", COUNT(*) AS \"C_455850525f31\" FROM \"\".\"t\" AS \"C_74\" GROUP BY \"C_74\".\"a\" "
         "HAVING (COUNT(*) > 1)"},
        // Two moved join conditions in the scope's order, after WHERE and
        // after the scope's own condition, each written once.
        {"SELECT t.a FROM t JOIN u ON t.a = u.a JOIN w ON u.a = w.a", 2, 0, MOVE_JOINS, BLANKS, 2,
         "SELECT \"C_74\".\"a\" FROM \"\".\"t\" AS \"C_74\" INNER JOIN \"\".\"u\" AS \"C_75\" INNER JOIN \"\".\"w\" AS "
         "\"C_77\" WHERE (\"C_75\".\"a\" = \"C_77\".\"a\") AND (\"C_74\".\"a\" = \"C_75\".\"a\")"},
        {"SELECT t.a FROM t JOIN u ON t.a = u.a JOIN w ON u.a = w.a WHERE t.b = 1", 2, 0, MOVE_JOINS, EXACT, 1,
         "SELECT \"C_74\".\"a\"  FROM \"\".\"t\"  AS \"C_74\" INNER JOIN \"\".\"u\"  AS \"C_75\"  INNER JOIN "
         "\"\".\"w\"  AS \"C_77\"  WHERE (\"C_74\".\"b\" = 1) AND (\"C_75\".\"a\" = \"C_77\".\"a\") AND "
         "(\"C_74\".\"a\" = \"C_75\".\"a\")  "},
        // A "#temp" schema in any letter case: the table by its name alone,
        // its columns too.
        {"SELECT a FROM \"#TEMP\".tt1", 2, 0, 0, EXACT, 0, "SELECT \"tt1\".\"a\"  FROM \"tt1\" "},
        {"SELECT a FROM \"#temp\".tt2", 2, 0, CATALOGS, EXACT, 0, "SELECT \"tt2\".\"a\"  FROM \"tt2\" "},
        // The catalog matrix: the synthetic catalog kept or made the current
        // one; an empty catalog left out or written as an empty name.
        {"SELECT a FROM spark.sch.ct", 2, 0, CATALOGS, BLANKS, -1,
         "SELECT \"sch\".\"ct\".\"a\" FROM \"spark\".\"sch\".\"ct\""},
        {"SELECT a FROM spark.sch.ct", 2, 0, CATALOGS | CONVERT_SYNTHETIC, BLANKS, -1,
         "SELECT \"sch\".\"ct\".\"a\" FROM \"cur\".\"sch\".\"ct\""},
        {"SELECT a FROM sch.et", 2, 0, CATALOGS | EXCLUDE_EMPTY, BLANKS, -1,
         "SELECT \"sch\".\"et\".\"a\" FROM \"sch\".\"et\""},
        {"SELECT a FROM sch.et", 2, 0, CATALOGS, BLANKS, -1, "SELECT \"sch\".\"et\".\"a\" FROM \"\".\"sch\".\"et\""},
        // Set operations without parentheses around the branches.
        {"SELECT a FROM t UNION ALL SELECT a FROM u", 2, 0, 0, BLANKS, 6,
         "SELECT \"C_74\".\"a\" FROM \"\".\"t\" AS \"C_74\" UNION ALL SELECT \"C_75\".\"a\" FROM \"\".\"u\" AS "
         "\"C_75\""},
        {"SELECT a FROM t EXCEPT SELECT a FROM u", 2, 0, 0, BLANKS, 1,
         "SELECT \"C_74\".\"a\" FROM \"\".\"t\" AS \"C_74\" EXCEPT SELECT \"C_75\".\"a\" FROM \"\".\"u\" AS \"C_75\""},
        {"SELECT a FROM t INTERSECT SELECT a FROM u", 2, 0, 0, BLANKS, 1,
         "SELECT \"C_74\".\"a\" FROM \"\".\"t\" AS \"C_74\" INTERSECT SELECT \"C_75\".\"a\" FROM \"\".\"u\" AS "
         "\"C_75\""},
        // One SELECT and one DISTINCT under a TOP, both written by the TOP.
        {"SELECT DISTINCT TOP 3 a FROM t", 2, 0, 0, EXACT, -1,
         "SELECT DISTINCT TOP 3 \"C_74\".\"a\"  FROM \"\".\"t\"  AS \"C_74\"   "},
        // A comma join is a CROSS JOIN, the condition its WHERE.
        {"SELECT t.a FROM t, u WHERE t.a = u.a", 2, 0, 0, EXACT, 2,
         "SELECT \"C_74\".\"a\"  FROM \"\".\"t\"  AS \"C_74\" CROSS JOIN \"\".\"u\"  AS \"C_75\"  WHERE "
         "(\"C_74\".\"a\" = \"C_75\".\"a\")  "},
        // The sort key is the output column, descending.
        {"SELECT a FROM t ORDER BY a DESC", 2, 0, 0, EXACT, 4,
         "SELECT \"C_74\".\"a\"  FROM \"\".\"t\"  AS \"C_74\"  ORDER BY \"C_74\".\"a\" DESC "},
        // The generic TOP form, the operation written once.
        {"SELECT TOP 5 PERCENT a FROM t ORDER BY a DESC", 2, 0, 0, EXACT, -1,
         "SELECT TOP 5 PERCENT \"C_74\".\"a\"  FROM \"\".\"t\"  AS \"C_74\"  ORDER BY \"C_74\".\"a\" DESC  "},
        // A nested join as a synthetic sub-query: parenthesized, the columns
        // read outside re-exported, its moved condition as its own WHERE,
        // AS and the name after the closing parenthesis.
        {"SELECT t.a FROM t JOIN u ON t.a < u.a JOIN w ON t.a < w.a", 2, 0, 0, BLANKS, 2,
         "SELECT \"C_53\".\"C_2\" FROM ( SELECT \"C_74\".\"a\" AS \"C_43\", \"C_75\".\"a\" AS \"C_0\", \"C_74\".\"a\" "
         "AS \"C_1\", \"C_74\".\"a\" AS \"C_2\" FROM \"\".\"t\" AS \"C_74\" INNER JOIN \"\".\"u\" AS \"C_75\" WHERE "
         "(\"C_74\".\"a\" < \"C_75\".\"a\") )AS \"C_53\" INNER JOIN \"\".\"w\" AS \"C_77\" WHERE (\"C_53\".\"C_1\" < "
         "\"C_77\".\"a\")"},
        // Hive 1.1: a UNION as SELECT DISTINCT over a UNION ALL sub-query,
        // listing the left branch's aliases when every column is aliased,
        // "*" otherwise.
        {"SELECT a FROM t UNION SELECT a FROM u", 1, 1, EXPLICIT_ALIASES, BLANKS, 3,
         "SELECT DISTINCT \"C_53\".\"C_43\" \"C_1\" FROM (SELECT \"C_74\".\"a\" AS \"C_43\" FROM \"\".\"t\" AS "
         "\"C_74\" UNION ALL SELECT \"C_75\".\"a\" AS \"C_0\" FROM \"\".\"u\" AS \"C_75\" )AS \"C_53\""},
        {"SELECT a FROM t UNION SELECT a FROM u", 1, 1, 0, BLANKS, 3,
         "SELECT DISTINCT * FROM (SELECT \"C_74\".\"a\" FROM \"\".\"t\" AS \"C_74\" UNION ALL SELECT \"C_75\".\"a\" "
         "FROM \"\".\"u\" AS \"C_75\" )AS \"C_53\""},
        // A sub-query column with an alias in the child scope is the alias.
        {"SELECT s.x FROM (SELECT a + 1 AS x FROM t) s", 2, 0, 0, BLANKS, 4,
         "SELECT \"C_78\" FROM (SELECT (\"C_74\".\"a\" + 1) AS \"C_78\" FROM \"\".\"t\" AS \"C_74\" ) AS \"C_73\""},
        // A column qualified by its table's correlation name.
        {"SELECT x.a FROM t x WHERE x.b = 2", 2, 0, 0, EXACT, 1,
         "SELECT \"C_78\".\"a\"  FROM \"\".\"t\"  AS \"C_78\" WHERE (\"C_78\".\"b\" = 2)  "},
        // DELETE and UPDATE: the target without correlation name, columns by
        // their names alone, two blanks before SET.
        {"DELETE FROM t", 2, 0, 0, EXACT, 0, "DELETE FROM \"\".\"t\""},
        {"UPDATE t SET a = 1, b = 2 WHERE c = 3", 2, 0, 0, EXACT, 0,
         "UPDATE \"\".\"t\"  SET \"a\" = 1, \"b\" = 2 WHERE (\"c\" = 3)"},
        // CREATE TABLE AS with its schema, its query a scope of its own whose
        // columns keep their names; INSERT is the dialect's.
        {"CREATE TABLE s.n AS SELECT a FROM t", 2, 0, 0, BLANKS, 0,
         "CREATE TABLE \"s\".\"n\" AS SELECT \"C_74\".\"a\" AS \"a\" FROM \"\".\"t\" AS \"C_74\""},
        {"INSERT INTO t (a) VALUES (1)", 2, 0, 0, EXACT, -1,
         "error: InvalidOperation|SQLizerBase::DefaultHandle|SQLizer/SQLizerBase\n"},
        // From Hive 1.2 the UNION stays; before 0.13 a top-level union is
        // wrapped, one in a derived table is not.
        {"SELECT a FROM t UNION SELECT a FROM u", 1, 2, 0, BLANKS, 3,
         "SELECT \"C_74\".\"a\" FROM \"\".\"t\" AS \"C_74\" UNION SELECT \"C_75\".\"a\" FROM \"\".\"u\" AS \"C_75\""},
        {"SELECT a FROM t UNION ALL SELECT a FROM u", 0, 12, 0, BLANKS, 6,
         "SELECT * FROM (SELECT \"C_74\".\"a\" FROM \"\".\"t\" AS \"C_74\" UNION ALL SELECT \"C_75\".\"a\" FROM "
         "\"\".\"u\" AS \"C_75\" )AS \"C_53\""},
        {"SELECT * FROM (SELECT a FROM t UNION ALL SELECT a FROM u) s", 0, 12, 0, BLANKS, 6,
         "SELECT \"C_73\".\"a\" FROM (SELECT \"C_74\".\"a\" FROM \"\".\"t\" AS \"C_74\" UNION ALL SELECT "
         "\"C_75\".\"a\" FROM "
         "\"\".\"u\" AS \"C_75\" ) AS \"C_73\""},
        // Equalities stay in ON; other inner-join conditions move into WHERE;
        // an outer join keeps ON; a nested join is wrapped.
        {"SELECT t.a FROM t JOIN u ON t.a = u.a AND t.b = u.f", 2, 0, 0, BLANKS, 1,
         "SELECT \"C_74\".\"a\" FROM \"\".\"t\" AS \"C_74\" INNER JOIN \"\".\"u\" AS \"C_75\" ON ((\"C_74\".\"a\" = "
         "\"C_75\".\"a\") AND (\"C_74\".\"b\" = \"C_75\".\"f\"))"},
        {"SELECT t.a FROM t JOIN u ON t.a < u.a", 2, 0, 0, BLANKS, 4,
         "SELECT \"C_74\".\"a\" FROM \"\".\"t\" AS \"C_74\" INNER JOIN \"\".\"u\" AS \"C_75\" WHERE (\"C_74\".\"a\" < "
         "\"C_75\".\"a\")"},
        {"SELECT t.a FROM t JOIN u ON t.a = u.a AND t.d IS NULL", 2, 0, 0, BLANKS, 2,
         "SELECT \"C_74\".\"a\" FROM \"\".\"t\" AS \"C_74\" INNER JOIN \"\".\"u\" AS \"C_75\" WHERE ((\"C_74\".\"a\" = "
         "\"C_75\".\"a\") AND (\"C_74\".\"d\" IS NULL ))"},
        {"SELECT t.a FROM t LEFT JOIN u ON t.a < u.a", 2, 0, 0, BLANKS, 4,
         "SELECT \"C_74\".\"a\" FROM \"\".\"t\" AS \"C_74\" LEFT OUTER JOIN \"\".\"u\" AS \"C_75\" ON (\"C_74\".\"a\" "
         "< \"C_75\".\"a\")"},
        {"SELECT t.a FROM t JOIN u ON t.a = u.a JOIN w ON u.a = w.a", 2, 0, 0, BLANKS, 2,
         "SELECT \"C_53\".\"C_2\" FROM ( SELECT \"C_74\".\"a\" AS \"C_43\", \"C_75\".\"a\" AS \"C_0\", \"C_75\".\"a\" "
         "AS \"C_1\", \"C_74\".\"a\" AS \"C_2\" FROM \"\".\"t\" AS \"C_74\" INNER JOIN \"\".\"u\" AS \"C_75\" ON "
         "(\"C_74\".\"a\" = \"C_75\".\"a\") )AS \"C_53\" INNER JOIN \"\".\"w\" AS \"C_77\" ON (\"C_53\".\"C_1\" = "
         "\"C_77\".\"a\")"},
        // DISTINCT left out where the grouping is selected, kept over
        // COUNT(*) alone, whose groups may repeat a value.
        {"SELECT DISTINCT a FROM t GROUP BY a", 2, 0, 0, BLANKS, 2,
         "SELECT \"C_74\".\"a\" FROM \"\".\"t\" AS \"C_74\" GROUP BY \"C_74\".\"a\""},
        {"SELECT DISTINCT COUNT(*) FROM t GROUP BY a", 2, 0, 0, BLANKS, 1,
         "SELECT DISTINCT COUNT(*) AS \"C_455850525f31\" FROM \"\".\"t\" AS \"C_74\" GROUP BY \"C_74\".\"a\""},
    };
    for (const GoldenRow& row : rows)
    {
        const std::string text = Generated(row);
        if (EXACT == row.m_comparison)
        {
            EXPECT_EQ(row.m_expected, text) << row.m_sql;
        }
        else
        {
            EXPECT_EQ(CollapseBlanks(row.m_expected), CollapseBlanks(text)) << row.m_sql;
        }
        if (row.m_sqliteRows >= 0)
        {
            SQLiteFixture sqlite;
            EXPECT_EQ(0 == row.m_sqliteRows ? "" : std::to_string(row.m_sqliteRows) + " rows", sqlite.Run(text))
                << row.m_sql << "\n"
                << text;
        }
    }
}

} // namespace

namespace {

TEST_F(GenericSQLizerTest, StatementKindsWithoutTextAreRefused)
{
    AEDropTable drop(L"", L"", L"t");
    SQLizerBase generator(nullptr, &drop, AutoPtr<SQLizerAETreeAnalyzer>(new DruneAETreeAnalyzer(m_settings)), nullptr,
                          &m_settings, "cur");
    std::string text = "untouched";
    EXPECT_EQ(REFUSED, ErrorOf([&] { generator.Generate(text); }));
    EXPECT_EQ("untouched", text);
    EXPECT_EQ("error: InvalidOperation|SQLizerBase::GenerateJoinOperator|SQLizer/SQLizerBase\n",
              ErrorOf([&] { generator.GenerateJoinOperator(static_cast<AEJoinType>(4), text); }));
}

TEST_F(GenericSQLizerTest, AWrappedUnionIsWrittenAlikeAtEveryGeneration)
{
    m_settings.m_hiveMajorVersion = 1;
    m_settings.m_hiveMinorVersion = 1;
    m_statements.push_back(Statement("SELECT a FROM t UNION SELECT a FROM u"));
    SQLizerBase generator(nullptr, m_statements.back().Get(),
                          AutoPtr<SQLizerAETreeAnalyzer>(new DruneAETreeAnalyzer(m_settings)), nullptr, &m_settings,
                          "cur");
    std::string first;
    generator.Generate(first);
    std::string second;
    generator.Generate(second);
    // The union is UNION ALL in the tree now; without its DISTINCT the
    // second text would return the duplicate rows.
    EXPECT_EQ(first, second);
    EXPECT_EQ(0u, CollapseBlanks(second).find("SELECT DISTINCT * FROM ("));
}

} // namespace

namespace {

TEST_F(GenericSQLizerTest, TheGeneratedTextReturnsTheRowsOfTheStatement)
{
    // SQLite runs both texts over the same tables: the statement as the
    // application wrote it, and what the generator made of it.
    const GoldenRow rows[] = {
        {"SELECT t.a, w.g FROM t JOIN u ON t.a < u.a JOIN w ON t.a < w.a", 2, 0, 0, BLANKS, 0, ""},
        {"SELECT t.a, COUNT(*) FROM t JOIN u ON t.a = u.a JOIN w ON u.a = w.a GROUP BY t.a ORDER BY t.a", 2, 0, 0,
         BLANKS, 0, ""},
        {"SELECT t.b, u.f FROM t JOIN u ON t.a <= u.a JOIN w ON u.a > w.a JOIN u v ON v.f > t.b", 2, 0, 0, BLANKS, 0,
         ""},
        {"SELECT t.a FROM t JOIN u ON t.a = u.a AND t.d IS NULL WHERE t.b > 1 OR t.c = 1", 2, 0, 0, BLANKS, 0, ""},
        // A derived table's columns beside another table's of the same name,
        // and read from inside a nested query that has one too.
        {"SELECT t.a FROM t JOIN (SELECT a FROM u) v ON t.a = v.a", 2, 0, 0, BLANKS, 0, ""},
        {"SELECT v.a FROM (SELECT a FROM u) v WHERE EXISTS (SELECT 1 FROM t WHERE t.b = v.a * 3)", 2, 0, 0, BLANKS, 0,
         ""},
        {"SELECT a FROM t UNION SELECT a FROM u", 1, 1, 0, BLANKS, 0, ""},
        {"SELECT a FROM t UNION SELECT a FROM u", 1, 1, EXPLICIT_ALIASES, BLANKS, 0, ""},
        // A sort over a union orders by the left branch's column.
        {"SELECT a FROM t UNION SELECT f FROM u ORDER BY 1", 1, 2, 0, BLANKS, 0, ""},
        {"SELECT a FROM t UNION SELECT f FROM u ORDER BY 1", 1, 1, 0, BLANKS, 0, ""},
        {"SELECT DISTINCT COUNT(*) FROM t GROUP BY a", 2, 0, 0, BLANKS, 0, ""},
        {"SELECT DISTINCT a FROM t GROUP BY a", 2, 0, 0, BLANKS, 0, ""},
        {"SELECT DISTINCT b FROM t GROUP BY a, b", 2, 0, 0, BLANKS, 0, ""},
    };
    for (const GoldenRow& row : rows)
    {
        const std::string text = Generated(row);
        SQLiteFixture sqlite;
        const std::vector<std::string> expected = sqlite.Rows(row.m_sql);
        ASSERT_FALSE(expected.empty()) << row.m_sql;
        EXPECT_EQ(std::string::npos, expected[0].find("error")) << row.m_sql << ": " << expected[0];
        EXPECT_EQ(expected, sqlite.Rows(text)) << row.m_sql << "\n" << text;
    }
}

} // namespace

namespace {

TEST_F(GenericSQLizerTest, StatementsAsDeepAsTheBuilderAllowsAreWrittenOnAOneMegabyteStack)
{
    // A chain of additions and a chain of unions a row each, as deep as the
    // builder takes them. The handlers' frames add several hundred bytes a
    // level to the visitor's, beyond the visitor's own small-stack bar.
    for (const std::string& sql : {Longest("SELECT a FROM t WHERE a = 0", " + 1", m_connection),
                                   Longest("VALUES (1, 'x')", ", (2, 'y')", m_connection)})
    {
        m_statements.push_back(Statement(sql));
        SQLizerBase generator(nullptr, m_statements.back().Get(),
                              AutoPtr<SQLizerAETreeAnalyzer>(new DruneAETreeAnalyzer(m_settings)), nullptr, &m_settings,
                              "cur");
        std::string expected;
        generator.Generate(expected);
        std::string text;
        std::string error = "not run";
        OnSmallStack([&] { error = ErrorOf([&] { generator.Generate(text); }); }, 4 * SMALL_STACK_SIZE);
        EXPECT_EQ("", error) << sql.substr(0, 60);
        EXPECT_EQ(expected, text);
        EXPECT_GT(text.size(), sql.size());
    }
}

} // namespace
