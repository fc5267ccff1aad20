// The driver from the first environment to the last: one driver however many
// threads ask first, a full start-up after every last free, the process-wide
// flags, the shared pool and security uses given back, and start-up failures
// that fail the allocation without ending the process and leave nothing for
// the next allocation to trip over. CTest runs every test in a process of its
// own; they also pass one after the other in one process.
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/SharedSingletonManager.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/ODBCIniReader.h"
#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Security/KerberosSecurity.h"
#include "Support/SingletonWrapperT.h"
#include "Support/ThreadPool.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "TestDSIDriver.h"
#include "driver_testing.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::DriverTest;
using FerrowTest::TestDriverFactory;
using FerrowTest::TestDriverScript;
using FerrowTest::TestDSIDriver;

namespace {

// The origin the log records for lines written during start-up. The tests pick out those lines by
// it, so it must match the logged text exactly.
const char* const STARTUP_WHERE = "Tavro::ODBC|Driver|Initialize";

class DriverLifeTest : public DriverTest
{
protected:
    // The start-up lines the log got, in order.
    std::vector<std::string> StartupLines() const { return LogTexts(STARTUP_WHERE, "LogInfo"); }

    // Beginnings of lines, in the order they are logged. Those that end after the colon leave the
    // value open.
    static std::vector<std::string> ExpectedStartupLines()
    {
        return {"Database CHAR Encoding: UTF-8",
                "Database WCHAR Encoding: UTF-8",
                "Driver ANSI CHAR Encoding: ",
                "Driver Manager WCHAR Encoding: UTF-16LE",
                "Detected Driver Manager: ",
                "Locale name: ",
                "Bitness: 64-bit"};
    }

    // Each line begins as expected (driver manager and locale vary by host).
    static void ExpectStartupLines(const std::vector<std::string>& in_lines)
    {
        const std::vector<std::string> expected = ExpectedStartupLines();
        // Ends this helper only, not the test that called it. It has to come first because the
        // loop indexes both vectors by the expected size.
        ASSERT_EQ(expected.size(), in_lines.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            // Searching backwards from position 0 can match only at the start, so the result is 0
            // for a line with this beginning and npos for others.
            EXPECT_EQ(0u, in_lines[i].rfind(expected[i], 0)) << in_lines[i];
        }
    }
};

// Eight threads are held back and released together, so that their first calls overlap instead of
// running one after the other as the threads are created.
TEST_F(DriverLifeTest, RacingFirstCallsGetOneDriver)
{
    std::mutex mutex;
    std::condition_variable go;
    bool released = false;
    std::vector<Driver*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
    {
        threads.emplace_back([&, i] {
            {
                std::unique_lock<std::mutex> lock(mutex);
                // A thread that gets here after the release finds the flag set and does not wait,
                // so the notification cannot be missed.
                go.wait(lock, [&] { return released; });
            }
            // The vector has its full size before any thread starts, so it never reallocates, and
            // each thread writes an element of its own.
            seen[i] = Driver::GetDriver();
        });
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    go.notify_all();
    for (std::thread& thread : threads)
    {
        thread.join();
    }

    ASSERT_NE(nullptr, seen[0]);
    for (Driver* driver : seen)
    {
        EXPECT_EQ(seen[0], driver);
    }
    // Equal pointers alone would not show a second driver that was made and thrown away. The
    // factory's call count and the number of live drivers do.
    EXPECT_EQ(1, TestDriverFactory::s_calls);
    EXPECT_EQ(1, TestDSIDriver::s_liveDrivers);

    // Ownership passes to this pointer, and the driver lives on until the pointer is told to hold
    // nothing two lines below. The counts are read after that, to show that the shared singletons
    // went with it.
    AutoPtr<Driver> taken = Driver::TakeDriver();
    EXPECT_EQ(seen[0], taken.Get());
    taken.Attach(nullptr);
    EXPECT_EQ(0, TestDSIDriver::s_liveDrivers);
    EXPECT_EQ(0, Tavro::DSI::SharedSingletonManager::GetInitCount());
}

TEST_F(DriverLifeTest, EveryAllocationAfterTheLastFreeRunsAFullStartUp)
{
    for (int cycle = 1; cycle <= 3; ++cycle)
    {
        SCOPED_TRACE(cycle);
        const size_t linesBefore = StartupLines().size();
        void* first = nullptr;
        void* second = nullptr;
        ASSERT_EQ(SQL_SUCCESS, AllocateEnvironment(&first));
        ASSERT_EQ(SQL_SUCCESS, AllocateEnvironment(&second));
        // One factory call a cycle, not one an environment: the second allocation joins the driver
        // already there. A driver kept from the cycle before would leave this count behind.
        EXPECT_EQ(cycle, TestDriverFactory::s_calls);
        EXPECT_EQ(1, Tavro::DSI::SharedSingletonManager::GetInitCount());
        const std::vector<std::string> lines = StartupLines();
        ExpectStartupLines(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore),
                                                    lines.end()));

        // The order matters here: freeing one of two environments must leave the driver in place,
        // and freeing the last must take it and the shared singletons away.
        EXPECT_EQ(SQL_SUCCESS, FreeEnvironment(first));
        EXPECT_TRUE(HasDriver());
        EXPECT_EQ(SQL_SUCCESS, FreeEnvironment(second));
        EXPECT_FALSE(HasDriver());
        EXPECT_EQ(0, Tavro::DSI::SharedSingletonManager::GetInitCount());
        EXPECT_EQ(0, TestDSIDriver::s_liveDrivers);
    }
}

TEST_F(DriverLifeTest, NoStartUpLinesAtWarningLevel)
{
    // The start-up lines are logged as information, which this level leaves out.
    m_log.SetLogLevel(LOG_WARNING);
    void* environment = nullptr;
    ASSERT_EQ(SQL_SUCCESS, AllocateEnvironment(&environment));
    EXPECT_TRUE(StartupLines().empty());
    EXPECT_EQ(SQL_SUCCESS, FreeEnvironment(environment));
}

TEST_F(DriverLifeTest, AnUnrecognisedDriverManagerIsLoggedWithTheKeyThatSetsItsEncoding)
{
    // Called straight, with no driver manager in the process.
    m_log.SetLogLevel(LOG_WARNING);
    void* environment = nullptr;
    ASSERT_EQ(SQL_SUCCESS, AllocateEnvironment(&environment));
    const std::vector<std::string> warnings = LogTexts(STARTUP_WHERE, "LogWarning");
    // Asserted, since the checks below read the first element.
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(std::string::npos, warnings[0].find("No driver manager was recognised")) << warnings[0];
    EXPECT_NE(std::string::npos, warnings[0].find("taken as UTF-16LE")) << warnings[0];
    EXPECT_NE(std::string::npos, warnings[0].find("DriverManagerEncoding")) << warnings[0];
    EXPECT_EQ(SQL_SUCCESS, FreeEnvironment(environment));
}

TEST_F(DriverLifeTest, EachDriverStartsThePoolAndUsesSecurityOnceAndGivesThemBack)
{
    // Held here, the shared singletons outlive each driver, so what a
    // driver gives back shows.
    Tavro::DSI::SharedSingletonManager::Initialize(false);
    ThreadPool& pool = *SingletonWrapperT<ThreadPool>::GetInstance();
    TavroSecurity& security = *SingletonWrapperT<TavroSecurity>::GetInstance();
    for (int cycle = 1; cycle <= 3; ++cycle)
    {
        SCOPED_TRACE(cycle);
        void* first = nullptr;
        void* second = nullptr;
        ASSERT_EQ(SQL_SUCCESS, AllocateEnvironment(&first));
        EXPECT_FALSE(pool.IsStopped());
        // Stays at 1 after the second allocation too, because the use belongs to the driver and
        // not to the environment.
        EXPECT_EQ(1, security.GetAPIRefCount());
        ASSERT_EQ(SQL_SUCCESS, AllocateEnvironment(&second));
        EXPECT_EQ(1, security.GetAPIRefCount());
        EXPECT_EQ(SQL_SUCCESS, FreeEnvironment(first));
        // The second environment still needs the pool, so the first free must not stop it.
        EXPECT_FALSE(pool.IsStopped());
        EXPECT_EQ(SQL_SUCCESS, FreeEnvironment(second));
        EXPECT_TRUE(pool.IsStopped());
        EXPECT_EQ(0, security.GetAPIRefCount());
    }

    // A driver whose environment could not be made took nothing.
    TestDriverScript::s_failingStep = TestDriverScript::ENVIRONMENT_STEP;
    // One failure is enough, as only one allocation is tried. It comes while the environment is
    // being made, and neither the running pool nor the security use may be left behind.
    TestDriverScript::s_stepFailures = 1;
    TestDriverScript::s_raiseAtStep = [] { throw std::bad_alloc(); };
    void* refused = nullptr;
    EXPECT_EQ(SQL_ERROR, AllocateEnvironment(&refused));
    EXPECT_TRUE(pool.IsStopped());
    EXPECT_EQ(0, security.GetAPIRefCount());
    // Pairs with the Initialize at the top. Without it the count would stay above 0 and the tests
    // that expect 0 would fail when run later in the same process.
    Tavro::DSI::SharedSingletonManager::Uninitialize();
}

TEST_F(DriverLifeTest, FlagsAreSetOnlyByTheValueOne)
{
    struct Case
    {
        uint32_t value;
        bool expected;
    };
    // The value 2 is the telling case: a plain test for non-zero would take it as true.
    const Case cases[] = {{0, false}, {1, true}, {2, false}};
    // Pairs each property with the process-wide flag that start-up sets from it, so one loop
    // covers them all.
    const std::vector<std::pair<Tavro::DSI::DSIDriverPropertyKey, bool*>> flags = {
        {Tavro::DSI::DSI_DRIVER_KEEP_NUMSTRING_LEADING_ZERO, &ConversionUtilities::s_keepNumstringLeadingZero},
        {Tavro::DSI::DSI_DRIVER_NUMSTRING_TRUNCATE_ZERO, &ConversionUtilities::s_numstringTruncateZero},
        {Tavro::DSI::DSI_DRIVER_PAD_INTERVAL_LEADING_FIELD, &ConversionUtilities::s_padIntervalLeadingField},
        {Tavro::DSI::DSI_DRIVER_KEEP_ZERO_TIMESTAMP_FRACTION, &ConversionUtilities::s_keepZeroTimestampFraction},
        {Tavro::DSI::DSI_DRIVER_KEEP_ZERO_TIME_FRACTION, &ConversionUtilities::s_keepZeroTimeFraction},
        {Tavro::DSI::DSI_DRIVER_USE_STDLIB_STRTOD, &ConversionUtilities::s_UseStdlibStrtod},
        {Tavro::DSI::DSI_DRIVER_ALLOW_INCREASED_STMT_CONCURRENCY, &Driver::s_allowIncreasedStmtConc},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Drops the properties of the case before, which would otherwise still be in the list
        // beside the new ones.
        TestDriverScript::s_driverProperties.clear();
        for (const auto& flag : flags)
        {
            // Detach gives the attribute up to the shared pointer, leaving it one owner. The flag
            // is then set to the opposite of what is expected, so a start-up that never wrote it
            // would fail the check: for the value 1 it begins as false and must become true.
            TestDriverScript::s_driverProperties.emplace_back(
                flag.first, std::shared_ptr<AttributeData>(AttributeData::MakeNewUInt32AttributeData(c.value).Detach()));
            *flag.second = !c.expected;
        }
        void* environment = nullptr;
        ASSERT_EQ(SQL_SUCCESS, AllocateEnvironment(&environment));
        for (const auto& flag : flags)
        {
            EXPECT_EQ(c.expected, *flag.second) << "property " << flag.first;
        }
        EXPECT_EQ(SQL_SUCCESS, FreeEnvironment(environment));
    }
}

TEST_F(DriverLifeTest, FreeingAHandleThatIsNoEnvironmentChangesNothing)
{
    void* environment = nullptr;
    ASSERT_EQ(SQL_SUCCESS, AllocateEnvironment(&environment));
    Driver* driver = Driver::GetDriverUnchecked();
    // A handle the same driver generated, but for a statement. It shows that the kind of handle is
    // checked, not merely whether the driver knows the number.
    void* other = driver->GenerateStatementHandle();
    EXPECT_EQ(SQL_INVALID_HANDLE, FreeEnvironment(other));
    EXPECT_EQ(SQL_INVALID_HANDLE, FreeEnvironment(nullptr));
    // The refused calls must not count as the last free, which would have taken the driver down
    // under the live environment.
    EXPECT_EQ(driver, Driver::GetDriverUnchecked());
    EXPECT_NE(nullptr, driver->GetEnvironment(environment));
    EXPECT_EQ(nullptr, driver->GetEnvironment(other));
    EXPECT_EQ(SQL_SUCCESS, FreeEnvironment(environment));
}

// Whether the library is mapped into the process now, without loading it.
bool IsLoaded(const char* in_library)
{
    // With RTLD_NOLOAD the call succeeds only for a library already in the process. Success still
    // adds a reference, which the dlclose below gives back, so asking does not itself keep the
    // library loaded.
    void* handle = dlopen(in_library, RTLD_LAZY | RTLD_NOLOAD);
    if (nullptr == handle)
    {
        return false;
    }
    dlclose(handle);
    return true;
}

// The installer library is loaded by the first read and stays for the
// process after the last free: a driver loaded again reads through it.
TEST_F(DriverLifeTest, TheInstallerLibraryStaysLoadedAfterTheLastFree)
{
    const char* const installer = "libiodbcinst.so.2";
    // The test shows nothing if the library is there from the start, so it stops here in that
    // case.
    ASSERT_FALSE(IsLoaded(installer)) << "the test program must not link the installer library";
    UseSettings(std::string("ODBCInstLib=") + installer + "\n");
    for (int cycle = 1; cycle <= 2; ++cycle)
    {
        SCOPED_TRACE(cycle);
        void* environment = nullptr;
        ASSERT_EQ(SQL_SUCCESS, AllocateEnvironment(&environment));
        // Making an environment does not load the library. In the first cycle it is absent until
        // the read below, and in the second it is still there from the first.
        EXPECT_EQ(cycle > 1, IsLoaded(installer));
        Tavro::DSI::DSIConnSettingRequestMap entries;
        // A name no configuration is expected to hold: the read has to load the library, yet finds
        // no entries.
        ODBCIniReader::GetKeyValuePairs(ODBCIniReader::ODBC_INI, tavro_wstring("FerrowNoSuchDataSource"), entries);
        EXPECT_TRUE(entries.empty());
        EXPECT_TRUE(IsLoaded(installer));
        EXPECT_EQ(SQL_SUCCESS, FreeEnvironment(environment));
        EXPECT_TRUE(IsLoaded(installer));
    }
}

// How a start-up can fail, and where its report goes.
struct StartupFault
{
    // Names the case in the trace when a check fails.
    const char* name;
    // Sets the fault up. It runs after the script, factory and settings have been put back to
    // normal, so it has the last word.
    std::function<void()> arrange;
    // When true, the error count in the log must grow. When false, the log's errors are not
    // checked at all, so false does not promise that nothing was logged.
    bool reportedToLog;
    // A failure only the user can mend: the line standard error and the
    // driver's log get, naming the setting; nullptr for the others.
    const char* toldToUser = nullptr;
};

// Compared as a whole, so the value in it must be the one the encoding case writes to the
// settings.
const char* const ILLEGAL_ENCODING_TOLD = "DriverManagerEncoding setting is not a legal encoding. The driver's "
                                          "configuration file gives DriverManagerEncoding=EBCDIC; it takes UTF-8, "
                                          "UTF-16 or UTF-32.";

class StartupFailureTest : public DriverLifeTest
{
protected:
    // The three values work together: which step fails, how many failures it has, and what is
    // raised there. A step that start-up passes more than once needs the number to reach the pass
    // that is meant, as the driver log case does with 2.
    static void FailStep(TestDriverScript::DriverStep in_step, int in_times, std::function<void()> in_raise)
    {
        TestDriverScript::s_failingStep = in_step;
        TestDriverScript::s_stepFailures = in_times;
        TestDriverScript::s_raiseAtStep = std::move(in_raise);
    }

    // A plain error, which fails the allocation. The configuration error in the last test is
    // raised at one of the same steps and does not.
    static void RaiseError()
    {
        throw ErrorException(DIAG_GENERAL_ERROR, DSI_ERROR, tavro_wstring(L"DriverFactoryFailed"));
    }
};

TEST_F(StartupFailureTest, AFailedStartUpFailsTheAllocationAndTheNextOneStartsAfresh)
{
    const std::vector<StartupFault> faults = {
        {"driver factory", [] { TestDriverFactory::s_behaviour = TestDriverFactory::RAISE; }, false},
        // The shared start-up reads the log once for its version lines; the
        // second read is the ODBC driver's.
        {"driver log", [] { FailStep(TestDriverScript::LOG_STEP, 2, RaiseError); }, false},
        {"behaviour hooks", [] { FailStep(TestDriverScript::SEMANTICS_STEP, 1, RaiseError); }, true},
        {"event handler", [] { FailStep(TestDriverScript::EVENT_HANDLER_STEP, 1, RaiseError); }, false},
        {"environment", [] { FailStep(TestDriverScript::ENVIRONMENT_STEP, 1, RaiseError); }, true},
        {"illegal encoding in the settings",
         [this] { UseSettings("DriverManagerEncoding=EBCDIC\n"); }, false, ILLEGAL_ENCODING_TOLD},
    };
    for (const StartupFault& fault : faults)
    {
        SCOPED_TRACE(fault.name);
        // Clears what the last case arranged. The log is set again after it, so that the new
        // driver writes to the log these checks read.
        TestDriverScript::Reset();
        TestDriverScript::s_driverLog = &m_log;
        TestDriverFactory::s_behaviour = TestDriverFactory::CREATE;
        UseSettings("");
        fault.arrange();
        // Start-up errors are logged from two places, depending on whether the driver or its
        // environment failed, so both are added up. The log keeps earlier cases' lines, hence a
        // count before and after.
        const size_t errorsBefore = LogTexts(STARTUP_WHERE, "LogErrorException").size() +
                                    LogTexts("Tavro::ODBC|Driver|CreateEnvironment", "LogErrorException").size();

        ::testing::internal::CaptureStderr();
        void* environment = nullptr;
        EXPECT_EQ(SQL_ERROR, AllocateEnvironment(&environment));
        const std::string errorOutput = ::testing::internal::GetCapturedStderr();

        // Checked for each fault, since each stops start-up at a different point and so has
        // different things to give back.
        EXPECT_FALSE(HasDriver());
        EXPECT_EQ(0, Tavro::DSI::SharedSingletonManager::GetInitCount());
        EXPECT_EQ(0, TestDSIDriver::s_liveDrivers);
        const size_t errorsAfter = LogTexts(STARTUP_WHERE, "LogErrorException").size() +
                                   LogTexts("Tavro::ODBC|Driver|CreateEnvironment", "LogErrorException").size();
        if (fault.reportedToLog)
        {
            EXPECT_LT(errorsBefore, errorsAfter);
        }
        if (nullptr != fault.toldToUser)
        {
            // The driver manager shows only that the environment could not
            // be made: the setting and its value are named on standard
            // error, once however often the allocation is tried, and in the
            // log of the driver that went with the start-up.
            EXPECT_EQ(std::string(fault.toldToUser) + "\n", errorOutput);
            // Exactly one line, so the same failure must not be logged twice during one start-up.
            EXPECT_EQ(std::vector<std::string>{fault.toldToUser},
                      LogTexts("Tavro::DSI|SharedSingletonManager|Initialize", "LogError"));
            ::testing::internal::CaptureStderr();
            // The settings still hold the bad value, so this fails in the same way, but the user
            // has been told and standard error stays empty.
            EXPECT_EQ(SQL_ERROR, AllocateEnvironment(&environment));
            EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
        }
        else
        {
            // Never on the application's standard error; without a log the
            // line goes to the trace.
            EXPECT_EQ("", errorOutput);
        }

        // The fault gone, the next allocation starts a whole new driver.
        TestDriverScript::s_failingStep = TestDriverScript::NO_STEP;
        TestDriverFactory::s_behaviour = TestDriverFactory::CREATE;
        UseSettings("");
        ASSERT_EQ(SQL_SUCCESS, AllocateEnvironment(&environment));
        // Even after the step that makes the behaviour hooks has failed, the new driver must have
        // them.
        EXPECT_NE(nullptr, Driver::GetDriverUnchecked()->GetSemantics());
        EXPECT_EQ(SQL_SUCCESS, FreeEnvironment(environment));
    }
}

TEST_F(StartupFailureTest, AConfigurationErrorIsToldToEveryEnvironmentAsAWarning)
{
    // The same step as the behaviour hooks fault above, but the type of exception decides: this
    // one lets the driver start and the allocation succeed with a warning.
    FailStep(TestDriverScript::SEMANTICS_STEP, 1, [] { throw StartupInitException(tavro_wstring(L"IllegalEncoding")); });
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, AllocateEnvironment(&first));
    // The step is set to fail once, and no second start-up takes place. The warning here therefore
    // comes from the driver, which keeps the error for later environments.
    ASSERT_EQ(SQL_SUCCESS_WITH_INFO, AllocateEnvironment(&second));
    Driver* driver = Driver::GetDriverUnchecked();
    EXPECT_TRUE(driver->HasConfigurationError());
    // The step that failed still has to leave the driver with hooks to work with.
    EXPECT_NE(nullptr, driver->GetSemantics());
    for (void* handle : {first, second})
    {
        // One record for each environment: the second neither misses the warning nor adds to the
        // first one's.
        EXPECT_EQ((std::vector<std::string>{"HY000 The driver's configuration names an encoding that is not valid."}),
                  Records(driver->GetEnvironment(handle)->GetDiagManager()));
    }
    EXPECT_EQ(SQL_SUCCESS, FreeEnvironment(first));
    EXPECT_EQ(SQL_SUCCESS, FreeEnvironment(second));
}

} // namespace
