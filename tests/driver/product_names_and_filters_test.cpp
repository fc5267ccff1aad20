// Names and filters as the server sees them, through unixODBC against the
// test server: a table created under an unquoted upper-case name is found
// again by the catalog functions under either case, as SQL_IDENTIFIER_CASE
// says; a boolean column compared with an integer parameter is filtered by
// the server, not by the driver after fetching the whole table.
#include "product_server_testing.h"

#include <string>
#include <vector>

using namespace FerrowTest;

namespace {

class ProductNamesAndFiltersTest : public ProductServerTest
{
protected:
    // The statements the server ran from the given call on.
    std::vector<std::string> StatementsSince(size_t in_call) const
    {
        std::vector<std::string> statements;
        const std::vector<FerrowTestServer::CallRecord> calls = m_server.Calls();
        for (size_t index = in_call; index < calls.size(); ++index)
        {
            if (!calls[index].statement.empty())
            {
                statements.push_back(calls[index].statement);
            }
        }
        return statements;
    }

    // TABLE_NAME (SQLTables) or COLUMN_NAME (SQLColumns) of every row found.
    std::vector<std::string> TablesNamed(const std::string& in_table)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLTables(m_statement, nullptr, 0, nullptr, 0, Text(in_table), SQL_NTS, nullptr, 0))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        std::vector<std::string> rows = ResultRows(m_statement, {3});
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return rows;
    }

    std::vector<std::string> ColumnsOf(const std::string& in_table)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLColumns(m_statement, nullptr, 0, nullptr, 0, Text(in_table), SQL_NTS, nullptr, 0))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        std::vector<std::string> rows = ResultRows(m_statement, {3, 4});
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return rows;
    }
};

// The test server keeps a name as written and matches it without case, as
// Spark does (which also folds it to lower case); the driver's own filter of
// the server's rows must match as loosely as SQL_IDENTIFIER_CASE says.
TEST_F(ProductNamesAndFiltersTest, AnUnquotedUpperCaseTableIsFoundUnderEitherCaseAsTheIdentifierCaseSays)
{
    SQLUSMALLINT identifierCase = 0;
    ASSERT_EQ(SQL_SUCCESS,
              SQLGetInfo(m_connection, SQL_IDENTIFIER_CASE, &identifierCase, sizeof identifierCase, nullptr));
    ASSERT_EQ(SQL_IC_MIXED, identifierCase);

    const size_t before = m_server.Calls().size();
    // NOT NULL keeps the statement as written: one the engine takes is
    // written again with the table name in lower case.
    Run("CREATE TABLE PERL_DBD_DROP_ME (Id INTEGER NOT NULL, NAME VARCHAR(10))");
    const std::vector<std::string> created = StatementsSince(before);
    ASSERT_EQ(1u, created.size());
    EXPECT_NE(std::string::npos, created[0].find("PERL_DBD_DROP_ME")) << "stored in mixed case: " << created[0];

    for (const char* asked :
         {"PERL_DBD_DROP_ME", "perl_dbd_drop_me", "Perl_Dbd_Drop_Me", "perl\\_DBD%", "perl_dbd_drop___"})
    {
        SCOPED_TRACE(asked);
        EXPECT_EQ(std::vector<std::string>{"PERL_DBD_DROP_ME"}, TablesNamed(asked));
        EXPECT_EQ((std::vector<std::string>{"PERL_DBD_DROP_ME|Id", "PERL_DBD_DROP_ME|NAME"}), ColumnsOf(asked));
    }
    // Folding is no wildcard: a longer or different name is still no match.
    for (const char* asked : {"PERL_DBD_DROP_ME_NOT", "perl_dbd_drop_m", "perl\\_dbd\\_drop\\_mX"})
    {
        SCOPED_TRACE(asked);
        EXPECT_TRUE(TablesNamed(asked).empty());
    }
    Run("DROP TABLE PERL_DBD_DROP_ME");
    EXPECT_TRUE(TablesNamed("perl_dbd_drop_me").empty());
}

// What the user's guide says of names in CREATE TABLE and DROP TABLE: a table the
// engine creates is written in lower case in the current schema, its columns
// as given, and its DROP TABLE becomes DROP TABLE IF EXISTS.
TEST_F(ProductNamesAndFiltersTest, TableDdlTheEngineTakesNamesTheTableInLowerCaseInTheCurrentSchema)
{
    size_t before = m_server.Calls().size();
    Run("CREATE TABLE IDC_UPPER_T (ID INT, NAME STRING)");
    EXPECT_EQ(std::vector<std::string>{"CREATE TABLE `default`.`idc_upper_t` (`ID` INT, `NAME` STRING)"},
              StatementsSince(before));
    // The name as the application wrote it still finds the table.
    EXPECT_EQ(std::vector<std::string>{"idc_upper_t"}, TablesNamed("IDC_UPPER_T"));
    before = m_server.Calls().size();
    Run("DROP TABLE IDC_UPPER_T");
    EXPECT_EQ(std::vector<std::string>{"DROP TABLE IF EXISTS `default`.`idc_upper_t`"}, StatementsSince(before));
    EXPECT_TRUE(TablesNamed("idc_upper_t").empty());
}

// A catalog or schema argument of a catalog call: null when the call gives
// none.
struct CatalogArguments
{
    const char* m_catalog;
    const char* m_schema;
    // A wildcard in the catalog: a pattern to SQLTables, a plain name (here
    // none that exists) to SQLColumns.
    bool m_isCatalogPattern = false;
};

// SQLTables and SQLColumns of all_types (and its column c_int) under the
// arguments, on a connection of its own to the server with the extra keys.
class CatalogArgumentCalls
{
public:
    CatalogArgumentCalls(SQLHENV in_environment, int in_port, const std::string& in_keys)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, in_environment, &m_connection));
        const std::string text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(in_port) +
                                 ";AuthMech=0;ThriftTransport=0;" + in_keys;
        const SQLRETURN connected =
            SQLDriverConnect(m_connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        EXPECT_TRUE(SQL_SUCCEEDED(connected)) << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    ~CatalogArgumentCalls()
    {
        SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
        SQLDisconnect(m_connection);
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
    }

    CatalogArgumentCalls(const CatalogArgumentCalls&) = delete;
    CatalogArgumentCalls& operator=(const CatalogArgumentCalls&) = delete;

    // Arguments read as identifiers (SQL_ATTR_METADATA_ID) or as patterns.
    void SetIdentifiers(bool in_isIdentifier)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_METADATA_ID,
                                              reinterpret_cast<SQLPOINTER>(in_isIdentifier ? SQL_TRUE : SQL_FALSE),
                                              0));
    }

    // "catalog|schema|table" of every row.
    std::vector<std::string> Tables(const CatalogArguments& in_arguments)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLTables(m_statement, Argument(in_arguments.m_catalog), SQL_NTS,
                                         Argument(in_arguments.m_schema), SQL_NTS, Text("all_types"), SQL_NTS,
                                         nullptr, 0))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        return Rows({1, 2, 3});
    }

    // "catalog|schema|table|column" of every row.
    std::vector<std::string> Columns(const CatalogArguments& in_arguments)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLColumns(m_statement, Argument(in_arguments.m_catalog), SQL_NTS,
                                          Argument(in_arguments.m_schema), SQL_NTS, Text("all_types"), SQL_NTS,
                                          Text("c_int"), SQL_NTS))
            << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        return Rows({1, 2, 3, 4});
    }

private:
    static SQLCHAR* Argument(const char* in_text) { return (nullptr == in_text) ? nullptr : Text(in_text); }

    std::vector<std::string> Rows(std::vector<SQLUSMALLINT> in_columns)
    {
        std::vector<std::string> rows = ResultRows(m_statement, std::move(in_columns));
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return rows;
    }

    SQLHDBC m_connection = SQL_NULL_HDBC;
    SQLHSTMT m_statement = SQL_NULL_HSTMT;
};

// Names are not case-sensitive, so a catalog or schema argument in another
// case, exact or as a pattern, finds what the same argument in the server's
// case finds: on a server without catalogs (the one catalog SPARK) and on one
// with them, on both roads, with the arguments as patterns and as
// identifiers.
TEST_F(ProductNamesAndFiltersTest, CatalogAndSchemaArgumentsMatchWithoutCase)
{
    FerrowTestServer::ServerOptions withCatalogs;
    // A session asks for catalogs through the extension protocol only.
    withCatalogs.profile = FerrowTestServer::ProfileNamed("spark-extensions");
    withCatalogs.serverCatalogs = true;
    FerrowTestServer::HS2Server catalogServer(withCatalogs);
    const int catalogPort = catalogServer.Start();

    struct Server
    {
        const char* m_about;
        int m_port;
        const char* m_catalog;
        std::vector<CatalogArguments> m_patterns;
        // Identifiers must all be given.
        std::vector<CatalogArguments> m_identifiers;
        // Folding is no wildcard: a longer or shorter name finds nothing.
        std::vector<CatalogArguments> m_misses;
    } servers[] = {
        {"without catalogs",
         m_server.Port(),
         "SPARK",
         {{nullptr, "DEFAULT"}, {nullptr, "Default"}, {nullptr, "DEF%"}, {nullptr, "d_FAULT"}, {"SPARK", "default"},
          {"spark", "DEFAULT"}, {"Spa%", "Def%", true}, {"S_ARK", nullptr, true}},
         {{"SPARK", "DEFAULT"}, {"spark", "Default"}, {"Spark", "default"}},
         {{"SPARK", "DEFAULTS"}, {"SPARK", "DEF"}, {"SPARKS", "default"}}},
        {"with catalogs",
         catalogPort,
         "spark_catalog",
         {{nullptr, "DEFAULT"}, {nullptr, "Default"}, {nullptr, "DEF%"}, {"SPARK_CATALOG", "default"},
          {"Spark_Catalog", "DEFAULT"}, {"SPARK\\_C%", "Def%", true}, {"spark_catalog", "DEF%"}},
         {{"SPARK_CATALOG", "Default"}, {"Spark_Catalog", "DEFAULT"}, {"spark_catalog", "DEFAULT"}},
         {{"spark_catalog", "DEFAULTS"}, {"SPARK_CATALOG", "DEF"}, {"SPARK_CATALOGS", "default"}}},
    };
    for (const Server& server : servers)
    {
        for (const char* road : {"UseNativeQuery=0", "UseNativeQuery=1", "MixedCaseIdentifier=0"})
        {
            SCOPED_TRACE(std::string(server.m_about) + ", " + road);
            CatalogArgumentCalls calls(m_environment, server.m_port, road);
            const std::string table = std::string(server.m_catalog) + "|default|all_types";
            for (const bool isIdentifier : {false, true})
            {
                calls.SetIdentifiers(isIdentifier);
                for (const CatalogArguments& arguments : isIdentifier ? server.m_identifiers : server.m_patterns)
                {
                    SCOPED_TRACE(std::string(isIdentifier ? "identifiers " : "patterns ") +
                                 (arguments.m_catalog ? arguments.m_catalog : "<null>") + " / " +
                                 (arguments.m_schema ? arguments.m_schema : "<null>"));
                    EXPECT_EQ(std::vector<std::string>{table}, calls.Tables(arguments));
                    const std::vector<std::string> column{table + "|c_int"};
                    EXPECT_EQ(arguments.m_isCatalogPattern ? std::vector<std::string>{} : column,
                              calls.Columns(arguments));
                }
                for (const CatalogArguments& arguments : server.m_misses)
                {
                    SCOPED_TRACE(std::string("miss ") + arguments.m_catalog + " / " + arguments.m_schema);
                    EXPECT_TRUE(calls.Tables(arguments).empty());
                    EXPECT_TRUE(calls.Columns(arguments).empty());
                }
            }
        }
    }
}

// An integer the application binds, under the SQL type it names.
struct IntegerBound
{
    const char* m_about;
    SQLSMALLINT m_sqlType;
    SQLBIGINT m_value;
    std::vector<std::string> m_rows;
};

// Directly and prepared, where the marker is typed before the value is bound.
TEST_F(ProductNamesAndFiltersTest, ABooleanColumnComparedWithAnIntegerParameterIsFilteredByTheServer)
{
    const IntegerBound bounds[] = {
        {"1 as INTEGER", SQL_INTEGER, 1, {"2147483647"}},   {"0 as INTEGER", SQL_INTEGER, 0, {}},
        {"1 as TINYINT", SQL_TINYINT, 1, {"2147483647"}},   {"0 as BIGINT", SQL_BIGINT, 0, {}},
        {"1 as SMALLINT", SQL_SMALLINT, 1, {"2147483647"}}, {"2 as BIGINT", SQL_BIGINT, 2, {}},
        {"1 as NUMERIC", SQL_NUMERIC, 1, {"2147483647"}},   {"1 as DOUBLE", SQL_DOUBLE, 1, {"2147483647"}},
        {"1 as VARCHAR", SQL_VARCHAR, 1, {"2147483647"}},
    };
    const char* const query = "SELECT c_int FROM all_types WHERE c_boolean = ?";
    for (const bool prepared : {false, true})
    {
        for (const IntegerBound& bound : bounds)
        {
            SCOPED_TRACE(std::string(prepared ? "prepared, " : "direct, ") + bound.m_about);
            if (prepared)
            {
                ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, Text(query), SQL_NTS))
                    << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
            }
            SQLBIGINT value = bound.m_value;
            SQLLEN indicator = sizeof value;
            ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, bound.m_sqlType, 20,
                                                    0, &value, sizeof value, &indicator));
            const size_t before = m_server.Calls().size();
            const SQLRETURN executed =
                prepared ? SQLExecute(m_statement) : SQLExecDirect(m_statement, Text(query), SQL_NTS);
            ASSERT_TRUE(SQL_SUCCEEDED(executed)) << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
            EXPECT_EQ(bound.m_rows, ResultRows(m_statement));
            SQLFreeStmt(m_statement, SQL_CLOSE);
            SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
            // One statement, filtered by the server: the whole table never
            // comes back to be filtered in the driver.
            const std::vector<std::string> sent = StatementsSince(before);
            ASSERT_EQ(1u, sent.size());
            EXPECT_NE(std::string::npos, sent[0].find("WHERE (")) << sent[0];
            EXPECT_NE(std::string::npos, sent[0].find("`c_boolean` = ")) << sent[0];
        }
    }
}

} // namespace
