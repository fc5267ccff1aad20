// Parsing a 2 KB statement shaped like the output of BI applications (50
// select items, CASE, CAST, three joins, GROUP BY, ORDER BY; no escapes, so
// that SQLite takes the same text) beside sqlite3_prepare_v2 and
// sqlite3_finalize of that text on an in-memory database holding its
// tables: within 2x. Parsing on 8 threads at once beside one thread: at
// least 5x the throughput where 8 cores are free (nothing on the parse path
// takes a lock).
#include "SQLEngine/Parser/PSParser.h"
#include "bench_reference.h"
#include "bench_sql_lexing.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::tavro_wstring;

const char* const TABLES = "CREATE TABLE orders (id INTEGER, customer_id INTEGER, product_id INTEGER, region_id INTEGER,"
                           " amount REAL, qty INTEGER, price REAL, discount REAL, status TEXT, order_date TEXT);"
                           "CREATE TABLE customers (id INTEGER, name TEXT, city TEXT, country TEXT, segment TEXT);"
                           "CREATE TABLE products (id INTEGER, name TEXT, category TEXT, price REAL);"
                           "CREATE TABLE regions (id INTEGER, name TEXT);";

// Fifty select items cycling through the shapes a BI tool writes.
std::string BIStatement()
{
    const char* const items[] = {
        "o.amount AS amount_%",
        "SUM(o.amount * (1 - o.discount)) AS net_%",
        "CASE WHEN o.qty > 10 THEN 'bulk' WHEN o.qty > 1 THEN 'multi' ELSE 'single' END AS size_%",
        "CAST(o.price AS DOUBLE) AS price_%",
        "UPPER(c.name) AS name_%",
        "COUNT(DISTINCT o.customer_id) AS buyers_%",
        "ROUND(AVG(o.price), 2) AS avg_price_%",
        "COALESCE(c.city, r.name, 'none') AS place_%",
        "MAX(o.order_date) AS last_%",
        "ABS(o.qty - 5) + 1 AS gap_%",
    };
    std::string text = "SELECT ";
    for (int index = 0; index < 50; ++index)
    {
        std::string item = items[index % 10];
        item.replace(item.find('%'), 1, std::to_string(index));
        text += (0 == index ? "" : ", ") + item;
    }
    text += " FROM orders o INNER JOIN customers c ON o.customer_id = c.id"
            " LEFT OUTER JOIN products p ON o.product_id = p.id"
            " INNER JOIN regions r ON o.region_id = r.id"
            " WHERE o.status <> 'cancelled' AND o.amount BETWEEN 1 AND 100000 AND p.category IN ('a', 'b', 'c')"
            " GROUP BY o.amount, o.qty, o.price, c.name, c.city, r.name, o.discount"
            " ORDER BY 1 DESC, 2";
    return text;
}

void ParseBIStatement(benchmark::State& state)
{
    const std::string text = BIStatement();
    const tavro_wstring wide(text.c_str(), static_cast<int32_t>(text.size()), Tavro::Support::ENC_UTF_8);
    FerrowBench::LimitFreeConnection connection;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(PSParser::Parse(&connection, wide, true));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void PrepareWithSQLite(benchmark::State& state)
{
    const std::string text = BIStatement();
    sqlite3* database = nullptr;
    if ((SQLITE_OK != sqlite3_open(":memory:", &database)) ||
        (SQLITE_OK != sqlite3_exec(database, TABLES, nullptr, nullptr, nullptr)))
    {
        state.SkipWithError("the in-memory database could not be made");
        sqlite3_close(database);
        return;
    }
    for (auto _ : state)
    {
        sqlite3_stmt* statement = nullptr;
        if (SQLITE_OK != sqlite3_prepare_v2(database, text.c_str(), static_cast<int>(text.size()), &statement, nullptr))
        {
            state.SkipWithError(sqlite3_errmsg(database));
            break;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

const bool s_registered = [] {
    FerrowBench::RegisterWithReference("ParseBIStatement2KB", ParseBIStatement, "sqlite3_prepare_v2",
                                       PrepareWithSQLite);
    // The same parse on eight threads at once beside one thread.
    const auto pair = FerrowBench::RegisterWithReference("ParseBIStatement2KBOn8Threads", ParseBIStatement,
                                                         "one thread", ParseBIStatement);
    pair.first->Threads(8)->UseRealTime();
    pair.second->Threads(1)->UseRealTime();
    return true;
}();

} // namespace
