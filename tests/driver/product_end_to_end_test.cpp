// The product library end to end: loaded by unixODBC from a temporary
// odbcinst.ini, connected by DSN and by "DRIVER=..." to the test server on
// 127.0.0.1 over binary, SASL PLAIN and TLS (certificates made by openssl at
// test time), answering SQLGetInfo from what it learned of the server, and
// closing the server's session at disconnect.
#include "unixodbc_testing.h"
#include "te_tls_testing.h"

#include <TestServer/HS2Server.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <string>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;

namespace {

// "ca.pem" issues "server" for 127.0.0.1 and localhost.
class Certificates : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        s_directory = new TempDirectory("ferrow-end-to-end-certs-");
        CertificateMaker maker(*s_directory);
        s_made = maker.Issue("server", "/CN=127.0.0.1", "subjectAltName=DNS:localhost,IP:127.0.0.1");
    }
    void TearDown() override
    {
        delete s_directory;
        s_directory = nullptr;
    }
    static std::string At(const std::string& in_name) { return *s_directory / in_name; }
    static bool Made() { return s_made; }

private:
    static TempDirectory* s_directory;
    static bool s_made;
};
TempDirectory* Certificates::s_directory = nullptr;
bool Certificates::s_made = false;
::testing::Environment* const s_certificates = ::testing::AddGlobalTestEnvironment(new Certificates());

struct Transport
{
    const char* name;
    // Server options and the keys that reach them.
    void (*configure)(ServerOptions&);
    std::string keys;
};

std::string TextInfo(SQLHDBC in_connection, SQLUSMALLINT in_type)
{
    char buffer[4096] = {};
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetInfo(in_connection, in_type, buffer, sizeof(buffer), &length));
    return std::string(buffer, static_cast<size_t>(length));
}

class ProductEndToEndTest : public UnixODBCTest
{
protected:
    // The data source's server, started before odbc.ini is written.
    ProductEndToEndTest() : m_server(new HS2Server()), m_port(m_server->Start()) {}

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    std::string DataSources() const override
    {
        return "[ServerDSN]\nDriver=Ferrow Product\nHost=127.0.0.1\nPort=" + std::to_string(m_port) +
               "\nAuthMech=0\nThriftTransport=0\n";
    }

    void StartServer(const ServerOptions& in_options)
    {
        m_server.reset(new HS2Server(in_options));
        m_port = m_server->Start();
    }

    // Connects a new handle with in_text; the handle, or null on failure.
    SQLHDBC Connect(const std::string& in_text, SQLRETURN in_expected = SQL_SUCCESS)
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        const SQLRETURN connected =
            SQLDriverConnect(connection, nullptr, Text(in_text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        EXPECT_EQ(in_expected, connected) << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
        return connection;
    }

    // What every connect to the test server shows; then disconnects.
    void ExpectServerIdentityAndDisconnect(SQLHDBC in_connection)
    {
        EXPECT_EQ("Spark SQL", TextInfo(in_connection, SQL_DBMS_NAME));
        EXPECT_EQ("3.5.1", TextInfo(in_connection, SQL_DBMS_VER));
        const std::string keywords = TextInfo(in_connection, SQL_KEYWORDS);
        EXPECT_NE(std::string::npos, keywords.find("DATABASE")) << keywords;
        char catalog[128] = {};
        SQLINTEGER length = 0;
        EXPECT_EQ(SQL_SUCCESS,
                  SQLGetConnectAttr(in_connection, SQL_ATTR_CURRENT_CATALOG, catalog, sizeof(catalog), &length));
        EXPECT_EQ("SPARK", std::string(catalog));
        EXPECT_EQ(1u, m_server->OpenSessions().size());
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(in_connection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, in_connection));
        // Disconnect closed the server's session.
        EXPECT_EQ(1u, m_server->CallCount("CloseSession"));
        EXPECT_TRUE(m_server->OpenSessions().empty());
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port;
};

} // namespace

// First: unixODBC keeps what it read of odbc.ini for the process.
TEST_F(ProductEndToEndTest, ConnectsByDataSourceName)
{
    ExpectServerIdentityAndDisconnect(Connect("DSN=ServerDSN"));
}

TEST_F(ProductEndToEndTest, ConnectsOverEachTransportAndReportsTheServer)
{
    ASSERT_TRUE(Certificates::Made());
    const std::string trusted = Certificates::At("ca.pem");
    const Transport transports[] = {
        {"binary", [](ServerOptions&) {}, "AuthMech=0;ThriftTransport=0"},
        {"SASL PLAIN",
         [](ServerOptions& options) {
             options.sasl.mechanism = "PLAIN";
             options.sasl.user = "ferrow";
             options.sasl.password = "secret";
         },
         "AuthMech=3;UID=ferrow;PWD=secret;ThriftTransport=1"},
        {"TLS",
         [](ServerOptions& options) {
             options.tls.certificateFile = Certificates::At("server.pem");
             options.tls.keyFile = Certificates::At("server.key");
         },
         "AuthMech=0;ThriftTransport=0;SSL=1;TrustedCerts=" + trusted},
    };
    for (const Transport& transport : transports)
    {
        SCOPED_TRACE(transport.name);
        ServerOptions options;
        transport.configure(options);
        StartServer(options);
        ExpectServerIdentityAndDisconnect(
            Connect("DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(m_port) + ";" + transport.keys));
    }
}

TEST_F(ProductEndToEndTest, AServerThatNeverAnswersTimesOutTheConnect)
{
    // A listening socket that never accepts: the handshake completes in the
    // kernel and the session request is never answered.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_LE(0, listener);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, listen(listener, 4));
    socklen_t size = sizeof(address);
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size));
    SQLHDBC connection = Connect("DRIVER={Ferrow Product};Host=127.0.0.1;Port=" +
                                     std::to_string(ntohs(address.sin_port)) +
                                     ";AuthMech=0;ThriftTransport=0;ConnectionTestTimeout=1;SocketTimeout=2",
                                 SQL_ERROR);
    EXPECT_EQ("HYT01", DiagnosticOf(SQL_HANDLE_DBC, connection).m_state);
    // The attempt still running in the background ends with its socket
    // time-out; freeing the handle waits for it.
    close(listener);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
}

TEST_F(ProductEndToEndTest, ABrowseConnectAsksForThePortThenConnects)
{
    SQLHDBC connection = SQL_NULL_HDBC;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
    char out[2048] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_NEED_DATA, SQLBrowseConnect(connection, Text("DRIVER={Ferrow Product};Host=127.0.0.1"), SQL_NTS,
                                              reinterpret_cast<SQLCHAR*>(out), sizeof(out), &length));
    const std::string asked(out);
    EXPECT_NE(std::string::npos, asked.find("Port")) << asked;
    EXPECT_NE(std::string::npos, asked.find("*ThriftTransport")) << asked;
    EXPECT_EQ(std::string::npos, asked.find("Host")) << asked;
    const std::string rest = "Port=" + std::to_string(m_port) + ";AuthMech=0;ThriftTransport=0";
    const SQLRETURN connected = SQLBrowseConnect(connection, Text(rest), SQL_NTS, reinterpret_cast<SQLCHAR*>(out),
                                                 sizeof(out), &length);
    EXPECT_TRUE(SQL_SUCCEEDED(connected)) << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
    ExpectServerIdentityAndDisconnect(connection);
}

// The configuration file logs errors only; a connection string that gives
// LogLevel and LogPath logs that one connection there, at its level, and
// another connection without them logs nothing there.
TEST_F(ProductEndToEndTest, AConnectionStringsLoggingKeysLogThatConnectionAlone)
{
    const std::string own = m_directory / "one-connection";
    std::filesystem::create_directory(own);
    const std::string server = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(m_port) +
                               ";AuthMech=0;ThriftTransport=0";
    ExpectServerIdentityAndDisconnect(Connect(server + ";LogLevel=DEBUG;LogPath=" + own));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(own))
    {
        files.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(1u, files.size());
    EXPECT_NE(std::string::npos, files[0].find("_connection_")) << files[0];
    const std::string log = DriverLogsIn(own);
    EXPECT_NE(std::string::npos, log.find("DEBUG")) << log.substr(0, 2000);

    std::filesystem::remove_all(own);
    std::filesystem::create_directory(own);
    m_server.reset(new HS2Server());
    m_port = m_server->Start();
    ExpectServerIdentityAndDisconnect(Connect("DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(m_port) +
                                              ";AuthMech=0;ThriftTransport=0"));
    EXPECT_TRUE(std::filesystem::is_empty(own));
    // The file's level holds for the driver log and the other connection.
    EXPECT_EQ(std::string::npos, DriverLogsIn(m_directory.Path()).find("DEBUG"));
}
