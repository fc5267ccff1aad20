// A GROUP BY and a DISTINCT ... ORDER BY prepared once through unixODBC on
// the test driver library over the in-memory engine, then executed three
// times with the cursor closed between: the engine materializes the same
// statement again at every SQLExecute and must read the same rows each time.
#include "unixodbc_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <string>
#include <vector>

using FerrowTest::ResultRows;
using FerrowTest::Text;

namespace {

class PreparedOrderingTest : public FerrowTest::UnixODBCTest
{
protected:
    std::vector<FerrowTest::DriverUnderTest> Drivers() const override
    {
        return {{"Ferrow Test", FERROW_ENGINE_DRIVER_LIBRARY, "tavro.ini", "TAVROINI"}};
    }

    std::string Stmt()
    {
        std::string text;
        for (SQLSMALLINT record = 1; record <= 3; ++record)
        {
            const FerrowTest::Diagnostic diagnostic = FerrowTest::DiagnosticOf(SQL_HANDLE_STMT, m_statement, record);
            text += diagnostic.m_state + " " + diagnostic.m_message + "; ";
        }
        return text;
    }
};

struct PreparedCase
{
    std::string m_sql;
    // In the order read when the query orders them, else sorted.
    std::vector<std::string> m_rows;
};

TEST_F(PreparedOrderingTest, APreparedGroupingReadsTheSameRowsAtEveryExecution)
{
    // The ids of people (1 and 2) and of the one order's person (1), typed:
    // the sample tables' own columns declare no length.
    const std::string ids = "(SELECT CAST(id AS INTEGER) AS x FROM SPARK.\"default\".people UNION ALL "
                            "SELECT CAST(person_id AS INTEGER) FROM SPARK.\"default\".orders) AS s";
    const std::vector<PreparedCase> cases = {
        {"SELECT x, COUNT(*) FROM " + ids + " GROUP BY x", {"1|2", "2|1"}},
        {"SELECT DISTINCT x FROM " + ids + " ORDER BY x DESC", {"2", "1"}},
    };
    ConnectToSample();
    for (const PreparedCase& c : cases)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, Text(c.m_sql), SQL_NTS)) << c.m_sql << ": " << Stmt();
        for (int execution = 0; execution < 3; ++execution)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << c.m_sql << " #" << execution << ": " << Stmt();
            std::vector<std::string> rows = ResultRows(m_statement);
            if (std::string::npos == c.m_sql.find("ORDER BY"))
            {
                std::sort(rows.begin(), rows.end());
            }
            EXPECT_EQ(c.m_rows, rows) << c.m_sql << " #" << execution;
            ASSERT_EQ(SQL_SUCCESS, SQLCloseCursor(m_statement)) << c.m_sql << ": " << Stmt();
        }
    }
}

} // namespace
