// What one call costs a row-by-row reader (pyodbc, DBD::ODBC, PHP and R read
// each cell with its own call): the test driver library, loaded straight as
// a driver manager loads it, runs "SELECT * FROM numbers" over its sample
// table (1000 rows, SampleData=1) and every row is read with SQLFetch and
// one SQLGetData of each of its two columns (an integer and a text). One
// iteration is one execution read to its end; the figure is calls per
// second. FERROW_ROW_CALLS_REFERENCE names another
// build of the library measured beside it in the same run.
//
// The figure that travels from machine to machine is the instructions of a
// call: bench/row_calls_callgrind.sh runs this program under callgrind,
// which counts only the calls of 100 executions (10^5 rows, 3 * 10^5
// calls), and divides. Target: within 15 instructions a call of the entry
// layer before it counted calls in flight (107366f1), measured the same way.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <valgrind/callgrind.h>

#include "bench_reference.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace {

constexpr int ROWS = 1000;
constexpr int GET_DATA_PER_ROW = 2;
constexpr int CALLS_PER_EXECUTION = ROWS * (1 + GET_DATA_PER_ROW);
// 1 + 2 + ... + 1000: every row was read.
constexpr int64_t SUM_OF_N = 500500;
constexpr int CALLGRIND_EXECUTIONS = 100;

SQLCHAR* Text(const char* in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text));
}

// The test driver's configuration (its log off: an off log costs a call one
// comparison) in a temporary directory, named before the first library is
// loaded; removed at exit.
class DriverConfiguration
{
public:
    DriverConfiguration()
    {
        char pattern[] = "/tmp/ferrow-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_directory = (nullptr == made) ? std::string() : made;
        const std::string file = m_directory + "/tavro.ini";
        std::ofstream(file) << "[Driver]\nLogLevel=0\nLogPath=" << m_directory
                            << "/\nERRORMESSAGESPATH=" << FERROW_ERROR_MESSAGES_DIR << "\n";
        setenv("TAVROINI", file.c_str(), 1);
    }

    ~DriverConfiguration()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    DriverConfiguration(const DriverConfiguration&) = delete;
    DriverConfiguration& operator=(const DriverConfiguration&) = delete;

private:
    std::string m_directory;
};

// The exports of one loaded library.
class Library
{
public:
    explicit Library(const char* in_path) : m_handle(dlopen(in_path, RTLD_NOW | RTLD_LOCAL))
    {
        if (nullptr == m_handle)
        {
            m_error = dlerror();
            return;
        }
        Resolve("SQLAllocHandle", m_allocHandle);
        Resolve("SQLSetEnvAttr", m_setEnvAttr);
        Resolve("SQLDriverConnect", m_driverConnect);
        Resolve("SQLExecDirect", m_execDirect);
        Resolve("SQLFetch", m_fetch);
        Resolve("SQLGetData", m_getData);
        Resolve("SQLCloseCursor", m_closeCursor);
        Resolve("SQLGetDiagRec", m_getDiagRec);
        if (m_error.empty())
        {
            Open();
        }
    }

    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const std::string& Error() const { return m_error; }

    // One execution read to its end; the sum of the integer column.
    int64_t ReadAll()
    {
        int64_t sum = 0;
        if (SQL_SUCCESS != m_execDirect(m_statement, Text("SELECT * FROM numbers"), SQL_NTS))
        {
            return -1;
        }
        SQLINTEGER number = 0;
        SQLCHAR label[32];
        SQLLEN indicator = 0;
        while (SQL_SUCCESS == m_fetch(m_statement))
        {
            m_getData(m_statement, 1, SQL_C_SLONG, &number, 0, &indicator);
            m_getData(m_statement, 2, SQL_C_CHAR, label, sizeof label, &indicator);
            sum += number;
        }
        m_closeCursor(m_statement);
        return sum;
    }

private:
    template <class TFunction>
    void Resolve(const char* in_name, TFunction& out_function)
    {
        out_function = reinterpret_cast<TFunction>(dlsym(m_handle, in_name));
        if (nullptr == out_function)
        {
            m_error = std::string("no ") + in_name;
        }
    }

    void Open()
    {
        SQLHANDLE environment = SQL_NULL_HANDLE;
        SQLHANDLE connection = SQL_NULL_HANDLE;
        const bool hasConnection =
            (SQL_SUCCESS == m_allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)) &&
            (SQL_SUCCESS ==
             m_setEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) &&
            (SQL_SUCCESS == m_allocHandle(SQL_HANDLE_DBC, environment, &connection));
        if (!hasConnection)
        {
            m_error = "no connection";
            return;
        }
        if (!SQL_SUCCEEDED(m_driverConnect(connection, nullptr, Text("DRIVER={Ferrow Test};SampleData=1"), SQL_NTS,
                                           nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)) ||
            (SQL_SUCCESS != m_allocHandle(SQL_HANDLE_STMT, connection, &m_statement)))
        {
            SQLCHAR state[6] = {0};
            SQLINTEGER native = 0;
            SQLCHAR message[512] = {0};
            SQLSMALLINT length = 0;
            m_getDiagRec(SQL_HANDLE_DBC, connection, 1, state, &native, message, sizeof message, &length);
            m_error = std::string("the sample data source does not open: ") +
                      reinterpret_cast<const char*>(state) + " " + reinterpret_cast<const char*>(message);
        }
        // Left open for the process, as the library stays loaded.
    }

    void* m_handle;
    std::string m_error;
    SQLHANDLE m_statement = SQL_NULL_HANDLE;
    decltype(&::SQLAllocHandle) m_allocHandle = nullptr;
    decltype(&::SQLSetEnvAttr) m_setEnvAttr = nullptr;
    decltype(&::SQLDriverConnect) m_driverConnect = nullptr;
    decltype(&::SQLExecDirect) m_execDirect = nullptr;
    decltype(&::SQLFetch) m_fetch = nullptr;
    decltype(&::SQLGetData) m_getData = nullptr;
    decltype(&::SQLCloseCursor) m_closeCursor = nullptr;
    decltype(&::SQLGetDiagRec) m_getDiagRec = nullptr;
};

void ReadRowByRow(benchmark::State& state, Library& io_library)
{
    if (!io_library.Error().empty())
    {
        state.SkipWithError(io_library.Error().c_str());
        return;
    }
    for (auto _ : state)
    {
        if (SUM_OF_N != io_library.ReadAll())
        {
            state.SkipWithError("not every row was read");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * CALLS_PER_EXECUTION);
}

// Under callgrind: only the calls of the executions are counted.
int CountUnderCallgrind(Library& io_library)
{
    if (!io_library.Error().empty())
    {
        std::fprintf(stderr, "%s\n", io_library.Error().c_str());
        return 1;
    }
    // One execution first: what is made once (a page, caches) is not counted.
    io_library.ReadAll();
    // Run with collection on from the start (FERROW_ROW_CALLS_PROFILE set)
    // for a profile by function, whose setup costs then count too.
    const bool isToggled = (nullptr == std::getenv("FERROW_ROW_CALLS_PROFILE"));
    CALLGRIND_ZERO_STATS;
    if (isToggled)
    {
        CALLGRIND_TOGGLE_COLLECT;
    }
    int64_t sum = 0;
    for (int i = 0; i < CALLGRIND_EXECUTIONS; ++i)
    {
        sum += io_library.ReadAll();
    }
    if (isToggled)
    {
        CALLGRIND_TOGGLE_COLLECT;
    }
    CALLGRIND_DUMP_STATS_AT("row calls");
    std::printf("calls %d\n", CALLGRIND_EXECUTIONS * CALLS_PER_EXECUTION);
    return (CALLGRIND_EXECUTIONS * SUM_OF_N == sum) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const DriverConfiguration configuration;
    const char* configured = std::getenv("FERROW_ROW_CALLS_LIBRARY");
    Library library((nullptr == configured) ? FERROW_TEST_DRIVER_LIBRARY : configured);
    if (RUNNING_ON_VALGRIND)
    {
        return CountUnderCallgrind(library);
    }
    const char* reference = std::getenv("FERROW_ROW_CALLS_REFERENCE");
    std::unique_ptr<Library> referenceLibrary;
    if (nullptr == reference)
    {
        benchmark::RegisterBenchmark("SQLFetch + 2 SQLGetData a row",
                                     [&](benchmark::State& state) { ReadRowByRow(state, library); });
    }
    else
    {
        referenceLibrary = std::make_unique<Library>(reference);
        FerrowBench::RegisterWithReference(
            "SQLFetch + 2 SQLGetData a row", [&](benchmark::State& state) { ReadRowByRow(state, library); },
            "the reference build", [&](benchmark::State& state) { ReadRowByRow(state, *referenceLibrary); });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
