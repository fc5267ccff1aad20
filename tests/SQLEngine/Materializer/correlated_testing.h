// Correlated subqueries beyond one equality with the outer row: two
// equalities, an equality and an inequality, correlated aggregates, an
// equality beside a condition of the outer row alone, in EXISTS, NOT EXISTS,
// IN, NOT IN, quantified and scalar comparisons, and shapes with no equality
// at all; over generated tables with NULLs on either side, repeated keys and
// an empty inner table. Shared by the run in memory and the run under the
// swap tests' budget.
#pragma once

#include "OracleQueryTest.h"

#include <sqlext.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace FerrowTest {

// The three-valued answer of a predicate shown as 1, 0 or -1.
inline std::string TruthOf(const std::string& in_predicate)
{
    return "CASE WHEN " + in_predicate + " THEN 1 WHEN NOT (" + in_predicate + ") THEN 0 ELSE -1 END";
}

// A shape with "T" standing for the inner table: the caller puts the table
// with rows (b) or the empty one (e) in its place. SQLite's text where it
// lacks the engine's syntax (quantified comparisons). A shape with no
// equality with the outer row is evaluated row by row.
struct CorrelatedShape
{
    std::string m_sql;
    std::string m_sqliteSql = {};
    bool m_isKeyed = true;
};

inline std::vector<CorrelatedShape> CorrelatedShapes()
{
    return {
        // Two equalities.
        {"SELECT id FROM a WHERE EXISTS (SELECT 1 FROM T WHERE T.k = a.k AND T.g = a.g)"},
        {"SELECT id FROM a WHERE NOT EXISTS (SELECT 1 FROM T WHERE T.g = a.g AND a.k = T.k)"},
        {"SELECT id, " + TruthOf("EXISTS (SELECT 1 FROM T WHERE T.k = a.k AND T.g = a.g AND T.d > 0)") + " FROM a"},
        // An equality and an inequality against the outer row.
        {"SELECT id FROM a WHERE EXISTS (SELECT 1 FROM T WHERE T.k = a.k AND T.id < a.id)"},
        {"SELECT id FROM a WHERE NOT EXISTS (SELECT 1 FROM T WHERE T.k = a.k AND T.id < a.id)"},
        {"SELECT id FROM a WHERE EXISTS (SELECT 1 FROM T WHERE T.g = a.g AND T.d >= a.d AND T.id <> a.id)"},
        // Correlated aggregates: COUNT over no rows is 0, MAX, MIN and SUM
        // are NULL.
        {"SELECT id FROM a WHERE a.g = (SELECT MAX(T.g) FROM T WHERE T.k = a.k)"},
        {"SELECT id FROM a WHERE a.g = (SELECT MIN(T.g) FROM T WHERE T.k = a.k AND T.id <> a.id)"},
        {"SELECT id, (SELECT COUNT(*) FROM T WHERE T.k = a.k) FROM a"},
        {"SELECT id, (SELECT COUNT(T.g) FROM T WHERE T.k = a.k AND T.g = a.g) FROM a"},
        {"SELECT id, (SELECT SUM(T.g) FROM T WHERE T.k = a.k) FROM a"},
        {"SELECT id, (SELECT MAX(T.d) FROM T WHERE T.g = a.g AND T.id < a.id) FROM a"},
        {"SELECT id FROM a WHERE a.d > (SELECT MIN(T.d) FROM T WHERE T.k = a.k AND T.g = a.g)"},
        {"SELECT id FROM a WHERE (SELECT COUNT(*) FROM T WHERE T.k = a.k) = 0"},
        // A condition of the inner row that remembers its last answer until
        // its row moves (LIKE): each row the hash finds is judged afresh.
        {"SELECT id FROM a WHERE EXISTS (SELECT 1 FROM T WHERE T.g = a.g AND T.k LIKE '_1%' AND T.id <> a.id)"},
        {"SELECT id, (SELECT COUNT(*) FROM T WHERE T.g = a.g AND T.k LIKE '__2%') FROM a"},
        // One equality beside a condition of the outer row alone.
        {"SELECT id FROM a WHERE EXISTS (SELECT 1 FROM T WHERE T.k = a.k AND a.g = 1)"},
        {"SELECT id FROM a WHERE NOT EXISTS (SELECT 1 FROM T WHERE a.g = 1 AND T.k = a.k)"},
        {"SELECT id, " + TruthOf("a.g IN (SELECT T.g FROM T WHERE T.k = a.k AND a.d > 0)") + " FROM a"},
        // An aggregate has its row even for an outer row that fails its
        // own condition.
        {"SELECT id FROM a WHERE EXISTS (SELECT COUNT(*) FROM T WHERE T.k = a.k AND a.g = 1)"},
        {"SELECT id FROM a WHERE NOT EXISTS (SELECT MAX(T.g) FROM T WHERE T.k = a.k AND T.id < a.id AND a.g = 2)"},
        // IN and NOT IN: a NULL among the rows of the outer row's key leaves
        // NOT IN unknown, a NULL value too unless there are none.
        {"SELECT id, " + TruthOf("a.g IN (SELECT T.g FROM T WHERE T.k = a.k)") + " FROM a"},
        {"SELECT id, " + TruthOf("a.g NOT IN (SELECT T.g FROM T WHERE T.k = a.k)") + " FROM a"},
        {"SELECT id FROM a WHERE a.g NOT IN (SELECT T.g FROM T WHERE T.k = a.k AND T.id < a.id)"},
        {"SELECT id FROM a WHERE a.k IN (SELECT T.k FROM T WHERE T.g = a.g AND T.d < a.d)"},
        // Quantified comparisons, in SQLite spelled out.
        {"SELECT id, " + TruthOf("a.g > ALL (SELECT T.g FROM T WHERE T.k = a.k)") + " FROM a",
         "SELECT id, CASE WHEN NOT EXISTS (SELECT 1 FROM T WHERE T.k = a.k) THEN 1 "
         "WHEN EXISTS (SELECT 1 FROM T WHERE T.k = a.k AND T.g >= a.g) THEN 0 "
         "WHEN a.g IS NULL OR EXISTS (SELECT 1 FROM T WHERE T.k = a.k AND T.g IS NULL) THEN -1 ELSE 1 END FROM a"},
        {"SELECT id, " + TruthOf("a.g = ANY (SELECT T.g FROM T WHERE T.k = a.k AND T.id <> a.id)") + " FROM a",
         "SELECT id, " + TruthOf("a.g IN (SELECT T.g FROM T WHERE T.k = a.k AND T.id <> a.id)") + " FROM a"},
        // Keys of other types than the outer value.
        {"SELECT id FROM a WHERE EXISTS (SELECT 1 FROM T WHERE T.g = a.d AND T.k = a.k)"},
        {"SELECT id FROM a WHERE EXISTS (SELECT 1 FROM T WHERE T.b = a.g AND T.id > a.id)"},
        // Two levels, each correlated with its enclosing query.
        {"SELECT id FROM a WHERE EXISTS (SELECT 1 FROM T WHERE T.k = a.k AND EXISTS "
         "(SELECT 1 FROM c WHERE c.g = T.g AND c.id < a.id))"},
        // No equality with the outer row.
        {"SELECT id FROM a WHERE EXISTS (SELECT 1 FROM T WHERE T.k = a.k OR T.g = a.g)", "", false},
        {"SELECT id FROM a WHERE NOT EXISTS (SELECT 1 FROM T WHERE T.id > a.id AND T.g = 3)", "", false},
        {"SELECT id, (SELECT MAX(T.id) FROM T WHERE T.d < a.d) FROM a", "", false},
    };
}

// The shape over the inner table named.
inline std::string OverTable(const std::string& in_shape, const std::string& in_table)
{
    std::string sql;
    for (size_t at = 0; at < in_shape.size(); ++at)
    {
        const bool isName =
            ('T' == in_shape[at]) && ((0 == at) || !std::isalnum(static_cast<unsigned char>(in_shape[at - 1]))) &&
            ((at + 1 == in_shape.size()) || !std::isalnum(static_cast<unsigned char>(in_shape[at + 1])));
        sql += isName ? in_table : std::string(1, in_shape[at]);
    }
    return sql;
}

// a (outer), b (inner), c (a quarter as many rows) and the empty e: id
// INTEGER, k VARCHAR of about in_rowCount / 4 keys, g INTEGER and b BIGINT
// of 8 values, d DOUBLE, NULLs in every column but id. Each table counts
// its passes over its rows; with in_hasBookmarks false its rows cannot be
// found again by bookmark, as a driver's table that is a query at a server.
class CorrelatedFixture : public OracleQueryTest
{
protected:
    CorrelatedFixture(uint64_t in_rowCount, bool in_hasBookmarks)
    {
        const uint32_t keys = static_cast<uint32_t>(in_rowCount / 4);
        const std::vector<RandomColumnSpec> columns = {{"id", SQL_INTEGER, 0.0, static_cast<uint32_t>(in_rowCount)},
                                                       {"k", SQL_VARCHAR, 0.1, keys},
                                                       {"g", SQL_INTEGER, 0.1, 8},
                                                       {"b", SQL_BIGINT, 0.1, 8},
                                                       {"d", SQL_DOUBLE, 0.1, keys}};
        AddTable("a", columns, in_rowCount, 21, in_hasBookmarks);
        AddTable("b", columns, in_rowCount, 22, in_hasBookmarks);
        AddTable("c", columns, in_rowCount / 4, 23, in_hasBookmarks);
        AddTable("e", columns, 0, 24, in_hasBookmarks);
    }

    // The passes over the named table's rows so far.
    size_t PassesOver(const std::string& in_table) const { return *DataOf(in_table).m_passCount; }

    // The moves to a bookmark of the named table so far.
    size_t JumpsInto(const std::string& in_table) const { return *DataOf(in_table).m_jumpCount; }

private:
    const MemoryTableData& DataOf(const std::string& in_table) const
    {
        for (const MemoryTableData& table : m_catalog->m_tables)
        {
            if (table.m_name == std::wstring(in_table.begin(), in_table.end()))
            {
                return table;
            }
        }
        throw std::invalid_argument("no table " + in_table);
    }

    void AddTable(const std::string& in_name, const std::vector<RandomColumnSpec>& in_columns, uint64_t in_rowCount,
                  uint32_t in_seed, bool in_hasBookmarks)
    {
        AddGeneratedTable(in_name, in_columns, in_rowCount, in_seed);
        MemoryTableData& table = m_catalog->m_tables.back();
        table.m_passCount = std::make_shared<size_t>(0);
        table.m_jumpCount = std::make_shared<size_t>(0);
        if (!in_hasBookmarks)
        {
            table.m_bookmarkSize = 0;
        }
    }
};

} // namespace FerrowTest
