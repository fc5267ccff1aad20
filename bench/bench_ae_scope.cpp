// Resolving every column name of a three-table FROM (300 columns each)
// through the block's table symbols, beside the same scan as plain
// case-insensitive name comparisons; and a rename's column metadata over an
// unchanged operand, beside one comparison of two column metadata records.
#include "bench_reference.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AEBuilder/AETableSymbols.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

const int TABLE_COUNT = 3;
const int COLUMNS_PER_TABLE = 300;

void EnsureTypeUtilities()
{
    if (!Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataTypeUtilities>::HasInstance())
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataTypeUtilities>::SetInstance(
            new Tavro::Support::SqlDataTypeUtilities());
    }
}

tavro_wstring ColumnName(int in_table, int in_column)
{
    return tavro_wstring("t" + std::to_string(in_table) + "_column_" + std::to_string(in_column));
}

// A named table whose columns are named t<k>_column_<i>.
class BenchTable : public AETerminalExprT<AENamedRelationalExpr>
{
public:
    explicit BenchTable(int in_table) : m_name("T" + std::to_string(in_table))
    {
        Tavro::Support::SqlTypeMetadataFactory factory;
        for (int index = 0; index < COLUMNS_PER_TABLE; ++index)
        {
            auto* metadata = new Tavro::DSI::DSIColumnMetadata(Tavro::DSI::DSIColumnMetadata::GetDefaultCollation());
            metadata->m_name = ColumnName(in_table, index);
            m_columns.push_back(std::make_unique<Tavro::DSI::DSIResultSetColumn>(
                factory.CreateNewSqlTypeMetadata(SQL_INTEGER).Detach(), metadata));
        }
    }

    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(); }
    AENodeType GetNodeType() const override { return AE_NT_RX_TABLE; }
    tavro_wstring GetLogString() const override { return tavro_wstring(m_name); }
    uint16_t GetColumnCount() const override { return COLUMNS_PER_TABLE; }
    Tavro::DSI::IColumn* GetBaseColumn(uint16_t in_index) const override { return m_columns[in_index].get(); }
    void SetDataNeeded(uint16_t, bool) override {}
    void GetTableName(tavro_wstring& out_name) const override { out_name = tavro_wstring(m_name); }
    void GetCatalogName(tavro_wstring& out_name) const override { out_name = tavro_wstring(""); }
    void GetSchemaName(tavro_wstring& out_name) const override { out_name = tavro_wstring(""); }

private:
    std::string m_name;
    std::vector<std::unique_ptr<Tavro::DSI::DSIResultSetColumn>> m_columns;
};

struct Block
{
    Block() : m_symbols(false, false)
    {
        EnsureTypeUtilities();
        for (int table = 0; table < TABLE_COUNT; ++table)
        {
            m_tables.push_back(std::make_unique<BenchTable>(table));
            m_symbols.AddTable(m_tables.back().get());
            for (int column = 0; column < COLUMNS_PER_TABLE; ++column)
            {
                AEQColumnName name;
                name.m_columnName = ColumnName(table, column);
                m_names.push_back(name);
                m_columnNames.push_back(name.m_columnName);
            }
        }
    }

    std::vector<std::unique_ptr<BenchTable>> m_tables;
    AETableSymbols m_symbols;
    std::vector<AEQColumnName> m_names;
    std::vector<tavro_wstring> m_columnNames;
};

void ResolveEveryColumn(benchmark::State& state)
{
    Block block;
    for (auto _ : state)
    {
        for (const AEQColumnName& name : block.m_names)
        {
            AEColumnInfo info;
            benchmark::DoNotOptimize(block.m_symbols.FindUniqueColumn(name, info));
        }
    }
}

// The prescribed scan: every name against every column of every table.
void CompareEveryName(benchmark::State& state)
{
    Block block;
    for (auto _ : state)
    {
        for (const tavro_wstring& name : block.m_columnNames)
        {
            size_t matches = 0;
            for (const tavro_wstring& column : block.m_columnNames)
            {
                matches += name.IsEqual(column, false) ? 1 : 0;
            }
            benchmark::DoNotOptimize(matches);
        }
    }
}

// A value leaf with its own named column metadata.
class BenchValue : public AETerminalExprT<AEValueExpr>
{
public:
    BenchValue()
    {
        AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(
            new Tavro::DSI::DSIColumnMetadata(Tavro::DSI::DSIColumnMetadata::GetDefaultCollation()));
        metadata->m_name = tavro_wstring("operand");
        metadata->m_label = tavro_wstring("operand");
        SetColumnMetadata(std::move(metadata));
    }
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new BenchValue(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_VX_LITERAL; }
    tavro_wstring GetLogString() const override { return tavro_wstring("BenchValue"); }
};

void RenameMetadataOverUnchangedOperand(benchmark::State& state)
{
    SharedPtr<AEValueExpr> operand(new BenchValue());
    AERename rename(operand, tavro_wstring("alias"));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(rename.GetColumnMetadata());
    }
}

void CompareColumnMetadataOnce(benchmark::State& state)
{
    BenchValue left;
    BenchValue right;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(*left.GetColumnMetadata() == *right.GetColumnMetadata());
    }
}

const bool REGISTERED = [] {
    FerrowBench::RegisterWithReference("Resolve each of 900 columns of three tables", ResolveEveryColumn,
                                       "tavro_wstring::IsEqual scan", CompareEveryName);
    FerrowBench::RegisterWithReference("AERename::GetColumnMetadata over an unchanged operand",
                                       RenameMetadataOverUnchangedOperand, "DSIColumnMetadata::operator==",
                                       CompareColumnMetadataOnce);
    return true;
}();

} // namespace
