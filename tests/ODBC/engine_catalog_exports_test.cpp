// The in-memory SQL engine's catalog through the wide exports, reached
// through the test driver's data-engine hook: SQLTables, SQLColumns and
// SQLGetTypeInfo rows in ODBC order. Run with 2- and 4-byte wide text.
#include "MemoryDataEngine.h"
#include "TestDSIDriver.h"
#include "sample_data_testing.h"

using namespace FerrowTest;

namespace {

class EngineCatalogExportsTest : public SampleDataTest
{
protected:
    void SetUp() override
    {
        // After the base, which resets the test driver's script.
        SampleDataTest::SetUp();
        std::shared_ptr<MemoryCatalog> catalog = MemoryCatalog::Sample();
        catalog->m_isServedByEngine = true;
        TestDriverScript::s_createDataEngine = [catalog](Tavro::DSI::IStatement* in_statement) {
            return Tavro::Support::AutoPtr<Tavro::DSI::IDataEngine>(new MemoryDataEngine(in_statement, catalog));
        };
    }

    void TearDown() override
    {
        SampleDataTest::TearDown();
        TestDriverScript::Reset();
    }

    /// The named columns of every row of the statement's result, "a|b|c";
    /// the cursor is closed at the end.
    std::vector<std::string> Rows(SQLRETURN in_code, const std::vector<SQLUSMALLINT>& in_columns)
    {
        EXPECT_EQ(SQL_SUCCESS, in_code) << Joined(Records());
        std::vector<std::string> rows;
        while (SQL_SUCCESS == SQLFetch(m_statement))
        {
            std::string row;
            for (SQLUSMALLINT column : in_columns)
            {
                row += (row.empty() ? "" : "|") + Value(column);
            }
            rows.push_back(row);
        }
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
        return rows;
    }

    static SQLWCHAR* Text(std::vector<unsigned char>& in_wide) { return reinterpret_cast<SQLWCHAR*>(in_wide.data()); }
};

TEST_F(EngineCatalogExportsTest, TablesAndColumnsInODBCOrder)
{
    std::vector<unsigned char> catalog = Wide("SPARK");
    std::vector<unsigned char> all = Wide("%");
    // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE, REMARKS
    const std::vector<std::string> tables{"SPARK|default|orders|TABLE|NULL", "SPARK|default|people|TABLE|NULL"};
    EXPECT_EQ(tables, Rows(SQLTablesW(m_statement, Text(catalog), SQL_NTS, nullptr, 0, Text(all), SQL_NTS, nullptr, 0),
                           {1, 2, 3, 4, 5}));
    // A null catalog stands for the connection's current catalog: none, so
    // only tables without a catalog, then the engine's own.
    EXPECT_EQ(std::vector<std::string>{},
              Rows(SQLTablesW(m_statement, nullptr, 0, nullptr, 0, Text(all), SQL_NTS, nullptr, 0), {3}));
    SetConnectionText(Tavro::DSI::DSI_CONN_CURRENT_CATALOG, "SPARK");
    EXPECT_EQ(tables,
              Rows(SQLTablesW(m_statement, nullptr, 0, nullptr, 0, Text(all), SQL_NTS, nullptr, 0), {1, 2, 3, 4, 5}));

    // TABLE_NAME, COLUMN_NAME, DATA_TYPE, TYPE_NAME, ORDINAL_POSITION,
    // IS_NULLABLE: sorted by table, then by ordinal.
    EXPECT_EQ((std::vector<std::string>{
                  "orders|id|-9|WVARCHAR|1|YES", "orders|person_id|-9|WVARCHAR|2|YES",
                  "orders|item|-9|WVARCHAR|3|YES", "people|id|-9|WVARCHAR|1|YES", "people|name|-9|WVARCHAR|2|YES"}),
              Rows(SQLColumnsW(m_statement, Text(catalog), SQL_NTS, nullptr, 0, Text(all), SQL_NTS, nullptr, 0),
                   {3, 4, 5, 6, 17, 18}));
}

// The engine parses what the application prepares: a syntax error reaches
// the diagnostic as 42000 with the statement marked where the parser stopped
// (the grammar's own text is a message of the engine, inside the engine's
// one tag).
TEST_F(EngineCatalogExportsTest, ASyntaxErrorReachesTheDiagnosticWithTheMarkedStatement)
{
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"SELECT a FROM t WHERE", "42000 [Tavro][SQLEngine] (4164) Syntax error: "
                                  "syntax error in the statement SELECT a FROM t WHERE<<< ??? >>>."},
        {"SELECT {x '2020-01-01'}", "42000 [Tavro][SQLEngine] (4164) Syntax error: "
                                    "syntax error in the statement SELECT {x <<< ??? >>>'2020-01-01'}."},
    };
    for (const auto& statement : refused)
    {
        std::vector<unsigned char> text = Wide(statement.first);
        EXPECT_EQ(SQL_ERROR, SQLPrepareW(m_statement, Text(text), SQL_NTS)) << statement.first;
        EXPECT_EQ(std::vector<std::string>{statement.second}, Records()) << statement.first;
    }
}

TEST_F(EngineCatalogExportsTest, TypeInformationSortedByDataType)
{
    // TYPE_NAME, DATA_TYPE
    const std::vector<std::string> all{
        "GUID|-11", "WLONGVARCHAR|-10", "WVARCHAR|-9", "WCHAR|-8", "BIT|-7", "TINYINT|-6", "BIGINT|-5",
        "LONGVARBINARY|-4", "VARBINARY|-3", "BINARY|-2", "LONGVARCHAR|-1", "CHAR|1", "NUMERIC|2", "DECIMAL|3",
        "INTEGER|4", "SMALLINT|5", "FLOAT|6", "REAL|7", "DOUBLE|8", "VARCHAR|12", "TYPE_DATE|91", "TYPE_TIME|92",
        "TYPE_TIMESTAMP|93", "INTERVAL_YEAR|101", "INTERVAL_MONTH|102", "INTERVAL_DAY|103", "INTERVAL_HOUR|104",
        "INTERVAL_MINUTE|105", "INTERVAL_SECOND|106", "INTERVAL_YEAR_TO_MONTH|107", "INTERVAL_DAY_TO_HOUR|108",
        "INTERVAL_DAY_TO_MINUTE|109", "INTERVAL_DAY_TO_SECOND|110", "INTERVAL_HOUR_TO_MINUTE|111",
        "INTERVAL_HOUR_TO_SECOND|112", "INTERVAL_MINUTE_TO_SECOND|113"};
    EXPECT_EQ(all, Rows(SQLGetTypeInfoW(m_statement, SQL_ALL_TYPES), {1, 2}));
    // TYPE_NAME, DATA_TYPE, COLUMN_SIZE, LITERAL_PREFIX, CREATE_PARAMS
    EXPECT_EQ((std::vector<std::string>{"VARCHAR|12|510|'|max length"}),
              Rows(SQLGetTypeInfoW(m_statement, SQL_VARCHAR), {1, 2, 3, 4, 6}));
}

} // namespace
