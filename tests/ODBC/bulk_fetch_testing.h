// Helpers of the rowset tests that fetch one scripted result in bulk and row
// by row through the exports: the rowset's outcome, the binding under test,
// and a fixture that executes a script with the chosen bulk factory.
#pragma once

#include "export_testing.h"

#include "DSI/IQueryExecutor.h"
#include "ODBC/Statement.h"
#include "TestDSIDriver.h"
#include "TestQueryExecutor.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <ostream>
#include <string>
#include <vector>

namespace FerrowTest {

/// What one SQLFetchScroll gave.
struct BulkRowset
{
    explicit BulkRowset(SQLULEN in_rows) : m_statuses(in_rows, 0xFFFF) {}

    std::vector<unsigned char> m_bytes;
    std::vector<SQLUSMALLINT> m_statuses;
    SQLULEN m_fetched = 0;
    SQLRETURN m_result = SQL_ERROR;
    std::vector<std::string> m_records;
};

/// The rowset fetched in bulk against the same fetched row by row: the
/// code, the rows fetched, each status, each record and every byte equal.
inline void ExpectSameRowset(const BulkRowset& in_single, const BulkRowset& in_bulk, SQLULEN in_rows)
{
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, in_single.m_result);
    EXPECT_EQ(in_single.m_result, in_bulk.m_result);
    EXPECT_EQ(in_rows, in_bulk.m_fetched);
    EXPECT_EQ(in_single.m_fetched, in_bulk.m_fetched);
    EXPECT_EQ(in_single.m_statuses, in_bulk.m_statuses);
    ASSERT_EQ(in_single.m_records.size(), in_bulk.m_records.size());
    for (size_t record = 0; record < in_single.m_records.size(); ++record)
    {
        EXPECT_EQ(in_single.m_records[record], in_bulk.m_records[record]) << "record " << record + 1;
    }
    EXPECT_EQ(in_single.m_bytes, in_bulk.m_bytes);
}

struct BulkBinding
{
    const char* m_name;
    bool m_rowWise;
    TestDriverScript::BulkFactory m_factory;
};

inline std::ostream& operator<<(std::ostream& io_stream, const BulkBinding& in_binding)
{
    return io_stream << in_binding.m_name;
}

class BulkFetchExportsFixture : public ExportsTest, public ::testing::WithParamInterface<BulkBinding>
{
protected:
    void TearDown() override
    {
        TestDriverScript::s_prepare = nullptr;
        TestDriverScript::s_bulkFactory = TestDriverScript::TEST_BULK_CONVERTERS;
        ExportsTest::TearDown();
    }

    bool RowWise() const { return GetParam().m_rowWise; }

    /// Executes in_query over the one result in_script, with the binding's
    /// bulk factory.
    void Execute(const TestResultScript& in_script, const std::string& in_query)
    {
        TestDriverScript::s_bulkFactory = GetParam().m_factory;
        TestDriverScript::s_prepare = [in_script](const TestPrepareCall& in_call) {
            TestQueryExecutor* executor = new TestQueryExecutor({}, &in_call.m_connection);
            executor->m_results = std::vector<TestResultEntry>{TestResultEntry::ResultSet(in_script)};
            executor->m_resultKind = 1;
            return Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor>(executor);
        };
        EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
        std::vector<unsigned char> text = Wide(in_query);
        EXPECT_EQ(SQL_SUCCESS, SQLExecDirectW(m_statement, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS));
    }

    /// Each record with the row and column its fields name.
    std::vector<std::string> RecordsWithRows()
    {
        std::vector<std::string> records = RecordsOf<Tavro::ODBC::Statement>(m_statement);
        for (size_t record = 0; record < records.size(); ++record)
        {
            SQLLEN row = 0;
            SQLGetDiagField(SQL_HANDLE_STMT, m_statement, static_cast<SQLSMALLINT>(record + 1), SQL_DIAG_ROW_NUMBER,
                            &row, 0, nullptr);
            SQLINTEGER column = 0;
            SQLGetDiagField(SQL_HANDLE_STMT, m_statement, static_cast<SQLSMALLINT>(record + 1), SQL_DIAG_COLUMN_NUMBER,
                            &column, 0, nullptr);
            records[record] =
                "row " + std::to_string(row) + ", column " + std::to_string(column) + ": " + records[record];
        }
        return records;
    }

    /// The rowset attributes over io_rowset, rows bound row-wise in rows of
    /// in_rowSize bytes or column-wise.
    void SetRowsetAttributes(BulkRowset& io_rowset, SQLULEN in_rows, SQLLEN in_rowSize)
    {
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(in_rows), 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_STATUS_PTR, io_rowset.m_statuses.data(), 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &io_rowset.m_fetched, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_BIND_TYPE,
                       reinterpret_cast<SQLPOINTER>(RowWise() ? in_rowSize : SQL_BIND_BY_COLUMN), 0);
    }
};

} // namespace FerrowTest
