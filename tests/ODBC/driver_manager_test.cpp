// The test driver library as an application meets it: unixODBC, found
// through a temporary odbcinst.ini, loads it for a connect, allocates the
// driver's environment and connection handles and frees them again when the
// application lets go. What the driver did is read back from its own log.
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The lines of the driver's log that name one of the texts, in order.
std::vector<std::string> LinesNaming(const std::string& in_directory, const std::vector<std::string>& in_texts)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(in_directory))
    {
        if (entry.path().filename().string().find("driver.log") == std::string::npos)
        {
            continue;
        }
        std::ifstream file(entry.path());
        std::string line;
        while (std::getline(file, line))
        {
            for (const std::string& text : in_texts)
            {
                if (line.find(text) != std::string::npos)
                {
                    found.push_back(text);
                }
            }
        }
    }
    return found;
}

TEST(DriverManagerTest, UnixODBCAllocatesAndFreesTheDriversEnvironmentAndConnection)
{
    FerrowTest::TempDirectory directory("ferrow-dm-");
    std::ofstream(directory / "odbcinst.ini") << "[Ferrow Test]\nDriver=" << FERROW_TEST_DRIVER_LIBRARY << "\n";
    std::ofstream(directory / "odbc.ini") << "";
    std::ofstream(directory / "tavro.ini") << "[Driver]\nLogLevel=INFO\nLogPath=" << directory.Path()
                                           << "/\nERRORMESSAGESPATH=" << FERROW_ERROR_MESSAGES_DIR << "\n";
    setenv("ODBCSYSINI", directory.Path().c_str(), 1);
    setenv("ODBCINI", (directory / "odbc.ini").c_str(), 1);
    setenv("TAVROINI", (directory / "tavro.ini").c_str(), 1);

    SQLHENV environment = SQL_NULL_HENV;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment));
    ASSERT_EQ(SQL_SUCCESS,
              SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    SQLHDBC connection = SQL_NULL_HDBC;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection));

    // The driver manager loads the driver here, whatever the connect's
    // outcome; the functions the driver does not offer yet it answers itself.
    SQLCHAR in[] = "DRIVER={Ferrow Test};";
    const SQLRETURN connected =
        SQLDriverConnect(connection, nullptr, in, SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(connected))
    {
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
    }
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_ENV, environment));

    EXPECT_EQ((std::vector<std::string>{"Allocating environment handle.", "Allocating connection handle.",
                                        "Freeing connection handle.", "Freeing environment handle."}),
              LinesNaming(directory.Path(), {"Allocating environment handle.", "Allocating connection handle.",
                                             "Freeing connection handle.", "Freeing environment handle."}));
    unsetenv("ODBCSYSINI");
    unsetenv("ODBCINI");
    unsetenv("TAVROINI");
}

} // namespace
