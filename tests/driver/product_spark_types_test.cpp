// Integer arithmetic as Spark 3.5 types and computes it (ANSI mode off, its
// default), through unixODBC and the product library against the test
// server in this process, on both roads: the server road (a query of a
// server table, described at SQLPrepare by the server's LIMIT 0 form or the
// driver's typing of markers) and the engine road (the same query joined
// with the driver-side system table, which the driver's own engine runs).
// Each expression is described at SQLPrepare as SQLExecute returns it, with
// Spark's value: the wider operand's type, wrapping within it; unary minus
// keeps its operand's type; an integer literal is an INT; text in
// arithmetic is a DOUBLE; text compared with a number takes the number's
// type. The expected answers are written from Spark's documented rules.
#include "unixodbc_testing.h"

#include <TestServer/HS2Server.h>
#include <TestServer/ServerOptions.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace FerrowTest;
using FerrowTestServer::HS2Server;

namespace {

FerrowTestServer::ServerOptions WithOneSystemRow()
{
    FerrowTestServer::ServerOptions options;
    options.setRows.emplace_back("ferrow.types.one", "1");
    return options;
}

// What the one-column query answers: its type at SQLPrepare, its type
// after SQLExecute and its one value as text, or the SQLSTATE it failed
// with. A marker, if any, is bound the INT in_marker.
struct Answer
{
    SQLSMALLINT prepared = 0;
    SQLSMALLINT executed = 0;
    std::string value;

    bool operator==(const Answer& in_other) const
    {
        return prepared == in_other.prepared && executed == in_other.executed && value == in_other.value;
    }
};


class ProductSparkTypesTest : public UnixODBCTest
{
protected:
    ProductSparkTypesTest() : m_server(new HS2Server(WithOneSystemRow())), m_port(m_server->Start())
    {
        std::signal(SIGPIPE, SIG_IGN);
    }

    std::vector<DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Product", FERROW_PRODUCT_DRIVER_LIBRARY, "tavro.ferrowodbc.ini", "TAVROFERROWINI"}};
    }

    void SetUp() override
    {
        UnixODBCTest::SetUp();
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection));
        const std::string text = "DRIVER={Ferrow Product};Host=127.0.0.1;Port=" + std::to_string(m_port) +
                                 ";AuthMech=0;ThriftTransport=0";
        ASSERT_TRUE(SQL_SUCCEEDED(
            SQLDriverConnect(m_connection, nullptr, Text(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            << DiagnosticOf(SQL_HANDLE_DBC, m_connection).m_message;
        ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
        Run("CREATE TABLE limits (ti TINYINT, si SMALLINT, i INT, b BIGINT, s STRING)");
        Run("INSERT INTO limits VALUES (-128, 32767, 2147483647, 9223372036854775807, '1.5')");
    }

    void Run(const std::string& in_text)
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, Text(in_text), SQL_NTS)))
            << in_text << ": " << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }

    SQLSMALLINT DescribedType()
    {
        SQLCHAR name[128] = {};
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        EXPECT_EQ(SQL_SUCCESS,
                  SQLDescribeCol(m_statement, 1, name, sizeof(name), &length, &type, &size, &digits, &nullable));
        return type;
    }

    Answer Ask(const std::string& in_query, std::optional<SQLINTEGER> in_marker = std::nullopt)
    {
        Answer answer;
        if (!SQL_SUCCEEDED(SQLPrepare(m_statement, Text(in_query), SQL_NTS)))
        {
            answer.value = "prepare " + StateOf(SQL_HANDLE_STMT, m_statement);
            return answer;
        }
        answer.prepared = DescribedType();
        SQLINTEGER marker = in_marker.value_or(0);
        if (in_marker)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0,
                                                    &marker, 0, nullptr));
        }
        if (!SQL_SUCCEEDED(SQLExecute(m_statement)))
        {
            answer.value = "execute " + StateOf(SQL_HANDLE_STMT, m_statement);
        }
        else
        {
            answer.executed = DescribedType();
            const std::vector<std::string> rows = ResultRows(m_statement);
            answer.value = rows.size() == 1 ? rows[0] : "rows " + ::testing::PrintToString(rows);
            if (rows.empty())
            {
                answer.value += " " + StateOf(SQL_HANDLE_STMT, m_statement);
            }
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        return answer;
    }

    std::unique_ptr<HS2Server> m_server;
    int m_port;
};

std::ostream& operator<<(std::ostream& io_stream, const Answer& in_answer)
{
    return io_stream << "{prepared " << in_answer.prepared << ", executed " << in_answer.executed << ", "
                     << in_answer.value << "}";
}

// The two roads of one select list over the table.
std::vector<std::pair<std::string, std::string>> Roads(const std::string& in_items)
{
    return {
        {"server", "SELECT " + in_items + " FROM limits"},
        {"engine", "SELECT " + in_items +
                       " FROM limits l, SPARK.spark_system.spark_system s WHERE s.envkey = 'ferrow.types.one'"},
    };
}

// The engine road describes every expression as Spark types it, but keeps
// the engine's rule for a result its type cannot hold: 22003 where Spark
// wraps.
TEST_F(ProductSparkTypesTest, IntegerArithmeticIsDescribedAndComputedAsSparkOnBothRoads)
{
    constexpr const char* OVERFLOW = "<error 22003>";
    struct Case
    {
        const char* expression;
        SQLSMALLINT type;
        const char* value;
        const char* engineValue; // where the engine road answers otherwise
        std::optional<SQLINTEGER> marker;
    };
    const Case cases[] = {
        {"-ti", SQL_TINYINT, "-128", OVERFLOW, std::nullopt},
        {"ti + ti", SQL_TINYINT, "0", OVERFLOW, std::nullopt},
        {"ti + 1", SQL_INTEGER, "-127", nullptr, std::nullopt},
        {"ti - 1", SQL_INTEGER, "-129", nullptr, std::nullopt},
        {"si + si", SQL_SMALLINT, "-2", OVERFLOW, std::nullopt},
        {"-si", SQL_SMALLINT, "-32767", nullptr, std::nullopt},
        {"si - ti", SQL_SMALLINT, "-32641", OVERFLOW, std::nullopt},
        {"i + 1", SQL_INTEGER, "-2147483648", OVERFLOW, std::nullopt},
        {"i * 2", SQL_INTEGER, "-2", OVERFLOW, std::nullopt},
        {"i - 1", SQL_INTEGER, "2147483646", nullptr, std::nullopt},
        {"2147483647 + 1", SQL_INTEGER, "-2147483648", OVERFLOW, std::nullopt},
        {"2147483648 + 1", SQL_BIGINT, "2147483649", nullptr, std::nullopt},
        {"b + 1", SQL_BIGINT, "-9223372036854775808", OVERFLOW, std::nullopt},
        {"CAST(9223372036854775807 AS BIGINT) + 1", SQL_BIGINT, "-9223372036854775808", OVERFLOW, std::nullopt},
        {"i + b", SQL_BIGINT, "-9223372034707292162", OVERFLOW, std::nullopt},
        {"b - i", SQL_BIGINT, "9223372034707292160", nullptr, std::nullopt},
        {"'1' + 1", SQL_DOUBLE, "2", nullptr, std::nullopt},
        {"s * 2", SQL_DOUBLE, "3", nullptr, std::nullopt},
        // A marker is bound an INT, which it stays beside a narrower column.
        {"ti + ?", SQL_INTEGER, "-127", nullptr, 1},
        {"si - ?", SQL_INTEGER, "32766", nullptr, 1},
        {"i + ?", SQL_INTEGER, "-2147483648", OVERFLOW, 1},
        {"i * ?", SQL_INTEGER, "-2", OVERFLOW, 2},
        {"i - ?", SQL_INTEGER, "2147483646", nullptr, 1},
    };
    for (const Case& one : cases)
    {
        for (const auto& [road, query] : Roads(one.expression))
        {
            const bool engine = road == "engine" && one.engineValue != nullptr;
            const Answer expected{one.type, one.type, engine ? one.engineValue : one.value};
            EXPECT_EQ(expected, Ask(query, one.marker)) << road << ": " << query;
        }
    }
}

// Text compared with a number is read as the number's type: '1.5' beside
// an INT is the INT 1.
TEST_F(ProductSparkTypesTest, TextComparedWithANumberTakesTheNumbersTypeOnBothRoads)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1 = '1.5'", "1"},
        {"i = '2147483647.9'", "1"},
        {"s = 1", "1"},
        {"s = '1.50'", "0"},
    };
    for (const auto& [condition, count] : cases)
    {
        for (const auto& [road, query] : Roads("COUNT(*)"))
        {
            const std::string filtered = query + (road == "server" ? " WHERE " : " AND ") + condition;
            const Answer expected{SQL_BIGINT, SQL_BIGINT, count};
            EXPECT_EQ(expected, Ask(filtered)) << road << ": " << filtered;
        }
    }
}

// Unary minus keeps its operand's description whole, not its type alone:
// -ti is a TINYINT of size 3 as ti is, at SQLPrepare and after SQLExecute,
// on both roads.
TEST_F(ProductSparkTypesTest, AMinusIsDescribedAsTheColumnItNegates)
{
    // Type, column size, decimal digits and display size of a column.
    const auto describe = [this](SQLUSMALLINT in_column) {
        SQLCHAR name[128] = {};
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        SQLLEN display = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLDescribeCol(m_statement, in_column, name, sizeof(name), &length, &type, &size,
                                              &digits, &nullable));
        EXPECT_EQ(SQL_SUCCESS,
                  SQLColAttribute(m_statement, in_column, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display));
        return std::to_string(type) + "(" + std::to_string(size) + "," + std::to_string(digits) + ") display " +
               std::to_string(display);
    };
    for (const char* column : {"ti", "si", "i", "b"})
    {
        for (const auto& [road, query] : Roads(std::string(column) + ", -" + column))
        {
            SCOPED_TRACE(road + ": " + query);
            ASSERT_TRUE(SQL_SUCCEEDED(SQLPrepare(m_statement, Text(query), SQL_NTS)))
                << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
            EXPECT_EQ(describe(1), describe(2)) << "prepared";
            ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement)))
                << DiagnosticOf(SQL_HANDLE_STMT, m_statement).m_message;
            EXPECT_EQ(describe(1), describe(2)) << "executed";
            SQLFreeStmt(m_statement, SQL_CLOSE);
        }
    }
}

} // namespace
