// INSERT ... SELECT canceled from another thread while it copies rows: it
// stops before the next row with "OperationCanceled", the source closed and
// the table still open for the end of the execution.
#include "dml_testing.h"

#include "SQLEngine/ETree/Statement/DML/ETDMLStatements.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace DMLTesting;

namespace {

// INTEGER rows without end (up to a bound far beyond what the test needs).
class EndlessRelation : public QueryRelation
{
public:
    static constexpr uint64_t BOUND = 100 * 1000 * 1000;

    EndlessRelation() : QueryRelation({{"i", SQL_INTEGER}}, {}) {}

    void Open(const Context&) override
    {
        m_isOpen = true;
        m_row = 0;
    }
    void Close() override { m_isOpen = false; }
    bool IsOpen() override { return m_isOpen; }
    bool GetRowCount(uint64_t&) override { return false; }
    bool DoMove(const ETMoveRequest&) override { return ++m_row <= BOUND; }
    bool RetrieveData(uint16_t, ETDataRequest& io_request) override
    {
        const int32_t value = static_cast<int32_t>(m_row);
        std::memcpy(io_request.GetSqlData()->GetBuffer(), &value, sizeof(value));
        return false;
    }

private:
    bool m_isOpen = false;
    uint64_t m_row = 0;
};

// Counts the rows appended, and those appended after the cancel flag was set.
class CountingTable : public BatchResult
{
public:
    CountingTable(const std::atomic<bool>& in_isCanceled)
        : BatchResult(0), m_isCanceled(in_isCanceled), m_columns(ColumnsOf({{"i", SQL_INTEGER}}))
    {
    }

    Tavro::DSI::IColumns* GetSelectColumns() override { return m_columns.Get(); }
    void AppendRow() override
    {
        if (m_isCanceled.load())
        {
            ++m_rowsAfterCancel;
        }
        ++m_rows;
    }
    bool WriteData(uint16_t, Tavro::Support::SqlData*, int64_t, bool) override { return false; }
    void OnFinishRowUpdate() override {}
    void OnStartDMLBatch(DMLType, uint64_t, const std::vector<uint16_t>&) override {}
    void OnFinishDMLBatch(AutoPtr<Tavro::DSI::IResult>&) override { ++m_finishedBatches; }
    void DoCloseCursor() override { m_isClosed = true; }

    std::atomic<uint64_t> m_rows{0};
    uint64_t m_rowsAfterCancel = 0;
    int m_finishedBatches = 0;
    bool m_isClosed = false;

private:
    const std::atomic<bool>& m_isCanceled;
    AutoPtr<Tavro::DSI::IColumns> m_columns;
};

class InsertCancelTest : public DDLTest
{
protected:
    std::atomic<bool> m_isCanceled{false};
};

TEST_F(InsertCancelTest, CancelFromAnotherThreadStopsTheInsertBeforeTheNextRow)
{
    auto* table = new CountingTable(m_isCanceled);
    SharedPtr<DSIExtResultSet> shared(table);
    auto* source = new EndlessRelation();
    ETDoInsert::Params params;
    params.m_table.Attach(new ETTable(shared, false));
    params.m_tableColumns = ColumnsOf({{"i", SQL_INTEGER}});
    params.m_source.Attach(source);
    params.m_memoryManager = Budget();
    params.m_isCanceled = &m_isCanceled;
    ETInsert insert(std::move(params));

    // The canceler waits until the copy is well under way.
    std::thread canceler([&] {
        while (table->m_rows.load() < 1000)
        {
            std::this_thread::yield();
        }
        m_isCanceled = true;
    });
    insert.BeginExecution(1);
    const std::string raised = FerrowTest::RaisedKey([&] { insert.ExecuteCurrentParamSet(); });
    canceler.join();

    EXPECT_EQ("OperationCanceled", raised);
    EXPECT_LE(1000u, table->m_rows.load());
    EXPECT_GT(EndlessRelation::BOUND, table->m_rows.load());
    // At most the row under way when the flag was set.
    EXPECT_GE(1u, table->m_rowsAfterCancel);
    EXPECT_FALSE(source->IsOpen());
    // The failed set ended the execution: its batch finished, the table closed.
    EXPECT_EQ(1, table->m_finishedBatches);
    EXPECT_TRUE(table->m_isClosed);
}

} // namespace
