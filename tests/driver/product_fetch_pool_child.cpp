// product_fetch_pool_child PORT MODE: connects to the test server at PORT
// through unixODBC and the product (configured by the caller's environment),
// reads the first row of a long result, whose fetch then goes on, and with
// MODE "unload" disconnects and frees every handle without closing the
// result, so that the driver unloads under it, or with MODE "exit" exits at
// once. Exits 0 when every call succeeded.
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Succeeded(SQLRETURN in_result, SQLSMALLINT in_type, SQLHANDLE in_handle, const char* in_call)
{
    if (SQL_SUCCESS == in_result)
    {
        return true;
    }
    SQLCHAR state[6] = {};
    SQLCHAR message[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(in_type, in_handle, 1, state, &native, message, sizeof(message), &length);
    std::fprintf(stderr, "%s: %d %s %s\n", in_call, in_result, state, message);
    return false;
}

SQLCHAR* Text(const std::string& in_text)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_text.c_str()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (0 != std::strcmp(argv[2], "unload") && 0 != std::strcmp(argv[2], "exit")))
    {
        std::fprintf(stderr, "usage: %s PORT unload|exit\n", argv[0]);
        return 2;
    }
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    const std::string text = std::string("DRIVER={Ferrow Product};Host=127.0.0.1;Port=") + argv[1] +
                             ";AuthMech=0;ThriftTransport=0;UseNativeQuery=1;EnableDirectResults=0;"
                             "RowsFetchedPerBlock=100;";
    const std::string query =
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) SELECT x FROM c";
    SQLBIGINT value = 0;
    SQLLEN indicator = 0;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment), SQL_HANDLE_ENV, environment,
                   "env") ||
        !Succeeded(SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                   SQL_HANDLE_ENV, environment, "version") ||
        !Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection), SQL_HANDLE_ENV, environment, "dbc") ||
        !Succeeded(SQLDriverConnect(connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT),
                   SQL_HANDLE_DBC, connection, "connect") ||
        !Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement), SQL_HANDLE_DBC, connection, "stmt") ||
        !Succeeded(SQLExecDirect(statement, Text(query), SQL_NTS), SQL_HANDLE_STMT, statement, "execute") ||
        !Succeeded(SQLFetch(statement), SQL_HANDLE_STMT, statement, "fetch") ||
        !Succeeded(SQLGetData(statement, 1, SQL_C_SBIGINT, &value, 0, &indicator), SQL_HANDLE_STMT, statement,
                   "get data"))
    {
        return 1;
    }
    if (1 != value)
    {
        std::fprintf(stderr, "the first row held %lld\n", static_cast<long long>(value));
        return 1;
    }
    if (0 == std::strcmp(argv[2], "exit"))
    {
        std::exit(0);
    }
    // The statement is left open: the disconnect frees it with its result.
    if (!Succeeded(SQLDisconnect(connection), SQL_HANDLE_DBC, connection, "disconnect") ||
        !Succeeded(SQLFreeHandle(SQL_HANDLE_DBC, connection), SQL_HANDLE_DBC, connection, "free dbc") ||
        !Succeeded(SQLFreeHandle(SQL_HANDLE_ENV, environment), SQL_HANDLE_ENV, environment, "free env"))
    {
        return 1;
    }
    return 0;
}
