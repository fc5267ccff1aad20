// Resolving every unqualified column name of a left-deep join of ten tables
// of 100 columns each, beside resolving the same names on one table of 1,000
// columns: asking both operands of every join (to find ambiguous names) must
// stay linear in the columns, within 2x of the single table.
#include "bench_reference.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/DSIExtSimpleResultSet.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

const int TABLE_COUNT = 10;
const int COLUMNS_PER_TABLE = 100;

tavro_wstring ColumnName(int in_column)
{
    return tavro_wstring("column_" + std::to_string(in_column));
}

// A driver table of INTEGER columns column_<first> ... column_<first+count-1>.
class BenchResultSet : public DSIExtSimpleResultSet
{
public:
    BenchResultSet(int in_first, int in_count) : m_name("t" + std::to_string(in_first))
    {
        Tavro::Support::SqlTypeMetadataFactory factory;
        for (int index = in_first; index < in_first + in_count; ++index)
        {
            AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(
                new Tavro::DSI::DSIColumnMetadata(Tavro::DSI::DSIColumnMetadata::GetDefaultCollation()));
            metadata->m_name = ColumnName(index);
            m_columns.AddColumn(AutoPtr<Tavro::DSI::IColumn>(
                new Tavro::DSI::DSIColumn(factory.CreateNewSqlTypeMetadata(SQL_INTEGER), std::move(metadata))));
        }
    }

    bool RetrieveData(uint16_t, Tavro::Support::SqlData*, int64_t, int64_t) override { return false; }
    bool HasRowCount() override { return false; }
    uint64_t GetRowCount() override { return 0; }
    Tavro::DSI::IColumns* GetSelectColumns() override { return &m_columns; }
    void GetCatalogName(tavro_wstring& out_name) override { out_name.Clear(); }
    void GetSchemaName(tavro_wstring& out_name) override { out_name.Clear(); }
    void GetTableName(tavro_wstring& out_name) override { out_name = m_name; }

protected:
    void DoCloseCursor() override {}
    void MoveToBeforeFirstRow() override {}
    bool MoveToNextRow() override { return false; }

private:
    tavro_wstring m_name;
    Tavro::DSI::DSIResultSetColumns m_columns;
};

AutoPtr<AERelationalExpr> Table(int in_first, int in_count)
{
    if (!Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataTypeUtilities>::HasInstance())
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataTypeUtilities>::SetInstance(
            new Tavro::Support::SqlDataTypeUtilities());
    }
    return AutoPtr<AERelationalExpr>(
        new AETable(SharedPtr<DSIExtResultSet>(new BenchResultSet(in_first, in_count))));
}

std::vector<AEQColumnName> EveryName()
{
    std::vector<AEQColumnName> names;
    for (int column = 0; column < TABLE_COUNT * COLUMNS_PER_TABLE; ++column)
    {
        AEQColumnName name;
        name.m_columnName = ColumnName(column);
        names.push_back(name);
    }
    return names;
}

void Resolve(benchmark::State& state, AERelationalExpr& in_relation)
{
    const std::vector<AEQColumnName> names = EveryName();
    for (auto _ : state)
    {
        for (const AEQColumnName& name : names)
        {
            AEColumnInfo info;
            benchmark::DoNotOptimize(in_relation.FindQColumn(name, false, true, info));
        }
    }
}

void ResolveThroughJoins(benchmark::State& state)
{
    AutoPtr<AERelationalExpr> join = Table(0, COLUMNS_PER_TABLE);
    for (int table = 1; table < TABLE_COUNT; ++table)
    {
        join = AutoPtr<AERelationalExpr>(
            new AEJoin(AE_INNER_JOIN, std::move(join), Table(table * COLUMNS_PER_TABLE, COLUMNS_PER_TABLE)));
    }
    Resolve(state, *join);
}

void ResolveOnOneTable(benchmark::State& state)
{
    AutoPtr<AERelationalExpr> table = Table(0, TABLE_COUNT * COLUMNS_PER_TABLE);
    Resolve(state, *table);
}

const bool REGISTERED = [] {
    FerrowBench::RegisterWithReference("Resolve 1,000 names through a join of 10 tables", ResolveThroughJoins,
                                       "one table of 1,000 columns", ResolveOnOneTable);
    return true;
}();

} // namespace
