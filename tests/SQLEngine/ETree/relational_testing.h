// The fixture of the relational operators' tests: the in-memory engine's
// tables under an engine test with the process's SQL-to-SQL converters, the
// comparison factory's conditions over a relation's columns, and short
// forms of the moves and reads the tests make.
#pragma once

#include "FakeRelation.h"
#include "ProbeValue.h"
#include "RelationalTrees.h"
#include "SqliteOracle.h"
#include "engine_testing.h"
#include "etree_testing.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace RelationalTesting {

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using FerrowTest::MemoryTable;
using FerrowTest::MemoryTableData;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;

inline ETMoveRequest Next()
{
    return ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1);
}

inline AutoPtr<SqlTypeMetadata> TypeOf(int16_t in_sqlType)
{
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
        ->CreateNewSqlTypeMetadata(in_sqlType);
}

// Columns of the SQL types, without names.
inline AutoPtr<Tavro::DSI::IColumns> ColumnsOf(const std::vector<int16_t>& in_sqlTypes)
{
    AutoPtr<Tavro::DSI::DSIResultSetColumns> columns(new Tavro::DSI::DSIResultSetColumns());
    for (const int16_t type : in_sqlTypes)
    {
        columns->AddColumn(AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIResultSetColumn(
            TypeOf(type), AutoPtr<Tavro::DSI::DSIColumnMetadata>(new Tavro::DSI::DSIColumnMetadata()))));
    }
    return AutoPtr<Tavro::DSI::IColumns>(columns.Detach());
}

// Rows 1..n of one INTEGER column.
inline std::vector<FakeRelation::Row> Counting(int32_t in_rows)
{
    std::vector<FakeRelation::Row> rows;
    for (int32_t value = 1; value <= in_rows; ++value)
    {
        rows.push_back({TestCell::Int32(value)});
    }
    return rows;
}

// Column 0 of every row left in the relation, as INTEGER text ("NULL" for
// NULL).
inline std::vector<std::string> FirstColumn(ETRelationalExpr& io_relation)
{
    std::vector<std::string> values;
    for (const FerrowTest::OracleRow& row : FerrowTest::ReadAllRows(io_relation, {SQL_INTEGER}))
    {
        values.push_back(row[0]);
    }
    return values;
}

class RelationalOperatorTest : public FerrowTest::EngineTest
{
protected:
    RelationalOperatorTest()
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
    }
    ~RelationalOperatorTest() override
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
    }

    // A table of the in-memory engine over the data, which the fixture keeps;
    // out_table receives the driver's table for its records.
    AutoPtr<ETTable> TableOver(MemoryTableData in_data, bool in_isOuterJoinExpr = false,
                               MemoryTable** out_table = nullptr)
    {
        m_tables.push_back(std::move(in_data));
        MemoryTable* table = new MemoryTable(*m_statement.GetParentConnection(), m_tables.back());
        if (out_table)
        {
            *out_table = table;
        }
        return AutoPtr<ETTable>(new ETTable(SharedPtr<DSIExtResultSet>(table), in_isOuterJoinExpr));
    }

    // column <comparison> literal over the relation's current row.
    AutoPtr<ETBooleanExpr> Compare(ETRelationalExpr* in_relation, uint16_t in_column, int16_t in_sqlType,
                                   SEComparisonType in_comparison, const std::string& in_literal)
    {
        return FerrowTest::CompareColumn(in_relation, in_column, in_sqlType, in_comparison, in_literal, m_functors);
    }

    DSIExtFunctorFactory m_functors;
    std::list<MemoryTableData> m_tables;
};

} // namespace RelationalTesting
