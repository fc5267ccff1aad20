// A statement's warning read again and again through unixODBC, the way an
// application that reads a warning per row reads it, from call stacks of 1,
// 500, 2,000, 5,000 and 6,000 frames: what a SQLGetDiagRec costs must not
// grow with the application's depth.
//
// The test driver library's sample table (SampleData=1) gives the row; its
// label read into a 2-byte buffer posts the truncation warning (01004) that
// every iteration reads with SQLGetDiagRec and a 1,024-byte message buffer,
// so that unixODBC asks the driver with its own buffer of 512 characters and
// more. Reference: the same in the same run through Debian's SQLite ODBC
// driver (libsqliteodbc), whose diagnostic read does not look at the stack.
// One iteration is one SQLGetDiagRec.
// Target: at every depth at most 1 µs a call, and the figure at 6,000 frames
// within twice the one at 1 frame.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include "bench_reference.h"
#include "driver_manager_setup.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace {

const int DEPTHS[] = {1, 500, 2000, 5000, 6000};

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}


DriverManagerSetup& Setup()
{
    static DriverManagerSetup setup("/tmp/ferrow-bench-diag-");
    return setup;
}

// A connection whose statement holds one truncation warning; Error() says
// what failed, empty when nothing did.
class WarnedStatement
{
public:
    WarnedStatement(const char* in_dataSource, const char* in_query)
    {
        if (SQL_NULL_HENV == Setup().Environment())
        {
            m_error = "no ODBC environment";
            return;
        }
        SQLAllocHandle(SQL_HANDLE_DBC, Setup().Environment(), &m_connection);
        if (!SQL_SUCCEEDED(SQLConnect(m_connection, Text(in_dataSource), SQL_NTS, nullptr, 0, nullptr, 0)))
        {
            m_error = std::string("connect to ") + in_dataSource + " failed";
            SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
            m_connection = SQL_NULL_HDBC;
            return;
        }
        SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement);
        SQLCHAR cut[2];
        SQLLEN length = 0;
        if (!SQL_SUCCEEDED(SQLExecDirect(m_statement, Text(in_query), SQL_NTS)) ||
            !SQL_SUCCEEDED(SQLFetch(m_statement)) ||
            SQL_SUCCESS_WITH_INFO != SQLGetData(m_statement, 2, SQL_C_CHAR, cut, sizeof cut, &length))
        {
            m_error = std::string(in_query) + ": no truncated value";
        }
        else if ("01004" != ReadWarning())
        {
            m_error = "the statement holds no 01004";
        }
    }

    ~WarnedStatement()
    {
        if (SQL_NULL_HDBC == m_connection)
        {
            return;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
        SQLDisconnect(m_connection);
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
    }

    WarnedStatement(const WarnedStatement&) = delete;
    WarnedStatement& operator=(const WarnedStatement&) = delete;

    // The first record's SQLSTATE, empty when it cannot be read.
    std::string ReadWarning() const
    {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR message[1024];
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, m_statement, 1, state, &native, message, sizeof message,
                                         &length)))
        {
            return std::string();
        }
        return reinterpret_cast<const char*>(state);
    }

    const std::string& Error() const { return m_error; }

private:
    SQLHDBC m_connection = SQL_NULL_HDBC;
    SQLHSTMT m_statement = SQL_NULL_HSTMT;
    std::string m_error;
};

// Recurses in_depth - 1 frames, then runs the action.
__attribute__((noinline)) void AtDepth(int in_depth, const std::function<void()>& in_action)
{
    if (in_depth > 1)
    {
        AtDepth(in_depth - 1, in_action);
        __asm__ volatile("" ::: "memory"); // keeps the recursion a real one
    }
    else
    {
        in_action();
    }
}

// The statements stay open for the run: each benchmark reads its own.
const WarnedStatement& TestDriverStatement()
{
    static const WarnedStatement statement("SampleDSN", "SELECT * FROM numbers");
    return statement;
}

const WarnedStatement& SQLiteStatement()
{
    static const WarnedStatement statement("SQLiteDSN", "SELECT 1 AS n, 'row 1' AS label");
    return statement;
}

void ReadWarningAtDepth(benchmark::State& io_state, const WarnedStatement& in_statement)
{
    const WarnedStatement& statement = in_statement;
    if (!statement.Error().empty())
    {
        io_state.SkipWithError(statement.Error().c_str());
        return;
    }
    const int depth = static_cast<int>(io_state.range(0));
    AtDepth(depth, [&] {
        for (auto _ : io_state)
        {
            const std::string state = statement.ReadWarning();
            if ("01004" != state)
            {
                io_state.SkipWithError("the warning was not read");
                break;
            }
            benchmark::DoNotOptimize(state.data());
        }
    });
}

const bool REGISTERED = [] {
    const auto both = FerrowBench::RegisterWithReference(
        "DriverManager/SQLGetDiagRecAtStackDepth",
        [](benchmark::State& io_state) { ReadWarningAtDepth(io_state, TestDriverStatement()); }, "SQLite ODBC",
        [](benchmark::State& io_state) { ReadWarningAtDepth(io_state, SQLiteStatement()); });
    for (const int depth : DEPTHS)
    {
        both.first->Arg(depth);
        both.second->Arg(depth);
    }
    both.first->Unit(benchmark::kMicrosecond);
    both.second->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
