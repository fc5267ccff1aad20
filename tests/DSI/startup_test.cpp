// Counted start-up and tear-down of the shared singletons with the test
// driver registered through the driver factory. Process-wide state: this
// program runs on its own.
#include "DSI/DSIDriverSingleton.h"
#include "DSI/SharedSingletonManager.h"
#include "Support/DMCharacteristics.h"
#include "Support/Platform.h"
#include "DSI/DSIException.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/IMessageSource.h"
#include "Support/Security/KerberosInterfaces.h"
#include "Support/Security/KerberosSecurity.h"
#include "Support/SingletonWrapperT.h"
#include "Support/ThreadPool.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/tavro_wstring.h"

#include "TestDSIDriver.h"
#include "logging_testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Tavro::DSI;
using namespace Tavro::Support;
using FerrowTest::TestDriverFactory;

namespace {

// Whether every process-wide slot start-up fills is filled (or all empty).
std::vector<bool> SlotStates()
{
    // The entries are compared by position and by number with ALL_STARTED and NOTHING_STARTED, so
    // adding a slot here means raising the 11 in both.
    return {SingletonWrapperT<DMCharacteristics>::HasInstance(),
            SingletonWrapperT<ThreadPool>::HasInstance(),
            SingletonWrapperT<TavroSecurity>::HasInstance(),
            SingletonWrapperT<SqlConverterFactory>::HasInstance(),
            SingletonWrapperT<SqlDataFactory>::HasInstance(),
            SingletonWrapperT<SqlDataTypeUtilities>::HasInstance(),
            SingletonWrapperT<SqlTypeMetadataFactory>::HasInstance(),
            SingletonWrapperT<SqlCDataTypeUtilities>::HasInstance(),
            SingletonWrapperT<SqlCTypeMetadataFactory>::HasInstance(),
            nullptr != SqlCDataPool::s_poolInstance,
            nullptr != DSIDriverSingleton::GetDSIDriver()};
}

// Parentheses ask for eleven copies of the value; braces would be read as a list of elements.
const std::vector<bool> ALL_STARTED(11, true);
const std::vector<bool> NOTHING_STARTED(11, false);

// Keeps the tests apart although they share process-wide state: SetUp insists that nothing is
// started, and TearDown undoes whatever start-ups a test leaves. The driver factory's static call
// counter and behaviour switch let a test choose how start-up goes and see how often a driver was
// requested.
class StartupTest : public LogTesting::ScratchLogTest
{
protected:
    void SetUp() override
    {
        LogTesting::ScratchLogTest::SetUp();
        // Static values outlive a test, so the counter and the behaviour are put back before each
        // one.
        TestDriverFactory::s_calls = 0;
        TestDriverFactory::s_behaviour = TestDriverFactory::CREATE;
        // Reports state left behind by an earlier test here, before it can confuse the counts
        // below.
        ASSERT_EQ(0, SharedSingletonManager::GetInitCount());
        ASSERT_EQ(NOTHING_STARTED, SlotStates());
    }

    void TearDown() override
    {
        // Matches each remaining Initialize with one Uninitialize, also when a failed ASSERT ended
        // the test early. The check on the count matters because Uninitialize at 0 ends the
        // process.
        while (SharedSingletonManager::GetInitCount() > 0)
        {
            SharedSingletonManager::Uninitialize();
        }
        LogTesting::ScratchLogTest::TearDown();
    }
};

TEST_F(StartupTest, CountedStartAndTearDown)
{
    SharedSingletonManager::Initialize(false);
    EXPECT_EQ(1, SharedSingletonManager::GetInitCount());
    EXPECT_EQ(1, TestDriverFactory::s_calls);
    EXPECT_EQ(ALL_STARTED, SlotStates());
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    ASSERT_NE(nullptr, dynamic_cast<FerrowTest::TestDSIDriver*>(driver));
    // The instance ID is the process ID, so this holds only within the process that ran the
    // start-up.
    EXPECT_EQ(static_cast<uint64_t>(getpid()), driver->GetInstanceID());
    EXPECT_EQ(DirectoryUtil::GetDirectoryPath(), driver->GetDriverLocation());
    // Credential factories come from the security singleton start-up made.
    EXPECT_FALSE(driver->CreateCredentialFactory().IsNull());

    // Further calls only count.
    SharedSingletonManager::Initialize(false);
    EXPECT_EQ(2, SharedSingletonManager::GetInitCount());
    // The second call leaves the factory alone and, as the next check shows, keeps the same driver
    // object.
    EXPECT_EQ(1, TestDriverFactory::s_calls);
    EXPECT_EQ(driver, DSIDriverSingleton::GetDSIDriver());

    SharedSingletonManager::Uninitialize();
    EXPECT_EQ(1, SharedSingletonManager::GetInitCount());
    // With a count of 1 left, everything is still in place; only the call that brings the count to
    // 0 takes it down.
    EXPECT_EQ(ALL_STARTED, SlotStates());
    EXPECT_EQ(1, FerrowTest::TestDSIDriver::s_liveDrivers);

    SharedSingletonManager::Uninitialize();
    EXPECT_EQ(0, SharedSingletonManager::GetInitCount());
    EXPECT_EQ(NOTHING_STARTED, SlotStates());
    EXPECT_EQ(nullptr, DSIDriverSingleton::GetDSIDriver());
    // An empty slot alone would not show that the driver was destroyed, so the live objects are
    // counted too.
    EXPECT_EQ(0, FerrowTest::TestDSIDriver::s_liveDrivers);

    // And again from the start.
    SharedSingletonManager::Initialize(false);
    // The counter was not reset in between, so 2 means that the second start-up created a driver
    // of its own.
    EXPECT_EQ(2, TestDriverFactory::s_calls);
    EXPECT_EQ(ALL_STARTED, SlotStates());
}

TEST_F(StartupTest, EncodingsFromTheDriver)
{
    SharedSingletonManager::Initialize(false);
    // Both encodings are process-wide statics of tavro_wstring, so they apply to strings
    // everywhere once start-up has run.
    EXPECT_EQ(ENC_UTF_8, tavro_wstring::s_databaseCharEncoding.load());
    EXPECT_EQ(ENC_UTF_8, tavro_wstring::s_databaseWCharEncoding.load());
}

TEST_F(StartupTest, FailedStartUpIsUndoneAndCanBeRetried)
{
    TestDriverFactory::s_behaviour = TestDriverFactory::RAISE;
    // The factory's own exception reaches the caller, and the failed call does not add to the
    // count.
    EXPECT_THROW(SharedSingletonManager::Initialize(false), ErrorException);
    EXPECT_EQ(0, SharedSingletonManager::GetInitCount());
    EXPECT_EQ(NOTHING_STARTED, SlotStates());
    // The platform is not among the slots in SlotStates, so it is checked separately.
    EXPECT_EQ(nullptr, Platform::s_platform);

    TestDriverFactory::s_behaviour = TestDriverFactory::CREATE;
    SharedSingletonManager::Initialize(false);
    EXPECT_EQ(1, SharedSingletonManager::GetInitCount());
    // The failed attempt reached the factory as well, so the retry makes it two calls.
    EXPECT_EQ(2, TestDriverFactory::s_calls);
    EXPECT_EQ(ALL_STARTED, SlotStates());
}

TEST_F(StartupTest, FailureAfterTheDriverWasInstalledIsUndone)
{
    // An application encoding the settings reader does not know fails the
    // start-up after the driver, the pool and the security singleton exist.
    UseSettings("DriverManagerEncoding=EBCDIC\n");
    EXPECT_THROW(SharedSingletonManager::Initialize(false), StartupInitException);
    EXPECT_EQ(0, SharedSingletonManager::GetInitCount());
    EXPECT_EQ(NOTHING_STARTED, SlotStates());
    // The driver already existed when the failure came, so undoing the start-up has to destroy it
    // and not merely empty its slot.
    EXPECT_EQ(0, FerrowTest::TestDSIDriver::s_liveDrivers);
}

TEST_F(StartupTest, VersionsAtInfoLevelWhateverTheLogLevel)
{
    // At the warning level an information line would normally be dropped, so the two version lines
    // show that they are written regardless of the level.
    UseSettings("LogLevel=warning\nLogPath=" + Path("logs") + "\n");
    SharedSingletonManager::Initialize(false);
    ILogger* log = DSIDriverSingleton::GetDSIDriver()->GetDriverLog();
    // The configured level is in force once start-up returns.
    EXPECT_EQ(LOG_WARNING, log->GetLogLevel());

    const std::vector<std::string> lines = LogTesting::SplitLines(LogTesting::ReadText(Path("logs/driver.log")));
    // Exactly two lines, so nothing else got through; an ASSERT because both are indexed below.
    ASSERT_EQ(2u, lines.size());
    const std::string where = "Tavro::DSI::SharedSingletonManager::LogVersions";
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(LogTesting::LinePattern("INFO ", where, "SDK Version: 01\\.00\\.00\\.01", true))))
        << lines[0];
    EXPECT_TRUE(std::regex_match(
        lines[1], std::regex(LogTesting::LinePattern("INFO ", where, "DSII Version: 07\\.08\\.0009", true))))
        << lines[1];
}

TEST_F(StartupTest, LoggedExceptionsTakeTheirTextFromTheDriversMessages)
{
    UseSettings("LogLevel=error\nLogPath=" + Path("logs") + "\nDriverLocale=de-DE\n");
    SharedSingletonManager::Initialize(false);
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    const DSIException raised(DIAG_GENERAL_ERROR, tavro_wstring(L"DSIDriverPropNotFound"),
                              std::vector<tavro_wstring>{tavro_wstring(L"5")});
    driver->GetDriverLog()->LogError("Tavro::DSI", "StartupTest", "Log", raised);

    // The expected text is loaded from the driver's own messages with the same locale, key and
    // parameter, so the test does not depend on the wording.
    tavro_wstring expected;
    driver->GetMessageSource()->LoadMessage("de-DE", tavro_wstring(L"DSIDriverPropNotFound"), DSI_ERROR,
                                            std::vector<tavro_wstring>{tavro_wstring(L"5")}, expected);
    // With an empty text the search below would only look for the prefix and a line end.
    ASSERT_FALSE(expected.IsEmpty());
    const std::string text = LogTesting::ReadText(Path("logs/driver.log"));
    EXPECT_NE(std::string::npos, text.find("ERROR")) << text;
    EXPECT_NE(std::string::npos, text.find("StartupTest::Log: " + expected.GetAsUTF8() + "\n")) << text;
}

TEST_F(StartupTest, NoVersionLinesWhenTheLogIsOff)
{
    // A log path without a level leaves logging off, and then the file is not even created.
    UseSettings("LogPath=" + Path("logs") + "\n");
    SharedSingletonManager::Initialize(false);
    EXPECT_EQ(LOG_OFF, DSIDriverSingleton::GetDSIDriver()->GetDriverLog()->GetLogLevel());
    EXPECT_FALSE(std::filesystem::exists(Path("logs/driver.log")));
}

TEST_F(StartupTest, RunningThreadPoolOutlivesTheTearDown)
{
    SharedSingletonManager::Initialize(false);
    ThreadPool* pool = SingletonWrapperT<ThreadPool>::GetInstance();
    pool->Start();
    // The count reaches 0 and the driver goes, but a pool that is still running keeps its slot and
    // stays the same object.
    SharedSingletonManager::Uninitialize();
    EXPECT_TRUE(SingletonWrapperT<ThreadPool>::HasInstance());
    EXPECT_EQ(pool, SingletonWrapperT<ThreadPool>::GetInstance());
    EXPECT_EQ(nullptr, DSIDriverSingleton::GetDSIDriver());
    // The tear-down left the pool alone, so the test stops it and then deletes it. Otherwise the
    // next SetUp would find a filled slot and fail.
    pool->Stop();
    SingletonWrapperT<ThreadPool>::DeleteInstance();
}

// Uses no fixture: each statement runs in a child process, so neither the start-ups nor the
// changed factory behaviour reach the parent or the other checks.
TEST(StartupDeathTest, ProgrammingErrorsEndTheProcess)
{
    // Without an earlier Initialize the count is already 0, and the message names the counter.
    EXPECT_DEATH(SharedSingletonManager::Uninitialize(), "s_initCount");
    EXPECT_DEATH(
        {
            TestDriverFactory::s_behaviour = TestDriverFactory::RETURN_NONE;
            SharedSingletonManager::Initialize(false);
        },
        "dsiDriver");
    // The argument must agree between calls: once started with false, a call with true ends the
    // process instead of just counting.
    EXPECT_DEATH(
        {
            SharedSingletonManager::Initialize(false);
            SharedSingletonManager::Initialize(true);
        },
        "Can't initialize Server with ODBC or OLEDB\\.");
}

} // namespace
