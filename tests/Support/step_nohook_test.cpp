// Step messages in a process without the host's step hook: the lookup
// leaves a trace line and every message is dropped. Runs in its own process
// with HK7FZ naming a trace file (see step.cmake).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Support/Step/StepUtilities.h"
#include "Tools/trace.h"

namespace
{
std::string read_file(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            text.append(chunk, n);
        std::fclose(file);
    }
    return text;
}

std::string trace_path()
{
    const char* value = std::getenv("HK7FZ");
    const std::string setting = value != nullptr ? value : "";
    const size_t colon = setting.find(':');
    return colon == std::string::npos ? "" : setting.substr(colon + 1);
}

TEST(StepNoHook, LookupTracesTheMissingHookAndMessagesAreDropped)
{
    const std::string path = trace_path();
    ASSERT_FALSE(path.empty()) << "HK7FZ must name a trace file";
    ASSERT_TRUE(tavro_trace_on());
    const size_t start = read_file(path).size();

    Tavro::Support::StepUtilities::GetStepKey();
    const std::string trace = read_file(path).substr(start);
    EXPECT_NE(std::string::npos, trace.find("can't get Tavro_stepKey")) << trace;

    // Nothing was enabled: the call returns at once instead of reading a
    // key that does not exist.
    Tavro::Support::StepUtilities::SendStepMessage("GetConnectionLock_SQLExecute");
}
} // namespace
