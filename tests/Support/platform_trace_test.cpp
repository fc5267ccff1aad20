// Trace lines of the platform object and of driver-manager detection. Runs
// in its own process with HK7FZ sending the trace to a file (platform.cmake).
#include "Support/DMCharacteristics.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TavroSettingReader.h"

#include "TraceFileTesting.h"
#include "dm_fake_library.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

using namespace Tavro::Support;

namespace
{

using FerrowTest::CountOf;

} // namespace

TEST(PlatformTrace, LogToStdErrTracesEvenWhenTheCopyIsOff)
{
    const std::string path = FerrowTest::TraceFilePath();
    ASSERT_FALSE(path.empty()) << "run with HK7FZ=<level>f:<file>";
    const long before = FerrowTest::FileSize(path);

    Platform::SetLogToStdErr(false);
    ::testing::internal::CaptureStderr();
    Platform::LogToStdErr("[ODBC] start-up note 17");
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());

    const std::string trace = FerrowTest::ReadFileFrom(path, before);
    EXPECT_NE(std::string::npos, trace.find("LogToStdErr")) << trace;
    EXPECT_EQ(1u, CountOf(trace, "[ODBC] start-up note 17")) << trace;
}

TEST(PlatformTrace, ConsecutiveFramesInOneLibraryAreProbedOnce)
{
    const std::string path = FerrowTest::TraceFilePath();
    ASSERT_FALSE(path.empty());
    // A library named like a driver manager without any marker.
    void* library = dlopen(FERROW_FAKEDM_PLAIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library);
    void* first = dlsym(library, "SQLExecDirectW");
    void* second = dlsym(library, "SQLGetDiagRecW");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);

    const long before = FerrowTest::FileSize(path);
    DMCharacteristics::CheckAddressState state;
    EXPECT_FALSE(DMCharacteristics::CheckAddress(first, 0, state));
    EXPECT_FALSE(DMCharacteristics::CheckAddress(second, 0, state));
    EXPECT_FALSE(DMCharacteristics::CheckAddress(first, 0, state));
    const std::string trace = FerrowTest::ReadFileFrom(path, before);
    dlclose(library);

    EXPECT_EQ(1u, CountOf(trace, "Detected possible driver manager.")) << trace;
    EXPECT_EQ(1u, CountOf(trace, std::string("Checking library: ") + FERROW_FAKEDM_PLAIN)) << trace;
    EXPECT_EQ(1u, CountOf(trace, "No symbols found.")) << trace;
    EXPECT_EQ(FERROW_FAKEDM_PLAIN, state.m_lastPath);
}

TEST(PlatformTrace, DetectionWithoutADriverManagerTracesItsConclusion)
{
    const std::string path = FerrowTest::TraceFilePath();
    ASSERT_FALSE(path.empty());
    const long before = FerrowTest::FileSize(path);
    const DMCharacteristics dm;
    const std::string trace = FerrowTest::ReadFileFrom(path, before);

    EXPECT_EQ(1u, CountOf(trace, "All attempts to detect DM failed.")) << trace;
    EXPECT_EQ(0u, CountOf(trace, "Detected possible driver manager.")) << trace;
    EXPECT_EQ(1u, CountOf(trace, "Driver manager name: Unknown")) << trace;
    EXPECT_EQ(1u, CountOf(trace, "Driver manager version: Unknown")) << trace;
    EXPECT_EQ(1u, CountOf(trace, "Driver manager ODBCInstLib: libodbcinst.so.2")) << trace;
    EXPECT_EQ(1u, CountOf(trace, "Driver manager encoding 1")) << trace;
}

// Without an "ODBCInstLib" setting the installer libraries come from the
// detected driver manager, and the trace says that one was detected.
TEST(PlatformTrace, InstallerLibrariesOfADetectedDriverManager)
{
    const std::string path = FerrowTest::TraceFilePath();
    ASSERT_FALSE(path.empty());
    const FerrowTest::FakeDMLibrary dmLibrary(FERROW_FAKEDM_STACK);
    AutoPtr<DMCharacteristics> dm;
    dmLibrary.CallThrough("fake_dm_helper", [&] { dm = AutoPtr<DMCharacteristics>(new DMCharacteristics()); });
    ASSERT_EQ(UNIXODBC_NAME, dm->GetDriverManagerName());
    SingletonWrapperT<DMCharacteristics>::SetInstance(dm);
    // No file, variable or section names: nothing is read.
    TavroSettingReader::Finalize();

    const long before = FerrowTest::FileSize(path);
    EXPECT_EQ(std::vector<std::string>{"libodbcinst.so.2"}, TavroSettingReader::GetODBCInstLibs());
    const std::string trace = FerrowTest::ReadFileFrom(path, before);

    EXPECT_EQ(1u, CountOf(trace, "Singleton is set and name not loaded.")) << trace;
    EXPECT_EQ(1u, CountOf(trace, "dmInfo is valid and name is set.")) << trace;
    EXPECT_EQ(1u, CountOf(trace, "Library 0: libodbcinst.so.2")) << trace;
}
