// The product over HTTP through unixODBC against the test server as the real
// servers answer two things of a request's headers: a header block over their
// limit (hive.server2.thrift.http.request.header.size, 6 KiB) answers 431,
// which the driver names with the block's size and what makes it; and with
// RemoveAuthHeader=1 a request sends the sign-in cookie alone, which the
// servers stop taking when a restart or another instance behind a balancer
// draws a new signing secret: the driver then sends the call once more with
// the credentials instead of failing it.
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <csignal>
#include <string>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;
using FerrowTestServer::HttpRequestRecord;
using FerrowTestServer::ServerOptions;

namespace {

const char COOKIE[] = "hive.server2.auth";

class ProductHttpSignInTest : public UnixODBCTest
{
protected:
    ProductHttpSignInTest() : m_server(new HS2Server(Options())), m_port(m_server->Start()) {}

    static ServerOptions Options()
    {
        ServerOptions options;
        options.transport = FerrowTestServer::TransportKind::Http;
        options.http.auth = FerrowTestServer::HttpAuthKind::Basic;
        options.http.user = "ferrow";
        options.http.password = "secret";
        options.http.sessionCookie = COOKIE;
        options.http.sessionCookieSignsIn = true;
        return options;
    }

    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        UnixODBCTest::SetUp();
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    SQLRETURN Connect(const std::string& in_keys)
    {
        const std::string text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(m_port) +
                                 ";AuthMech=3;UID=ferrow;PWD=secret;ThriftTransport=2;HTTPPath=/cliservice;"
                                 "UseNativeQuery=1;HTTPAuthCookies=" +
                                 COOKIE + ";" + in_keys;
        return SQLDriverConnect(m_connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    }

    // The one value of the query, or its error.
    std::string ValueOf(const std::string& in_query)
    {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
        std::string value;
        if (!SQL_SUCCEEDED(SQLExecDirect(statement, Text(in_query), SQL_NTS)))
        {
            const Diagnostic error = DiagnosticOf(SQL_HANDLE_STMT, statement);
            value = "<error " + error.m_state + " " + error.m_message + ">";
        }
        else
        {
            value = SQL_SUCCEEDED(SQLFetch(statement)) ? ColumnText(statement, 1) : "<no row>";
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return value;
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port;
};

} // namespace

// Under the limit the padding goes; over it the connect fails naming the
// block's size, the limit and the sizes of the token, the cookies and the
// http.header.* keys, not an unrecognised status.
TEST_F(ProductHttpSignInTest, AHeaderBlockOverTheServersLimitNamesItsSizeAndWhatMakesIt)
{
    ASSERT_TRUE(SQL_SUCCEEDED(Connect("http.header.X-Padding=" + std::string(4000, 'p'))))
        << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
    EXPECT_EQ("1", ValueOf("SELECT 1"));
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));

    const std::string padding(7000, 'p');
    ASSERT_EQ(SQL_ERROR, Connect("http.header.X-Padding=" + padding));
    const Diagnostic refused = DiagnosticOf(SQL_HANDLE_DBC, m_connection);
    const HttpRequestRecord last = m_server->HttpRequests().back();
    EXPECT_EQ(431, last.status);
    // The block as the driver counted it is the block the server read.
    const std::string block = std::to_string(last.headerBytes + 2);
    EXPECT_NE(std::string::npos,
              refused.m_message.find("the server refused the request's " + block +
                                     " bytes of HTTP headers as too large (status 431, Request Header Fields Too "
                                     "Large); the servers take up to hive.server2.thrift.http.request.header.size, "
                                     "6 KiB by default. Of them the sign-in (the Kerberos or OAuth token) took "))
        << refused.m_message;
    // The keys' part holds the padding's line (and the driver's own added
    // headers, if any).
    const std::string keys = " and the http.header.* connection keys ";
    const size_t at = refused.m_message.find(keys);
    ASSERT_NE(std::string::npos, at) << refused.m_message;
    const size_t custom = std::stoul(refused.m_message.substr(at + keys.size()));
    EXPECT_LE(std::string("X-Padding: ").size() + padding.size() + 2, custom);
    EXPECT_GT(last.headerBytes, custom);
    EXPECT_NE(std::string::npos, refused.m_message.find(": shorten those, or raise the server's limit."))
        << refused.m_message;
    EXPECT_EQ(std::string::npos, refused.m_message.find("Unrecognized response")) << refused.m_message;
    // Never connected: freed here, not disconnected.
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, m_connection));
    m_connection = SQL_NULL_HDBC;
}

// The cookie alone signs in until the server draws a new secret; the next
// statement's refused request goes again with the credentials, and the
// statement succeeds, as do the ones after it on the new cookie.
TEST_F(ProductHttpSignInTest, WithRemoveAuthHeaderARefusedCookieIsFollowedByTheCredentials)
{
    ASSERT_TRUE(SQL_SUCCEEDED(Connect("RemoveAuthHeader=1"))) << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
    EXPECT_EQ("1", ValueOf("SELECT 1"));
    const size_t before = m_server->HttpRequests().size();
    bool byCookieAlone = false;
    for (const HttpRequestRecord& request : m_server->HttpRequests())
    {
        byCookieAlone = byCookieAlone || (request.signedInByCookie && request.Header("authorization").empty());
    }
    ASSERT_TRUE(byCookieAlone) << "no request went by its cookie alone: the test proves nothing";

    m_server->DrawNewHttpCookieSecret();
    EXPECT_EQ("2", ValueOf("SELECT 2"));
    EXPECT_EQ("3", ValueOf("SELECT 3"));

    const std::vector<HttpRequestRecord> requests = m_server->HttpRequests();
    ASSERT_LT(before + 1, requests.size());
    const HttpRequestRecord& refused = requests[before];
    EXPECT_EQ(401, refused.status);
    EXPECT_NE("", refused.Header("cookie"));
    EXPECT_EQ("", refused.Header("authorization"));
    const HttpRequestRecord& again = requests[before + 1];
    EXPECT_EQ(200, again.status);
    EXPECT_EQ("", again.Header("cookie"));
    EXPECT_NE("", again.Header("authorization"));
    // The same call: the new connection's client numbers its messages anew.
    EXPECT_NE(std::string::npos, refused.body.find("SELECT 2"));
    EXPECT_NE(std::string::npos, again.body.find("SELECT 2"));
    size_t refusals = 0;
    for (size_t index = before; index < requests.size(); ++index)
    {
        refusals += (401 == requests[index].status) ? 1 : 0;
    }
    EXPECT_EQ(1u, refusals);
    EXPECT_TRUE(requests.back().signedInByCookie);
}
