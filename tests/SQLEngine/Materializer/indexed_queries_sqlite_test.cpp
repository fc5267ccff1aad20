// Queries over tables of the in-memory engine that declare indexes, run with
// index use on and off and checked against each other and against SQLite's
// answer over the same rows, and the seeks and rewinds the indexes were
// asked for.
#include "MemoryTableIndex.h"
#include "OracleQueryTest.h"

#include "SQLEngine/DSIExtDataEnginePropertyKey.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace FerrowTest;
using Tavro::SQLEngine::DSIEXT_ENGINE_INDEX_SELECTION;
using Tavro::SQLEngine::DSIEXT_ENGINE_USE_INDEXES;

namespace {

class IndexedQueriesTest : public OracleQueryTest
{
protected:
    IndexedQueriesTest()
    {
        AddGeneratedTable("t", {{"a", SQL_INTEGER}, {"b", SQL_INTEGER, 0.2, 20}, {"c", SQL_INTEGER, 0.1, 8},
                                {"d", SQL_VARCHAR, 0.1, 30}, {"e", SQL_DOUBLE}},
                          300);
        // On (c, b), holding a as well; on b alone; on a alone.
        AddIndex("t", L"t_cb", {2, 1}, {0});
        AddIndex("t", L"t_b", {1}, {});
        AddIndex("t", L"t_a", {0}, {});
        AddGeneratedTable("u", {{"k", SQL_INTEGER, 0.1, 20}, {"v", SQL_BIGINT}}, 60, 7);
        AddIndex("u", L"u_k", {0}, {});
    }

    void AddIndex(const std::string& in_table, const std::wstring& in_name, const std::vector<uint16_t>& in_keys,
                  const std::vector<uint16_t>& in_included)
    {
        for (MemoryTableData& table : m_catalog->m_tables)
        {
            if (table.m_name == std::wstring(in_table.begin(), in_table.end()))
            {
                table.m_indexes.push_back(MemoryIndexData::Useable(in_name, in_keys, in_included));
                return;
            }
        }
        FAIL() << "no table " << in_table;
    }

    MemoryIndexCounters& Counters(const std::string& in_table, size_t in_index)
    {
        for (MemoryTableData& table : m_catalog->m_tables)
        {
            if (table.m_name == std::wstring(in_table.begin(), in_table.end()))
            {
                return table.m_indexes.at(in_index).m_state->m_counters;
            }
        }
        throw std::invalid_argument(in_table);
    }

    void UseIndexes(bool in_isOn)
    {
        m_catalog->m_engineSwitches[DSIEXT_ENGINE_USE_INDEXES] = in_isOn ? L"Y" : L"N";
    }

    void ResetCounters()
    {
        for (MemoryTableData& table : m_catalog->m_tables)
        {
            for (MemoryIndexData& index : table.m_indexes)
            {
                index.m_state->m_counters = MemoryIndexCounters();
            }
        }
    }

    size_t SeekCount()
    {
        size_t seeks = 0;
        for (MemoryTableData& table : m_catalog->m_tables)
        {
            for (MemoryIndexData& index : table.m_indexes)
            {
                seeks += index.m_state->m_counters.m_seekCount;
            }
        }
        return seeks;
    }
};

struct QueryCase
{
    std::string m_sql;
    std::vector<OracleValue> m_parameters;
    bool m_isOrdered = false;
};

TEST_F(IndexedQueriesTest, IndexUseGivesTheRowsOfAScanAndOfSqlite)
{
    const std::vector<QueryCase> cases = {
        // Equalities, ranges, IN lists, NULL tests on leading keys.
        {"SELECT a, b, d FROM t WHERE c = 3", {}},
        {"SELECT a FROM t WHERE c = 3 AND b = 7", {}},
        {"SELECT a, b FROM t WHERE c = 2 AND b > 5", {}},
        {"SELECT a, b FROM t WHERE c = 2 AND b >= 5 AND b < 12", {}},
        {"SELECT a FROM t WHERE a BETWEEN -3 AND 4", {}},
        {"SELECT a FROM t WHERE a > 10", {}},
        {"SELECT a FROM t WHERE a <= -10", {}},
        {"SELECT a FROM t WHERE c IN (1, 3, 5)", {}},
        {"SELECT a, c FROM t WHERE c IN (5, 1, 5, NULL)", {}},
        {"SELECT a, c FROM t WHERE c IN (NULL)", {}},
        {"SELECT a, b FROM t WHERE b IS NULL", {}},
        {"SELECT a, b FROM t WHERE c IS NULL AND b = 3", {}},
        {"SELECT a, b FROM t WHERE b IS NOT NULL AND a IS NULL", {}},
        {"SELECT a FROM t WHERE c = NULL", {}},
        // Several indexes, their bookmarks intersected; an equality and an
        // IN list on one key.
        {"SELECT a, b, c FROM t WHERE b = 4 AND a > 0", {}},
        {"SELECT a, b, c FROM t WHERE c = 4 AND c IN (4, 6) AND a < 20", {}},
        {"SELECT a, b, c FROM t WHERE b IN (1, 2, 3) AND c IN (2, 3) AND a > -50", {}},
        // Conditions no index serves, beside ones it does.
        {"SELECT a, d FROM t WHERE c = 2 AND d LIKE 'k1%'", {}},
        {"SELECT a FROM t WHERE c = 2 OR b = 3", {}},
        {"SELECT a, e FROM t WHERE c = 1 AND e > 0", {}},
        {"SELECT a FROM t WHERE c + 0 = 3", {}},
        // Parameters as keys.
        {"SELECT a, b FROM t WHERE c = ? AND a > ?", {OracleValue::Integer(2), OracleValue::Integer(-5)}},
        {"SELECT a FROM t WHERE b = ?", {OracleValue::Real(4.0)}},
        // Keys of other types than the key column's.
        {"SELECT a FROM t WHERE b = 4.0", {}},
        {"SELECT a FROM t WHERE b < 4.5 AND c = 1", {}},
        {"SELECT a FROM t WHERE a > 99999999999", {}},
        // Order, grouping and DISTINCT over seeks.
        {"SELECT a, b FROM t WHERE c = 3 ORDER BY b, a", {}, true},
        {"SELECT b, COUNT(*), SUM(a) FROM t WHERE c IN (1, 2) GROUP BY b", {}},
        {"SELECT DISTINCT b FROM t WHERE c = 5", {}},
        {"SELECT c, MAX(a) FROM t WHERE b > 10 GROUP BY c HAVING COUNT(*) > 2", {}},
        // Subqueries: uncorrelated, and correlated ones sought per outer row.
        {"SELECT a FROM t WHERE c IN (SELECT k FROM u WHERE k = 3)", {}},
        {"SELECT a, c FROM t WHERE EXISTS (SELECT k FROM u WHERE u.k = t.c)", {}},
        {"SELECT a, c FROM t WHERE NOT EXISTS (SELECT k FROM u WHERE u.k = t.c AND u.v > 0)", {}},
        {"SELECT a, (SELECT MAX(v) FROM u WHERE u.k = t.b) FROM t WHERE c = 2", {}},
        {"SELECT k, (SELECT COUNT(*) FROM t WHERE t.c = u.k AND t.b > 3) FROM u", {}},
        {"SELECT a FROM t WHERE b IN (SELECT k FROM u WHERE u.k > t.c)", {}},
        // Derived tables.
        {"SELECT x FROM (SELECT a + 1 AS x FROM t WHERE c = 3) AS s WHERE x > 0", {}},
    };
    size_t seeks = 0;
    for (const QueryCase& query : cases)
    {
        UseIndexes(false);
        const OracleRows scanned = EngineRows(query.m_sql, query.m_parameters);
        UseIndexes(true);
        EXPECT_EQ("", DifferenceFromSqlite(query.m_sql, query.m_parameters, "", query.m_isOrdered)) << query.m_sql;
        EXPECT_EQ("", DescribeDifference(EngineRows(query.m_sql, query.m_parameters), scanned, query.m_isOrdered))
            << query.m_sql;
        // Every query but the few no index serves seeks.
        seeks += (SeekCount() > 0) ? 1 : 0;
        ResetCounters();
    }
    EXPECT_GE(seeks, cases.size() - 4);
}

TEST_F(IndexedQueriesTest, IndexesAreSoughtOnlyWithIndexUseOn)
{
    UseIndexes(false);
    EngineRows("SELECT a FROM t WHERE c = 3");
    EXPECT_EQ(0u, SeekCount());
    // Only exactly "Y" turns it on.
    m_catalog->m_engineSwitches[DSIEXT_ENGINE_USE_INDEXES] = L"y";
    EngineRows("SELECT a FROM t WHERE c = 3");
    EXPECT_EQ(0u, SeekCount());
    UseIndexes(true);
    EngineRows("SELECT a FROM t WHERE c = 3");
    EXPECT_EQ(1u, Counters("t", 0).m_seekCount);
    EXPECT_EQ(0u, Counters("t", 1).m_seekCount + Counters("t", 2).m_seekCount);
}

TEST_F(IndexedQueriesTest, ACorrelatedSubquerySeeksOncePerOuterRowWithAKey)
{
    UseIndexes(true);
    // Correlated beyond one equality (the equality alone is answered from a
    // set of u's keys built once), so that it runs for each row of t.
    const std::string sql = "SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.k = t.c AND u.k <= t.c)";
    EXPECT_EQ("", DifferenceFromSqlite(sql));
    // The subquery is opened anew for each row of t and seeks u's index on
    // the row's c; a NULL c can match nothing and reaches no seek.
    const OracleRows keyed = m_sqlite.Query("SELECT COUNT(c) FROM t", {});
    const MemoryIndexCounters& inner = Counters("u", 0);
    EXPECT_EQ(300u, inner.m_openCount);
    EXPECT_EQ(keyed.at(0).at(0), std::to_string(inner.m_seekCount));
}

TEST_F(IndexedQueriesTest, ACoveringIndexIsScannedAloneOnlyWithIndexSelectionOn)
{
    UseIndexes(true);
    // t_cb holds a, b and c: a filter on a alone seeks t_a, and with a
    // condition no index seeks, t_cb is read whole when selection is on.
    const std::string sql = "SELECT a, b FROM t WHERE c + b > 10";
    m_catalog->m_engineSwitches[DSIEXT_ENGINE_INDEX_SELECTION] = L"N";
    EXPECT_EQ("", DifferenceFromSqlite(sql));
    EXPECT_EQ(0u, SeekCount());
    m_catalog->m_engineSwitches[DSIEXT_ENGINE_INDEX_SELECTION] = L"Y";
    EXPECT_EQ("", DifferenceFromSqlite(sql));
    EXPECT_EQ(1u, Counters("t", 0).m_seekCount);
    EXPECT_EQ(0u, Counters("t", 1).m_seekCount + Counters("t", 2).m_seekCount);
}

} // namespace

namespace {

// A join whose inner side seeks its index on the outer row's key is a
// nested-loop join that seeks once for each outer row with a key; the rows
// are those of the joins without indexes and SQLite's. A full outer join
// offers nothing to its operands and seeks nothing.
TEST_F(IndexedQueriesTest, AJoinSeekingTheInnerSideByTheOuterRowSeeksOncePerOuterRow)
{
    const OracleRows keyed = m_sqlite.Query("SELECT COUNT(c) FROM t", {});
    struct Case
    {
        std::string m_sql;
        bool m_seeksPerRow;
    };
    const std::vector<Case> cases = {
        {"SELECT t.a, u.v FROM t INNER JOIN u ON t.c = u.k", true},
        {"SELECT t.a, u.k FROM t INNER JOIN u ON u.k = t.c AND t.b < u.v", true},
        {"SELECT t.a, u.v FROM t LEFT OUTER JOIN u ON t.c = u.k AND u.v > 0", true},
        {"SELECT t.a, u.v FROM u RIGHT OUTER JOIN t ON t.c = u.k", true},
        {"SELECT t.a, u.v FROM t FULL OUTER JOIN u ON t.c = u.k", false},
    };
    for (const Case& c : cases)
    {
        UseIndexes(false);
        const OracleRows scanned = EngineRows(c.m_sql);
        EXPECT_EQ(0u, SeekCount()) << c.m_sql;
        UseIndexes(true);
        EXPECT_EQ("", DifferenceFromSqlite(c.m_sql)) << c.m_sql;
        EXPECT_EQ(c.m_seeksPerRow ? keyed.at(0).at(0) : "0", std::to_string(Counters("u", 0).m_seekCount)) << c.m_sql;
        ResetCounters();
        EXPECT_EQ("", DescribeDifference(EngineRows(c.m_sql), scanned)) << c.m_sql;
        ResetCounters();
    }
}

} // namespace
