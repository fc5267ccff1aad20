// The test driver's sample data through the exports, as the clients that
// load the driver through a driver manager use it: the statement forms it
// runs, parameter sets and values sent at execution into the sink, prepared
// descriptions and the catalog. Run with 2- and 4-byte wide text.
#include "sample_data_testing.h"

#include <cstring>

using namespace FerrowTest;

namespace {

const std::string UNSUPPORTED = "error 42000 [Tavro][DSI] (2400) Syntax error or unsupported statement: ";

// Each text is run in order on one connection: the sink keeps what the
// earlier ones put in it.
TEST_F(SampleDataTest, EachStatementFormGivesItsResultsOrTheUnsupportedError)
{
    struct Case
    {
        std::string m_text;
        std::vector<std::string> m_outcome;
    };
    const std::vector<Case> cases{
        {"SELECT * FROM people",
         {"id|name|score", "1|Ann|91.5", "2|Zo\xc3\xab|NULL", "3|Jos\xc3\xa9|77.25", "4|\xe6\x9d\xb1\xe4\xba\xac|60"}},
        {"  select 7 , 'it''s', NULL,-2147483648 ;", {"c1|c2|c3|c4", "7|it's|NULL|-2147483648"}},
        {"SELECT '\xc3\xa9t\xc3\xa9'", {"c1", "\xc3\xa9t\xc3\xa9"}},
        {"SELECT {guid '0123abcd-4567-89ab-cdef-0123456789ab'}, 1",
         {"c1|c2", "0123ABCD-4567-89AB-CDEF-0123456789AB|1"}},
        {"SELECT {guid 'not-a-guid'}", {UNSUPPORTED + "SELECT {guid 'not-a-guid'}"}},
        {"insert into SINK values (5, 'five')", {"count 1"}},
        {"INSERT INTO sink VALUES (6, 'six;six')", {"count 1"}},
        {"SELECT * FROM sink", {"id|body", "5|five", "6|six;six"}},
        {"DELETE FROM sink; SELECT 1; SELECT * FROM sink", {"count 2", "c1", "1", "id|body"}},
        {"SELECT 2147483648", {UNSUPPORTED + "SELECT 2147483648"}},
        {"SELECT * FROM nowhere", {UNSUPPORTED + "SELECT * FROM nowhere"}},
        {"SELECT 'open", {UNSUPPORTED + "SELECT 'open"}},
        {"UPDATE people SET score = 0", {UNSUPPORTED + "UPDATE people SET score = 0"}},
        {"INSERT INTO people VALUES (5, 'x')", {UNSUPPORTED + "INSERT INTO people VALUES (5, 'x')"}},
        {"SELECT 1; INSERT INTO sink VALUES (?, ?)", {UNSUPPORTED + "SELECT 1; INSERT INTO sink VALUES (?, ?)"}},
        {" ; ", {UNSUPPORTED + " ; "}},
    };
    for (const Case& sample : cases)
    {
        EXPECT_EQ(sample.m_outcome, Outcome(sample.m_text)) << sample.m_text;
    }
}

TEST_F(SampleDataTest, AConnectionWithoutTheKeyHasNoSampleData)
{
    ConnectionObject().GetDSIConnection()->Connect(Tavro::DSI::DSIConnSettingRequestMap());
    const std::vector<std::string> outcome = Outcome("SELECT 1");
    ASSERT_EQ(1u, outcome.size());
    EXPECT_EQ("error HYC00", outcome[0].substr(0, 11));
}

TEST_F(SampleDataTest, LargeTablesComeWhole)
{
    const std::vector<std::string> numbers = Outcome("SELECT * FROM numbers");
    ASSERT_EQ(1001u, numbers.size()) << numbers[0];
    EXPECT_EQ("n|label", numbers[0]);
    EXPECT_EQ("7|row 7", numbers[7]);
    EXPECT_EQ("1000|row 1000", numbers[1000]);

    const std::vector<std::string> documents = Outcome("SELECT * FROM documents");
    ASSERT_EQ(3u, documents.size());
    EXPECT_EQ("1|short", documents[1]);
    std::string body;
    for (int i = 0; i < 10000; ++i)
    {
        body += "\xc3\x80"
                "BCDEFGHIJ";
    }
    EXPECT_EQ("2|" + body, documents[2]);
}

TEST_F(SampleDataTest, PreparedStatementsDescribeColumnsAndParameters)
{
    std::vector<unsigned char> select = Wide("SELECT * FROM people");
    ASSERT_EQ(SQL_SUCCESS, SQLPrepareW(m_statement, reinterpret_cast<SQLWCHAR*>(select.data()), SQL_NTS));
    SQLSMALLINT columns = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
    EXPECT_EQ(3, columns);
    SQLCHAR name[16] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    ASSERT_EQ(SQL_SUCCESS,
              SQLDescribeCol(m_statement, 1, name, sizeof(name), &nameLength, &type, &size, &digits, &nullable));
    EXPECT_EQ("id", std::string(reinterpret_cast<char*>(name))) << nameLength;
    EXPECT_EQ(SQL_INTEGER, type);
    EXPECT_EQ(SQL_NO_NULLS, nullable);
    ASSERT_EQ(SQL_SUCCESS,
              SQLDescribeCol(m_statement, 2, name, sizeof(name), &nameLength, &type, &size, &digits, &nullable));
    EXPECT_EQ("name", std::string(reinterpret_cast<char*>(name)));
    EXPECT_EQ(SQL_VARCHAR, type);
    EXPECT_EQ(64u, size);
    EXPECT_EQ(SQL_NULLABLE, nullable);

    std::vector<unsigned char> insert = Wide("INSERT INTO sink VALUES (?, ?)");
    ASSERT_EQ(SQL_SUCCESS, SQLPrepareW(m_statement, reinterpret_cast<SQLWCHAR*>(insert.data()), SQL_NTS));
    SQLSMALLINT parameters = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLNumParams(m_statement, &parameters));
    EXPECT_EQ(2, parameters);
    ASSERT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, 1, &type, &size, &digits, &nullable));
    EXPECT_EQ(SQL_INTEGER, type);
    ASSERT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, 2, &type, &size, &digits, &nullable));
    EXPECT_EQ(SQL_VARCHAR, type);
    EXPECT_EQ(4000u, size);
}

// A set whose id is NULL is refused with 23000; the others go in.
TEST_F(SampleDataTest, ParameterSetsWithANullIdAreRefusedAlone)
{
    SQLINTEGER ids[3] = {1, 0, 3};
    SQLLEN idIndicators[3] = {0, SQL_NULL_DATA, 0};
    char bodies[3][8] = {"one", "two", "three"};
    SQLLEN bodyIndicators[3] = {SQL_NTS, SQL_NTS, SQL_NTS};
    SQLUSMALLINT statuses[3] = {};
    SQLULEN processed = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(3), 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, statuses, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
    ASSERT_EQ(SQL_SUCCESS,
              SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, ids, 0, idIndicators));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 8, 0, bodies, 8,
                                            bodyIndicators));

    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, ExecDirect("INSERT INTO sink VALUES (?, ?)"));
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[0]);
    EXPECT_EQ(SQL_PARAM_ERROR, statuses[1]);
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[2]);
    EXPECT_EQ(3u, processed);
    const std::vector<std::string> records = Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("23000 [Tavro][DSI] (2401) The sink's id cannot be NULL.", records[0]);
    SQLLEN count = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count));
    EXPECT_EQ(2, count);

    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0));
    EXPECT_EQ((std::vector<std::string>{"id|body", "1|one", "3|three"}), Outcome("SELECT * FROM sink"));
}

// Clients bind the id as whatever integer or text they hold, and the body
// as narrow or wide text: each arrives as the same row.
TEST_F(SampleDataTest, IdsAndBodiesAreTakenInTheTypesClientsBindThem)
{
    SQLINTEGER shortId = 1;
    SQLBIGINT longId = 2;
    char textId[8] = " 3 ";
    char badId[8] = "x";
    SQLLEN textLength = SQL_NTS;
    const std::vector<unsigned char> wideBody = Wide("\xc3\xa9t\xc3\xa9");
    struct Binding
    {
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        SQLPOINTER m_value;
    };
    const std::vector<Binding> ids{{SQL_C_LONG, SQL_INTEGER, &shortId},
                                   {SQL_C_SBIGINT, SQL_BIGINT, &longId},
                                   {SQL_C_CHAR, SQL_VARCHAR, textId},
                                   {SQL_C_CHAR, SQL_VARCHAR, badId}};
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 8, 0,
                                            const_cast<unsigned char*>(wideBody.data()), 0, &textLength));
    std::vector<SQLRETURN> codes;
    for (const Binding& id : ids)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, id.m_cType, id.m_sqlType, 8, 0,
                                                id.m_value, 8, &textLength));
        codes.push_back(ExecDirect("INSERT INTO sink VALUES (?, ?)"));
    }
    EXPECT_EQ((std::vector<SQLRETURN>{SQL_SUCCESS, SQL_SUCCESS, SQL_SUCCESS, SQL_ERROR}), codes);
    EXPECT_EQ(std::vector<std::string>{"22018 [Tavro][DSI] (2402) The sink's id must be a 32-bit integer."}, Records());
    EXPECT_EQ(
        (std::vector<std::string>{"id|body", "1|\xc3\xa9t\xc3\xa9", "2|\xc3\xa9t\xc3\xa9", "3|\xc3\xa9t\xc3\xa9"}),
        Outcome("SELECT * FROM sink"));
}

// Both parameters sent at execution, the text in two pieces.
TEST_F(SampleDataTest, ValuesSentAtExecutionGoIntoTheSink)
{
    SQLLEN atExecution[2] = {SQL_DATA_AT_EXEC, SQL_LEN_DATA_AT_EXEC(0)};
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0,
                                            reinterpret_cast<SQLPOINTER>(1), 0, &atExecution[0]));
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR, 0, 0,
                                            reinterpret_cast<SQLPOINTER>(2), 0, &atExecution[1]));
    ASSERT_EQ(SQL_NEED_DATA, ExecDirect("INSERT INTO sink VALUES (?, ?)"));
    SQLPOINTER token = nullptr;
    SQLRETURN code = SQL_NEED_DATA;
    while (SQL_NEED_DATA == (code = SQLParamData(m_statement, &token)))
    {
        if (reinterpret_cast<SQLPOINTER>(1) == token)
        {
            SQLINTEGER id = 42;
            ASSERT_EQ(SQL_SUCCESS, SQLPutData(m_statement, &id, sizeof(id)));
        }
        else
        {
            ASSERT_EQ(SQL_SUCCESS, SQLPutData(m_statement, const_cast<char*>("sent "), SQL_NTS));
            ASSERT_EQ(SQL_SUCCESS, SQLPutData(m_statement, const_cast<char*>("in pieces"), SQL_NTS));
        }
    }
    ASSERT_EQ(SQL_SUCCESS, code) << Joined(Records());
    EXPECT_EQ((std::vector<std::string>{"id|body", "42|sent in pieces"}), Outcome("SELECT * FROM sink"));
}

TEST_F(SampleDataTest, CatalogListsTheTablesAndTheirColumns)
{
    ASSERT_EQ(SQL_SUCCESS, SQLTables(m_statement, nullptr, 0, reinterpret_cast<SQLCHAR*>(const_cast<char*>("sample")),
                                     SQL_NTS, reinterpret_cast<SQLCHAR*>(const_cast<char*>("%")), SQL_NTS, nullptr, 0));
    EXPECT_EQ((std::vector<std::string>{"TABLE_CAT|TABLE_SCHEM|TABLE_NAME|TABLE_TYPE|REMARKS",
                                        "NULL|sample|documents|TABLE|NULL", "NULL|sample|numbers|TABLE|NULL",
                                        "NULL|sample|people|TABLE|NULL", "NULL|sample|sink|TABLE|NULL"}),
              Results());

    ASSERT_EQ(SQL_SUCCESS, SQLColumns(m_statement, nullptr, 0, nullptr, 0,
                                      reinterpret_cast<SQLCHAR*>(const_cast<char*>("people")), SQL_NTS, nullptr, 0));
    std::vector<std::string> columns;
    while (SQL_SUCCEEDED(SQLFetch(m_statement)))
    {
        // COLUMN_NAME, DATA_TYPE, TYPE_NAME, COLUMN_SIZE, NULLABLE,
        // ORDINAL_POSITION.
        columns.push_back(Joined({Value(4), Value(5), Value(6), Value(7), Value(11), Value(17)}));
    }
    EXPECT_EQ((std::vector<std::string>{"id|4|INTEGER|10|0|1", "name|12|VARCHAR|64|1|2", "score|8|DOUBLE|15|1|3"}),
              columns);
}

} // namespace
