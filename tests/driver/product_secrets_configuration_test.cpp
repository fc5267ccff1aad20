// The product through unixODBC with its configuration file named by
// "TAVROFERROWINI" under a name of its own ("driver.ini", not
// "tavro.ferrowodbc.ini"): the driver-wide settings (the anonymous password
// among them) come from that file as the logging settings do, and at the
// trace level no secret given to the driver, in the connection string or in
// that file, nor a secret-named SET statement an application runs, reaches
// any file the driver writes: its logs and its trace.
//
// The driver-wide settings are read once per process and the trace variable
// once at library load: every test here shares the one configuration.
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;
using FerrowTestServer::HttpAuthKind;
using FerrowTestServer::ServerOptions;
using FerrowTestServer::TransportKind;

namespace {

const char* const ANONYMOUS_PASSWORD = "anon-c41f-9e";
const char* const CONFIGURATION_FILE = "driver.ini";
const char* const USER = "ferrow";
const char* const PASSWORD = "pw-5d2a-71";

// The developer trace, switched on before the driver library is loaded, into
// a directory that lives as long as the process.
class TraceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        s_directory = new TempDirectory("ferrow-secrets-trace-");
        setenv("HK7FZ", ("6f:" + (*s_directory / "trace.log")).c_str(), 1);
    }
    void TearDown() override
    {
        delete s_directory;
        s_directory = nullptr;
    }
    static std::string TraceText()
    {
        std::ifstream file(*s_directory / "trace.log");
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    static TempDirectory* s_directory;
};
TempDirectory* TraceEnvironment::s_directory = nullptr;
::testing::Environment* const s_trace = ::testing::AddGlobalTestEnvironment(new TraceEnvironment());

class ProductSecretsConfigurationTest : public UnixODBCTest
{
protected:
    void SetUp() override
    {
        UnixODBCTest::SetUp();
        std::ofstream(m_directory / CONFIGURATION_FILE, std::ios::app)
            << "AnonymousPWD=" << ANONYMOUS_PASSWORD << "\n";
    }

    void TearDown() override
    {
        m_server.reset();
        UnixODBCTest::TearDown();
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, CONFIGURATION_FILE, "TAVROFERROWINI"}};
    }

    const char* LogLevel() const override { return "TRACE"; }

    int Start(const ServerOptions& in_options)
    {
        m_server.reset(new HS2Server(in_options));
        return m_server->Start();
    }

    // Connects m_connection with in_text; the diagnostic text on failure.
    std::string Connect(const std::string& in_text)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        const SQLRETURN connected = SQLDriverConnect(m_connection, nullptr, Text(in_text), SQL_NTS, nullptr, 0,
                                                     nullptr, SQL_DRIVER_NOPROMPT);
        if (SQL_SUCCEEDED(connected))
        {
            EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
            return std::string();
        }
        const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_DBC, m_connection);
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, m_connection));
        m_connection = SQL_NULL_HDBC;
        return diagnostic.m_state + " " + diagnostic.m_message;
    }

    std::unique_ptr<HS2Server> m_server;
};

// A distinct value for each secret, so that a value found names its key.
struct Secret
{
    std::string key;
    std::string value;
};

std::string ValueFor(size_t in_index)
{
    return "zs" + std::to_string(100 + in_index) + "q7x";
}

// Every key whose value the driver must never log, under each of its names,
// and the families named by prefix.
std::vector<Secret> SecretKeys()
{
    const char* const keys[] = {"ProxyPWD",
                                "ProxyEncryptedPWD",
                                "ClientPrivateKeyPWD",
                                "EncryptedClientPrivateKeyPWD",
                                "keyFilePassword",
                                "EncryptedKeyFilePassword",
                                "KerberosPassword",
                                "TrustStorePwd",
                                "SSLKeyPassPhrase",
                                "pass_phrase",
                                "Auth_AccessToken",
                                "Auth_Encrypted_Access_Token",
                                "Auth_RefreshToken",
                                "Auth_Client_Secret",
                                "Auth_Encrypted_Client_Secret",
                                "ZKAuthCert",
                                "OAuth_PWD",
                                "QLSD_PWD",
                                "SSP_fs.s3a.secret.key",
                                "SSP_spark.my.password",
                                "SSP_hive.metastore.token",
                                "http.header.X-Api-Key",
                                "http.header.Authorization-Extra"};
    std::vector<Secret> secrets;
    for (const char* key : keys)
    {
        secrets.push_back({key, ValueFor(secrets.size())});
    }
    return secrets;
}

std::string Joined(const std::vector<Secret>& in_secrets)
{
    std::string text;
    for (const Secret& secret : in_secrets)
    {
        text += ";" + secret.key + "=" + secret.value;
    }
    return text;
}

std::string ValueOf(const std::vector<Secret>& in_secrets, const std::string& in_key)
{
    for (const Secret& secret : in_secrets)
    {
        if (secret.key == in_key)
        {
            return secret.value;
        }
    }
    ADD_FAILURE() << "no secret " << in_key;
    return std::string();
}

// The values of in_secrets found in in_text, each with its key. A value cut
// short (a message that quotes a text up to a point) is found too.
std::vector<std::string> Found(const std::vector<Secret>& in_secrets, const std::string& in_text)
{
    std::vector<std::string> found;
    for (const Secret& secret : in_secrets)
    {
        if (std::string::npos != in_text.find(secret.value.substr(0, secret.value.size() - 2)))
        {
            found.push_back(secret.key + "=" + secret.value);
        }
    }
    return found;
}

} // namespace

// The anonymous password comes from the file the variable names: a server
// that takes no other password lets AuthMech 2 in.
TEST_F(ProductSecretsConfigurationTest, TheAnonymousPasswordComesFromTheFileTheVariableNames)
{
    ServerOptions options;
    options.sasl.mechanism = "PLAIN";
    options.sasl.user = "anonymous";
    options.sasl.password = ANONYMOUS_PASSWORD;
    const int port = Start(options);
    EXPECT_EQ("", Connect("DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(port) +
                          ";AuthMech=2;ThriftTransport=1"));
    ASSERT_TRUE(SQL_NULL_HSTMT != m_statement);
    EXPECT_EQ(std::vector<std::string>{"1"}, RowsOf(m_statement, "SELECT 1"));
    const std::string logs = DriverLogsIn(m_directory.Path());
    EXPECT_EQ(std::string::npos, logs.find("AnonymousPWD not available")) << "the file was not read";
    EXPECT_EQ(std::string::npos, logs.find(ANONYMOUS_PASSWORD));
}

// Every secret key set to a value of its own, a connect over HTTP with the
// server-side properties sent as SET statements, statements that set secret
// properties themselves and one turned into native SQL, all at the trace
// level: no value is in any log or in the trace.
TEST_F(ProductSecretsConfigurationTest, NoSecretReachesAnyFileTheDriverWrites)
{
    ServerOptions options;
    options.transport = TransportKind::Http;
    options.http.auth = HttpAuthKind::Basic;
    options.http.user = USER;
    options.http.password = PASSWORD;
    const int port = Start(options);
    std::vector<Secret> secrets = SecretKeys();
    const std::string keys = Joined(secrets);
    secrets.push_back({"PWD", PASSWORD});
    secrets.push_back({"AnonymousPWD", ANONYMOUS_PASSWORD});

    const std::string base = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(port) +
                             ";AuthMech=3;ThriftTransport=2;HTTPPath=/cliservice;UID=" + USER;
    ASSERT_EQ("", Connect(base + ";PWD=" + PASSWORD + ";ApplySSPWithQueries=1" + keys));
    // The server took the properties as SET statements, values whole.
    bool sentAsSet = false;
    for (const auto& operation : m_server->Operations())
    {
        sentAsSet = sentAsSet || (operation.statement == "set fs.s3a.secret.key=" + ValueOf(secrets, "SSP_fs.s3a.secret.key"));
    }
    EXPECT_TRUE(sentAsSet);

    const Secret applicationSecret{"SET spark.app.secret", "zs901q7x"};
    const Secret nativeSecret{"SQLNativeSql", "zs902q7x"};
    secrets.push_back(applicationSecret);
    secrets.push_back(nativeSecret);
    EXPECT_EQ(SQL_SUCCESS,
              SQLExecDirect(m_statement, Text("set spark.app.secret=" + applicationSecret.value), SQL_NTS))
        << StateOf(SQL_HANDLE_STMT, m_statement);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
    EXPECT_EQ(std::vector<std::string>{"1"}, RowsOf(m_statement, "SELECT 1"));
    const std::string native = "SET my.password=" + nativeSecret.value;
    SQLCHAR converted[256] = {};
    SQLINTEGER length = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLNativeSql(m_connection, Text(native), SQL_NTS, converted, sizeof(converted), &length));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
    m_statement = SQL_NULL_HSTMT;
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, m_connection));
    m_connection = SQL_NULL_HDBC;

    // The alias of the password, and the encrypted keys read with AuthMech 3
    // (which fail the connect: none holds a real encryption).
    const Secret alias{"Password", "zs903q7x"};
    const Secret keyAlias{"ClientPrivateKeyPassword", "zs904q7x"};
    secrets.push_back(alias);
    secrets.push_back(keyAlias);
    Connect(base + ";Password=" + alias.value + ";ClientPrivateKeyPassword=" + keyAlias.value);
    if (SQL_NULL_HDBC != m_connection)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
        m_statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, m_connection));
        m_connection = SQL_NULL_HDBC;
    }
    const Secret encrypted{"EncryptedPWD", "5a53393035513758"};
    secrets.push_back(encrypted);
    EXPECT_NE("", Connect(base + ";EncryptedPWD=" + encrypted.value));

    const std::string logs = DriverLogsIn(m_directory.Path());
    EXPECT_NE(std::string::npos, logs.find("fs.s3a.secret.key")) << "the connection was not logged";
    EXPECT_EQ(std::vector<std::string>(), Found(secrets, logs));
    const std::string trace = TraceEnvironment::TraceText();
    EXPECT_NE(std::string::npos, trace.find("spark.app.secret")) << "nothing was traced";
    EXPECT_EQ(std::vector<std::string>(), Found(secrets, trace));
}
