// The readers over the driver-wide configuration of a temporary
// configuration file and the product information: both are read once per
// process, so the suite runs in a process of its own (CMakeLists.txt).
#include "ThriftExtension/TEConnectionUtils.h"

#include "ThriftExtension/TESettings.h"

#include "DriverSupport/DSProductHelper.h"

#include "TempDirectory.h"
#include "ds_testing.h"
#include "te_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

using namespace Tavro::ThriftExtension;
using namespace FerrowTest;
using Tavro::DriverSupport::DSAliasKeyMap;
using Tavro::DriverSupport::DSConnectionSettingProperties;
using Tavro::DriverSupport::DSProductHelper;
using Tavro::Support::LOG_TRACE;
using Tavro::Support::tavro_wstring;

namespace {

// This text ends each default user agent that the UserAgents test expects and is the whole of the
// legacy one.
const char* const THRIFT_AGENT = "Thrift/0.9.0 (C++/THttpClient)";

class DriverConfigTest : public ::testing::Test
{
protected:
    // The file and the environment variable have to be in place before the first test, since a
    // configuration that was already read would not pick them up.
    static void SetUpTestSuite()
    {
        s_directory.reset(new TempDirectory("ferrow-te-config-"));
        const std::string ini = *s_directory / "tavro.ferrowodbc.ini";
        // The unnamed stream is destroyed at the end of this statement, so the file is written and
        // closed before the variable points to it. X-Both and SSP_both also stand in the
        // connection string of the first test, with the value "cs", so the winner can be told.
        std::ofstream(ini) << "[Driver]\nhttp.header.X-Both=wide\nhttp.header.X-Wide=w\nSSP_both=wide\n"
                              "TcpKeepaliveTime=4000\n";
        setenv("TAVROFERROWINI", ini.c_str(), 1);
        // The name and version given here return in the user agent without their blanks: "Ferrow
        // ODBC Driver" and "2.7.1" become "FerrowODBCDriver/2.7.1".
        DSProductHelper::SetProductInfo(tavro_wstring("none.did"), tavro_wstring("Ferrow ODBC Driver"),
                                        tavro_wstring("2.7.1"), "Ferrow", L"FERROWINI", L".ferrowodbc.ini",
                                        tavro_wstring("Tavro"));
    }

    static void TearDownTestSuite()
    {
        unsetenv("TAVROFERROWINI");
        s_directory.reset();
    }

    static std::unique_ptr<TempDirectory> s_directory;
};

std::unique_ptr<TempDirectory> DriverConfigTest::s_directory;

// Callers vary the precedence alone; the alias map stays empty.
DSConnectionSettingProperties DriverWide(bool in_precedence)
{
    return DSConnectionSettingProperties(true, in_precedence, DSAliasKeyMap(), false, false);
}

} // namespace

TEST_F(DriverConfigTest, TheLaterSourceWinsForHeadersAndProperties)
{
    const auto keys = Settings({{"http.header.X-Both", "cs"}, {"SSP_both", "cs"}, {"SSP_own", "o"}});
    for (const bool precedence : {false, true})
    {
        SCOPED_TRACE(precedence ? "driver configuration first" : "connection string first");
        // Fresh settings for each round keep the entries of one precedence from showing up under
        // the other.
        TESettings settings;
        TEConnectionUtils::ExtractCustHTTPHeaders(keys, settings, precedence);
        EXPECT_EQ((std::map<std::string, std::string>{{"X-Both", precedence ? "wide" : "cs"}, {"X-Wide", "w"}}),
                  settings.m_customHttpHeaders);
        FakeLogger log(LOG_TRACE);
        // The SSP_ prefix is cut from the stored name, so SSP_own arrives as "own".
        TEConnectionUtils::ReadSspSettings(keys, DriverWide(precedence), log, settings);
        EXPECT_EQ((std::map<std::string, std::string>{{"both", precedence ? "wide" : "cs"}, {"own", "o"}}),
                  settings.m_serverSideProperties);
    }
}

TEST_F(DriverConfigTest, GeneralKeysComeFromTheDriverWideConfigurationToo)
{
    FakeLogger log(LOG_TRACE);
    TESettings settings;
    TEConnectionUtils::ReadConnectionSetting(Settings({}), settings, log, DriverWide(false));
    // The connection string is empty, so the value can come from the file alone, where 4000 is
    // turned into 4.
    EXPECT_EQ(4u, settings.m_tcpKeepaliveTime);
}

TEST_F(DriverConfigTest, UserAgents)
{
    const std::string product = std::string("FerrowODBCDriver/2.7.1 ") + THRIFT_AGENT;
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> keys;
        // The text that m_httpUserAgent holds before the call.
        const char* preset;
        std::string expected;
    };
    // An entry loses its outer blanks and follows the product text after one blank. A preset
    // displaces the entry altogether. The legacy form drops product and entry and joins a preset
    // with a semicolon.
    const Case cases[] = {
        {"Default", {}, "", product},
        {"Entry", {{"UserAgentEntry", " App/1.0 (test) "}}, "", product + " App/1.0 (test)"},
        {"PresetBeforeEntry", {{"UserAgentEntry", "App/1.0"}}, "Pre/1", product + " Pre/1"},
        {"Legacy", {{"UseLegacyUserAgent", "1"}, {"UserAgentEntry", "App/1.0"}}, "", THRIFT_AGENT},
        {"LegacyPreset", {{"UseLegacyUserAgent", "true"}}, "Pre/1", std::string(THRIFT_AGENT) + ";Pre/1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeLogger log(LOG_TRACE);
        TESettings settings;
        settings.m_httpUserAgent = c.preset;
        TEConnectionUtils::ReadUserAgentSettings(Settings(c.keys), settings, log, DriverWide(false));
        EXPECT_EQ(c.expected, settings.m_httpUserAgent);
    }
    FakeLogger log(LOG_TRACE);
    // An opening parenthesis without its partner raises an error instead of being sent as it
    // stands.
    TESettings invalid;
    EXPECT_EQ("UserAgentCommentNotEnclosedInParen",
              Caught([&] {
                  TEConnectionUtils::ReadUserAgentSettings(Settings({{"UserAgentEntry", "App/1.0 (comment"}}), invalid,
                                                           log, DriverWide(false));
              }).key);
}
