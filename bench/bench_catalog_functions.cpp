// The catalog calls a BI tool makes for every table it shows: SQLColumns
// over 1,000 tables of 5 columns through unixODBC and the product library,
// every row read, beside SQLTables over the same 1,000 tables (the
// reference). Both results are sorted in the driver; a result of a few
// thousand rows belongs in memory. The server program runs as a child, so
// the CPU time of this process is the client's alone. Target: SQLColumns
// within 12x of SQLTables (it lists five times the rows; with sorted cells
// of the declared lengths it took 19x, of the widest characters of every
// declared character 23x), and no swap file made (the counter "swap_files",
// over all the iterations).
#include "TempDirectory.h"
#include "bench_odbc_check.h"
#include "bench_plain_client.h"
#include "bench_product_connection.h"
#include "bench_reference.h"
#include "bench_server_process.h"

#include <sql.h>
#include <sqlext.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

const int TABLES = 1000;
const int COLUMNS_PER_TABLE = 5;
const char TABLE_PATTERN[] = "cat\\_t%";

using FerrowBench::Check;

// The server with the tables, the configuration and a watched swap
// directory, once for the whole run.
struct Fixture
{
    Fixture() : port(server.Port()), files("ferrow-bench-catalog-")
    {
        FerrowBench::PlainClient plain(port);
        for (int table = 0; table < TABLES; ++table)
        {
            std::string columns;
            for (int column = 0; column < COLUMNS_PER_TABLE; ++column)
            {
                columns += (0 == column ? "c" : ", c") + std::to_string(column) + " STRING";
            }
            plain.Close(plain.Run("CREATE TABLE cat_t" + std::to_string(table) + " (" + columns + ")"));
        }
        FerrowBench::UseProductConfiguration(files);
        const std::string swap = files / "swap";
        mkdir(swap.c_str(), 0700);
        std::ofstream(files / "tavro.ferrowodbc.ini", std::ios::app) << "SwapFilePath=" << swap << "\n";
        watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(watch, swap.c_str(), IN_CREATE);
    }

    ~Fixture() { close(watch); }

    static Fixture& Get()
    {
        static Fixture fixture;
        return fixture;
    }

    // The files made in the swap directory since the last call.
    int64_t TakeSwapFiles()
    {
        int64_t created = 0;
        alignas(inotify_event) char events[4096];
        ssize_t length = 0;
        while (0 < (length = read(watch, events, sizeof(events))))
        {
            for (ssize_t at = 0; at < length; ++created)
            {
                at += static_cast<ssize_t>(sizeof(inotify_event) + reinterpret_cast<inotify_event*>(events + at)->len);
            }
        }
        return created;
    }

    FerrowBench::ServerProcess server;
    int port;
    FerrowTest::TempDirectory files;
    int watch = -1;
};

struct Application : FerrowBench::ProductConnection
{
    Application()
        : ProductConnection("Host=127.0.0.1;Port=" + std::to_string(Fixture::Get().port) +
                            ";AuthMech=0;ThriftTransport=0")
    {
    }

    // Every row of the open result, the text of in_columns read from each;
    // the rows.
    int64_t ReadAll(std::initializer_list<SQLUSMALLINT> in_columns)
    {
        int64_t rows = 0;
        char cell[512];
        SQLLEN indicator = 0;
        for (SQLRETURN result = SQLFetch(statement); SQL_NO_DATA != result; result = SQLFetch(statement))
        {
            Check(result, SQL_HANDLE_STMT, statement, "SQLFetch");
            for (const SQLUSMALLINT column : in_columns)
            {
                SQLGetData(statement, column, SQL_C_CHAR, cell, sizeof(cell), &indicator);
            }
            ++rows;
        }
        SQLCloseCursor(statement);
        return rows;
    }
};

template <class Call>
void RunCatalogCall(benchmark::State& state, Call in_call, std::initializer_list<SQLUSMALLINT> in_columns,
                    int64_t in_expectedRows)
{
    Fixture& fixture = Fixture::Get();
    Application application;
    fixture.TakeSwapFiles();
    int64_t rows = 0;
    for (auto _ : state)
    {
        Check(in_call(application.statement), SQL_HANDLE_STMT, application.statement, "catalog call");
        rows = application.ReadAll(in_columns);
        if (in_expectedRows != rows)
        {
            state.SkipWithError("the catalog call listed another number of rows");
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["swap_files"] = static_cast<double>(fixture.TakeSwapFiles());
}

void SqlColumns(benchmark::State& state)
{
    RunCatalogCall(
        state,
        [](SQLHSTMT in_statement) {
            return SQLColumns(in_statement, nullptr, 0, nullptr, 0, (SQLCHAR*)TABLE_PATTERN, SQL_NTS, nullptr, 0);
        },
        {3, 4, 6}, TABLES * COLUMNS_PER_TABLE);
}

void SqlTables(benchmark::State& state)
{
    RunCatalogCall(
        state,
        [](SQLHSTMT in_statement) {
            return SQLTables(in_statement, nullptr, 0, nullptr, 0, (SQLCHAR*)TABLE_PATTERN, SQL_NTS, nullptr, 0);
        },
        {3, 4}, TABLES);
}

const bool g_registered = [] {
    const auto both = FerrowBench::RegisterWithReference("SQLColumns/1000 tables of 5 columns", SqlColumns,
                                                         "SQLTables over the same tables", SqlTables);
    for (benchmark::internal::Benchmark* benchmark : {both.first, both.second})
    {
        benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
    }
    return true;
}();

} // namespace
