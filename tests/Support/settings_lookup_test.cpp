// Where the settings reader finds its file. The file is read once per process,
// so each case runs in a process of its own, with its home directory, working
// directory and "TAVROINI" set up by settings.cmake (FERROW_LOOKUP_SCENARIO
// names the case the environment was made for). Each scenario's files carry
// an "Origin" key naming the place they sit in.
#include "Support/DMCharacteristics.h"
#include "Support/IniFileConfigurationReader.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TavroSettingReader.h"
#include "Tools/trace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Tavro::Support;

namespace {

const char* const FILE_NAME = "ferrow-lookup.ini";

// Fails the case when it runs outside the environment made for it.
#define REQUIRE_SCENARIO(name)                                                                     \
    do                                                                                             \
    {                                                                                              \
        const char* scenario = std::getenv("FERROW_LOOKUP_SCENARIO");                              \
        ASSERT_STREQ(name, scenario ? scenario : "") << "run this case through ctest";             \
    } while (0)

void Initialize(const char* in_fileName, const char* in_section = "Driver")
{
    TavroSettingReader::InitializeInstance(tavro_wstring(in_fileName), tavro_wstring("TAVROINI"),
                                           tavro_wstring(in_section));
}

std::string Origin()
{
    return TavroSettingReader::ReadSetting("Origin");
}

std::string RealPath(const std::string& in_path)
{
    char resolved[PATH_MAX];
    return realpath(in_path.c_str(), resolved) ? std::string(resolved) : "<" + in_path + " unresolved>";
}

TEST(LookupScenario, VariableWithPath)
{
    REQUIRE_SCENARIO("VariableWithPath");
    // The variable's file name replaces the configured one.
    Initialize(FILE_NAME);
    EXPECT_EQ("variable", Origin());
}

TEST(LookupScenario, VariableDirectoryWithoutFile)
{
    REQUIRE_SCENARIO("VariableDirectoryWithoutFile");
    // The named directory lacks the file: the hidden file in the home
    // directory, not the working directory's copy.
    Initialize(FILE_NAME);
    EXPECT_EQ("home", Origin());
}

TEST(LookupScenario, VariableNameOnly)
{
    REQUIRE_SCENARIO("VariableNameOnly");
    Initialize(FILE_NAME);
    EXPECT_EQ("work", Origin());
}

TEST(LookupScenario, VariableRootSlash)
{
    REQUIRE_SCENARIO("VariableRootSlash");
    // "/custom.ini" has an empty directory part: like "custom.ini".
    Initialize(FILE_NAME);
    EXPECT_EQ("work", Origin());
}

TEST(LookupScenario, BesideDriver)
{
    REQUIRE_SCENARIO("BesideDriver");
    // The support library is linked into this program, so the program's
    // directory is the driver library's.
    const std::string directory = DirectoryUtil::GetDirectoryPath().GetAsUTF8();
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ('/', directory.back());
    const std::string program = RealPath("/proc/self/exe");
    EXPECT_EQ(program.substr(0, program.rfind('/')), RealPath(directory));
    Initialize("ferrow-lookup-beside.ini");
    EXPECT_EQ("beside", Origin());
}

TEST(LookupScenario, WorkingDirectory)
{
    REQUIRE_SCENARIO("WorkingDirectory");
    Initialize(FILE_NAME);
    EXPECT_EQ("work", Origin());
}

TEST(LookupScenario, Home)
{
    REQUIRE_SCENARIO("Home");
    Initialize(FILE_NAME);
    EXPECT_EQ("home", Origin());
}

TEST(LookupScenario, Nowhere)
{
    REQUIRE_SCENARIO("Nowhere");
    Initialize(FILE_NAME);
    EXPECT_EQ("", Origin());
    EXPECT_EQ("./", TavroSettingReader::GetLogPath());
    EXPECT_EQ("/tmp/", TavroSettingReader::GetSwapFilePath());
    EXPECT_EQ("en-US", TavroSettingReader::GetDriverLocale());
}

TEST(LookupScenario, Etc)
{
    REQUIRE_SCENARIO("Etc");
    struct stat status;
    if (0 != stat("/etc/os-release", &status))
    {
        GTEST_SKIP() << "no /etc/os-release here";
    }
    // The keys of os-release stand before any section header.
    Initialize(FILE_NAME, "");
    EXPECT_NE("", TavroSettingReader::ReadSetting("ID"));
}

TEST(LookupScenario, DriverManagerDetected)
{
    REQUIRE_SCENARIO("DriverManagerDetected");
    Initialize(FILE_NAME);
    SingletonWrapperT<DMCharacteristics>::SetInstance(new DMCharacteristics());
    const DMCharacteristics& dm = *SingletonWrapperT<DMCharacteristics>::GetInstance();
    ASSERT_EQ(DRIVERMANAGER_UNKNOWN, dm.GetDriverManagerName()) << "this program has no driver manager";

    Platform::SetLogToStdErr(true);
    ::testing::internal::CaptureStderr();
    const EncodingType encoding = TavroSettingReader::GetDriverManagerEncoding();
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    Platform::SetLogToStdErr(false);

    EXPECT_EQ(dm.GetEncoding(), encoding);
    EXPECT_NE(std::string::npos,
              stderrText.find("DriverManagerEncoding setting not loaded. Driver Manager not detected."))
        << stderrText;
    // An undetected driver manager is taken for unixODBC, installer included.
    EXPECT_EQ(std::vector<std::string>{"libodbcinst.so.2"}, TavroSettingReader::GetODBCInstLibs());
}

// Secrets never reach the trace -------------------------------------------------

std::string TraceFilePath()
{
    const char* setting = std::getenv("HK7FZ");
    const std::string text = setting ? setting : "";
    const size_t colon = text.find(':');
    return std::string::npos == colon ? std::string() : text.substr(colon + 1);
}

// The trace written after the marker line (the file is appended to by every
// run).
std::string TraceAfter(const std::string& in_marker)
{
    std::ifstream in(TraceFilePath());
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    const size_t at = text.rfind(in_marker);
    return std::string::npos == at ? std::string() : text.substr(at);
}

TEST(LookupScenario, TraceSecrets)
{
    REQUIRE_SCENARIO("TraceSecrets");
    ASSERT_FALSE(TraceFilePath().empty()) << "HK7FZ names no trace file";
    const std::string marker = "ferrow-secrets-run-" + std::to_string(getpid()) + "-" +
                               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    TAVRO_TRACE(1, "%s", marker.c_str());

    Initialize(FILE_NAME);
    // The secrets are loaded (so they passed through the traced code)...
    EXPECT_EQ("hunter2-pwd", TavroSettingReader::ReadSetting("PWD"));
    EXPECT_EQ("hunter2-password", TavroSettingReader::ReadSetting("Password"));
    EXPECT_EQ("hunter2-phrase", TavroSettingReader::ReadSetting("SSLKeyPassPhrase"));
    EXPECT_EQ("6", TavroSettingReader::GetLogLevel());

    // ...and so are a badly quoted secret and a line that is no assignment.
    const char* dir = std::getenv("FERROW_SECRETS_DIR");
    ASSERT_NE(nullptr, dir);
    IniFileConfigurationReader reader(false);
    IniFileConfigurationReader::ConfigurationMap map;
    const tavro_wstring section("Driver");
    EXPECT_THROW(reader.LoadConfiguration(map, tavro_wstring(dir), tavro_wstring("badquote.ini"), &section, false),
                 ProductException);
    EXPECT_THROW(reader.LoadConfiguration(map, tavro_wstring(dir), tavro_wstring("noassign.ini"), &section, false),
                 ProductException);

    const std::string trace = TraceAfter(marker);
    ASSERT_FALSE(trace.empty()) << "no trace after the marker in " << TraceFilePath();
    // The trace ran at the levels that show keys and values...
    EXPECT_NE(std::string::npos, trace.find("k=\"LOGLEVEL\" v=\"6\"")) << trace;
    EXPECT_NE(std::string::npos, trace.find("Key=\"LogLevel\" Value=\"6\"")) << trace;
    EXPECT_NE(std::string::npos, trace.find("k=\"PWD\" v=\"****\"")) << trace;
    EXPECT_NE(std::string::npos, trace.find("Value incorrectly quoted: ****")) << trace;
    // ...and no secret value is in it.
    EXPECT_EQ(std::string::npos, trace.find("hunter2")) << trace;
}

} // namespace
