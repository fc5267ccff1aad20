// The cost of the driver-support logger over the file logger it writes
// through. Target: an enabled line within 10% of the same line written by a
// DSIFileLogger alone (the reference, measured in the same run); the extra
// cost is the namespace test and the lock around the replaceable file logger.
#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include "DSI/DSIFileLogger.h"
#include "DriverSupport/DSLogger.h"
#include "Support/ILogger.h"
#include "Support/Variant.h"

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Tavro::Support;

namespace {

// Rotation keeps the files small while the benchmark runs for millions of
// lines.
const char* const MAX_FILE_SIZE = "8M";
const uint64_t MAX_FILE_SIZE_BYTES = 8 * 1024 * 1024;

class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ferrow-bench-dslog-XXXXXX";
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

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

void WriteLines(ILogger& in_log, benchmark::State& io_state)
{
    int row = 0;
    for (auto _ : io_state)
    {
        in_log.LogInfo("Tavro::DriverSupport", "DSCommonConnection", "Connect", "row %d of %s", ++row, "result");
    }
}

void BM_DSLoggerEnabledLine(benchmark::State& io_state)
{
    ScratchDirectory directory;
    Tavro::DriverSupport::DSLogger logger{tavro_wstring("connection.log")};
    Tavro::DSI::DSIConnSettingRequestMap settings;
    settings[tavro_wstring("LogLevel")] = Variant(tavro_wstring("INFO"));
    settings[tavro_wstring("LogPath")] = Variant(tavro_wstring(directory.Path()));
    settings[tavro_wstring("LogFileSize")] = Variant(tavro_wstring(MAX_FILE_SIZE));
    settings[tavro_wstring("LogFileCount")] = Variant(tavro_wstring("2"));
    logger.UpdateLoggingConfigs(settings);
    WriteLines(logger, io_state);
}

void BM_ReferenceFileLoggerLine(benchmark::State& io_state)
{
    ScratchDirectory directory;
    Tavro::DSI::DSIFileLogger logger(tavro_wstring(directory.Path() + "/connection.log"), LOG_INFO, "",
                                     MAX_FILE_SIZE_BYTES, 2);
    WriteLines(logger, io_state);
}

int RegisterAll()
{
    FerrowBench::RegisterWithReference("DSLoggerEnabledLine", &BM_DSLoggerEnabledLine, "DSIFileLogger alone",
                                       &BM_ReferenceFileLoggerLine);
    return 0;
}

const int g_registered = RegisterAll();

} // namespace
