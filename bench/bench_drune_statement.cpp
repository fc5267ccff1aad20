// Making and destroying a product statement (no client, no data engine)
// beside a bare DSI statement on the same connection: the product adds its
// borrowed references and entry log lines only. Target: within 1.5x.
#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneDriver.h"

#include "DSI/DSIStatement.h"
#include "DSI/IDataEngine.h"
#include "DSI/IEnvironment.h"

#include "bench_reference.h"

#include <benchmark/benchmark.h>

namespace {

using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

class BareStatement : public Tavro::DSI::DSIStatement
{
public:
    explicit BareStatement(Tavro::DSI::IConnection* in_connection) : DSIStatement(in_connection, true) {}
    AutoPtr<Tavro::DSI::IDataEngine> CreateDataEngine() override { return AutoPtr<Tavro::DSI::IDataEngine>(); }
};

struct Product
{
    Product()
        : m_driver(tavro_wstring("Tavro"), tavro_wstring("Tavro Ferrow ODBC Driver")),
          m_environment(m_driver.CreateEnvironment()), m_connection(m_environment->CreateConnection())
    {
    }

    Tavro::Drune::DruneDriver m_driver;
    AutoPtr<Tavro::DSI::IEnvironment> m_environment;
    AutoPtr<Tavro::DSI::IConnection> m_connection;
};

void MakeDruneStatement(benchmark::State& state)
{
    Product product;
    for (auto _ : state)
    {
        AutoPtr<Tavro::DSI::IStatement> statement = product.m_connection->CreateStatement();
        benchmark::DoNotOptimize(statement.Get());
    }
}

void MakeBareStatement(benchmark::State& state)
{
    Product product;
    for (auto _ : state)
    {
        AutoPtr<Tavro::DSI::IStatement> statement(new BareStatement(product.m_connection.Get()));
        benchmark::DoNotOptimize(statement.Get());
    }
}

const int registered = (FerrowBench::RegisterWithReference("DruneStatementCreateDestroy", &MakeDruneStatement,
                                                           "bare DSIStatement", &MakeBareStatement),
                        0);

} // namespace
