// Benchmarks of the product library through unixODBC: its configuration in
// a temporary directory, and one application connection with its statement.
// The including target defines FERROW_PRODUCT_DRIVER_LIBRARY and
// FERROW_ERROR_MESSAGES_DIR.
#pragma once

#include "TempDirectory.h"
#include "bench_odbc_check.h"

#include <fcntl.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace FerrowBench {

/// Dates a configuration file a minute back. The library and unixODBC read
/// a file again at every start until it is older than a file time's tick, in
/// case it is still being edited; a user's files are older than that, so a
/// measured connect must not find one written the instant before.
inline void DateBack(const std::string& in_path)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
    utimensat(AT_FDCWD, in_path.c_str(), times, 0);
}

/// Writes an odbcinst.ini naming the built library "Ferrow Product" and the
/// library's own configuration (log off) into in_directory, and points
/// unixODBC and the library at them; the user's data sources are an empty
/// file there too, so a run reads or writes nothing of the user's own. Call before the first environment is
/// made: unixODBC reads ODBCSYSINI then, the library its configuration when
/// it is loaded.
inline void UseProductConfiguration(const FerrowTest::TempDirectory& in_directory)
{
    std::ofstream(in_directory / "odbcinst.ini") << "[Ferrow Product]\nDriver=" FERROW_PRODUCT_DRIVER_LIBRARY "\n";
    const std::string libraryFile = in_directory / "tavro.ferrowodbc.ini";
    std::ofstream(libraryFile) << "[Driver]\nLogLevel=0\nERRORMESSAGESPATH=" FERROW_ERROR_MESSAGES_DIR "\n";
    std::ofstream(in_directory / "odbc.ini", std::ios::app);
    for (const char* name : {"odbcinst.ini", "tavro.ferrowodbc.ini", "odbc.ini"})
    {
        DateBack(in_directory / name);
    }
    setenv("ODBCSYSINI", in_directory.Path().c_str(), 1);
    setenv("ODBCINI", (in_directory / "odbc.ini").c_str(), 1);
    setenv("TAVROFERROWINI", libraryFile.c_str(), 1);
}

/// An environment, a connection through "DRIVER={Ferrow Product};" followed
/// by in_settings, and one statement; freed in the reverse order.
struct ProductConnection
{
    explicit ProductConnection(const std::string& in_settings)
    {
        Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment), SQL_HANDLE_ENV, environment, "env");
        SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        Check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection), SQL_HANDLE_ENV, environment, "dbc");
        const std::string text = "DRIVER={Ferrow Product};" + in_settings;
        Check(SQLDriverConnect(connection, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, nullptr, 0, nullptr,
                               SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, connection, "SQLDriverConnect");
        Check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement), SQL_HANDLE_DBC, connection, "stmt");
    }

    ~ProductConnection()
    {
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
        SQLFreeHandle(SQL_HANDLE_ENV, environment);
    }

    ProductConnection(const ProductConnection&) = delete;
    ProductConnection& operator=(const ProductConnection&) = delete;

    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = SQL_NULL_HSTMT;
};

} // namespace FerrowBench
