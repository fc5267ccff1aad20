// The DSN reader against the driver managers' real installer libraries. The
// installer libraries may cache what they read and where the files are, so
// each process writes its configuration files once, before the first read,
// and points ODBCINI, ODBCSYSINI and ODBCINSTINI (iODBC: SYSODBCINI and
// SYSODBCINSTINI) and HOME at them, so that no file of the machine's (which
// other programs may change meanwhile) takes part; every case reads a
// section of its own. The installer the driver-wide settings name is
// given by FERROW_TEST_INSTALLER (settings.cmake runs the program once per
// library and once per lookup scenario); FERROW_TEST_LONG_VALUES adds the
// sections of values longer than a configuration line.
#include "ODBC/ODBCIniReader.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TavroSettingReader.h"
#include "Tools/trace.h"

#include "ExceptionTesting.h"
#include "FakeLogger.h"
#include "TraceFileTesting.h"
#include "ini_test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Tavro::Support;
using Tavro::DSI::DSIConnSettingRequestMap;
using Tavro::ODBC::ODBCIniReader;

namespace {

const char* const SECRET_PASSWORD = "pw-3c7f1a9e";
// Names of about 120 bytes: their list fills more than 16 KB.
constexpr int MANY_KEYS = 160;
constexpr size_t LONG_VALUE_LENGTH = 20000;
constexpr size_t HUGE_VALUE_LENGTH = 1100000;
constexpr size_t LARGEST_BUFFER = 1 << 20;

std::string Installer()
{
    const char* name = std::getenv("FERROW_TEST_INSTALLER");
    return (nullptr != name) ? name : "";
}

bool IsIODBC()
{
    return std::string::npos != Installer().find("libiodbcinst");
}

std::string ManyKeyName(int in_index)
{
    std::ostringstream name;
    name << "Key" << in_index << "_" << std::string(112, 'k');
    return name.str();
}

std::string ManyKeyValue(int in_index)
{
    return "value-" + std::to_string(in_index);
}

std::string DataSources()
{
    std::ostringstream ini;
    ini << "[Basic]\n"
        << "Driver = Ferrow\n"
        << "Host   =   example.org\n"
        << "UID=alice\n"
        << "uid=bob\n"
        << "PWD=" << SECRET_PASSWORD << "\n"
        << "Port=10000\n"
        << "Empty=\n"
        << "\n[Other]\nDriver=Elsewhere\n"
        << "\n[ManyKeys]\n";
    for (int i = 0; i < MANY_KEYS; ++i)
    {
        ini << ManyKeyName(i) << "=" << ManyKeyValue(i) << "\n";
    }
    // unixODBC keeps a line to 1000 bytes and splits longer ones into
    // further keys: these sections serve the library that takes them whole,
    // in a process of their own, since iODBC reads the whole file again for
    // every value.
    if (IsIODBC() && (nullptr != std::getenv("FERROW_TEST_LONG_VALUES")))
    {
        ini << "\n[LongValue]\nLong=" << std::string(LONG_VALUE_LENGTH, 'x') << "\nAfter=ok\n"
            << "\n[HugeValue]\nHuge=" << std::string(HUGE_VALUE_LENGTH, 'y') << "\nAfter=ok\n";
    }
    return ini.str();
}

// The configuration files and the driver-wide settings of the process.
class InstallerEnvironment : public ::testing::Environment
{
public:
    static InstallerEnvironment* s_instance;

    void SetUp() override
    {
        m_directory = std::make_unique<FerrowTest::TempDirectory>("ferrow-dsn-");
        const std::string system = *m_directory / "system";
        IniTesting::WriteFile(*m_directory / "odbc.ini", DataSources());
        IniTesting::WriteFile(system + "/odbc.ini", "");
        IniTesting::WriteFile(system + "/odbcinst.ini", "");
        setenv("ODBCINI", (*m_directory / "odbc.ini").c_str(), 1);
        setenv("ODBCSYSINI", system.c_str(), 1);
        setenv("SYSODBCINI", (system + "/odbc.ini").c_str(), 1);
        setenv("ODBCINSTINI", (system + "/odbcinst.ini").c_str(), 1);
        setenv("SYSODBCINSTINI", (system + "/odbcinst.ini").c_str(), 1);
        const char* home = std::getenv("HOME");
        m_home = (nullptr != home) ? std::make_unique<std::string>(home) : nullptr;
        setenv("HOME", (*m_directory / "home").c_str(), 1);
        UseInstallerSetting(Installer());
    }

    void TearDown() override
    {
        ODBCIniReader::UnloadODBCInstLib();
        TavroSettingReader::Finalize();
        unsetenv("TAVROINI");
        if (m_home)
        {
            setenv("HOME", m_home->c_str(), 1);
        }
        m_directory.reset();
    }

    // Driver-wide settings whose "ODBCInstLib" names the libraries; read
    // again from the next setting asked for.
    void UseInstallerSetting(const std::string& in_libraries)
    {
        const std::string settings = *m_directory / "tavro.ini";
        IniTesting::WriteFile(settings, "[Driver]\nODBCInstLib=" + in_libraries + "\n");
        setenv("TAVROINI", settings.c_str(), 1);
        TavroSettingReader::Finalize();
        TavroSettingReader::InitializeInstance(tavro_wstring("tavro.ini"), tavro_wstring("TAVROINI"),
                                               tavro_wstring("Driver"));
    }

private:
    std::unique_ptr<FerrowTest::TempDirectory> m_directory;
    std::unique_ptr<std::string> m_home;
};

InstallerEnvironment* InstallerEnvironment::s_instance = static_cast<InstallerEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new InstallerEnvironment()));

std::map<std::string, std::string> AsUtf8(const DSIConnSettingRequestMap& in_settings)
{
    std::map<std::string, std::string> out;
    for (const auto& setting : in_settings)
    {
        out[setting.first.GetAsUTF8()] = setting.second.GetWStringValue().GetAsUTF8();
    }
    return out;
}

DSIConnSettingRequestMap Read(const char* in_section, ILogger* in_log = nullptr)
{
    DSIConnSettingRequestMap settings;
    ODBCIniReader::GetKeyValuePairs(ODBCIniReader::ODBC_INI, tavro_wstring(in_section), settings, in_log);
    return settings;
}

bool IsLoaded(const std::string& in_library)
{
    void* handle = dlopen(in_library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (nullptr != handle)
    {
        dlclose(handle);
    }
    return nullptr != handle;
}

// Every case leaves the installer library unloaded, as the driver's teardown
// would.
class IniReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(Installer().empty()) << "run through ctest: FERROW_TEST_INSTALLER names the library"; }
    void TearDown() override { ODBCIniReader::UnloadODBCInstLib(); }
};

} // namespace

TEST_F(IniReaderTest, ReadsEveryKeyOfTheSectionTrimmedAndOnceWhateverItsCase)
{
    const DSIConnSettingRequestMap settings = Read("Basic");
    const std::map<std::string, std::string> expected{{"Driver", "Ferrow"},
                                                      {"Host", "example.org"},
                                                      {"UID", "alice"},
                                                      {"PWD", SECRET_PASSWORD},
                                                      {"Port", "10000"},
                                                      {"Empty", ""}};
    // "uid" after "UID" is the same key: one entry, under the first text.
    EXPECT_EQ(expected, AsUtf8(settings));
    EXPECT_EQ(Variant::TYPE_WSTRING, settings.begin()->second.GetValueType());
}

TEST_F(IniReaderTest, OverwritesEntriesOfTheSameKeyAndKeepsTheOthers)
{
    DSIConnSettingRequestMap settings;
    settings[tavro_wstring("DRIVER")] = Variant(tavro_wstring("from the connection string"));
    settings[tavro_wstring("Database")] = Variant(tavro_wstring("default"));
    ODBCIniReader::GetKeyValuePairs(ODBCIniReader::ODBC_INI, tavro_wstring("Other"), settings);
    const std::map<std::string, std::string> expected{{"DRIVER", "Elsewhere"}, {"Database", "default"}};
    EXPECT_EQ(expected, AsUtf8(settings));
}

TEST_F(IniReaderTest, SectionThatDoesNotExistChangesNothing)
{
    DSIConnSettingRequestMap settings;
    settings[tavro_wstring("Host")] = Variant(tavro_wstring("kept"));
    ODBCIniReader::GetKeyValuePairs(ODBCIniReader::ODBC_INI, tavro_wstring("NoSuchSource"), settings);
    EXPECT_EQ((std::map<std::string, std::string>{{"Host", "kept"}}), AsUtf8(settings));
}

TEST_F(IniReaderTest, KeyListBeyondSixteenKilobytesIsReadWhole)
{
    FerrowTest::FakeLogger log(LOG_TRACE);
    const std::map<std::string, std::string> settings = AsUtf8(Read("ManyKeys", &log));
    ASSERT_EQ(static_cast<size_t>(MANY_KEYS), settings.size());
    for (int i = 0; i < MANY_KEYS; ++i)
    {
        const auto found = settings.find(ManyKeyName(i));
        ASSERT_NE(settings.end(), found) << ManyKeyName(i);
        EXPECT_EQ(ManyKeyValue(i), found->second);
    }
    EXPECT_TRUE(log.Records().empty()) << "nothing was cut: " << log.Records().front().text;
}

// Once read through, the installer library stays mapped for the process,
// also after the reader lets it go (its own caches would otherwise be lost,
// and leaked, at every unload); the next read goes through it again.
TEST_F(IniReaderTest, LibraryStaysLoadedForTheProcessOnceRead)
{
    Read("Other");
    EXPECT_TRUE(IsLoaded(Installer()));
    ODBCIniReader::UnloadODBCInstLib();
    EXPECT_TRUE(IsLoaded(Installer()));
    ODBCIniReader::UnloadODBCInstLib();
    EXPECT_EQ("Elsewhere", AsUtf8(Read("Other"))["Driver"]);
    EXPECT_TRUE(IsLoaded(Installer()));
}

TEST_F(IniReaderTest, ConnectionsReadAtOnceThroughOneLoad)
{
    constexpr int READERS = 8;
    std::vector<std::future<std::map<std::string, std::string>>> reads;
    for (int i = 0; i < READERS; ++i)
    {
        reads.push_back(std::async(std::launch::async, [i] { return AsUtf8(Read((i % 2) ? "Basic" : "ManyKeys")); }));
    }
    for (int i = 0; i < READERS; ++i)
    {
        const std::map<std::string, std::string> settings = reads[i].get();
        EXPECT_EQ((i % 2) ? 6u : static_cast<size_t>(MANY_KEYS), settings.size()) << "reader " << i;
    }
}

namespace {

// Sets the modification time of the configuration file the variable names
// in_age into the past.
void AgeFileOf(const char* in_variable, std::chrono::seconds in_age)
{
    const char* path = std::getenv(in_variable);
    ASSERT_NE(nullptr, path) << in_variable;
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - in_age);
}

} // namespace

// The files stay as they are between reads: a section is read through the
// installer once, and again only after a file or a variable that places the
// files changed.
TEST_F(IniReaderTest, ASectionIsReadAgainOnlyWhenTheFilesChanged)
{
    for (const char* variable : {"ODBCINI", "SYSODBCINI", "ODBCINSTINI", "SYSODBCINSTINI"})
    {
        AgeFileOf(variable, std::chrono::hours(1));
    }
    const uint64_t before = ODBCIniReader::GetInstallerReadCount();
    const std::map<std::string, std::string> first = AsUtf8(Read("Basic"));
    EXPECT_EQ("example.org", first.at("Host"));
    EXPECT_EQ(first, AsUtf8(Read("Basic")));
    EXPECT_EQ(before + 1, ODBCIniReader::GetInstallerReadCount()) << "an unchanged section was read again";
    EXPECT_EQ("Elsewhere", AsUtf8(Read("Other"))["Driver"]);
    EXPECT_EQ(before + 2, ODBCIniReader::GetInstallerReadCount());

    AgeFileOf("ODBCINI", std::chrono::minutes(30));
    EXPECT_EQ(first, AsUtf8(Read("Basic")));
    EXPECT_EQ(before + 3, ODBCIniReader::GetInstallerReadCount());

    {
        IniTesting::ScopedEnv search("ODBCSEARCH", "ODBC_BOTH_DSN");
        EXPECT_EQ(first, AsUtf8(Read("Basic")));
        EXPECT_EQ(before + 4, ODBCIniReader::GetInstallerReadCount());
    }
    EXPECT_EQ(first, AsUtf8(Read("Basic")));
    EXPECT_EQ(before + 5, ODBCIniReader::GetInstallerReadCount());
    EXPECT_EQ(first, AsUtf8(Read("Basic")));
    EXPECT_EQ(before + 5, ODBCIniReader::GetInstallerReadCount());

    // Edited just now: a further edit within the tick of the file's time
    // could leave it as it is, so each read goes to the installer and none
    // is kept.
    AgeFileOf("ODBCINI", std::chrono::seconds(0));
    EXPECT_EQ(first, AsUtf8(Read("Basic")));
    EXPECT_EQ(first, AsUtf8(Read("Basic")));
    EXPECT_EQ(before + 7, ODBCIniReader::GetInstallerReadCount()) << "a read right after an edit was kept";
    // Quiet for half a minute: kept again.
    AgeFileOf("ODBCINI", std::chrono::seconds(30));
    EXPECT_EQ(first, AsUtf8(Read("Basic")));
    EXPECT_EQ(first, AsUtf8(Read("Basic")));
    EXPECT_EQ(before + 8, ODBCIniReader::GetInstallerReadCount());
}

TEST_F(IniReaderTest, TraceNamesTheKeysButHoldsNoValue)
{
    ASSERT_TRUE(tavro_trace_on()) << "run with HK7FZ=4f:<file>";
    const std::string tracePath = FerrowTest::TraceFilePath();
    ASSERT_FALSE(tracePath.empty());
    // A changed file: the section is read through the installer, not kept.
    AgeFileOf("ODBCINI", std::chrono::minutes(10));
    const long start = FerrowTest::FileSize(tracePath);
    Read("Basic");
    const std::string trace = FerrowTest::ReadFileFrom(tracePath, start);
    EXPECT_NE(std::string::npos, trace.find("\"PWD\"")) << trace;
    EXPECT_EQ(std::string::npos, trace.find(SECRET_PASSWORD)) << trace;
    EXPECT_EQ(std::string::npos, trace.find("example.org")) << trace;
}

// Values longer than a configuration line: only iODBC keeps them whole.
class IniReaderLongValueTest : public IniReaderTest
{
protected:
    void SetUp() override
    {
        IniReaderTest::SetUp();
        ASSERT_TRUE(IsIODBC() && (nullptr != std::getenv("FERROW_TEST_LONG_VALUES")))
            << "run through ctest: on iODBC (unixODBC splits long lines) with the long sections written";
    }
};

TEST_F(IniReaderLongValueTest, ValueBeyondSixteenKilobytesIsReadWhole)
{
    const std::map<std::string, std::string> settings = AsUtf8(Read("LongValue"));
    EXPECT_EQ(std::string(LONG_VALUE_LENGTH, 'x'), settings.at("Long"));
    EXPECT_EQ("ok", settings.at("After"));
}

TEST_F(IniReaderLongValueTest, ValueThatFillsTheLargestBufferIsCutWithAWarningAndLaterKeysStayWhole)
{
    FerrowTest::FakeLogger log(LOG_WARNING);
    const std::map<std::string, std::string> settings = AsUtf8(Read("HugeValue", &log));
    EXPECT_EQ(std::string(LARGEST_BUFFER - 1, 'y'), settings.at("Huge"));
    EXPECT_EQ("ok", settings.at("After"));
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ("LogWarning", log.Records()[0].operation);
    EXPECT_EQ("The value of key \"Huge\" in section \"HugeValue\" fills 1048576 bytes and may be cut.",
              log.Records()[0].text);
}

// The running program offers the function (a driver manager linked into the
// application brings its installer library in): the named library, which
// does not exist, is never needed.
TEST(IniReaderFromProcessTest, FunctionOfTheRunningProgramServesFirst)
{
    void* installer = dlopen(Installer().c_str(), RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(nullptr, installer) << dlerror();
    InstallerEnvironment::s_instance->UseInstallerSetting("libferrow-no-such-installer.so.9");
    EXPECT_EQ("Elsewhere", AsUtf8(Read("Other"))["Driver"]);
    ODBCIniReader::UnloadODBCInstLib();
    dlclose(installer);
}

// No candidate offers the function: the read fails and keeps nothing, and
// once the setting names a library that works, the next read succeeds in the
// same process.
TEST(IniReaderMendedTest, MissingInstallerFailsUntilTheSettingIsMended)
{
    InstallerEnvironment::s_instance->UseInstallerSetting("libferrow-no-such-installer.so.9");
    DSIConnSettingRequestMap settings;
    try
    {
        ODBCIniReader::GetKeyValuePairs(ODBCIniReader::ODBC_INI, tavro_wstring("Other"), settings);
        FAIL() << "read without an installer function";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
        EXPECT_EQ("NoSQLGetPrivateProfileString", e.GetMessageKeyOrText().GetAsUTF8());
        // Its one parameter is the loader's failure, naming what was tried.
        const std::vector<LocalizableString>& parameters = e.GetLocalizableDiagnostic().GetMessageParameters();
        ASSERT_EQ(1u, parameters.size());
        EXPECT_TRUE(parameters[0].GetImpl()->IsLocalizedDiagnostic());
        const std::string inner = parameters[0].GetStringForLogging().GetAsUTF8();
        EXPECT_NE(std::string::npos, inner.find("\"LibsLoadErr\"")) << inner;
        EXPECT_NE(std::string::npos, inner.find("libferrow-no-such-installer.so.9")) << inner;
    }
    EXPECT_TRUE(settings.empty());
    EXPECT_EQ("NoSQLGetPrivateProfileString",
              FerrowTest::RaisedKey([] { Read("Other"); })) << "a failed load is tried again, and fails again";

    InstallerEnvironment::s_instance->UseInstallerSetting("libferrow-no-such-installer.so.9:" + Installer());
    EXPECT_EQ("Elsewhere", AsUtf8(Read("Other"))["Driver"]);
    ODBCIniReader::UnloadODBCInstLib();
}
