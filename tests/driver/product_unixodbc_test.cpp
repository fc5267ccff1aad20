// The product library loaded by the real unixODBC driver manager beside the
// test driver library: the product reads "tavro.ferrowodbc.ini" through
// "TAVROFERROWINI" and fails a connect to a closed port with HY000 and a
// message of its own, while a data source of the test driver runs its query
// in the same process.
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>

#include <dlfcn.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace FerrowTest;

namespace {

// What the product answers when nothing listens at the data source's port:
// the client could not connect.
const char CLOSED_PORT_STATE[] = "08001";

// The name libltdl, unixODBC's loader, looks a function up by before its
// plain name: the library's file name up to its last dot, each character
// other than a letter or digit made '_', then "_LTX_" and the function.
std::string LoaderName(const std::string& in_library, const std::string& in_function)
{
    std::string module = std::filesystem::path(in_library).filename().string();
    module = module.substr(0, module.rfind('.'));
    for (char& character : module)
    {
        if (0 == std::isalnum(static_cast<unsigned char>(character)))
        {
            character = '_';
        }
    }
    return module + "_LTX_" + in_function;
}

std::vector<std::string> ListedFunctions()
{
    std::vector<std::string> names;
    std::ifstream list(FERROW_EXPORTS_LIST);
    std::string line;
    while (std::getline(list, line))
    {
        if (0 == line.rfind("SQL", 0))
        {
            names.push_back(line);
        }
    }
    return names;
}

// A connect through unixODBC to a test server of its own, on the driver
// registered as in_driver; the connection stays open for the caller.
SQLHDBC ConnectedTo(SQLHENV in_environment, const std::string& in_driver, int in_port)
{
    SQLHDBC connection = SQL_NULL_HDBC;
    EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, in_environment, &connection));
    const std::string text =
        "DRIVER={" + in_driver + "};Host=127.0.0.1;Port=" + std::to_string(in_port) + ";AuthMech=0;ThriftTransport=0";
    const SQLRETURN connected =
        SQLDriverConnect(connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    EXPECT_TRUE(SQL_SUCCEEDED(connected)) << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
    return connection;
}

// The library as the driver manager has it loaded (no new load), closed
// with the object.
struct LoadedLibrary
{
    explicit LoadedLibrary(const std::string& in_path) : m_handle(dlopen(in_path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {}
    ~LoadedLibrary()
    {
        if (nullptr != m_handle)
        {
            dlclose(m_handle);
        }
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    void* m_handle;
};

class ProductUnixODBCTest : public UnixODBCTest
{
protected:
    std::vector<DriverUnderTest> Drivers() const override
    {
        std::vector<DriverUnderTest> drivers = UnixODBCTest::Drivers();
        drivers.push_back({"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"});
        return drivers;
    }

    std::string DataSources() const override
    {
        return "[ProductDSN]\nDriver=Ferrow Product\nHost=localhost\nPort=1\n\n"
               "[TestKeysDSN]\nDriver=Ferrow Product\nHost=localhost\nPort=1\nEnableConnectionWarningTest=1\n";
    }

    // A connect on a fresh handle of the product, which stays unconnected.
    Diagnostic RefusedConnect(const std::string& in_connectionString, bool in_wide)
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        SQLRETURN connected = SQL_SUCCESS;
        if (in_wide)
        {
            std::u16string text = Utf16(in_connectionString);
            connected = SQLDriverConnectW(connection, nullptr, WideText(text), SQL_NTS, nullptr, 0, nullptr,
                                          SQL_DRIVER_NOPROMPT);
        }
        else
        {
            connected = SQLDriverConnect(connection, nullptr, Text(in_connectionString), SQL_NTS, nullptr, 0, nullptr,
                                         SQL_DRIVER_NOPROMPT);
        }
        EXPECT_EQ(SQL_ERROR, connected);
        const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_DBC, connection);
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
        return diagnostic;
    }

    // A connect that may prompt, on a fresh handle of the product.
    Diagnostic PromptedConnect(const std::string& in_connectionString)
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        EXPECT_EQ(SQL_ERROR, SQLDriverConnect(connection, nullptr, Text(in_connectionString), SQL_NTS, nullptr, 0,
                                              nullptr, SQL_DRIVER_COMPLETE));
        const Diagnostic diagnostic = DiagnosticOf(SQL_HANDLE_DBC, connection);
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
        return diagnostic;
    }
};

} // namespace

TEST_F(ProductUnixODBCTest, AConnectToAClosedPortFailsWithTheProductsOwnMessageInBothForms)
{
    for (const bool wide : {false, true})
    {
        const Diagnostic refused = RefusedConnect("DSN=ProductDSN", wide);
        EXPECT_EQ(CLOSED_PORT_STATE, refused.m_state) << refused.m_message;
        EXPECT_NE(std::string::npos, refused.m_message.find("[Tavro]")) << refused.m_message;
    }
}

TEST_F(ProductUnixODBCTest, AMissingRequiredSettingCannotBePromptedFor)
{
    // The product shows no dialogs: a missing host fails with IM008 instead
    // of reading as a cancelled dialog.
    const Diagnostic missing = PromptedConnect("DRIVER={Ferrow Product}");
    EXPECT_EQ("IM008", missing.m_state) << missing.m_message;
    // A complete string goes on to the connect itself.
    const Diagnostic complete = PromptedConnect("DRIVER={Ferrow Product};Host=localhost;Port=1");
    EXPECT_EQ(CLOSED_PORT_STATE, complete.m_state) << complete.m_message;
}

TEST_F(ProductUnixODBCTest, TheTestDriversQueryRunsWhileTheProductRefusesItsConnect)
{
    ConnectToSample();
    EXPECT_EQ(CLOSED_PORT_STATE, RefusedConnect("DSN=ProductDSN", false).m_state);
    const std::vector<std::string> rows = RowsOf(m_statement, "SELECT * FROM numbers");
    EXPECT_FALSE(rows.empty());
    EXPECT_EQ(std::string::npos, rows.front().find("<error")) << rows.front();
    EXPECT_EQ(CLOSED_PORT_STATE, RefusedConnect("DSN=ProductDSN", true).m_state);
}

TEST_F(ProductUnixODBCTest, AnEnvironmentAfterTheLastOneWasFreedStartsTheDriverAgain)
{
    EXPECT_EQ(CLOSED_PORT_STATE, RefusedConnect("DSN=ProductDSN", false).m_state);
    ASSERT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, m_environment));
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment));
    ASSERT_EQ(SQL_SUCCESS,
              SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    const Diagnostic again = RefusedConnect("DSN=ProductDSN", true);
    EXPECT_EQ(CLOSED_PORT_STATE, again.m_state) << again.m_message;
    EXPECT_NE(std::string::npos, again.m_message.find("[Tavro]")) << again.m_message;
}

TEST_F(ProductUnixODBCTest, AConnectOpensASessionOnTheTestServer)
{
    FerrowTestServer::HS2Server server;
    const int port = server.Start();
    SQLHDBC connection = SQL_NULL_HDBC;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
    const std::string text =
        "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(port) + ";AuthMech=0;ThriftTransport=0";
    const SQLRETURN connected =
        SQLDriverConnect(connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    EXPECT_TRUE(SQL_SUCCEEDED(connected)) << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
    EXPECT_EQ(1u, server.CallCount("OpenSession"));
    EXPECT_EQ(1u, server.OpenSessions().size());
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
}

TEST_F(ProductUnixODBCTest, ADataSourceCannotSwitchOnTestKeys)
{
    // The driver configuration has no "EnableTestSettings": the warning key
    // of the data source is ignored, and only the closed port is reported.
    SQLHDBC connection = SQL_NULL_HDBC;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
    EXPECT_EQ(SQL_ERROR, SQLDriverConnect(connection, nullptr, Text("DSN=TestKeysDSN"), SQL_NTS, nullptr, 0, nullptr,
                                          SQL_DRIVER_NOPROMPT));
    EXPECT_EQ(CLOSED_PORT_STATE, DiagnosticOf(SQL_HANDLE_DBC, connection, 1).m_state);
    EXPECT_EQ("<none>", DiagnosticOf(SQL_HANDLE_DBC, connection, 2).m_state);
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
}

// A connection string longer than a 16-bit length holds connects through the
// 8-bit call as through the wide one, and SQL_DRIVER_NAME names the library
// file the driver manager loaded.
TEST_F(ProductUnixODBCTest, ALongConnectionStringConnectsInBothFormsAndTheDriverNamesItsFile)
{
    FerrowTestServer::HS2Server server;
    const int port = server.Start();
    const std::string text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(port) +
                             ";AuthMech=0;ThriftTransport=0;UID=" + std::string(40000, 'u');
    const std::string library = FERROW_PRODUCT_DRIVER_LIBRARY;
    const std::string fileName = library.substr(library.rfind('/') + 1);
    for (const bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "wide" : "8-bit");
        SQLHDBC connection = SQL_NULL_HDBC;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        const SQLRETURN connected = DriverConnectNoPrompt(connection, text, wide);
        EXPECT_TRUE(SQL_SUCCEEDED(connected)) << DiagnosticOf(SQL_HANDLE_DBC, connection).m_message;
        char name[256] = {};
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLGetInfo(connection, SQL_DRIVER_NAME, name, sizeof(name), &length));
        EXPECT_EQ(fileName, std::string(name, static_cast<size_t>(length)));
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    }
    EXPECT_EQ(2u, server.CallCount("OpenSession"));
}

// Each function is exported under libltdl's module name too, as the very
// function of the plain name, so that unixODBC finds it at its first lookup.
TEST_F(ProductUnixODBCTest, EveryFunctionHasTheLoadersNameForTheSameAddress)
{
    FerrowTestServer::HS2Server server;
    const SQLHDBC connection = ConnectedTo(m_environment, "Ferrow Product", server.Start());
    {
        const LoadedLibrary library(FERROW_PRODUCT_DRIVER_LIBRARY);
        ASSERT_NE(nullptr, library.m_handle) << dlerror();
        const std::vector<std::string> functions = ListedFunctions();
        ASSERT_FALSE(functions.empty());
        for (const std::string& function : functions)
        {
            void* const plain = dlsym(library.m_handle, function.c_str());
            EXPECT_NE(nullptr, plain) << function;
            EXPECT_EQ(plain, dlsym(library.m_handle, LoaderName(FERROW_PRODUCT_DRIVER_LIBRARY, function).c_str()))
                << function;
        }
    }
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
}

namespace {

// The product's library copied under another file name, whose module name
// none of its functions is exported under.
class ProductRenamedLibraryTest : public UnixODBCTest
{
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(FERROW_PRODUCT_DRIVER_LIBRARY, RenamedLibrary());
        UnixODBCTest::SetUp();
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Renamed", RenamedLibrary(), "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    std::string RenamedLibrary() const { return m_directory / "libferrow-renamed.so"; }
};

} // namespace

// unixODBC then finds each function by its plain name.
TEST_F(ProductRenamedLibraryTest, ConnectsThroughThePlainNames)
{
    FerrowTestServer::HS2Server server;
    const SQLHDBC connection = ConnectedTo(m_environment, "Ferrow Renamed", server.Start());
    EXPECT_EQ(1u, server.OpenSessions().size());
    {
        const LoadedLibrary library(RenamedLibrary());
        ASSERT_NE(nullptr, library.m_handle) << dlerror();
        EXPECT_NE(nullptr, dlsym(library.m_handle, "SQLDriverConnect"));
        EXPECT_EQ(nullptr, dlsym(library.m_handle, LoaderName(RenamedLibrary(), "SQLDriverConnect").c_str()));
    }
    char name[256] = {};
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetInfo(connection, SQL_DRIVER_NAME, name, sizeof(name), &length));
    EXPECT_EQ("libferrow-renamed.so", std::string(name, static_cast<size_t>(length)));
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
}
