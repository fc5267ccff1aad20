// The cost of logging to the driver log. Targets: a suppressed call under
// 10 ns (one comparison, nothing formatted) and an enabled line under 5 µs.
//
// References in the same run: a call through a function pointer that only
// compares a level (what a suppressed call cannot beat), and the same line
// written with fprintf and fflush to a file of its own (what writing a line
// costs without the logger's time stamp, locking and size check).
#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include "DSI/DSIFileLogger.h"
#include "Support/ILogger.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Tavro::DSI;
using namespace Tavro::Support;

namespace {

// Rotation keeps the files small while the benchmark runs for millions of
// lines.
const uint64_t MAX_FILE_SIZE = 8 * 1024 * 1024;

class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ferrow-bench-log-XXXXXX";
        if (nullptr != mkdtemp(&pattern[0]))
        {
            m_path = pattern;
        }
    }

    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    std::string File(const char* in_name) const { return m_path + "/" + in_name; }

private:
    std::string m_path;
};

void BM_SuppressedLogCall(benchmark::State& io_state)
{
    ScratchDirectory directory;
    DSIFileLogger logger(tavro_wstring(directory.File("driver.log")), LOG_ERROR, "", MAX_FILE_SIZE, 2);
    // Read through a volatile so that the call stays virtual, as it is for
    // every caller holding an ILogger.
    ILogger* volatile opaque = &logger;
    ILogger* log = opaque;
    int row = 0;
    for (auto _ : io_state)
    {
        log->LogDebug("Tavro::DSI", "DSIStatement", "Fetch", "row %d of %s", ++row, "result");
    }
}

LogLevel g_referenceLevel = LOG_ERROR;

__attribute__((noinline)) void ReferenceSuppressed(const char*, const char*, const char*, const char*, ...)
{
    if (g_referenceLevel < LOG_DEBUG)
    {
        return;
    }
    std::abort();
}

void BM_ReferenceLevelCheck(benchmark::State& io_state)
{
    void (*volatile opaque)(const char*, const char*, const char*, const char*, ...) = &ReferenceSuppressed;
    void (*call)(const char*, const char*, const char*, const char*, ...) = opaque;
    int row = 0;
    for (auto _ : io_state)
    {
        call("Tavro::DSI", "DSIStatement", "Fetch", "row %d of %s", ++row, "result");
    }
}

void BM_EnabledLogLine(benchmark::State& io_state)
{
    ScratchDirectory directory;
    DSIFileLogger logger(tavro_wstring(directory.File("driver.log")), LOG_INFO, "", MAX_FILE_SIZE, 2);
    ILogger* log = &logger;
    int row = 0;
    for (auto _ : io_state)
    {
        log->LogInfo("Tavro::DSI", "DSIStatement", "Fetch", "row %d of %s", ++row, "result");
    }
}

void BM_ReferenceFprintfLine(benchmark::State& io_state)
{
    ScratchDirectory directory;
    FILE* file = std::fopen(directory.File("plain.log").c_str(), "w");
    if (nullptr == file)
    {
        io_state.SkipWithError("cannot open the reference file");
        return;
    }
    int row = 0;
    for (auto _ : io_state)
    {
        std::fprintf(file, "Dec 16 16:30:04.123 INFO  140735 Tavro::DSI::DSIStatement::Fetch: row %d of %s\n", ++row,
                     "result");
        std::fflush(file);
        if (std::ftell(file) >= static_cast<long>(MAX_FILE_SIZE))
        {
            std::rewind(file);
        }
    }
    std::fclose(file);
}

int RegisterAll()
{
    FerrowBench::RegisterWithReference("SuppressedLogCall", &BM_SuppressedLogCall,
                                       "indirect call comparing a level", &BM_ReferenceLevelCheck);
    FerrowBench::RegisterWithReference("EnabledLogLine", &BM_EnabledLogLine, "fprintf and fflush of the same line",
                                       &BM_ReferenceFprintfLine);
    return 0;
}

const int g_registered = RegisterAll();

} // namespace
