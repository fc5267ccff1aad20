// The sample table "numbers" through unixODBC in 100-row rowsets, from a
// data source whose results offer segments (SampleBulk=1: converted by the
// real bulk converter factory) and from one whose results do not: the same
// values, lengths, row statuses and counts.
#include "unixodbc_testing.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace {

using FerrowTest::StateOf;
using FerrowTest::Text;

constexpr SQLULEN ROWSET = 100;
constexpr SQLLEN LABEL_BYTES = 12;

struct Fetched
{
    std::vector<SQLINTEGER> m_numbers;
    std::vector<SQLLEN> m_numberLengths;
    std::vector<std::string> m_labels;
    std::vector<SQLLEN> m_labelLengths;
    std::vector<SQLUSMALLINT> m_statuses;
    std::vector<SQLRETURN> m_results;
};

class DriverManagerBulkTest : public FerrowTest::UnixODBCTest
{
protected:
    std::string DataSources() const override
    {
        return "[SampleBulkDSN]\nDriver=Ferrow Test\nSampleData=1\nSampleBulk=1\n\n";
    }

    Fetched FetchAll(const char* in_dataSource)
    {
        SQLHDBC connection = SQL_NULL_HDBC;
        SQLHSTMT statement = SQL_NULL_HSTMT;
        Fetched fetched;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection));
        EXPECT_EQ(SQL_SUCCESS, SQLConnect(connection, Text(in_dataSource), SQL_NTS, nullptr, 0, nullptr, 0))
            << StateOf(SQL_HANDLE_DBC, connection);
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement));
        std::vector<SQLINTEGER> numbers(ROWSET);
        std::vector<SQLLEN> numberLengths(ROWSET);
        std::vector<char> labels(ROWSET * LABEL_BYTES);
        std::vector<SQLLEN> labelLengths(ROWSET);
        std::vector<SQLUSMALLINT> statuses(ROWSET);
        SQLULEN count = 0;
        SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(ROWSET), 0);
        SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, statuses.data(), 0);
        SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &count, 0);
        EXPECT_EQ(SQL_SUCCESS, SQLBindCol(statement, 1, SQL_C_SLONG, numbers.data(), 0, numberLengths.data()));
        EXPECT_EQ(SQL_SUCCESS, SQLBindCol(statement, 2, SQL_C_CHAR, labels.data(), LABEL_BYTES, labelLengths.data()));
        EXPECT_EQ(SQL_SUCCESS, SQLExecDirect(statement, Text("SELECT * FROM numbers"), SQL_NTS))
            << StateOf(SQL_HANDLE_STMT, statement);
        for (;;)
        {
            const SQLRETURN result = SQLFetchScroll(statement, SQL_FETCH_NEXT, 0);
            fetched.m_results.push_back(result);
            if (!SQL_SUCCEEDED(result))
            {
                break;
            }
            for (SQLULEN row = 0; row < count; ++row)
            {
                fetched.m_numbers.push_back(numbers[row]);
                fetched.m_numberLengths.push_back(numberLengths[row]);
                fetched.m_labels.push_back(std::string(&labels[row * LABEL_BYTES]));
                fetched.m_labelLengths.push_back(labelLengths[row]);
                fetched.m_statuses.push_back(statuses[row]);
            }
        }
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(connection));
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, connection));
        return fetched;
    }
};

TEST_F(DriverManagerBulkTest, IntegersInBulkEqualThemRowByRow)
{
    const Fetched bulk = FetchAll("SampleBulkDSN");
    const Fetched single = FetchAll("SampleDSN");
    ASSERT_EQ(1000u, bulk.m_numbers.size());
    EXPECT_EQ(1, bulk.m_numbers.front());
    EXPECT_EQ(1000, bulk.m_numbers.back());
    EXPECT_EQ("row 1000", bulk.m_labels.back());
    EXPECT_EQ(single.m_numbers, bulk.m_numbers);
    EXPECT_EQ(single.m_numberLengths, bulk.m_numberLengths);
    EXPECT_EQ(single.m_labels, bulk.m_labels);
    EXPECT_EQ(single.m_labelLengths, bulk.m_labelLengths);
    EXPECT_EQ(single.m_statuses, bulk.m_statuses);
    EXPECT_EQ(single.m_results, bulk.m_results);
    EXPECT_EQ(SQL_NO_DATA, bulk.m_results.back());
}

} // namespace
