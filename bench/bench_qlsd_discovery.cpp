// A status document of 100 services, read by the QLSD client into its
// servers, beside RapidJSON's in-place parse of the same bytes (the part of
// the work that is the JSON reader's). Target: within 2x.
#include "bench_reference.h"

#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneQLSDClient.h"

#include "Support/CriticalSection.h"
#include "FakeLogger.h"
#include "Support/ILogger.h"

#include <rapidjson/document.h>

#include <string>

namespace {

// Builds one JSON text and times two readers of it, the discovery client and a bare RapidJSON
// parse. The text is made on the first call and then shared. Each iteration copies it into a
// string of its own, because an in-place parse overwrites its input, and that copy is timed on
// both sides.
const std::string& StatusDocument()
{
    static const std::string document = [] {
        std::string text = "{\"version\":\"1\",\"services\":[";
        for (int i = 0; i < 100; ++i)
        {
            text += std::string(0 == i ? "" : ",") + "{\"name\":\"hs2-" + std::to_string(i) +
                    "\",\"connection_host\":\"hs2-" + std::to_string(i) +
                    ".cluster.example\",\"connection_address\":\"10.0." + std::to_string(i / 250) + "." +
                    std::to_string(i % 250) + "\",\"port\":" + std::to_string(10000 + i) + ",\"status\":" +
                    (0 == i % 10 ? "0" : "1") + ",\"role\":\"thrift\"}";
        }
        return text + "]}";
    }();
    return document;
}

void ReadByTheQlsdClient(benchmark::State& io_state)
{
    // Declared before the settings, which take their addresses, so that they are destroyed after
    // them.
    Tavro::Support::CriticalSection fetch;
    Tavro::Support::CriticalSection emulation;
    Tavro::Support::CriticalSection cloudFetch;
    Tavro::Drune::DruneSettings settings(&fetch, &emulation, &cloudFetch);
    // Below debug level, as a connection logs by default.
    FerrowTest::FakeLogger log(Tavro::Support::LOG_INFO);
    Tavro::Drune::DruneQLSDClient client(settings, log);
    std::string errors;
    for (auto _ : io_state)
    {
        std::string body = StatusDocument();
        Tavro::Support::AutoVector<Tavro::Drune::DruneServerCxnInfo> servers;
        client.AddServersFromStatusDocument(body, "status.example:8080", servers, errors);
        benchmark::DoNotOptimize(servers.size());
    }
}

void ParsedByRapidJson(benchmark::State& io_state)
{
    for (auto _ : io_state)
    {
        // Must outlive the document, whose strings point into this buffer after the parse.
        std::string body = StatusDocument();
        rapidjson::Document document;
        document.ParseInsitu(&body[0]);
        benchmark::DoNotOptimize(document["services"].Size());
    }
}

// The comma expression drops the returned pair and yields 0; the initializer exists to register
// both benchmarks before main runs.
const int registered = (FerrowBench::RegisterWithReference("QLSDStatusDocument100Services", &ReadByTheQlsdClient,
                                                           "RapidJSON ParseInsitu", &ParsedByRapidJson),
                        0);

} // namespace
