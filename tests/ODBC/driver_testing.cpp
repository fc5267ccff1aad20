/*
 * Exercises the driver's environment handles directly, without the exported functions, and turns
 * what comes back into plain strings a test can compare. SetUp has to come first: it writes
 * tavro.ini into a fresh directory and points TAVROINI at it before the test creates a driver.
 * AllocateEnvironment and FreeEnvironment share one flag that says whether a driver is alive, and
 * TearDown expects it to be false, so a test must free the environments it made.
 */
#include "driver_testing.h"

#include "ODBC/Driver.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/tavro_wstring.h"
#include "TestDSIDriver.h"

#include <sqlext.h>

#include <cstdlib>
#include <fstream>
#include <regex>

using Tavro::ODBC::Driver;
using Tavro::Support::AutoPtr;

namespace FerrowTest {

namespace {

bool s_hasDriver = false;

} // namespace

DriverTest::DriverTest() : m_log(Tavro::Support::LOG_INFO) {}

void DriverTest::SetUp()
{
    m_directory = std::make_unique<TempDirectory>("ferrow-driver-");
    UseSettings("");
    setenv("TAVROINI", (*m_directory / "tavro.ini").c_str(), 1);
    TestDriverScript::Reset();
    TestDriverFactory::s_calls = 0;
    TestDriverFactory::s_behaviour = TestDriverFactory::CREATE;
    TestDriverScript::s_driverLog = &m_log;
}

void DriverTest::TearDown()
{
    // A failure here only reports. The flag stays true, so the next AllocateEnvironment would
    // reuse the driver left over instead of creating one under its own settings.
    EXPECT_FALSE(s_hasDriver) << "a test left a driver alive";
    TestDriverScript::Reset();
    TestDriverFactory::s_behaviour = TestDriverFactory::CREATE;
    unsetenv("TAVROINI");
    m_directory.reset();
}

void DriverTest::UseSettings(const std::string& in_extraLines)
{
    // The driver manager's wide encoding: "UTF-16" unless FERROW_TEST_WIDE
    // names another, as in the fixture of the layer's other tests.
    const char* wide = std::getenv("FERROW_TEST_WIDE");
    std::ofstream(*m_directory / "tavro.ini", std::ios::trunc)
        << "[Driver]\nDriverManagerEncoding=" << ((nullptr != wide) ? wide : "UTF-16")
        << "\nERRORMESSAGESPATH=" << FERROW_ERROR_MESSAGES_DIR << "\n"
        << in_extraLines;
}

SQLRETURN DriverTest::AllocateEnvironment(void** out_handle)
{
    // Only the call that creates the driver takes it back on failure; when a later call fails, the
    // driver stays for the environments that already exist.
    const bool fresh = !s_hasDriver;
    Driver* driver = fresh ? Driver::GetDriver() : Driver::GetDriverUnchecked();
    s_hasDriver = true;
    if (fresh && (nullptr == driver->GetDSILog()))
    {
        AutoPtr<Driver> taken = Driver::TakeDriver();
        s_hasDriver = false;
        return SQL_ERROR;
    }
    const SQLRETURN result = driver->CreateEnvironment(out_handle);
    if (fresh && (SQL_ERROR == result))
    {
        AutoPtr<Driver> taken = Driver::TakeDriver();
        s_hasDriver = false;
    }
    return result;
}

SQLRETURN DriverTest::FreeEnvironment(void* in_handle)
{
    AutoPtr<Driver> taken;
    const SQLRETURN result = Driver::GetDriverUnchecked()->FreeEnvironment(in_handle, taken);
    if (!taken.IsNull())
    {
        // A filled pointer means the driver has given itself up. It is deleted when taken goes out
        // of scope, after the flag is cleared.
        s_hasDriver = false;
    }
    return result;
}

bool DriverTest::HasDriver()
{
    return s_hasDriver;
}

std::vector<std::string> DriverTest::Records(Tavro::ODBC::DiagManager& in_diagnostics)
{
    std::vector<std::string> records;
    SQLLEN count = 0;
    in_diagnostics.SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr);
    // Wide text in the driver manager's encoding, 2- or 4-byte units.
    const Tavro::Support::EncodingType wide = Tavro::Support::tavro_wstring::s_driverManagerEncoding.load();
    const int32_t unit = Tavro::Support::EncodingInfo::GetNumBytesInCodeUnit(wide);
    const auto utf8 = [&](const std::vector<char>& in_text, int32_t in_units) {
        return Tavro::Support::tavro_wstring(in_text.data(), in_units * unit, wide).GetAsUTF8();
    };
    for (int16_t number = 1; number <= count; ++number)
    {
        // Six units hold the five characters of an SQLSTATE and its terminator: with 2-byte units
        // that is 12 bytes, and the text buffer below is 1024.
        std::vector<char> state(static_cast<size_t>(6 * unit), 0);
        std::vector<char> text(static_cast<size_t>(512 * unit), 0);
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        in_diagnostics.SQLGetDiagRecW(number, state.data(), &native, text.data(), 512, &length);
        static const std::regex vendorPrefix("\\[Tavro\\]\\[ODBC\\] \\([0-9]+\\) ");
        records.push_back(utf8(state, 5) + " " + std::regex_replace(utf8(text, length), vendorPrefix, ""));
    }
    return records;
}

std::vector<std::string> DriverTest::LogTexts(const std::string& in_where, const std::string& in_operation) const
{
    std::vector<std::string> texts;
    for (const FakeLogger::Record& record : m_log.Records())
    {
        if (record.where == in_where && record.operation == in_operation)
        {
            texts.push_back(record.text);
        }
    }
    return texts;
}

} // namespace FerrowTest
