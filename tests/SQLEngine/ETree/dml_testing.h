// The fixtures of the data-change statements: a driver table that logs
// every call the engine makes on it with its arguments and can hand back a
// result per DML batch, a condition that answers from a script, and a
// source whose chosen column stands for DEFAULT.
#pragma once

#include "ddl_testing.h"

#include "ExceptionTesting.h"

#include "SQLEngine/DSIExtSimpleResultSet.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/ETTable.h"

#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace DMLTesting {

using namespace DDLTesting;
using Tavro::Support::SqlData;

// What the driver returns when a batch with requested columns finishes: the
// number of the batch (1 for the first).
class BatchResult : public Tavro::SQLEngine::DSIExtSimpleResultSet
{
public:
    explicit BatchResult(int in_batch) : m_batch(in_batch) {}

    bool RetrieveData(uint16_t, SqlData*, int64_t, int64_t) override { return false; }
    bool HasRowCount() override { return false; }
    Tavro::DSI::IColumns* GetSelectColumns() override { return nullptr; }
    void GetCatalogName(tavro_wstring&) override {}
    void GetSchemaName(tavro_wstring&) override {}
    void GetTableName(tavro_wstring&) override {}

    const int m_batch;

protected:
    void DoCloseCursor() override {}
    void MoveToBeforeFirstRow() override {}
    bool MoveToNextRow() override { return false; }
};

inline int BatchOf(const AutoPtr<Tavro::DSI::IResult>& in_result)
{
    return in_result.IsNull() ? 0 : static_cast<BatchResult*>(in_result.Get())->m_batch;
}

// A table of INTEGER and character columns whose rows are INTEGER values
// (read by the conditions' probes). It logs, in order: "Open", "Close",
// "Reset", "Start(<type>,<rows>,[<cols>])", "Finish", "Append", "Delete",
// "StartRow", "FinishRow", "W<column>@<offset>=<value>" and
// "W<column>=DEFAULT"; and "destroyed" when it goes.
class RecordingTable : public Tavro::SQLEngine::DSIExtSimpleResultSet
{
public:
    RecordingTable(std::vector<std::string>& io_log, const std::vector<ColumnSpec>& in_columns, size_t in_rowCount)
        : m_log(io_log), m_columns(ColumnsOf(in_columns)), m_rowCount(in_rowCount)
    {
        for (const ColumnSpec& column : in_columns)
        {
            m_isText.push_back(SQL_INTEGER != column.m_sqlType);
        }
    }
    ~RecordingTable() override { m_log.push_back("destroyed"); }

    void SetCursorType(Tavro::DSI::DSICursorType in_type) override
    {
        m_log.push_back("Open");
        if (m_failOpen)
        {
            SETHROW(Tavro::SQLEngine::SE_ERR_ARITHMETIC_OVERFLOW_ERROR);
        }
        DSIExtSimpleResultSet::SetCursorType(in_type);
    }
    bool RetrieveData(uint16_t, SqlData*, int64_t, int64_t) override { return false; }
    bool HasRowCount() override { return false; }
    Tavro::DSI::IColumns* GetSelectColumns() override { return m_columns.Get(); }
    void GetCatalogName(tavro_wstring& out_name) override { out_name = tavro_wstring(""); }
    void GetSchemaName(tavro_wstring& out_name) override { out_name = tavro_wstring(""); }
    void GetTableName(tavro_wstring& out_name) override { out_name = tavro_wstring("T"); }
    void Reset() override
    {
        m_log.push_back("Reset");
        DSIExtSimpleResultSet::Reset();
    }

    void AppendRow() override { m_log.push_back("Append"); }
    void DeleteRow() override { m_log.push_back("Delete"); }
    void OnStartRowUpdate() override { m_log.push_back("StartRow"); }
    void OnFinishRowUpdate() override { m_log.push_back("FinishRow"); }
    void OnStartDMLBatch(DMLType in_type, uint64_t in_rowCount, const std::vector<uint16_t>& in_columns) override
    {
        std::string columns;
        for (const uint16_t column : in_columns)
        {
            columns += (columns.empty() ? "" : ",") + std::to_string(column);
        }
        m_log.push_back("Start(" + std::to_string(in_type) + "," +
                        (UINT64_MAX == in_rowCount ? std::string("?") : std::to_string(in_rowCount)) + ",[" + columns +
                        "])");
        m_requested = in_columns;
    }
    void OnFinishDMLBatch(AutoPtr<Tavro::DSI::IResult>& io_result) override
    {
        m_log.push_back("Finish");
        ++m_finishedBatches;
        if (!m_requested.empty())
        {
            io_result.Attach(new BatchResult(m_finishedBatches));
        }
    }
    bool WriteData(uint16_t in_column, SqlData* in_data, int64_t in_offset, bool in_isDefault) override
    {
        if (in_isDefault)
        {
            m_log.push_back("W" + std::to_string(in_column) + "=DEFAULT");
            return in_column == m_truncatedColumn;
        }
        std::string value;
        if (in_data->IsNull())
        {
            value = "NULL";
        }
        else if (m_isText[in_column])
        {
            value = PieceText(*in_data);
        }
        else
        {
            int32_t number = 0;
            std::memcpy(&number, in_data->GetBuffer(), sizeof(number));
            value = std::to_string(number);
        }
        m_log.push_back("W" + std::to_string(in_column) + "@" + std::to_string(in_offset) + "=" + value);
        return in_column == m_truncatedColumn;
    }

    // Writes of this column (defaults too) answer that they truncated.
    uint16_t m_truncatedColumn = UINT16_MAX;
    // Opening raises the arithmetic-overflow error.
    bool m_failOpen = false;

protected:
    void DoCloseCursor() override { m_log.push_back("Close"); }
    void MoveToBeforeFirstRow() override { m_position = 0; }
    bool MoveToNextRow() override
    {
        if (m_position >= m_rowCount)
        {
            return false;
        }
        ++m_position;
        return true;
    }

private:
    std::vector<std::string>& m_log;
    AutoPtr<Tavro::DSI::IColumns> m_columns;
    std::vector<bool> m_isText;
    size_t m_rowCount;
    size_t m_position = 0;
    std::vector<uint16_t> m_requested;
    int m_finishedBatches = 0;
};

// A condition answering from a script, one answer per evaluation (the last
// again once it is used up); it logs "CondOpen" and "CondClose".
class ScriptedCondition : public Tavro::SQLEngine::ETBooleanExpr
{
public:
    ScriptedCondition(std::vector<std::string>& io_log, std::vector<Tavro::SQLEngine::ETBoolean> in_script)
        : m_log(io_log), m_script(std::move(in_script))
    {
    }

    void AcceptVisitor(Tavro::SQLEngine::ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    Tavro::SQLEngine::ETNodeType GetNodeType() const override { return Tavro::SQLEngine::ET_NT_BX_COMPARISON; }
    tavro_wstring GetLogString() const override { return tavro_wstring("ScriptedCondition"); }
    size_t GetChildCount() const override { return 0; }
    Tavro::SQLEngine::ETNode* GetChild(size_t) override { return nullptr; }

    void Open() override
    {
        m_log.push_back("CondOpen");
        m_isOpen = true;
    }
    void Close() override
    {
        m_log.push_back("CondClose");
        m_isOpen = false;
    }
    bool IsOpen() override { return m_isOpen; }
    Tavro::SQLEngine::ETBoolean Evaluate() override
    {
        const size_t index = std::min(m_evaluations, m_script.size() - 1);
        ++m_evaluations;
        return m_script[index];
    }

    size_t m_evaluations = 0;

private:
    std::vector<std::string>& m_log;
    std::vector<Tavro::SQLEngine::ETBoolean> m_script;
    bool m_isOpen = false;
};

// A source whose one column stands for DEFAULT in every row.
class DefaultingRelation : public QueryRelation
{
public:
    DefaultingRelation(const std::vector<ColumnSpec>& in_columns, std::vector<Row> in_rows, uint16_t in_default)
        : QueryRelation(in_columns, std::move(in_rows)), m_default(in_default)
    {
    }

    bool RetrieveData(uint16_t in_column, Tavro::SQLEngine::ETDataRequest& io_request) override
    {
        if (in_column == m_default)
        {
            io_request.SetIsDefault(true);
            return false;
        }
        return QueryRelation::RetrieveData(in_column, io_request);
    }

private:
    uint16_t m_default;
};

} // namespace DMLTesting
