// What the table-writing benchmarks share: a million rows of (INTEGER,
// DOUBLE, VARCHAR(32)) as a query delivers them, one whole-value request
// per column for the plain loops that copy them, and a driver table that
// adds up what it is given.
#pragma once

#include "FakeRelation.h"
#include "ddl_relation_testing.h"

#include "SQLEngine/DSIExtSimpleResultSet.h"
#include "SQLEngine/ETDataRequest.h"

#include <sqlext.h>

#include <cstddef>
#include <string>
#include <vector>

namespace FerrowBench {

constexpr size_t ROWS = 1000 * 1000;
const std::vector<DDLTesting::ColumnSpec> COLUMNS = {{"i", SQL_INTEGER}, {"d", SQL_DOUBLE}, {"v", SQL_VARCHAR, 32}};

inline std::vector<ETreeTesting::FakeRelation::Row> Rows()
{
    using ETreeTesting::TestCell;
    std::vector<ETreeTesting::FakeRelation::Row> rows;
    rows.reserve(ROWS);
    for (size_t row = 0; row < ROWS; ++row)
    {
        rows.push_back({TestCell::Int32(static_cast<int32_t>(row)), TestCell::Of(row * 0.5),
                        TestCell::Text("value " + std::to_string(row))});
    }
    return rows;
}

inline std::vector<Tavro::SQLEngine::ETDataRequest> WholeValueRequests(DDLTesting::QueryRelation& in_relation)
{
    std::vector<Tavro::SQLEngine::ETDataRequest> requests;
    requests.reserve(COLUMNS.size());
    for (uint16_t column = 0; column < COLUMNS.size(); ++column)
    {
        requests.emplace_back(in_relation.GetColumn(column)->GetMetadata(), false);
        requests.back().SetMaxSize(Tavro::SQLEngine::ETDataRequest::RETRIEVE_ALL_DATA);
    }
    return requests;
}

// Adds up the lengths and offsets it is given, so that no call is left out.
class SummingTable : public Tavro::SQLEngine::DSIExtSimpleResultSet
{
public:
    explicit SummingTable(uint64_t& io_sum, const std::vector<DDLTesting::ColumnSpec>& in_columns = COLUMNS)
        : m_sum(io_sum), m_columns(DDLTesting::ColumnsOf(in_columns))
    {
    }

    bool RetrieveData(uint16_t, Tavro::Support::SqlData*, int64_t, int64_t) override { return false; }
    bool HasRowCount() override { return false; }
    Tavro::DSI::IColumns* GetSelectColumns() override { return m_columns.Get(); }
    void GetCatalogName(Tavro::Support::tavro_wstring&) override {}
    void GetSchemaName(Tavro::Support::tavro_wstring&) override {}
    void GetTableName(Tavro::Support::tavro_wstring&) override {}
    void AppendRow() override { ++m_sum; }
    void OnFinishRowUpdate() override { ++m_sum; }
    void OnStartDMLBatch(Tavro::SQLEngine::DSIExtResultSet::DMLType, uint64_t, const std::vector<uint16_t>&) override {}
    void OnFinishDMLBatch(Tavro::Support::AutoPtr<Tavro::DSI::IResult>&) override {}
    bool WriteData(uint16_t in_column, Tavro::Support::SqlData* in_data, int64_t in_offset, bool) override
    {
        m_sum += in_column + in_data->GetLength() + static_cast<uint64_t>(in_offset);
        return false;
    }

protected:
    void DoCloseCursor() override {}
    void MoveToBeforeFirstRow() override {}
    bool MoveToNextRow() override { return false; }

private:
    uint64_t& m_sum;
    Tavro::Support::AutoPtr<Tavro::DSI::IColumns> m_columns;
};

} // namespace FerrowBench
