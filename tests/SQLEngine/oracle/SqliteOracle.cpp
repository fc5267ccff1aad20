/*
 * Loads generated rows into an in-memory SQLite database, runs queries there and compares the
 * answers with the engine's. Load and Query both work through a Statement, with BindCell and
 * BindParameter carrying values in and CellOf turning results into text. OracleTextOf and
 * ReadAllRows do the same for the engine's cells, and both sides format doubles with
 * OracleTextOfReal, so equal values get equal text. DescribeDifference then needs only string
 * comparison. A failing SQLite call that is checked raises std::runtime_error.
 */
#include "SqliteOracle.h"

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace FerrowTest {

namespace {

// The expected code depends on the call: SQLITE_OK for prepare, bind and reset, SQLITE_DONE for a
// finished step. The message belongs to the connection's latest failure, so it must be read before
// another call replaces it.
void CheckCode(sqlite3* in_db, int in_code, int in_expected)
{
    if (in_code != in_expected)
    {
        throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(in_db));
    }
}

// A prepared statement, finalized when it goes.
class Statement
{
public:
    Statement(sqlite3* in_db, const std::string& in_sql) : m_db(in_db)
    {
        // Only the first statement of the text is compiled; the null last argument drops the rest
        // unreported. When this throws, the destructor does not run, but SQLite has left
        // m_statement null and nothing needs finalizing.
        CheckCode(m_db, sqlite3_prepare_v2(m_db, in_sql.c_str(), -1, &m_statement, nullptr), SQLITE_OK);
    }
    // Statements must be gone before the database closes, as sqlite3_close refuses while one is
    // left. Load and Query keep theirs as locals for this.
    ~Statement() { sqlite3_finalize(m_statement); }

    // A copy would finalize the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* Get() const { return m_statement; }
    void Check(int in_code, int in_expected) const { CheckCode(m_db, in_code, in_expected); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// SQLite stores integers of up to 64 bits under one type, so both integer types share a
// declaration.
const char* DeclaredTypeOf(int16_t in_sqlType)
{
    switch (in_sqlType)
    {
        case SQL_INTEGER:
        case SQL_BIGINT:
            return "INTEGER";
        case SQL_DOUBLE:
            return "REAL";
        default:
            return "TEXT COLLATE RTRIM";
    }
}

void BindCell(const Statement& in_insert, int in_position, const MemoryTypedColumn& in_column, uint64_t in_row)
{
    sqlite3_stmt* const insert = in_insert.Get();
    if (in_column.m_isNull[in_row])
    {
        in_insert.Check(sqlite3_bind_null(insert, in_position), SQLITE_OK);
        return;
    }
    if (in_column.IsCharacter())
    {
        // m_ends holds the offset just past each row's text, so a text starts where the previous
        // row ended. For "k1" and "K12 " the ends are 2 and 6: row 1 starts at 2 and has 4 bytes.
        // The length is passed because the texts lie side by side without terminators.
        const uint64_t start = (0 == in_row) ? 0 : in_column.m_ends[in_row - 1];
        in_insert.Check(sqlite3_bind_text(insert, in_position,
                                          reinterpret_cast<const char*>(in_column.m_bytes.data() + start),
                                          static_cast<int>(in_column.m_ends[in_row] - start), SQLITE_TRANSIENT),
                        SQLITE_OK);
        return;
    }
    // Every row takes m_width bytes, NULL rows included, so the offset is a plain product. The
    // values are copied out with memcpy because the byte buffer promises no alignment.
    const unsigned char* const bytes = in_column.m_bytes.data() + in_row * in_column.m_width;
    if (SQL_DOUBLE == in_column.m_sqlType)
    {
        double value = 0;
        std::memcpy(&value, bytes, sizeof(value));
        in_insert.Check(sqlite3_bind_double(insert, in_position, value), SQLITE_OK);
        return;
    }
    int64_t value = 0;
    if (SQL_INTEGER == in_column.m_sqlType)
    {
        // The four bytes are read as int32_t first so that the sign survives widening. Copied
        // straight into the zeroed int64_t, -25 would read as 4294967271 on a little-endian
        // machine.
        int32_t narrow = 0;
        std::memcpy(&narrow, bytes, sizeof(narrow));
        value = narrow;
    }
    else
    {
        std::memcpy(&value, bytes, sizeof(value));
    }
    in_insert.Check(sqlite3_bind_int64(insert, in_position, value), SQLITE_OK);
}

void BindParameter(const Statement& in_query, int in_position, const OracleValue& in_value)
{
    switch (in_value.m_kind)
    {
        case OracleValue::INTEGER:
            in_query.Check(sqlite3_bind_int64(in_query.Get(), in_position, in_value.m_integer), SQLITE_OK);
            return;
        case OracleValue::REAL:
            in_query.Check(sqlite3_bind_double(in_query.Get(), in_position, in_value.m_real), SQLITE_OK);
            return;
        case OracleValue::TEXT:
            // The length -1 makes SQLite read up to the first NUL, so a text parameter cannot
            // carry one inside. SQLite keeps its own copy.
            in_query.Check(sqlite3_bind_text(in_query.Get(), in_position, in_value.m_text.c_str(), -1, SQLITE_TRANSIENT),
                           SQLITE_OK);
            return;
    }
}

std::string CellOf(sqlite3_stmt* in_statement, int in_column)
{
    // The case follows the type of the value in this row, not a declared type, since an SQLite
    // expression may yield different types. An integer 6 and a real 6.0 both read "6", but from
    // 1e17 on a real is written with an exponent and no longer matches the integer's digits.
    switch (sqlite3_column_type(in_statement, in_column))
    {
        case SQLITE_NULL:
            return "NULL";
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_column_int64(in_statement, in_column));
        case SQLITE_FLOAT:
            return OracleTextOfReal(sqlite3_column_double(in_statement, in_column));
        default:
        {
            // The text is fetched before its size: sqlite3_column_text may convert the value, and
            // sqlite3_column_bytes then gives the length of the converted form.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(in_statement, in_column));
            return std::string(text, static_cast<size_t>(sqlite3_column_bytes(in_statement, in_column)));
        }
    }
}

std::string TextOfRow(const OracleRow& in_row)
{
    std::string text = "(";
    for (const std::string& cell : in_row)
    {
        text += ((1 == text.size()) ? "" : ", ") + cell;
    }
    return text + ")";
}

} // namespace

SqliteOracle::SqliteOracle() : m_db(nullptr)
{
    if (SQLITE_OK != sqlite3_open(":memory:", &m_db))
    {
        // SQLite usually returns a handle even when opening fails, and the destructor does not run
        // after a throwing constructor, so it is closed here.
        sqlite3_close(m_db);
        throw std::runtime_error("SQLite: cannot open an in-memory database");
    }
    Execute("PRAGMA case_sensitive_like = ON");
}

SqliteOracle::~SqliteOracle()
{
    sqlite3_close(m_db);
}

// Runs every statement of the text and drops any rows, as no callback is passed; Query is the way
// to read them.
void SqliteOracle::Execute(const std::string& in_sql)
{
    char* error = nullptr;
    if (SQLITE_OK != sqlite3_exec(m_db, in_sql.c_str(), nullptr, nullptr, &error))
    {
        // Copied before sqlite3_free releases the buffer it comes from.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("SQLite: " + message + " in " + in_sql);
    }
}

void SqliteOracle::Load(const std::string& in_table, const std::vector<RandomColumnSpec>& in_columns,
                        const MemoryTypedRows& in_rows)
{
    std::string definition;
    std::string markers;
    for (const RandomColumnSpec& column : in_columns)
    {
        // Columns a INTEGER and b VARCHAR give "a INTEGER, b TEXT COLLATE RTRIM" and the markers
        // "?, ?". Names go in unquoted, so they must be plain identifiers.
        definition += (definition.empty() ? "" : ", ") + column.m_name + " " + DeclaredTypeOf(column.m_sqlType);
        markers += markers.empty() ? "?" : ", ?";
    }
    Execute("CREATE TABLE " + in_table + "(" + definition + ")");
    // Without an open transaction each INSERT would be one of its own. The block below finalizes
    // the insert before COMMIT.
    Execute("BEGIN");
    {
        const Statement insert(m_db, "INSERT INTO " + in_table + " VALUES (" + markers + ")");
        for (uint64_t row = 0; row < in_rows.m_rowCount; ++row)
        {
            for (size_t column = 0; column < in_columns.size(); ++column)
            {
                // SQLite counts markers from 1, the columns count from 0.
                BindCell(insert, static_cast<int>(column + 1), in_rows.m_columns[column], row);
            }
            insert.Check(sqlite3_step(insert.Get()), SQLITE_DONE);
            // SQLite refuses new bindings on a stepped statement until it is reset. The old
            // bindings survive the reset, but every marker is bound anew for each row, NULLs
            // included.
            insert.Check(sqlite3_reset(insert.Get()), SQLITE_OK);
        }
    }
    Execute("COMMIT");
}

OracleRows SqliteOracle::Query(const std::string& in_sql, const std::vector<OracleValue>& in_parameters)
{
    const Statement query(m_db, in_sql);
    // More parameters than markers raise an error from the bind; a marker left without one counts
    // as NULL.
    for (size_t position = 0; position < in_parameters.size(); ++position)
    {
        BindParameter(query, static_cast<int>(position + 1), in_parameters[position]);
    }
    OracleRows rows;
    int code = SQLITE_ROW;
    while (SQLITE_ROW == (code = sqlite3_step(query.Get())))
    {
        OracleRow row;
        for (int column = 0, count = sqlite3_column_count(query.Get()); column < count; ++column)
        {
            row.push_back(CellOf(query.Get(), column));
        }
        rows.push_back(std::move(row));
    }
    // The loop ends on any code but SQLITE_ROW. Without this check, a query failing midway would
    // pass for a shorter answer.
    query.Check(code, SQLITE_DONE);
    return rows;
}

std::string OracleTextOfReal(double in_value)
{
    char text[40];
    // 17 significant digits tell any two different doubles apart, so the comparison has no
    // tolerance: 0.1 reads 0.10000000000000001, while 2.25 stays 2.25. The longest finite value
    // takes 24 characters, well within the buffer.
    std::snprintf(text, sizeof(text), "%.17g", in_value);
    return text;
}

namespace {

// The value of a cell of the C type, read from its unaligned bytes.
template <class Value>
Value ValueOf(const void* in_bytes)
{
    Value value{};
    std::memcpy(&value, in_bytes, sizeof(value));
    return value;
}

} // namespace

// in_length counts for the default case only; the numeric types read the fixed size of their C
// type.
std::string OracleTextOf(int16_t in_sqlType, const void* in_bytes, uint32_t in_length)
{
    switch (in_sqlType)
    {
        case SQL_TINYINT:
            return std::to_string(ValueOf<int8_t>(in_bytes));
        case SQL_SMALLINT:
            return std::to_string(ValueOf<int16_t>(in_bytes));
        case SQL_INTEGER:
            return std::to_string(ValueOf<int32_t>(in_bytes));
        case SQL_BIGINT:
            return std::to_string(ValueOf<int64_t>(in_bytes));
        case SQL_REAL:
            // A float widens to double exactly but shows its own rounding: 0.1 stored as a float
            // reads 0.10000000149011612.
            return OracleTextOfReal(ValueOf<float>(in_bytes));
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return OracleTextOfReal(ValueOf<double>(in_bytes));
        default:
            return std::string(static_cast<const char*>(in_bytes), in_length);
    }
}

OracleRows ReadAllRows(Tavro::SQLEngine::ETRelationalExpr& io_relation, const std::vector<int16_t>& in_columnTypes)
{
    using Tavro::SQLEngine::ETDataRequest;
    std::vector<Tavro::Support::AutoPtr<ETDataRequest>> requests;
    for (const int16_t type : in_columnTypes)
    {
        requests.emplace_back(new ETDataRequest(type, false));
        requests.back()->SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    }
    OracleRows rows;
    while (io_relation.Move(Tavro::SQLEngine::ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)))
    {
        OracleRow row;
        for (uint16_t column = 0; column < requests.size(); ++column)
        {
            Tavro::Support::SqlData* const data = requests[column]->GetSqlData();
            // The requests are reused for every row, so the NULL flag and length left by the
            // previous one are cleared before each read.
            data->SetNull(false);
            data->SetLength(0);
            io_relation.RetrieveData(column, *requests[column]);
            row.push_back(data->IsNull() ? std::string("NULL")
                                         : OracleTextOf(in_columnTypes[column], data->GetBuffer(), data->GetLength()));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Both sets are taken by value because sorting reorders them.
std::string DescribeDifference(OracleRows in_engine, OracleRows in_sqlite, bool in_isOrdered)
{
    if (!in_isOrdered)
    {
        // Sorting brings duplicates together, so a row that occurs twice on one side and once on
        // the other still shows. The order is that of text, "10" before "9", which does no harm as
        // both sides use it; the row number reported below then counts in the sorted rows.
        std::sort(in_engine.begin(), in_engine.end());
        std::sort(in_sqlite.begin(), in_sqlite.end());
    }
    if (in_engine == in_sqlite)
    {
        return std::string();
    }
    const auto sizes = "engine " + std::to_string(in_engine.size()) + " rows, SQLite " +
                       std::to_string(in_sqlite.size()) + " rows";
    // Stops at the end of the shorter side. For engine rows 1, 2 and SQLite rows 1, 2, 2 it stops
    // at row 2, counted from 0, and the report shows "(none)" for the engine and "(2)" for SQLite.
    const auto mismatch = std::mismatch(in_engine.begin(), in_engine.end(), in_sqlite.begin(), in_sqlite.end());
    const std::string engineRow = (in_engine.end() == mismatch.first) ? "(none)" : TextOfRow(*mismatch.first);
    const std::string sqliteRow = (in_sqlite.end() == mismatch.second) ? "(none)" : TextOfRow(*mismatch.second);
    return sizes + "; first difference at row " + std::to_string(mismatch.first - in_engine.begin()) + ": engine " +
           engineRow + ", SQLite " + sqliteRow;
}

} // namespace FerrowTest
