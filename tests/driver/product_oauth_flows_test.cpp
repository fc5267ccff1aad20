// The OAuth 2.0 flows through unixODBC against the test server over HTTP,
// a server that takes any request: a flow this edition offers sends its
// credential with every request, and a flow it does not offer is refused
// with a message that names it before anything reaches a server, so that
// no OAuth setting ends in a connection without the credential asked for.
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <string>
#include <vector>

using namespace FerrowTest;

namespace {

FerrowTestServer::ServerOptions HttpServerTakingAnyRequest()
{
    FerrowTestServer::ServerOptions options;
    options.transport = FerrowTestServer::TransportKind::Http;
    options.http.auth = FerrowTestServer::HttpAuthKind::None;
    return options;
}

class ProductOAuthFlowsTest : public UnixODBCTest
{
protected:
    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    void SetUp() override
    {
        UnixODBCTest::SetUp();
        m_port = m_server.Start();
    }

    // SQLDriverConnect with the OAuth keys; the connection stays open when
    // it succeeds, for TearDown to close.
    SQLRETURN Connect(const std::string& in_keys)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        const std::string text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(m_port) +
                                 ";AuthMech=11;ThriftTransport=2;HTTPPath=cliservice;" + in_keys;
        return SQLDriverConnect(m_connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr,
                                SQL_DRIVER_NOPROMPT);
    }

    void Free()
    {
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        m_connection = SQL_NULL_HDBC;
    }

    FerrowTestServer::HS2Server m_server{HttpServerTakingAnyRequest()};
    int m_port = 0;
};

TEST_F(ProductOAuthFlowsTest, TokenPassThroughSendsTheTokenWithEveryRequest)
{
    for (const char* flow : {"Auth_Flow=0;", ""})
    {
        SCOPED_TRACE(flow);
        const size_t before = m_server.HttpRequests().size();
        const SQLRETURN connected = Connect(std::string(flow) + "Auth_AccessToken=tok-a1");
        ASSERT_TRUE(SQL_SUCCEEDED(connected)) << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
        const std::vector<FerrowTestServer::HttpRequestRecord> requests = m_server.HttpRequests();
        ASSERT_LT(before, requests.size());
        for (size_t index = before; index < requests.size(); ++index)
        {
            EXPECT_EQ("Bearer tok-a1", requests[index].Header("authorization")) << requests[index].number;
        }
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
        Free();
    }
}

// A flow not offered, with the credential it would take or another one: the
// connect fails naming the flow, and neither the server nor a token endpoint
// (here the same server) hears of it.
TEST_F(ProductOAuthFlowsTest, AFlowThisEditionDoesNotOfferIsRefusedNamingItAndNothingIsSent)
{
    const std::string tokenEndpoint = "https://127.0.0.1:" + std::to_string(m_port) + "/token";
    const struct
    {
        std::string m_keys;
        std::string m_named;
    } cases[] = {
        {"Auth_Flow=1;Auth_AccessToken=tok-b2", "Auth_Flow=1 (client credentials)"},
        {"Auth_Flow=1;Auth_Client_ID=client;Auth_Client_Secret=secret-c3;AuthorizationUrl=" + tokenEndpoint,
         "Auth_Flow=1 (client credentials)"},
        {"Auth_Flow=2;Auth_AccessToken=tok-b2", "Auth_Flow=2 (an unknown flow)"},
        {"Auth_Flow=7;Auth_AccessToken=tok-b2", "Auth_Flow=7 (an unknown flow)"},
        {"Auth_Flow=browser;Auth_AccessToken=tok-b2", "Auth_Flow=browser (an unknown flow)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_keys);
        const SQLRETURN connected = Connect(c.m_keys);
        EXPECT_EQ(SQL_ERROR, connected);
        const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_DBC, m_connection);
        EXPECT_NE(std::string::npos, diagnostic.m_message.find(c.m_named)) << diagnostic.m_message;
        EXPECT_NE(std::string::npos, diagnostic.m_message.find("is not offered by this edition")) << diagnostic.m_message;
        if (SQL_SUCCEEDED(connected))
        {
            SQLDisconnect(m_connection);
        }
        Free();
    }
    EXPECT_TRUE(m_server.HttpRequests().empty());
}

} // namespace
