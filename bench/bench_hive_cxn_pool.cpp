// An uncontended get and release of a pooled connection beside the same
// list work done by hand: a CriticalSection lock around a vector pop, then
// around a push. The pool adds its wrapper and the wrapper's copy of the
// server's host. Target: within 2x.
#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneDriver.h"
#include "driver/HiveClient/DruneHiveCxnFactory.h"
#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"

#include "DSI/IEnvironment.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Security/KerberosInterfaces.h"

#include "bench_no_credentials.h"
#include "bench_reference.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace {

using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;
namespace cli = apache::hive::service::cli::thrift;

// A connection that is never called.
class IdleCxn : public Tavro::Drune::DruneTCLIServiceIf
{
public:
    using DruneTCLIServiceIf::DruneTCLIServiceIf;
// Each entry of the .def list expands to an override with an empty body, so a call added to the
// list needs no edit here. The entry's logsHandle argument goes unused, and a response passed in
// comes back as it was.
#define DRUNE_TCLI_CALL(name, logsHandle) \
    void name(cli::T##name##Resp&, const cli::T##name##Req&) override {}
#include "driver/HiveClient/DruneTCLIServiceCalls.def"
#undef DRUNE_TCLI_CALL
};

class IdleCxnFactory : public Tavro::Drune::DruneHiveCxnFactory
{
public:
    using DruneHiveCxnFactory::DruneHiveCxnFactory;
    Tavro::Drune::DruneTCLIServiceIf* CreateHS2Cxn(bool) override { return new IdleCxn(GetLog()); }
};

void PoolGetAndRelease(benchmark::State& state)
{
    Tavro::Drune::DruneDriver driver(tavro_wstring("Tavro"), tavro_wstring("Tavro Ferrow ODBC Driver"));
    // Driver, environment, connection, credentials and pool are declared in the order they depend
    // on each other. Destruction runs backwards, so the pool ends while the settings, log and
    // credentials it was given still exist.
    AutoPtr<Tavro::DSI::IEnvironment> environment = driver.CreateEnvironment();
    AutoPtr<Tavro::DSI::IConnection> holder = environment->CreateConnection();
    auto& connection = dynamic_cast<Tavro::Drune::DruneConnection&>(*holder);
    Tavro::Drune::DruneSettings& settings = connection.GetSettings();
    settings.m_host = "spark.example.com";
    Tavro::Support::ILogger& log = *connection.GetLog();
    FerrowBench::NoCredentials credentials;
    Tavro::Drune::DruneCurrentDatabaseManager& database = *connection.GetCurrentDatabaseManager();
    Tavro::Drune::DruneHiveCxnPool pool(
        settings, log, credentials, database,
        AutoPtr<Tavro::Drune::DruneHiveCxnFactory>(new IdleCxnFactory(settings, log, credentials, database)));
    // Fills the pool before the timing starts: the returned wrapper is a temporary that dies at
    // the end of this statement and gives its connection back. Without this line the first timed
    // pass would also pay for creating a connection.
    pool.GetHS2Cxn();
    for (auto _ : state)
    {
        // The wrapper is scoped to the loop body, so its release is timed together with the get.
        AutoPtr<Tavro::Drune::DruneHiveCxnPool::HS2CxnWrapper> cxn = pool.GetHS2Cxn();
        benchmark::DoNotOptimize(cxn.Get());
    }
}

void LockedVectorPopAndPush(benchmark::State& state)
{
    Tavro::Support::CriticalSection lock;
    std::vector<void*> idle;
    // Any non-null address will do as the element, since it is moved in and out but never
    // dereferenced.
    idle.push_back(&lock);
    for (auto _ : state)
    {
        void* taken = nullptr;
        {
            // Two separate scopes take the lock twice per pass, once for the get and once for the
            // release.
            Tavro::Support::CriticalSectionLock held(lock);
            // back() needs a non-empty vector. That holds because each pass pushes back the one
            // element it popped, which also keeps the capacity, so the push does not allocate.
            taken = idle.back();
            idle.pop_back();
        }
        benchmark::DoNotOptimize(taken);
        {
            Tavro::Support::CriticalSectionLock held(lock);
            idle.push_back(taken);
        }
    }
}

// The comma expression registers the pair during static initialization, before main runs, and then
// yields 0 just to give the constant a value.
const int registered = (FerrowBench::RegisterWithReference("HiveCxnPoolGetAndRelease", &PoolGetAndRelease,
                                                           "CriticalSection and vector", &LockedVectorPopAndPush),
                        0);

} // namespace
