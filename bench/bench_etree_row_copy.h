// What the table-writing benchmarks share: a million rows of (INTEGER,
// DOUBLE, VARCHAR(32)) as a query delivers them, and one whole-value request
// per column for the plain loops that copy them.
#pragma once

#include "FakeRelation.h"
#include "ddl_relation_testing.h"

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

} // namespace FerrowBench
