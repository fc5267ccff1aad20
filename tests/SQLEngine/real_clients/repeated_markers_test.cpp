// Markers inside forms the engine rewrites with a repeated operand (COALESCE,
// NULLIF, BETWEEN), through unixODBC on the test driver library whose
// statements the engine's own executor runs: each marker written once is
// counted once (SQLNumParams, SQLDescribeParam), and the application binds
// the markers it wrote, every copy of an operand reading the bound value.
#include "unixodbc_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

using FerrowTest::ResultRows;
using FerrowTest::Text;

namespace {

const std::string PEOPLE = "SPARK.\"default\".people";

using Value = std::optional<std::string>;

struct MarkerCase
{
    std::string m_query;
    std::vector<Value> m_values; // one per marker written, nullopt binds NULL
    std::vector<std::string> m_rows;
};

class RepeatedMarkersTest : public FerrowTest::UnixODBCTest
{
protected:
    std::vector<FerrowTest::DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Test", FERROW_ENGINE_DRIVER_LIBRARY, "tavro.ini", "TAVROINI"}};
    }

    std::string State() { return FerrowTest::StateOf(SQL_HANDLE_STMT, m_statement); }

    // Prepares the case, checks the count and the description of each marker
    // written (and that none follows), binds the values and runs it.
    std::vector<std::string> Run(const MarkerCase& in_case)
    {
        EXPECT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, Text(in_case.m_query), SQL_NTS)) << State();
        SQLSMALLINT count = -1;
        EXPECT_EQ(SQL_SUCCESS, SQLNumParams(m_statement, &count)) << State();
        EXPECT_EQ(static_cast<SQLSMALLINT>(in_case.m_values.size()), count);
        const SQLUSMALLINT written = static_cast<SQLUSMALLINT>(in_case.m_values.size());
        for (SQLUSMALLINT number = 1; number <= written + 1; ++number)
        {
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            const SQLRETURN described = SQLDescribeParam(m_statement, number, &type, &size, &digits, &nullable);
            EXPECT_EQ(number <= written, SQL_SUCCEEDED(described)) << "marker " << number << ": " << State();
        }
        std::vector<std::string> buffers;
        std::vector<SQLLEN> indicators(in_case.m_values.size());
        buffers.reserve(in_case.m_values.size());
        for (size_t index = 0; index < in_case.m_values.size(); ++index)
        {
            const Value& value = in_case.m_values[index];
            buffers.push_back(value.value_or(std::string()));
            indicators[index] = value ? SQL_NTS : SQL_NULL_DATA;
            EXPECT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, static_cast<SQLUSMALLINT>(index + 1),
                                                    SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0,
                                                    &buffers.back()[0], 0, &indicators[index]))
                << State();
        }
        const SQLRETURN executed = SQLExecute(m_statement);
        std::vector<std::string> rows;
        if (SQL_SUCCEEDED(executed))
        {
            rows = ResultRows(m_statement);
        }
        else
        {
            const FerrowTest::Diagnostic error = FerrowTest::DiagnosticOf(SQL_HANDLE_STMT, m_statement);
            rows = {"<error " + error.m_state + " " + error.m_message + ">"};
        }
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        return rows;
    }
};

TEST_F(RepeatedMarkersTest, EachMarkerWrittenIsCountedAndBoundOnce)
{
    ConnectToSample();
    const std::vector<MarkerCase> cases = {
        {"SELECT COALESCE(?, 'dflt')", {"given"}, {"given"}},
        {"SELECT COALESCE(?, 'dflt')", {std::nullopt}, {"dflt"}},
        {"SELECT COALESCE(?, ?, 'x')", {std::nullopt, "second"}, {"second"}},
        {"SELECT NULLIF(?, 'a')", {"a"}, {"<null>"}},
        {"SELECT NULLIF(?, 'a')", {"b"}, {"b"}},
        {"SELECT NULLIF('b', ?)", {"b"}, {"<null>"}},
        {"SELECT COALESCE(NULLIF(?, 'skip'), 'none'), NULLIF(COALESCE(?, 'x'), 'x')", {"skip", "y"},
         {"none|y"}},
        // The optional filter: a NULL leaves the column compared to itself.
        {"SELECT name FROM " + PEOPLE + " WHERE name = COALESCE(?, name)", {"Ada"}, {"Ada"}},
        {"SELECT name FROM " + PEOPLE + " WHERE name = COALESCE(?, name)", {std::nullopt}, {"Ada", "Grace"}},
        {"SELECT name FROM " + PEOPLE + " WHERE 'Grace' = NULLIF(?, 'none') AND name BETWEEN ? AND 'H'",
         {"Grace", "B"}, {"Grace"}},
        {"SELECT CASE WHEN ? BETWEEN 'a' AND 'c' THEN 'in' ELSE 'out' END", {"b"}, {"in"}},
        {"SELECT CASE WHEN ? NOT BETWEEN 'a' AND 'c' THEN 'out' ELSE 'in' END", {"d"}, {"out"}},
        {"SELECT COALESCE(?, name), name FROM " + PEOPLE + " WHERE name = COALESCE(?, 'Ada')",
         {std::nullopt, std::nullopt}, {"Ada|Ada"}},
    };
    for (const MarkerCase& markerCase : cases)
    {
        EXPECT_EQ(markerCase.m_rows, Run(markerCase)) << markerCase.m_query;
    }
}

} // namespace
