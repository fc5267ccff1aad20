// The result columns of a UNION of two 500-column operands (types, sizes and
// merged column metadata of every pair), beside cloning the same 500 pairs of
// type and column metadata, the copies it cannot avoid: within 3x.
#include "bench_reference.h"

#include "typed_data_singletons.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <string>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

constexpr uint16_t COLUMN_COUNT = 500;

const FerrowTest::TypedDataSingletons& Singletons()
{
    static const FerrowTest::TypedDataSingletons singletons;
    return singletons;
}

// An operand whose columns cycle through character, integer and decimal
// types, the right one with other lengths and precisions.
class BenchRelation : public AETerminalExprT<AERelationalExpr>
{
public:
    explicit BenchRelation(bool in_isRight)
    {
        static const int16_t types[] = {SQL_VARCHAR, SQL_INTEGER, SQL_DECIMAL, SQL_WVARCHAR};
        Tavro::Support::SqlTypeMetadataFactory& factory =
            *Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance();
        for (uint16_t i = 0; i < COLUMN_COUNT; ++i)
        {
            AutoPtr<Tavro::Support::SqlTypeMetadata> type = factory.CreateNewSqlTypeMetadata(types[i % 4]);
            AutoPtr<Tavro::DSI::DSIColumnMetadata> columnMetadata(
                new Tavro::DSI::DSIColumnMetadata(Tavro::DSI::DSIColumnMetadata::GetDefaultCollation()));
            const uint32_t length = in_isRight ? 40 + i % 200 : 100;
            type->SetLengthOrIntervalPrecision(length);
            if (SQL_DECIMAL == type->GetSqlType())
            {
                type->SetPrecision(static_cast<int16_t>(in_isRight ? 12 : 18));
                type->SetScale(static_cast<int16_t>(in_isRight ? 5 : 2));
            }
            columnMetadata->m_charOrBinaryLength = length;
            columnMetadata->m_name = tavro_wstring("c" + std::to_string(i));
            columnMetadata->m_tableName = tavro_wstring(in_isRight ? "u" : "t");
            m_columns.TakeOwnership(new Tavro::DSI::DSIResultSetColumn(std::move(type), std::move(columnMetadata)));
        }
    }
    uint16_t GetColumnCount() const override { return static_cast<uint16_t>(m_columns.size()); }
    Tavro::DSI::IColumn* GetColumn(uint16_t in_index) const override { return m_columns[in_index]; }
    void SetDataNeeded(uint16_t, bool) override {}
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(); }
    AENodeType GetNodeType() const override { return AE_NT_RX_TABLE; }
    tavro_wstring GetLogString() const override { return tavro_wstring("BenchRelation"); }

private:
    Tavro::Support::AutoVector<Tavro::DSI::IColumn> m_columns;
};

void BM_SetOperationColumns(benchmark::State& state)
{
    Singletons();
    BenchRelation left(false);
    BenchRelation right(true);
    DSIExtCoercionHandler handler;
    for (auto _ : state)
    {
        AutoPtr<Tavro::DSI::DSIResultSetColumns> columns = AEMetadataUtils::GetMetadataColsForSetOperation(
            handler, left, right, AE_LTC_UNION, SE_ERR_INCOMP_UNION_COLUMN_TYPES);
        benchmark::DoNotOptimize(columns.Get());
    }
}

void BM_ColumnPairsCloned(benchmark::State& state)
{
    Singletons();
    BenchRelation left(false);
    BenchRelation right(true);
    for (auto _ : state)
    {
        for (uint16_t i = 0; i < COLUMN_COUNT; ++i)
        {
            Tavro::DSI::IColumn* leftColumn = left.GetColumn(i);
            Tavro::DSI::IColumn* rightColumn = right.GetColumn(i);
            AutoPtr<Tavro::Support::SqlTypeMetadata> leftType = AEUtils::CloneMetadata(leftColumn->GetMetadata());
            AutoPtr<Tavro::Support::SqlTypeMetadata> rightType = AEUtils::CloneMetadata(rightColumn->GetMetadata());
            AutoPtr<Tavro::DSI::DSIColumnMetadata> leftMetadata = leftColumn->GetColumnMetadata()->Clone();
            AutoPtr<Tavro::DSI::DSIColumnMetadata> rightMetadata = rightColumn->GetColumnMetadata()->Clone();
            benchmark::DoNotOptimize(leftType.Get());
            benchmark::DoNotOptimize(rightType.Get());
            benchmark::DoNotOptimize(leftMetadata.Get());
            benchmark::DoNotOptimize(rightMetadata.Get());
        }
    }
}

const bool s_registered = [] {
    auto pair = FerrowBench::RegisterWithReference("BM_SetOperationColumns", BM_SetOperationColumns,
                                                   "column pairs cloned", BM_ColumnPairsCloned);
    pair.first->Unit(benchmark::kMicrosecond);
    pair.second->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
