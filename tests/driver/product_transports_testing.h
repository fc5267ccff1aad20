// The product library through unixODBC against the test server in this
// process, over each transport (binary, SASL, TLS, HTTP, HTTPS), optionally
// behind a TCP proxy standing for the network between: the fixture starts
// the server, connects a statement and closes both.
#pragma once

#include "TcpProxy.h"
#include "TempDirectory.h"
#include "te_tls_testing.h"
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace FerrowTest {

using FerrowTestServer::HS2Server;
using FerrowTestServer::OperationRecord;
using FerrowTestServer::ServerOptions;
using FerrowTestServer::TransportKind;

struct Transport
{
    const char* name;
    TransportKind kind;
    const char* keys;
    bool isSasl = false; // SASL PLAIN framing on the binary transport
    bool isTls = false;  // TLS on the binary transport
};

const Transport kBinary{"Binary", TransportKind::Binary, "AuthMech=0;ThriftTransport=0"};
const Transport kSasl{"Sasl", TransportKind::Binary, "AuthMech=3;UID=ferrow;PWD=secret;ThriftTransport=1", true};
// The keys of the trust file follow at connect, for TLS and HTTPS.
const Transport kTls{"Tls", TransportKind::Binary, "AuthMech=0;ThriftTransport=0", false, true};
const Transport kHttp{"Http", TransportKind::Http,
                      "AuthMech=3;UID=ferrow;PWD=secret;ThriftTransport=2;HTTPPath=/cliservice"};
const Transport kHttps{"Https", TransportKind::Https, kHttp.keys};

class ProductTransportTest : public UnixODBCTest
{
protected:
    // Until the server has served every page it was asked for and no more
    // are asked for within half a second: a result's reader has filled the
    // pages it reads ahead.
    void WaitForFetchesAhead() const
    {
        const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        std::size_t served = m_server->CallCount("FetchResults");
        while (std::chrono::steady_clock::now() < guard)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const std::size_t now = m_server->CallCount("FetchResults");
            if (now == served && static_cast<int>(now) == m_server->ArrivedCount("FetchResults"))
            {
                return;
            }
            served = now;
        }
    }

    // A setting the session keeps, read back through kMidnightQuery.
    void SetSessionTimeZone()
    {
        EXPECT_EQ(SQL_SUCCESS,
                  SQLExecDirect(m_statement, Text("SET spark.sql.session.timeZone=America/New_York"), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    }

    static void SetUpTestSuite()
    {
        s_certificates = new TempDirectory("ferrow-product-transports-");
        CertificateMaker maker(*s_certificates);
        s_madeCertificates = maker.Issue("localhost", "/CN=localhost", "subjectAltName=DNS:localhost,IP:127.0.0.1");
    }

    static void TearDownTestSuite()
    {
        delete s_certificates;
        s_certificates = nullptr;
    }

    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        UnixODBCTest::SetUp();
        ASSERT_TRUE(s_madeCertificates) << FileText(*s_certificates / "openssl.log");
    }

    void TearDown() override
    {
        if (SQL_NULL_HSTMT != m_statement)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
            m_statement = SQL_NULL_HSTMT;
        }
        if (SQL_NULL_HDBC != m_connection)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
            EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, m_connection));
            m_connection = SQL_NULL_HDBC;
        }
        UnixODBCTest::TearDown();
        m_proxy.reset();
        m_server.reset();
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    // Starts the server for the transport and connects a statement to it,
    // with in_keys after the transport's.
    void ConnectOver(const Transport& in_transport, const std::vector<std::string>& in_faults = {},
                     const std::string& in_keys = "")
    {
        ServerOptions options;
        for (const std::string& fault : in_faults)
        {
            options.faults.push_back(FerrowTestServer::ParseFaultRule(fault));
        }
        options.transport = in_transport.kind;
        std::string tlsKeys;
        if (TransportKind::Binary != in_transport.kind)
        {
            options.http.auth = FerrowTestServer::HttpAuthKind::Basic;
            options.http.user = "ferrow";
            options.http.password = "secret";
        }
        if (in_transport.isSasl)
        {
            options.sasl.mechanism = "PLAIN";
            options.sasl.user = "ferrow";
            options.sasl.password = "secret";
        }
        if (in_transport.isTls)
        {
            options.tls.certificateFile = *s_certificates / "localhost.pem";
            options.tls.keyFile = *s_certificates / "localhost.key";
        }
        if (TransportKind::Https == in_transport.kind)
        {
            options.http.certificate = *s_certificates / "localhost.pem";
            options.http.privateKey = *s_certificates / "localhost.key";
        }
        if (TransportKind::Https == in_transport.kind || in_transport.isTls)
        {
            tlsKeys = ";SSL=1;TrustedCerts=" + (*s_certificates / "ca.pem");
        }
        options.sessions = m_sessionRules;
        if (m_shapeServer)
        {
            m_shapeServer(options);
        }
        m_serverOptions = options;
        m_server = std::make_unique<HS2Server>(options);
        int port = m_server->Start();
        if (m_isBehindProxy)
        {
            m_proxy = std::make_unique<TcpProxy>(port);
            if (m_shapeProxy)
            {
                m_shapeProxy(*m_proxy);
            }
            port = m_proxy->Port();
        }
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        const std::string text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(port) + ";" +
                                 in_transport.keys + tlsKeys + ";" + in_keys;
        m_connectText = text;
        ASSERT_EQ(SQL_SUCCESS, SQLDriverConnect(m_connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr,
                                                SQL_DRIVER_NOPROMPT))
            << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    // A restart of a binary server on its port, which forgets every session.
    void RestartBinaryServer()
    {
        ServerOptions options;
        options.port = m_server->Port();
        options.transport = TransportKind::Binary;
        m_server.reset();
        m_server = std::make_unique<HS2Server>(options);
        ASSERT_EQ(options.port, m_server->Start());
    }

    // The server's record of the last operation whose text holds the
    // fragment (the driver may have rewritten the rest); a hang guard of a
    // minute while it has none.
    std::optional<OperationRecord> OperationOf(const std::string& in_fragment, bool in_ended = false) const
    {
        const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        do
        {
            const std::vector<OperationRecord> records = m_server->Operations();
            for (auto record = records.rbegin(); record != records.rend(); ++record)
            {
                if (std::string::npos != record->statement.find(in_fragment) && (!in_ended || 0 != record->endedMs))
                {
                    return *record;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < guard);
        return std::nullopt;
    }

    // Waits for a GetOperationStatus beyond the count (a hang guard of a
    // minute).
    bool ServerTookAPoll(std::size_t in_pollsBefore) const
    {
        const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (m_server->CallCount("GetOperationStatus") <= in_pollsBefore && std::chrono::steady_clock::now() < guard)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_server->CallCount("GetOperationStatus") > in_pollsBefore;
    }

    bool IsOpenOnServer(const OperationRecord& in_operation) const
    {
        for (const auto& open : m_server->OpenOperations())
        {
            if (open.operation == in_operation.operation)
            {
                return true;
            }
        }
        return false;
    }

    // The statement handle still serves: a short query answers its row.
    void ExpectTheHandleServesTheNextStatement()
    {
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, Text("SELECT 6 * 7 AS answer"), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        EXPECT_EQ(std::vector<std::string>{"42"}, ResultRows(m_statement));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    }

    std::unique_ptr<HS2Server> m_server;
    // What the server of the last ConnectOver was started with.
    ServerOptions m_serverOptions;
    // Set before ConnectOver: the connection goes through a proxy standing
    // for the network between, and the server's options are shaped.
    bool m_isBehindProxy = false;
    std::function<void(ServerOptions&)> m_shapeServer;
    std::function<void(TcpProxy&)> m_shapeProxy;
    std::unique_ptr<TcpProxy> m_proxy;
    // The server's session rules at the next ConnectOver.
    FerrowTestServer::SessionRules m_sessionRules;
    // The keys of the last connect, for a second connection to the server.
    std::string m_connectText;
    static inline TempDirectory* s_certificates = nullptr;
    static inline bool s_madeCertificates = false;
};


} // namespace FerrowTest
