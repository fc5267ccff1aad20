// Discovery through status endpoints: the status documents, and the
// endpoints served by the scripted HTTP(S) responder (python3's
// http.server) with certificates made by openssl.
#include "discovery_testing.h"

#include "driver/HiveClient/DruneQLSDClient.h"

#include "ExceptionTesting.h"
#include "responders_testing.h"

#include <gtest/gtest.h>

using namespace FerrowTest;
using Tavro::Drune::DruneQLSDClient;
using Tavro::Drune::DruneServerCxnInfo;
using Tavro::Support::AutoPtr;
using Tavro::Support::AutoVector;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());

// Entry and CountEntries both rest on this text, so expected entries and their count follow the
// same wording. The leading tab and newline belong to it: entries are joined with nothing else
// between them.
const char ENTRY_PREFIX[] = "\t\nError occurred while attempting to retrieve QLSD status information from end point ";

// The endpoint goes in as it stood in the host list. One that was written with a blank before it
// must be passed here with that blank, or the texts differ.
std::string Entry(const std::string& in_endpoint, const std::string& in_message)
{
    return ENTRY_PREFIX + in_endpoint + ". Error message: " + in_message;
}

// Messages as their en-US texts render them.
std::string DruneText(const char* in_code, const std::string& in_text)
{
    // DruneText("10301", "x") gives "[Tavro][FerrowODBC] (10301) x".
    return std::string("[Tavro][FerrowODBC] (") + in_code + ") " + in_text;
}

std::string MissingMember(const std::string& in_name)
{
    // This message carries the prefix of another component, so it cannot be built with DruneText.
    return "[Tavro][DriverSupport] (10300) The JSON document has no member \"" + in_name + "\".";
}

// The reason is a fragment without a full stop, since the stop is added here: "-1 is not a port
// number" ends up as "... is invalid: -1 is not a port number."
std::string InvalidMember(const std::string& in_name, const std::string& in_reason)
{
    return DruneText("10304", "The member \"" + in_name + "\" of the service discovery document is invalid: " +
                                  in_reason + ".");
}

size_t CountEntries(const std::string& in_errors)
{
    size_t count = 0;
    // The search goes on one character past the last hit. The prefix holds a single tab, at its
    // start, so hits cannot overlap and each entry counts once. Text before the first entry is not
    // counted.
    for (size_t at = in_errors.find(ENTRY_PREFIX); std::string::npos != at; at = in_errors.find(ENTRY_PREFIX, at + 1))
    {
        ++count;
    }
    return count;
}

std::string Servers(const AutoVector<DruneServerCxnInfo>& in_servers)
{
    // Handed out from the back.
    std::string text;
    // The index counts from size() down to 1 and is used as i - 1, because an unsigned index could
    // not go below 0 to end the loop. A list holding d:4 then a:1 gives "a:1,d:4", so the expected
    // strings, which are in document order, require the document's first server to sit last in the
    // list.
    for (size_t i = in_servers.size(); i > 0; --i)
    {
        text += (text.empty() ? "" : ",") + in_servers[i - 1]->m_host + ":" + std::to_string(in_servers[i - 1]->m_port);
    }
    return text;
}

class QlsdClientTest : public DiscoveryTest
{
protected:
    // Every server the client hands out, then the error text.
    std::string AllServers(DruneQLSDClient& io_client, std::string& io_errors)
    {
        // Drains the client until it returns null, which is the only way out of the loop. Each
        // server is owned by the AutoPtr of its own pass and is freed before the next one is asked
        // for. Errors gather in io_errors over all the calls and stay readable afterwards.
        std::string text;
        while (true)
        {
            AutoPtr<DruneServerCxnInfo> server(io_client.GetNextServer(io_errors));
            if (nullptr == server.Get())
            {
                return text;
            }
            text += (text.empty() ? "" : ",") + server->m_host + ":" + std::to_string(server->m_port);
        }
    }
};

// One document with everything it must produce: the servers, the entries for services that failed,
// and the error raised when the document as a whole is unusable.
struct DocumentCase
{
    const char* name;
    // When false, connection_address is looked up from the start. A service that has only
    // connection_host then fails for want of connection_address, as h2 does below.
    bool useConnectionHost;
    const char* document;
    const char* servers;
    // Bare messages in the order of the failing services. The loop wraps each of them with Entry,
    // so the rows need not repeat the endpoint.
    std::vector<std::string> errorMessages;
    const char* raised;
};

TEST_F(QlsdClientTest, StatusDocuments)
{
    // A bad service costs one entry and only itself, while a document without a services array
    // raises and adds no entry. A status other than 1 is skipped silently, but a status of the
    // wrong type is an error. Port 75536 is 65536 + 10000, so cutting it to 16 bits would turn it
    // into the plausible port 10000; 65535 is the highest that passes. In the fall-back row h3 has
    // both members yet gives a3, because the service before it already switched the lookup to
    // connection_address.
    const DocumentCase cases[] = {
        {"status other than 1 is skipped", true,
         R"({"services":[{"connection_host":"a","port":1,"status":1},{"connection_host":"b","port":2,"status":0},
            {"connection_host":"c","port":3,"status":2},{"connection_host":"d","port":4,"status":1}]})",
         "a:1,d:4", {}, ""},
        {"a missing member fails that service only", true,
         R"({"services":[{"connection_host":"a","status":1},{"connection_host":"b","port":2},
            {"connection_host":"c","port":3,"status":1}]})",
         "c:3", {MissingMember("port"), MissingMember("status")}, ""},
        {"the fall-back to connection_address sticks", true,
         R"({"services":[{"connection_host":"h1","port":1,"status":1},{"connection_address":"a2","port":2,"status":1},
            {"connection_host":"h3","connection_address":"a3","port":3,"status":1}]})",
         "h1:1,a2:2,a3:3", {}, ""},
        {"connection_host unused when switched off", false,
         R"({"services":[{"connection_host":"h1","connection_address":"a1","port":1,"status":1},
            {"connection_host":"h2","port":2,"status":1}]})",
         "a1:1", {MissingMember("connection_address")}, ""},
        {"a port beyond 16 bits fails that service", true,
         R"({"services":[{"connection_host":"h","port":75536,"status":1},{"connection_host":"g","port":65535,"status":1},
            {"connection_host":"n","port":-1,"status":1}]})",
         "g:65535",
         {InvalidMember("port", "75536 is not a port number"), InvalidMember("port", "-1 is not a port number")},
         ""},
        {"members of other types fail their service", true,
         R"({"services":[{"connection_host":"h","port":"10000","status":1},{"connection_host":7,"port":1,"status":1},
            {"connection_host":"s","port":1,"status":"1"},{"connection_host":"f","port":1.5,"status":1},
            "not an object",{"connection_host":"ok","port":10000,"status":1}]})",
         "ok:10000",
         {InvalidMember("port", "it is not an integer"), InvalidMember("connection_host", "it is not a string"),
          InvalidMember("status", "it is not an integer"), InvalidMember("port", "it is not an integer"),
          InvalidMember("services", "an element is not an object")},
         ""},
        {"an empty array", true, R"({"services":[]})", "", {}, ""},
        {"services not an array", true, R"({"services":{"connection_host":"h","port":1,"status":1}})", "", {},
         "100|DruneDiscoveryInvalidMember|services|it is not an array"},
        {"no services", true, R"({"service":[]})", "", {}, "110|JSONMemberNotFoundError|services"},
        {"not an object", true, R"([1,2])", "", {}, "110|JSONMemberNotFoundError|services"},
        {"not JSON", true, "{", "", {}, "100|JSONParseError|DSkParseErrorObjectMissName"},
        {"nothing", true, "", "", {}, "100|JSONParseError|DSkParseErrorDocumentEmpty"},
    };
    for (const DocumentCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_settings.m_qlsdUseConnectionHost = c.useConnectionHost;
        // Each row gets its own client, list and error text, so nothing that one document leaves
        // in them reaches the next row.
        DruneQLSDClient client(m_settings, m_log);
        AutoVector<DruneServerCxnInfo> servers;
        std::string errors;
        std::string body = c.document;
        // The comparisons below run after a raised error too, so a document that raises must also
        // leave the list and the error text empty.
        EXPECT_EQ(c.raised,
                  RaisedErrorText([&] { client.AddServersFromStatusDocument(body, "e1", servers, errors); }));
        EXPECT_EQ(c.servers, Servers(servers));
        std::string expected;
        // With no messages the expected text stays empty, so a row without failures also checks
        // that nothing was written to the errors.
        for (const std::string& message : c.errorMessages)
        {
            expected += Entry("e1", message);
        }
        EXPECT_EQ(expected, errors);
    }
}

TEST_F(QlsdClientTest, TheFallBackIsLogged)
{
    DruneQLSDClient client(m_settings, m_log);
    AutoVector<DruneServerCxnInfo> servers;
    std::string errors;
    // The only service has no connection_host, so that lookup misses and the client turns to
    // connection_address.
    std::string body = R"({"services":[{"connection_address":"a","port":1,"status":1}]})";
    client.AddServersFromStatusDocument(body, "e1", servers, errors);
    EXPECT_NE(std::string::npos,
              LogText().find("connection_host is not found in the discovery result, will fall back to "
                             "\"connection_address\""))
        << LogText();
}

// One set of responders serves the whole suite, so each test sets the replies it needs before its
// client sends a request.
class QlsdEndpointTest : public QlsdClientTest
{
protected:
    static void SetUpTestSuite() { s_responders.reset(new Responders()); }
    // Releases the responders after the suite's last test instead of leaving them to the
    // destruction of statics at process exit.
    static void TearDownTestSuite() { s_responders.reset(); }

    static std::string Endpoint(const TokenServer& in_server) { return Responders::Endpoint(in_server); }

    static std::unique_ptr<Responders> s_responders;
};

// Null until SetUpTestSuite has run, so Endpoint and the replies can be used only from within the
// tests.
std::unique_ptr<Responders> QlsdEndpointTest::s_responders;

TEST_F(QlsdEndpointTest, EndpointsAreQueriedFromTheLastOnlyWhenTheirServersAreNeeded)
{
    s_responders->plain.Reply(200, R"({"services":[{"connection_host":"t1","port":1,"status":1}]})");
    s_responders->secondPlain.Reply(200, R"({"services":[{"connection_host":"s1","port":1,"status":1},
                                         {"connection_host":"s2","port":2,"status":1}]})");
    // The list is worked from its end: secondPlain is asked first, and plain only once s1 and s2
    // are used up.
    m_settings.m_discoveryHosts = Endpoint(s_responders->plain) + "," + Endpoint(s_responders->secondPlain);
    DruneQLSDClient client(m_settings, m_log);
    std::string errors;
    AutoPtr<DruneServerCxnInfo> server(client.GetNextServer(errors));
    EXPECT_EQ("s1", server->m_host);
    // Attach takes over the pointer returned. This server comes from the answer already fetched,
    // which the check of plain's empty last request below confirms.
    server.Attach(client.GetNextServer(errors));
    EXPECT_EQ("s2", server->m_host);
    EXPECT_EQ("", s_responders->plain.LastRequest());
    // "GET\n/status/json/" has 17 characters: 3 for the method, 1 for the newline and 13 for the
    // path. The headers after it are not compared.
    EXPECT_EQ("GET\n/status/json/", s_responders->secondPlain.LastRequest().substr(0, 17));
    server.Attach(client.GetNextServer(errors));
    EXPECT_EQ("t1", server->m_host);
    EXPECT_EQ("GET\n/status/json/", s_responders->plain.LastRequest().substr(0, 17));
    // Running out of endpoints is no error: the result is null and the error text stays empty.
    EXPECT_EQ(nullptr, client.GetNextServer(errors));
    EXPECT_EQ("", errors);
    EXPECT_NE(std::string::npos, LogText().find("QLSD status endpoint URL: http://" + Endpoint(s_responders->secondPlain) +
                                                "/status/json/"));
}

TEST_F(QlsdEndpointTest, FailingEndpointsGiveOneEntryEachInTheOrderQueried)
{
    s_responders->plain.Reply(404, "");
    // This body would give a JSON parse error if the request got through, so the URL message
    // expected below shows that it was never sent.
    s_responders->secondPlain.Reply(200, "not json");
    // Nothing is listening on this port, so the connection itself fails.
    const std::string closed = "127.0.0.1:" + std::to_string(FreePort());
    // Entries are not trimmed: the blank goes into the URL, which libcurl
    // then refuses.
    m_settings.m_discoveryHosts = closed + ", " + Endpoint(s_responders->secondPlain) + "," + Endpoint(s_responders->plain);
    DruneQLSDClient client(m_settings, m_log);
    // Text already present must survive, as the client appends its entries and does not replace
    // what it is given.
    std::string errors = "earlier";
    EXPECT_EQ("", AllServers(client, errors));
    // The order is that of the queries, the reverse of the host list: the 404 first, then the
    // refused URL, then the closed port.
    const std::string expected =
        "earlier" + Entry(Endpoint(s_responders->plain), DruneText("10301", "The QLSD request failed: HTTP status 404.")) +
        Entry(" " + Endpoint(s_responders->secondPlain),
              DruneText("10301", "The QLSD request failed: URL using bad/illegal format or missing URL.")) +
        Entry(closed, DruneText("10301", "The QLSD request failed: Couldn't connect to server."));
    EXPECT_EQ(expected, errors);
    EXPECT_EQ(3u, CountEntries(errors));
}

TEST_F(QlsdEndpointTest, TlsAndCredentialsOfTheStatusEndpoint)
{
    struct Case
    {
        int32_t authMech;
        bool sendsCredentials;
    };
    // The same endpoint is asked with both mechanisms, and only the second may put an
    // Authorization header into the request.
    for (const Case& c : {Case{0, false}, Case{3, true}})
    {
        SCOPED_TRACE(c.authMech);
        s_responders->https.Reply(200, R"({"services":[{"connection_host":"127.0.0.1","port":10000,"status":1}]})");
        m_settings.m_discoveryHosts = Endpoint(s_responders->https);
        m_settings.m_qlsdSslSettings.m_isSSL = true;
        // With the system store off, the check of the server's certificate rests on the CA file
        // named in the next line.
        m_settings.m_qlsdSslSettings.m_useSystemTrustStore = false;
        m_settings.m_qlsdSslSettings.m_trustedCerts = s_responders->certificates.At("ca.pem");
        m_settings.m_qlsdAuthMech = c.authMech;
        // The user and password are set in both rounds, so a missing header under mechanism 0 is
        // due to the mechanism and not to empty credentials.
        m_settings.m_qlsdUidPwdSettings = Tavro::DriverSupport::DSUidPwdSettings{"u", "p"};
        DruneQLSDClient client(m_settings, m_log);
        std::string errors;
        EXPECT_EQ("127.0.0.1:10000", AllServers(client, errors));
        EXPECT_EQ("", errors);
        // "u:p" in Base64.
        EXPECT_EQ(c.sendsCredentials,
                  std::string::npos != s_responders->https.LastRequest().find("\nAuthorization: Basic dTpw\n"));
    }
    // Without the test CA the endpoint fails its check: one entry.
    m_settings.m_qlsdSslSettings.m_trustedCerts = s_responders->certificates.At("unknown-ca.pem");
    // The endpoint, the TLS switch and mechanism 3 remain in m_settings from the loop's last
    // round. Only the CA file has changed, so the failure comes from the certificate check.
    DruneQLSDClient client(m_settings, m_log);
    std::string errors;
    EXPECT_EQ("", AllServers(client, errors));
    // Only the number of entries is compared, not the wording of the TLS failure. The text is
    // printed if the count is wrong.
    EXPECT_EQ(1u, CountEntries(errors)) << errors;
}

} // namespace
