// The connection settings record: its fresh values, its copy (flags, locks,
// OCI fields) and the fetch-capability setters.
#include "driver/Core/DruneSettings.h"

#include "Support/CriticalSection.h"

#include "ds_testing.h"

#include <gtest/gtest.h>

#include <string>

using FerrowTest::RecordingLogger;
using Tavro::Drune::DruneSettings;
using Tavro::Support::CriticalSection;

namespace {

// Each test gets a new fixture with its own settings built over three separate locks. The locks
// are three distinct objects, so comparing addresses shows not only that a lock was kept but also
// that it went to the right place.
class DruneSettingsTest : public ::testing::Test
{
protected:
    CriticalSection m_fetch;
    CriticalSection m_emulation;
    CriticalSection m_cloudFetch;
    // Must stay below the locks: members are built in declaration order and destroyed in reverse,
    // so the addresses passed here belong to locks that outlive the settings.
    DruneSettings m_settings{&m_fetch, &m_emulation, &m_cloudFetch};
};

} // namespace

TEST_F(DruneSettingsTest, FreshValues)
{
    EXPECT_EQ(10000, m_settings.m_port);
    EXPECT_EQ(255, m_settings.m_defaultStringColumnLength);
    EXPECT_EQ(32767, m_settings.m_binaryColumnLength);
    EXPECT_EQ(10000, m_settings.m_rowsFetchedPerBlock);
    EXPECT_EQ(60, m_settings.m_socketTimeout);
    EXPECT_EQ(100, m_settings.m_asyncExecPollInterval);
    EXPECT_EQ(314572800, m_settings.m_maxBytesPerFetchReq);
    // The same number as the fetch limit above, 300 * 1024 * 1024 = 314572800, held in a second
    // field. A change to one default has to be matched in the other for this test to hold. The u
    // suffix keeps the comparison unsigned on both sides.
    EXPECT_EQ(314572800u, m_settings.m_errorEmulationSettings.m_expectedMaxBytesPerFetchRequest);
    EXPECT_EQ(0, m_settings.m_hiveMajorVersion);
    EXPECT_EQ(7, m_settings.m_hiveMinorVersion);
    EXPECT_EQ(0, m_settings.m_sparkMajorVersion);
    EXPECT_EQ(8, m_settings.m_sparkMinorVersion);
    EXPECT_EQ(0, m_settings.m_sparkPatchVersion);
    EXPECT_EQ(2, m_settings.m_authMech);
    EXPECT_EQ(3, m_settings.m_serverType);
    EXPECT_EQ("default", m_settings.m_initialSchema);
    EXPECT_EQ("UNKNOWN", m_settings.m_sparkVersion);
    EXPECT_EQ("\n", m_settings.m_tableRowTerminator);
    EXPECT_EQ("\t", m_settings.m_tableFieldDelimiter);
    EXPECT_EQ("global_temp", m_settings.m_globalTempViewSchemaName);
    // No driver-ID file in this process.
    EXPECT_FALSE(m_settings.m_isEnableCurlDebugLogging);
    // All three capabilities start out as supported. The setters can only take them away, so a
    // record that started with one false would have no way here to gain it.
    EXPECT_TRUE(m_settings.IsServerSupportsFetchFirst());
    EXPECT_TRUE(m_settings.IsServerSupportsFetchPrior());
    EXPECT_TRUE(m_settings.IsServerReportsCorrectStartRowOffset());
    // Pointers are compared, not lock contents: the record refers to the caller's locks and makes
    // none of its own.
    EXPECT_EQ(&m_fetch, m_settings.m_fetchCapabilityCriticalSection);
    EXPECT_EQ(&m_emulation, m_settings.m_errorEmulationSettings.m_emulationCriticalSection);
    EXPECT_EQ(&m_cloudFetch, m_settings.m_cloudFetchTestSettings.m_criticalSection);
    // The transport base's own defaults stand.
    EXPECT_EQ(Tavro::ThriftExtension::TE_TRANSPORT_SASL, m_settings.m_transportMode);
    EXPECT_EQ("_HOST", m_settings.m_krbHostFQDN);
    EXPECT_EQ(429u, m_settings.m_errorEmulationSettings.m_httpRespEmulationInfo[1].m_httpStatus);
    EXPECT_EQ(1, m_settings.m_errorEmulationSettings.m_fetchErrEmulationInfo[1].m_kind);
}

TEST_F(DruneSettingsTest, SettersClearOnceAndLogEachCall)
{
    RecordingLogger log;
    m_settings.SetServerNotSupportsFetchPrior(log);
    // The second call finds the flag already false. It changes nothing but still logs, so four
    // calls give four records, two of them for this setter.
    m_settings.SetServerNotSupportsFetchPrior(log);
    m_settings.SetServerNotSupportsFetchFirst(log);
    m_settings.SetServerReportsIncorrectStartRowOffset(log);
    EXPECT_FALSE(m_settings.IsServerSupportsFetchPrior());
    EXPECT_FALSE(m_settings.IsServerSupportsFetchFirst());
    EXPECT_FALSE(m_settings.IsServerReportsCorrectStartRowOffset());
    // The vectors compare element by element, so the order, number and exact text of the records
    // all count. A renamed setter or another log level fails here.
    EXPECT_EQ(
        (std::vector<std::string>{"TRACE|DruneSettings|SetServerNotSupportsFetchPrior|+++++ enter +++++",
                                  "TRACE|DruneSettings|SetServerNotSupportsFetchPrior|+++++ enter +++++",
                                  "TRACE|DruneSettings|SetServerNotSupportsFetchFirst|+++++ enter +++++",
                                  "TRACE|DruneSettings|SetServerReportsIncorrectStartRowOffset|+++++ enter +++++"}),
        log.Records());
}

TEST_F(DruneSettingsTest, CopyKeepsClearedFlagsLocksAndOciFields)
{
    RecordingLogger log(Tavro::Support::LOG_OFF);
    m_settings.SetServerNotSupportsFetchPrior(log);
    // Fetch-first is left alone on purpose of contrast: the copy then has to show true, false,
    // false. A copy that reset the flags to fresh values, or cleared them all, would fail at least
    // one check.
    m_settings.SetServerReportsIncorrectStartRowOffset(log);
    m_settings.m_host = "spark.example";
    // The values from here on differ from the fresh ones checked in FreshValues, 443 against 10000
    // for instance, so a field the assignment skipped would show its default and fail.
    m_settings.m_port = 443;
    m_settings.m_transportMode = Tavro::ThriftExtension::TE_TRANSPORT_HTTP;
    m_settings.m_oauthSettings.m_accessTokenSettings.m_password = "token";
    m_settings.m_cloudFetchTestSettings.m_numStragglers = 3;
    m_settings.m_errorEmulationSettings.m_httpRespEmulationInfo[2].m_httpStatus = 503;
    m_settings.m_ociSettings.SetToken("oci-token");
    m_settings.m_ociSettings.m_tokenRefreshBuffer = 77;
    m_settings.m_ociSettings.m_webServerPort = 9191;
    m_settings.m_ociSettings.m_webServerTimeout = 33;
    m_settings.m_ociSettings.m_tokenExpiry = 1234;

    // The target starts with different locks, so the three address checks below pass only if the
    // assignment replaces the pointers as well.
    CriticalSection otherFetch;
    CriticalSection otherEmulation;
    CriticalSection otherCloudFetch;
    DruneSettings copy(&otherFetch, &otherEmulation, &otherCloudFetch);
    // This runs the assignment operator on a finished object, not the copy constructor, which
    // would start from no earlier locks or values.
    copy = m_settings;
    EXPECT_TRUE(copy.IsServerSupportsFetchFirst());
    EXPECT_FALSE(copy.IsServerSupportsFetchPrior());
    EXPECT_FALSE(copy.IsServerReportsCorrectStartRowOffset());
    // From now on both records use the fixture's locks. That works because the copy is local to
    // the test and is gone before the fixture is destroyed; a copy that outlived the locks would
    // hold dangling pointers.
    EXPECT_EQ(&m_fetch, copy.m_fetchCapabilityCriticalSection);
    EXPECT_EQ(&m_emulation, copy.m_errorEmulationSettings.m_emulationCriticalSection);
    EXPECT_EQ(&m_cloudFetch, copy.m_cloudFetchTestSettings.m_criticalSection);
    EXPECT_EQ("spark.example", copy.m_host);
    EXPECT_EQ(443, copy.m_port);
    EXPECT_EQ(Tavro::ThriftExtension::TE_TRANSPORT_HTTP, copy.m_transportMode);
    EXPECT_EQ("token", copy.m_oauthSettings.m_accessTokenSettings.m_password);
    EXPECT_EQ(3u, copy.m_cloudFetchTestSettings.m_numStragglers);
    EXPECT_EQ(503, copy.m_errorEmulationSettings.m_httpRespEmulationInfo[2].m_httpStatus);
    // Each OCI field from its own field; the token through the lock.
    EXPECT_EQ("oci-token", copy.m_ociSettings.GetToken());
    EXPECT_EQ(77u, copy.m_ociSettings.m_tokenRefreshBuffer);
    EXPECT_EQ(9191, copy.m_ociSettings.m_webServerPort);
    EXPECT_EQ(33, copy.m_ociSettings.m_webServerTimeout);
    EXPECT_EQ(1234, copy.m_ociSettings.m_tokenExpiry);

    // Self-assignment changes nothing.
    DruneSettings& same = copy;
    // Going through a reference makes this a real self-assignment without the plain form that some
    // compilers warn about. An operator that emptied its target before reading the source would
    // lose the host and the token here.
    copy = same;
    EXPECT_EQ("spark.example", copy.m_host);
    EXPECT_EQ("oci-token", copy.m_ociSettings.GetToken());
}
