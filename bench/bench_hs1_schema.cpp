// The HiveServer1 client's result columns and function list: the columns of
// a 200-field Hive schema typed from their Hive type names, beside the same
// 200 entries built directly from known SQL types (target: within 1.5x);
// and a copy of the kept function list through GetFunctions, beside a copy
// of the vector itself (target: within 1.2x).
#include "bench_no_credentials.h"
#include "bench_reference.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneDriver.h"
#include "driver/HiveClient/DruneHS1AutoQueryExecutionContext.h"
#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "driver/HiveClient/DruneThriftHiveClient.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/IEnvironment.h"
#include "Support/AutoPtr.h"

#include "QuietWarningListener.h"
#include "typed_data_singletons.h"

#include <thrift-generated/ThriftHive.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace Tavro::Drune;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

const int FIELDS = 200;
const int FUNCTIONS = 300;

// Pairs one type in both forms: CreateSelectColumns is given the Hive name and has to map it,
// while BuildColumnsDirectly starts from the SQL type.
struct FieldType
{
    const char* hiveName;
    int16_t sqlType;
};

// Types whose columns CreateResultSetBasicColumn builds as the type name does.
const FieldType FIELD_TYPES[] = {{"int", SQL_INTEGER},     {"bigint", SQL_BIGINT},   {"double", SQL_DOUBLE},
                                 {"boolean", SQL_BIT},     {"smallint", SQL_SMALLINT}, {"float", SQL_REAL},
                                 {"tinyint", SQL_TINYINT}, {"date", SQL_TYPE_DATE}};

// A product connection's settings and log, and a client over a pool that
// never connects.
class ClientFixture
{
public:
    // Members are initialized in the order of their declaration, and each initializer uses the
    // ones before it. The reference cast throws std::bad_cast if the environment creates some
    // other connection class.
    ClientFixture()
        : m_driver(tavro_wstring("Tavro"), tavro_wstring("Tavro Ferrow ODBC Driver")),
          m_environment(m_driver.CreateEnvironment()),
          m_holder(m_environment->CreateConnection()),
          m_connection(dynamic_cast<DruneConnection&>(*m_holder)),
          m_pool(m_connection.GetSettings(), *m_connection.GetLog(), m_credentials,
                 *m_connection.GetCurrentDatabaseManager())
    {
    }

    DruneSettings& Settings() { return m_connection.GetSettings(); }
    Tavro::Support::ILogger& Log() { return *m_connection.GetLog(); }
    DruneHiveCxnPool& Pool() { return m_pool; }

private:
    // First member, so the typed-data singletons are there before the driver is built and outlast
    // everything else in the fixture.
    FerrowTest::TypedDataSingletons m_singletons;
    DruneDriver m_driver;
    AutoPtr<Tavro::DSI::IEnvironment> m_environment;
    AutoPtr<Tavro::DSI::IConnection> m_holder;
    // Refers to the object owned by m_holder and so has to be declared after it.
    DruneConnection& m_connection;
    FerrowBench::NoCredentials m_credentials;
    // Last member, so it is destroyed first, while the settings, log and credentials passed to it
    // are still alive.
    DruneHiveCxnPool m_pool;
};

// Gives names of equal length, such as col_007 and col_199, which fit the 16-byte buffer with
// their terminating zero.
std::string FieldName(int in_index)
{
    char name[16];
    std::snprintf(name, sizeof(name), "col_%03d", in_index);
    return name;
}

const FieldType& TypeOf(int in_index)
{
    // Cycles through the table: with its 8 entries, index 0 is int, 9 is bigint and 199 is date,
    // so 200 fields hold 25 of each type. The count comes from the array, so a new entry is picked
    // up here by itself.
    return FIELD_TYPES[static_cast<size_t>(in_index) % (sizeof(FIELD_TYPES) / sizeof(FIELD_TYPES[0]))];
}

void CreateSelectColumns(benchmark::State& state)
{
    ClientFixture fixture;
    FerrowTest::QuietWarningListener listener;
    DruneThriftHiveClient client(fixture.Log(), fixture.Settings(), listener, nullptr, fixture.Pool());
    std::atomic<bool> cancel{false};
    AutoPtr<DruneQueryExecutionContext> context(
        client.CreateQueryExecutionContext("SELECT", cancel, false, nullptr, nullptr, nullptr));
    // m_hiveSchema is reached through the HiveServer1 context class. The cast throws if the client
    // made a context of another kind, rather than letting the benchmark run on a wrong object.
    auto& hs1 = dynamic_cast<DruneHS1AutoQueryExecutionContext&>(*context);
    // The schema is filled in by hand before the loop, so no statement is executed and only the
    // typing of the columns is timed.
    hs1.m_hiveSchema.Attach(new Apache::Hadoop::Hive::Schema());
    for (int i = 0; i < FIELDS; ++i)
    {
        Apache::Hadoop::Hive::FieldSchema field;
        field.name = FieldName(i);
        field.type = TypeOf(i).hiveName;
        hs1.m_hiveSchema->fieldSchemas.push_back(field);
    }
    for (auto _ : state)
    {
        // A new list per pass keeps columns from piling up. Its destruction falls inside the
        // timing, as it does in BuildColumnsDirectly.
        Tavro::DSI::DSIResultSetColumns columns(true);
        client.CreateSelectColumns(hs1, columns);
        benchmark::DoNotOptimize(columns.GetColumnCount());
    }
    state.SetItemsProcessed(state.iterations() * FIELDS);
}

void BuildColumnsDirectly(benchmark::State& state)
{
    ClientFixture fixture;
    std::vector<std::string> names;
    for (int i = 0; i < FIELDS; ++i)
    {
        // The narrow names are made before the timing, but their conversion to tavro_wstring stays
        // inside the loop, where it is part of the cost of building a column.
        names.push_back(FieldName(i));
    }
    const DruneColumnNames labels("SPARK", "ResultSetSchema", "ResultSetTable");
    for (auto _ : state)
    {
        Tavro::DSI::DSIResultSetColumns columns(true);
        for (int i = 0; i < FIELDS; ++i)
        {
            // Detach takes the column out of the temporary AutoPtr, which would otherwise delete
            // it at the end of the statement while the list still pointed to it.
            columns.AddColumn(DruneHiveResultSetUtilities::CreateResultSetBasicColumn(
                                  labels, tavro_wstring(names[static_cast<size_t>(i)]), TypeOf(i).sqlType,
                                  fixture.Settings())
                                  .Detach());
        }
        benchmark::DoNotOptimize(columns.GetColumnCount());
    }
    state.SetItemsProcessed(state.iterations() * FIELDS);
}

// A client whose function list was read before.
class KeptFunctionsClient : public DruneThriftHiveClient
{
public:
    using DruneThriftHiveClient::DruneThriftHiveClient;

    // Sets the names and the loaded flag together, since GetFunctions serves the kept list only
    // when the flag says it was read. The argument is moved in, so a temporary is not copied.
    void Keep(std::vector<std::string> in_names)
    {
        m_functionNames = std::move(in_names);
        m_areFunctionNamesLoaded = true;
    }
};

std::vector<std::string> FunctionNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < FUNCTIONS; ++i)
    {
        char name[24];
        std::snprintf(name, sizeof(name), "function_%03d", i);
        names.push_back(name);
    }
    return names;
}

void GetKeptFunctions(benchmark::State& state)
{
    ClientFixture fixture;
    FerrowTest::QuietWarningListener listener;
    KeptFunctionsClient client(fixture.Log(), fixture.Settings(), listener, nullptr, fixture.Pool());
    client.Keep(FunctionNames());
    for (auto _ : state)
    {
        // The copy is built and destroyed within the pass, just as in CopyVector, so what differs
        // is only the way through GetFunctions.
        std::vector<std::string> copy = client.GetFunctions();
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * FUNCTIONS);
}

void CopyVector(benchmark::State& state)
{
    const std::vector<std::string> names = FunctionNames();
    for (auto _ : state)
    {
        // The source is a const, named vector, so this is a full copy of 300 strings and not a
        // move.
        std::vector<std::string> copy = names;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * FUNCTIONS);
}

// The comma operators run both registrations from left to right during static initialization; the
// final 0 is only the value of the constant.
const int registered =
    (FerrowBench::RegisterWithReference("HS1CreateSelectColumns200Fields", &CreateSelectColumns,
                                        "DSIResultSetColumns entries built directly", &BuildColumnsDirectly),
     FerrowBench::RegisterWithReference("HS1GetFunctionsKeptList", &GetKeptFunctions, "vector copy", &CopyVector), 0);

} // namespace
