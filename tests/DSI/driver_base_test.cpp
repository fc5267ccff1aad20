// The driver base: the defaults of every driver property, the settings of the
// memory manager and swap encryption, the driver log, the property lookups
// and a driver outliving the settings reader, through the test driver.
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIException.h"
#include "DSI/DSIFileLogger.h"
#include "DSI/DSIMessageSource.h"
#include "Support/AttributeData.h"
#include "Support/UtilityFactory.h"
#include "Support/SQLState.h"
#include "Support/TavroSettingReader.h"

#include "TestDSIDriver.h"
#include "logging_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;
using FerrowTest::TestDSIDriver;

namespace {

// Drivers are built under chosen settings and then questioned through their properties, log,
// message source and instance data. Most tests go through MakeDriver, which puts the settings in
// place and hands back a driver owned by the test. Values are then read with GetProperty, and
// Unsigned evens out the different widths of the unsigned ones. The last tests cover a driver that
// outlives the settings reader, which needs a process of its own, and the mapping from information
// types to property keys, which needs no driver.
class DriverBaseTest : public LogTesting::ScratchLogTest
{
protected:
    // A driver made under the given settings.
    AutoPtr<TestDSIDriver> MakeDriver(const std::string& in_settings)
    {
        // The settings go in before the driver is constructed, so whatever the constructor reads
        // from them is already what the test asked for.
        UseSettings(in_settings);
        return AutoPtr<TestDSIDriver>(new TestDSIDriver());
    }

    // Widens an unsigned attribute to 64 bits, so that one table can hold expectations for
    // properties of different widths. Every type other than the two named cases is read as a
    // native unsigned integer, so pass only unsigned attributes.
    static uint64_t Unsigned(AttributeData* in_value)
    {
        switch (in_value->GetType())
        {
        case ATTR_UINT16:
            return in_value->GetUInt16Value();
        case ATTR_UINT32:
            return in_value->GetUInt32Value();
        default:
            return in_value->GetUIntNativeValue();
        }
    }
};

TEST_F(DriverBaseTest, DefaultsOfTheBase)
{
    AutoPtr<TestDSIDriver> driver = MakeDriver("");
    // Each row fixes the attribute type as well as the number, since callers must pick the getter
    // that fits the type. A property that keeps its value but changes its width fails here too.
    const struct
    {
        DSIDriverPropertyKey key;
        AttributeType type;
        int64_t value;
    } integers[] = {
        {DSI_DRIVER_ACTIVE_ENVIRONMENTS, ATTR_UINT16, 0},
        {DSI_DRIVER_ASYNC_MODE, ATTR_UINT32, 2},
        {DSI_DRIVER_FILE_USAGE, ATTR_UINT16, 0},
        {DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH, ATTR_INT32, 65532},
        {DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE, ATTR_INT32, 65532},
        {DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE, ATTR_INT32, 65532},
        {DSI_DRIVER_CONVERT_TO_NATIVE_SQL, ATTR_INT32, 0},
        {DSI_DRIVER_ODBC_INTERFACE_CONFORMANCE, ATTR_UINT32, 1},
        {DSI_DRIVER_GETDATA_ANY_ORDER, ATTR_INT16, 1},
        {DSI_DRIVER_STANDARD_CLI_CONFORMANCE, ATTR_UINT32, 2},
        {DSI_DRIVER_KEEP_NUMSTRING_LEADING_ZERO, ATTR_UINT32, 1},
        {DSI_DRIVER_MEMORY_MANAGER_STRATEGY, ATTR_UINT16, 2},
        {DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT, ATTR_UINT_NATIVE, 2048},
        {DSI_DRIVER_PAD_INTERVAL_LEADING_FIELD, ATTR_UINT32, 0},
        {DSI_DRIVER_EXACT_CATALOG_RESTRICTIONS, ATTR_UINT32, 1},
        {DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT, ATTR_UINT16, 80},
        {DSI_DRIVER_KEEP_ZERO_TIMESTAMP_FRACTION, ATTR_UINT32, 0},
        {DSI_DRIVER_KEEP_ZERO_TIME_FRACTION, ATTR_UINT32, 0},
        {DSI_DRIVER_NUMSTRING_TRUNCATE_ZERO, ATTR_UINT32, 0},
        {DSI_DRIVER_ASYNC_DBC_FUNCTIONS, ATTR_UINT32, 1},
        {DSI_DRIVER_ALLOW_INCREASED_STMT_CONCURRENCY, ATTR_UINT32, 1},
        {DSI_DRIVER_APPROX_NUMERIC_DIGITS_FROM_PRECISION, ATTR_UINT32, 1},
        {DSI_DRIVER_MEMORY_MANAGER_SWAP_DISK_LIMIT, ATTR_UINT_NATIVE, 0},
        {DSI_DRIVER_BINARY_FETCH_IN_DATABASE_ENCODING, ATTR_UINT32, 0},
        {DSI_DRIVER_ENCRYPT_SWAP_FILE, ATTR_UINT32, 0},
        {DSI_DRIVER_CHECK_CONNECTION_SETTINGS, ATTR_UINT32, 1},
        {DSI_DRIVER_NO_DELAYED_AUTOCOMMIT_OFF, ATTR_UINT32, 0},
        {DSI_DRIVER_RESULT_SET_AFTER_EXECUTE, ATTR_UINT32, 0},
        {DSI_DRIVER_TRANSLATION_ATTRIBUTES_SUPPORTED, ATTR_UINT32, 0},
        {DSI_DRIVER_USE_STDLIB_STRTOD, ATTR_UINT32, 0},
        {DSI_DRIVER_QUERY_TEXT_LOG_LEVEL, ATTR_INT32, 4},
    };
    for (const auto& entry : integers)
    {
        AttributeData* value = driver->GetProperty(entry.key);
        // The type chooses the getter below, so a wrong type ends the test here instead of reading
        // the value through a getter that does not fit.
        ASSERT_EQ(entry.type, value->GetType()) << entry.key;
        // Both signed types are read through the 32-bit getter, so the 16-bit
        // DSI_DRIVER_GETDATA_ANY_ORDER takes that path as well. Everything else in the table is
        // unsigned and goes through Unsigned.
        const int64_t actual = (ATTR_INT16 == entry.type || ATTR_INT32 == entry.type)
                                   ? static_cast<int64_t>(value->GetInt32Value())
                                   : static_cast<int64_t>(Unsigned(value));
        EXPECT_EQ(entry.value, actual) << entry.key;
    }

    EXPECT_EQ("03.80", driver->GetProperty(DSI_DRIVER_DRIVER_ODBC_VER)->GetWStringValue()->GetAsUTF8());
    EXPECT_EQ("1995", driver->GetProperty(DSI_DRIVER_XOPEN_CLI_YEAR)->GetWStringValue()->GetAsUTF8());
}

TEST_F(DriverBaseTest, TheDriverOverridesWhatItsServerNeeds)
{
    AutoPtr<TestDSIDriver> driver = MakeDriver("");
    EXPECT_EQ(TestDSIDriver::DRIVER_NAME, driver->GetProperty(DSI_DRIVER_DRIVER_NAME)->GetWStringValue()->GetAsUTF8());
    EXPECT_EQ(TestDSIDriver::DRIVER_VERSION,
              driver->GetProperty(DSI_DRIVER_DRIVER_VER)->GetWStringValue()->GetAsUTF8());
    EXPECT_EQ(ENC_UTF_8, driver->GetProperty(DSI_DRIVER_DATABASE_CHAR_ENCODING)->GetInt16Value());
    EXPECT_EQ(ENC_UTF_8, driver->GetProperty(DSI_DRIVER_DATABASE_WCHAR_ENCODING)->GetInt16Value());
    EXPECT_EQ(1u, driver->GetProperty(DSI_DRIVER_USE_LOCAL_CREDENTIALS)->GetUInt32Value());
}

TEST_F(DriverBaseTest, DriverVersionShowsMajorMinorAndBuild)
{
    AutoPtr<TestDSIDriver> driver = MakeDriver("");
    driver->SetDefaultDriverVersion(1, 2, 99, 45);
    // Major and minor are padded to two digits and the build to four, while the third number, 99,
    // does not appear in the text.
    EXPECT_EQ("01.02.0045", driver->GetProperty(DSI_DRIVER_DRIVER_VER)->GetWStringValue()->GetAsUTF8());
    // Too wide for the 16-character field: cut, never overrun.
    driver->SetDefaultDriverVersion(123456, 7, 0, 1234567);
    // The full text, 123456.07.1234567, has 17 characters. The field keeps 15 of them plus the
    // terminator, so the build loses its last two digits.
    EXPECT_EQ("123456.07.12345", driver->GetProperty(DSI_DRIVER_DRIVER_VER)->GetWStringValue()->GetAsUTF8());
}

TEST_F(DriverBaseTest, MemoryManagerAndSwapSettings)
{
    // The first row gives the defaults that a rejected value falls back to. Strategies 1 and 3 are
    // taken, while 0 and 4 give 2. Threshold percentages 0 and 100 are both taken, while 101 gives
    // 80. A memory limit of 0 gives 2048, and 12x is refused as a whole, not read as 12. The swap
    // limit turns abc and -1 into 0, and swap encryption is switched on by 1 but not by the word
    // true.
    const struct
    {
        const char* settings;
        uint64_t strategy;
        uint64_t limit;
        uint64_t threshold;
        uint64_t swapLimit;
        uint64_t encrypt;
    } cases[] = {
        {"", 2, 2048, 80, 0, 0},
        {"MemoryManagerStrategy=1\nMemoryManagerMemoryLimit=512\nMemoryManagerThresholdPercent=0\n"
         "MemoryManagerSwapDiskLimit=100\nEncryptSwapFile=1\n",
         1, 512, 0, 100, 1},
        {"MemoryManagerStrategy=4\nMemoryManagerMemoryLimit=0\nMemoryManagerThresholdPercent=101\n"
         "MemoryManagerSwapDiskLimit=abc\nEncryptSwapFile=true\n",
         2, 2048, 80, 0, 0},
        {"MemoryManagerStrategy=3\nMemoryManagerThresholdPercent=abc\nMemoryManagerSwapDiskLimit=-1\n", 3, 2048, 80, 0,
         0},
        {"MemoryManagerStrategy=0\nMemoryManagerMemoryLimit=12x\nMemoryManagerThresholdPercent=100\n", 2, 2048, 100, 0,
         0},
        {"MemoryManagerStrategy=65538\nMemoryManagerThresholdPercent=65616\n", 2, 2048, 80, 0, 0},
    };
    for (const auto& entry : cases)
    {
        // Every row gets a new driver, so no property value carries over from the row before.
        AutoPtr<TestDSIDriver> driver = MakeDriver(entry.settings);
        EXPECT_EQ(entry.strategy, Unsigned(driver->GetProperty(DSI_DRIVER_MEMORY_MANAGER_STRATEGY))) << entry.settings;
        EXPECT_EQ(entry.limit, Unsigned(driver->GetProperty(DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT))) << entry.settings;
        EXPECT_EQ(entry.threshold, Unsigned(driver->GetProperty(DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT)))
            << entry.settings;
        EXPECT_EQ(entry.swapLimit, Unsigned(driver->GetProperty(DSI_DRIVER_MEMORY_MANAGER_SWAP_DISK_LIMIT)))
            << entry.settings;
        EXPECT_EQ(entry.encrypt, Unsigned(driver->GetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILE))) << entry.settings;
    }
}

TEST_F(DriverBaseTest, PropertiesAreReplacedAndMissingOnesRaise)
{
    AutoPtr<TestDSIDriver> driver = MakeDriver("");
    driver->SetProperty(DSI_DRIVER_ASYNC_MODE, AttributeData::MakeNewUInt32AttributeData(0));
    EXPECT_EQ(0u, driver->GetProperty(DSI_DRIVER_ASYNC_MODE)->GetUInt32Value());

    // Clearing removes the defaults along with the value set above, so a key that was readable a
    // moment ago now raises.
    driver->ClearPropertyValues();
    try
    {
        driver->GetProperty(DSI_DRIVER_ASYNC_MODE);
        // FAIL records the failure and returns from the test without throwing, so the catch block
        // cannot take it for the expected exception.
        FAIL() << "no exception";
    }
    catch (const DSIException& e)
    {
        EXPECT_EQ("DSIDriverPropNotFound", e.GetLocalizableDiagnostic().GetMessageKey().GetAsUTF8());
        EXPECT_EQ(DSI_ERROR, e.GetComponentId());
        // The exception carries a state key, not the text; SQLState turns the key into the five
        // characters.
        EXPECT_STREQ("HY000", SQLState(e.GetStateKey()).c_str());
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ("1", e.GetMessageParams()[0].GetAsUTF8());
    }
}

TEST_F(DriverBaseTest, EveryKeyReadsTheValueLastSetAndKeysBeyondTheDefinedOnesStayInTheMap)
{
    AutoPtr<TestDSIDriver> driver = MakeDriver("");
    // One past DSI_DRIVER_QUERY_TEXT_LOG_LEVEL, which the test takes as the highest defined key. A
    // new key with the next value would make this one a defined key, and the case would then no
    // longer reach beyond the range.
    const DSIDriverPropertyKey beyond = static_cast<DSIDriverPropertyKey>(DSI_DRIVER_QUERY_TEXT_LOG_LEVEL + 1);
    const DSIDriverPropertyKey negative = static_cast<DSIDriverPropertyKey>(-1);
    // Keys from inside the range, its upper end, one above it and one below zero: all must behave
    // alike to the caller, however the driver stores them.
    const DSIDriverPropertyKey keys[] = {DSI_DRIVER_ACTIVE_ENVIRONMENTS, DSI_DRIVER_GETDATA_ANY_ORDER,
                                         DSI_DRIVER_QUERY_TEXT_LOG_LEVEL, beyond, negative};
    for (const DSIDriverPropertyKey key : keys)
    {
        // The second value shows that a later set replaces the earlier one; a lookup that still
        // held the first would return 7 instead of 9.
        for (const uint32_t value : {7u, 9u})
        {
            driver->SetProperty(key, AttributeData::MakeNewUInt32AttributeData(value));
            EXPECT_EQ(value, driver->GetProperty(key)->GetUInt32Value()) << key;
        }
    }

    // A value cleared from the driver is not read from a stale place.
    driver->ClearPropertyValues();
    for (const DSIDriverPropertyKey key : keys)
    {
        EXPECT_THROW(driver->GetProperty(key), DSIException) << key;
        // A key must work again after clearing. The value 3 differs from both earlier ones, so a
        // leftover 7 or 9 would be noticed.
        driver->SetProperty(key, AttributeData::MakeNewUInt32AttributeData(3));
        EXPECT_EQ(3u, driver->GetProperty(key)->GetUInt32Value()) << key;
    }
}

TEST_F(DriverBaseTest, DriverLogIsMadeOnceInTheLogDirectory)
{
    AutoPtr<TestDSIDriver> driver = MakeDriver("LogLevel=4\nLogPath=" + Path("logs") + "\n");
    ILogger* log = driver->GetDriverLog();
    ASSERT_NE(nullptr, log);
    // The second call must return the same logger, not open another one on the same file.
    EXPECT_EQ(log, driver->GetDriverLog());
    EXPECT_EQ(LOG_INFO, log->GetLogLevel());
    log->LogInfo("Tavro::DSI", "DriverBaseTest", "Log", "written");
    // The file is read while the logger is still alive, so the line has to be in the file by the
    // time LogInfo returns.
    EXPECT_NE(std::string::npos, LogTesting::ReadText(Path("logs/driver.log")).find("written"));
}

TEST_F(DriverBaseTest, InstanceLocationUnloadingAndMessageSource)
{
    AutoPtr<TestDSIDriver> driver = MakeDriver("");
    EXPECT_EQ(0u, driver->GetInstanceID());
    // The location is empty until SetInstanceID is called and is the directory path afterwards, so
    // this check has to come before that call.
    EXPECT_TRUE(driver->GetDriverLocation().IsEmpty());
    driver->SetInstanceID(4711);
    EXPECT_EQ(4711u, driver->GetInstanceID());
    EXPECT_EQ(DirectoryUtil::GetDirectoryPath(), driver->GetDriverLocation());

    EXPECT_FALSE(driver->IsDriverUnloading());
    driver->SetDriverUnloadingFlag();
    EXPECT_TRUE(driver->IsDriverUnloading());

    EXPECT_FALSE(driver->GetMessageSource().IsNull());
    // Two calls must yield the same object; the message source is not made anew for each caller.
    EXPECT_EQ(driver->GetMessageSource().Get(), driver->GetMessageSource().Get());
    EXPECT_FALSE(driver->CreateUtilityFactory().IsNull());
    EXPECT_EQ(nullptr, driver->GetEventHandler());
}

using DriverBaseDeathTest = DriverBaseTest;

TEST_F(DriverBaseDeathTest, ADriverDestroyedAfterTheSettingsWereFinalizedLetsTheProcessEndNormally)
{
    // In this style GoogleTest starts the test program afresh for the child, which does not
    // inherit the threads or the changed state of the tests that ran before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child process, so finalizing the settings reader there leaves it
    // usable for the other tests.
    EXPECT_EXIT(
        {
            // The driver's message source listens to a setting; the reader
            // forgets it first, then the driver goes.
            AutoPtr<TestDSIDriver> driver = MakeDriver("");
            TavroSettingReader::Finalize();
            driver.Attach(nullptr);
            class Unknown : public TavroSettingReader::Listener
            {
                void OnSettingChanged(const std::string&, const std::string&, const std::string&) override {}
            } unknown;
            TavroSettingReader::UnregisterListener(unknown, SETTING_ERRORMESSAGESPATH);
            TavroSettingReader::UnregisterListener(unknown, "NeverRegistered");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DSIDriverPropertiesTest, InformationTypesAnsweredFromProperties)
{
    const struct
    {
        int infoType;
        DSIDriverPropertyKey key;
    } mapped[] = {
        {116, DSI_DRIVER_ACTIVE_ENVIRONMENTS},
        {10023, DSI_DRIVER_ASYNC_DBC_FUNCTIONS},
        {10021, DSI_DRIVER_ASYNC_MODE},
        {77, DSI_DRIVER_DRIVER_ODBC_VER},
        {84, DSI_DRIVER_FILE_USAGE},
        {152, DSI_DRIVER_ODBC_INTERFACE_CONFORMANCE},
        {166, DSI_DRIVER_STANDARD_CLI_CONFORMANCE},
        {10000, DSI_DRIVER_XOPEN_CLI_YEAR},
    };
    const DSIDriverProperties& properties = DSIDriverProperties::GetInstance();
    for (const auto& entry : mapped)
    {
        // Starts from a key that no row expects, so a lookup that returns true without writing its
        // result fails the comparison.
        DSIDriverPropertyKey key = DSI_DRIVER_QUERY_TEXT_LOG_LEVEL;
        EXPECT_TRUE(properties.MapDriverInfoKeyToDSIDriverPropKey(entry.infoType, key)) << entry.infoType;
        EXPECT_EQ(entry.key, key) << entry.infoType;
    }
    // One variable serves all the unmapped types, and the check after the loop shows that a failed
    // lookup leaves the caller's key as it was.
    DSIDriverPropertyKey untouched = DSI_DRIVER_QUERY_TEXT_LOG_LEVEL;
    for (int infoType : {0, 6, 7, 10022, 10001})
    {
        EXPECT_FALSE(properties.MapDriverInfoKeyToDSIDriverPropKey(infoType, untouched)) << infoType;
    }
    EXPECT_EQ(DSI_DRIVER_QUERY_TEXT_LOG_LEVEL, untouched);
}

} // namespace
