// Driver-manager detection against stand-in driver-manager libraries (see
// dm/fake_dm.cpp). The test program itself exports no marker symbol and links
// no driver manager.
#include "Support/DMCharacteristics.h"

#include "dm_fake_library.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::FakeDMLibrary;

namespace
{

struct ProbeCase
{
    const char* path;
    bool found;
    const char* name;
    const char* version;
};

const ProbeCase PROBE_CASES[] = {
    {FERROW_FAKEDM_IODBC, true, "iODBC", "3.52.15-fake"},
    {FERROW_FAKEDM_IODBC_NOVERSION, true, "iODBC", ""},
    {FERROW_FAKEDM_UNIXODBC_OLD, true, "unixODBC", "2.2.12 or earlier"},
    {FERROW_FAKEDM_UNIXODBC_NEW, true, "unixODBC", "2.2.14 or 2.3.x branch"},
    {FERROW_FAKEDM_TAVRODM, true, "TavroDM", "Unknown"},
    {FERROW_FAKEDM_DDDM, true, "DataDirect Driver Manager", "07.16.0389"},
    {FERROW_FAKEDM_DDDM_NOVERSION, true, "DataDirect Driver Manager", ""},
    {FERROW_FAKEDM_IODBC_SYMTAB, true, "iODBC", "Unknown"},
    // The markers are tried in a fixed order: the first one present decides.
    {FERROW_FAKEDM_ALL, true, "iODBC", "3.52.15-fake"},
    {FERROW_FAKEDM_LATER, true, "TavroDM", "Unknown"},
    {FERROW_FAKEDM_NONE, false, "", ""},
    {"/nonexistent/libodbc.so.2", false, "", ""},
};

// Whether the library is mapped into the process right now.
bool IsLoaded(const std::string& in_path)
{
    void* handle = dlopen(in_path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
    {
        dlclose(handle);
    }
    return nullptr != handle;
}

} // namespace

TEST(DMCharacteristicsTest, ProbingAnImageRecognisesEachDriverManagersMarkers)
{
    for (const ProbeCase& c : PROBE_CASES)
    {
        SCOPED_TRACE(c.path);
        const AutoPtr<DMCharacteristics::DMInfo> info = DMCharacteristics::CheckLibrary(c.path, RTLD_LAZY | RTLD_LOCAL);
        ASSERT_EQ(c.found, !info.IsNull());
        if (c.found)
        {
            EXPECT_EQ(c.name, info->m_name);
            EXPECT_EQ(c.version, info->m_version);
        }
        // The probe closes what it opened.
        EXPECT_FALSE(IsLoaded(c.path));
    }
    EXPECT_TRUE(DMCharacteristics::CheckHandle(nullptr).IsNull());
}

TEST(DMCharacteristicsTest, DriverManagerLibraryNames)
{
    const struct
    {
        const char* path;
        bool matches;
    } cases[] = {
        {"/usr/lib/x86_64-linux-gnu/libodbc.so.2", true},
        {"/usr/lib/x86_64-linux-gnu/libodbc.so.2.0.0", true},
        {"/usr/lib/x86_64-linux-gnu/libiodbc.so.2", true},
        {"/usr/lib/libodbc.so", true},
        {"/usr/local/lib/libiodbc.2.dylib", true},
        {"/usr/local/lib/libodbc.2.dylib", true},
        {"/opt/lib/libodbc.a", true},
        {"/OPT/LIB/LIBODBC.SO.2", true},
        {"/opt/lib/libodbc.2.3.so", true},
        {"/opt/lib/libiodbc.3.52.9.dylib", true},
        {"/opt/odbc.a/libdriver.so", true},
        {"/opt/lib/libodbc.2.x.so", false},
        {"/opt/lib/libodbc.", false},
        {"/opt/lib/libodbc.12", false},
        {"/opt/lib/libodbc..so", false},
        {"/usr/lib/x86_64-linux-gnu/libodbcinst.so.2", false},
        {"/usr/lib/x86_64-linux-gnu/libiodbcinst.so.2", false},
        {"/usr/lib/x86_64-linux-gnu/libodbccr.so.2", false},
        {"/opt/ferrow/lib/libferrowodbc64.so", false},
        {"/opt/ferrow/lib/libferrowdmprobe.so", false},
        {"/opt/odbc/lib/libdriver.so", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.matches, DMCharacteristics::MatchDMLib(c.path)) << c.path;
    }
}

TEST(DMCharacteristicsTest, FunctionNamesAreClassifiedForTheDiagnosticWorkaround)
{
    const struct
    {
        const char* name;
        int expected;
    } cases[] = {
        {"SQLGetDiagRecW", 1},  {"SQLGetDiagRec", 1},   {"SQLGetDiagFieldW", 1}, {"SQLError", 1},
        {"sqlgetdiagreca", 1},  {"SQLErrorW", 1},       {"SQLExecDirectW", 0},   {"SQLFetch", 0},
        {"sqlexecute", 0},      {"SQL", 0},             {"SQ", 2},               {"", 2},
        {"extract_diag", 2},    {"__SQLGetDiagRec", 2}, {"uodbc_get_stats", 2},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, DMCharacteristics::DoNeedsDiagMessageTruncWorkaround(c.name)) << c.name;
    }
}

TEST(DMCharacteristicsTest, WithoutADriverManagerUnixOdbcConventionsAreAssumed)
{
    EXPECT_TRUE(DMCharacteristics::DetectDriverManager().IsNull());

    const DMCharacteristics dm;
    EXPECT_EQ("Unknown", dm.GetDriverManagerName());
    EXPECT_EQ("Unknown", dm.GetDriverManagerVersion());
    EXPECT_EQ(std::vector<std::string>{"libodbcinst.so.2"}, dm.GetODBCInstLibs());
    EXPECT_EQ(ENC_UTF_16LE, dm.GetEncoding());
    EXPECT_FALSE(dm.NeedsDiagMessageTruncWorkaround());
}

TEST(DMCharacteristicsTest, DriverManagerLoadedWithLocalSymbolsIsFoundOnTheStack)
{
    // Loaded like an application loads a driver manager itself: its symbols
    // are not visible through the main program.
    const FakeDMLibrary dmLibrary(FERROW_FAKEDM_STACK);
    ASSERT_EQ(nullptr, dlsym(RTLD_DEFAULT, "uodbc_get_stats"));

    std::string name;
    std::string version;
    std::vector<std::string> libs;
    EncodingType encoding = ENC_INVALID;
    dmLibrary.CallThrough("fake_dm_helper", [&] {
        const DMCharacteristics dm;
        name = dm.GetDriverManagerName();
        version = dm.GetDriverManagerVersion();
        libs = dm.GetODBCInstLibs();
        encoding = dm.GetEncoding();
    });
    EXPECT_EQ("unixODBC", name);
    EXPECT_EQ("2.2.14 or 2.3.x branch", version);
    EXPECT_EQ(std::vector<std::string>{"libodbcinst.so.2"}, libs);
    EXPECT_EQ(ENC_UTF_16LE, encoding);
}

namespace
{

// Recurses in_depth frames, then runs the action.
__attribute__((noinline)) void Deep(int in_depth, const std::function<void()>& in_action)
{
    if (in_depth > 0)
    {
        Deep(in_depth - 1, in_action);
        __asm__ volatile("" ::: "memory"); // keeps the recursion a real one
    }
    else
    {
        in_action();
    }
}

} // namespace

TEST(DMCharacteristicsTest, StacksDeeperThanTheFirstCaptureAreWalkedWhole)
{
    const FakeDMLibrary dmLibrary(FERROW_FAKEDM_STACK);
    std::string name;
    dmLibrary.CallThrough("fake_dm_helper", [&] {
        // Far more than 256 frames between here and the driver manager.
        Deep(1000, [&] {
            void* frames[300];
            ASSERT_EQ(300, backtrace(frames, 300)) << "the recursion should be on the stack";
            const AutoPtr<DMCharacteristics::DMInfo> info = DMCharacteristics::DetectDriverManager();
            name = info.IsNull() ? "none" : info->m_name;
        });
    });
    EXPECT_EQ("unixODBC", name);
}

TEST(DMCharacteristicsTest, ImagesOutsideTheDriverManagerPatternAreNotProbed)
{
    // Same markers as the library above, but its file name is no driver
    // manager's: the stack walk passes it by.
    const FakeDMLibrary dmLibrary(FERROW_FAKEDM_UNIXODBC_NEW);
    bool found = true;
    dmLibrary.CallThrough("fake_dm_helper", [&] { found = !DMCharacteristics::DetectDriverManager().IsNull(); });
    EXPECT_FALSE(found);
}

TEST(DMCharacteristicsTest, DiagnosticWorkaroundFollowsTheDriverManagerFunctionOnTheStack)
{
    const FakeDMLibrary dmLibrary(FERROW_FAKEDM_STACK);
    const DMCharacteristics dm;
    bool answer = false;
    const std::function<void()> ask = [&] { answer = dm.NeedsDiagMessageTruncWorkaround(); };

    // The application called a diagnostic function itself.
    answer = true;
    dmLibrary.CallThrough("SQLGetDiagRecW", ask);
    EXPECT_FALSE(answer);

    // The driver manager asks for diagnostics while serving an execute.
    answer = false;
    dmLibrary.CallThroughExecute(true, ask);
    EXPECT_TRUE(answer);

    // Any other API function of the driver manager.
    answer = false;
    dmLibrary.CallThroughExecute(false, ask);
    EXPECT_TRUE(answer);

    // Its helpers that are no ODBC functions do not count.
    answer = true;
    dmLibrary.CallThrough("fake_dm_helper", ask);
    EXPECT_FALSE(answer);
}

TEST(DMCharacteristicsTest, DiagnosticWorkaroundIgnoresLibrariesOutsideThePattern)
{
    const FakeDMLibrary notADriverManager(FERROW_FAKEDM_UNIXODBC_NEW);
    const DMCharacteristics dm;
    bool answer = true;
    notADriverManager.CallThroughExecute(false, [&] { answer = dm.NeedsDiagMessageTruncWorkaround(); });
    EXPECT_FALSE(answer);
}

TEST(DMCharacteristicsTest, DiagnosticWorkaroundAnswersAlikeAtAnyDepthOfTheApplicationsStack)
{
    const FakeDMLibrary dmLibrary(FERROW_FAKEDM_STACK);
    const DMCharacteristics dm;
    for (const int depth : {0, 500, 5000})
    {
        bool harvested = false;
        bool read = true;
        // The application's own frames lie beyond the driver manager's.
        Deep(depth, [&] {
            dmLibrary.CallThroughExecute(true, [&] { harvested = dm.NeedsDiagMessageTruncWorkaround(); });
            dmLibrary.CallThrough("SQLGetDiagRecW", [&] { read = dm.NeedsDiagMessageTruncWorkaround(); });
        });
        EXPECT_TRUE(harvested) << depth;
        EXPECT_FALSE(read) << depth;

        // Many frames of the driver's own between it and the driver manager.
        harvested = false;
        dmLibrary.CallThroughExecute(false, [&] { Deep(depth, [&] { harvested = dm.NeedsDiagMessageTruncWorkaround(); }); });
        EXPECT_TRUE(harvested) << depth;
    }
}

TEST(DMCharacteristicsTest, DiagnosticWorkaroundIsDecidedByTheDriverManagerCallThatReachedTheDriver)
{
    // The application reads a record itself from inside a callback of an
    // outer driver-manager call: its read needs no cut.
    const FakeDMLibrary dmLibrary(FERROW_FAKEDM_STACK);
    const DMCharacteristics dm;
    bool answer = true;
    dmLibrary.CallThroughExecute(false, [&] {
        dmLibrary.CallThrough("SQLGetDiagRecW", [&] { answer = dm.NeedsDiagMessageTruncWorkaround(); });
    });
    EXPECT_FALSE(answer);
}

namespace
{

// Asks from one place in the code through the named driver-manager function,
// so that calls through functions built alike leave the same frames.
__attribute__((noinline)) bool AskThrough(const FakeDMLibrary& in_dmLibrary, const DMCharacteristics& in_dm,
                                          const char* in_function)
{
    bool answer = false;
    in_dmLibrary.CallThrough(in_function, [&] { answer = in_dm.NeedsDiagMessageTruncWorkaround(); });
    return answer;
}

} // namespace

TEST(DMCharacteristicsTest, DiagnosticWorkaroundWalksTheStackOncePerCallingSite)
{
    const FakeDMLibrary dmLibrary(FERROW_FAKEDM_STACK);
    const DMCharacteristics dm;
    for (const int depth : {0, 500, 5000})
    {
        const uint64_t before = DMCharacteristics::GetDiagnosticStackWalkCount();
        bool harvested = true;
        bool read = false;
        Deep(depth, [&] {
            for (int i = 0; i < 100; ++i)
            {
                harvested = harvested && AskThrough(dmLibrary, dm, "SQLFetch");
                read = read || AskThrough(dmLibrary, dm, "SQLGetDiagRecW");
            }
        });
        EXPECT_TRUE(harvested) << depth;
        EXPECT_FALSE(read) << depth;
        EXPECT_EQ(2u, DMCharacteristics::GetDiagnosticStackWalkCount() - before) << depth;
    }
}

TEST(DMCharacteristicsTest, DiagnosticWorkaroundTellsApartSitesThatDifferOnlyInTheDriverManagersFunction)
{
    // Alternating calls at the same stack depth through two driver-manager
    // functions of the same shape: one answer per function, every time.
    const FakeDMLibrary dmLibrary(FERROW_FAKEDM_STACK);
    const DMCharacteristics dm;
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_TRUE(AskThrough(dmLibrary, dm, "SQLFetch")) << i;
        EXPECT_FALSE(AskThrough(dmLibrary, dm, "SQLGetDiagRecW")) << i;
        EXPECT_FALSE(AskThrough(dmLibrary, dm, "fake_dm_helper")) << i;
    }
}

TEST(DMCharacteristicsTest, DiagnosticWorkaroundTellsApartAnOwnDiagnosticCallFromTheApplications)
{
    // The driver manager calls its own diagnostic function while serving an
    // execute; the application calls the same function itself. The frame that
    // called the driver is the same one in both.
    const FakeDMLibrary dmLibrary(FERROW_FAKEDM_STACK);
    const DMCharacteristics dm;
    for (int i = 0; i < 20; ++i)
    {
        bool harvested = false;
        bool read = true;
        dmLibrary.CallThroughExecute(true, [&] { harvested = dm.NeedsDiagMessageTruncWorkaround(); });
        dmLibrary.CallThrough("SQLGetDiagRecW", [&] { read = dm.NeedsDiagMessageTruncWorkaround(); });
        EXPECT_TRUE(harvested) << i;
        EXPECT_FALSE(read) << i;
    }
}
