// The settings reader with its file given by "TAVROINI" as a full path: typed
// getters and their defaults, name matching, reloading after a bad file,
// listeners, the comparison override and the encoding getters. The places the
// file is looked for are tested one process per scenario (settings_lookup_test).
#include "Support/AutoPtr.h"
#include "Support/ConfigurationFilesState.h"
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/ICU/ICUUtils.h"
#include "Support/ICU/IWStreamConverter.h"
#include "Support/ICU/IWStreamConverterFactory.h"
#include "Support/ICU/SiconvStreamConverter.h"
#include "Support/Platform.h"
#include "Support/TavroSettingReader.h"

#include "ini_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <strings.h>

using namespace Tavro::Support;
using namespace IniTesting;

namespace {

// The configured name, which counts when "TAVROINI" names a directory or no file. A full path in
// the variable may end in another name.
const char* const FILE_NAME = "ferrow-settings-test.ini";

// Each test starts from a reader in its state after library load, with its own
// home directory and no encoding override in the environment.
class SettingsTest : public ::testing::Test
{
protected:
    // The reader is one per process, so whatever an earlier test loaded or registered is dropped
    // here. The body runs after the members are built, so by then the home directory and the
    // variables are in place.
    SettingsTest()
        : m_homeEnv("HOME", m_home.Path().c_str()),
          m_variableEnv("TAVROINI", nullptr),
          m_ansiEnv("TAVRO_APP_ANSI_ENCODING", nullptr)
    {
        TavroSettingReader::Finalize();
    }

    // Runs before the members are destroyed, so the reader lets go of its state while the
    // directories and variables of the test still stand.
    ~SettingsTest() override { TavroSettingReader::Finalize(); }

    // Points the reader at a file with the content; nothing is read yet.
    void UseFile(const std::string& in_content)
    {
        // The file is written first, though the order matters little to the reader, which opens it
        // at the first read of a setting.
        WriteFile(m_dir / FILE_NAME, in_content);
        UseNamedFile(m_dir / FILE_NAME);
    }

    // Finalize also drops the registered listeners and a comparison override, so a test must call
    // this, or UseFile, before it registers or overrides anything.
    void UseNamedFile(const std::string& in_path)
    {
        setenv("TAVROINI", in_path.c_str(), 1);
        // Needed before InitializeInstance: a reader that has loaded its file keeps the values
        // until it is finalized.
        TavroSettingReader::Finalize();
        TavroSettingReader::InitializeInstance(tavro_wstring(FILE_NAME), tavro_wstring("TAVROINI"),
                                               tavro_wstring("Driver"));
    }

    // Must stay above m_homeEnv. Members are built in the order of declaration, and m_homeEnv
    // takes its value from this directory's path.
    TempDir m_home;
    TempDir m_dir;
    ScopedEnv m_homeEnv;
    ScopedEnv m_variableEnv;
    ScopedEnv m_ansiEnv;
};

// The separator is "|" and not ":", so a colon that belongs to a library name stays visible:
// {"lib:x.so", "y.so"} gives "lib:x.so|y.so".
std::string Join(const std::vector<std::string>& in_items)
{
    std::string joined;
    for (const std::string& item : in_items)
    {
        joined += (joined.empty() ? "" : "|") + item;
    }
    return joined;
}

// Turns a flag into text, so that flag getters fit the one signature used in GetterCase.
std::string Bool(bool in_value)
{
    return in_value ? "true" : "false";
}

TEST_F(SettingsTest, NoFileGivesTheDefaults)
{
    // The variable names a file that does not exist. That is no error: each getter falls back to
    // its own default.
    UseNamedFile(m_dir / "absent.ini");
    EXPECT_EQ("./", TavroSettingReader::GetLogPath());
    EXPECT_EQ("/tmp/", TavroSettingReader::GetSwapFilePath());
    EXPECT_EQ("en-US", TavroSettingReader::GetDriverLocale());
    EXPECT_FALSE(TavroSettingReader::GetUseLogPrefix());
    EXPECT_FALSE(TavroSettingReader::GetTraceToStdErr());
    // This default comes from the caller: the path passed in is returned as it is.
    EXPECT_EQ("/opt/drv/", TavroSettingReader::GetErrorMessagesPath("/opt/drv/"));
    EXPECT_TRUE(TavroSettingReader::GetODBCInstLibs().empty());
    EXPECT_EQ(ENC_INVALID, TavroSettingReader::GetAppCharEncoding());
    // No driver manager detected in this process: unixODBC's encoding.
    EXPECT_EQ(ENC_UTF_16LE, TavroSettingReader::GetDriverManagerEncoding());
    // These getters have no default of their own and answer empty text, which leaves the choice to
    // their callers. They share one signature, so their addresses can stand in one list.
    for (const auto& getter : {&TavroSettingReader::GetLogFileCount, &TavroSettingReader::GetLogFileSize,
                               &TavroSettingReader::GetLogLevel, &TavroSettingReader::GetLogNamespace,
                               &TavroSettingReader::GetEncryptSwapFile, &TavroSettingReader::GetMemoryStrategy,
                               &TavroSettingReader::GetMemoryLimit, &TavroSettingReader::GetMemoryThresholdPercent,
                               &TavroSettingReader::GetSwapDiskLimit})
    {
        EXPECT_EQ("", getter());
    }
}

struct GetterCase
{
    const char* content; // the file after its "[Driver]" line
    // Holds the address of a plain getter, or a lambda where the getter takes an argument or
    // returns something other than text.
    std::function<std::string()> getter;
    const char* expected;
};

TEST_F(SettingsTest, TypedGetters)
{
    // Paths get a closing slash. A relative ERRORMESSAGESPATH is appended to the path passed in,
    // while an absolute one replaces it. The two flags differ: UseLogPrefix takes "TRUE" and "1",
    // but TRACETOSTDERR takes "1" and reads "true" as false. ODBCInstLib is split at colons, empty
    // parts are dropped, and "\:" stands for a colon inside a name, so "lib\:x.so:y.so" gives two
    // names.
    const GetterCase cases[] = {
        {"LogPath=/var/log/ferrow", &TavroSettingReader::GetLogPath, "/var/log/ferrow/"},
        {"SWAPFILEPATH=/data/swap", &TavroSettingReader::GetSwapFilePath, "/data/swap/"},
        {"UseLogPrefix=TRUE", [] { return Bool(TavroSettingReader::GetUseLogPrefix()); }, "true"},
        {"UseLogPrefix=1", [] { return Bool(TavroSettingReader::GetUseLogPrefix()); }, "true"},
        {"UseLogPrefix=yes", [] { return Bool(TavroSettingReader::GetUseLogPrefix()); }, "false"},
        {"TRACETOSTDERR=1", [] { return Bool(TavroSettingReader::GetTraceToStdErr()); }, "true"},
        {"TRACETOSTDERR=true", [] { return Bool(TavroSettingReader::GetTraceToStdErr()); }, "false"},
        {"ERRORMESSAGESPATH=msgs", [] { return TavroSettingReader::GetErrorMessagesPath("/opt/drv/"); },
         "/opt/drv/msgs/"},
        {"ERRORMESSAGESPATH=/usr/share/msgs", [] { return TavroSettingReader::GetErrorMessagesPath("/opt/drv/"); },
         "/usr/share/msgs/"},
        {"DriverLocale=de-DE", &TavroSettingReader::GetDriverLocale, "de-DE"},
        {"LogFileCount=5", &TavroSettingReader::GetLogFileCount, "5"},
        {"LogFileSize=1024", &TavroSettingReader::GetLogFileSize, "1024"},
        {"LogLevel=6", &TavroSettingReader::GetLogLevel, "6"},
        {"LogNamespace=ns.x", &TavroSettingReader::GetLogNamespace, "ns.x"},
        {"EncryptSwapFile=1", &TavroSettingReader::GetEncryptSwapFile, "1"},
        {"MemoryManagerStrategy=2", &TavroSettingReader::GetMemoryStrategy, "2"},
        {"MemoryManagerMemoryLimit=100", &TavroSettingReader::GetMemoryLimit, "100"},
        {"MemoryManagerThresholdPercent=80", &TavroSettingReader::GetMemoryThresholdPercent, "80"},
        {"MemoryManagerSwapDiskLimit=5000", &TavroSettingReader::GetSwapDiskLimit, "5000"},
        {"ODBCInstLib=libA.so:libB.so", [] { return Join(TavroSettingReader::GetODBCInstLibs()); },
         "libA.so|libB.so"},
        {"ODBCInstLib=:libA.so::libB.so:", [] { return Join(TavroSettingReader::GetODBCInstLibs()); },
         "libA.so|libB.so"},
        {"ODBCInstLib=lib\\:x.so:y.so", [] { return Join(TavroSettingReader::GetODBCInstLibs()); },
         "lib:x.so|y.so"},
        // Only the configured section counts.
        {"LogLevel=6\n[Other]\nLogPath=/elsewhere", &TavroSettingReader::GetLogPath, "./"},
    };
    for (const GetterCase& c : cases)
    {
        SCOPED_TRACE(c.content);
        // UseFile finalizes the reader, so no value from the previous row can answer for this one.
        UseFile(std::string("[Driver]\n") + c.content + "\n");
        EXPECT_EQ(c.expected, c.getter());
    }
}

TEST_F(SettingsTest, NamesMatchWhateverTheirCase)
{
    // The section is written "[driver]" while the reader was set up with "Driver", so the section
    // name is matched without case as well.
    UseFile("[driver]\nLogLevel=6\n");
    EXPECT_EQ("6", TavroSettingReader::ReadSetting("loglevel"));
    EXPECT_EQ("6", TavroSettingReader::ReadSetting("LogLevel"));
    EXPECT_EQ("6", TavroSettingReader::ReadSetting("LOGLEVEL"));
    // The whole name has to match: a longer name that starts with a known one finds nothing.
    EXPECT_EQ("", TavroSettingReader::ReadSetting("LogLevel2"));
}

TEST_F(SettingsTest, FileIsReadOnceUntilFinalize)
{
    UseFile("[Driver]\nLogLevel=6\n");
    EXPECT_EQ("6", TavroSettingReader::GetLogLevel());
    // Changes the file without telling the reader. The next read still gives 6, from the values
    // already loaded, and 2 appears once the reader is finalized and set up again.
    WriteFile(m_dir / FILE_NAME, "[Driver]\nLogLevel=2\n");
    EXPECT_EQ("6", TavroSettingReader::GetLogLevel());
    UseNamedFile(m_dir / FILE_NAME);
    EXPECT_EQ("2", TavroSettingReader::GetLogLevel());
}

// Sets the file's modification time in_age into the past, so that a read of
// it may be kept.
void Age(const std::string& in_path, std::chrono::seconds in_age)
{
    // The time is taken from the clock that file times use, so the two can be subtracted. A
    // negative age puts the file's time in the future.
    std::filesystem::last_write_time(in_path, std::filesystem::file_time_type::clock::now() - in_age);
}

TEST_F(SettingsTest, AFinalizedReaderReadsTheFileAgainOnlyWhenItChanged)
{
    UseFile("[Driver]\nLogLevel=6\n");
    // Without this the file would count as just written, and what was read from it would not be
    // kept for the next load.
    Age(m_dir / FILE_NAME, std::chrono::hours(1));
    // The counter goes on through Finalize and across tests, so only differences from this value
    // mean anything.
    const uint64_t before = TavroSettingReader::GetFileLoadCount();
    EXPECT_EQ("6", TavroSettingReader::GetLogLevel());
    EXPECT_EQ(before + 1, TavroSettingReader::GetFileLoadCount());
    // Finalizes and sets up the reader for the same file. Its values are served from the earlier
    // read, so the counter stays where it was.
    UseNamedFile(m_dir / FILE_NAME);
    EXPECT_EQ("6", TavroSettingReader::GetLogLevel());
    EXPECT_EQ(before + 1, TavroSettingReader::GetFileLoadCount()) << "an unchanged file was read again";

    WriteFile(m_dir / FILE_NAME, "[Driver]\nLogLevel=2\n");
    // The old and new contents are equally long, so the size cannot tell them apart. The times
    // can: one hour old before, thirty minutes old now.
    Age(m_dir / FILE_NAME, std::chrono::minutes(30));
    UseNamedFile(m_dir / FILE_NAME);
    EXPECT_EQ("2", TavroSettingReader::GetLogLevel());
    EXPECT_EQ(before + 2, TavroSettingReader::GetFileLoadCount());

    // The variable names another file.
    WriteFile(m_dir / "other.ini", "[Driver]\nLogLevel=3\n");
    Age(m_dir / "other.ini", std::chrono::hours(1));
    // What was kept belongs to the earlier path, so another file is read even though nothing about
    // the first one changed.
    UseNamedFile(m_dir / "other.ini");
    EXPECT_EQ("3", TavroSettingReader::GetLogLevel());
    EXPECT_EQ(before + 3, TavroSettingReader::GetFileLoadCount());
}

// The variable names the file itself, whatever its name, or a directory
// that holds the file under the configured name.
TEST_F(SettingsTest, TheVariableNamesTheFileOrTheDirectoryOfTheConfiguredName)
{
    WriteFile(m_dir / FILE_NAME, "[Driver]\nLogLevel=4\n");
    WriteFile(m_dir / "driver.ini", "[Driver]\nLogLevel=2\n");
    // The two files hold different levels, so the value read tells which one was opened: 2 for
    // "driver.ini", which the variable names in full, and 4 for the configured name inside the
    // directory, with or without a closing slash.
    const struct
    {
        std::string variable;
        const char* level;
    } cases[] = {{m_dir / "driver.ini", "2"}, {m_dir.Path(), "4"}, {m_dir.Path() + "/", "4"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.variable);
        UseNamedFile(c.variable);
        EXPECT_EQ(c.level, TavroSettingReader::GetLogLevel());
    }
}

// A file written just now may be written again within the same tick of its
// time: what was read from it is not kept.
TEST_F(SettingsTest, AFileJustWrittenIsReadAgainAtEveryLoad)
{
    UseFile("[Driver]\nLogLevel=6\n");
    const uint64_t before = TavroSettingReader::GetFileLoadCount();
    EXPECT_EQ("6", TavroSettingReader::GetLogLevel());
    UseNamedFile(m_dir / FILE_NAME);
    EXPECT_EQ("6", TavroSettingReader::GetLogLevel());
    // Both loads count, though the content is the same. The file was not aged here, which is the
    // one difference from the test that expects a single load.
    EXPECT_EQ(before + 2, TavroSettingReader::GetFileLoadCount());
}

// ---------------------------------------------------------------- ConfigurationFilesState

TEST(ConfigurationFilesStateTest, NoticesEveryChangeADriverManagerWould)
{
    TempDir dir;
    const std::string present = dir / "present.ini";
    const std::string absent = dir / "absent.ini";
    // A name used by this test alone, so setting and unsetting it cannot disturb the reader's own
    // variables.
    const char* const VARIABLE = "FERROW_STATE_TEST_INI";
    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool isNoticed;
    };
    // One fixed time for all rows, an hour back, so that the file looks the same before each
    // change.
    const std::filesystem::file_time_type written = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // The first row is the control: with no change the states must be equal. The last shows that a
    // variable set to empty text differs from one that is not set.
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"modification time", [&] { std::filesystem::last_write_time(present, written - std::chrono::minutes(1)); },
         true},
        {"file removed", [&] { std::filesystem::remove(present); }, true},
        {"file created", [&] { WriteFile(absent, "[Driver]\n"); }, true},
        {"variable set", [&] { setenv(VARIABLE, "x", 1); }, true},
        {"variable set to the empty text", [&] { setenv(VARIABLE, "", 1); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile(present, "[Driver]\nKey=1\n");
        // Has to follow the write, which would stamp the file with the current time. Together with
        // the two lines below it undoes whatever the previous row changed.
        std::filesystem::last_write_time(present, written);
        // Removing a file that is not there is no error, which is the case in most rows.
        std::filesystem::remove(absent);
        unsetenv(VARIABLE);
        const ConfigurationFilesState before = ConfigurationFilesState::Take({VARIABLE}, {present, absent});
        // Two states taken with nothing changed between them are equal, so a difference found
        // after the change comes from the change.
        EXPECT_TRUE(before == ConfigurationFilesState::Take({VARIABLE}, {present, absent}));
        c.change();
        const ConfigurationFilesState after = ConfigurationFilesState::Take({VARIABLE}, {present, absent});
        EXPECT_EQ(c.isNoticed, before != after);
        // The fingerprint names the state, not the moment it was taken.
        EXPECT_EQ(c.isNoticed, before.Fingerprint() != after.Fingerprint());
    }
    unsetenv(VARIABLE);
    // A default state is unequal even to another default one, so a holder that starts with one
    // sees a difference at its first comparison.
    EXPECT_FALSE(ConfigurationFilesState() == ConfigurationFilesState()) << "a state never taken matches nothing";
}

TEST(ConfigurationFilesStateTest, IsSettledOnlyWhenNoFileChangedJustBefore)
{
    TempDir dir;
    const std::string path = dir / "settings.ini";
    // A file that does not exist has no recent time, so its absence alone leaves the state
    // settled.
    EXPECT_TRUE(ConfigurationFilesState::Take({}, {path}).IsSettled()) << "no file at all";
    WriteFile(path, "[Driver]\n");
    // The file was written a moment ago, and a further write could leave its time unchanged, so
    // this state cannot vouch for the content.
    EXPECT_FALSE(ConfigurationFilesState::Take({}, {path}).IsSettled());
    Age(path, std::chrono::hours(1));
    EXPECT_TRUE(ConfigurationFilesState::Take({}, {path}).IsSettled());
    // A time ahead of the clock may be overtaken by an edit.
    Age(path, -std::chrono::hours(1));
    EXPECT_FALSE(ConfigurationFilesState::Take({}, {path}).IsSettled());
    // A state that was never taken vouches for nothing, in contrast to a taken one that found no
    // file.
    EXPECT_FALSE(ConfigurationFilesState().IsSettled());
}

TEST_F(SettingsTest, IllFormedFileRaisesAtEveryReadUntilMended)
{
    // The bad line is the third of the file, which is the "3" expected as the second parameter.
    // The valid LogLevel before it does not save the load.
    UseFile("[Driver]\nLogLevel=6\nno equals sign here\n");
    // The second round shows that a failed load is not remembered as done: the file is read again
    // and raises again.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            TavroSettingReader::ReadSetting("LogLevel");
            ADD_FAILURE() << "no error raised";
        }
        catch (const ProductException& e)
        {
            EXPECT_EQ(tavro_wstring(L"IniParseError"), e.GetLocalizableDiagnostic().GetMessageKey());
            // Guards the two indexes below: the path of the file comes first, then the line
            // number.
            ASSERT_EQ(2u, e.GetMessageParams().size());
            EXPECT_EQ(m_dir / FILE_NAME, Utf8(e.GetMessageParams()[0]));
            EXPECT_EQ("3", Utf8(e.GetMessageParams()[1]));
        }
        // A getter with a default does not hide the bad file behind it: the error comes through
        // instead of "./".
        EXPECT_THROW(TavroSettingReader::GetLogPath(), ProductException);
        // These treat an unreadable file as unset.
        EXPECT_EQ("en-US", TavroSettingReader::GetDriverLocale());
        EXPECT_EQ(ENC_INVALID, TavroSettingReader::GetAppCharEncoding());
        EXPECT_EQ(ENC_UTF_16LE, TavroSettingReader::GetDriverManagerEncoding());
    }
    // The failed loads left the reader unloaded: the mended file is read.
    WriteFile(m_dir / FILE_NAME, "[Driver]\nLogLevel=6\n");
    // No Finalize comes between the failure and this read, so the reader has to recover by itself.
    EXPECT_EQ("6", TavroSettingReader::ReadSetting("LogLevel"));
}

TEST_F(SettingsTest, VariableAndFileNameCanBeReplaced)
{
    WriteFile(m_dir / "other.ini", "[Driver]\nLogLevel=3\n");
    UseFile("[Driver]\nLogLevel=6\n");
    ScopedEnv other("FERROW_OTHER_INI", (m_dir / "other.ini").c_str());
    // Comes before the first read, while no file is loaded yet. "TAVROINI" still names the file
    // with level 6, so the 3 below shows that the new variable is used in its place.
    TavroSettingReader::SetUnixConfigEnvVariable(tavro_wstring("FERROW_OTHER_INI"));
    EXPECT_EQ("3", TavroSettingReader::GetLogLevel());

    // Without any variable the file name is looked for from the working
    // directory on.
    TavroSettingReader::Finalize();
    TavroSettingReader::InitializeInstance(tavro_wstring(FILE_NAME), tavro_wstring("FERROW_NO_SUCH_VARIABLE"),
                                           tavro_wstring("Driver"));
    // Replaces the name given one call earlier. FILE_NAME with level 6 lies in the same directory,
    // so reading 3 shows which of the two names was used.
    TavroSettingReader::SetConfigurationIniFile(tavro_wstring("other.ini"));
    EXPECT_EQ(tavro_wstring("other.ini"), TavroSettingReader::GetConfigurationIniFile());
    // The file is looked for at the first read, so the working directory has to be changed before
    // that and stay until it is done.
    ScopedWorkingDirectory cwd(m_dir.Path());
    EXPECT_EQ("3", TavroSettingReader::GetLogLevel());
}

TEST_F(SettingsTest, NothingConfiguredReadsNothing)
{
    // No InitializeInstance: no file name, so no directory is mistaken for it.
    ScopedWorkingDirectory cwd(m_dir.Path());
    // The fixture's constructor finalized the reader and nothing set it up again. Reading is still
    // allowed and answers empty text, and getters with a default still give it.
    EXPECT_EQ("", TavroSettingReader::ReadSetting("LogLevel"));
    EXPECT_EQ("./", TavroSettingReader::GetLogPath());
}

// Listeners -----------------------------------------------------------------

struct Change
{
    std::string name;
    // Empty when the setting had no value before, as at the first load of the file.
    std::string oldValue;
    std::string newValue;

    // EXPECT_EQ on two vectors of Change needs this, as it compares them item by item.
    bool operator==(const Change& in_other) const
    {
        return name == in_other.name && oldValue == in_other.oldValue && newValue == in_other.newValue;
    }
};

// GoogleTest finds this function by the namespace of its argument, so it must stay in the same one
// as Change. Without it a failed comparison would print the raw bytes.
void PrintTo(const Change& in_change, std::ostream* out)
{
    *out << in_change.name << ": \"" << in_change.oldValue << "\" -> \"" << in_change.newValue << "\"";
}

// The call arrives on whichever thread makes the reader load its file, so the list is guarded by a
// mutex.
class RecordingListener : public TavroSettingReader::Listener
{
public:
    void OnSettingChanged(const std::string& in_name,
                          const std::string& in_oldValue,
                          const std::string& in_newValue) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_changes.push_back(Change{in_name, in_oldValue, in_newValue});
    }

    // Returns a copy made under the lock, so the caller can look at it while further changes are
    // recorded.
    std::vector<Change> Changes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_changes;
    }

private:
    std::mutex m_mutex;
    std::vector<Change> m_changes;
};

TEST_F(SettingsTest, ListenersAreToldOfLoadedValues)
{
    UseFile("[Driver]\nLogLevel=6\nLogPath=/logs\n");
    RecordingListener level;
    RecordingListener levelRemoved;
    RecordingListener size;
    TavroSettingReader::RegisterListener(level, "loglevel"); // any case
    TavroSettingReader::RegisterListener(levelRemoved, "LogLevel");
    TavroSettingReader::RegisterListener(size, "LogFileSize");
    // Unregistering matches the name without case too: this removes the pair registered as
    // "LogLevel" and leaves the one of the other listener.
    TavroSettingReader::UnregisterListener(levelRemoved, "LOGLEVEL");

    // The first read loads the file, and that load is what tells the listeners. They have to be
    // registered before it.
    EXPECT_EQ("6", TavroSettingReader::GetLogLevel());
    // An absent setting read later is stored empty without telling anyone.
    EXPECT_EQ("", TavroSettingReader::GetLogFileSize());
    EXPECT_EQ("", TavroSettingReader::GetLogFileSize());

    // The name arrives as "LOGLEVEL", neither as the file spells it nor as the listener was
    // registered, so a listener must not compare it with its own spelling by case.
    EXPECT_EQ((std::vector<Change>{{"LOGLEVEL", "", "6"}}), level.Changes());
    EXPECT_TRUE(levelRemoved.Changes().empty());
    EXPECT_TRUE(size.Changes().empty());
}

// A listener that reads settings (the reader's lock is recursive) and removes
// itself while being told.
class ReentrantListener : public TavroSettingReader::Listener
{
public:
    void OnSettingChanged(const std::string& in_name, const std::string&, const std::string& in_newValue) override
    {
        ++m_calls;
        // Reads from the reader while it is still telling its listeners, on the same thread. With
        // a lock that is not recursive this call would wait for itself.
        m_seenDuringCall = TavroSettingReader::ReadSetting("LogPath");
        m_valueDuringCall = in_newValue;
        // Changes the set of listeners while the reader is going through it, so the reader's walk
        // has to survive the removal of the entry it is at.
        TavroSettingReader::UnregisterListener(*this, in_name);
    }

    int m_calls = 0;
    std::string m_seenDuringCall;
    std::string m_valueDuringCall;
};

TEST_F(SettingsTest, ListenerMayCallBackIntoTheReader)
{
    UseFile("[Driver]\nLogLevel=6\nLogPath=/logs\n");
    ReentrantListener listener;
    RecordingListener other;
    TavroSettingReader::RegisterListener(listener, "LogLevel");
    // Registered for the same name after the one that removes itself, to show that the removal
    // does not make the reader skip it.
    TavroSettingReader::RegisterListener(other, "LogLevel");

    EXPECT_EQ("6", TavroSettingReader::GetLogLevel());
    EXPECT_EQ(1, listener.m_calls);
    EXPECT_EQ("6", listener.m_valueDuringCall);
    EXPECT_EQ((std::vector<Change>{{"LOGLEVEL", "", "6"}}), other.Changes());
    // The read inside the call did not load the file a second time, and the
    // loaded value of the other setting is in place afterwards.
    EXPECT_EQ("/logs/", TavroSettingReader::GetLogPath());
}

TEST_F(SettingsTest, ConcurrentFirstReadersLoadOnce)
{
    UseFile("[Driver]\nLogLevel=6\n");
    RecordingListener listener;
    TavroSettingReader::RegisterListener(listener, "LogLevel");

    constexpr int THREADS = 8;
    std::mutex mutex;
    std::condition_variable cv;
    // Read and written under the mutex alone. It holds the threads back until all have been
    // created, so that their first reads overlap.
    bool go = false;
    // Has a slot for each thread. They write to different elements, so no lock is needed, and the
    // vector must not be resized while they run.
    std::vector<std::string> seen(THREADS);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
    {
        threads.emplace_back([&, i] {
            {
                // The inner block frees the mutex before the setting is read. Held any longer, it
                // would let the threads read one after another and the race would not be tested.
                std::unique_lock<std::mutex> lock(mutex);
                // The predicate covers a thread that gets here after notify_all: it sees go
                // already true and does not wait.
                cv.wait(lock, [&] { return go; });
            }
            seen[i] = TavroSettingReader::GetLogLevel();
        });
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so that a thread between its test of go and its sleep cannot miss
        // the wake-up.
        go = true;
    }
    cv.notify_all();
    for (std::thread& t : threads)
    {
        t.join();
    }
    EXPECT_EQ(std::vector<std::string>(THREADS, "6"), seen);
    // A second load would have told the listener again, so one change stands for one load.
    EXPECT_EQ(1u, listener.Changes().size());
}

TEST_F(SettingsTest, UnregisteringAListenerTheReaderDoesNotKnowChangesNothing)
{
    UseFile("[Driver]\nLogLevel=6\n");
    RecordingListener listener;
    RecordingListener other;
    // No listener at all is registered under this name.
    TavroSettingReader::UnregisterListener(listener, "NeverRegistered");
    TavroSettingReader::RegisterListener(other, "LogLevel");
    // The name is known here, but with another listener. Both the listener and the name have to
    // match for an entry to go.
    TavroSettingReader::UnregisterListener(listener, "LogLevel");
    // Finalize drops every listener: one torn down afterwards unregisters
    // from a reader that no longer knows it.
    TavroSettingReader::RegisterListener(listener, "LogPath");
    TavroSettingReader::Finalize();
    TavroSettingReader::UnregisterListener(listener, "LogPath");
    UseFile("[Driver]\nLogLevel=6\nLogPath=/logs\n");
    // UseFile finalized the reader once more and so dropped this listener too: it has to be
    // registered anew, and this is not a second registration of the same pair.
    TavroSettingReader::RegisterListener(other, "LogLevel");

    EXPECT_EQ("6", TavroSettingReader::GetLogLevel());
    EXPECT_EQ("/logs/", TavroSettingReader::GetLogPath());
    EXPECT_EQ((std::vector<Change>{{"LOGLEVEL", "", "6"}}), other.Changes());
    EXPECT_TRUE(listener.Changes().empty());
}

using SettingsDeathTest = SettingsTest;

// Another name for the same fixture: GoogleTest runs suites whose names end in "DeathTest" ahead
// of the others.
TEST_F(SettingsDeathTest, ProgrammingErrorsEndTheProcess)
{
    // In this style the child process starts the test program afresh and runs up to the statement,
    // instead of going on from a fork, which copies the calling thread alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RecordingListener listener;
    // The two names differ in case only, so they make the same pair. Registering it twice is a
    // programming error, where unregistering an unknown pair is not.
    EXPECT_DEATH(
        {
            TavroSettingReader::RegisterListener(listener, "LogLevel");
            TavroSettingReader::RegisterListener(listener, "LOGLEVEL");
        },
        "register same <Listener, Key> combination twice");
    // The expected text is a regular expression, so it stops before the parentheses of the call,
    // which would be read as a group.
    EXPECT_DEATH(TavroSettingReader::ReadSetting(""), "Assertion Failed: !in_valueName.empty");
    EXPECT_DEATH(TavroSettingReader::OverrideKeyComparator(static_cast<TavroSettingReader::KeyComparatorType>(3)),
                 "Invalid enum value 3");
    // A comparator without a function is refused, and the block does nothing else with it than
    // create it.
    EXPECT_DEATH(
        {
            TavroSettingReader::KeyComparator comparator(nullptr);
            (void)comparator;
        },
        "Assertion Failed: m_cmpFn");
}

// The plain comparison orders names as their C strings compare without
// case: ASCII folded to lower case, a NUL ending a name.
TEST(SettingsKeyOrder, NamesCompareAsTheirCStringsWithoutCase)
{
    struct Case
    {
        std::string left;
        std::string right;
        // The sign of the comparison: -1 when left comes first, 0 when the names are the same, 1
        // when right comes first.
        int order;
    };
    // '_' is 95, between 'Z' (90) and 'a' (97). Folding to lower case therefore puts it before all
    // letters, as in "Log_" before "LogA"; folding to upper case would turn that round. Bytes
    // above 127 are not folded and compare as unsigned values, so 0xA9 follows 0x89. The lengths
    // given to std::string keep the NUL and what follows it in the name, yet "ab\0c" equals "AB".
    const Case cases[] = {
        {"LogLevel", "loglevel", 0},
        {"a", "B", -1},
        {"ab", "abc", -1},
        {"", "a", -1},
        {"", "", 0},
        // '_' lies between the upper and the lower letters.
        {"_", "a", -1},
        {"_", "Z", -1},
        {"Log_", "LogA", -1},
        {"\x7F", "z", 1},
        {"\xC3\xA9", "\xC3\x89", 1},
        {std::string("ab\0c", 4), "AB", 0},
        {std::string("ab\0c", 4), std::string("ab\0d", 4), 0},
        {std::string("a\0", 2), "a", 0},
        {std::string("a\0", 2), "ab", -1},
    };
    const TavroSettingReader::KeyComparator less =
        TavroSettingReader::KeyComparator::ForType(TavroSettingReader::KEY_COMPARATOR_ASCII_CI);
    for (const Case& c : cases)
    {
        // The comparator only answers "less", so equality shows as false in both directions. A map
        // would treat two such names as one key.
        EXPECT_EQ(c.order < 0, less(c.left, c.right))
            << ::testing::PrintToString(c.left) << " < " << ::testing::PrintToString(c.right);
        EXPECT_EQ(c.order > 0, less(c.right, c.left))
            << ::testing::PrintToString(c.right) << " < " << ::testing::PrintToString(c.left);
        // strcasecmp promises just the sign of its result, so (r > 0) - (r < 0) reduces it to -1,
        // 0 or 1. It confirms that the table itself states the order correctly.
        EXPECT_EQ(c.order,
                  (strcasecmp(c.left.c_str(), c.right.c_str()) > 0) - (strcasecmp(c.left.c_str(), c.right.c_str()) < 0))
            << ::testing::PrintToString(c.left);
    }
}

// Comparison override ----------------------------------------------------------

const char* const DOTTED_TIMEOUT = "t\xC4\xB0meout"; // U+0130, capital I with dot above
// The literal is split because a hex escape takes all hex digits that follow: joined, \x9F and the
// letter e would be read as one number.
const char* const SHARP_S_STREET = "stra\xC3\x9F"
                                   "e"; // folds to "strasse"

TEST_F(SettingsTest, TurkishComparisonMatchesDottedI)
{
    UseFile("[Driver]\nTIMEOUT=30\n");
    // Loads the file under the plain comparison, so the override below has to rearrange settings
    // already stored and not just later ones.
    EXPECT_EQ("30", TavroSettingReader::ReadSetting("timeout"));
    TavroSettingReader::OverrideKeyComparator(TavroSettingReader::KEY_COMPARATOR_UNICODE_TURKISH_CI);
    EXPECT_EQ("30", TavroSettingReader::ReadSetting(DOTTED_TIMEOUT));
    EXPECT_EQ("30", TavroSettingReader::ReadSetting("TimeOut"));
}

TEST_F(SettingsTest, PlainUnicodeComparisonKeepsDottedIApart)
{
    UseFile("[Driver]\nTIMEOUT=30\nSTRASSE=1\n");
    EXPECT_EQ("30", TavroSettingReader::ReadSetting("timeout"));
    TavroSettingReader::OverrideKeyComparator(TavroSettingReader::KEY_COMPARATOR_UNICODE_CI);
    // Without the Turkish rule U+0130 folds to an i followed by a combining dot, which is not the
    // plain i of "timeout".
    EXPECT_EQ("", TavroSettingReader::ReadSetting(DOTTED_TIMEOUT));
    // Full case folding may change the length: the one letter U+00DF becomes "ss", so the name
    // meets "STRASSE".
    EXPECT_EQ("1", TavroSettingReader::ReadSetting(SHARP_S_STREET));
}

TEST_F(SettingsTest, OverrideThatWouldMergeChangesNothing)
{
    UseFile("[Driver]\nSTRASSE=1\n");
    // Distinct under the ASCII comparison: a second, empty entry.
    EXPECT_EQ("", TavroSettingReader::ReadSetting(SHARP_S_STREET));
    try
    {
        // Under this comparison both stored names fold to "strasse", and one of the two values
        // would be lost. The reader raises an error instead of choosing.
        TavroSettingReader::OverrideKeyComparator(TavroSettingReader::KEY_COMPARATOR_UNICODE_CI);
        ADD_FAILURE() << "no error raised";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ("Overriding key comparator merged existing settings!", e.what());
    }
    // Still two entries with their own values, so the refused override left both the settings and
    // the old comparison in place.
    EXPECT_EQ("1", TavroSettingReader::ReadSetting("strasse"));
    EXPECT_EQ("", TavroSettingReader::ReadSetting(SHARP_S_STREET));
}

TEST_F(SettingsTest, ListenersFollowTheOverride)
{
    UseFile("[Driver]\nTIMEOUT=30\n");
    RecordingListener listener;
    // Under the comparison in force at this point the name matches nothing in the file. The
    // listener is reached because the override takes the registrations along with the settings.
    TavroSettingReader::RegisterListener(listener, DOTTED_TIMEOUT);
    TavroSettingReader::OverrideKeyComparator(TavroSettingReader::KEY_COMPARATOR_UNICODE_TURKISH_CI);
    EXPECT_EQ("30", TavroSettingReader::ReadSetting("timeout"));
    // The listener is told the name "TIMEOUT", not the spelling it was registered with.
    EXPECT_EQ((std::vector<Change>{{"TIMEOUT", "", "30"}}), listener.Changes());
    TavroSettingReader::UnregisterListener(listener, "TIMEOUT");
}

// Encodings --------------------------------------------------------------------------

TEST_F(SettingsTest, DriverManagerEncodingSetting)
{
    // The three names are taken exactly as written: lower case is refused, and so is "UTF-16LE",
    // though "UTF-16" gives that very encoding.
    const struct
    {
        const char* value;
        EncodingType expected; // ENC_INVALID: refused
    } cases[] = {
        {"UTF-8", ENC_UTF_8},      {"UTF-16", ENC_UTF_16LE}, {"UTF-32", ENC_UTF_32LE},
        {"utf-8", ENC_INVALID},    {"ISO-8859-1", ENC_INVALID}, {"UTF-16LE", ENC_INVALID},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        UseFile(std::string("[Driver]\nDRIVERMANAGERENCODING=") + c.value + "\n");
        if (ENC_INVALID == c.expected)
        {
            // The failure names the key and its value, on standard error
            // once however often the start-up is tried.
            const std::string expected = std::string("DriverManagerEncoding setting is not a legal encoding. The "
                                                     "driver's configuration file gives DriverManagerEncoding=") +
                                         c.value + "; it takes UTF-8, UTF-16 or UTF-32.";
            ::testing::internal::CaptureStderr();
            // The capture spans both attempts, and the text is compared as a whole, so a second
            // copy of the message would fail the test.
            for (int attempt = 0; attempt < 2; ++attempt)
            {
                try
                {
                    TavroSettingReader::GetDriverManagerEncoding();
                    ADD_FAILURE() << "no error raised";
                }
                catch (const StartupInitException& e)
                {
                    // The message key holds the finished text itself and not the name of an entry
                    // to look up.
                    EXPECT_EQ(tavro_wstring(expected), e.GetLocalizableDiagnostic().GetMessageKey());
                }
            }
            const std::string told = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(expected + "\n", told);
        }
        else
        {
            EXPECT_EQ(c.expected, TavroSettingReader::GetDriverManagerEncoding());
        }
    }
}

TEST_F(SettingsTest, ApplicationEncodingSettingAndVariable)
{
    UseFile("[Driver]\nANSIENCODING=ISO-8859-1\n");
    EXPECT_EQ(ICUUtils::GetEncodingEnum("ISO-8859-1"), TavroSettingReader::GetAppCharEncoding());
    // Supports the line above: had ICU not known the name, both sides could be ENC_INVALID and
    // still agree.
    EXPECT_NE(ENC_INVALID, TavroSettingReader::GetAppCharEncoding());
    {
        // The variable wins over the setting.
        ScopedEnv variable("TAVRO_APP_ANSI_ENCODING", "UTF-16");
        // No reload comes before this, so the variable is looked at on each call and not kept with
        // the settings of the file.
        EXPECT_EQ(ENC_UTF_16LE, TavroSettingReader::GetAppCharEncoding());
    }
    {
        // A bad variable raises an error although the file holds a usable value: the reader does
        // not fall back to it. The message names the variable, since that is where the value came
        // from.
        ScopedEnv variable("TAVRO_APP_ANSI_ENCODING", "no-such-charset");
        try
        {
            TavroSettingReader::GetAppCharEncoding();
            ADD_FAILURE() << "no error raised";
        }
        catch (const StartupInitException& e)
        {
            EXPECT_EQ(tavro_wstring("ANSIEncoding setting is not a legal encoding. The environment gives "
                                    "TAVRO_APP_ANSI_ENCODING=no-such-charset; it takes UTF-8, UTF-16, UTF-32 or an "
                                    "encoding name ICU knows."),
                      e.GetLocalizableDiagnostic().GetMessageKey());
        }
    }
    // The variables of the blocks above are gone by now, so the setting in the file decides again.
    UseFile("[Driver]\nANSIENCODING=UTF-32\n");
    EXPECT_EQ(ENC_UTF_32LE, TavroSettingReader::GetAppCharEncoding());
}

// The reader's own listener and the platform's converters ---------------------------------

bool UsesOptimizedConverter()
{
    // Asks the platform's factory for a real converter and looks at its type. It reads s_platform
    // without a test, so the platform must have been initialized.
    AutoPtr<IWStreamConverter> converter =
        Platform::s_platform->GetWStreamConverterFactory()->MakeNewWStreamConverter(ENC_UTF_8, ENC_UTF_16LE, false);
    return nullptr != dynamic_cast<SiconvStreamConverter*>(converter.Get());
}

TEST_F(SettingsTest, DisableOptimizedEncodingConverterSwitchesThePlatform)
{
    // Has to come before the file is loaded: the reader's listener acts on the platform that
    // exists at that moment.
    Platform::InitializePlatform(false);
    // Without this check the test would pass on a pair that has no optimized converter in either
    // state.
    ASSERT_TRUE(UsesOptimizedConverter()) << "the pair has no optimized converter; the test proves nothing";

    UseFile("[Driver]\nDisableOptimizedEncodingConverter=1\n");
    // Any read will do, and its result is not needed: it loads the file, and the load tells the
    // listener.
    TavroSettingReader::GetLogLevel();
    EXPECT_FALSE(UsesOptimizedConverter());

    // Finalize registers the reader's own listener again.
    UseFile("[Driver]\nDisableOptimizedEncodingConverter=false\n");
    TavroSettingReader::GetLogLevel();
    EXPECT_TRUE(UsesOptimizedConverter());
    // Takes the platform away again, as the next test requires that there is none.
    Platform::UninitializePlatform();
}

TEST_F(SettingsTest, DisableOptimizedEncodingConverterWithoutPlatform)
{
    // The precondition of the test: the listener is told of the setting while there is no platform
    // to switch.
    ASSERT_EQ(nullptr, Platform::s_platform);
    UseFile("[Driver]\nDisableOptimizedEncodingConverter=1\nLogLevel=6\n");
    // The load has to run to its end all the same, so that the other settings in the file can be
    // read.
    EXPECT_EQ("6", TavroSettingReader::GetLogLevel());
    EXPECT_EQ("1", TavroSettingReader::ReadSetting("DisableOptimizedEncodingConverter"));
}

} // namespace
