// The fixtures of the joins' tests: relations of typed rows with column
// descriptions (some columns needed, reads refused once closed), DISTINCT
// over sorted rows, a memory agent that records what is given back, and the
// check that no swap file outlives a test.
#pragma once

#include "relational_testing.h"
#include "swap_testing.h"

#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/ETFullOuterJoin.h"
#include "SQLEngine/ETree/Relational/ETInnerJoin.h"
#include "SQLEngine/ETree/Relational/ETRightOuterJoin.h"
#include "SQLEngine/ETree/MemManager/IMemManagerAgent.h"
#include "SQLEngine/ETree/Relational/ETUnaryRelationalExpr.h"

#include <filesystem>
#include <set>
#include <stdexcept>
#include <vector>

namespace JoinTesting {

using namespace RelationalTesting;

// The generated tables' columns of the joins against SQLite.
const std::vector<FerrowTest::RandomColumnSpec> GENERATED_COLUMNS = {
    {"a", SQL_INTEGER, 0.1, 30}, {"b", SQL_VARCHAR, 0.1, 15}, {"d", SQL_BIGINT, 0.1, 40}};
const std::vector<int16_t> GENERATED_TYPES = {SQL_INTEGER, SQL_VARCHAR, SQL_BIGINT};

// Every row of the relation, opened for the purpose and closed again.
inline FerrowTest::OracleRows RunToEnd(ETRelationalExpr& io_relation, const std::vector<int16_t>& in_types)
{
    io_relation.Open(ETRelationalExpr::Context());
    FerrowTest::OracleRows rows = FerrowTest::ReadAllRows(io_relation, in_types);
    io_relation.Close();
    return rows;
}

// The nested-loop join of the type (inner, left, right or full outer).
inline AutoPtr<ETRelationalExpr> NestedLoopJoin(Tavro::SQLEngine::AEJoinType in_joinType,
                                                AutoPtr<ETRelationalExpr> in_left, AutoPtr<ETRelationalExpr> in_right,
                                                AutoPtr<ETBooleanExpr> in_condition)
{
    using namespace Tavro::SQLEngine;
    switch (in_joinType)
    {
        case AE_INNER_JOIN:
            return AutoPtr<ETRelationalExpr>(
                new ETInnerJoin(std::move(in_left), std::move(in_right), std::move(in_condition)));
        case AE_LEFT_OUTER_JOIN:
            return AutoPtr<ETRelationalExpr>(
                new ETLeftOuterJoin(std::move(in_left), std::move(in_right), std::move(in_condition)));
        case AE_RIGHT_OUTER_JOIN:
            return AutoPtr<ETRelationalExpr>(
                new ETRightOuterJoin(std::move(in_left), std::move(in_right), std::move(in_condition)));
        default:
            return AutoPtr<ETRelationalExpr>(
                new ETFullOuterJoin(std::move(in_left), std::move(in_right), std::move(in_condition)));
    }
}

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

// Two generated tables, l and r, in the in-memory engine and in SQLite.
class GeneratedTablesTest : public SwapCheckingTest
{
protected:
    GeneratedTablesTest(uint32_t in_leftSeed, uint64_t in_leftRows, uint32_t in_rightSeed, uint64_t in_rightRows)
        : m_leftRows(FerrowTest::RandomRowGenerator(in_leftSeed).Generate(GENERATED_COLUMNS, in_leftRows)),
          m_rightRows(FerrowTest::RandomRowGenerator(in_rightSeed).Generate(GENERATED_COLUMNS, in_rightRows))
    {
        m_sqlite.Load("l", GENERATED_COLUMNS, *m_leftRows);
        m_sqlite.Load("r", GENERATED_COLUMNS, *m_rightRows);
    }

    // A scan of the rows whose every column the reader needs.
    AutoPtr<ETRelationalExpr> Scan(const wchar_t* in_name, const std::shared_ptr<FerrowTest::MemoryTypedRows>& in_rows)
    {
        FerrowTest::MemoryTableData data = FerrowTest::MakeGeneratedTable(in_name, GENERATED_COLUMNS, in_rows);
        data.m_neededColumns = {0, 1, 2};
        return AutoPtr<ETRelationalExpr>(TableOver(std::move(data)).Detach());
    }
    AutoPtr<ETRelationalExpr> Left() { return Scan(L"l", m_leftRows); }
    AutoPtr<ETRelationalExpr> Right() { return Scan(L"r", m_rightRows); }

    // The types of a row of l joined with a row of r.
    static std::vector<int16_t> JoinedTypes()
    {
        std::vector<int16_t> types = GENERATED_TYPES;
        types.insert(types.end(), GENERATED_TYPES.begin(), GENERATED_TYPES.end());
        return types;
    }

    std::shared_ptr<FerrowTest::MemoryTypedRows> m_leftRows;
    std::shared_ptr<FerrowTest::MemoryTypedRows> m_rightRows;
    FerrowTest::SqliteOracle m_sqlite;
};

} // namespace JoinTesting
