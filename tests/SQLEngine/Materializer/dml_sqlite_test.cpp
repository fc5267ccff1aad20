// INSERT, DELETE and UPDATE from SQL text through the engine's query
// executor on writable tables of the in-memory engine, each statement run
// in SQLite as well: the row counts and the tables afterwards must be
// SQLite's, also when indexes of the table take part of the condition. Also
// the calls a statement makes on the driver's table and a prepared statement
// executed again with other parameters.
#include "MemoryTableIndex.h"
#include "OracleQueryTest.h"

#include "OracleExecution.h"

#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "SQLEngine/DSIExtDataEnginePropertyKey.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace FerrowTest;

namespace {

using Tavro::Support::AttributeData;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

const std::vector<RandomColumnSpec> T_COLUMNS = {
    {"a", SQL_INTEGER, 0.05, 40}, {"b", SQL_INTEGER, 0.2, 20}, {"d", SQL_VARCHAR, 0.1, 30}, {"e", SQL_DOUBLE}};
const std::vector<RandomColumnSpec> U_COLUMNS = {{"k", SQL_INTEGER, 0.1, 20}, {"v", SQL_BIGINT}};

tavro_wstring Sql(const std::string& in_sql)
{
    return tavro_wstring(in_sql.data(), static_cast<int32_t>(in_sql.size()), Tavro::Support::ENC_UTF_8);
}

class DmlSqliteTest : public OracleQueryTest
{
protected:
    DmlSqliteTest()
    {
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY,
                                         AttributeData::MakeNewWStringAttributeData(tavro_wstring(L"N")));
        AddWritableTable("t", T_COLUMNS, 80, RandomRowGenerator::DEFAULT_SEED);
        AddWritableTable("u", U_COLUMNS, 30, 7);
    }

    // A generated table whose rows the engine's data changes change.
    void AddWritableTable(const std::string& in_name, const std::vector<RandomColumnSpec>& in_columns,
                          uint64_t in_rowCount, uint32_t in_seed)
    {
        std::shared_ptr<MemoryTypedRows> rows = RandomRowGenerator(in_seed).Generate(in_columns, in_rowCount);
        MemoryTableData table = MakeGeneratedTable(std::wstring(in_name.begin(), in_name.end()), in_columns, rows);
        table.m_catalog.clear();
        table.m_schema.clear();
        table.m_writableRows = rows;
        m_catalog->m_tables.push_back(std::move(table));
        m_sqlite.Load(in_name, in_columns, *rows);
    }

    // A usable index of t on one column, which deletes and updates may read
    // through; its seeks so far.
    size_t& AddIndexOfT(const std::wstring& in_name, uint16_t in_column)
    {
        MemoryTableData& table = m_catalog->m_tables.at(m_catalog->m_tables.size() - 2);
        MemoryIndexData index;
        index.m_name = in_name;
        index.m_columns.emplace_back(in_column, Tavro::SQLEngine::DSIEXT_SORT_ASCENDING);
        index.m_isUseable = true;
        index.m_updateSupport = 1;
        index.m_deleteSupport = 1;
        table.m_indexes.push_back(index);
        return table.m_indexes.back().m_state->m_counters.m_seekCount;
    }

    // The row counts of each execution of one prepared statement, one set
    // of parameters per execution.
    std::vector<uint64_t> RowCounts(const std::string& in_sql, const std::vector<std::vector<OracleValue>>& in_sets)
    {
        std::unique_ptr<MemoryDataEngine> engine = Engine();
        AutoPtr<Tavro::DSI::IQueryExecutor> executor = engine->Prepare(Sql(in_sql));
        std::vector<uint64_t> counts;
        for (const std::vector<OracleValue>& parameters : in_sets)
        {
            executor->ClearCancel();
            ExecuteOnce(*executor, parameters);
            Tavro::DSI::IResults* results = executor->GetResults();
            for (bool more = (nullptr != results) && (0 < results->GetResultsCount()); more; more = results->Next())
            {
                Tavro::DSI::IResult* result = results->GetCurrentResult();
                EXPECT_EQ(Tavro::DSI::ROW_COUNT, result->GetResultType()) << in_sql;
                uint64_t count = 0;
                EXPECT_TRUE(result->GetRowCount(count)) << in_sql;
                counts.push_back(count);
            }
        }
        return counts;
    }

    // The rows SQLite's statement changed.
    uint64_t SqliteChanges(const std::string& in_sql)
    {
        m_sqlite.Execute(in_sql);
        return static_cast<uint64_t>(sqlite3_changes(m_sqlite.GetDatabase()));
    }

    // "" when both tables hold SQLite's rows.
    std::string TablesDifference()
    {
        std::string difference;
        for (const char* table : {"t", "u"})
        {
            const std::string found = DifferenceFromSqlite(std::string("SELECT * FROM ") + table);
            if (!found.empty())
            {
                difference += std::string(table) + ": " + found + "\n";
            }
        }
        return difference;
    }
};

struct DmlCase
{
    std::string m_engineSql;
    std::vector<OracleValue> m_parameters;
    // When SQLite writes the statement otherwise (parameters written in).
    std::string m_sqliteSql;
};

TEST_F(DmlSqliteTest, EveryStatementLeavesTheTablesAsSqliteDoes)
{
    // One after another on the same tables, so that each runs over the
    // rows the ones before left.
    const std::vector<DmlCase> cases = {
        {"INSERT INTO t VALUES (1000, 2, 'x1', 0.5)", {}, ""},
        {"INSERT INTO t VALUES (1001, NULL, 'x2', -1.25), (1002, 3, NULL, NULL)", {}, ""},
        // A column list in another order than the table's; the others NULL.
        {"INSERT INTO t (d, a) VALUES ('rev', 7), ('rev2', 8)", {}, ""},
        {"INSERT INTO t (e, b) VALUES (?, ?)", {OracleValue::Real(2.5), OracleValue::Integer(-4)},
         "INSERT INTO t (e, b) VALUES (2.5, -4)"},
        {"INSERT INTO t DEFAULT VALUES", {}, ""},
        // From another table, and from the target itself (the rows there
        // before the statement, once each).
        {"INSERT INTO t (a, b) SELECT k, k + 1 FROM u WHERE v > 0", {}, ""},
        {"INSERT INTO t SELECT * FROM t WHERE a > 5", {}, ""},
        {"INSERT INTO t (a, d) SELECT a + 100, d FROM t WHERE b IS NULL", {}, ""},
        // Conditions on several columns, with NULLs: UNKNOWN deletes nothing.
        {"DELETE FROM t WHERE a < -10 AND b IS NOT NULL", {}, ""},
        {"DELETE FROM t WHERE b > 5", {}, ""},
        {"DELETE FROM t WHERE d LIKE 'k1%' OR e < -9", {}, ""},
        {"DELETE FROM t WHERE a IN (SELECT k FROM u WHERE v < 0)", {}, ""},
        {"DELETE FROM t WHERE a = ? AND b = ?", {OracleValue::Integer(3), OracleValue::Integer(2)},
         "DELETE FROM t WHERE a = 3 AND b = 2"},
        // Conditions with subqueries of their own memory and scopes.
        {"DELETE FROM t WHERE EXISTS (SELECT k FROM u WHERE u.k = t.b AND u.v > 0)", {}, ""},
        {"DELETE FROM t WHERE a IN (SELECT DISTINCT k + 1 FROM u)", {}, ""},
        {"UPDATE t SET d = 'corr' WHERE b IN (SELECT k FROM u WHERE u.v > t.a)", {}, ""},
        {"UPDATE t SET b = (SELECT MAX(k) FROM u WHERE u.k < t.a) WHERE a > 10", {}, ""},
        // SET values read the row as it was before the statement.
        {"UPDATE t SET b = b + 1, d = 'upd' WHERE a > 3 AND e < 0", {}, ""},
        {"UPDATE t SET a = b, b = a WHERE b IS NOT NULL AND a < 0", {}, ""},
        {"UPDATE t SET e = NULL WHERE d IS NULL", {}, ""},
        {"UPDATE t SET b = (SELECT MAX(k) FROM u) WHERE a = 0", {}, ""},
        {"UPDATE t SET d = ? WHERE a BETWEEN ? AND 20",
         {OracleValue::Text("par"), OracleValue::Integer(10)}, "UPDATE t SET d = 'par' WHERE a BETWEEN 10 AND 20"},
        {"UPDATE u SET v = v * 2", {}, ""},
        {"DELETE FROM u WHERE k IS NULL", {}, ""},
        {"DELETE FROM u", {}, ""},
        {"INSERT INTO u SELECT a, b FROM t WHERE a > 15", {}, ""},
        // An UPSERT appends its values when no row matches, else updates.
        {"UPSERT u SET k = 99, v = 7 WHERE k = 99", {}, "INSERT INTO u (k, v) VALUES (99, 7)"},
        {"UPSERT u SET v = 8 WHERE k = 99", {}, "UPDATE u SET v = 8 WHERE k = 99"},
    };
    for (const DmlCase& statement : cases)
    {
        std::vector<uint64_t> counts;
        const auto raised = Raised([&] { counts = RowCounts(statement.m_engineSql, {statement.m_parameters}); });
        ASSERT_FALSE(raised) << statement.m_engineSql << ": " << raised->GetMessageKeyOrText().GetAsUTF8() << " ("
                             << Parameters(*raised) << ")";
        const uint64_t changes =
            SqliteChanges(statement.m_sqliteSql.empty() ? statement.m_engineSql : statement.m_sqliteSql);
        EXPECT_EQ(std::vector<uint64_t>{changes}, counts) << statement.m_engineSql;
        ASSERT_EQ("", TablesDifference()) << "after " << statement.m_engineSql;
    }
}

TEST_F(DmlSqliteTest, ConditionsPartlyTakenByAnIndexChangeTheRowsSqliteChanges)
{
    ASSERT_EQ(L"t", m_catalog->m_tables.at(m_catalog->m_tables.size() - 2).m_name);
    // Index use on, t indexed on a and on b.
    m_catalog->m_engineSwitches[Tavro::SQLEngine::DSIEXT_ENGINE_USE_INDEXES] = L"Y";
    const size_t& seeksOfA = AddIndexOfT(L"t_a", 0);
    const size_t& seeksOfB = AddIndexOfT(L"t_b", 1);
    const std::vector<std::string> cases = {
        // The index takes the conjunct on its key; the statement keeps the
        // others.
        "DELETE FROM t WHERE a = 3 AND d LIKE 'k1%'",
        "DELETE FROM t WHERE b > 15 AND e < 0",
        "UPDATE t SET d = 'ix' WHERE a BETWEEN 5 AND 9 AND b IS NOT NULL",
        "DELETE FROM t WHERE a IN (1, 2, 14) AND e > -5",
        "UPDATE t SET b = NULL WHERE b = 4",
        // The key the seek reads changes under it.
        "UPDATE t SET a = a + 100 WHERE a > 10",
        // All taken.
        "DELETE FROM t WHERE a = 103",
        "UPDATE t SET e = 1.5 WHERE b = 7",
    };
    for (const std::string& statement : cases)
    {
        const size_t seeks = seeksOfA + seeksOfB;
        std::vector<uint64_t> counts;
        const auto raised = Raised([&] { counts = RowCounts(statement, {{}}); });
        ASSERT_FALSE(raised) << statement << ": " << raised->GetMessageKeyOrText().GetAsUTF8() << " ("
                             << Parameters(*raised) << ")";
        EXPECT_LT(seeks, seeksOfA + seeksOfB) << statement << " read no index";
        EXPECT_EQ(std::vector<uint64_t>{SqliteChanges(statement)}, counts) << statement;
        ASSERT_EQ("", TablesDifference()) << "after " << statement;
    }
}

TEST_F(DmlSqliteTest, APreparedStatementRunsAgainWithEachExecutionsParameters)
{
    const std::vector<std::pair<std::string, std::vector<std::vector<OracleValue>>>> statements = {
        {"INSERT INTO t (a, d) VALUES (?, ?)",
         {{OracleValue::Integer(501), OracleValue::Text("p1")},
          {OracleValue::Integer(502), OracleValue::Text("p2")},
          {OracleValue::Integer(503), OracleValue::Text("p3")}}},
        {"UPDATE t SET b = ? WHERE a = ?",
         {{OracleValue::Integer(9), OracleValue::Integer(501)}, {OracleValue::Integer(8), OracleValue::Integer(1)},
          {OracleValue::Integer(7), OracleValue::Integer(503)}}},
        {"DELETE FROM t WHERE a = ? OR b = ?",
         {{OracleValue::Integer(502), OracleValue::Integer(-100)}, {OracleValue::Integer(2), OracleValue::Integer(7)}}},
        {"INSERT INTO u SELECT a, b FROM t WHERE a > ?", {{OracleValue::Integer(500)}, {OracleValue::Integer(15)}}},
        // Read whole again at every execution.
        {"INSERT INTO t SELECT * FROM t WHERE a > ?", {{OracleValue::Integer(10)}, {OracleValue::Integer(12)}}},
    };
    // The same statements with their parameters written in, for SQLite.
    const std::vector<std::vector<std::string>> sqlite = {
        {"INSERT INTO t (a, d) VALUES (501, 'p1')", "INSERT INTO t (a, d) VALUES (502, 'p2')",
         "INSERT INTO t (a, d) VALUES (503, 'p3')"},
        {"UPDATE t SET b = 9 WHERE a = 501", "UPDATE t SET b = 8 WHERE a = 1", "UPDATE t SET b = 7 WHERE a = 503"},
        {"DELETE FROM t WHERE a = 502 OR b = -100", "DELETE FROM t WHERE a = 2 OR b = 7"},
        {"INSERT INTO u SELECT a, b FROM t WHERE a > 500", "INSERT INTO u SELECT a, b FROM t WHERE a > 15"},
        {"INSERT INTO t SELECT * FROM t WHERE a > 10", "INSERT INTO t SELECT * FROM t WHERE a > 12"},
    };
    for (size_t index = 0; index < statements.size(); ++index)
    {
        const std::vector<uint64_t> counts = RowCounts(statements[index].first, statements[index].second);
        std::vector<uint64_t> expected;
        for (const std::string& sql : sqlite[index])
        {
            expected.push_back(SqliteChanges(sql));
        }
        EXPECT_EQ(expected, counts) << statements[index].first;
        EXPECT_EQ("", TablesDifference()) << "after " << statements[index].first;
    }
}

// A correlated subquery over the statement's own target, matched on two
// equalities, executed again: each execution reads the rows the table holds
// when it starts (the second sees the rows the first inserted), as SQLite.
TEST_F(DmlSqliteTest, ACorrelatedSubqueryOfAPreparedStatementReadsEachExecutionsRows)
{
    const std::string sql = "INSERT INTO u SELECT a, b FROM t WHERE a > ? AND NOT EXISTS "
                            "(SELECT 1 FROM u WHERE u.k = t.a AND u.v = t.b)";
    const std::vector<uint64_t> counts =
        RowCounts(sql, {{OracleValue::Integer(3)}, {OracleValue::Integer(0)}, {OracleValue::Integer(0)}});
    std::vector<uint64_t> expected;
    for (const char* bound : {"3", "0", "0"})
    {
        expected.push_back(SqliteChanges("INSERT INTO u SELECT a, b FROM t WHERE a > " + std::string(bound) +
                                         " AND NOT EXISTS (SELECT 1 FROM u WHERE u.k = t.a AND u.v = t.b)"));
    }
    EXPECT_EQ(expected, counts);
    EXPECT_EQ("", TablesDifference());
}

TEST_F(DmlSqliteTest, EachStatementReachesTheDriversTableInOneBatch)
{
    // The engine hands out the one table object it opened for a name, so
    // that its call log is the statement's.
    m_catalog->m_isReusingOpenTables = true;
    std::unique_ptr<MemoryDataEngine> engine = Engine();
    auto* table = static_cast<MemoryTable*>(
        engine->OpenTable(tavro_wstring(), tavro_wstring(), tavro_wstring(L"u"),
                          Tavro::SQLEngine::TABLE_OPEN_READ_ONLY)
            .Get());
    ASSERT_NE(nullptr, table);
    const auto run = [&](const std::string& in_sql) {
        table->m_dmlCalls.clear();
        AutoPtr<Tavro::DSI::IQueryExecutor> executor = engine->Prepare(Sql(in_sql));
        ExecuteOnce(*executor, {});
        m_sqlite.Execute(in_sql);
        return table->m_dmlCalls;
    };
    // The batch names the statement's kind (0 insert, 1 update, 2 delete)
    // and its announced rows (unknown before a scan); the columns a row
    // does not get are DEFAULT.
    const std::string unknown = std::to_string(UINT64_MAX);
    EXPECT_EQ((std::vector<std::string>{"Start(0,2,[])", "Append", "W0@0=77", "W1=DEFAULT", "FinishRow", "Append",
                                        "W0@0=78", "W1=DEFAULT", "FinishRow", "Finish"}),
              run("INSERT INTO u (k) VALUES (77), (78)"));
    EXPECT_EQ((std::vector<std::string>{"Start(1," + unknown + ",[])", "StartRow", "W1@0=5", "FinishRow", "StartRow", "W1@0=5",
                                        "FinishRow", "Finish"}),
              run("UPDATE u SET v = 5 WHERE k > 76"));
    EXPECT_EQ((std::vector<std::string>{"Start(2," + unknown + ",[])", "Delete", "Finish"}), run("DELETE FROM u WHERE k = 78"));
    EXPECT_EQ("", TablesDifference());
}

} // namespace
