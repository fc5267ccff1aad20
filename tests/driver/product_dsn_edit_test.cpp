// A data source edited between two connects of one process takes effect at
// the second, through unixODBC: the product keeps what it read of the
// configuration files only while they stay as they were, and unixODBC's
// installer, which keeps its own copy of what it read for some seconds,
// answers a read made after an edit from the file. The edits go through the
// installer's SQLWritePrivateProfileString, as unixODBC's own tools make
// them, or straight into the file, as an editor makes them; the files' times
// are set into the past where a test wants every read of the product kept.
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <dlfcn.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;

namespace {

std::string DataSource(int in_port)
{
    return "[EditedDSN]\nDriver=Ferrow Product\nHost=127.0.0.1\nPort=" + std::to_string(in_port) +
           "\nAuthMech=0\nThriftTransport=0\n";
}

class ProductDsnEditTest : public UnixODBCTest
{
protected:
    ProductDsnEditTest() : m_server(new HS2Server()), m_port(m_server->Start()) {}

    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        UnixODBCTest::SetUp();
        Age(m_directory / "odbcinst.ini", std::chrono::hours(1));
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    // Only the edited data source, with a port nothing listens at.
    std::string DataSources() const override { return DataSource(1); }

    static void Age(const std::string& in_path, std::chrono::seconds in_age)
    {
        std::filesystem::last_write_time(in_path, std::filesystem::file_time_type::clock::now() - in_age);
    }

    // unixODBC's installer library, the one the product reads the data
    // source through (the driver manager reads with a copy of its own).
    static void* Installer()
    {
        static void* const installer = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_LOCAL);
        return installer;
    }

    static std::string InstallerError()
    {
        typedef int (*ErrorFunction)(unsigned short, unsigned int*, char*, unsigned short, unsigned short*);
        const ErrorFunction error = reinterpret_cast<ErrorFunction>(dlsym(Installer(), "SQLInstallerError"));
        unsigned int code = 0;
        char message[512] = {};
        unsigned short length = 0;
        if (nullptr == error || 0 != error(1, &code, message, sizeof(message), &length))
        {
            return "no installer error";
        }
        return std::to_string(code) + " " + message;
    }

    // The data source's port set to in_port in odbc.ini, which was then
    // last written in_age ago.
    void Edit(int in_port, std::chrono::seconds in_age)
    {
        typedef int (*WriteFunction)(const char*, const char*, const char*, const char*);
        const WriteFunction write = reinterpret_cast<WriteFunction>(dlsym(Installer(), "SQLWritePrivateProfileString"));
        ASSERT_NE(nullptr, write);
        ASSERT_TRUE(write("EditedDSN", "Port", std::to_string(in_port).c_str(), "odbc.ini")) << InstallerError();
        Age(m_directory / "odbc.ini", in_age);
    }

    // The data source's port set to in_port by writing odbc.ini as an editor
    // does, behind the installer's back.
    void Rewrite(int in_port)
    {
        std::ofstream(m_directory / "odbc.ini") << DataSource(in_port);
    }

    // The SQLSTATE of a connect to the data source, "" when it connected.
    std::string Connect()
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        const SQLRETURN connected = SQLConnect(connection, Text("EditedDSN"), SQL_NTS, nullptr, 0, nullptr, 0);
        std::string state;
        if (SQL_SUCCEEDED(connected))
        {
            EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
        }
        else
        {
            state = StateOf(SQL_HANDLE_DBC, connection);
        }
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
        return state;
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port;
};

} // namespace

TEST_F(ProductDsnEditTest, AnEditBetweenConnectsTakesEffect)
{
    // Nothing listens at port 1: the client cannot connect.
    Edit(1, std::chrono::hours(1));
    EXPECT_EQ("08001", Connect());
    EXPECT_EQ("08001", Connect());
    Edit(m_port, std::chrono::minutes(30));
    EXPECT_EQ("", Connect());
    EXPECT_EQ("", Connect());
    Edit(1, std::chrono::minutes(20));
    EXPECT_EQ("08001", Connect());
}

// Edits written straight into the file, one after another in one process,
// each right after a connect that read the old text through the installer
// (whose own copy of it is then fresh): every edit takes effect at the next
// connect, whether its file time is old (a settled state, whose read is
// kept) or just now (read again at every connect).
TEST_F(ProductDsnEditTest, EachOfSeveralEditsTakesEffectAtTheNextConnect)
{
    EXPECT_EQ("08001", Connect());
    Rewrite(m_port);
    Age(m_directory / "odbc.ini", std::chrono::hours(2));
    EXPECT_EQ("", Connect());
    EXPECT_EQ("", Connect());
    Rewrite(1);
    Age(m_directory / "odbc.ini", std::chrono::hours(1));
    EXPECT_EQ("08001", Connect());
    EXPECT_EQ("08001", Connect());
    Rewrite(m_port);
    EXPECT_EQ("", Connect());
    Rewrite(1);
    EXPECT_EQ("08001", Connect());
    EXPECT_EQ("08001", Connect());
}
