// The translated road as a BI application meets it: one query of 30 select
// items (20 of them {fn} calls), 5 joined tables and 40 predicates returning
// 100 rows of the loopback test server, run with SQLExecDirect and read to
// its end through unixODBC and the product library with default settings
// (the driver translates it); beside the same query written in the server's
// dialect, sent as written (UseNativeQuery=1), in the same run. Target: the
// translated query within 1.3x of the native one.
//
// In this process: the data engine's Prepare of the same ODBC text over a
// scripted client (parse, build and generation of the server's text),
// beside its native road (the text's clean-up only). Target: under 1 ms.
#include "driver/DataEngine/DruneDataEngine.h"
#include "driver/DataEngine/DruneQueryExecutor.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/IQueryExecutor.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <TestServer/HS2Server.h>

#include "TempDirectory.h"
#include "bench_odbc_check.h"
#include "bench_product_connection.h"
#include "bench_plain_client.h"
#include "bench_reference.h"
#include "result_sets_testing.h"

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

constexpr int TABLES = 5;
constexpr int ROWS = 100;
constexpr SQLLEN CELL_BYTES = 64;

// A select item as the application writes it and as the server takes it.
struct Item
{
    const char* m_odbc;
    const char* m_native;
};

const Item FUNCTION_ITEMS[] = {
    {"{fn UCASE(t1.s)}", "UCASE(t1.s)"},
    {"{fn LCASE(t2.s)}", "LCASE(t2.s)"},
    {"{fn LENGTH(t3.s)}", "LENGTH(RTRIM(t3.s))"},
    {"{fn SUBSTRING(t4.s, 1, 3)}", "SUBSTRING(t4.s, 1, 3)"},
    {"{fn CONCAT(t5.s, 'x')}", "CONCAT(t5.s, 'x')"},
    {"{fn LTRIM(t1.s)}", "LTRIM(t1.s)"},
    {"{fn RTRIM(t2.s)}", "RTRIM(t2.s)"},
    {"{fn ABS(t3.v)}", "ABS(t3.v)"},
    {"{fn MOD(t4.v, 7)}", "t4.v % 7"},
    {"{fn ROUND(t5.x, 1)}", "ROUND(t5.x, 1)"},
    {"{fn FLOOR(t1.x)}", "FLOOR(t1.x)"},
    {"{fn CEILING(t2.x)}", "CEILING(t2.x)"},
    {"{fn YEAR(t3.d)}", "YEAR(t3.d)"},
    {"{fn MONTH(t4.d)}", "MONTH(t4.d)"},
    {"{fn DAYOFMONTH(t5.d)}", "DAYOFMONTH(t5.d)"},
    {"{fn LOCATE('e', t1.s)}", "LOCATE('e', t1.s)"},
    {"{fn SIGN(t2.v)}", "SIGN(t2.v)"},
    {"{fn SQRT(t3.x)}", "SQRT(t3.x)"},
    {"{fn QUARTER(t4.d)}", "QUARTER(t4.d)"},
    {"{fn IFNULL(t5.s, 'none')}", "IFNULL(t5.s, 'none')"},
};

const char* const COLUMN_ITEMS[] = {"t1.id", "t2.v", "t3.x", "t4.s", "t5.d",
                                    "t1.v",  "t2.s", "t3.d", "t4.x", "t5.v"};

// Eight per table ("#" is its name), true on every row; the same text on
// both roads.
const char* const PREDICATES[] = {"#.id >= 1",     "#.id <= 100",   "#.v > 0",
                                  "#.x >= 0",      "#.s IS NOT NULL", "#.s LIKE 'n%'",
                                  "#.v BETWEEN 1 AND 1000", "NOT (#.x < 0)"};

// The query as the application writes it (in_isOdbc) or in the server's
// dialect.
std::string Query(bool in_isOdbc)
{
    std::string text = "SELECT ";
    for (const Item& item : FUNCTION_ITEMS)
    {
        text += std::string(in_isOdbc ? item.m_odbc : item.m_native) + ", ";
    }
    for (const char* item : COLUMN_ITEMS)
    {
        text += std::string(item) + (item == COLUMN_ITEMS[9] ? " FROM t1" : ", ");
    }
    for (int table = 2; table <= TABLES; ++table)
    {
        const std::string name = "t" + std::to_string(table);
        text += " INNER JOIN " + name + " ON t" + std::to_string(table - 1) + ".id = " + name + ".id";
    }
    const char* separator = " WHERE ";
    for (int table = 1; table <= TABLES; ++table)
    {
        for (const char* predicate : PREDICATES)
        {
            std::string condition = predicate;
            condition.replace(condition.find('#'), 1, "t" + std::to_string(table));
            text += separator + condition;
            separator = " AND ";
        }
    }
    return text;
}

// The test server with the five tables, once for the whole run;
// odbcinst.ini and the driver's configuration in a temporary directory.
struct ServerFixture
{
    ServerFixture() : port(server.Start()), files("ferrow-bench-translation-")
    {
        FerrowBench::PlainClient plain(port);
        for (int table = 1; table <= TABLES; ++table)
        {
            const std::string name = "t" + std::to_string(table);
            plain.Run("CREATE TABLE " + name + " (id INT, v INT, x DOUBLE, s STRING, d DATE)");
            plain.Run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(ROWS) + ") INSERT INTO " + name + " SELECT i, i * " + std::to_string(table) +
                      ", i * 0.5, 'name ' || i, date('2020-01-01', '+' || i || ' days') FROM n");
        }
        FerrowBench::UseProductConfiguration(files);
    }

    static ServerFixture& Get()
    {
        static ServerFixture fixture;
        return fixture;
    }

    FerrowTestServer::HS2Server server;
    int port;
    FerrowTest::TempDirectory files;
};

using FerrowBench::Check;

// One application connection with its statement and a character buffer
// bound to each column.
struct Application : FerrowBench::ProductConnection
{
    explicit Application(bool in_isNative) : ProductConnection(RoadSettings(in_isNative))
    {
        const size_t columns = sizeof(FUNCTION_ITEMS) / sizeof(FUNCTION_ITEMS[0]) +
                               sizeof(COLUMN_ITEMS) / sizeof(COLUMN_ITEMS[0]);
        cells.resize(columns * CELL_BYTES);
        indicators.resize(columns);
        for (size_t column = 0; column < columns; ++column)
        {
            Check(SQLBindCol(statement, static_cast<SQLUSMALLINT>(column + 1), SQL_C_CHAR, &cells[column * CELL_BYTES],
                             CELL_BYTES, &indicators[column]),
                  SQL_HANDLE_STMT, statement, "SQLBindCol");
        }
    }

    // Runs the query and reads every row; the count of rows.
    int ReadAll(const std::string& in_query)
    {
        Check(SQLExecDirect(statement, (SQLCHAR*)in_query.c_str(), SQL_NTS), SQL_HANDLE_STMT, statement,
              "SQLExecDirect");
        int rows = 0;
        for (;;)
        {
            const SQLRETURN result = SQLFetch(statement);
            if (SQL_NO_DATA == result)
            {
                break;
            }
            Check(result, SQL_HANDLE_STMT, statement, "SQLFetch");
            ++rows;
        }
        SQLCloseCursor(statement);
        return rows;
    }

    std::vector<char> cells;
    std::vector<SQLLEN> indicators;

private:
    // The connection string of one road. The library reads its
    // configuration when it is loaded, and the in-process fixture may have
    // pointed it at its own since the server fixture was made.
    static std::string RoadSettings(bool in_isNative)
    {
        ServerFixture& fixture = ServerFixture::Get();
        setenv("TAVROFERROWINI", (fixture.files / "tavro.ferrowodbc.ini").c_str(), 1);
        return "Host=127.0.0.1;Port=" + std::to_string(fixture.port) +
               ";AuthMech=0;ThriftTransport=0;UseNativeQuery=" + (in_isNative ? "1" : "0");
    }
};

void RunThroughUnixOdbc(benchmark::State& state, bool in_isNative)
{
    try
    {
        Application application(in_isNative);
        const std::string query = Query(!in_isNative);
        for (auto _ : state)
        {
            const int rows = application.ReadAll(query);
            if (ROWS != rows)
            {
                state.SkipWithError(("read " + std::to_string(rows) + " rows").c_str());
                return;
            }
        }
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ROWS);
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

// Every server table has the columns of the query's tables.
class TableClient : public FerrowTest::ScriptedClient
{
public:
    using ScriptedClient::ScriptedClient;

    void GetTableSchema(Tavro::DSI::DSIResultSetColumns& out_columns, const tavro_wstring&, const std::string&,
                        const tavro_wstring&, const tavro_wstring&, Tavro::Drune::DruneColumnRemarkMap*) override
    {
        const struct
        {
            const char* m_name;
            int16_t m_sqlType;
        } columns[] = {{"id", SQL_INTEGER}, {"v", SQL_INTEGER}, {"x", SQL_DOUBLE}, {"s", SQL_VARCHAR},
                       {"d", SQL_TYPE_DATE}};
        for (const auto& column : columns)
        {
            AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
            metadata->m_name = tavro_wstring(column.m_name);
            out_columns.AddColumn(AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIResultSetColumn(
                Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                    ->CreateNewSqlTypeMetadata(column.m_sqlType),
                std::move(metadata))));
        }
    }
};

// The product's configuration file for the library in this process, in
// force while the engine fixture lives.
struct ConfigurationScope
{
    ConfigurationScope() { m_configuration.SetUp(); }
    ~ConfigurationScope() { m_configuration.TearDown(); }

    FerrowTest::ProductConfiguration m_configuration;
};

// The typed-data singletons, the product's configuration and a statement
// over the scripted client in this process, made once.
struct EngineFixture
{
    EngineFixture()
        : m_driver(tavro_wstring("Tavro"), tavro_wstring("Tavro Ferrow ODBC Driver")),
          m_environment(m_driver.CreateEnvironment()),
          m_log(Tavro::Support::LOG_OFF),
          m_connection(m_environment.Get(), m_script),
          m_statement(m_connection, m_log)
    {
        // The engine's statement context reaches the memory manager, which
        // reads the driver's settings; CAST and CONVERT read type names
        // through results whose conversions may warn.
        Tavro::DSI::DSIDriverSingleton::SetInstance(&m_driver, static_cast<uint64_t>(getpid()));
        m_connection.RegisterWarningListener(&m_listener);
        m_statement.RegisterWarningListener(&m_listener);
        Tavro::Drune::DruneSettings& settings = m_connection.GetSettings();
        settings.m_sparkMajorVersion = 3;
        settings.m_sparkMinorVersion = 3;
        settings.m_isSpark2OrLater = true;
        settings.m_isSpark22OrLater = true;
        settings.m_isSpark3OrLater = true;
        settings.m_isSparkLaterThan300 = true;
        settings.m_isServerSupportsCatalogs = true;
    }

    ~EngineFixture() { Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0); }

    EngineFixture(const EngineFixture&) = delete;
    EngineFixture& operator=(const EngineFixture&) = delete;

    static EngineFixture& Get()
    {
        static EngineFixture fixture;
        return fixture;
    }

    FerrowTest::TypedDataSingletons m_singletons;
    ConfigurationScope m_configuration;
    Tavro::Drune::DruneDriver m_driver;
    AutoPtr<Tavro::DSI::IEnvironment> m_environment;
    FerrowTest::ClientScript m_script;
    FerrowTest::FakeLogger m_log;
    FerrowTest::QuietWarningListener m_listener;
    FerrowTest::ConnectionWithClient<TableClient, FerrowTest::ClientScript> m_connection;
    FerrowTest::LoggedStatement m_statement;
};

void PrepareInProcess(benchmark::State& state, bool in_isNative)
{
    EngineFixture& fixture = EngineFixture::Get();
    fixture.m_connection.GetSettings().m_useNativeQuery = in_isNative;
    const std::string query = Query(true);
    const tavro_wstring text(query.data(), static_cast<int32_t>(query.size()), Tavro::Support::ENC_UTF_8);
    for (auto _ : state)
    {
        Tavro::Drune::DruneDataEngine engine(fixture.m_statement, fixture.m_connection.GetSettings(),
                                             *fixture.m_connection.GetCurrentDatabaseManager());
        AutoPtr<Tavro::DSI::IQueryExecutor> executor = engine.Prepare(text);
        benchmark::DoNotOptimize(executor.Get());
    }
    // A fallback to the text as written would measure the wrong road.
    Tavro::Drune::DruneDataEngine engine(fixture.m_statement, fixture.m_connection.GetSettings(),
                                         *fixture.m_connection.GetCurrentDatabaseManager());
    AutoPtr<Tavro::DSI::IQueryExecutor> executor = engine.Prepare(text);
    const std::string& sent = dynamic_cast<Tavro::Drune::DruneQueryExecutor&>(*executor).GetStatementString();
    // Only the generator names the result columns so.
    if (in_isNative == (std::string::npos != sent.find(" AS C_455850525f31")))
    {
        state.SkipWithError(("not the road measured: " + sent.substr(0, 80)).c_str());
    }
}

const int registered = [] {
    const auto driverManager = FerrowBench::RegisterWithReference(
        "TranslationBIQueryExecDirectAndFetch", [](benchmark::State& state) { RunThroughUnixOdbc(state, false); },
        "native equivalent, UseNativeQuery=1", [](benchmark::State& state) { RunThroughUnixOdbc(state, true); });
    for (benchmark::internal::Benchmark* benchmark : {driverManager.first, driverManager.second})
    {
        benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    const auto inProcess = FerrowBench::RegisterWithReference(
        "TranslationBIQueryPrepare", [](benchmark::State& state) { PrepareInProcess(state, false); },
        "native road", [](benchmark::State& state) { PrepareInProcess(state, true); });
    for (benchmark::internal::Benchmark* benchmark : {inProcess.first, inProcess.second})
    {
        benchmark->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

} // namespace
