// ActivePassiveHA service records and the emulated record, without a
// ZooKeeper server.
#include "discovery_testing.h"

#include "driver/HiveClient/DruneZooKeeperClient.h"
#include "driver/HiveClient/DruneZooKeeperParser.h"

#include "DriverSupport/DSErrorTexts.h"
#include "DriverSupport/DSProductHelper.h"
#include "ExceptionTesting.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

using namespace FerrowTest;
using Tavro::Drune::DruneSettings;
using Tavro::Drune::DruneZooKeeperClient;
using Tavro::Drune::DruneZooKeeperParser;
using namespace Tavro::ThriftExtension;

namespace {

// The driver-wide password of user-name-only sign-in.
::testing::Environment* const s_configuration =
    ::testing::AddGlobalTestEnvironment(new ProductConfiguration("AnonymousPWD=anon-config\n"));

// Builds a record for the given mode and authentication. in_extra is inserted after the last
// member, so it has to begin with a comma, as in ,"hive.server2.use.SSL":"true". With the default
// in_api the record is an active one.
std::string Record(const std::string& in_mode, const std::string& in_authentication, const std::string& in_extra,
                   const std::string& in_api = "activeEndpoint")
{
    // The comparison is exact: "http" gives the member hive.server2.thrift.http.port with 10001,
    // and anything else, "HTTP" included, gives hive.server2.thrift.port with 10000.
    const bool http = "http" == in_mode;
    return R"({"type":"JSONServiceRecord","external":[],"internal":[{"api":")" + in_api +
           R"(","addressType":"host/port"}],"hive.server2.transport.mode":")" + in_mode +
           R"(","hive.server2.authentication":")" + in_authentication +
           R"(","hive.server2.thrift.bind.host":"hs2.example",)" +
           (http ? R"("hive.server2.thrift.http.port":"10001")" : R"("hive.server2.thrift.port":"10000")") +
           in_extra + "}";
}

// The fields a record may write, as one comparable text.
std::string Fields(const DruneSettings& in_settings)
{
    // Enumerations appear as their numbers. In the cases below transport 0 is binary, 1 is SASL
    // and 2 is HTTP. Comparing the whole text means that a field written by mistake fails the
    // case, not just one that is missing.
    return in_settings.m_host + ":" + std::to_string(in_settings.m_port) +
           " transport=" + std::to_string(in_settings.m_transportMode) +
           " sasl=" + std::to_string(in_settings.m_saslAuthMech) +
           " http=" + std::to_string(in_settings.m_httpAuthType) + " path=" + in_settings.m_httpPath +
           " uid=" + in_settings.m_uid + " pwd=" + in_settings.m_pwd + " basic=" + in_settings.m_basicAuthCredentials +
           " authMech=" + std::to_string(in_settings.m_authMech) + " krb=" + in_settings.m_krbServiceName + "/" +
           in_settings.m_krbHostFQDN + "@" + in_settings.m_krbRealm + " ssl=" + (in_settings.m_isSSL ? "on" : "off") +
           " certs=" + in_settings.m_trustedCerts;
}

class ZooKeeperRecordsTest : public DiscoveryTest
{
protected:
    ZooKeeperRecordsTest() { ResetSettings(); }

    // What the configured settings were before the record.
    void ResetSettings()
    {
        // Replaces the whole object, so nothing written by an earlier record remains. The locks
        // belong to the fixture and are merely handed over again.
        m_settings = DruneSettings(&m_fetchLock, &m_emulationLock, &m_cloudFetchLock);
        // From here on the values differ from what the records carry, so an untouched field is
        // recognizable: the passive case must still read "configured:1" with transport 1 and path
        // "/configured".
        m_settings.m_host = "configured";
        m_settings.m_port = 1;
        m_settings.m_transportMode = TE_TRANSPORT_SASL;
        m_settings.m_saslAuthMech = TE_SASL_UNKNOWN;
        m_settings.m_httpAuthType = TE_HTTP_AUTH_NONE;
        m_settings.m_httpPath = "/configured";
        // A Kerberos record changes this to 1; the other records leave the 2 standing.
        m_settings.m_authMech = 2;
        m_settings.m_krbHostFQDN = "";
        m_settings.m_isSSL = false;
        m_settings.m_trustedCerts = "";
    }

    // The record is taken by value because the parser is given a pointer to modifiable characters,
    // and the caller's text must stay as it is. For an empty record the pointer leads to the
    // terminating null, which the parser sees as an empty document. When the parser raises,
    // out_result keeps the value it had.
    std::string Parse(std::string in_record, bool& out_result)
    {
        return RaisedErrorText(
            [&] { out_result = DruneZooKeeperParser::ParseActivePassiveHAInstance(&in_record[0], m_settings, m_log); });
    }
};

struct RecordCase
{
    const char* name;
    std::string record;
    // Goes into m_zkSettingsTakePrecedence: whether the record may write more than host and port.
    bool precedence;
    // User and password as configured before the record is read; an empty text means not given.
    const char* uid;
    const char* pwd;
    // Whether TLS was already on before the record.
    bool sslAsked;
    // What the parser returns: false means that the record names no usable server, which is not an
    // error.
    bool result;
    // The expected text of Fields after parsing, whatever the result was.
    std::string fields;
};

TEST_F(ZooKeeperRecordsTest, RecordsWriteTheSettingsTheyMay)
{
    // "anonymous:anon-config", "u:anon-config" and "anonymous:p" in Base64.
    const std::string anonymousBasic = "YW5vbnltb3VzOmFub24tY29uZmln";
    const std::string userBasic = "dTphbm9uLWNvbmZpZw==";
    const std::string passwordBasic = "YW6phewmp6DdVyC=";
    // The file a record with SSL "true" brings in when no certificate file is configured.
    const std::string certs = Tavro::DriverSupport::DSProductHelper::GetDirectoryPath().GetAsUTF8() + "cacerts.pem";
    // NONE and LDAP take what is missing from "anonymous" and the configured AnonymousPWD, each on
    // its own. With binary transport they go into user and password; with HTTP those two stay as
    // given and the pair goes into the Basic credentials. So HTTP LDAP with just the user "u"
    // keeps an empty password and encodes "u:anon-config". A Kerberos principal "hive/h1@REALMX"
    // is split into service, host and realm; without a realm none of the three is written.
    const RecordCase cases[] = {
        {"binary NOSASL", Record("binary", "NOSASL", ""), true, "", "", false, true,
         "hs2.example:10000 transport=0 sasl=3 http=0 path=/configured uid= pwd= basic= authMech=2 krb=/@ ssl=off "
         "certs="},
        {"binary NONE fills the anonymous user and password", Record("binary", "NONE", ""), true, "", "", false, true,
         "hs2.example:10000 transport=1 sasl=1 http=0 path=/configured uid=anonymous pwd=anon-config basic= "
         "authMech=2 krb=/@ ssl=off certs="},
        {"binary LDAP keeps a given password", Record("binary", "LDAP", ""), true, "", "given", false, true,
         "hs2.example:10000 transport=1 sasl=1 http=0 path=/configured uid=anonymous pwd=given basic= authMech=2 "
         "krb=/@ ssl=off certs="},
        {"binary KERBEROS", Record("binary", "KERBEROS", R"(,"hive.server2.authentication.kerberos.principal":"hive/h1@REALMX")"),
         true, "", "", false, true,
         "hs2.example:10000 transport=1 sasl=0 http=0 path=/configured uid= pwd= basic= authMech=1 krb=hive/h1@REALMX "
         "ssl=off certs="},
        {"binary CUSTOM keeps the configured authentication", Record("binary", "CUSTOM", ""), true, "", "", false,
         true, "hs2.example:10000 transport=1 sasl=3 http=0 path=/configured uid= pwd= basic= authMech=2 krb=/@ "
               "ssl=off certs="},
        {"http NOSASL", Record("http", "NOSASL", R"(,"hive.server2.thrift.http.path":"cliservice")"), true, "", "",
         false, true,
         "hs2.example:10001 transport=2 sasl=3 http=0 path=/cliservice uid= pwd= basic= authMech=2 krb=/@ ssl=off "
         "certs="},
        {"http NONE without credentials", Record("http", "NONE", ""), true, "", "", false, true,
         "hs2.example:10001 transport=2 sasl=1 http=1 path=/configured uid= pwd= basic=" + anonymousBasic +
             " authMech=2 krb=/@ ssl=off certs="},
        {"http LDAP with a user only", Record("http", "LDAP", ""), true, "u", "", false, true,
         "hs2.example:10001 transport=2 sasl=1 http=1 path=/configured uid=u pwd= basic=" + userBasic +
             " authMech=2 krb=/@ ssl=off certs="},
        {"http LDAP with a password only", Record("http", "LDAP", ""), true, "", "p", false, true,
         "hs2.example:10001 transport=2 sasl=1 http=1 path=/configured uid= pwd=p basic=" + passwordBasic +
             " authMech=2 krb=/@ ssl=off certs="},
        {"http KERBEROS", Record("http", "KERBEROS", R"(,"hive.server2.authentication.kerberos.principal":"hive/h1@R")"),
         true, "", "", false, true,
         "hs2.example:10001 transport=2 sasl=0 http=2 path=/configured uid= pwd= basic= authMech=1 krb=hive/h1@R "
         "ssl=off certs="},
        {"http CUSTOM", Record("http", "CUSTOM", ""), true, "", "", false, true,
         "hs2.example:10001 transport=2 sasl=3 http=0 path=/configured uid= pwd= basic= authMech=2 krb=/@ ssl=off "
         "certs="},
        {"a principal without realm is left", Record("binary", "KERBEROS", R"(,"hive.server2.authentication.kerberos.principal":"hive/h1")"),
         true, "", "", false, true,
         "hs2.example:10000 transport=1 sasl=0 http=0 path=/configured uid= pwd= basic= authMech=1 krb=/@ ssl=off "
         "certs="},
        {"precedence off takes host and port only",
         Record("http", "KERBEROS", R"(,"hive.server2.use.SSL":"true","hive.server2.thrift.http.path":"x")"), false,
         "", "", false, true,
         "hs2.example:10001 transport=1 sasl=3 http=0 path=/configured uid= pwd= basic= authMech=2 krb=/@ ssl=off "
         "certs="},
        {"SSL true switches TLS on with the default file", Record("binary", "NOSASL", R"(,"hive.server2.use.SSL":"true")"),
         true, "", "", false, true,
         "hs2.example:10000 transport=0 sasl=3 http=0 path=/configured uid= pwd= basic= authMech=2 krb=/@ ssl=on "
         "certs=" + certs},
        {"SSL false never switches TLS off", Record("binary", "NOSASL", R"(,"hive.server2.use.SSL":"false")"), true, "",
         "", true, true,
         "hs2.example:10000 transport=0 sasl=3 http=0 path=/configured uid= pwd= basic= authMech=2 krb=/@ ssl=on "
         "certs="},
        {"SSL false without TLS asked", Record("binary", "NOSASL", R"(,"hive.server2.use.SSL":"false")"), true, "", "",
         false, true,
         "hs2.example:10000 transport=0 sasl=3 http=0 path=/configured uid= pwd= basic= authMech=2 krb=/@ ssl=off "
         "certs="},
        {"a passive endpoint changes nothing", Record("binary", "NOSASL", "", "passiveEndpoint"), true, "", "", false,
         false,
         "configured:1 transport=1 sasl=3 http=0 path=/configured uid= pwd= basic= authMech=2 krb=/@ ssl=off certs="},
        {"an unknown mode has written the host only", Record("HTTP", "NONE", R"(,"hive.server2.thrift.http.port":"9")"),
         true, "", "", false, false,
         "hs2.example:1 transport=1 sasl=3 http=0 path=/configured uid= pwd= basic= authMech=2 krb=/@ ssl=off certs="},
    };
    for (const RecordCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Has to come before the assignments below, since it replaces the settings they write to.
        ResetSettings();
        m_settings.m_zkSettingsTakePrecedence = c.precedence;
        m_settings.m_uid = c.uid;
        m_settings.m_pwd = c.pwd;
        m_settings.m_isSSL = c.sslAsked;
        // Starts as the opposite of the expected value, so a result that was never assigned fails
        // the check.
        bool result = !c.result;
        // The passive and the unknown-mode record must not raise either: they report themselves
        // through the result.
        EXPECT_EQ("", Parse(c.record, result));
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.fields, Fields(m_settings));
    }
}

TEST_F(ZooKeeperRecordsTest, TlsAskedForStaysWithAWarningAndAConfiguredFileIsKept)
{
    // TLS was asked for before the record. The record's "false" must not weaken that, and the user
    // learns of the conflict through a warning.
    m_settings.m_isSSL = true;
    bool result = false;
    EXPECT_EQ("", Parse(Record("binary", "NOSASL", R"(,"hive.server2.use.SSL":"false")"), result));
    EXPECT_TRUE(m_settings.m_isSSL);
    bool warned = false;
    // The warning may stand anywhere among the log records, so one match is enough and later
    // records do not undo it.
    for (const FakeLogger::Record& record : m_log.Records())
    {
        warned = warned || ("LogWarning" == record.operation &&
                            std::string::npos != record.text.find("keeps the SSL it asked for"));
    }
    EXPECT_TRUE(warned) << LogText();
    // The counterpart of the default file: with a file already configured, SSL "true" must leave
    // the path alone, where an empty one would be filled with cacerts.pem.
    m_settings.m_trustedCerts = "/etc/mine.pem";
    EXPECT_EQ("", Parse(Record("binary", "NOSASL", R"(,"hive.server2.use.SSL":"true")"), result));
    EXPECT_EQ("/etc/mine.pem", m_settings.m_trustedCerts);
}

TEST_F(ZooKeeperRecordsTest, MalformedRecordsRaise)
{
    // Members are looked up one after another and the first that is missing is named. The record
    // with neither authentication nor port reports the authentication. The record cut off before
    // its port member gets a closing brace, so it remains valid JSON and fails for the port
    // instead of for its syntax. Port 70000 is numeric but beyond the 65535 that 16 bits hold, so
    // the conversion raises.
    const std::pair<std::string, const char*> cases[] = {
        {"{", "100|JSONParseError|DSkParseErrorObjectMissName"},
        {"", "100|JSONParseError|DSkParseErrorDocumentEmpty"},
        {R"({"internal":[]})", "100|DruneDiscoveryInvalidMember|internal|it is not a non-empty array of objects"},
        {R"({"internal":["x"]})", "100|DruneDiscoveryInvalidMember|internal|it is not a non-empty array of objects"},
        {R"({"internal":{"api":"activeEndpoint"}})",
         "100|DruneDiscoveryInvalidMember|internal|it is not a non-empty array of objects"},
        {R"({"type":"x"})", "110|JSONMemberNotFoundError|internal"},
        {R"({"internal":[{"addressType":"host/port"}]})", "110|JSONMemberNotFoundError|api"},
        {R"({"internal":[{"api":"activeEndpoint"}]})", "110|JSONMemberNotFoundError|hive.server2.transport.mode"},
        {R"({"internal":[{"api":7}]})", "100|DruneDiscoveryInvalidMember|api|it is not a string"},
        {R"({"internal":[{"api":"activeEndpoint"}],"hive.server2.transport.mode":"binary",
            "hive.server2.thrift.bind.host":"h"})",
         "110|JSONMemberNotFoundError|hive.server2.authentication"},
        {Record("binary", "NONE", "").substr(0, Record("binary", "NONE", "").find(",\"hive.server2.thrift.port\"")) +
             "}",
         "110|JSONMemberNotFoundError|hive.server2.thrift.port"},
        {Record("binary", "KERBEROS", ""), "110|JSONMemberNotFoundError|hive.server2.authentication.kerberos.principal"},
        {R"({"internal":[{"api":"activeEndpoint"}],"hive.server2.transport.mode":"binary",
            "hive.server2.authentication":"NONE","hive.server2.thrift.bind.host":"h","hive.server2.thrift.port":"70000"})",
         "3|StrToNumConvFailedOverflow|70000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        // Not checked afterwards: these records raise, and Parse then leaves the value as it was.
        bool result = false;
        EXPECT_EQ(c.second, Parse(c.first, result));
    }
}

TEST_F(ZooKeeperRecordsTest, ParseErrorNamesFollowTheJsonReader)
{
    // Codes 1 to 17 have a name of their own; 0 and 18, on either side of that range, both give
    // the "None" name. A shifted or missing entry would attach a wrong message to a real parse
    // error.
    const std::pair<int, const char*> cases[] = {
        {1, "DSkParseErrorDocumentEmpty"},         {2, "DSkParseErrorDocumentRootNotSingular"},
        {3, "DSkParseErrorValueInvalid"},          {4, "DSkParseErrorObjectMissName"},
        {5, "DSkParseErrorObjectMissColon"},       {6, "DSkParseErrorObjectMissCommaOrCurlyBracket"},
        {7, "DSkParseErrorArrayMissCommaOrSquareBracket"},
        {8, "DSkParseErrorStringUnicodeEscapeInvalidHex"},
        {9, "DSkParseErrorStringUnicodeSurrogateInvalid"},
        {10, "DSkParseErrorStringEscapeInvalid"},  {11, "DSkParseErrorStringMissQuotationMark"},
        {12, "DSkParseErrorStringInvalidEncoding"}, {13, "DSkParseErrorNumberTooBig"},
        {14, "DSkParseErrorNumberMissFraction"},   {15, "DSkParseErrorNumberMissExponent"},
        {16, "DSkParseErrorTermination"},          {17, "DSkParseErrorUnspecificSyntaxError"},
        {0, "DSkParseErrorNone"},                  {18, "DSkParseErrorNone"},
    };
    for (const auto& c : cases)
    {
        // Compares the characters: both sides are C strings, and EXPECT_EQ would compare their
        // addresses.
        EXPECT_STREQ(c.second, Tavro::DriverSupport::JsonParseErrorKey(c.first)) << c.first;
    }
    // And as a record's error: the codes RapidJSON gives these texts.
    const std::pair<const char*, const char*> texts[] = {
        {"{} x", "DSkParseErrorDocumentRootNotSingular"}, {"{\"a\" 1}", "DSkParseErrorObjectMissColon"},
        {"[1 2]", "DSkParseErrorArrayMissCommaOrSquareBracket"}, {"\"\\x\"", "DSkParseErrorStringEscapeInvalid"},
        {"1.", "DSkParseErrorNumberMissFraction"},
    };
    for (const auto& t : texts)
    {
        bool result = false;
        // Here the code comes from the reader itself and not from the table. "[1 2]", for example,
        // lacks a comma, which is code 7 above, so the raised text must carry that name.
        EXPECT_EQ(std::string("100|JSONParseError|") + t.second, Parse(t.first, result)) << t.first;
    }
}

TEST_F(ZooKeeperRecordsTest, TheEmulatedRecordIsParsedAndReported)
{
    struct Case
    {
        // The three emulated texts are put into the record unchanged, so they can make it invalid
        // as well as choose its content.
        const char* authentication;
        const char* transport;
        const char* ssl;
        // The error is the result here: even a record that was read successfully ends in an error
        // listing the settings it produced.
        const char* raised;
    };
    // In the third row the quote ends the authentication text after "NO", and the reader finds
    // "NE" where a comma or brace should follow. In the fourth the record is valid JSON, but "udp"
    // is no known mode, so no server is found. The NOSASL row shows that what the record does not
    // set, such as the path, is reported as configured.
    const Case cases[] = {
        {"KERBEROS", "http", "true",
         "100|DruneZkEmulatedSettings|m_host:zk-emulated-hs2.ferrow.test; m_port:10500; m_transportMode:2; "
         "m_httpAuthType:2; m_saslAuthMech:0; m_httpPath:/cliservice; m_krbServiceName:hive; m_krbHostFQDN:_HOST; "
         "m_krbRealm:CLOUDERA; m_enableSSL:true; m_trustedCaCertsPemFile:cacerts.pem"},
        {"NOSASL", "binary", "false",
         "100|DruneZkEmulatedSettings|m_host:zk-emulated-hs2.ferrow.test; m_port:10500; m_transportMode:0; "
         "m_httpAuthType:0; m_saslAuthMech:3; m_httpPath:/configured; m_krbServiceName:; m_krbHostFQDN:; "
         "m_krbRealm:; m_enableSSL:false; m_trustedCaCertsPemFile:"},
        // Inserted as they are: a quote makes the record invalid JSON.
        {"NO\"NE", "binary", "false", "100|JSONParseError|DSkParseErrorObjectMissCommaOrCurlyBracket"},
        {"NONE", "udp", "false", "100|DruneZkNoServerHostError"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.authentication);
        ResetSettings();
        m_settings.m_zkEnableEmulation = true;
        // The ending of this name is what leads discovery to the emulated record; "/hs2" below
        // gets none.
        m_settings.m_zkNamespace = "/hs2ActivePassiveHA";
        m_settings.m_zkEmulatedAuthentication = c.authentication;
        m_settings.m_zkEmulatedTransportMode = c.transport;
        m_settings.m_zkEmulatedSSL = c.ssl;
        // Never contacted.
        m_settings.m_discoveryHosts = "127.0.0.1:1";
        EXPECT_EQ(c.raised, RaisedErrorText([&] { DruneZooKeeperClient::DiscoverServerInstance(m_settings, m_log); }));
        // Holds for the failing rows too: the flag follows from the namespace name and not from a
        // record that could be read.
        EXPECT_TRUE(m_settings.m_zkForceActivePassiveHA);
    }
    // Without ActivePassiveHA the emulation finds no children.
    ResetSettings();
    m_settings.m_zkEnableEmulation = true;
    m_settings.m_zkNamespace = "/hs2";
    // Emulation is on here as well, but a plain namespace has no emulated registrations, so the
    // outcome is the ordinary error for finding no server.
    EXPECT_EQ("100|DruneZkNoServerHostError",
              RaisedErrorText([&] { DruneZooKeeperClient::DiscoverServerInstance(m_settings, m_log); }));
    // The emulated record is one JSON object with the members in order.
    m_settings.m_zkEmulatedAuthentication = "NONE";
    m_settings.m_zkEmulatedTransportMode = "binary";
    m_settings.m_zkEmulatedSSL = "false";
    // Called directly, since DiscoverServerInstance reports the settings and never shows the
    // record. The namespace is still "/hs2" at this point; building the record does not depend on
    // an ActivePassiveHA name.
    std::string record = DruneZooKeeperParser::BuildEmulatedRecord(m_settings);
    rapidjson::Document document;
    document.Parse(record.c_str());
    // Fatal, because asking a document that failed to parse for its object would not be valid.
    ASSERT_FALSE(document.HasParseError());
    std::vector<std::string> names;
    // RapidJSON keeps members in the order of the text, so the collected names show the order in
    // which the record was written.
    for (const auto& member : document.GetObject())
    {
        names.push_back(member.name.GetString());
    }
    // Compared as a vector: a missing, additional, repeated or moved member each makes the test
    // fail.
    const std::vector<std::string> expected = {"type",
                                               "external",
                                               "internal",
                                               "hive.server2.instance.uri",
                                               "hive.server2.authentication",
                                               "hive.server2.transport.mode",
                                               "hive.server2.thrift.sasl.qop",
                                               "hive.server2.thrift.bind.host",
                                               "hive.server2.thrift.port",
                                               "hive.server2.use.SSL",
                                               "registry.unique.id",
                                               "hive.server2.webui.port"};
    EXPECT_EQ(expected, names);
}

} // namespace
