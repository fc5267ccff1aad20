// CREATE TABLE AS SELECT canceled from another thread while it copies rows:
// it stops before the next row with "OperationCanceled" and leaves the
// table unfinished.
#include "ddl_testing.h"

#include "SQLEngine/ETree/Statement/DDL/ETCreateTableAsSelectStatement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace DDLTesting;

namespace {

// INTEGER rows without end (up to a bound far beyond what the test needs),
// cell i of row r holding r.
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

// Counts the rows it is given, and those appended after the cancel flag was
// already set.
class CountingTemplate : public Tavro::DSI::ITableTemplate
{
public:
    CountingTemplate(const std::atomic<bool>& in_isCanceled, std::atomic<uint64_t>& io_rows,
                     std::atomic<uint64_t>& io_rowsAfterCancel, bool& io_isFinished)
        : m_isCanceled(in_isCanceled),
          m_rows(io_rows),
          m_rowsAfterCancel(io_rowsAfterCancel),
          m_isFinished(io_isFinished)
    {
    }

    void AppendRow() override
    {
        if (m_isCanceled.load())
        {
            ++m_rowsAfterCancel;
        }
        ++m_rows;
    }
    bool WriteData(uint16_t, Tavro::Support::SqlData*, int64_t, bool) override { return false; }
    void Finish() override { m_isFinished = true; }

private:
    const std::atomic<bool>& m_isCanceled;
    std::atomic<uint64_t>& m_rows;
    std::atomic<uint64_t>& m_rowsAfterCancel;
    bool& m_isFinished;
};

class CreateTableAsSelectCancelTest : public DDLTest
{
};

TEST_F(CreateTableAsSelectCancelTest, CancelFromAnotherThreadStopsTheCopyBeforeTheNextRow)
{
    std::atomic<uint64_t> rows{0};
    std::atomic<uint64_t> rowsAfterCancel{0};
    bool isFinished = false;
    m_catalog->m_tableTemplates = [&](const TableSpecification&) {
        return AutoPtr<Tavro::DSI::ITableTemplate>(
            new CountingTemplate(m_isCanceled, rows, rowsAfterCancel, isFinished));
    };
    auto* query = new EndlessRelation();
    SharedPtr<ETCreateTableAsSelectStatement> statement(new ETCreateTableAsSelectStatement(
        EngineContext(), Specification("SPARK", "default", "t", {{"i", SQL_INTEGER}}), AutoPtr<ETRelationalExpr>(query),
        Budget(), m_isCanceled));

    // The canceler waits until the copy is well under way.
    std::thread canceler([&] {
        while (rows.load() < 1000)
        {
            std::this_thread::yield();
        }
        m_isCanceled = true;
    });
    std::string raised;
    try
    {
        statement->BeginExecution(1);
        statement->ExecuteCurrentParamSet();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        raised = e.GetMessageKeyOrText().GetAsUTF8();
    }
    canceler.join();

    EXPECT_EQ("OperationCanceled", raised);
    EXPECT_FALSE(isFinished);
    EXPECT_LE(1000u, rows.load());
    EXPECT_GT(EndlessRelation::BOUND, rows.load());
    // At most the row under way when the flag was set.
    EXPECT_GE(1u, rowsAfterCancel.load());
    EXPECT_FALSE(query->IsOpen());
    uint64_t counted = 0;
    EXPECT_TRUE(statement->GetRowCount(counted));
    EXPECT_EQ(rows.load(), counted);
}

} // namespace
