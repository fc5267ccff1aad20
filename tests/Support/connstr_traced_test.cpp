// No secret value reaches the trace while connection strings are parsed and
// built. Runs in its own process with "HK7FZ=4f:<file>" (attributes.cmake):
// the setting is read once at load.
#include "Support/ConnectionSettingParser.h"
#include "Support/Exceptions/SupportException.h"
#include "Tools/trace.h"

#include "TraceFileTesting.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tavro::Support;

namespace
{
// Each secret is distinct so that a leak names its source.
const char* const SECRETS[] = { "hunter2pw", "TokValue77", "ClientSecretZ9", "PhraseQ4", "HeaderBearer5",
                                "BrowsePw66", "ErrPwd31" };

class ConnStrTraced : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tavro_trace_on()) << "run with HK7FZ=4f:<file>";
        m_path = FerrowTest::TraceFilePath();
        ASSERT_FALSE(m_path.empty());
        m_start = FerrowTest::ReadFileFrom(m_path).size();
    }

    std::string NewLines() const { return FerrowTest::ReadFileFrom(m_path).substr(m_start); }

    void ExpectNoSecret(const std::string& in_lines) const
    {
        for (const char* secret : SECRETS)
        {
            EXPECT_EQ(std::string::npos, in_lines.find(secret)) << secret << " leaked:\n" << in_lines;
        }
    }

    std::string m_path;
    size_t m_start = 0;
};
} // namespace

TEST_F(ConnStrTraced, ParseAndBuildTraceKeysButNoSecretValues)
{
    const tavro_wstring text(
        L"DRIVER={Ferrow};Host=visible-host;UID=alice;PWD={hunter2pw;}}};Auth_AccessToken=TokValue77;"
        L"auth_client_secret=ClientSecretZ9;SSLKeyPassPhrase={PhraseQ4};http.header.Authorization=HeaderBearer5");
    ConnectionSettingMap values;
    ConnectionSettingMap raw;
    ASSERT_TRUE(ConnectionSettingParser::ParseConnectionString(text, values, raw));
    ConnectionSettingParser::BuildConnectionString(raw, true);
    ConnectionSettingParser::BuildConnectionString(values, false);

    ConnectionSettingInfoMap browse;
    ConnectionSetting processed(CONN_SETTING_PROCESSED);
    processed.InsertValue(Variant(L"BrowsePw66"));
    browse[tavro_wstring(L"PWD")] = processed;
    const tavro_wstring result = ConnectionSettingParser::BuildConnectionString(browse);
    // The browse result itself goes to the application, unredacted.
    EXPECT_EQ("PWD=BrowsePw66;", result.GetAsUTF8());

    const std::string lines = NewLines();
    ExpectNoSecret(lines);
    // The trace is on and does carry settings: keys, non-secret values and
    // the redaction mark.
    EXPECT_NE(std::string::npos, lines.find("Host=visible-host")) << lines;
    EXPECT_NE(std::string::npos, lines.find("UID=alice")) << lines;
    EXPECT_NE(std::string::npos, lines.find("PWD=****")) << lines;
    EXPECT_NE(std::string::npos, lines.find("Auth_AccessToken=****")) << lines;
}

TEST_F(ConnStrTraced, ParseErrorsTraceNoPartOfTheString)
{
    ConnectionSettingMap values;
    ConnectionSettingMap raw;
    EXPECT_THROW(ConnectionSettingParser::ParseConnectionString(tavro_wstring(L"PWD=x;ErrPwd31;UID=u"), values, raw),
                 SupportException);
    EXPECT_THROW(ConnectionSettingParser::ParseConnectionString(tavro_wstring(L"PWD={ErrPwd31"), values, raw),
                 SupportException);
    const std::string lines = NewLines();
    ExpectNoSecret(lines);
    EXPECT_NE(std::string::npos, lines.find("Throwing: SupportException((QI_ERR_PARSE_CONN_STR))")) << lines;
}
