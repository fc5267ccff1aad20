// The month of a log line does not follow the application's LC_TIME (this
// test changes the process's locale: it runs in an executable of its own).
#include "DSI/DSIFileLogger.h"

#include "CommaDecimalLocale.h"
#include "TempDirectory.h"
#include "logging_testing.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

using namespace Tavro::DSI;
using namespace Tavro::Support;

namespace {

class LogMonthLocaleTest : public CommaDecimalLocaleTest
{
protected:
    void SetUp() override
    {
        CommaDecimalLocaleTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        ASSERT_NE(nullptr, std::setlocale(LC_TIME, s_name.c_str()));
        m_scratch = std::make_unique<FerrowTest::TempDirectory>("ferrow-log-month-");
        m_dir = m_scratch->Path();
        ASSERT_FALSE(m_dir.empty());
    }

    void TearDown() override
    {
        std::setlocale(LC_TIME, "C");
        CommaDecimalLocaleTest::TearDown();
        m_scratch.reset();
    }

    std::unique_ptr<FerrowTest::TempDirectory> m_scratch;
    std::string m_dir;
};

TEST_F(LogMonthLocaleTest, MonthStaysEnglish)
{
    // The locale really renames months: December is "Dez" in German.
    struct tm december = {};
    december.tm_mon = 11;
    december.tm_mday = 1;
    char localized[16];
    ASSERT_GT(std::strftime(localized, sizeof localized, "%b", &december), 0u);
    ASSERT_STRNE("Dec", localized);

    const std::string path = m_dir + "/driver.log";
    {
        DSIFileLogger logger(tavro_wstring(path), LOG_INFO, "", 0, 1);
        logger.LogInfo("N", "C", "F", "%s", "m");
    }
    const char* const english[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    const std::string text = LogTesting::ReadText(path);
    ASSERT_GE(text.size(), 4u);
    // Unless the month turned between the line and this check.
    const bool thisMonth = 0 == text.compare(0, 4, std::string(english[local.tm_mon]) + " ");
    const bool lastMonth = 0 == text.compare(0, 4, std::string(english[(local.tm_mon + 11) % 12]) + " ");
    EXPECT_TRUE(thisMonth || lastMonth) << text;
}

} // namespace
