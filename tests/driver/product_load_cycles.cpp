// product_load_cycles DRIVER_LIBRARY MESSAGES_DIR [CYCLES]: unixODBC loads the
// product library, which reads a data source through the installer library,
// and unloads it again once the last handle is freed, a thousand times. Run
// under LeakSanitizer (preloaded): whatever a cycle leaves behind, in the
// driver or in the libraries it opens, fails the run. Exits 0 when every
// cycle reached the driver.
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// One load of the driver: a connect to a data source whose port refuses,
// answered by the driver itself. False when the driver did not answer.
bool LoadAndUnload()
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)) ||
        !SQL_SUCCEEDED(SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection)))
    {
        return false;
    }
    SQLCHAR text[] = "DSN=CyclesDSN";
    const SQLRETURN connected =
        SQLDriverConnect(connection, nullptr, text, SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    SQLCHAR state[6] = {};
    SQLCHAR message[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(SQL_HANDLE_DBC, connection, 1, state, &native, message, sizeof(message), &length);
    const bool answeredByDriver =
        SQL_ERROR == connected && nullptr != std::strstr(reinterpret_cast<char*>(message), "[Tavro]");
    if (!answeredByDriver)
    {
        std::fprintf(stderr, "the connect was not the driver's: %d %s %s\n", connected, state, message);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return answeredByDriver;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s DRIVER_LIBRARY MESSAGES_DIR [CYCLES]\n", argv[0]);
        return 2;
    }
    const int cycles = argc > 3 ? std::atoi(argv[3]) : 1000;
    char pattern[] = "/tmp/ferrow-load-cycles-XXXXXX";
    if (nullptr == mkdtemp(pattern))
    {
        return 2;
    }
    const std::filesystem::path directory(pattern);
    std::ofstream(directory / "odbcinst.ini") << "[Ferrow Product]\nDriver=" << argv[1] << "\n";
    std::ofstream(directory / "odbc.ini")
        << "[CyclesDSN]\nDriver=Ferrow Product\nHost=127.0.0.1\nPort=1\nAuthMech=0\nThriftTransport=0\n";
    std::ofstream(directory / "tavro.ferrowodbc.ini") << "[Driver]\nLogLevel=0\nERRORMESSAGESPATH=" << argv[2] << "\n";
    setenv("ODBCSYSINI", directory.c_str(), 1);
    setenv("ODBCINI", (directory / "odbc.ini").c_str(), 1);
    setenv("TAVROFERROWINI", (directory / "tavro.ferrowodbc.ini").c_str(), 1);
    int reached = 0;
    for (int cycle = 0; cycle < cycles && LoadAndUnload(); ++cycle)
    {
        ++reached;
    }
    std::filesystem::remove_all(directory);
    std::printf("%d of %d cycles reached the driver\n", reached, cycles);
    return reached == cycles ? 0 : 1;
}
