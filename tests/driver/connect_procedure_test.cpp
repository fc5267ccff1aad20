// The connect procedure: from a connection-setting map to the settings
// record, or to the error of the first key that fails. Every connect goes
// to a closed loopback port, so once the keys are read it fails in the
// connect itself (reported here as NOT_CONNECTED, whichever transport error
// it is); since a failed connect undoes nothing, the record it leaves is the
// record the procedure built.
//
// FERROW_TEST_DRIVER_WIDE chooses the driver configuration of the process:
// "default" (no driver-wide switches), "test-settings" (test keys on, an
// anonymous password of its own) or "trace" (the connection log at trace
// level, the trace channel on through "HK7FZ"). FERROW_TEST_EDITION
// "tables-by-query" gives the edition a value for table listing by query.
#include "drune_testing.h"
#include "product_driver_testing.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneConnectionSettingsLog.h"
#include "driver/Core/DruneEmulationInfoParser.h"
#include "driver/Core/DruneEnums.h"

#include "DriverSupport/DSLogger.h"
#include "Support/Security/KerberosInterfaces.h"
#include "ThriftExtension/TETSSLSocketFactory.h"
#include "Tools/trace.h"

#include "driver_id_writer.h"
#include "warning_listener_testing.h"

#include "DriverSupport/DriverID.h"
#include "ExceptionTesting.h"
#include "QuietWarningListener.h"
#include "Support/Variant.h"

#include <fstream>
#include <map>
#include <set>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace Tavro;
using Support::AutoArrayPtr;
using Support::AutoPtr;
using Support::tavro_wstring;
using namespace FerrowTest;

namespace {

// Unset means "default"; another text comes back unchanged and then behaves like "default", since
// only "test-settings" and "trace" are compared against. The variable is read on each call: first
// during static initialization, through DriverWideExtra, and later by the tests when they choose
// their expectations. It therefore has to be set before the process starts and stay the same.
std::string DriverWideMode()
{
    const char* value = std::getenv("FERROW_TEST_DRIVER_WIDE");
    return nullptr == value ? std::string("default") : std::string(value);
}

// Used on both sides: DriverWideExtra writes the switch into the configuration with it, and the
// tests named DriverWide... choose the expected outcome with it, so the two cannot drift apart.
bool TestSettingsOn()
{
    return "test-settings" == DriverWideMode();
}

// Extra lines for the driver configuration, one "key=value" per line with a line end after each.
// ProductConfiguration takes them when the global environment object is constructed, before the
// tests run.
std::string DriverWideExtra()
{
    // Only "trace" raises the level; "test-settings" logs at DEBUG like "default". DEBUG must stay
    // high enough for the log texts that the tests search for.
    std::string extra = "trace" == DriverWideMode() ? "LogLevel=TRACE\n" : "LogLevel=DEBUG\n";
    if (TestSettingsOn())
    {
        extra += "EnableTestSettings=1\nAnonymousPWD=anon-from-config\n";
    }
    return extra;
}

// The null test comes first because getenv gives null for an unset variable, and comparing a
// string with null is undefined. An unset variable is thus no edition at all.
bool IsEdition(const char* in_name)
{
    const char* value = std::getenv("FERROW_TEST_EDITION");
    return nullptr != value && std::string(in_name) == value;
}

// The variable holds a single name, so this and EditionOffersClientCredentials are not both true
// in one process; covering both editions takes two runs.
bool EditionListsTablesByQuery()
{
    return IsEdition("tables-by-query");
}

bool EditionOffersClientCredentials()
{
    return IsEdition("client-credentials");
}

// An edition that offers both discovery modes, so their keys are read.
class DiscoveryEdition : public ::testing::Environment
{
public:
    // googletest calls SetUp of the global environments in the order they were added and TearDown
    // in reverse. This object is added ahead of ProductConfiguration, so the driver-ID file is
    // written and loaded before the configuration is set up.
    void SetUp() override
    {
        // Kept in a member and not in a local, so the directory object lives until TearDown and
        // not only until SetUp returns.
        m_directory.reset(new TempDirectory("ferrow-connect-edition-"));
        const std::string path = *m_directory / "drune.did";
        // The discovery modes are written in each edition, and at most one optional element
        // follows. With FERROW_TEST_EDITION=client-credentials the text is the modes, then
        // support-oauth-client-credentials with 1, then the closing tag; with the variable unset
        // nothing stands between the modes and the closing tag.
        WriteDriverIDFile(path, "<did><supported-service-discovery-modes>ZooKeeper,QLSD"
                                "</supported-service-discovery-modes>" +
                                    std::string(EditionListsTablesByQuery() ? "<get-tbls-with-query>1"
                                                                              "</get-tbls-with-query>"
                                                                            : "") +
                                    std::string(EditionOffersClientCredentials() ? "<support-oauth-client-credentials>1"
                                                                                   "</support-oauth-client-credentials>"
                                                                                 : "") +
                                    "</did>");
        DriverSupport::DriverID::InitializeGlobalDriverID(tavro_wstring(path));
    }
    void TearDown() override { m_directory.reset(); }

private:
    std::unique_ptr<TempDirectory> m_directory;
};

// The edition comes first: the product information reads it.
::testing::Environment* const s_edition = ::testing::AddGlobalTestEnvironment(new DiscoveryEdition());
::testing::Environment* const s_configuration =
    ::testing::AddGlobalTestEnvironment(new ProductConfiguration(DriverWideExtra()));

// What Connect and ConnectError report for a key in the set of IsConnectAttemptError. A row that
// expects it claims that reading and reconciling its keys raised no error of their own, whichever
// transport or discovery mode the row selects.
const char NOT_CONNECTED[] = "DruneConnectNotAvailable";

// The errors of a connect attempt that reached the server connection: the
// closed port over each transport, discovery finding nothing to connect to.
bool IsConnectAttemptError(const std::string& in_key)
{
    // Built once, on the first call. A transport error that is not listed here comes back from
    // Connect under its own key and fails the comparison with NOT_CONNECTED, so a new transport or
    // discovery error has to be added to this set.
    static const std::set<std::string> keys = {"DSCurlRecvError",
                                               "TEConnectionRefused",
                                               "DSWrongServerError",
                                               "DruneUnableToDiscoverAnyServerError",
                                               "TEHTTPClientDetailedException",
                                               "DruneZkConnError",
                                               "DruneZkNoServerHostError",
                                               "DruneThriftHiveClientError"};
    return 0 != keys.count(in_key);
}

// Fixture with one product connection in m_holder. Table-driven tests replace m_holder for each
// row, which gives the row a record with the default values; without that, a key of one row would
// still be in the record of the next. References taken from Connection(), Record() or GetLog()
// belong to the connection held at that moment and must be taken again after a replacement.
class ConnectProcedureTest : public ProductDriverTest
{
protected:
    ConnectProcedureTest() : m_holder(m_environment->CreateConnection()) {}

    // The environment hands out the general interface. The cast to a reference throws
    // std::bad_cast if the object is of another type, so a wrong connection fails the test at once
    // and not through a null pointer.
    Drune::DruneConnection& Connection() { return dynamic_cast<Drune::DruneConnection&>(*m_holder); }

    // Connects with "Host" and a closed loopback port added unless given;
    // returns the key of the error the connect ends in.
    std::string Connect(const std::vector<std::pair<std::string, std::string>>& in_keys)
    {
        const DSI::DSIConnSettingRequestMap map = MapOf(in_keys);
        // The ODBC layer registers a listener before any connect.
        Connection().RegisterWarningListener(m_activeListener);
        // RaisedKey gives the key of the error that the lambda ends in, and an empty text if it
        // raises none. A connect that succeeded would therefore not be mistaken for NOT_CONNECTED.
        const std::string key = RaisedKey([&] { Connection().HandleConnect(map); });
        return IsConnectAttemptError(key) ? std::string(NOT_CONNECTED) : key;
    }

    // The same, as "component|key|parameters..." of the error.
    std::string ConnectError(const std::vector<std::pair<std::string, std::string>>& in_keys)
    {
        const DSI::DSIConnSettingRequestMap map = MapOf(in_keys);
        Connection().RegisterWarningListener(m_activeListener);
        const std::string text = RaisedErrorText([&] { Connection().HandleConnect(map); });
        // For "100|DruneStragglerDownloadQuantileOutOfBoundsError|1.01" the first bar is at 3, so
        // the key starts at 4 and ends before the second bar. An error without parameters has no
        // second bar: find gives npos, and substr cuts the huge count down to the rest of the
        // text.
        const size_t keyStart = text.find('|') + 1;
        const std::string key = text.substr(keyStart, text.find('|', keyStart) - keyStart);
        // For a connect attempt the component and the parameters are dropped as well, because they
        // differ with the transport. Other errors keep their full text, so a row can check the
        // parameter too.
        return IsConnectAttemptError(key) ? std::string("100|") + NOT_CONNECTED : text;
    }

    // The given keys are written after the two defaults and by assignment, so a row can replace a
    // default, and the last of two equal keys wins. {"Port", "70000"} replaces port 1 and reaches
    // the range check.
    static DSI::DSIConnSettingRequestMap MapOf(const std::vector<std::pair<std::string, std::string>>& in_keys)
    {
        DSI::DSIConnSettingRequestMap map;
        map[tavro_wstring("Host")] = Support::Variant(tavro_wstring("127.0.0.1"));
        map[tavro_wstring("Port")] = Support::Variant(tavro_wstring("1"));
        for (const auto& key : in_keys)
        {
            // Values go in as text, as they would from a connection string; turning them into
            // numbers and flags is left to the procedure under test.
            map[tavro_wstring(key.first)] = Support::Variant(tavro_wstring(key.second));
        }
        return map;
    }

    // A reference to the live record and not a copy, so a later connect on the same connection
    // changes what it shows.
    const Drune::DruneSettings& Record() { return Connection().GetSettings(); }

    // The connection log's text so far.
    std::string LogText()
    {
        // The path is asked of the connection now in m_holder, and the file is read from its start
        // on each call. Text found once is still there in a later call on the same connection, and
        // a file that cannot be opened gives an empty text.
        std::ifstream file(Connection().GetDSLogger()->GetLogFilePath().GetAsUTF8());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    QuietWarningListener m_listener;
    // The listener the next connect registers; a test may put its own here.
    Support::IWarningListener* m_activeListener = &m_listener;
    // Declared after the listener, and so destroyed before it: members go in reverse order, and
    // the connection still has the listener registered when the test ends.
    AutoPtr<DSI::IConnection> m_holder;
};

// What a reconciled record holds: the fields the later steps wire from.
struct Reconciled
{
    // The value as stored, which need not be the one given: SparkServerType 3 is expected here as
    // 2.
    int32_t serverType;
    // Also the stored value. The keys 4, 5, 6 and 7 are expected as 3, with what set them apart
    // moved to the transport, SSL and HDInsight fields.
    int32_t authMech;
    // In the rows below 0 is binary, 1 is SASL and 2 is HTTP, the same numbers as the
    // ThriftTransport key takes.
    int32_t transport;
    bool ssl;
    // 0 without discovery, 1 for ZooKeeper and 2 for QLSD.
    int32_t discovery;
};

struct ReconcileCase
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> keys;
    // Null leaves the error unchecked, while the fields of the record are still compared. The row
    // "Auth_Type OAuth_2.0 selects 11" uses this.
    const char* error;
    Reconciled expected;
};

// Each row connects on a fresh connection and compares the key of the error first, then as much of
// the record as the procedure had settled by that point. Since a failed connect leaves the record
// as it was built, the reconciled fields can be read without a server. The error key decides which
// fields are compared.
TEST_F(ConnectProcedureTest, ReconcilesServerTypeDiscoveryMechanismTransportAndSsl)
{
    const ReconcileCase cases[] = {
        {"defaults", {}, NOT_CONNECTED, {2, 2, 1, false, 0}},
        {"type 3 stored as 2", {{"SparkServerType", "3"}}, NOT_CONNECTED, {2, 2, 1, false, 0}},
        {"type 0 refused", {{"SparkServerType", "0"}}, "DSInvalidSettingValue", {2, 2, 1, false, 0}},
        {"type 7 refused", {{"SparkServerType", "7"}}, "DSInvalidSettingValue", {2, 2, 1, false, 0}},
        {"HS1 ignores mechanism, transport, SSL and discovery",
         {{"SparkServerType", "1"},
          {"AuthMech", "3"},
          {"ThriftTransport", "2"},
          {"SSL", "1"},
          {"ServiceDiscoveryMode", "ZooKeeper"}},
         NOT_CONNECTED,
         {1, 0, 0, false, 0}},
        {"AuthMech 4 over SASL with SSL, stored as 3",
         {{"AuthMech", "4"}, {"UID", "u"}, {"PWD", "p"}},
         NOT_CONNECTED,
         {2, 3, 1, true, 0}},
        {"AuthMech 7 with binary becomes HTTP without SSL",
         {{"AuthMech", "7"}, {"ThriftTransport", "0"}, {"UID", "u"}, {"PWD", "p"}},
         NOT_CONNECTED,
         {2, 3, 2, false, 0}},
        {"AuthMech 0 with SASL becomes binary",
         {{"AuthMech", "0"}, {"ThriftTransport", "1"}},
         NOT_CONNECTED,
         {2, 0, 0, false, 0}},
        {"AuthMech 1 with binary becomes SASL",
         {{"AuthMech", "1"}, {"ThriftTransport", "0"}},
         NOT_CONNECTED,
         {2, 1, 1, false, 0}},
        {"AuthMech 3 keeps HTTP",
         {{"AuthMech", "3"}, {"ThriftTransport", "2"}, {"UID", "u"}, {"PWD", "p"}},
         NOT_CONNECTED,
         {2, 3, 2, false, 0}},
        {"transport 3 refused",
         {{"AuthMech", "3"}, {"ThriftTransport", "3"}, {"UID", "u"}, {"PWD", "p"}},
         "DSInvalidSettingValue",
         {2, 3, 1, false, 0}},
        {"AuthMech 14 refused", {{"AuthMech", "14"}}, "DSInvalidSettingValue", {2, 2, 1, false, 0}},
        {"AuthMech text refused", {{"AuthMech", "three"}}, "DSInvalidSettingValue", {2, 2, 1, false, 0}},
        {"blank AuthMech keeps the default", {{"AuthMech", " "}}, NOT_CONNECTED, {2, 2, 1, false, 0}},
        {"Auth_Type OAuth_2.0 selects 11", {{"Auth_Type", "OAuth_2.0"}}, nullptr, {2, 11, 2, false, 0}},
        {"Auth_Type is case-sensitive", {{"Auth_Type", "oauth_2.0"}}, NOT_CONNECTED, {2, 2, 1, false, 0}},
        {"ZooKeeper discovery",
         {{"ServiceDiscoveryMode", "ZooKeeper"}, {"ZKNamespace", "hs2"}},
         NOT_CONNECTED,
         {2, 2, 1, false, 1}},
        {"QLSD with OAuth endpoint mechanism",
         {{"ServiceDiscoveryMode", "QLSD"}, {"Auth_Type", "OAuth_2.0"}},
         "InvalidAuthMechForQLSD",
         {2, 2, 1, false, 2}},
        {"UID required for AuthMech 3", {{"AuthMech", "3"}}, "DSIReqSettingNotFound", {2, 3, 1, false, 0}},
        {"PWD required without EncryptedPWD",
         {{"AuthMech", "3"}, {"UID", "u"}},
         "DSIReqSettingNotFound",
         {2, 3, 1, false, 0}},
        {"ZKNamespace required", {{"ServiceDiscoveryMode", "ZooKeeper"}}, "DSIReqSettingNotFound", {2, 2, 1, false, 1}},
        {"Kerberos over HTTP without credentials",
         {{"AuthMech", "1"}, {"ThriftTransport", "2"}},
         "DruneNoKerberosCredentials",
         {2, 1, 2, false, 0}},
        {"SAML without SSL", {{"AuthMech", "12"}}, "DruneSAMLWithoutSSL", {2, 12, 2, false, 0}},
        // A flow this edition does not offer never connects without its
        // credential.
        {"OAuth client credentials not offered",
         {{"AuthMech", "11"}, {"Auth_Flow", "1"}},
         "DruneOAuthFlowNotOffered",
         {2, 11, 2, false, 0}},
        {"OAuth flow 7 refused",
         {{"AuthMech", "11"}, {"Auth_Flow", "7"}},
         "DruneOAuthFlowNotOffered",
         {2, 11, 2, false, 0}},
        {"OAuth token pass-through", {{"AuthMech", "11"}, {"Auth_Flow", "0"}}, NOT_CONNECTED, {2, 11, 2, false, 0}},
        {"port out of range", {{"Port", "70000"}}, "DSInvalidPortError", {2, 3, 1, false, 0}},
    };
    for (const ReconcileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_holder = m_environment->CreateConnection();
        const std::string error = Connect(c.keys);
        // Only the error is optional. How far the record is compared depends on the error that
        // came back and not on the expected one.
        if (nullptr != c.error)
        {
            EXPECT_EQ(c.error, error);
        }
        // The expected fields of such rows are filled in but not compared. In "transport 3
        // refused" the {2, 3, 1, false, 0} is therefore only a placeholder for the aggregate.
        if (std::string("DSInvalidSettingValue") == error)
        {
            // Refused while the keys were read: nothing was reconciled.
            continue;
        }
        // Server type and discovery mode are settled before the port and the required keys are
        // checked, so they hold the row's values even now. The mechanism in these rows is not
        // compared: "UID required for AuthMech 3" lists 3 without checking it.
        if (std::string("DSInvalidPortError") == error || std::string("DSIReqSettingNotFound") == error)
        {
            // Failed before the mechanism was decided: only the early fields.
            EXPECT_EQ(c.expected.serverType, Record().m_serverType);
            EXPECT_EQ(c.expected.discovery, Record().m_serviceDiscoveryMode);
            continue;
        }
        // Errors raised later than that are compared in full. "SAML without SSL" has its mechanism
        // 12 and HTTP stored already, while "QLSD with OAuth endpoint mechanism" is refused with
        // the default mechanism 2 still in the record.
        EXPECT_EQ(c.expected.serverType, Record().m_serverType);
        EXPECT_EQ(c.expected.authMech, Record().m_authMech);
        EXPECT_EQ(c.expected.transport, Record().m_transportMode);
        EXPECT_EQ(c.expected.ssl, Record().m_isSSL);
        EXPECT_EQ(c.expected.discovery, Record().m_serviceDiscoveryMode);
    }
}

// Rows here reach the connect itself, so the record is complete when the check looks at it. They
// cover what is derived from several keys: the HTTP path, the Basic credential, the SASL
// mechanism, the password source and the time-outs.
TEST_F(ConnectProcedureTest, WiresCredentialsAndTheHttpPath)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> keys;
        // Gets the record of the row's own connection after the connect has failed.
        std::function<void(const Drune::DruneSettings&)> check;
    };
    // Made at run time in the form the EncryptedPWD key takes. Two rows share it: one gives it
    // alone, the other together with PWD to show which of them wins.
    const std::string encrypted = EncryptSettingToHex("from-encrypted");
    const Case cases[] = {
        {"HTTP path stripped and joined",
         {{"AuthMech", "3"}, {"UID", "u"}, {"PWD", "p"}, {"ThriftTransport", "2"}, {"HTTPPath", " //cliservice"}},
         [](const Drune::DruneSettings& s) {
             // The leading blank and both slashes of " //cliservice" are removed, and the default
             // prefix then supplies a single slash. A prefix that is given is not treated this
             // way: "/gw/" and "/cliservice" make "/gw//cliservice" in a later row.
             EXPECT_EQ("/cliservice", s.m_httpPath);
             EXPECT_EQ(ThriftExtension::TE_HTTP_AUTH_BASIC, s.m_httpAuthType);
             // "u:p" in Base64: the Basic credential the HTTP client sends.
             EXPECT_EQ("dTpw", s.m_basicAuthCredentials);
         }},
        {"HDInsight service without a path",
         {{"AuthMech", "6"}, {"UID", "u"}, {"PWD", "p"}},
         [](const Drune::DruneSettings& s) {
             // No HTTPPath is given, so the path is the service's own prefix and nothing after it.
             EXPECT_EQ("/sparkhive2", s.m_httpPath);
             EXPECT_TRUE(s.m_isHDInsight);
             // AuthMech 6 is stored as plain user name and password. What remains of the service
             // is the m_isHDInsight flag, HTTP, SSL and the connection settings checked below, so
             // later code has to ask the flag and not the mechanism.
             EXPECT_EQ(3, s.m_authMech);
             EXPECT_EQ(ThriftExtension::TE_TRANSPORT_HTTP, s.m_transportMode);
             EXPECT_TRUE(s.m_isSSL);
             EXPECT_FALSE(s.m_allowSelfSignedServerCert);
             EXPECT_TRUE(s.m_isEnableTcpKeepAlive);
             EXPECT_TRUE(s.m_httpSettings.m_enableHttpConnectionResetWithHttpReqCount);
             // The reset by request count is a setting of both HDInsight mechanisms: the emulator
             // row expects the same 445.
             EXPECT_EQ(445u, s.m_httpSettings.m_numHttpReqsToTriggerHttpCxnReset);
             // Without WdSocketTimeout or ConnectionTestTimeout no limit is set. The next two rows
             // show that a WdSocketTimeout of 7 is taken, and that a negative one leaves the 5 of
             // ConnectionTestTimeout in force.
             EXPECT_EQ(0, s.m_connectionEstablishmentTimeout);
         }},
        {"HDInsight service joins HTTPPath after /sparkhive2",
         {{"AuthMech", "6"}, {"UID", "u"}, {"PWD", "p"}, {"HTTPPath", " /cliservice"}, {"WdSocketTimeout", "7"}},
         [](const Drune::DruneSettings& s) {
             // The blank and the slash in front of " /cliservice" are stripped before joining, yet
             // one slash stands between the parts. The default service prefix thus gets a
             // separator when a path follows it.
             EXPECT_EQ("/sparkhive2/cliservice", s.m_httpPath);
             EXPECT_EQ(7, s.m_connectionEstablishmentTimeout);
         }},
        {"HDInsight service with a prefix of its own, negative WdSocketTimeout",
         {{"AuthMech", "6"},
          {"UID", "u"},
          {"PWD", "p"},
          {"HttpPathPrefix", "/gw"},
          {"HTTPPath", "hive"},
          {"ConnectionTestTimeout", "5"},
          {"WdSocketTimeout", "-2"}},
         [](const Drune::DruneSettings& s) {
             // A given prefix gets no separator: "/gw" and "hive" become "/gwhive". Whoever sets
             // HttpPathPrefix must end it with a slash if one is wanted.
             EXPECT_EQ("/gwhive", s.m_httpPath);
             EXPECT_EQ(5, s.m_connectionEstablishmentTimeout);
         }},
        {"HDInsight emulator: HTTP without SSL",
         {{"AuthMech", "5"}, {"UID", "u"}, {"PWD", "p"}, {"HTTPPath", "cliservice"}},
         [](const Drune::DruneSettings& s) {
             EXPECT_EQ("/cliservice", s.m_httpPath);
             EXPECT_TRUE(s.m_isHDInsight);
             EXPECT_EQ(3, s.m_authMech);
             // This is where AuthMech 5 differs from 6: both are stored as 3 with the HDInsight
             // flag on, but only 6 turns SSL on.
             EXPECT_FALSE(s.m_isSSL);
             EXPECT_EQ(445u, s.m_httpSettings.m_numHttpReqsToTriggerHttpCxnReset);
         }},
        {"given prefix joined without stripping",
         {{"AuthMech", "3"},
          {"UID", "u"},
          {"PWD", "p"},
          {"ThriftTransport", "2"},
          {"HttpPathPrefix", "/gw/"},
          {"HTTPPath", "/cliservice"}},
         [](const Drune::DruneSettings& s) { EXPECT_EQ("/gw//cliservice", s.m_httpPath); }},
        {"SASL PLAIN for AuthMech 3",
         {{"AuthMech", "3"}, {"UID", "u"}, {"PWD", "p"}},
         [](const Drune::DruneSettings& s) { EXPECT_EQ(ThriftExtension::TE_SASL_PLAIN, s.m_saslAuthMech); }},
        {"Kerberos keys and the exact user-name case",
         {{"AuthMech", "1"}, {"KrbHostFQDN", "kdc"}, {"KrbRealm", "R"}, {"ADUserNameCase", "uPPer"}},
         [](const Drune::DruneSettings& s) {
             // No service name is among the keys, so this is the default.
             EXPECT_EQ("spark", s.m_krbServiceName);
             EXPECT_EQ("kdc", s.m_krbHostFQDN);
             // "uPPer" matches whatever the case of its letters, but only as a whole word:
             // "UpperCase" in the next row is not accepted and leaves the name unchanged.
             EXPECT_EQ(ThriftExtension::TE_KRB_AD_UPPER_CASE, s.m_krbADUserNameCase);
             EXPECT_EQ(ThriftExtension::TE_SASL_KERBEROS, s.m_saslAuthMech);
         }},
        {"a longer user-name case is unchanged",
         {{"AuthMech", "1"}, {"ADUserNameCase", "UpperCase"}},
         [](const Drune::DruneSettings& s) { EXPECT_EQ(ThriftExtension::TE_KRB_AD_UNCHANGED, s.m_krbADUserNameCase); }},
        {"EncryptedPWD alone",
         {{"AuthMech", "3"}, {"UID", "u"}, {"EncryptedPWD", encrypted}},
         [](const Drune::DruneSettings& s) { EXPECT_EQ("from-encrypted", s.m_pwd); }},
        {"PWD wins over EncryptedPWD",
         {{"AuthMech", "3"}, {"UID", "u"}, {"EncryptedPWD", encrypted}, {"PWD", "plain"}},
         [](const Drune::DruneSettings& s) { EXPECT_EQ("plain", s.m_pwd); }},
        {"aliases User ID and Password",
         {{"AuthMech", "3"}, {"User ID", "alias-u"}, {"Password", "alias-p"}},
         [](const Drune::DruneSettings& s) {
             // The aliases fill the same fields as UID and PWD, and they satisfy the check for
             // required keys; otherwise this row would end in DSIReqSettingNotFound.
             EXPECT_EQ("alias-u", s.m_uid);
             EXPECT_EQ("alias-p", s.m_pwd);
         }},
        {"ZooKeeper namespace and session time-out",
         {{"ServiceDiscoveryMode", "ZooKeeper"}, {"ZKNamespace", "hs2"}},
         [](const Drune::DruneSettings& s) {
             // A slash is put before "hs2". The next row gives "/hs2" with the slash already
             // there.
             EXPECT_EQ("/hs2", s.m_zkNamespace);
             // Default of 60 seconds, stored in milliseconds. The next row's 3000000 seconds would
             // be 3000000000 ms, above the 2147483647 that an int32_t holds, so INT32_MAX is
             // stored instead of a wrapped, negative time-out.
             EXPECT_EQ(60000, s.m_zkSessionTimeoutMs);
             // With discovery on, Host names the discovery servers and not the server to connect
             // to.
             EXPECT_EQ("127.0.0.1", s.m_discoveryHosts);
         }},
        {"a ZooKeeper session time-out beyond the millisecond range is held at its end",
         {{"ServiceDiscoveryMode", "ZooKeeper"}, {"ZKNamespace", "/hs2"}, {"ZKSessionTimeout", "3000000"}},
         [](const Drune::DruneSettings& s) { EXPECT_EQ(INT32_MAX, s.m_zkSessionTimeoutMs); }},
        {"QLSD request time-out in milliseconds",
         {{"ServiceDiscoveryMode", "QLSD"}, {"QLSDStatusRequestTimeout", "3000000"}},
         [](const Drune::DruneSettings& s) { EXPECT_EQ(INT32_MAX, s.m_qlsdStatusRequestTimeoutMs); }},
        {"schema lower-cased",
         {{"Schema", "Sales"}},
         [](const Drune::DruneSettings& s) { EXPECT_EQ("sales", s.m_initialSchema); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_holder = m_environment->CreateConnection();
        // A non-fatal check: if the connect ends in another error, the row's own check still runs
        // and shows how far the record got.
        EXPECT_EQ(NOT_CONNECTED, Connect(c.keys));
        c.check(Record());
    }
}

// The edition never turns temporary tables on by a key; a record that has
// them on when the keys are read gets its HDFS names prepared.
TEST_F(ConnectProcedureTest, TemporaryTablesGetAFreshIdentifierAndTheirHdfsNames)
{
    // Has to be set before the connect, because the flag decides whether the HDFS keys are read at
    // all. The connection is the fixture's first one and is not replaced, so the flag also holds
    // for the second connect below.
    Connection().GetSettings().m_enableTempTable = true;
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"HDFSTempTableDir", "/tmp/my dir"}, {"TempTableTTL", "30"}, {"HDFSUser", "etl"}};
    EXPECT_EQ(NOT_CONNECTED, Connect(keys));
    const std::string first = Record().m_connectionUuid;
    // Fatal, because the checks below index positions 12 and 16 of the text.
    ASSERT_EQ(32U, first.size());
    EXPECT_EQ(std::string::npos, first.find_first_not_of("0123456789abcdef")) << first;
    // A random version-4 identifier of the RFC 4122 variant.
    EXPECT_EQ('4', first[12]) << first;
    // The text has no hyphens, so the groups of 8, 4 and 4 digits put the version digit at 12 and
    // the variant digit at 16. The variant's two top bits are 10, which leaves 8, 9, a or b.
    EXPECT_NE(std::string::npos, std::string("89ab").find(first[16])) << first;
    EXPECT_EQ(32U, Record().m_connectionUuidLength);
    // WebHDFSHost is not given, so the Host value is used; the port falls back to a default of its
    // own and not to the Port key.
    EXPECT_EQ("127.0.0.1", Record().m_webHdfsHost);
    EXPECT_EQ(50070, Record().m_webHdfsPort);
    EXPECT_EQ("/tmp/my dir", Record().m_hdfsTempTableDir);
    // The blank becomes %20 while the slashes stay, so the result is still a path. The plain form
    // is kept beside it in m_hdfsTempTableDir.
    EXPECT_EQ("/tmp/my%20dir", Record().m_hdfsTempTableDirUrlEncoded);
    // Built from the encoded directory and the identifier of this connect, so it has to be made
    // anew whenever either changes.
    EXPECT_EQ("/tmp/my%20dir/tavrotemp_" + first + "_timestamp", Record().m_hdfsTimestampFilePath);
    EXPECT_EQ(30U, Record().m_tempTableTTL);
    EXPECT_EQ("etl", Record().m_hdfsUser);

    // Each connect draws a new identifier.
    EXPECT_EQ(NOT_CONNECTED, Connect({{"WebHDFSHost", "namenode.example"}, {"WebHDFSPort", "14000"}}));
    // The second connect runs on the same connection, so this shows that the identifier is drawn
    // per connect and not kept once it is set.
    EXPECT_NE(first, Record().m_connectionUuid);
    EXPECT_EQ("namenode.example", Record().m_webHdfsHost);
    EXPECT_EQ(14000, Record().m_webHdfsPort);
    // The second connect gives no HDFSTempTableDir, and the directory of the first one is still in
    // the record. The path must carry the new identifier; with the old one, two sessions would
    // share a timestamp file.
    EXPECT_EQ("/tmp/my%20dir/tavrotemp_" + Record().m_connectionUuid + "_timestamp", Record().m_hdfsTimestampFilePath);

    // Off, the keys are not read before connecting; a server from Hive 0.14
    // that turns the tables on has them read then (drune_temporary_tables_tests,
    // SparkTemporaryTablesTest). A connect that fails turns nothing on.
    AutoPtr<DSI::IConnection> off = m_environment->CreateConnection();
    // A second connection with the flag left off. It is connected by hand, since Connect works
    // only on the connection in m_holder, and that is why the raw error key is tested with
    // IsConnectAttemptError.
    Drune::DruneConnection& plain = dynamic_cast<Drune::DruneConnection&>(*off);
    plain.RegisterWarningListener(&m_listener);
    const std::string key = RaisedKey([&] { plain.HandleConnect(MapOf(keys)); });
    EXPECT_TRUE(IsConnectAttemptError(key)) << key;
    // An empty identifier shows that the whole preparation was skipped, not only the reading of
    // the keys.
    EXPECT_EQ("", plain.GetSettings().m_connectionUuid);
    EXPECT_EQ("", plain.GetSettings().m_webHdfsHost);
    EXPECT_EQ("", plain.GetSettings().m_hdfsTempTableDirUrlEncoded);
    // The defaults, although the keys asked for "etl" and 30: the values given were not read.
    EXPECT_EQ("hdfs", plain.GetSettings().m_hdfsUser);
    EXPECT_EQ(10U, plain.GetSettings().m_tempTableTTL);
}

// Each row gives one key and checks how a value at or beyond the edge of its range is stored. None
// of them ends the connect: a bad value is ignored, replaced by the default or moved to the
// nearest limit, and which of these happens depends on the key.
TEST_F(ConnectProcedureTest, KeepsValuesInRange)
{
    struct Case
    {
        const char* key;
        const char* value;
        std::function<void(const Drune::DruneSettings&)> check;
    };
    // A scale above 38 is held at 38 as long as it fits a signed 16-bit number, so 32767 gives 38,
    // while 32768 no longer fits and leaves the default 10. For byte sizes, "10M" is 10 * 1024 *
    // 1024 = 10485760, "1k" is 1024 and is raised to the minimum of 5120, and " 7 g" is
    // 7516192768, which needs a 64-bit field.
    const Case cases[] = {
        // A negative scale would be reported to applications: ignored.
        {"DecimalColumnScale", "-3", [](const Drune::DruneSettings& s) { EXPECT_EQ(10, s.m_decimalColumnScale); }},
        {"DecimalColumnScale", "50", [](const Drune::DruneSettings& s) { EXPECT_EQ(38, s.m_decimalColumnScale); }},
        {"DecimalColumnScale", "32767", [](const Drune::DruneSettings& s) { EXPECT_EQ(38, s.m_decimalColumnScale); }},
        {"DecimalColumnScale", "32768", [](const Drune::DruneSettings& s) { EXPECT_EQ(10, s.m_decimalColumnScale); }},
        {"DecimalColumnScale", "70000", [](const Drune::DruneSettings& s) { EXPECT_EQ(10, s.m_decimalColumnScale); }},
        {"DecimalColumnScale", "4", [](const Drune::DruneSettings& s) { EXPECT_EQ(4, s.m_decimalColumnScale); }},
        {"BinaryColumnLength", "0", [](const Drune::DruneSettings& s) { EXPECT_EQ(32767, s.m_binaryColumnLength); }},
        {"BinaryColumnLength", "9", [](const Drune::DruneSettings& s) { EXPECT_EQ(9, s.m_binaryColumnLength); }},
        {"MaxNumIdleCxns", "0", [](const Drune::DruneSettings& s) { EXPECT_EQ(5, s.m_maxNumIdleCxns); }},
        {"EnalbeUniqueColumnName", "0",
         [](const Drune::DruneSettings& s) { EXPECT_FALSE(s.m_enableUniqueColumnName); }},
        {"EnableArrow", "yes", [](const Drune::DruneSettings& s) { EXPECT_FALSE(s.m_enableArrow); }},
        {"NonRowcountQueryPrefixes", "SHOW,DESCRIBE",
         [](const Drune::DruneSettings& s) {
             // Given as "SHOW,DESCRIBE" and expected in sorted order, so code that reads the list
             // cannot rely on the order of the key.
             EXPECT_EQ((std::vector<std::string>{"DESCRIBE", "SHOW"}), s.m_nonRowcountQueryPrefixes);
         }},
        {"MaxBytesPerFetchRequest", "10M",
         [](const Drune::DruneSettings& s) { EXPECT_EQ(10485760, s.m_maxBytesPerFetchReq); }},
        {"MaxBytesPerFetchRequest", "1k",
         [](const Drune::DruneSettings& s) { EXPECT_EQ(5120, s.m_maxBytesPerFetchReq); }},
        {"MaxBytesPerFetchRequest", "100x",
         [](const Drune::DruneSettings& s) { EXPECT_EQ(5120, s.m_maxBytesPerFetchReq); }},
        {"MaxBytesPerFetchRequest", " 7 g",
         [](const Drune::DruneSettings& s) { EXPECT_EQ(7516192768, s.m_maxBytesPerFetchReq); }},
        {"Auth_Flow", "1", [](const Drune::DruneSettings& s) { EXPECT_EQ(1, s.m_oauthFlow); }},
        {"Auth_Flow", "7", [](const Drune::DruneSettings& s) { EXPECT_EQ(0, s.m_oauthFlow); }},
        {"SocketTimeout", "-1", [](const Drune::DruneSettings& s) { EXPECT_EQ(60, s.m_socketTimeout); }},
        {"SocketTimeout", "25", [](const Drune::DruneSettings& s) { EXPECT_EQ(25, s.m_socketTimeout); }},
        // A lost connection is replaced unless the key says otherwise.
        {"AutoReconnect", "1", [](const Drune::DruneSettings& s) { EXPECT_TRUE(s.m_autoReconnect); }},
        {"AutoReconnect", "0", [](const Drune::DruneSettings& s) { EXPECT_FALSE(s.m_autoReconnect); }},
        {"UseNativeQuery", "2",
         [](const Drune::DruneSettings& s) {
             // Kept as text, so a value beyond on and off, like 2, survives.
             EXPECT_EQ("2", s.m_useNativeQueryText);
             // The AutoReconnect key is absent in this row: on is the default.
             EXPECT_TRUE(s.m_autoReconnect);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        m_holder = m_environment->CreateConnection();
        // One key per connect, so the record differs from the defaults only by what this key did.
        EXPECT_EQ(NOT_CONNECTED, Connect({{c.key, c.value}}));
        c.check(Record());
    }
}

// The trace channel's file, named in "HK7FZ" after the level; empty when the
// trace is off.
std::string TraceText()
{
    // The setting is read from the environment on each call. Without a colon it names no file, and
    // the result is empty just as if the variable were unset.
    const char* setting = std::getenv("HK7FZ");
    const std::string text = nullptr == setting ? std::string() : std::string(setting);
    const size_t colon = text.find(':');
    if (std::string::npos == colon)
    {
        return std::string();
    }
    // Everything after the first colon is the path, so a path may contain colons itself. The whole
    // file is read, including what earlier connects of the process traced.
    std::ifstream file(text.substr(colon + 1));
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// Gives each secret a value that can be searched for, drives the connect, and then looks for the
// values in the connection log and the trace. An absent text proves something only if the secret
// was read and the log was written, so the test first confirms both. A new secret key belongs in
// the list below, and its derived forms among the values.
TEST_F(ConnectProcedureTest, SecretsReachNeitherTheLogNorTheTrace)
{
    // The suffix makes the text unlikely to turn up for another reason. Both forms are searched
    // for: the hex text as given and this decrypted one.
    const std::string encrypted = EncryptSettingToHex("encrypted-plain-8a1b");
    const std::vector<std::pair<std::string, std::string>> secrets = {
        {"PWD", "pwd-1f3a"},
        {"EncryptedPWD", encrypted},
        {"ProxyPWD", "proxy-2b4c"},
        {"Auth_Client_Secret", "client-3c5d"},
        {"Auth_AccessToken", "token-4d6e"},
        {"http.header.Authorization", "Bearer hdr-5e7f"},
        {"SSP_spark.ssl.password", "ssp-6f80"},
        {"ZKAuthCert", "zk:cert-7091"},
    };
    // User name and password over HTTP (a Basic credential is built), with
    // ZooKeeper discovery (its credential is read), then OAuth (the client
    // secret and the token are read); each connect's record goes through the
    // settings log as well.
    const std::vector<std::vector<std::pair<std::string, std::string>>> connects = {
        {{"AuthMech", "3"},
         {"UID", "u"},
         {"ThriftTransport", "2"},
         {"UseProxy", "1"},
         {"ProxyHost", "127.0.0.1"},
         {"ProxyUID", "pu"},
         {"ServiceDiscoveryMode", "ZooKeeper"},
         {"ZKNamespace", "hs2"}},
        {{"AuthMech", "11"}, {"Auth_Client_ID", "client"}},
    };
    // A fresh connection per set gives each its own record, while the trace text covers the
    // process so far. The second round therefore searches the trace of the first one again.
    for (const auto& connect : connects)
    {
        m_holder = m_environment->CreateConnection();
        std::vector<std::pair<std::string, std::string>> keys = connect;
        // The secrets follow the connect's own keys, so a key named in both would take the
        // secret's value.
        keys.insert(keys.end(), secrets.begin(), secrets.end());
        // The result is not compared: the purpose is what gets written on the way, wherever the
        // connect stops.
        Connect(keys);
        // Comparing addresses tells the first set from the second, which is why the loop variable
        // has to be a reference.
        if (&connect == &connects.front())
        {
            // Shows that the password was taken and encoded, so its absence from the log is not
            // due to its never having been read. PWD is used here although EncryptedPWD is given
            // as well.
            EXPECT_EQ("dTzdv4DxISHbGI==", Record().m_basicAuthCredentials);
            EXPECT_EQ("zk:cert-7091", Record().m_zkAuthCert);
        }
        else
        {
            EXPECT_EQ(ThriftExtension::TE_HTTP_AUTH_TOKEN, Record().m_httpAuthType);
        }
        // Called directly, so the settings lines are written even though the connect has failed.
        // The record passed is the one that holds the secrets.
        Drune::LogConnectionSettings(*Connection().GetLog(), Record(), 0, 3, "3.4.1");
        const std::string log = LogText();
        const std::string trace = TraceText();
        // Controls against an empty pass: the name of a secret key has to appear in the log, with
        // its value left out.
        EXPECT_NE(std::string::npos, log.find("ZKAuthCert")) << "the map was not logged";
        EXPECT_NE(std::string::npos, log.find("Custom HTTP headers:")) << "the settings were not logged";
        if ("trace" == DriverWideMode())
        {
            // Without the trace on, the searches in an empty trace text would succeed for nothing.
            ASSERT_TRUE(tavro_trace_on());
            EXPECT_NE(std::string::npos, trace.find("ProxyPWD")) << "the trace missed the connect";
        }
        std::vector<std::pair<std::string, std::string>> values = secrets;
        // The forms a secret takes after processing. A filter that knows only the given values
        // would miss them.
        values.push_back({"EncryptedPWD decrypted", "encrypted-plain-8a1b"});
        // "u:pwd-1f3a" in Base64, as the Basic credential holds it.
        values.push_back({"Basic credential", "dTzdv4DxISHbGI=="});
        for (const auto& secret : values)
        {
            EXPECT_EQ(std::string::npos, log.find(secret.second)) << secret.first << " in the log";
            EXPECT_EQ(std::string::npos, trace.find(secret.second)) << secret.first << " in the trace";
        }
    }
}

// The same keys are given whatever the configuration, and each field must equal the state of the
// driver-wide switch. A connection cannot turn the test features on by itself. With the switch
// off, the ignored keys are named in one warning.
TEST_F(ConnectProcedureTest, DriverWideTestSwitchGatesFaultEmulation)
{
    EXPECT_EQ(NOT_CONNECTED, Connect({{"ConvertDeleteStmtToSelect1", "1"},
                                      {"EnableErrorEmulation", "1"},
                                      {"EnableQueryCancellationTest", "1"}}));
    const Drune::DruneErrorEmulationSettings& emulation = Record().m_errorEmulationSettings;
    EXPECT_EQ(TestSettingsOn(), emulation.m_convertDeleteStmtToSelect1);
    EXPECT_EQ(TestSettingsOn(), emulation.m_enableErrorEmulation);
    EXPECT_EQ(TestSettingsOn(), Record().m_isEnableQueryCancellationTest);
    EXPECT_EQ(TestSettingsOn(), Record().m_isTestSettingsEnabled);
    const std::string log = LogText();
    const std::string warning = "Test settings ignored because EnableTestSettings is off";
    const size_t first = log.find(warning);
    if (TestSettingsOn())
    {
        // With the switch on, nothing was ignored, so the warning must be missing and the notice
        // about emulation takes its place.
        EXPECT_EQ(std::string::npos, first);
        EXPECT_NE(std::string::npos, log.find("Error emulation feature has been enabled"));
        return;
    }
    // Fatal, because the position is used for the cut below; npos would make substr throw.
    ASSERT_NE(std::string::npos, first) << log;
    // The search goes on one character past the first hit, so a second warning would be found and
    // the first is not found again.
    EXPECT_EQ(std::string::npos, log.find(warning, first + 1)) << "one warning per connection";
    // Cuts from the warning to the end of its line, so a key name logged elsewhere, for example
    // with the map, does not count.
    const std::string line = log.substr(first, log.find('\n', first) - first);
    for (const char* key : {"ConvertDeleteStmtToSelect1", "EnableErrorEmulation", "EnableQueryCancellationTest"})
    {
        EXPECT_NE(std::string::npos, line.find(key)) << key;
    }
}

// A test key is one whatever the case it is given in: with the switch off
// it is still named in the warning.
TEST_F(ConnectProcedureTest, DriverWideTestSwitchKnowsKeysInAnyCase)
{
    EXPECT_EQ(NOT_CONNECTED,
              Connect({{"convertdeletestmttoselect1", "1"}, {"ENABLEQUERYCANCELLATIONTEST", "1"}, {"UID", "u"}}));
    // Shows that a key in capitals is recognized when the switch is on; the checks below show that
    // it is also recognized as ignored when the switch is off.
    EXPECT_EQ(TestSettingsOn(), Record().m_isEnableQueryCancellationTest);
    const std::string log = LogText();
    const size_t first = log.find("Test settings ignored because EnableTestSettings is off");
    if (TestSettingsOn())
    {
        EXPECT_EQ(std::string::npos, first) << log;
        return;
    }
    ASSERT_NE(std::string::npos, first) << log;
    const std::string line = log.substr(first, log.find('\n', first) - first);
    // Given in lower case, yet named in its usual spelling: the warning takes the names from the
    // known keys and not from the map.
    EXPECT_NE(std::string::npos, line.find("ConvertDeleteStmtToSelect1")) << line;
    EXPECT_NE(std::string::npos, line.find("EnableQueryCancellationTest")) << line;
    // Only the keys that were given are listed, not the whole set of test keys.
    EXPECT_EQ(std::string::npos, line.find("EnableErrorEmulation")) << "not given: " << line;
}

// AuthMech 2 with an empty UID gets the anonymous user name and a password that does not come from
// the connection. Three sources are told apart by their values: the connection string, the driver
// configuration and the built-in default.
TEST_F(ConnectProcedureTest, DriverWideAnonymousPasswordForUserNameSignIn)
{
    // A DSN cannot set it: only the driver configuration file.
    EXPECT_EQ(NOT_CONNECTED, Connect({{"AuthMech", "2"}, {"UID", ""}, {"AnonymousPWD", "from-dsn"}}));
    EXPECT_EQ("anonymous", Record().m_uid);
    // The text given with the connection must not appear in either mode. In "test-settings" mode
    // the value comes from the lines that DriverWideExtra adds.
    EXPECT_EQ(TestSettingsOn() ? "anon-from-config" : "guestpass", Record().m_pwd);
}

// Calls the two parsers directly, without a connect, so it does not depend on the driver-wide
// switch. The connection only supplies the logger, whose file is read back at the end.
TEST_F(ConnectProcedureTest, ParsesEmulationTuples)
{
    Support::ILogger& log = *Connection().GetLog();
    std::map<uint64_t, Drune::DruneHTTPRespEmulationInfo> http;
    // Four tuples, of which two indexes remain. "3" alone takes the defaults, the tuple for 6 has
    // six components and is dropped by itself, and "4:502" comes after the longer tuple for 4.
    Drune::ParseHttpRespEmulationInfo("3,4:503:10:0:1,6:503:10:0:1:9,4:502", http, log);
    ASSERT_EQ(2u, http.size());
    EXPECT_EQ(429u, http[3].m_httpStatus);
    EXPECT_EQ(1u, http[3].m_retryAfter);
    EXPECT_TRUE(http[3].m_hasRetryAfter);
    EXPECT_FALSE(http[3].m_throwTransportError);
    // A later tuple with the same key replaces the earlier one.
    EXPECT_EQ(502u, http[4].m_httpStatus);
    // The replacement is complete: the 10 of the earlier tuple is gone, and the missing third
    // component is back at its default of 1.
    EXPECT_EQ(1u, http[4].m_retryAfter);

    Drune::ParseHttpRespEmulationInfo("1:500,3:abc", http, log);
    // Two failures behave differently. A wrong number of components costs only that tuple, but a
    // non-number costs the whole value, so even the valid "1:500" in front of it is not stored.
    // The two entries are those of the first call.
    EXPECT_EQ(2u, http.size()) << "a non-number drops the whole value";
    EXPECT_EQ(0u, http.count(1));

    std::map<uint64_t, Drune::DruneFetchErrorEmulationInfo> fetch;
    // Components are index, flag and kind. The tuple for 8 has four components and is left out,
    // while the other two are stored.
    Drune::ParseFetchErrEmulationInfo("2:1:7,5:0:3,8:1:2:4", fetch, log);
    ASSERT_EQ(2u, fetch.size());
    EXPECT_TRUE(fetch[2].m_flag);
    // Given as 7. A kind beyond 3 is stored as 1, whereas the 3 in the next tuple is kept.
    EXPECT_EQ(1, fetch[2].m_kind);
    EXPECT_FALSE(fetch[5].m_flag);
    EXPECT_EQ(3, fetch[5].m_kind);
    const std::string text = LogText();
    EXPECT_NE(std::string::npos, text.find("Malformed HTTPRespEmulationInfo tuple \"6:503:10:0:1:9\". It has 6"));
    EXPECT_NE(std::string::npos, text.find("Malformed FetchErrEmulationInfo tuple \"8:1:2:4\". It has 4"));
    EXPECT_NE(std::string::npos, text.find("Malformed HTTPRespEmulationInfo pair:"));
}

namespace {

// A fetch-error table as text: "index:before:kind" per entry, in order.
std::string FetchTable(const std::map<uint64_t, Drune::DruneFetchErrorEmulationInfo>& in_table)
{
    std::string text;
    // A std::map is walked in ascending order of its keys, so the text depends only on the
    // contents and not on the order of the tuples in the value.
    for (const auto& entry : in_table)
    {
        text += (text.empty() ? "" : ",") + std::to_string(entry.first) + ":" + (entry.second.m_flag ? "1" : "0") +
                ":" + std::to_string(entry.second.m_kind);
    }
    return text;
}

// An HTTP answer table as text: "index:status:seconds:present:server error".
std::string HttpTable(const std::map<uint64_t, Drune::DruneHTTPRespEmulationInfo>& in_table)
{
    std::string text;
    for (const auto& entry : in_table)
    {
        // All five fields are written, including those the tuple left out, so an expected text
        // also fixes the defaults: "2:500" must come back as "2:500:1:1:0".
        text += (text.empty() ? "" : ",") + std::to_string(entry.first) + ":" +
                std::to_string(entry.second.m_httpStatus) + ":" + std::to_string(entry.second.m_retryAfter) + ":" +
                (entry.second.m_hasRetryAfter ? "1" : "0") + ":" + (entry.second.m_throwTransportError ? "1" : "0");
    }
    return text;
}

} // namespace

// Runs one value per row through each parser and compares the complete table as text. An empty
// expected text means that nothing was stored. The message checks at the end cover the rows
// together, since they share one log.
TEST_F(ConnectProcedureTest, EmulationTupleTablesAsTheyAreRead)
{
    Support::ILogger& log = *Connection().GetLog();
    // The left side is the value as a user writes it, the right side the table in the form of
    // FetchTable. 4294967298 is 2^32 + 2, so its low 32 bits give kind 2. In "3,,5:1" the empty
    // middle tuple is reported and skipped, and both neighbours are kept.
    const std::pair<const char*, const char*> fetchCases[] = {
        {"0", "0:0:1"},
        {"2:1:0", "2:1:0"},
        // A kind beyond 3 is a transport error, as is one whose low 32 bits
        // are beyond it.
        {"1:0:7", "1:0:1"},
        {"1:0:4294967298", "1:0:2"},
        {"1:2:3:4", ""},
        {"x:1", ""},
        {"3,,5:1", "3:0:1,5:1:1"},
    };
    for (const auto& c : fetchCases)
    {
        // A new table per row, because the parsers add to what is already there.
        std::map<uint64_t, Drune::DruneFetchErrorEmulationInfo> table;
        Drune::ParseFetchErrEmulationInfo(c.first, table, log);
        EXPECT_EQ(c.second, FetchTable(table)) << c.first;
    }
    // 4294967725 is 2^32 + 429, so only the low bits reach the status and it is stored as 429. A
    // third component of 70000 is not cut down in this way: the value gives no entry.
    const std::pair<const char*, const char*> httpCases[] = {
        {"0:429:5", "0:429:5:1:0"}, {"3:503:1:0", "3:503:1:0:0"}, {"2:500:1:1:1", "2:500:1:1:1"},
        {"2:500", "2:500:1:1:0"},   {"1:429:1:1:1:1", ""},        {"1:4294967725", "1:429:1:1:0"},
        {"1:429:70000", ""},
    };
    for (const auto& c : httpCases)
    {
        std::map<uint64_t, Drune::DruneHTTPRespEmulationInfo> table;
        Drune::ParseHttpRespEmulationInfo(c.first, table, log);
        EXPECT_EQ(c.second, HttpTable(table)) << c.first;
    }
    const std::string text = LogText();
    // The run of blanks inside the message is part of the text that is searched for. Reformatting
    // the literal, or the message itself, breaks the match.
    EXPECT_NE(std::string::npos, text.find("Malformed FetchErrEmulationInfo tuple \"1:2:3:4\". It has 4 components "
                                           "but                             the number of components should be "
                                           "between 1 and 3 (inclusive)."));
    // Comes from the empty tuple in "3,,5:1", which is counted as having 0 components.
    EXPECT_NE(std::string::npos, text.find("Malformed FetchErrEmulationInfo tuple \"\". It has 0 components"));
    EXPECT_NE(std::string::npos, text.find("Malformed FetchErrEmulationInfo pair: "));
    EXPECT_NE(std::string::npos, text.find("Malformed HTTPRespEmulationInfo tuple \"1:429:1:1:1:1\". It has 6 "
                                           "components but"));
    EXPECT_NE(std::string::npos, text.find("should be between 1 and 5 (inclusive)."));
}

// Covers how the emulation keys affect one another: some turn emulation on by themselves, some are
// read only if others are on, and the order of reading decides between contradicting keys. That
// order is the procedure's own and does not follow the order in the list, since the keys arrive in
// a map.
TEST_F(ConnectProcedureTest, DriverWideErrorEmulationReadsInTheOrderOfItsKeys)
{
    // With the driver-wide switch off these keys are ignored, so there would be nothing to
    // observe; the gating itself has tests of its own.
    if (!TestSettingsOn())
    {
        return;
    }
    // The check keys turn emulation on; EnableErrorEmulation given as 0,
    // read later, turns it off again.
    EXPECT_EQ(NOT_CONNECTED, Connect({{"EnableArrow", "1"},
                                      {"ExpectedMaxBytesPerFetchRequest", "1024"},
                                      {"EnableErrorEmulation", "0"},
                                      {"FetchErrEmulationInfo", "0"}}));
    EXPECT_FALSE(Record().m_errorEmulationSettings.m_enableErrorEmulation);
    // The value "0" would have stored an entry for index 0 with the defaults. An empty table thus
    // shows that the key was not read, not that it parsed to nothing.
    EXPECT_TRUE(Record().m_errorEmulationSettings.m_fetchErrEmulationInfo.empty());
    EXPECT_NE(std::string::npos, LogText().find("WARNING!!! The configuration ExpectedMaxBytesPerFetchRequest is "
                                                "passed in. It should be use for testing purposes only!!!"));

    m_holder = m_environment->CreateConnection();
    EXPECT_EQ(NOT_CONNECTED, Connect({{"TestOpenSessionReqMaxClientProtocolVer", "1"},
                                      {"InsertStmtTTransportExceptionAtExecuteStatement", "1"},
                                      {"UseBlockingExecuteStatementFor1stInsert", "1"},
                                      {"EnableTestSetAsyncPkFk", "1"}}));
    const Drune::DruneErrorEmulationSettings& emulation = Record().m_errorEmulationSettings;
    // EnableErrorEmulation is not among these keys, so one of the others must have turned the
    // emulation on.
    EXPECT_TRUE(emulation.m_enableErrorEmulation);
    EXPECT_TRUE(emulation.m_insertStmtTTransportExceptionAtExecuteStatement);
    EXPECT_TRUE(emulation.m_useBlockingExecuteStatementFor1stInsert);
    const std::string text = LogText();
    EXPECT_NE(std::string::npos, text.find("WARNING!!! The configuration TestOpenSessionReqMaxClientProtocolVer is "
                                           "enabled. It should be use for testing purposes only!!!"));
    // The blanks inside the text have to match the message exactly, as the search is for the
    // literal text.
    EXPECT_NE(std::string::npos, text.find("WARNING: Error emulation feature has been enabled according to the    "
                                           "         EnableErrorEmulation configuration. Error emulation should only "
                                           "be used for testing             purposes."));
    EXPECT_NE(std::string::npos,
              text.find("WARNING!!! TestSetAsyncPkFk emulation is enabled. This is for testing purposes only!!!"));

    // Without the INSERT keys the blocking first INSERT is not read.
    m_holder = m_environment->CreateConnection();
    EXPECT_EQ(NOT_CONNECTED,
              Connect({{"EnableErrorEmulation", "1"}, {"UseBlockingExecuteStatementFor1stInsert", "1"}}));
    // The emulation itself is on here, so the missing INSERT key is the reason that this one has
    // no effect.
    EXPECT_FALSE(Record().m_errorEmulationSettings.m_useBlockingExecuteStatementFor1stInsert);

    // The errors name the value as given.
    m_holder = m_environment->CreateConnection();
    // The parameter keeps its blanks, which shows that the error carries the value before
    // trimming. " 4200 " trims to four characters, while an SQLSTATE has five.
    EXPECT_EQ("100|DruneInvalidEmulatedSqlStateError| 4200 ",
              ConnectError({{"EnableErrorEmulation", "1"},
                            {"ApiCallForSqlStateEmulation", " ExecuteStatement "},
                            {"EmulatedSqlState", " 4200 "}}));
}

// The first connect gives a full set of emulation keys and is checked in both modes. The connects
// after it need the switch on and cover the two errors and the case of a missing
// EnableErrorEmulation.
TEST_F(ConnectProcedureTest, DriverWideTestSwitchGatesEmulationTuplesAndSqlStates)
{
    EXPECT_EQ(NOT_CONNECTED, Connect({{"EnableErrorEmulation", "1"},
                                      {"HTTPRetryRespEmulationInfo", "3:503:10:0:1"},
                                      {"FetchErrEmulationInfo", "2:1:7"},
                                      {"SuppressReconnect", "1"},
                                      {"ApiCallForSqlStateEmulation", " ExecuteStatement "},
                                      {"EmulatedSqlState", " 42000 "}}));
    const Drune::DruneErrorEmulationSettings& emulation = Record().m_errorEmulationSettings;
    if (!TestSettingsOn())
    {
        // The fields have to stay at their empty defaults. That the connect still ends in
        // NOT_CONNECTED shows that ignored test keys are not an error.
        EXPECT_TRUE(emulation.m_httpRespEmulationInfo.empty());
        EXPECT_TRUE(emulation.m_fetchErrEmulationInfo.empty());
        EXPECT_FALSE(emulation.m_suppressReconnect);
        EXPECT_EQ("", emulation.m_emulatedSqlState);
        return;
    }
    // Fatal, because at(3) would throw on a missing entry.
    ASSERT_EQ(1u, emulation.m_httpRespEmulationInfo.count(3));
    EXPECT_EQ(503u, emulation.m_httpRespEmulationInfo.at(3).m_httpStatus);
    // From "3:503:10:0:1": the fourth component 0 says that no retry time is sent, although the
    // third gives 10, and the fifth asks for a transport error.
    EXPECT_FALSE(emulation.m_httpRespEmulationInfo.at(3).m_hasRetryAfter);
    EXPECT_TRUE(emulation.m_httpRespEmulationInfo.at(3).m_throwTransportError);
    ASSERT_EQ(1u, emulation.m_fetchErrEmulationInfo.count(2));
    EXPECT_TRUE(emulation.m_suppressReconnect);
    // Both texts were given with blanks around them and are stored trimmed.
    EXPECT_EQ("ExecuteStatement", emulation.m_apiCallForSqlStateEmulation);
    EXPECT_EQ("42000", emulation.m_emulatedSqlState);

    m_holder = m_environment->CreateConnection();
    // A state of four characters is refused while the keys are read, before the connect is
    // attempted.
    EXPECT_EQ("DruneInvalidEmulatedSqlStateError", Connect({{"EnableErrorEmulation", "1"},
                                                            {"ApiCallForSqlStateEmulation", "ExecuteStatement"},
                                                            {"EmulatedSqlState", "4200"}}));
    m_holder = m_environment->CreateConnection();
    // Only blanks, so nothing is left after trimming, and an empty call name is refused.
    EXPECT_EQ("DruneInvalidApiCallForSqlStateEmulationError",
              Connect({{"EnableErrorEmulation", "1"}, {"ApiCallForSqlStateEmulation", "  "}}));
    // Without the emulation switch nothing of it is read.
    m_holder = m_environment->CreateConnection();
    EXPECT_EQ(NOT_CONNECTED, Connect({{"SuppressReconnect", "1"}, {"FetchErrEmulationInfo", "2"}}));
    EXPECT_FALSE(Record().m_errorEmulationSettings.m_suppressReconnect);
    // "2" would give one entry if it were read. The driver-wide switch alone is not enough: this
    // connection also has to turn the emulation on.
    EXPECT_TRUE(Record().m_errorEmulationSettings.m_fetchErrEmulationInfo.empty());
}

// Calls the settings log on a changed copy of a default record, with no connect at all, so each
// row controls exactly which groups apply. Rows list lines that must appear and lines that must
// not, because a line printed for the wrong mode misleads whoever reads the log.
TEST_F(ConnectProcedureTest, SettingsLogWritesTheLineGroupsThatApply)
{
    struct Case
    {
        const char* name;
        // Works on the copy and not on the connection's own record.
        std::function<void(Drune::DruneSettings&)> change;
        int timeout;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {"no discovery, no time-outs, user name",
         [](Drune::DruneSettings& s) {
             // As the connect stores a configured 3.
             s.m_serverType = 2;
             s.m_authMech = 3;
             s.m_uid = "log-user";
             // Set only so that it can be searched for: it stands in the row's list of absent
             // texts, while the user name must be logged.
             s.m_pwd = "log-pwd-9q";
             // 0 is logged as "No Timeout" and not as 0 seconds, and the same holds for the
             // connect time-out passed as an argument.
             s.m_socketTimeout = 0;
         },
         0,
         {"Service Discovery Mode: No Service Discovery", "Connection Establishment Timeout: No Timeout",
          "Socket Timeout: No Timeout", "User name: log-user", "Server Type: SparkThriftServer",
          "Server Type mapped to internally: 2", "Delegation UID:", "m_maxBytesPerFetchReq: 314572800"},
         {"ZooKeeper Ensemble", "QLSD Status Endpoints", "log-pwd-9q"}},
        {"ZooKeeper, time-outs given",
         [](Drune::DruneSettings& s) {
             // With discovery on, the log names the servers of this mode and leaves out the lines
             // of the other.
             s.m_serviceDiscoveryMode = 1;
             s.m_discoveryHosts = "zk1:2181";
         },
         15,
         {"ZooKeeper Ensemble: zk1:2181", "ZooKeeper Namespace: /", "ZooKeeper timeout: 60000(ms)",
          "Connection Establishment Timeout: 15 seconds", "Socket Timeout: 60 seconds"},
         {"QLSD Status Endpoints"}},
        {"QLSD, Arrow off, OAuth token type",
         [](Drune::DruneSettings& s) {
             s.m_serviceDiscoveryMode = 2;
             // Arrow off also removes the lines that depend on it, such as the fetch size and the
             // result download. The first row leaves Arrow on and expects the fetch size with its
             // default, 300 * 1024 * 1024 = 314572800.
             s.m_enableArrow = false;
             s.m_httpAuthType = ThriftExtension::TE_HTTP_AUTH_TOKEN;
         },
         0,
         {"QLSD Status Endpoints:", "QLSDStatusRequestTimeout: 60000(ms)", "m_enableArrow: disabled",
          "m_httpAuthType: UNKNOWN", "m_isEnableStragglerDownloadMitigation: disabled"},
         {"ZooKeeper Ensemble", "m_maxBytesPerFetchReq", "m_isEnableQueryResultDownload"}},
        {"DFI with OCI signing and the cancellation test",
         [](Drune::DruneSettings& s) {
             s.m_serverType = 4;
             // The log names neither this type nor the token type of the row before: both are
             // expected as UNKNOWN.
             s.m_httpAuthType = ThriftExtension::TE_HTTP_AUTH_OCI;
             s.m_isEnableQueryCancellationTest = true;
         },
         0,
         {"m_httpAuthType: UNKNOWN", "Query cancellation test feature has been enabled"},
         {"Delegation UID:", "Get Tables With Query:"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_holder = m_environment->CreateConnection();
        // A copy, so the changes do not reach the connection whose logger is used.
        Drune::DruneSettings settings = Record();
        c.change(settings);
        Drune::LogConnectionSettings(*Connection().GetLog(), settings, c.timeout, 3, "3.4.1");
        const std::string log = LogText();
        for (const char* line : c.present)
        {
            EXPECT_NE(std::string::npos, log.find(line)) << line;
        }
        for (const char* line : c.absent)
        {
            EXPECT_EQ(std::string::npos, log.find(line)) << line;
        }
    }
}

// Two groups of keys depend on EnableQueryResultDownload, which itself counts only while Arrow is
// on. Rows with the download off give values that would otherwise be refused, so reaching the
// connect proves that the keys were not even looked at.
TEST_F(ConnectProcedureTest, ReadsTheResultDownloadAndStragglerKeysWhileDownloadIsOn)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> keys;
        // Null means that the connect itself is reached. Otherwise this is the full error text,
        // including the offending value.
        const char* error;
        std::function<void(const Drune::DruneSettings&)> check;
    };
    const Case cases[] = {
        {"the download group",
         {{"EnableAsyncQueryResultDownload", "0"},
          {"SslRequiredForResultDownload", "0"},
          {"MaxConsecutiveResultFileDownloadRetries", "3"},
          {"ResultFileUrlExpiryHttpCodeRanges", "403+410-412"},
          {"ConsiderAllResultFileDownloadErrorsRetriable", "0"},
          {"CheckResultFileLinkExpiry", "0"},
          {"ResultFileLinkExpiryBuffer", "30"},
          {"EnableCloudFetchResultFileSizeCheck", "Strict"}},
         nullptr,
         [](const Drune::DruneSettings& s) {
             EXPECT_FALSE(s.m_isDownloadResultFileAsync);
             EXPECT_FALSE(s.m_isSslRequiredForQueryResultDownload);
             EXPECT_EQ(3, s.m_maxConsecutiveResultFileDownloadRetries);
             // A plus sign separates the parts, and a range includes both ends: "403+410-412"
             // gives 403, 410, 411 and 412.
             EXPECT_EQ((std::set<uint16_t>{403, 410, 411, 412}), s.m_resultFileUrlExpiryHttpCodes);
             EXPECT_FALSE(s.m_isConsiderAllResultFileDownloadErrorsRetriable);
             EXPECT_FALSE(s.m_checkResultFileLinkExpiry);
             EXPECT_EQ(30u, s.m_resultFileLinkExpiryBuffer);
             // Stored as text, since the key takes words like "Strict" and not only 0 and 1.
             EXPECT_EQ("Strict", s.m_isEnableCloudFetchResultFileSizeCheck.GetAsUTF8());
         }},
        {"the straggler mitigation group",
         {{"EnableStragglerDownloadMitigation", "1"},
          {"StragglerDownloadMultiplier", "2.5"},
          {"StragglerDownloadQuantile", "1.0"},
          {"StragglerDownloadPadding", "7"},
          {"MaximumStragglersPerQuery", "3"},
          {"EnableSynchronousDownloadFallback", "1"},
          {"EnableQueryResultLZ4Compression", "0"}},
         nullptr,
         [](const Drune::DruneSettings& s) {
             EXPECT_TRUE(s.m_isEnableStragglerDownloadMitigation);
             // Comparing for equality works here because 2.5 and 1.0 have exact binary forms.
             EXPECT_EQ(2.5, s.m_stragglerDownloadMultiplier);
             // The upper bound itself is allowed; 1.01 in a later row is refused, and so is -0.5.
             EXPECT_EQ(1.0, s.m_stragglerDownloadQuantile);
             EXPECT_EQ(7u, s.m_stragglerDownloadPadding);
             EXPECT_EQ(3u, s.m_maximumStragglersPerQuery);
             EXPECT_TRUE(s.m_isEnableSynchronousDownloadFallback);
             EXPECT_FALSE(s.m_isEnableQueryResultLZ4Compression);
         }},
        {"a quantile above 1",
         {{"StragglerDownloadQuantile", "1.01"}},
         "100|DruneStragglerDownloadQuantileOutOfBoundsError|1.01",
         nullptr},
        {"a negative quantile",
         {{"StragglerDownloadQuantile", "-0.5"}},
         "100|DruneStragglerDownloadQuantileOutOfBoundsError|-0.5",
         nullptr},
        {"a negative multiplier",
         {{"StragglerDownloadMultiplier", "-1"}},
         "100|DruneStragglerDownloadMultiplierNegativeError|-1",
         nullptr},
        {"a multiplier of 0",
         {{"StragglerDownloadMultiplier", "0"}},
         nullptr,
         [](const Drune::DruneSettings& s) { EXPECT_EQ(0.0, s.m_stragglerDownloadMultiplier); }},
        {"download off skips both groups",
         {{"EnableQueryResultDownload", "0"},
          {"MaxConsecutiveResultFileDownloadRetries", "3"},
          {"StragglerDownloadQuantile", "5"},
          {"EnableQueryResultLZ4Compression", "0"}},
         nullptr,
         [](const Drune::DruneSettings& s) {
             EXPECT_FALSE(s.m_isEnableQueryResultDownload);
             EXPECT_EQ(10, s.m_maxConsecutiveResultFileDownloadRetries);
             // The 5 that was given is out of bounds and would have ended the connect, had it been
             // read. The default stays instead.
             EXPECT_EQ(0.6, s.m_stragglerDownloadQuantile);
             EXPECT_TRUE(s.m_isEnableQueryResultLZ4Compression);
         }},
        {"Arrow off skips the download keys as well",
         {{"EnableArrow", "0"}, {"EnableAsyncQueryResultDownload", "0"}, {"StragglerDownloadMultiplier", "-1"}},
         nullptr,
         [](const Drune::DruneSettings& s) {
             EXPECT_TRUE(s.m_isDownloadResultFileAsync);
             // The same proof for Arrow: a multiplier of -1 is an error only while the download
             // keys are read.
             EXPECT_EQ(1.5, s.m_stragglerDownloadMultiplier);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_holder = m_environment->CreateConnection();
        // Compares the whole text and not the key alone, so the value named in the error is
        // checked as well.
        EXPECT_EQ(nullptr == c.error ? std::string("100|") + NOT_CONNECTED : std::string(c.error),
                  ConnectError(c.keys));
        // Rows that expect an error have a null check, which makes an empty std::function; calling
        // it would throw std::bad_function_call.
        if (c.check)
        {
            c.check(Record());
        }
    }
}

// Records what the connect asks of the connection's credentials.
class RecordingCredentials : public Support::ICredentials
{
public:
    // Produces no tokens. It only passes the delegation request on to its owner, because the
    // context belongs to whoever asked for it and may be gone when the test looks.
    class Context : public Support::ISecurityContext
    {
    public:
        explicit Context(RecordingCredentials& in_owner) : m_owner(in_owner) {}
        // An empty token is enough: the port is closed, so no handshake takes place that would
        // need one.
        AutoArrayPtr<unsigned char> GetToken() override { return AutoArrayPtr<unsigned char>(); }
        AutoArrayPtr<unsigned char> UpdateToken(AutoArrayPtr<unsigned char>) override
        {
            return AutoArrayPtr<unsigned char>();
        }
        void SetRequestMutualAuthentication(bool) override {}
        bool GetRequestMutualAuthentication() const override { return false; }
        void SetRequestDelegation(bool in_request) override { m_owner.m_delegationRequested = in_request; }
        bool GetRequestDelegation() const override { return m_owner.m_delegationRequested; }

    private:
        RecordingCredentials& m_owner;
    };

    // Each request is recorded, so the test sees both how many contexts were asked for and for
    // which principal.
    AutoPtr<Support::ISecurityContext> GetSecurityContext(const tavro_wstring& in_target) override
    {
        m_targets.push_back(in_target.GetAsUTF8());
        return AutoPtr<Support::ISecurityContext>(new Context(*this));
    }
    // Forwards to the other overload and leaves out the first argument, so a request is recorded
    // once whichever overload the connect uses.
    AutoPtr<Support::ISecurityContext> GetSecurityContext(const tavro_wstring&, const tavro_wstring& in_target) override
    {
        return GetSecurityContext(in_target);
    }
    // The test expects this name as the target of the context, which ties the recorded request to
    // the credentials' own principal.
    tavro_wstring GetName() override { return tavro_wstring("alice@EXAMPLE.ORG"); }
    // Runs the action directly, with no change of identity.
    void ExecuteAs(PrivilegedAction& in_action) override { in_action.DoAction(); }

    std::vector<std::string> m_targets;
    bool m_delegationRequested = false;
};

TEST_F(ConnectProcedureTest, KerberosOverHttpAsksForDelegationOnlyWhenTold)
{
    for (const bool delegate : {false, true})
    {
        SCOPED_TRACE(delegate ? "DelegateKrbCreds=1" : "DelegateKrbCreds absent");
        // Made anew in each round, so the recorded targets and the flag start empty and the round
        // without the key cannot see the other's request.
        RecordingCredentials credentials;
        m_holder = m_environment->CreateConnection(&credentials);
        std::vector<std::pair<std::string, std::string>> keys = {{"AuthMech", "1"}, {"ThriftTransport", "2"}};
        if (delegate)
        {
            keys.push_back({"DelegateKrbCreds", "1"});
        }
        EXPECT_EQ(NOT_CONNECTED, Connect(keys));
        // Negotiate is chosen in both rounds; only the request for a delegating context depends on
        // the key.
        EXPECT_EQ(ThriftExtension::TE_HTTP_AUTH_NEGOTIATE, Record().m_httpAuthType);
        EXPECT_EQ(delegate, Record().m_isDelegateKrbCreds);
        // A context of the credentials' own principal, asked to delegate.
        EXPECT_EQ(delegate ? std::vector<std::string>{"alice@EXAMPLE.ORG"} : std::vector<std::string>{},
                  credentials.m_targets);
        // Read from the credentials and not from the record: the record holds what was asked for,
        // this what was actually requested of the context.
        EXPECT_EQ(delegate, credentials.m_delegationRequested);
        // The held connection was created with a pointer to the local credentials. Replacing it
        // here lets go of it before they leave scope at the end of the round.
        m_holder = m_environment->CreateConnection();
    }
}

TEST_F(ConnectProcedureTest, EditionValueListsTablesByQueryUnlessTheKeySaysOtherwise)
{
    EXPECT_EQ(NOT_CONNECTED, Connect({}));
    // Without the key, the edition's value is the default, so the expectation follows
    // FERROW_TEST_EDITION.
    EXPECT_EQ(EditionListsTablesByQuery(), Record().m_getTablesWithQuery);
    // Both values are tried because one of them equals the edition's default; only the other shows
    // that the key takes precedence.
    for (const char* value : {"0", "1"})
    {
        m_holder = m_environment->CreateConnection();
        EXPECT_EQ(NOT_CONNECTED, Connect({{"GetTablesWithQuery", value}}));
        EXPECT_EQ(std::string("1") == value, Record().m_getTablesWithQuery) << value;
    }
}

// The OAuth client-credentials flow only where the driver-ID file offers it:
// there the settings request asks for its keys and the connect takes it;
// elsewhere both refuse it, naming the flow.
TEST_F(ConnectProcedureTest, EditionOffersTheClientCredentialsFlowOnlyWhereItsDriverIDSaysSo)
{
    const std::vector<std::pair<std::string, std::string>> keys = {{"Host", "127.0.0.1"},
                                                                   {"AuthMech", "11"},
                                                                   {"Auth_Flow", "1"},
                                                                   {"Auth_Client_ID", "client"},
                                                                   {"Auth_Client_Secret", "secret-9a"},
                                                                   {"AuthorizationUrl", "https://127.0.0.1:1/token"}};
    // The response is filled with pointers that this test deletes after reading them.
    DSI::DSIConnSettingResponseMap response;
    // Asks which settings are needed without connecting. An empty text means that nothing was
    // raised.
    const std::string requested =
        RaisedKey([&] { Connection().HandleUpdateConnectionSettings(MapOf(keys), response); });
    std::set<std::string> required;
    for (const auto& entry : response)
    {
        if (entry.second->IsRequired())
        {
            required.insert(entry.first.GetAsUTF8());
        }
        // Freed only after IsRequired and the name have been read. The map still holds the stale
        // pointers after that and is not used again.
        delete entry.second;
    }
    // The connect gets a connection of its own, so nothing that the settings request stored can
    // influence it.
    m_holder = m_environment->CreateConnection();
    const std::string connected = Connect(keys);
    if (EditionOffersClientCredentials())
    {
        EXPECT_EQ("", requested);
        // This flow fetches its token with the client's ID and secret, so asking the user for an
        // access token would be wrong.
        EXPECT_EQ(0u, required.count("Auth_AccessToken"));
        // Says only that the flow was not refused. How the connect ends after that is left open,
        // as it depends on the token request to a closed port.
        EXPECT_NE("DruneOAuthFlowNotOffered", connected);
        EXPECT_EQ(1, Record().m_oauthFlow);
        EXPECT_EQ(2, Record().m_tokenAuthFlow);
    }
    else
    {
        // Both entry points have to refuse. If only the connect did, an application could be led
        // through the prompts for a flow that then fails.
        EXPECT_EQ("DruneOAuthFlowNotOffered", requested);
        EXPECT_EQ("DruneOAuthFlowNotOffered", connected);
    }
}

TEST_F(ConnectProcedureTest, DriverWideTestSwitchGatesTheConnectWarningAndTheEmulations)
{
    // Put in place of the quiet listener so that the warnings posted during the connect can be
    // counted and read.
    RecordingWarningListener listener;
    m_activeListener = &listener;
    EXPECT_EQ(NOT_CONNECTED, Connect({{"EnableConnectionWarningTest", "1"},
                                      {"ServiceDiscoveryMode", "ZooKeeper"},
                                      {"ZKNamespace", "hs2"},
                                      {"ZKEnableEmulation", "1"},
                                      {"ZKEmulatedAuthentication", "digest"},
                                      {"ZKEmulatedTransportMode", "http"},
                                      {"ZkEmulatedSSL", "1"},
                                      {"EnableStragglerDownloadEmulation", "1"},
                                      {"NumStragglers", "2"},
                                      {"StragglerSleepDuration", "3"},
                                      {"NumEmulationPerStraggler", "4"},
                                      {"FetchPerformanceBaselineTest", "1"}}));
    Connection().RegisterWarningListener(nullptr);
    const Drune::DruneSettings& s = Record();
    const Drune::DruneCloudFetchTestSettings& stragglers = s.m_cloudFetchTestSettings;
    const std::string log = LogText();
    if (!TestSettingsOn())
    {
        EXPECT_TRUE(listener.m_calls.empty());
        EXPECT_FALSE(s.m_zkEnableEmulation);
        EXPECT_EQ("", s.m_zkEmulatedAuthentication);
        EXPECT_FALSE(stragglers.m_enableStragglerDownloadEmulation);
        // The count was given as 2, so 0 shows that the companions are ignored along with the
        // switch that they belong to.
        EXPECT_EQ(0u, stragglers.m_numStragglers);
        const size_t at = log.find("Test settings ignored because EnableTestSettings is off");
        ASSERT_NE(std::string::npos, at) << log;
        const std::string line = log.substr(at, log.find('\n', at) - at);
        // The names are looked for in the one warning line and not in the whole log, where the map
        // could name them too.
        for (const char* key :
             {"EnableConnectionWarningTest", "ZKEnableEmulation", "ZkEmulatedSSL", "EnableStragglerDownloadEmulation",
              "NumEmulationPerStraggler", "FetchPerformanceBaselineTest"})
        {
            EXPECT_NE(std::string::npos, line.find(key)) << key;
        }
        return;
    }
    // Exactly one warning, and fatal otherwise, because the lines below read the first call.
    ASSERT_EQ(1u, listener.m_calls.size());
    EXPECT_EQ("warning", listener.m_calls[0].m_kind);
    EXPECT_EQ("01000", listener.m_calls[0].m_state);
    EXPECT_EQ(100, listener.m_calls[0].m_componentOrCode);
    EXPECT_EQ("DruneConnectionTestWarning", listener.m_calls[0].m_keyOrText);
    // The warning belongs to the connection and not to a cell of a result, so row and column are
    // both -1.
    EXPECT_EQ(-1, listener.m_calls[0].m_row);
    EXPECT_EQ(-1, listener.m_calls[0].m_column);
    EXPECT_TRUE(s.m_zkEnableEmulation);
    EXPECT_EQ("digest", s.m_zkEmulatedAuthentication);
    EXPECT_EQ("http", s.m_zkEmulatedTransportMode);
    // Kept as the text given, unlike the emulation flag itself, which is a bool.
    EXPECT_EQ("1", s.m_zkEmulatedSSL);
    EXPECT_TRUE(stragglers.m_enableStragglerDownloadEmulation);
    EXPECT_EQ(2u, stragglers.m_numStragglers);
    // The key is in seconds and the field in milliseconds: 3 becomes 3000.
    EXPECT_EQ(3000u, stragglers.m_stragglerSleepDurationMs);
    EXPECT_EQ(4u, stragglers.m_numEmulationPerStraggler);
    // In this mode the trace has to be turned on from outside, since the warnings are looked for
    // in the trace as well as in the log. The level in front of the colon is the one to run with.
    ASSERT_TRUE(tavro_trace_on()) << "run with HK7FZ=2f:<file>";
    const std::string trace = TraceText();
    for (const char* warning : {"WARNING!!! ZooKeeper emulation is enabled. This is for testing purposes only!!!",
                                "WARNING!!! The configuration EnableStragglerDownloadEmulation is passed in.",
                                "WARNING!!! Fetch performance baseline test has been enabled."})
    {
        EXPECT_NE(std::string::npos, log.find(warning)) << warning;
        EXPECT_NE(std::string::npos, trace.find(warning)) << warning << " in the trace";
    }
    // The companions are read only with the emulation on.
    m_holder = m_environment->CreateConnection();
    EXPECT_EQ(NOT_CONNECTED, Connect({{"ServiceDiscoveryMode", "ZooKeeper"},
                                      {"ZKNamespace", "hs2"},
                                      {"ZKEmulatedAuthentication", "digest"},
                                      {"NumStragglers", "2"}}));
    // The driver-wide switch is on at this point, so the missing ZKEnableEmulation is what keeps
    // the value out, and the same goes for the straggler count below.
    EXPECT_EQ("", Record().m_zkEmulatedAuthentication);
    EXPECT_EQ(0u, Record().m_cloudFetchTestSettings.m_numStragglers);
}

// The fallback to the system trust store is logged once per process, so this
// runs in a process of its own.
TEST_F(ConnectProcedureTest, TrustStoreFallbackIsLoggedOnceAndRevocationIsNotChecked)
{
    // Part of the message only. It is searched for in the logs of the first two connections, once
    // to be found and once to be missing.
    const char fallback[] = "the system trust store is used";
    const std::vector<std::pair<std::string, std::string>> tls = {
        {"AuthMech", "3"}, {"UID", "u"}, {"PWD", "p"}, {"SSL", "1"}, {"CheckCertRevocation", "1"}};
    EXPECT_EQ(NOT_CONNECTED, Connect(tls));
    EXPECT_TRUE(Record().m_isSSL);
    // The trusted file stays empty, and that is how the fallback shows in the record; the message
    // is just the notice of it.
    EXPECT_EQ("", Record().m_trustedCerts) << "no file: the system trust store";
    EXPECT_NE(std::string::npos, LogText().find(fallback));
    // What the TLS transport of this connection will be built from: it says
    // that revocation is not checked.
    Drune::DruneSettings settings = Record();
    // The request stays in the record even though it has no effect. The notice comes from the
    // socket factory, which is why one is built below.
    EXPECT_TRUE(settings.m_checkCertRevocation);
    // Built by hand from a copy of the record. The search that follows is for a message written
    // during this construction, so the factory needs no further call.
    apache::thrift::transport::TETSSLSocketFactory factory(settings, Connection().GetLog());
    EXPECT_NE(std::string::npos, LogText().find("Certificate revocation is not checked")) << LogText();

    m_holder = m_environment->CreateConnection();
    EXPECT_EQ(NOT_CONNECTED, Connect(tls));
    EXPECT_EQ("", Record().m_trustedCerts);
    // The first connect of this test must have been the first TLS connect of the process. If
    // another test had used up the single message before, the search after the first connect would
    // fail.
    EXPECT_EQ(std::string::npos, LogText().find(fallback)) << "logged once";
    // A file of one's own is kept as given.
    m_holder = m_environment->CreateConnection();
    std::vector<std::pair<std::string, std::string>> own = tls;
    own.push_back({"TrustedCerts", "/etc/ssl/certs/ca-certificates.crt"});
    EXPECT_EQ(NOT_CONNECTED, Connect(own));
    // The path is stored unchanged, so the fallback applies only when no file is named.
    EXPECT_EQ("/etc/ssl/certs/ca-certificates.crt", Record().m_trustedCerts);
}

} // namespace
