// INSERT, UPDATE and DELETE through unixODBC on the test driver library over
// the in-memory engine: the engine applies each to a writable table of the
// engine, SQLRowCount reports the rows each changed, and the table reads
// back as changed; a prepared INSERT runs again with each bound value.
#include "unixodbc_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <string>
#include <vector>

using FerrowTest::RowsOf;
using FerrowTest::Text;

namespace {

const std::string SCORES = "SPARK.\"default\".scores";

class DmlRoundTripTest : public FerrowTest::UnixODBCTest
{
protected:
    // Read when the driver library is loaded, at the first connection.
    DmlRoundTripTest() { setenv("FERROW_TEST_WRITABLE_TABLE", "1", 1); }
    ~DmlRoundTripTest() override { unsetenv("FERROW_TEST_WRITABLE_TABLE"); }

    std::vector<FerrowTest::DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Test", FERROW_ENGINE_DRIVER_LIBRARY, "tavro.ini", "TAVROINI"}};
    }

    std::string State() { return FerrowTest::StateOf(SQL_HANDLE_STMT, m_statement); }
};

TEST_F(DmlRoundTripTest, EachChangeReportsItsRowsAndTheTableReadsBackChanged)
{
    ConnectToSample();
    const std::vector<std::pair<std::string, std::vector<std::string>>> steps = {
        {"INSERT INTO " + SCORES + " VALUES (1, 'ada'), (2, 'grace'), (3, 'edsger')", {"count 3"}},
        {"UPDATE " + SCORES + " SET name = 'z' WHERE id >= 2", {"count 2"}},
        {"DELETE FROM " + SCORES + " WHERE id = 1", {"count 1"}},
        {"SELECT id, name FROM " + SCORES + " ORDER BY id", {"2|z", "3|z"}},
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ(step.second, RowsOf(m_statement, step.first)) << step.first;
    }
    // A searched change of no row is SQL_NO_DATA, its count 0.
    EXPECT_EQ(SQL_NO_DATA, SQLExecDirect(m_statement, Text("DELETE FROM " + SCORES + " WHERE id = 99"), SQL_NTS));
    SQLLEN none = -2;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &none));
    EXPECT_EQ(0, none);
    ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));

    // One prepared INSERT, executed once per bound value.
    ASSERT_EQ(SQL_SUCCESS,
              SQLPrepare(m_statement, Text("INSERT INTO " + SCORES + " (name, id) VALUES ('p', ?)"), SQL_NTS))
        << State();
    SQLINTEGER id = 0;
    ASSERT_EQ(SQL_SUCCESS,
              SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, nullptr))
        << State();
    for (const SQLINTEGER value : {10, 11, 12})
    {
        id = value;
        ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << value << ": " << State();
        SQLLEN count = -2;
        ASSERT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count)) << State();
        EXPECT_EQ(1, count) << value;
    }
    ASSERT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_RESET_PARAMS));
    EXPECT_EQ((std::vector<std::string>{"2|z", "3|z", "10|p", "11|p", "12|p"}),
              RowsOf(m_statement, "SELECT id, name FROM " + SCORES + " ORDER BY id"));
    EXPECT_EQ((std::vector<std::string>{"count 5"}), RowsOf(m_statement, "DELETE FROM " + SCORES));
}

} // namespace
