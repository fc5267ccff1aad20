// Where the server's own machinery once answered otherwise than Spark: a
// CHAR column beside a VARCHAR one in a join, a view named with its schema,
// a TIMESTAMP past year 9999 on the wire, and Spark functions the server
// lacked. Each through the server's Thrift service, as a driver meets it.
#include "hs2_client_testing.h"

#include <string>
#include <vector>

namespace FerrowTestServerTesting {
namespace {

using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;

std::string TypeName(const hive::TColumnDesc& column)
{
    return hive::_TTypeId_VALUES_TO_NAMES.at(column.typeDesc.types.at(0).primitiveEntry.type);
}

class SparkFidelityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = std::make_unique<HS2Server>(ServerOptions());
        m_connection = std::make_unique<Connection>(m_server->Start());
        m_session = m_connection->Session();
    }

    Connection& Client() { return *m_connection; }
    const hive::TSessionHandle& Session() const { return m_session; }

    void Statement(const std::string& statement, const hive::TSessionHandle* session = nullptr)
    {
        Client().Run(session ? *session : m_session, statement);
    }

    // One column of the statement's rows, as text.
    std::vector<std::string> Column(const std::string& statement, std::size_t column = 0,
                                    const hive::TSessionHandle* session = nullptr)
    {
        const hive::TOperationHandle op = Client().Run(session ? *session : m_session, statement);
        return ColumnTexts(Client().Fetch(op, 100).results, column);
    }

    // The one column's type and first value, or the refusal's message.
    std::pair<std::string, std::string> TypeAndValue(const std::string& statement)
    {
        const hive::TExecuteStatementResp reply = Client().Execute(m_session, statement);
        if (reply.status.statusCode != hive::TStatusCode::SUCCESS_STATUS)
        {
            return {"refused", reply.status.errorMessage};
        }
        const hive::TTableSchema schema = Client().Metadata(reply.operationHandle);
        const std::vector<std::string> values = ColumnTexts(Client().Fetch(reply.operationHandle, 10).results, 0);
        return {TypeName(schema.columns.at(0)), values.empty() ? "no row" : values[0]};
    }

    // GetTables of every schema: "schema.table TYPE" row by row, or the
    // refusal's message.
    std::vector<std::string> Tables(const hive::TSessionHandle& session)
    {
        hive::TGetTablesReq request;
        request.sessionHandle = session;
        hive::TGetTablesResp reply;
        Client().client.GetTables(reply, request);
        if (reply.status.statusCode != hive::TStatusCode::SUCCESS_STATUS)
        {
            return {reply.status.errorMessage};
        }
        const hive::TRowSet rows = Client().Fetch(reply.operationHandle, 100).results;
        std::vector<std::string> tables;
        for (std::size_t row = 0; row < RowCount(rows); ++row)
        {
            tables.push_back(CellText(rows, 1, row) + "." + CellText(rows, 2, row) + " " + CellText(rows, 3, row));
        }
        return tables;
    }

private:
    std::unique_ptr<HS2Server> m_server;
    std::unique_ptr<Connection> m_connection;
    hive::TSessionHandle m_session;
};

// Spark pads a CHAR column beside a literal or another CHAR column (to the
// longer length), and compares it with a VARCHAR or STRING column as the
// texts are, whichever side it stands on. Keys of other byte lengths than
// their partners' must still meet: a join's automatic index once dropped
// them before comparing (a CHAR(5) key beside a CHAR(32) one), and decimal
// keys of two scales are such keys too.
TEST_F(SparkFidelityTest, JoinsOfCharVarcharAndDecimalKeysMatchAsSparksDo)
{
    const std::string e10 = [] { std::string s; for (int k = 0; k < 10; ++k) s += "\xC3\xA9"; return s; }();
    const std::string e20ab = e10 + e10 + "ab";
    Statement("CREATE TABLE fixed_keys (k CHAR(32), id INT)");
    Statement("CREATE TABLE short_keys (k CHAR(5), id INT)");
    Statement("CREATE TABLE var_keys (k VARCHAR(32), id INT)");
    Statement("CREATE TABLE text_keys (k STRING, id INT)");
    Statement("INSERT INTO fixed_keys VALUES ('abc', 1), ('" + e10 + "', 2), ('" + e20ab + "', 3)");
    Statement("INSERT INTO short_keys VALUES ('abc', 1), ('" + e10.substr(0, 8) + "', 2)");
    // Row 4 is the CHAR's padded text, which a VARCHAR(32) holds as it is.
    Statement("INSERT INTO var_keys VALUES ('abc', 1), ('" + e10 + "', 2), ('" + e20ab + "', 3), ('abc" +
              std::string(29, ' ') + "', 4)");
    Statement("INSERT INTO text_keys VALUES ('abc', 1), ('abc" + std::string(29, ' ') + "', 4)");
    Statement("CREATE TABLE d2 (m DECIMAL(10,2)); CREATE TABLE d3 (m DECIMAL(12,3))");
    Statement("INSERT INTO d2 VALUES (12.5), (1), (7.25); INSERT INTO d3 VALUES (12.5), (1), (7.5)");
    struct Case
    {
        std::string query;
        std::vector<std::string> pairs; // "left id:right id"
    };
    const Case cases[] = {
        {"SELECT f.id, v.id FROM fixed_keys f JOIN var_keys v ON f.k = v.k", {"1:4"}},
        {"SELECT f.id, v.id FROM var_keys v JOIN fixed_keys f ON v.k = f.k", {"1:4"}},
        {"SELECT f.id, v.id FROM var_keys v, fixed_keys f WHERE f.k = v.k", {"1:4"}},
        {"SELECT f.id, t.id FROM fixed_keys f JOIN text_keys t ON t.k = f.k", {"1:4"}},
        {"SELECT f.id, s.id FROM fixed_keys f JOIN short_keys s ON f.k = s.k ORDER BY 1", {"1:1"}},
        {"SELECT f.id, s.id FROM short_keys s JOIN fixed_keys f ON s.k = f.k ORDER BY 1", {"1:1"}},
        {"SELECT a.id, b.id FROM fixed_keys a JOIN fixed_keys b ON a.k = b.k ORDER BY 1", {"1:1", "2:2", "3:3"}},
        {"SELECT f.id, f.id FROM fixed_keys f WHERE f.k = 'abc'", {"1:1"}},
        {"SELECT f.id, f.id FROM fixed_keys f WHERE 'abc' = f.k", {"1:1"}},
        {"SELECT f.id, f.id FROM fixed_keys f WHERE f.k IN ('" + e10 + "', '" + e20ab + "') ORDER BY 1",
         {"2:2", "3:3"}},
        {"SELECT CAST(a.m AS STRING), CAST(b.m AS STRING) FROM d2 a JOIN d3 b ON a.m = b.m ORDER BY a.m",
         {"1.00:1.000", "12.50:12.500"}},
    };
    for (const Case& c : cases)
    {
        const hive::TOperationHandle op = Client().Run(Session(), c.query);
        const hive::TRowSet rows = Client().Fetch(op, 100).results;
        std::vector<std::string> pairs;
        for (std::size_t row = 0; row < RowCount(rows); ++row)
        {
            pairs.push_back(CellText(rows, 0, row) + ":" + CellText(rows, 1, row));
        }
        EXPECT_EQ(pairs, c.pairs) << c.query;
    }
}

// A view named with its schema, or one reading its schema's tables by
// qualified names, is read by every session afterwards, listed by the
// catalog calls and dropped again; SQLite would else keep a text that
// names its own database under another name and refuse the whole schema
// in every session opened later.
TEST_F(SparkFidelityTest, ViewsNamedWithTheirSchemaServeEverySession)
{
    Statement("CREATE TABLE default.p (x INT, y STRING); INSERT INTO default.p VALUES (1, 'a'), (2, 'b')");
    Statement("CREATE DATABASE other");
    Statement("CREATE TABLE other.q (z INT); INSERT INTO other.q VALUES (7)");
    Statement("CREATE VIEW default.v AS SELECT x, y FROM default.p WHERE y <> 'default.p'");
    Statement("CREATE VIEW IF NOT EXISTS `default`.w AS SELECT `DEFAULT`.p.x FROM `default`.p");
    Statement("CREATE VIEW u AS SELECT p.y FROM default.p");
    Statement("CREATE VIEW other.ov AS SELECT z FROM other.q");
    // A view reading another schema is refused before it is kept.
    const auto crossing = Client().Execute(Session(), "CREATE VIEW other.bad AS SELECT x FROM default.p");
    EXPECT_EQ(crossing.status.statusCode, hive::TStatusCode::ERROR_STATUS);
    EXPECT_EQ(crossing.status.sqlState, "42000");

    const hive::TSessionHandle later = Client().Session();
    EXPECT_EQ(Column("SELECT x FROM v ORDER BY x", 0, &later), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Column("SELECT x FROM default.w ORDER BY x", 0, &later), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Column("SELECT y FROM u ORDER BY y", 0, &later), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Column("SELECT z FROM other.ov", 0, &later), std::vector<std::string>{"7"});
    Statement("USE other", &later);
    EXPECT_EQ(Column("SELECT z FROM ov", 0, &later), std::vector<std::string>{"7"});
    const std::vector<std::string> listed = {"default.all_types TABLE", "default.p TABLE", "default.u VIEW",
                                             "default.v VIEW",          "default.w VIEW",  "other.ov VIEW",
                                             "other.q TABLE"};
    EXPECT_EQ(Tables(later), listed);

    Statement("DROP VIEW default.v", &later);
    const hive::TSessionHandle last = Client().Session();
    EXPECT_EQ(Column("SELECT count(*) FROM p", 0, &last), std::vector<std::string>{"2"});
    EXPECT_EQ(Tables(last).size(), listed.size() - 1);
    EXPECT_EQ(Tables(Session()).size(), listed.size() - 1);
}

// Spark's Thrift server writes a TIMESTAMP or DATE with its formatter,
// whose years of more than four digits carry a sign ("+10000-01-01") and
// whose years before 1 are signed four digits ("-0001"); the server's own
// instant form never reaches the wire.
TEST_F(SparkFidelityTest, TimesPastYear9999AreWrittenAsSparksThriftServerWritesThem)
{
    Statement("CREATE TABLE far (t TIMESTAMP); INSERT INTO far VALUES ('10000-01-01 00:59:59.25')");
    const std::pair<const char*, std::pair<std::string, std::string>> cases[] = {
        {"SELECT TIMESTAMP '9999-12-31 23:59:59'", {"TIMESTAMP_TYPE", "9999-12-31 23:59:59"}},
        {"SELECT TIMESTAMP '9999-12-31 23:59:59' + INTERVAL 1 HOUR", {"TIMESTAMP_TYPE", "+10000-01-01 00:59:59"}},
        {"SELECT CAST('10000-01-01 00:59:59' AS TIMESTAMP)", {"TIMESTAMP_TYPE", "+10000-01-01 00:59:59"}},
        {"SELECT TIMESTAMP '+10000-01-01 00:59:59'", {"TIMESTAMP_TYPE", "+10000-01-01 00:59:59"}},
        {"SELECT CAST(TIMESTAMP '9999-12-31 23:00:00' + INTERVAL 2 HOURS AS STRING)",
         {"STRING_TYPE", "+10000-01-01 01:00:00"}},
        {"SELECT t FROM far", {"TIMESTAMP_TYPE", "+10000-01-01 00:59:59.25"}},
        {"SELECT CAST(t AS STRING) FROM far WHERE t > TIMESTAMP '9999-12-31 23:59:59'",
         {"STRING_TYPE", "+10000-01-01 00:59:59.25"}},
        {"SELECT DATE '9999-12-31' + INTERVAL 1 DAY", {"DATE_TYPE", "+10000-01-01"}},
        {"SELECT date_add(DATE '9999-12-31', 1)", {"DATE_TYPE", "+10000-01-01"}},
        {"SELECT TIMESTAMP '0000-01-01 00:00:00' - INTERVAL 1 DAY", {"TIMESTAMP_TYPE", "-0001-12-31 00:00:00"}},
    };
    for (const auto& [query, expected] : cases)
    {
        EXPECT_EQ(TypeAndValue(query), expected) << query;
    }
}

// Spark's functions of text and dates, with the types Spark gives them and
// NULL for a NULL argument (concat_ws skips NULL values); ANSI mode off,
// fields that make no date give NULL.
TEST_F(SparkFidelityTest, SparkFunctionsAnswerWithSparksValuesAndTypes)
{
    Statement("SET spark.sql.session.timeZone=America/New_York");
    const std::pair<const char*, std::pair<std::string, std::string>> cases[] = {
        {"date_sub(DATE '2024-03-01', 1)", {"DATE_TYPE", "2024-02-29"}},
        {"date_sub('2024-03-01 23:30:00', -1)", {"DATE_TYPE", "2024-03-02"}},
        {"date_sub(NULL, 1)", {"DATE_TYPE", "NULL"}},
        {"to_date('2016-12-31 12:00:00')", {"DATE_TYPE", "2016-12-31"}},
        {"to_date(TIMESTAMP '2016-12-31 23:30:00')", {"DATE_TYPE", "2016-12-31"}},
        {"to_date('not a date')", {"DATE_TYPE", "NULL"}},
        {"to_date('12/31/2016', 'MM/dd/yyyy')", {"DATE_TYPE", "2016-12-31"}},
        {"to_date('20160105', 'yyyyMMdd')", {"DATE_TYPE", "2016-01-05"}},
        {"to_date('5 jan 2016', 'd MMM yyyy')", {"DATE_TYPE", "2016-01-05"}},
        {"to_date('Tuesday 2016-01-05', 'EEEE yyyy-MM-dd')", {"DATE_TYPE", "2016-01-05"}},
        {"to_date('Monday 2016-01-05', 'EEEE yyyy-MM-dd')", {"DATE_TYPE", "NULL"}},
        {"to_date('2016-02-30', 'yyyy-MM-dd')", {"DATE_TYPE", "NULL"}},
        {"to_date('2016-12-31', NULL)", {"DATE_TYPE", "NULL"}},
        {"next_day(DATE '2015-01-14', 'TU')", {"DATE_TYPE", "2015-01-20"}},
        {"next_day('2015-01-13', 'tuesday')", {"DATE_TYPE", "2015-01-20"}},
        {"next_day(DATE '2015-01-14', 'Wed')", {"DATE_TYPE", "2015-01-21"}},
        {"next_day(DATE '2015-01-14', 'xx')", {"DATE_TYPE", "NULL"}},
        {"make_date(2013, 7, 15)", {"DATE_TYPE", "2013-07-15"}},
        {"make_date(2019, 2, 29)", {"DATE_TYPE", "NULL"}},
        {"make_date(2019, 13, 1)", {"DATE_TYPE", "NULL"}},
        {"make_date(2019, 7, NULL)", {"DATE_TYPE", "NULL"}},
        // Read in the session's zone unless the text gives an offset.
        {"to_timestamp('2016-12-31 13:05', 'yyyy-MM-dd HH:mm')", {"TIMESTAMP_TYPE", "2016-12-31 13:05:00"}},
        {"CAST(to_timestamp('2016-12-31 13:05', 'yyyy-MM-dd HH:mm') AS DATE)", {"DATE_TYPE", "2016-12-31"}},
        {"CAST(unix_timestamp(to_timestamp('2016-12-31 13:05', 'yyyy-MM-dd HH:mm')) AS BIGINT)",
         {"BIGINT_TYPE", "1483207500"}},
        {"to_timestamp('2016-12-31T13:05:00+02:00', 'yyyy-MM-dd''T''HH:mm:ssXXX')",
         {"TIMESTAMP_TYPE", "2016-12-31 06:05:00"}},
        {"to_timestamp('31/12/2016 01:05:06.25 PM', 'dd/MM/yyyy hh:mm:ss.SS a')",
         {"TIMESTAMP_TYPE", "2016-12-31 13:05:06.25"}},
        {"to_timestamp('2016', 'yyyy')", {"TIMESTAMP_TYPE", "2016-01-01 00:00:00"}},
        {"to_timestamp('2016-12-31', 'yyyy-MM-dd HH')", {"TIMESTAMP_TYPE", "NULL"}},
        {"rpad('hi', 5, '?!')", {"STRING_TYPE", "hi?!?"}},
        {"rpad('hi', 1, '?!')", {"STRING_TYPE", "h"}},
        {"rpad('hi', 4)", {"STRING_TYPE", "hi  "}},
        {"rpad('h\xC3\xA9', 4, '\xE2\x82\xAC')", {"STRING_TYPE", "h\xC3\xA9\xE2\x82\xAC\xE2\x82\xAC"}},
        {"rpad('hi', 5, '')", {"STRING_TYPE", "hi"}},
        {"rpad('hi', -1)", {"STRING_TYPE", ""}},
        {"rpad(NULL, 5, 'x')", {"STRING_TYPE", "NULL"}},
        {"translate('AaBbCc', 'abc', '123')", {"STRING_TYPE", "A1B2C3"}},
        {"translate('AaBbCc', 'abc', '1')", {"STRING_TYPE", "A1BC"}},
        {"translate('aab', 'aa', 'xy')", {"STRING_TYPE", "xxb"}},
        {"translate('h\xC3\xA9llo', '\xC3\xA9l', 'E')", {"STRING_TYPE", "hEo"}},
        {"translate('abc', NULL, 'x')", {"STRING_TYPE", "NULL"}},
        {"concat_ws(' ', 'Spark', 'SQL')", {"STRING_TYPE", "Spark SQL"}},
        {"concat_ws(',', 'a', NULL, 'b')", {"STRING_TYPE", "a,b"}},
        {"concat_ws('-')", {"STRING_TYPE", ""}},
        {"concat_ws(NULL, 'a', 'b')", {"STRING_TYPE", "NULL"}},
        {"regexp_replace('100-200', '(\\\\d+)', 'num')", {"STRING_TYPE", "num-num"}},
        {"regexp_replace('100-200', '(\\\\d+)-(\\\\d+)', '$2-$1')", {"STRING_TYPE", "200-100"}},
        {"regexp_replace('abcabc', 'b', 'X', 3)", {"STRING_TYPE", "abcaXc"}},
        {"regexp_replace('abc', 'b', 'X', 9)", {"STRING_TYPE", "abc"}},
        {"regexp_replace(NULL, 'b', 'X')", {"STRING_TYPE", "NULL"}},
        {"regexp_extract('100-200', '(\\\\d+)-(\\\\d+)', 2)", {"STRING_TYPE", "200"}},
        {"regexp_extract('100-200', '(\\\\d+)-(\\\\d+)')", {"STRING_TYPE", "100"}},
        {"regexp_extract('100-200', '(\\\\d+)-(\\\\d+)', 0)", {"STRING_TYPE", "100-200"}},
        {"regexp_extract('foo', '(\\\\d+)', 1)", {"STRING_TYPE", ""}},
        {"regexp_extract('ab', '(a)|(b)', 2)", {"STRING_TYPE", ""}},
        {"regexp_extract(NULL, '(a)', 1)", {"STRING_TYPE", "NULL"}},
        {"substring_index('www.apache.org', '.', 2)", {"STRING_TYPE", "www.apache"}},
        {"substring_index('www.apache.org', '.', -2)", {"STRING_TYPE", "apache.org"}},
        {"substring_index('www.apache.org', '.', 0)", {"STRING_TYPE", ""}},
        {"substring_index('www.apache.org', '', 1)", {"STRING_TYPE", ""}},
        {"substring_index('www.apache.org', '/', 1)", {"STRING_TYPE", "www.apache.org"}},
        {"substring_index('aaa', 'aa', 2)", {"STRING_TYPE", "a"}},
        {"substring_index('aaa', 'aa', -2)", {"STRING_TYPE", "a"}},
        {"substring_index(NULL, '.', 1)", {"STRING_TYPE", "NULL"}},
        {"regexp_replace('abc', '(', 'x')",
         {"refused", "[INVALID_PARAMETER_VALUE.PATTERN] The value of parameter(s) `regexp` in `regexp_replace` is "
                     "invalid: '('."}},
        {"regexp_extract('100-200', '(\\\\d+)', 2)",
         {"refused", "[INVALID_PARAMETER_VALUE.REGEX_GROUP_INDEX] The value of parameter(s) `idx` in "
                     "`regexp_extract` is invalid: Expects group index between 0 and 1, but got 2."}},
    };
    for (const auto& [expression, expected] : cases)
    {
        std::pair<std::string, std::string> answer = TypeAndValue(std::string("SELECT ") + expression);
        // The error's own text, after Spark's "Error running query: [CLASS]
        // <exception class>: " before it.
        const std::size_t exceptionEnd = answer.second.find("Exception: ");
        const std::size_t classStart = exceptionEnd != std::string::npos
                                           ? answer.second.find('[', exceptionEnd)
                                           : answer.second.find('[');
        if (answer.first == "refused" && classStart != std::string::npos)
        {
            answer.second = answer.second.substr(classStart);
        }
        EXPECT_EQ(answer, expected) << expression;
    }
}

} // namespace
} // namespace FerrowTestServerTesting
