// The fixtures of the joins' tests: relations of typed rows with column
// descriptions (some columns needed, reads refused once closed), DISTINCT
// over sorted rows, a memory agent that records what is given back, and the
// check that no swap file outlives a test.
#pragma once

#include "relational_testing.h"
#include "swap_testing.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/MemManager/IMemManagerAgent.h"
#include "SQLEngine/ETree/Relational/ETUnaryRelationalExpr.h"

#include <filesystem>
#include <set>
#include <stdexcept>
#include <vector>

namespace JoinTesting {

using namespace RelationalTesting;

class DescribedRelation : public FakeRelation
{
public:
    // Every column needed unless a set is given.
    DescribedRelation(const std::vector<int16_t>& in_types, std::vector<Row> in_rows,
                      std::set<uint16_t> in_needed = {}, bool in_isEveryColumnNeeded = true)
        : FakeRelation(in_types, std::move(in_rows)),
          m_columns(ColumnsOf(in_types)),
          m_needed(std::move(in_needed)),
          m_isEveryColumnNeeded(in_isEveryColumnNeeded && m_needed.empty())
    {
    }
    Tavro::DSI::IColumn* GetColumn(uint16_t in_column) override { return m_columns->GetColumn(in_column); }
    Tavro::DSI::IColumns* GetColumns() override { return m_columns.Get(); }
    bool GetDataNeeded(uint16_t in_column) override { return m_isEveryColumnNeeded || (0 != m_needed.count(in_column)); }
    // A closed relation has no current row to read.
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override
    {
        if (!IsOpen())
        {
            throw std::logic_error("read while closed");
        }
        return FakeRelation::RetrieveData(in_column, io_request);
    }

private:
    AutoPtr<Tavro::DSI::IColumns> m_columns;
    std::set<uint16_t> m_needed;
    bool m_isEveryColumnNeeded;
};

// The rows of its operand without those equal to the row before (a
// DISTINCT over sorted rows), as the engine's duplicate removal gives them.
class AdjacentDistinct : public ETUnaryRelationalExpr
{
public:
    AdjacentDistinct(AutoPtr<ETRelationalExpr> in_operand, std::vector<int16_t> in_types)
        : ETUnaryRelationalExpr(std::move(in_operand)), m_types(std::move(in_types))
    {
    }

    void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_RX_TABLE; }
    Tavro::Support::tavro_wstring GetLogString() const override { return Tavro::Support::tavro_wstring("Distinct"); }
    void Open(const Context& in_context) override { m_operand->Open(in_context); }
    void Close() override { m_operand->Close(); }
    bool IsOpen() override { return m_operand->IsOpen(); }
    void Reset() override
    {
        ++m_resetCount;
        m_operand->Reset();
        m_hasPrevious = false;
    }
    uint16_t GetColumnCount() override { return m_operand->GetColumnCount(); }
    bool GetRowCount(uint64_t&) override { return false; }
    bool IsOffsetSupported() override { return false; }
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override
    {
        return m_operand->RetrieveData(in_column, io_request);
    }
    bool MarkCell(uint16_t) override { return false; }
    bool DoMove(const ETMoveRequest& in_request) override
    {
        while (m_operand->Move(in_request))
        {
            FerrowTest::OracleRow row = CurrentRow();
            if (!m_hasPrevious || (row != m_previous))
            {
                m_previous = std::move(row);
                m_hasPrevious = true;
                return true;
            }
        }
        return false;
    }

    size_t m_resetCount = 0;

private:
    FerrowTest::OracleRow CurrentRow()
    {
        FerrowTest::OracleRow row;
        for (uint16_t column = 0; column < m_types.size(); ++column)
        {
            ETDataRequest request(m_types[column], false);
            request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
            m_operand->RetrieveData(column, request);
            Tavro::Support::SqlData* data = request.GetSqlData();
            row.push_back(data->IsNull() ? "NULL"
                                         : FerrowTest::OracleTextOf(m_types[column], data->GetBuffer(), data->GetLength()));
        }
        return row;
    }

    std::vector<int16_t> m_types;
    FerrowTest::OracleRow m_previous;
    bool m_hasPrevious = false;
};

// Records the bytes given back and grants no request.
class RecordingAgent : public Tavro::SQLEngine::IMemManagerAgent
{
public:
    void RecycleMemory(uint64_t in_bytes) override { m_recycled.push_back(in_bytes); }
    uint64_t Require(uint64_t) override { return 0; }

    uint64_t Total() const
    {
        uint64_t total = 0;
        for (const uint64_t bytes : m_recycled)
        {
            total += bytes;
        }
        return total;
    }

    std::vector<uint64_t> m_recycled;
};

// The swap directory holds no file once a test is over.
class SwapCheckingTest : public RelationalOperatorTest
{
protected:
    ~SwapCheckingTest() override
    {
        const std::string& directory = FerrowTest::SwapEnvironment::SwapDirectory();
        if (!directory.empty() && std::filesystem::exists(directory))
        {
            EXPECT_TRUE(std::filesystem::is_empty(directory)) << directory;
        }
    }
};

} // namespace JoinTesting
