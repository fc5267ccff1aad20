// Expressions that give one of their typed values (COALESCE and its forms,
// CASE, GREATEST, a CAST): the type the server describes and the values it
// sends, for the query run, for its LIMIT 0 form (how the driver describes
// a prepared query) and read through a derived table (how the driver's own
// road writes a query).
#include "hs2_client_testing.h"

#include <string>
#include <vector>

namespace FerrowTestServerTesting {
namespace {

using FerrowTestServer::HS2Server;
using FerrowTestServer::ServerOptions;

// A column's type as "DECIMAL_TYPE(12,2)", "DATE_TYPE".
std::string TypeText(const hive::TColumnDesc& column)
{
    const hive::TTypeEntry& top = column.typeDesc.types.at(0);
    if (top.__isset.arrayEntry || top.__isset.mapEntry)
    {
        return top.__isset.arrayEntry ? "ARRAY_TYPE" : "MAP_TYPE";
    }
    const hive::TPrimitiveTypeEntry& entry = top.primitiveEntry;
    std::string text = hive::_TTypeId_VALUES_TO_NAMES.at(entry.type);
    if (entry.type == hive::TTypeId::DECIMAL_TYPE)
    {
        const auto& qualifiers = entry.typeQualifiers.qualifiers;
        text += "(" + std::to_string(qualifiers.at("precision").i32Value) + "," +
                std::to_string(qualifiers.at("scale").i32Value) + ")";
    }
    return text;
}

class TypedExpressionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = std::make_unique<HS2Server>(ServerOptions());
        m_connection = std::make_unique<Connection>(m_server->Start());
        m_session = m_connection->Session();
        m_connection->Run(m_session, "CREATE TABLE typed (k INT, d DATE, t TIMESTAMP, i INT, b BIGINT, x DOUBLE, "
                                     "m DECIMAL(5,2), s STRING)");
        m_connection->Run(m_session, "INSERT INTO typed VALUES (1, '2024-02-29', '2024-01-05 10:30:15.5', 1, 2, 1.5, "
                                     "12.25, 'abc'), (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    }

    // The one column's type and its values, row by row.
    std::pair<std::string, std::vector<std::string>> Run(const std::string& statement)
    {
        const hive::TOperationHandle op = m_connection->Run(m_session, statement);
        const hive::TTableSchema schema = m_connection->Metadata(op);
        EXPECT_EQ(schema.columns.size(), 1u) << statement;
        return {TypeText(schema.columns.at(0)), ColumnTexts(m_connection->Fetch(op, 10).results, 0)};
    }

    // Runs a statement that gives no result the test reads.
    void Statement(const std::string& statement) { m_connection->Run(m_session, statement); }

    // The SQLSTATE the server refuses the statement with.
    std::string RefusalState(const std::string& statement)
    {
        const hive::TExecuteStatementResp reply = m_connection->Execute(m_session, statement);
        EXPECT_EQ(reply.status.statusCode, hive::TStatusCode::ERROR_STATUS) << statement;
        return reply.status.sqlState;
    }

    // The one column's name, its type and its first value.
    std::vector<std::string> NamedRun(const std::string& statement)
    {
        const hive::TOperationHandle op = m_connection->Run(m_session, statement);
        const hive::TTableSchema schema = m_connection->Metadata(op);
        EXPECT_EQ(schema.columns.size(), 1u) << statement;
        const std::vector<std::string> values = ColumnTexts(m_connection->Fetch(op, 10).results, 0);
        return {schema.columns.at(0).columnName, TypeText(schema.columns.at(0)), values.empty() ? "" : values[0]};
    }

private:
    std::unique_ptr<HS2Server> m_server;
    std::unique_ptr<Connection> m_connection;
    hive::TSessionHandle m_session;
};

TEST_F(TypedExpressionsTest, ChoicesOfTypedValuesHaveTheTypeSparkWidensThemTo)
{
    struct Case
    {
        const char* expression;
        const char* type;
        std::vector<std::string> values; // of the row with values, then of the row of NULLs
    };
    const Case cases[] = {
        // One type: kept.
        {"COALESCE(d, DATE '2000-01-01')", "DATE_TYPE", {"2024-02-29", "2000-01-01"}},
        {"CASE WHEN d IS NULL THEN DATE '2000-01-01' ELSE d END", "DATE_TYPE", {"2024-02-29", "2000-01-01"}},
        {"GREATEST(t, TIMESTAMP '2020-01-01 00:00:00')",
         "TIMESTAMP_TYPE",
         {"2024-01-05 10:30:15.5", "2020-01-01 00:00:00"}},
        {"COALESCE(t, CAST('2000-01-01 12:00:00' AS TIMESTAMP))",
         "TIMESTAMP_TYPE",
         {"2024-01-05 10:30:15.5", "2000-01-01 12:00:00"}},
        // A NULL takes the type beside it.
        {"COALESCE(NULL, d, NULL)", "DATE_TYPE", {"2024-02-29", "NULL"}},
        {"CASE WHEN k = 1 THEN NULL ELSE CAST('2024-03-01' AS DATE) END", "DATE_TYPE", {"NULL", "2024-03-01"}},
        // DATE with TIMESTAMP: a TIMESTAMP, the date at midnight.
        {"IFNULL(t, d)", "TIMESTAMP_TYPE", {"2024-01-05 10:30:15.5", "NULL"}},
        {"NVL(d, TIMESTAMP '2000-01-01 12:00:00')", "TIMESTAMP_TYPE", {"2024-02-29 00:00:00", "2000-01-01 12:00:00"}},
        {"COALESCE(COALESCE(d, DATE '2000-01-01'), t)",
         "TIMESTAMP_TYPE",
         {"2024-02-29 00:00:00", "2000-01-01 00:00:00"}},
        // Numbers widen to the wider number.
        {"COALESCE(i, b)", "BIGINT_TYPE", {"1", "NULL"}},
        {"COALESCE(i, x)", "DOUBLE_TYPE", {"1.000000", "NULL"}},
        {"COALESCE(m, x)", "DOUBLE_TYPE", {"12.250000", "NULL"}},
        {"COALESCE(m, i)", "DECIMAL_TYPE(12,2)", {"12.25", "NULL"}},
        {"COALESCE(m, 0)", "DECIMAL_TYPE(12,2)", {"12.25", "0.00"}},
        {"CASE WHEN k = 1 THEN i ELSE 2.5 END", "DECIMAL_TYPE(11,1)", {"1.0", "2.5"}},
        {"ABS(m)", "DECIMAL_TYPE(5,2)", {"12.25", "NULL"}},
        // Beside text, text.
        {"COALESCE(d, 'none')", "STRING_TYPE", {"2024-02-29", "none"}},
        {"COALESCE(s, i)", "STRING_TYPE", {"abc", "NULL"}},
        // A CAST has its target's type.
        {"CAST(i AS BIGINT)", "BIGINT_TYPE", {"1", "NULL"}},
        {"CAST(d AS TIMESTAMP)", "TIMESTAMP_TYPE", {"2024-02-29 00:00:00", "NULL"}},
    };
    for (const Case& one : cases)
    {
        const std::string query = std::string("SELECT ") + one.expression + " AS c FROM typed ORDER BY k";
        const auto run = Run(query);
        EXPECT_EQ(run.first, one.type) << query;
        EXPECT_EQ(run.second, one.values) << query;
        EXPECT_EQ(Run("SELECT * FROM (" + query + ") LIMIT_ZERO LIMIT 0").first, one.type) << query;
        const auto derived = Run("SELECT x.c AS e FROM (" + query + ") x");
        EXPECT_EQ(derived.first, one.type) << query;
        EXPECT_EQ(derived.second, one.values) << query;
    }
}

} // namespace
} // namespace FerrowTestServerTesting

namespace FerrowTestServerTesting {
namespace {

// Spark's own forms answer with Spark's value, type and column name: no
// function or rewrite of the server's shows in a name.
TEST_F(TypedExpressionsTest, SparksFormsAnswerWithSparksValuesTypesAndNames)
{
    struct Case
    {
        const char* expression;
        std::vector<std::string> answer; // name, type, value
    };
    const Case cases[] = {
        {"CAST(TRUE AS STRING)", {"CAST(TRUE AS STRING)", "STRING_TYPE", "true"}},
        {"CAST(k = 2 OR FALSE AS STRING)", {"CAST(k = 2 OR FALSE AS STRING)", "STRING_TYPE", "0"}},
        {"CAST(12.5 AS NUMERIC)", {"CAST(12.5 AS DECIMAL(10,0))", "DECIMAL_TYPE(10,0)", "13"}},
        {"CAST(-12.5 AS DECIMAL)", {"CAST(-12.5 AS DECIMAL(10,0))", "DECIMAL_TYPE(10,0)", "-13"}},
        {"CAST(1.5 AS STRING)", {"CAST(1.5 AS STRING)", "STRING_TYPE", "1.5"}},
        {"5 / 2", {"5 / 2", "DOUBLE_TYPE", "2.500000"}},
        {"upper(CAST(m / 2 AS STRING))", {"upper(CAST(m / 2 AS STRING))", "STRING_TYPE", "6.125000"}},
        {"INTERVAL 1 HOUR", {"INTERVAL '01' HOUR", "INTERVAL_DAY_TIME_TYPE", "0 01:00:00.000000000"}},
        {"INTERVAL -90 MINUTES", {"INTERVAL '-90' MINUTE", "INTERVAL_DAY_TIME_TYPE", "-0 01:30:00.000000000"}},
        {"INTERVAL 2 WEEKS", {"INTERVAL '14' DAY", "INTERVAL_DAY_TIME_TYPE", "14 00:00:00.000000000"}},
        {"INTERVAL 3 YEARS", {"INTERVAL '3' YEAR", "INTERVAL_YEAR_MONTH_TYPE", "3-0"}},
        {"t + INTERVAL 1 HOUR", {"t + INTERVAL '01' HOUR", "TIMESTAMP_TYPE", "2024-01-05 11:30:15.5"}},
        {"date_format(t, 'HH:mm XXX|xx|ZZZZ|O')", {"date_format(t, 'HH:mm XXX|xx|ZZZZ|O')", "STRING_TYPE",
                                                   "10:30 Z|+0000|GMT|GMT"}},
        {"typeof(1)", {"typeof(1)", "STRING_TYPE", "int"}},
        {"typeof(1.5)", {"typeof(1.5)", "STRING_TYPE", "decimal(2,1)"}},
        {"typeof(10000000000)", {"typeof(10000000000)", "STRING_TYPE", "bigint"}},
        {"typeof(m * 2)", {"typeof(m * 2)", "STRING_TYPE", "decimal(7,2)"}},
        {"typeof(s)", {"typeof(s)", "STRING_TYPE", "string"}},
        {"typeof(TRUE)", {"typeof(TRUE)", "STRING_TYPE", "boolean"}},
        {"typeof(INTERVAL 1 HOUR)", {"typeof(INTERVAL '01' HOUR)", "STRING_TYPE", "interval hour"}},
        {"typeof(array(1, 2))", {"typeof(array(1, 2))", "STRING_TYPE", "array<int>"}},
        {"array(1, 2)", {"array(1, 2)", "ARRAY_TYPE", "[1,2]"}},
        {"array(1.5, i)", {"array(1.5, i)", "ARRAY_TYPE", "[1.5,1.0]"}},
        {"array(s, NULL)", {"array(s, NULL)", "ARRAY_TYPE", "[\"abc\",null]"}},
        {"array(array(1), array(2, 3))", {"array(array(1), array(2, 3))", "ARRAY_TYPE", "[[1],[2,3]]"}},
        {"map('b', 2, 'a', 1)", {"map('b', 2, 'a', 1)", "MAP_TYPE", "{\"a\":1,\"b\":2}"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NamedRun(std::string("SELECT ") + c.expression + " FROM typed WHERE k = 1"), c.answer)
            << c.expression;
    }
}

// Spark refuses map(...) of an odd number of arguments before it runs, a
// NULL key and a key given twice when it meets them.
TEST_F(TypedExpressionsTest, MapsRefuseWhatSparkRefuses)
{
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT map('a') FROM typed WHERE k = 0", "42605"},
        {"SELECT map(NULL, 1)", "2200E"},
        {"SELECT map('a', 1, 'a', 2)", "23505"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(RefusalState(c.first), c.second) << c.first;
    }
}

} // namespace
} // namespace FerrowTestServerTesting

namespace FerrowTestServerTesting {
namespace {

// Integer arithmetic as Spark 3.5 types and computes it with ANSI mode off
// (its default): the wider operand's type, wrapping within it; unary minus
// keeps its operand's type; a text operand makes arithmetic DOUBLE; text
// compared with a number is cast to the number's type; a BIGINT SUM wraps.
// The expected answers are Spark's, for the query run, its LIMIT 0 form and
// a derived table of it.
TEST_F(TypedExpressionsTest, IntegerArithmeticKeepsTheWiderTypeAndWraps)
{
    Statement("CREATE TABLE limits (ti TINYINT, si SMALLINT, i INT, b BIGINT, s STRING)");
    Statement("INSERT INTO limits VALUES (-128, 32767, 2147483647, 9223372036854775807, '1.5')");
    struct Case
    {
        const char* expression;
        const char* type;
        const char* value;
    };
    const Case cases[] = {
        {"-ti", "TINYINT_TYPE", "-128"},
        {"ti + ti", "TINYINT_TYPE", "0"},
        {"ti - 1", "INT_TYPE", "-129"},
        {"si + si", "SMALLINT_TYPE", "-2"},
        {"-si", "SMALLINT_TYPE", "-32767"},
        {"si * ti", "SMALLINT_TYPE", "128"},
        {"i + 1", "INT_TYPE", "-2147483648"},
        {"i * 2", "INT_TYPE", "-2"},
        {"2147483647 + 1", "INT_TYPE", "-2147483648"},
        {"i % 10", "INT_TYPE", "7"},
        {"i + b", "BIGINT_TYPE", "-9223372034707292162"},
        {"b + 1", "BIGINT_TYPE", "-9223372036854775808"},
        {"CAST(9223372036854775807 AS BIGINT) + 1", "BIGINT_TYPE", "-9223372036854775808"},
        {"10000000000 * 2", "BIGINT_TYPE", "20000000000"},
        {"i / 2", "DOUBLE_TYPE", "1073741823.500000"},
        {"'1' + 1", "DOUBLE_TYPE", "2.000000"},
        {"s + i", "DOUBLE_TYPE", "2147483648.500000"},
        {"'x' + 1", "DOUBLE_TYPE", "NULL"},
        {"typeof(ti + ti)", "STRING_TYPE", "tinyint"},
        {"typeof(i + 1)", "STRING_TYPE", "int"},
    };
    for (const Case& one : cases)
    {
        const std::string query = std::string("SELECT ") + one.expression + " AS c FROM limits";
        const std::vector<std::string> values{one.value};
        EXPECT_EQ(Run(query), std::make_pair(std::string(one.type), values)) << query;
        EXPECT_EQ(Run("SELECT * FROM (" + query + ") LIMIT_ZERO LIMIT 0").first, one.type) << query;
        EXPECT_EQ(Run("SELECT x.c AS e FROM (" + query + ") x"), std::make_pair(std::string(one.type), values))
            << query;
    }
    // Text beside a number is read as the number's type: '1.5' as the INT 1.
    const std::pair<const char*, const char*> comparisons[] = {
        {"1 = '1.5'", "1"}, {"'1.5' = 1", "1"}, {"i = '2147483647.9'", "1"}, {"ti < '-127.5'", "1"},
        {"1.5 = '1.5'", "1"}, {"s = 1", "1"}, {"s = 1.5", "1"}, {"s = '1.50'", "0"},
    };
    for (const auto& [condition, count] : comparisons)
    {
        const std::string query = std::string("SELECT COUNT(*) FROM limits WHERE ") + condition;
        EXPECT_EQ(Run(query).second, std::vector<std::string>{count}) << query;
    }
    Statement("CREATE TABLE sums (b BIGINT)");
    Statement("INSERT INTO sums VALUES (9223372036854775807), (1)");
    EXPECT_EQ(Run("SELECT SUM(b) FROM sums"),
              std::make_pair(std::string("BIGINT_TYPE"), std::vector<std::string>{"-9223372036854775808"}));
}

} // namespace
} // namespace FerrowTestServerTesting
