// The product's reading of one connect's settings (every key read,
// reconciled and stored; the connect call itself ends at once, as this build
// makes no backend client) over a 150-key connection string, beside parsing
// that string, which every connect does first. Target: within 5x, with no
// file read per key.
#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneDriver.h"

#include "DSI/IEnvironment.h"
#include "Support/ConnectionSettingParser.h"
#include "Support/Exceptions/ErrorException.h"

#include "bench_reference.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using Tavro::Support::AutoPtr;
using Tavro::Support::ConnectionSettingMap;
using Tavro::Support::tavro_wstring;

// Keys the connect reads, then filler keys no reader knows, up to 150.
tavro_wstring ConnectionString()
{
    std::string text = "Host=127.0.0.1;Port=1;AuthMech=3;UID=bench;PWD=secret;ThriftTransport=2;SSL=0;"
                       "HTTPPath=cliservice;DecimalColumnScale=12;BinaryColumnLength=4096;MaxNumIdleCxns=3;"
                       "SocketTimeout=30;ConnectionTestTimeout=0;EnableArrow=1;MaxBytesPerFetchRequest=1048576;"
                       "Schema=Sales;UseNativeQuery=1;FastSQLPrepare=1;RowsFetchedPerBlock=5000;"
                       "NonRowcountQueryPrefixes=SHOW,DESCRIBE;SSP_spark.sql.shuffle.partitions=8;"
                       "http.header.X-Bench=1;";
    for (int i = 22; i < 150; ++i)
    {
        text += "Setting" + std::to_string(i) + "=value " + std::to_string(i) + ";";
    }
    return tavro_wstring(text);
}

struct Product
{
    Product()
        : m_driver(tavro_wstring("Tavro"), tavro_wstring("Tavro Ferrow ODBC Driver")),
          m_environment(m_driver.CreateEnvironment()), m_connection(m_environment->CreateConnection())
    {
        ConnectionSettingMap raw;
        Tavro::Support::ConnectionSettingParser::ParseConnectionString(ConnectionString(), m_settings, raw);
    }

    Tavro::Drune::DruneDriver m_driver;
    AutoPtr<Tavro::DSI::IEnvironment> m_environment;
    AutoPtr<Tavro::DSI::IConnection> m_connection;
    ConnectionSettingMap m_settings;
};

void ReadConnectSettings(benchmark::State& state)
{
    Product product;
    Tavro::Drune::DruneConnection& connection = dynamic_cast<Tavro::Drune::DruneConnection&>(*product.m_connection);
    for (auto _ : state)
    {
        try
        {
            connection.HandleConnect(product.m_settings);
        }
        catch (const Tavro::Support::ErrorException&)
        {
            // The connect call that would follow is not part of this build.
        }
        benchmark::DoNotOptimize(connection.GetSettings().m_authMech);
        connection.Disconnect();
    }
}

void ParseConnectionString(benchmark::State& state)
{
    const tavro_wstring text = ConnectionString();
    for (auto _ : state)
    {
        ConnectionSettingMap values;
        ConnectionSettingMap raw;
        Tavro::Support::ConnectionSettingParser::ParseConnectionString(text, values, raw);
        benchmark::DoNotOptimize(values.size());
    }
}

const int registered = (FerrowBench::RegisterWithReference("DruneConnectSettings/150keys", &ReadConnectSettings,
                                                           "ConnectionSettingParser", &ParseConnectionString),
                        0);

} // namespace
