// Connects to the probe driver through a real driver manager and checks what
// the driver detected. Built once per driver manager and way of loading it:
// FERROW_DM_LINKED set means the program is linked with the driver manager
// (detection through the main program), otherwise it loads the library
// itself with local symbols (detection through the stack walk).
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{

struct DMFunctions
{
    decltype(&::SQLAllocHandle) allocHandle;
    decltype(&::SQLSetEnvAttr) setEnvAttr;
    decltype(&::SQLDriverConnect) driverConnect;
    decltype(&::SQLDisconnect) disconnect;
    decltype(&::SQLFreeHandle) freeHandle;
    decltype(&::SQLGetDiagRec) getDiagRec;
};

template <class T>
void Resolve(void* in_library, const char* in_name, T& out_function)
{
    out_function = reinterpret_cast<T>(dlsym(in_library, in_name));
    if (!out_function)
    {
        throw std::runtime_error(std::string("missing ") + in_name);
    }
}

// The driver manager's functions and its library handle.
class DriverManager
{
public:
    DriverManager()
    {
#if FERROW_DM_LINKED
        m_library = dlopen(FERROW_DM_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
        m_functions = {&::SQLAllocHandle, &::SQLSetEnvAttr, &::SQLDriverConnect,
                       &::SQLDisconnect,  &::SQLFreeHandle, &::SQLGetDiagRec};
#else
        // Kept mapped to the end, as applications keep their driver manager:
        // its process-wide caches are never freed.
        m_library = dlopen(FERROW_DM_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!m_library)
        {
            throw std::runtime_error(std::string("cannot load ") + FERROW_DM_LIBRARY);
        }
        Resolve(m_library, "SQLAllocHandle", m_functions.allocHandle);
        Resolve(m_library, "SQLSetEnvAttr", m_functions.setEnvAttr);
        Resolve(m_library, "SQLDriverConnect", m_functions.driverConnect);
        Resolve(m_library, "SQLDisconnect", m_functions.disconnect);
        Resolve(m_library, "SQLFreeHandle", m_functions.freeHandle);
        Resolve(m_library, "SQLGetDiagRec", m_functions.getDiagRec);
#endif
    }

    ~DriverManager()
    {
        if (m_library)
        {
            dlclose(m_library);
        }
    }

    const DMFunctions& operator*() const { return m_functions; }
    const DMFunctions* operator->() const { return &m_functions; }
    void* Library() const { return m_library; }

private:
    void* m_library = nullptr;
    DMFunctions m_functions{};
};

// A throw-away configuration: empty installer and data-source files.
class ScratchConfiguration
{
public:
    ScratchConfiguration()
    {
        char pattern[] = "/tmp/ferrow-dmprobe-XXXXXX";
        if (!mkdtemp(pattern))
        {
            throw std::runtime_error("mkdtemp failed");
        }
        m_directory = pattern;
        std::ofstream(m_directory + "/odbcinst.ini").flush();
        std::ofstream(m_directory + "/odbc.ini").flush();
        // unixODBC reads the directory, iODBC the files.
        setenv("ODBCSYSINI", m_directory.c_str(), 1);
        setenv("ODBCINSTINI", (m_directory + "/odbcinst.ini").c_str(), 1);
        setenv("SYSODBCINSTINI", (m_directory + "/odbcinst.ini").c_str(), 1);
        setenv("ODBCINI", (m_directory + "/odbc.ini").c_str(), 1);
        setenv("SYSODBCINI", (m_directory + "/odbc.ini").c_str(), 1);
        setenv("HOME", m_directory.c_str(), 1);
        setenv("FERROW_DMPROBE_REPORT", ReportPath().c_str(), 1);
    }

    ~ScratchConfiguration() { std::filesystem::remove_all(m_directory); }

    std::string ReportPath() const { return m_directory + "/report"; }

private:
    std::string m_directory;
};

std::map<std::string, std::string> ReadReport(const std::string& in_path)
{
    std::map<std::string, std::string> report;
    std::ifstream file(in_path);
    std::string line;
    while (std::getline(file, line))
    {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
        {
            report[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return report;
}

std::string Diagnostics(const DriverManager& in_dm, SQLSMALLINT in_type, SQLHANDLE in_handle)
{
    std::string text;
    SQLCHAR state[6] = {};
    SQLCHAR message[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT record = 1;
         SQL_SUCCEEDED(in_dm->getDiagRec(in_type, in_handle, record, state, &native, message, sizeof message, &length));
         ++record)
    {
        text += std::string(reinterpret_cast<char*>(state)) + ": " + reinterpret_cast<char*>(message) + "\n";
    }
    return text;
}

// What the driver reported when the driver manager connected it.
std::map<std::string, std::string> ConnectAndReport(const DriverManager& in_dm)
{
    const ScratchConfiguration configuration;
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    EXPECT_EQ(SQL_SUCCESS, in_dm->allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment));
    EXPECT_TRUE(SQL_SUCCEEDED(in_dm->setEnvAttr(
        environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)));
    EXPECT_EQ(SQL_SUCCESS, in_dm->allocHandle(SQL_HANDLE_DBC, environment, &connection));

    const std::string connectionString = std::string("DRIVER=") + FERROW_DMPROBE_DRIVER + ";";
    SQLCHAR out[1024] = {};
    SQLSMALLINT outLength = 0;
    const SQLRETURN connected = in_dm->driverConnect(
        connection, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())), SQL_NTS, out,
        sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    EXPECT_TRUE(SQL_SUCCEEDED(connected)) << Diagnostics(in_dm, SQL_HANDLE_DBC, connection);
    if (SQL_SUCCEEDED(connected))
    {
        in_dm->disconnect(connection);
    }
    in_dm->freeHandle(SQL_HANDLE_DBC, connection);
    in_dm->freeHandle(SQL_HANDLE_ENV, environment);
    return ReadReport(configuration.ReportPath());
}

} // namespace

TEST(DriverManagerProbe, DriverDetectsTheDriverManagerThatLoadedIt)
{
    const DriverManager dm;
    ASSERT_NE(nullptr, dm.Library());
    // Which way detection has to go: the main program shows the driver
    // manager's symbols only when the program is linked with it.
    EXPECT_EQ(FERROW_DM_LINKED != 0, nullptr != dlsym(RTLD_DEFAULT, FERROW_DM_MARKER));

    const std::map<std::string, std::string> report = ConnectAndReport(dm);
    ASSERT_FALSE(report.empty()) << "the driver was not connected";
    EXPECT_EQ(FERROW_DM_NAME, report.at("name"));
    EXPECT_EQ(FERROW_DM_INSTLIB, report.at("odbcinstlib"));
    EXPECT_EQ(std::to_string(FERROW_DM_ENCODING), report.at("encoding"));
#ifdef FERROW_DM_VERSION
    EXPECT_EQ(FERROW_DM_VERSION, report.at("version"));
#else
    // iODBC names its own version.
    const char* const* version = static_cast<const char* const*>(dlsym(dm.Library(), "iodbc_version"));
    ASSERT_NE(nullptr, version);
    EXPECT_EQ(*version, report.at("version"));
#endif
    // Connecting is an API function of the driver manager other than a
    // diagnostic one.
    EXPECT_EQ("1", report.at("truncworkaround"));
}
