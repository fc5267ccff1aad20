// SQL text run end to end in the engine and checked against SQLite: the
// fixture loads generated rows into a table of the in-memory engine and into
// SQLite, prepares the text on a MemoryDataEngine, executes it through the
// engine's query executor with the parameters given, reads every row of
// every result as oracle text (SqliteOracle.h) and compares the rows with
// SQLite's answer to the same query.
#pragma once

#include "RandomRows.h"
#include "SqliteOracle.h"
#include "engine_testing.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FerrowTest {

class OracleQueryTest : public EngineTest
{
protected:
    // Conversions between the cells' types need the converter factory.
    OracleQueryTest();
    ~OracleQueryTest() override;

    // The table <name> (without catalog and schema) of the in-memory engine
    // and the SQLite table <name>, with the same generated rows.
    void AddGeneratedTable(const std::string& in_name, const std::vector<RandomColumnSpec>& in_columns,
                           uint64_t in_rowCount, uint32_t in_seed = RandomRowGenerator::DEFAULT_SEED);

    // Every row of every result of the statement executed once with one set
    // of the parameters (integers bound as INTEGER, doubles as DOUBLE, texts
    // as VARCHAR). Errors of the engine pass through.
    OracleRows EngineRows(const std::string& in_sql, const std::vector<OracleValue>& in_parameters = {});

    // "" when the engine's rows of in_engineSql and SQLite's of in_sqliteSql
    // are the same multiset (the same sequence when in_isOrdered); else the
    // difference, or the error the engine raised. An empty in_sqliteSql runs
    // the engine's text in SQLite.
    std::string DifferenceFromSqlite(const std::string& in_engineSql, const std::vector<OracleValue>& in_parameters = {},
                                     const std::string& in_sqliteSql = std::string(), bool in_isOrdered = false);

    SqliteOracle m_sqlite;
};

} // namespace FerrowTest
