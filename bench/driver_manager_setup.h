// The configuration files of both drivers a driver-manager benchmark loads
// (the project's test driver and Debian's SQLite ODBC driver) and the SQLite
// database, in a temporary directory named for unixODBC and the test driver
// before the first environment; the directory is removed at exit. Needs
// FERROW_TEST_DRIVER_LIBRARY, FERROW_SQLITE_ODBC_DRIVER and
// FERROW_ERROR_MESSAGES_DIR.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class DriverManagerSetup
{
public:
    // in_prefix: the start of the directory's name, e.g. "/tmp/ferrow-bench-".
    explicit DriverManagerSetup(const std::string& in_prefix)
    {
        std::string pattern = in_prefix + "XXXXXX";
        const char* made = mkdtemp(pattern.data());
        m_directory = (nullptr == made) ? std::string() : made;
        std::ofstream(File("odbcinst.ini")) << "[Ferrow Test]\nDriver=" << FERROW_TEST_DRIVER_LIBRARY
                                            << "\n\n[SQLite3]\nDriver=" << FERROW_SQLITE_ODBC_DRIVER << "\n";
        std::ofstream(File("odbc.ini")) << "[SampleDSN]\nDriver=Ferrow Test\nSampleData=1\n\n"
                                        << "[SQLiteDSN]\nDriver=SQLite3\nDatabase=" << File("numbers.db") << "\n";
        // The driver's log off: an off log costs the road one comparison.
        std::ofstream(File("tavro.ini")) << "[Driver]\nLogLevel=0\nLogPath=" << m_directory
                                         << "/\nERRORMESSAGESPATH=" << FERROW_ERROR_MESSAGES_DIR << "\n";
        setenv("ODBCSYSINI", m_directory.c_str(), 1);
        setenv("ODBCINI", File("odbc.ini").c_str(), 1);
        setenv("TAVROINI", File("tavro.ini").c_str(), 1);
        if (SQL_SUCCESS != SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment) ||
            SQL_SUCCESS !=
                SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))
        {
            m_environment = SQL_NULL_HENV;
        }
    }

    ~DriverManagerSetup()
    {
        if (SQL_NULL_HENV != m_environment)
        {
            SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    DriverManagerSetup(const DriverManagerSetup&) = delete;
    DriverManagerSetup& operator=(const DriverManagerSetup&) = delete;

    SQLHENV Environment() const { return m_environment; }

    std::string File(const char* in_name) const { return m_directory + "/" + in_name; }

private:
    std::string m_directory;
    SQLHENV m_environment = SQL_NULL_HENV;
};
