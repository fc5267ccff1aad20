// SQLite as the reference for the engine's relational operators: the rows a
// generator made (RandomRows.h) are loaded into an in-memory SQLite table,
// the same query runs there, and the two row sets are compared as
// multisets, or as sequences under a total ORDER BY. Text columns use
// COLLATE RTRIM and LIKE is case-sensitive, because the engine's binary
// collation ignores trailing blanks and compares case.
//
// Every cell is compared as text: "NULL", integers in decimal, doubles (and
// reals) with 17 significant digits, text as it stands.
#pragma once

#include "RandomRows.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace Tavro {
namespace SQLEngine {
class ETRelationalExpr;
} // namespace SQLEngine
} // namespace Tavro

namespace FerrowTest {

using OracleRow = std::vector<std::string>;
using OracleRows = std::vector<OracleRow>;

// A value bound to a "?" of an oracle query: an integer, a double or a text.
struct OracleValue
{
    enum Kind
    {
        INTEGER,
        REAL,
        TEXT
    };

    static OracleValue Integer(int64_t in_value) { return {INTEGER, in_value, 0, {}}; }
    static OracleValue Real(double in_value) { return {REAL, 0, in_value, {}}; }
    static OracleValue Text(std::string in_value) { return {TEXT, 0, 0, std::move(in_value)}; }

    Kind m_kind;
    int64_t m_integer;
    double m_real;
    std::string m_text;
};

class SqliteOracle
{
public:
    // An empty in-memory database with case-sensitive LIKE. Failures of
    // SQLite raise std::runtime_error with its message.
    SqliteOracle();
    ~SqliteOracle();

    SqliteOracle(const SqliteOracle&) = delete;
    SqliteOracle& operator=(const SqliteOracle&) = delete;

    // Creates the table with the generated columns (INTEGER, REAL or TEXT
    // COLLATE RTRIM) and inserts the rows.
    void Load(const std::string& in_table, const std::vector<RandomColumnSpec>& in_columns,
              const MemoryTypedRows& in_rows);
    void Execute(const std::string& in_sql);
    OracleRows Query(const std::string& in_sql, const std::vector<OracleValue>& in_parameters = {});

    sqlite3* GetDatabase() const { return m_db; }

private:
    sqlite3* m_db;
};

// The text of one cell (see above), for the engine's side.
std::string OracleTextOf(int16_t in_sqlType, const void* in_bytes, uint32_t in_length);
std::string OracleTextOfReal(double in_value);

// Moves the open relation to its end (next, offset 1) and reads every
// column of every row into requests of the given SQL types, one per column.
OracleRows ReadAllRows(Tavro::SQLEngine::ETRelationalExpr& io_relation, const std::vector<int16_t>& in_columnTypes);

// "" when the two row sets hold the same rows as many times each (in the
// same order when in_isOrdered); otherwise a description of the first
// difference and of both sizes.
std::string DescribeDifference(OracleRows in_engine, OracleRows in_sqlite, bool in_isOrdered = false);

} // namespace FerrowTest
