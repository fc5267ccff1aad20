// A backend client for tests and benchmarks of the code that only fetches
// through it: every other operation does nothing or answers empty.
#pragma once

#include "driver/HiveClient/IDruneHiveClient.h"

#include "Support/Exceptions/InternalErrors.h"

#include <atomic>
#include <string>

namespace DriverTest
{

// A subclass implements FetchNext and ThrowOnFetchFailure. No settings and
// no connection pool.
class FetchingClient : public Tavro::Drune::IDruneHiveClient
{
public:
    // Both listeners default to null, so a subclass such as ScriptedClient needs to pass only its
    // logger.
    explicit FetchingClient(Tavro::Support::ILogger* in_log,
                            Tavro::Support::IWarningListener* in_listener = nullptr,
                            Tavro::Support::IWarningListener* in_retrieverListener = nullptr)
        : IDruneHiveClient(in_log, nullptr, in_listener, in_retrieverListener, nullptr)
    {
    }

    // Wakes nothing: a FetchNext that blocks in a subclass is not ended by this call, so the fetch
    // thread tests cancel through the atomic flag given to the execution context.
    void AsyncCancelQuery(Tavro::Drune::DruneQueryExecutionContext&) override {}
    void Connect() override {}
    Tavro::Drune::DruneQueryExecutionContext* CreateQueryExecutionContext(const std::string&,
                                                                          const std::atomic<bool>&, bool,
                                                                          const Tavro::Drune::DruneStatement*,
                                                                          Tavro::Drune::_DruneResultSetSchema*,
                                                                          const std::string*) override
    {
        // A test builds its execution context itself, as FetchThreadRun does with
        // TestExecutionContext; one asked for here would be null.
        return nullptr;
    }
    // Leaves the context as it was, so whatever state a fetch reads from it has to be set
    // beforehand.
    void Execute(Tavro::Drune::DruneQueryExecutionContext&) override {}
    Tavro::DSI::IColumns* GetResultSetSchema(Tavro::Drune::DruneQueryExecutionContext&) override { return nullptr; }
    bool GetResultSetSchemaWithLimitZeroQuery(Tavro::Drune::DruneQueryExecutionContext&) override { return false; }
    std::string GetServerName() override { return std::string(); }
    std::string GetServerVersion() override { return std::string(); }
    void TestConnection() override {}
    // Returns normally and leaves the exception untouched, so to a caller each reconnect looks
    // like a success; the subclass's FetchNext answers decide whether a failure persists.
    void Reconnect(apache::thrift::transport::TTransportException&, bool) override {}
    std::string GetServerSideProperty(const std::string&) override { return std::string(); }
    // Belongs with the empty ParseCurrentRow below: a subclass that answers true here has to
    // override that one too, or its rows stay unparsed.
    bool IsRowParsingRequired() override { return false; }
    bool IsNullCellInfosRequired() override { return false; }
    void ParseCurrentRow(Tavro::Drune::DruneQueryExecutionContext&) override {}
#include "driver/HiveClient/DruneHiveClientOperationsNotBuilt.inc"
};

} // namespace DriverTest
