// IN, NOT IN, EXISTS and NOT EXISTS over generated tables with NULLs on
// either side, text keys that differ in case and trailing blanks, keys of
// different types, empty subqueries and parameters: the shapes the engine
// answers through a set of the subquery's values and those it still scans,
// shared by the run in memory and the run under the swap tests' budget.
#pragma once

#include "OracleQueryTest.h"

#include <sqlext.h>

#include <cstdint>
#include <string>
#include <vector>

namespace FerrowTest {

struct MembershipCase
{
    std::string m_sql;
    std::vector<OracleValue> m_parameters;
};

// Shapes read through a set of the subquery's values: each costs the
// subquery once, so they run over many rows too.
inline std::vector<MembershipCase> SetMembershipCases()
{
    // The three-valued answer of a predicate shown as 1, 0 or -1.
    const auto truth = [](const std::string& in_predicate) {
        return "CASE WHEN " + in_predicate + " THEN 1 WHEN NOT (" + in_predicate + ") THEN 0 ELSE -1 END";
    };
    return {
        {"SELECT id, k FROM p WHERE k IN (SELECT k FROM q WHERE i > 0)", {}},
        {"SELECT id FROM p WHERE i IN (SELECT i FROM q)", {}},
        {"SELECT id, s FROM p WHERE s IN (SELECT s FROM q WHERE i < 5)", {}},
        // A NULL in the subquery leaves NOT IN nothing; a NULL value only
        // its own row.
        {"SELECT id FROM p WHERE i NOT IN (SELECT i FROM q)", {}},
        {"SELECT id FROM p WHERE k NOT IN (SELECT k FROM q WHERE k IS NOT NULL)", {}},
        {"SELECT id, " + truth("i IN (SELECT i FROM q WHERE d > 0)") + " FROM p", {}},
        {"SELECT id, " + truth("k NOT IN (SELECT k FROM q WHERE k IS NOT NULL AND i > 3)") + " FROM p", {}},
        {"SELECT id, " + truth("i IN (SELECT i FROM q WHERE i IS NULL OR i > 10)") + " FROM p", {}},
        // Empty subqueries: IN is false and NOT IN true, NULL values too.
        {"SELECT id, " + truth("i NOT IN (SELECT i FROM q WHERE 1 = 0)") + " FROM p", {}},
        {"SELECT id FROM p WHERE NOT (k IN (SELECT k FROM q WHERE i > 0)) OR id < 3", {}},
        // Keys of other types than the value.
        {"SELECT id FROM p WHERE b IN (SELECT i FROM q)", {}},
        {"SELECT id FROM p WHERE d IN (SELECT i FROM q WHERE i > -5)", {}},
        {"SELECT id FROM p WHERE i IN (SELECT b FROM q)", {}},
        {"SELECT id FROM p WHERE i IN (SELECT i FROM q WHERE d > ?)", {OracleValue::Real(0.5)}},
        // EXISTS matched on one equality, with and without further
        // conditions of the subquery alone, either side first.
        {"SELECT id FROM p WHERE EXISTS (SELECT 1 FROM q WHERE q.k = p.k AND q.i > 0)", {}},
        {"SELECT id FROM p WHERE EXISTS (SELECT * FROM q WHERE p.i = q.i)", {}},
        {"SELECT id FROM p WHERE NOT EXISTS (SELECT 1 FROM q WHERE q.k = p.k)", {}},
        {"SELECT id FROM p WHERE NOT EXISTS (SELECT q.id FROM q WHERE q.i = p.i + 1 AND q.d < 0)", {}},
        {"SELECT id FROM p WHERE EXISTS (SELECT 1 FROM q WHERE q.b = p.i)", {}},
        {"SELECT id FROM p WHERE EXISTS (SELECT 1 FROM q WHERE q.s = p.s AND q.k IS NOT NULL)", {}},
        {"SELECT id, CASE WHEN EXISTS (SELECT 1 FROM q WHERE q.k = p.k AND q.d > ?) THEN 1 ELSE 0 END FROM p",
         {OracleValue::Real(1.0)}},
        {"SELECT id FROM p WHERE EXISTS (SELECT 1 FROM q INNER JOIN r ON q.i = r.i WHERE q.k = p.k)", {}},
        // A set within a set.
        {"SELECT id FROM p WHERE EXISTS (SELECT 1 FROM q WHERE q.i = p.i AND q.k IN (SELECT k FROM r))", {}},
        {"SELECT id FROM p WHERE p.k IN (SELECT k FROM q WHERE NOT EXISTS (SELECT 1 FROM r WHERE r.i = q.i))", {}},
    };
}

// Shapes still compared row by row (correlated beyond one equality), over
// few rows.
inline std::vector<MembershipCase> ScannedMembershipCases()
{
    return {
        {"SELECT id FROM p WHERE EXISTS (SELECT 1 FROM q WHERE q.k = p.k AND q.i = p.i)", {}},
        {"SELECT id FROM p WHERE NOT EXISTS (SELECT 1 FROM q WHERE q.i = p.i OR q.k = p.k)", {}},
        {"SELECT id FROM p WHERE i IN (SELECT i FROM q WHERE q.k = p.k)", {}},
        {"SELECT id FROM p WHERE i NOT IN (SELECT i FROM q WHERE q.d > p.d)", {}},
        {"SELECT id FROM p WHERE EXISTS (SELECT 1 FROM q WHERE q.i > p.i AND q.i = 3)", {}},
    };
}

// p, q and r (id INTEGER, k VARCHAR, s STRING of 20 characters, i INTEGER,
// b BIGINT, d DOUBLE), in_rowCount rows each of about in_rowCount / 4 keys
// (r a quarter as many rows), with NULLs in every column but id.
class MembershipFixture : public OracleQueryTest
{
protected:
    explicit MembershipFixture(uint64_t in_rowCount)
    {
        const uint32_t keys = static_cast<uint32_t>(in_rowCount / 4);
        RandomColumnSpec text{"s", SQL_VARCHAR, 0.1, keys};
        text.m_textLength = 20;
        text.m_isLengthUnbounded = true;
        const std::vector<RandomColumnSpec> columns = {{"id", SQL_INTEGER, 0.0, static_cast<uint32_t>(in_rowCount)},
                                                       {"k", SQL_VARCHAR, 0.1, keys},
                                                       text,
                                                       {"i", SQL_INTEGER, 0.1, keys},
                                                       {"b", SQL_BIGINT, 0.1, keys},
                                                       {"d", SQL_DOUBLE, 0.1, keys}};
        AddGeneratedTable("p", columns, in_rowCount, 11);
        AddGeneratedTable("q", columns, in_rowCount, 12);
        AddGeneratedTable("r", columns, in_rowCount / 4, 13);
    }
};

} // namespace FerrowTest
