// Rules of Spark 3.5 that a driver's statements meet and where the server's
// SQLite answered otherwise: a DATE beside text, the types of a DECIMAL's
// SUM and AVG, a DOUBLE beside a DECIMAL, a scalar subquery of several
// rows, text that is no date written into a DATE column, functions Spark
// has, and the words of a failed CloseSession and catalog call. Each
// through the server's Thrift service, as a driver meets it.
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

// What a statement answers: its first column's type and first value, or
// "refused" with the SQLSTATE and the error's text from its class on.
struct Answer
{
    std::string type;
    std::string value;

    bool operator==(const Answer& other) const { return type == other.type && value == other.value; }
};

std::ostream& operator<<(std::ostream& out, const Answer& answer)
{
    return out << answer.type << " " << answer.value;
}

class SparkRulesTest : public ::testing::Test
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

    void Statement(const std::string& statement) { Client().Run(m_session, statement); }

    std::vector<std::string> Column(const std::string& statement, std::size_t column = 0)
    {
        const hive::TOperationHandle op = Client().Run(m_session, statement);
        return ColumnTexts(Client().Fetch(op, 100).results, column);
    }

    Answer Ask(const std::string& statement)
    {
        const hive::TExecuteStatementResp reply = Client().Execute(m_session, statement);
        if (reply.status.statusCode != hive::TStatusCode::SUCCESS_STATUS)
        {
            return Refusal(reply.status);
        }
        const hive::TTableSchema schema = Client().Metadata(reply.operationHandle);
        const hive::TFetchResultsResp page = Client().Fetch(reply.operationHandle, 10);
        if (page.status.statusCode != hive::TStatusCode::SUCCESS_STATUS)
        {
            return Refusal(page.status);
        }
        const std::vector<std::string> values = ColumnTexts(page.results, 0);
        return {TypeName(schema.columns.at(0)), values.empty() ? "no row" : values[0]};
    }

    static Answer Refusal(const hive::TStatus& status)
    {
        const std::string& message = status.errorMessage;
        const std::size_t exceptionEnd = message.find("Exception: ");
        const std::size_t classStart =
            exceptionEnd != std::string::npos ? message.find('[', exceptionEnd) : message.find('[');
        return {"refused " + status.sqlState, classStart == std::string::npos ? message : message.substr(classStart)};
    }

private:
    std::unique_ptr<HS2Server> m_server;
    std::unique_ptr<Connection> m_connection;
    hive::TSessionHandle m_session;
};

// Spark casts text compared with a DATE to a DATE (its lenient forms:
// one-digit months and days, a year alone, a time after the date), and
// text that is none to NULL, which matches nothing. (A comparison's value
// is the server's 0 or 1, not a BOOLEAN.)
TEST_F(SparkRulesTest, TextBesideADateIsCastToADate)
{
    Statement("CREATE TABLE days (d DATE, s STRING)");
    Statement("INSERT INTO days VALUES (DATE '2024-01-15', '2024-1-6'), (DATE '2024-01-06', '2024-01-06 10:00:00')");
    const std::pair<const char*, Answer> cases[] = {
        {"SELECT DATE '2024-01-15' < '2024-1-6'", {"INT_TYPE", "0"}},
        {"SELECT '2024-1-6' < DATE '2024-01-15'", {"INT_TYPE", "1"}},
        {"SELECT DATE '2024-01-06' = '2024-1-6'", {"INT_TYPE", "1"}},
        {"SELECT DATE '2024-01-01' = '2024'", {"INT_TYPE", "1"}},
        {"SELECT DATE '2024-03-01' = '2024-3'", {"INT_TYPE", "1"}},
        {"SELECT DATE '2024-01-06' = '2024-01-06T23:59:59'", {"INT_TYPE", "1"}},
        {"SELECT CAST('2024-1-6' AS DATE)", {"DATE_TYPE", "2024-01-06"}},
        {"SELECT CAST(' 2024-01-06 ' AS DATE)", {"DATE_TYPE", "2024-01-06"}},
        {"SELECT CAST('2024-02-30' AS DATE)", {"DATE_TYPE", "NULL"}},
        {"SELECT CAST('2024-02-29-00.00.00' AS DATE)", {"DATE_TYPE", "NULL"}},
        {"SELECT count(*) FROM days WHERE d < '2024-1-7'", {"BIGINT_TYPE", "1"}},
        {"SELECT count(*) FROM days WHERE '2024-1-7' > d", {"BIGINT_TYPE", "1"}},
        {"SELECT count(*) FROM days WHERE d = s", {"BIGINT_TYPE", "1"}},
        {"SELECT count(*) FROM days WHERE d = 'no date'", {"BIGINT_TYPE", "0"}},
    };
    for (const auto& [query, expected] : cases)
    {
        EXPECT_EQ(Ask(query), expected) << query;
    }
}

// With ANSI mode off Spark's store assignment casts text written into a
// DATE column, a time after the date dropped, and keeps NULL for text that
// is no date, which a reader would else meet as a value no DATE has.
TEST_F(SparkRulesTest, ADateColumnKeepsTheDateOfTheTextWrittenOrNull)
{
    Statement("CREATE TABLE written (id INT, d DATE)");
    Statement("INSERT INTO written VALUES (1, '2024-02-29-00.00.00'), (2, '2024-1-6'), (3, '2024-02-29 00:00:00'), "
              "(4, 'no date'), (5, '2024-02-29'), (6, '2023-02-29'), (7, NULL)");
    Statement("INSERT INTO written VALUES (8, '2024-01-01'); UPDATE written SET d = '2024-13-01' WHERE id = 8");
    EXPECT_EQ(Column("SELECT d FROM written ORDER BY id"),
              (std::vector<std::string>{"NULL", "2024-01-06", "2024-02-29", "NULL", "2024-02-29", "NULL", "NULL",
                                        "NULL"}));
    EXPECT_EQ(Column("SELECT count(*) FROM written WHERE d IS NULL"), std::vector<std::string>{"5"});
}

// SUM of a DECIMAL(p,s) is a DECIMAL(p+10,s) and AVG a DECIMAL(p+4,s+4),
// by typeof() and in the result's columns alike.
TEST_F(SparkRulesTest, SumAndAverageOfADecimalAreTypedAsSparkTypesThem)
{
    Statement("CREATE TABLE amounts (m DECIMAL(10,2), g INT)");
    Statement("INSERT INTO amounts VALUES (1.25, 1), (2.50, 1), (3.00, 2)");
    const std::pair<const char*, Answer> cases[] = {
        {"SELECT typeof(SUM(m)) FROM amounts", {"STRING_TYPE", "decimal(20,2)"}},
        {"SELECT typeof(AVG(m)) FROM amounts", {"STRING_TYPE", "decimal(14,6)"}},
        {"SELECT typeof(m) FROM amounts", {"STRING_TYPE", "decimal(10,2)"}},
        {"SELECT SUM(m) FROM amounts", {"DECIMAL_TYPE", "6.75"}},
        {"SELECT AVG(m) FROM amounts", {"DECIMAL_TYPE", "2.250000"}},
        {"SELECT SUM(m) FROM amounts GROUP BY g ORDER BY g", {"DECIMAL_TYPE", "3.75"}},
    };
    for (const auto& [query, expected] : cases)
    {
        EXPECT_EQ(Ask(query), expected) << query;
    }
    const hive::TOperationHandle op = Client().Run(Session(), "SELECT SUM(m), AVG(m) FROM amounts");
    const hive::TTableSchema schema = Client().Metadata(op);
    ASSERT_EQ(schema.columns.size(), 2u);
    const auto qualifiers = [&](std::size_t c) {
        const auto& entry = schema.columns[c].typeDesc.types.at(0).primitiveEntry;
        return std::to_string(entry.typeQualifiers.qualifiers.at("precision").i32Value) + "," +
               std::to_string(entry.typeQualifiers.qualifiers.at("scale").i32Value);
    };
    EXPECT_EQ(qualifiers(0), "20,2");
    EXPECT_EQ(qualifiers(1), "14,6");
}

// Spark compares a DOUBLE with a DECIMAL as DOUBLEs, in a WHERE clause, an
// IN list or subquery, an EXISTS and a join alike.
TEST_F(SparkRulesTest, ADoubleMeetsADecimalAsADouble)
{
    Statement("CREATE TABLE doubles (x DOUBLE, id INT); CREATE TABLE decimals (m DECIMAL(10,2), id INT)");
    Statement("INSERT INTO doubles VALUES (1.0, 1), (2.5, 2), (0.1, 3); INSERT INTO decimals VALUES (1.00, 10), "
              "(2.50, 20), (7.00, 30)");
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"SELECT id FROM doubles WHERE x IN (SELECT m FROM decimals) ORDER BY id", {"1", "2"}},
        {"SELECT id FROM decimals WHERE m IN (SELECT x FROM doubles) ORDER BY id", {"10", "20"}},
        {"SELECT id FROM doubles d WHERE EXISTS (SELECT 1 FROM decimals e WHERE e.m = d.x) ORDER BY id", {"1", "2"}},
        {"SELECT id FROM decimals e WHERE EXISTS (SELECT 1 FROM doubles d WHERE d.x = e.m) ORDER BY id",
         {"10", "20"}},
        {"SELECT d.id FROM doubles d JOIN decimals e ON d.x = e.m ORDER BY 1", {"1", "2"}},
        {"SELECT d.id FROM decimals e JOIN doubles d ON e.m = d.x ORDER BY 1", {"1", "2"}},
        {"SELECT d.id FROM doubles d, decimals e WHERE d.x = e.m ORDER BY 1", {"1", "2"}},
        {"SELECT id FROM doubles WHERE x = CAST(2.5 AS DECIMAL(10,2))", {"2"}},
        {"SELECT id FROM doubles WHERE x < CAST(2.5 AS DECIMAL(10,2)) ORDER BY id", {"1", "3"}},
    };
    for (const auto& [query, expected] : cases)
    {
        EXPECT_EQ(Column(query), expected) << query;
    }
}

// A scalar subquery of more than one row fails the statement; of none it
// is NULL; correlated or not, in a select list or a condition.
TEST_F(SparkRulesTest, AScalarSubqueryOfSeveralRowsFailsTheStatement)
{
    Statement("CREATE TABLE three (k INT, v STRING); INSERT INTO three VALUES (1, 'a'), (2, 'b'), (2, 'c')");
    const Answer tooMany = {"refused 21000",
                            "[SCALAR_SUBQUERY_TOO_MANY_ROWS] More than one row returned by a subquery used as an "
                            "expression."};
    const std::pair<const char*, Answer> cases[] = {
        {"SELECT (SELECT k FROM three)", tooMany},
        {"SELECT 1 + (SELECT k FROM three WHERE k = 2)", tooMany},
        {"SELECT count(*) FROM three WHERE k = (SELECT k FROM three)", tooMany},
        {"SELECT t.k, (SELECT u.v FROM three u WHERE u.k = t.k) FROM three t ORDER BY t.k", tooMany},
        {"SELECT (SELECT v FROM three WHERE k = 1)", {"STRING_TYPE", "a"}},
        {"SELECT (SELECT v FROM three WHERE k = 9)", {"STRING_TYPE", "NULL"}},
        {"SELECT (SELECT max(k) FROM three)", {"INT_TYPE", "2"}},
        {"SELECT (SELECT k FROM three ORDER BY k DESC LIMIT 1)", {"INT_TYPE", "2"}},
        {"SELECT count(*) FROM three WHERE k = (SELECT min(k) FROM three)", {"BIGINT_TYPE", "1"}},
        {"SELECT count(*) FROM three WHERE k IN (SELECT k FROM three)", {"BIGINT_TYPE", "3"}},
        {"SELECT count(*) FROM (SELECT k FROM three) s", {"BIGINT_TYPE", "3"}},
        {"SELECT count(*) FROM three t WHERE EXISTS (SELECT k FROM three u WHERE u.k = t.k)", {"BIGINT_TYPE", "3"}},
        {"SELECT t.k FROM three t WHERE (SELECT count(*) FROM three u WHERE u.k = t.k) > 1 LIMIT 1",
         {"INT_TYPE", "2"}},
    };
    for (const auto& [query, expected] : cases)
    {
        EXPECT_EQ(Ask(query), expected) << query;
    }
}

// Functions of Spark 3.5 with its values and types, NULL for a NULL
// argument.
TEST_F(SparkRulesTest, SparksFunctionsAnswerWithSparksValuesAndTypes)
{
    Statement("SET spark.sql.session.timeZone=America/New_York");
    Statement("CREATE TABLE figures (m DECIMAL(12,3), x DOUBLE); INSERT INTO figures VALUES (-1234567.125, 0.125)");
    const std::pair<const char*, Answer> cases[] = {
        {"weekday(DATE '2024-01-15')", {"INT_TYPE", "0"}},
        {"weekday('2024-01-21')", {"INT_TYPE", "6"}},
        {"weekday(TIMESTAMP '2024-01-17 23:30:00')", {"INT_TYPE", "2"}},
        {"weekday('no date')", {"INT_TYPE", "NULL"}},
        {"make_timestamp(2014, 12, 28, 6, 30, 45.887)", {"TIMESTAMP_TYPE", "2014-12-28 06:30:45.887"}},
        {"make_timestamp(2019, 6, 30, 23, 59, 60)", {"TIMESTAMP_TYPE", "2019-07-01 00:00:00"}},
        {"make_timestamp(2019, 6, 30, 23, 59, 60.5)", {"TIMESTAMP_TYPE", "NULL"}},
        {"make_timestamp(2019, 13, 1, 10, 11, 12)", {"TIMESTAMP_TYPE", "NULL"}},
        {"make_timestamp(2019, 2, 29, 10, 11, 12)", {"TIMESTAMP_TYPE", "NULL"}},
        {"make_timestamp(2014, 12, 28, 6, 30, 45, 'UTC')", {"TIMESTAMP_TYPE", "2014-12-28 01:30:45"}},
        {"make_timestamp(2014, 12, 28, 6, 30, 45, 'Mars/Olympus')", {"TIMESTAMP_TYPE", "NULL"}},
        {"make_timestamp(NULL, 12, 28, 6, 30, 45)", {"TIMESTAMP_TYPE", "NULL"}},
        {"format_number(12332.123456, 4)", {"STRING_TYPE", "12,332.1235"}},
        {"format_number(1234567, 0)", {"STRING_TYPE", "1,234,567"}},
        {"format_number(0.125, 2)", {"STRING_TYPE", "0.12"}},
        {"format_number(CAST(0.125 AS DOUBLE), 2)", {"STRING_TYPE", "0.12"}},
        {"format_number(CAST(1.015 AS DOUBLE), 2)", {"STRING_TYPE", "1.01"}},
        {"format_number(-999.995, 2)", {"STRING_TYPE", "-1,000.00"}},
        {"format_number(-0.4, 0)", {"STRING_TYPE", "-0"}},
        {"format_number(m, 2) FROM figures", {"STRING_TYPE", "-1,234,567.12"}},
        {"format_number(x, 1) FROM figures", {"STRING_TYPE", "0.1"}},
        {"format_number(5, -1)", {"STRING_TYPE", "NULL"}},
        {"format_number(NULL, 2)", {"STRING_TYPE", "NULL"}},
        {"split_part('11.12.13', '.', 3)", {"STRING_TYPE", "13"}},
        {"split_part('11.12.13', '.', -1)", {"STRING_TYPE", "13"}},
        {"split_part('11.12.13', '.', 4)", {"STRING_TYPE", ""}},
        {"split_part('11..13', '.', 2)", {"STRING_TYPE", ""}},
        {"split_part('a::b::c', '::', 2)", {"STRING_TYPE", "b"}},
        {"split_part('abc', '', 1)", {"STRING_TYPE", "abc"}},
        {"split_part('abc', '', 2)", {"STRING_TYPE", ""}},
        {"split_part(NULL, '.', 1)", {"STRING_TYPE", "NULL"}},
        {"split_part('11.12.13', '.', 0)",
         {"refused 22003", "[INVALID_INDEX_OF_ZERO] The index 0 is invalid. An index shall be either < 0 or > 0 "
                           "(the first element has index 1)."}},
        {"btrim('    SparkSQL   ')", {"STRING_TYPE", "SparkSQL"}},
        {"btrim('SSparkSQLS', 'SL')", {"STRING_TYPE", "parkSQ"}},
        {"btrim('\t x \t')", {"STRING_TYPE", "\t x \t"}},
        {"btrim('\xC3\xA9h\xC3\xA9', '\xC3\xA9')", {"STRING_TYPE", "h"}},
        {"btrim(NULL)", {"STRING_TYPE", "NULL"}},
        {"from_unixtime(0, 'yyyy-MM-dd HH:mm:ss')", {"STRING_TYPE", "1969-12-31 19:00:00"}},
        {"from_unixtime(1704067200, 'dd/MM/yyyy HH:mm XXX')", {"STRING_TYPE", "31/12/2023 19:00 -05:00"}},
        {"from_unixtime(1704067200)", {"STRING_TYPE", "2023-12-31 19:00:00"}},
        {"from_unixtime(NULL, 'yyyy')", {"STRING_TYPE", "NULL"}},
    };
    for (const auto& [expression, expected] : cases)
    {
        EXPECT_EQ(Ask(std::string("SELECT ") + expression), expected) << expression;
    }
}

// CloseSession of a session the server no longer holds answers in
// SessionManager.closeSession's words; a failed catalog operation of
// Spark's own reads "Error operating <type> ..." without a SQLSTATE.
TEST_F(SparkRulesTest, ClosedSessionsAndFailedCatalogCallsAnswerInSparksWords)
{
    hive::TCloseSessionReq close;
    close.sessionHandle = Client().Session();
    hive::TCloseSessionResp closed;
    Client().client.CloseSession(closed, close);
    ASSERT_EQ(closed.status.statusCode, hive::TStatusCode::SUCCESS_STATUS);
    Client().client.CloseSession(closed, close);
    EXPECT_EQ(closed.status.statusCode, hive::TStatusCode::ERROR_STATUS);
    EXPECT_EQ(closed.status.errorMessage, "Session does not exist!");
    close.sessionHandle.sessionId.guid = std::string(16, 'x');
    Client().client.CloseSession(closed, close);
    EXPECT_EQ(closed.status.errorMessage, "Session does not exist!");

    // A view whose table is gone cannot tell its columns.
    Statement("CREATE TABLE gone (a INT); CREATE VIEW broken AS SELECT a FROM gone; DROP TABLE gone");
    hive::TGetColumnsReq request;
    request.sessionHandle = Session();
    request.__set_tableName("broken");
    hive::TGetColumnsResp reply;
    Client().client.GetColumns(reply, request);
    EXPECT_EQ(reply.status.statusCode, hive::TStatusCode::ERROR_STATUS);
    EXPECT_EQ(reply.status.errorMessage.rfind("Error operating GET_COLUMNS [TABLE_OR_VIEW_NOT_FOUND] ", 0), 0u)
        << reply.status.errorMessage;
    EXPECT_FALSE(reply.status.__isset.sqlState);
}

} // namespace
} // namespace FerrowTestServerTesting
