// Step messages in a process without the host's step hook: the lookup
// leaves a trace line and every message is dropped. Runs in its own process
// with HK7FZ naming a trace file (see step.cmake).
#include "TraceFileTesting.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Support/Step/StepUtilities.h"
#include "Tools/trace.h"

namespace
{
TEST(StepNoHook, LookupTracesTheMissingHookAndMessagesAreDropped)
{
    const std::string path = FerrowTest::TraceFilePath();
    ASSERT_FALSE(path.empty()) << "HK7FZ must name a trace file";
    ASSERT_TRUE(tavro_trace_on());
    const size_t start = FerrowTest::ReadFileFrom(path).size();

    Tavro::Support::StepUtilities::GetStepKey();
    const std::string trace = FerrowTest::ReadFileFrom(path).substr(start);
    EXPECT_NE(std::string::npos, trace.find("can't get Tavro_stepKey")) << trace;

    // Nothing was enabled: the call returns at once instead of reading a
    // key that does not exist.
    Tavro::Support::StepUtilities::SendStepMessage("GetConnectionLock_SQLExecute");
}
} // namespace
