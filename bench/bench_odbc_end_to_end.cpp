// An application's read of a million rows of ten columns (4 INT, 2 DOUBLE, 4
// VARCHAR of 20 bytes) from the test server over binary without SASL on
// loopback: through unixODBC and the product library, SQLFetch over
// column-wise bound arrays of 1,000 rows (UseNativeQuery=1), with columnar
// and with Arrow results; beside the generated TCLIService client fetching
// pages of the same size itself and decoding every cell. The server program
// runs as a child, so that the CPU time of this process, all its threads
// (the driver reads ahead on a thread of its own), is the client's alone.
// Targets, client CPU: columnar within 1.2x of the plain client, Arrow
// within 0.8x; wall clock within 1.5x.
#include "TempDirectory.h"
#include "bench_odbc_check.h"
#include "bench_product_connection.h"
#include "bench_plain_client.h"
#include "bench_reference.h"
#include "bench_server_process.h"

#include <sql.h>
#include <sqlext.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace cli = apache::hive::service::cli::thrift;

const char QUERY[] = "SELECT * FROM wide";
const int ROWS = 1000000;
const int PAGE_ROWS = 1000;
const int INTS = 4;
const int DOUBLES = 2;
const int TEXTS = 4;
const SQLLEN TEXT_BUFFER = 32; // 20 bytes and the terminator, rounded up

using FerrowBench::PlainClient;
using FerrowBench::ServerProcess;

// The test server with the table, once for the whole run; odbcinst.ini and
// the driver's configuration in a temporary directory.
struct Fixture
{
    Fixture() : port(server.Port()), files("ferrow-bench-odbc-")
    {
        PlainClient plain(port);
        plain.Run("CREATE TABLE wide (i0 INT, i1 INT, i2 INT, i3 INT, d0 DOUBLE, d1 DOUBLE, "
                  "s0 VARCHAR(20), s1 VARCHAR(20), s2 VARCHAR(20), s3 VARCHAR(20))");
        plain.Run("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < " +
                  std::to_string(ROWS - 1) +
                  ") INSERT INTO wide SELECT x, x + 1, -x, x % 1000, x * 0.5, x / 3.0, printf('a%019d', x), "
                  "printf('b%019d', x), printf('c%019d', x), CASE WHEN x % 10 = 0 THEN NULL ELSE "
                  "printf('d%019d', x) END FROM n");
        FerrowBench::UseProductConfiguration(files);
    }

    static Fixture& Get()
    {
        static Fixture fixture;
        return fixture;
    }

    ServerProcess server;
    int port;
    FerrowTest::TempDirectory files;
};

using FerrowBench::Check;

// One application connection with its statement and the bound arrays.
struct Application : FerrowBench::ProductConnection
{
    // unixODBC reads ODBCSYSINI when the environment is made.
    explicit Application(bool in_arrow)
        : ProductConnection("Host=127.0.0.1;Port=" + std::to_string(Fixture::Get().port) +
                            ";AuthMech=0;ThriftTransport=0;UseNativeQuery=1;RowsFetchedPerBlock=" +
                            std::to_string(PAGE_ROWS) + ";EnableArrow=" + (in_arrow ? "1" : "0"))
    {
        SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
        SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(PAGE_ROWS), 0);
        SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        ints.resize(INTS * PAGE_ROWS);
        doubles.resize(DOUBLES * PAGE_ROWS);
        texts.resize(TEXTS * PAGE_ROWS * TEXT_BUFFER);
        indicators.resize((INTS + DOUBLES + TEXTS) * PAGE_ROWS);
        SQLUSMALLINT column = 1;
        for (int c = 0; c < INTS; ++c, ++column)
        {
            Bind(column, SQL_C_SLONG, &ints[c * PAGE_ROWS], sizeof(SQLINTEGER));
        }
        for (int c = 0; c < DOUBLES; ++c, ++column)
        {
            Bind(column, SQL_C_DOUBLE, &doubles[c * PAGE_ROWS], sizeof(double));
        }
        for (int c = 0; c < TEXTS; ++c, ++column)
        {
            Bind(column, SQL_C_CHAR, &texts[c * PAGE_ROWS * TEXT_BUFFER], TEXT_BUFFER);
        }
    }

    void Bind(SQLUSMALLINT in_column, SQLSMALLINT in_type, SQLPOINTER in_values, SQLLEN in_length)
    {
        Check(SQLBindCol(statement, in_column, in_type, in_values, in_length,
                         &indicators[(in_column - 1) * PAGE_ROWS]),
              SQL_HANDLE_STMT, statement, "SQLBindCol");
    }

    // Every row of the query; the sum of what was read.
    double ReadAll(int64_t& out_rows)
    {
        Check(SQLExecDirect(statement, (SQLCHAR*)QUERY, SQL_NTS), SQL_HANDLE_STMT, statement, "SQLExecDirect");
        double sum = 0;
        out_rows = 0;
        for (;;)
        {
            const SQLRETURN result = SQLFetch(statement);
            if (SQL_NO_DATA == result)
            {
                break;
            }
            Check(result, SQL_HANDLE_STMT, statement, "SQLFetch");
            for (SQLULEN r = 0; r < fetched; ++r)
            {
                for (int c = 0; c < INTS; ++c)
                {
                    sum += ints[c * PAGE_ROWS + r];
                }
                for (int c = 0; c < DOUBLES; ++c)
                {
                    sum += doubles[c * PAGE_ROWS + r];
                }
                for (int c = 0; c < TEXTS; ++c)
                {
                    const SQLLEN length = indicators[(INTS + DOUBLES + c) * PAGE_ROWS + r];
                    sum += SQL_NULL_DATA == length ? 0 : length;
                }
            }
            out_rows += static_cast<int64_t>(fetched);
        }
        SQLCloseCursor(statement);
        return sum;
    }

    SQLULEN fetched = 0;
    std::vector<SQLINTEGER> ints;
    std::vector<double> doubles;
    std::vector<char> texts;
    std::vector<SQLLEN> indicators;
};

void Finish(benchmark::State& state, int64_t in_rows)
{
    if (ROWS != in_rows)
    {
        state.SkipWithError(("read " + std::to_string(in_rows) + " rows").c_str());
    }
    state.SetItemsProcessed(state.items_processed() + in_rows);
}

void FetchThroughUnixOdbc(benchmark::State& state, bool in_arrow)
{
    Application application(in_arrow);
    for (auto _ : state)
    {
        int64_t rows = 0;
        benchmark::DoNotOptimize(application.ReadAll(rows));
        Finish(state, rows);
    }
}

// Every cell of a page: the values and the null bits of each column.
template <class Values>
double SumColumn(const Values& in_column, size_t in_rows)
{
    double sum = 0;
    for (size_t r = 0; r < in_rows; ++r)
    {
        const bool isNull = r / 8 < in_column.nulls.size() && 0 != (in_column.nulls[r / 8] & (1 << (r % 8)));
        if (!isNull)
        {
            if constexpr (std::is_same<Values, cli::TStringColumn>::value)
            {
                sum += static_cast<double>(in_column.values[r].size());
            }
            else
            {
                sum += in_column.values[r];
            }
        }
    }
    return sum;
}

void FetchThroughTheGeneratedClient(benchmark::State& state)
{
    PlainClient plain(Fixture::Get().port);
    for (auto _ : state)
    {
        cli::TFetchResultsReq request;
        request.operationHandle = plain.Run(QUERY);
        request.orientation = cli::TFetchOrientation::FETCH_NEXT;
        request.maxRows = PAGE_ROWS;
        double sum = 0;
        int64_t rows = 0;
        for (;;)
        {
            cli::TFetchResultsResp reply;
            plain.client.FetchResults(reply, request);
            const std::vector<cli::TColumn>& columns = reply.results.columns;
            const size_t count = columns.empty() ? 0 : columns[0].i32Val.values.size();
            for (int c = 0; c < INTS; ++c)
            {
                sum += SumColumn(columns[c].i32Val, count);
            }
            for (int c = INTS; c < INTS + DOUBLES; ++c)
            {
                sum += SumColumn(columns[c].doubleVal, count);
            }
            for (int c = INTS + DOUBLES; c < INTS + DOUBLES + TEXTS; ++c)
            {
                sum += SumColumn(columns[c].stringVal, count);
            }
            rows += static_cast<int64_t>(count);
            if (!reply.hasMoreRows || 0 == count)
            {
                break;
            }
        }
        plain.Close(request.operationHandle);
        benchmark::DoNotOptimize(sum);
        Finish(state, rows);
    }
}

const int registered = []() {
    const char* const reference = "generated client decoding pages of 1000 rows";
    for (const bool arrow : {false, true})
    {
        const auto both = FerrowBench::RegisterWithReference(
            arrow ? "OdbcFetchMillionRowsOfTenColumnsArrow" : "OdbcFetchMillionRowsOfTenColumnsColumnar",
            [arrow](benchmark::State& state) { FetchThroughUnixOdbc(state, arrow); }, reference,
            &FetchThroughTheGeneratedClient);
        for (benchmark::internal::Benchmark* benchmark : {both.first, both.second})
        {
            benchmark->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime()->MeasureProcessCPUTime();
        }
    }
    return 0;
}();

} // namespace
