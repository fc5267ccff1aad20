// The catalog calls' results over a session's schemas: which tables a
// filter selects, whether it names one table or is a pattern, and that the
// statements the calls keep prepared see the schemas as they are now.
#include "CatalogResults.h"

#include <TestServer/ServerOptions.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FerrowTestServer::CatalogScope;
using FerrowTestServer::Cell;
using FerrowTestServer::ColumnsResult;
using FerrowTestServer::Pattern;
using FerrowTestServer::PrimaryKeysResult;
using FerrowTestServer::ResultTable;
using FerrowTestServer::SchemaRegistry;
using FerrowTestServer::SessionDatabase;
using FerrowTestServer::TableFilter;
using FerrowTestServer::TablesResult;

std::string Shown(const Cell& cell)
{
    return cell.IsNull() ? "NULL" : cell.bytes;
}

// Each row as "schema.table.column#position", or "schema.table.TYPE".
std::vector<std::string> ColumnRows(const ResultTable& result)
{
    std::vector<std::string> rows;
    for (const auto& row : result.rows)
    {
        rows.push_back(Shown(row[1]) + "." + Shown(row[2]) + "." + Shown(row[3]) + "#" +
                       std::to_string(row[16].integer));
    }
    return rows;
}

std::vector<std::string> TableRows(const ResultTable& result)
{
    std::vector<std::string> rows;
    for (const auto& row : result.rows)
    {
        rows.push_back(Shown(row[1]) + "." + Shown(row[2]) + "." + Shown(row[3]));
    }
    return rows;
}

class CatalogResultsTest : public ::testing::Test
{
protected:
    CatalogResultsTest() : m_registry("catalog-results-test")
    {
        m_registry.Create("default", false);
        m_registry.Create("other", false);
        m_db.emplace(m_registry, "default", "3.5.0");
        for (const char* statement : {
                 "CREATE TABLE t1 (a INT PRIMARY KEY, b STRING)",
                 "CREATE TABLE Mixed_Case (c INT)",
                 "CREATE TABLE a_b (d INT)",
                 "CREATE TABLE axb (e INT)",
                 "CREATE TABLE counted (id INTEGER PRIMARY KEY AUTOINCREMENT)",
                 "CREATE VIEW v1 AS SELECT a FROM t1",
                 "CREATE TABLE other.t1 (z INT)",
                 "CREATE TEMP VIEW tv AS SELECT 1 AS x",
                 "CREATE TEMP TABLE tt (y INT)",
             })
        {
            m_db->Run(statement);
        }
    }

    ResultTable Columns(const Pattern& schema, const Pattern& table, const Pattern& column = std::nullopt)
    {
        return ColumnsResult(m_scope, *m_db, m_registry, TableFilter{std::nullopt, schema, table}, column);
    }

    SchemaRegistry m_registry;
    std::optional<SessionDatabase> m_db;
    CatalogScope m_scope;
};

// A plain name, an escaped one and a pattern select the same tables they
// would if every table were listed and compared, letter case aside; the
// session's temporary views answer any schema, with a null one.
TEST_F(CatalogResultsTest, ColumnsOfTheTablesAFilterSelects)
{
    struct Case
    {
        Pattern schema;
        Pattern table;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"default", "t1", {"default.t1.a#1", "default.t1.b#2"}},
        {std::nullopt, "T1", {"default.t1.a#1", "default.t1.b#2", "other.t1.z#1"}},
        {"OTHER", "t1", {"other.t1.z#1"}},
        {"oth%", "t\\1", {"other.t1.z#1"}},
        {"nowhere", "t1", {}},
        {std::nullopt, "mixed\\_case", {"default.Mixed_Case.c#1"}},
        {std::nullopt, "MIXED_CASE", {"default.Mixed_Case.c#1"}},
        {std::nullopt, "a_b", {"default.a_b.d#1", "default.axb.e#1"}},
        {std::nullopt, "a\\_b", {"default.a_b.d#1"}},
        {std::nullopt, "a\\%b", {}},
        {std::nullopt, "t1\\", {}},
        {std::nullopt, "V1", {"default.v1.a#1"}},
        {std::nullopt, "TV", {"NULL.tv.x#1"}},
        {"other", "tv", {"NULL.tv.x#1"}},
        {std::nullopt, "t_", {"default.t1.a#1", "default.t1.b#2", "other.t1.z#1", "NULL.tv.x#1"}},
        // A temporary table is no view; SQLite's own tables are no table.
        {std::nullopt, "tt", {}},
        {std::nullopt, "sqlite\\_sequence", {}},
        {std::nullopt, "sqlite_sequence", {}},
        {std::nullopt, "unknown", {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ColumnRows(Columns(c.schema, c.table)), c.rows)
            << c.schema.value_or("(unset)") << " / " << c.table.value_or("(unset)");
    }
    EXPECT_EQ(ColumnRows(Columns(std::nullopt, "t1", "B")), std::vector<std::string>{"default.t1.b#2"});
}

TEST_F(CatalogResultsTest, TablesAndKeysOfANamedTable)
{
    const auto tables = [this](const Pattern& table) {
        return TableRows(
            TablesResult(m_scope, *m_db, m_registry, TableFilter{std::nullopt, "default", table}, std::nullopt));
    };
    EXPECT_EQ(tables("V1"), std::vector<std::string>{"default.v1.VIEW"});
    EXPECT_EQ(tables("a\\_b"), std::vector<std::string>{"default.a_b.TABLE"});
    EXPECT_EQ(tables("a_b"), (std::vector<std::string>{"default.a_b.TABLE", "default.axb.TABLE"}));
    EXPECT_EQ(tables("sqlite\\_sequence"), std::vector<std::string>{});

    // Key calls name their table without patterns.
    const auto keys = [this](const Pattern& table) {
        std::vector<std::string> columns;
        for (const auto& row :
             PrimaryKeysResult(m_scope, *m_db, m_registry, TableFilter{std::nullopt, std::nullopt, table}).rows)
        {
            columns.push_back(row[1].bytes + "." + row[2].bytes + "." + row[3].bytes);
        }
        return columns;
    };
    EXPECT_EQ(keys("T1"), std::vector<std::string>{"default.t1.a"});
    EXPECT_EQ(keys("t_"), std::vector<std::string>{});
}

// The catalog's statements stay prepared between calls: they must see
// tables and columns made since, and must not keep a dropped table busy.
TEST_F(CatalogResultsTest, CallsSeeTheSchemasAsTheyAreNow)
{
    EXPECT_EQ(ColumnRows(Columns(std::nullopt, "later")), std::vector<std::string>{});
    m_db->Run("CREATE TABLE later (p INT)");
    EXPECT_EQ(ColumnRows(Columns(std::nullopt, "later")), std::vector<std::string>{"default.later.p#1"});
    m_db->Run("ALTER TABLE later ADD COLUMN q INT");
    EXPECT_EQ(ColumnRows(Columns(std::nullopt, "later")),
              (std::vector<std::string>{"default.later.p#1", "default.later.q#2"}));
    m_db->Run("DROP TABLE later");
    EXPECT_EQ(ColumnRows(Columns(std::nullopt, "later")), std::vector<std::string>{});

    // A schema made since reopens the session's connection.
    m_registry.Create("third", false);
    m_db->Run("CREATE TABLE third.later (r INT)");
    EXPECT_EQ(ColumnRows(Columns(std::nullopt, "later")), std::vector<std::string>{"third.later.r#1"});
}

} // namespace

// Interval columns carry the names of the server posed as: the declared
// fields in Spark's ANSI form, or Hive's two names before Spark 3.2.
TEST_F(CatalogResultsTest, IntervalColumnsAreNamedAsTheProfilesServerNamesThem)
{
    // Declared as the server keeps Spark's types in SQLite.
    m_db->Run("CREATE TABLE intervals (ym 'INTERVAL YEAR TO MONTH', y 'interval  year', d 'INTERVAL DAY', "
              "hs 'INTERVAL HOUR TO SECOND', dt INTERVAL_DAY_TIME, s STRING)");
    struct Case
    {
        bool ansi;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {true,
         {"INTERVAL YEAR TO MONTH", "INTERVAL YEAR", "INTERVAL DAY", "INTERVAL HOUR TO SECOND", "INTERVAL DAY TO SECOND",
          "STRING"}},
        {false,
         {"interval_year_month", "interval_year_month", "interval_day_time", "interval_day_time", "interval_day_time",
          "STRING"}},
    };
    for (const Case& c : cases)
    {
        m_scope.ansiIntervalNames = c.ansi;
        std::vector<std::string> names;
        for (const auto& row : Columns("default", "intervals").rows)
        {
            names.push_back(Shown(row[5]));
        }
        EXPECT_EQ(names, c.names) << (c.ansi ? "ANSI" : "Hive");
    }
}

TEST(ServerProfileTest, SparkFromThreePointTwoNamesIntervalsAsAnsi)
{
    const std::pair<const char*, bool> cases[] = {
        {"spark", true}, {"spark2", false}, {"hive", false}, {"livy", true}, {"spark1.5", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, FerrowTestServer::NamesIntervalsAsAnsi(FerrowTestServer::ProfileNamed(c.first))) << c.first;
    }
}
