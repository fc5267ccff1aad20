// The libcurl helpers: the version log, the debug callback's masking of
// request queries and sensitive headers, and the scoped trace line.
#include "DriverSupport/DSAutoTraceLogger.h"
#include "DriverSupport/DSCURLInfoHelper.h"

#include "FakeLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tavro::DriverSupport::DSAutoTraceLogger;
using Tavro::DriverSupport::DSCURLDebugCallback;
using Tavro::DriverSupport::DSCURLDebugData;
using Tavro::DriverSupport::DSCURLInfoHelper;
using FerrowTest::FakeLogger;

namespace {

// Each test runs a libcurl helper against an in-memory logger and compares what was recorded with
// the expected text. Texts copies the recorded lines out of the logger, and Holds looks for one
// whole line among them, so those checks do not depend on the order of the lines. The level a
// FakeLogger is built with decides what it keeps, which is how the tests see that a helper stays
// silent at a quieter level.
std::vector<std::string> Texts(const FakeLogger& in_log)
{
    std::vector<std::string> texts;
    for (const FakeLogger::Record& record : in_log.Records())
    {
        texts.push_back(record.text);
    }
    return texts;
}

// Compares whole lines: a line with extra text around the expected one does not count as a match.
bool Holds(const std::vector<std::string>& in_texts, const std::string& in_text)
{
    for (const std::string& text : in_texts)
    {
        if (text == in_text)
        {
            return true;
        }
    }
    return false;
}

TEST(CurlVersionInfo, EveryFieldAndFeatureHasItsLine)
{
    FakeLogger log(Tavro::Support::LOG_DEBUG);
    DSCURLInfoHelper::LogCURLVersionInfo(log);
    const std::vector<std::string> texts = Texts(log);
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    EXPECT_TRUE(Holds(texts, std::string("version: ") + info->version));
    EXPECT_TRUE(Holds(texts, "CURL_VERSION_SSL: ENABLED"));
    EXPECT_TRUE(Holds(texts, "CURL_VERSION_KERBEROS4: DISABLED"));
    EXPECT_TRUE(Holds(texts, std::string("ssl_version: ") + info->ssl_version));
    // 22 features, 4 fields before and 8 after them.
    EXPECT_EQ(34u, texts.size());
    // The info level is quieter than debug, so the whole version report has to vanish here.
    FakeLogger quiet(Tavro::Support::LOG_INFO);
    DSCURLInfoHelper::LogCURLVersionInfo(quiet);
    EXPECT_TRUE(Texts(quiet).empty());
}

TEST(CurlVersionInfo, AgesOutsideTheTableAreUnknown)
{
    EXPECT_STREQ("CURLVERSION_FIRST", DSCURLInfoHelper::GetVersionAgeName(0));
    EXPECT_STREQ("CURLVERSION_FOURTH", DSCURLInfoHelper::GetVersionAgeName(3));
    EXPECT_STREQ("UNKNOWN", DSCURLInfoHelper::GetVersionAgeName(9));
    // 10 has a name although 9 has none, so the lookup cannot be a plain upper bound on the age.
    EXPECT_STREQ("CURLVERSION_LAST", DSCURLInfoHelper::GetVersionAgeName(10));
    EXPECT_STREQ("UNKNOWN", DSCURLInfoHelper::GetVersionAgeName(11));
}

// A pre-signed link's query is its credential: gone from the request line,
// and only there.
TEST(CurlDebugCallback, RequestLinesLoseTheirQueryWhenAsked)
{
    struct Case
    {
        std::string headers;
        std::string logged;
    };
    // The second row has a question mark in a header but none in the request line, so its two
    // texts are equal. The third has no query, but a header from the sensitive set.
    const Case cases[] = {
        {"GET /bucket/file?X-Sig=abc&X-Cred=def HTTP/1.1\r\nHost: h\r\n\r\n", "GET /bucket/file HTTP/1.1\r\nHost: h\r\n\r\n"},
        {"GET /plain HTTP/1.1\r\nReferer: /x?y=1\r\n\r\n", "GET /plain HTTP/1.1\r\nReferer: /x?y=1\r\n\r\n"},
        {"CONNECT 127.0.0.1:443 HTTP/1.1\r\nProxy-Authorization: Basic c2VjcmV0\r\n\r\n",
         "CONNECT 127.0.0.1:443 HTTP/1.1\r\nProxy-Authorization: **********\r\n\r\n"},
    };
    const std::set<std::string> sensitive = {"Proxy-Authorization"};
    for (const Case& c : cases)
    {
        for (bool hide : {false, true})
        {
            FakeLogger log(Tavro::Support::LOG_DEBUG);
            DSCURLDebugData data{&log, &sensitive, false, hide};
            // The callback takes a writable buffer, so each round gets its own copy and the table
            // row stays intact.
            std::string headers = c.headers;
            DSCURLDebugCallback(nullptr, CURLINFO_HEADER_OUT, &headers[0], headers.size(), &data);
            std::string expected = hide ? c.logged : c.headers;
            // Sensitive headers are masked with the flag on or off, so the expected text is masked
            // in both rounds. For the CONNECT row with hide false this turns the credentials into
            // asterisks.
            Tavro::DriverSupport::DSCURLInfoHelper::HideSensitiveHeaders(expected, sensitive);
            EXPECT_TRUE(Holds(Texts(log), "Info data: \n" + expected)) << c.headers << hide;
        }
    }
}

TEST(AutoTraceLogger, WritesItsMessageAsDataWhenTheScopeEnds)
{
    FakeLogger log(Tavro::Support::LOG_TRACE);
    {
        // Passed on as a format, %s and %n would read arguments that do not exist.
        DSAutoTraceLogger finished(&log, "File 1: 100% done %s%n");
        EXPECT_FALSE(Holds(Texts(log), "File 1: 100% done %s%n"));
    }
    EXPECT_TRUE(Holds(Texts(log), "File 1: 100% done %s%n"));
    FakeLogger debug(Tavro::Support::LOG_DEBUG);
    {
        DSAutoTraceLogger finished(&debug, "quiet");
    }
    EXPECT_TRUE(Texts(debug).empty());
}

} // namespace
