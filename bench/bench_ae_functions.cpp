// Typing CASE expressions and aggregates. A searched CASE of 200 WHEN clauses
// typed again (its ELSE value set), beside the UNION coercion of the same 200
// THEN values that types it: within 1.3x. An aggregate over a typed operand,
// beside cloning the operand's type and column metadata: within 3x.
#include "bench_ae_column.h"
#include "bench_reference.h"

#include "typed_data_singletons.h"

#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SingletonWrapperT;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::SqlTypeMetadataFactory;
using Tavro::Support::tavro_wstring;

constexpr size_t WHEN_COUNT = 200;

const FerrowTest::TypedDataSingletons& Singletons()
{
    static const FerrowTest::TypedDataSingletons singletons;
    return singletons;
}

using FerrowBench::BenchColumn;

class BenchCondition : public AETerminalExprT<AEBooleanExpr>
{
public:
    BenchCondition() = default;
    BenchCondition(const BenchCondition&) = default;
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new BenchCondition(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_BX_BOOLEANTRUE; }
    tavro_wstring GetLogString() const override { return tavro_wstring("BenchCondition"); }
};

// THEN values of three numeric types in turn.
std::vector<SharedPtr<AEValueExpr>> ThenValues()
{
    const int16_t types[] = {SQL_INTEGER, SQL_SMALLINT, SQL_DOUBLE};
    std::vector<SharedPtr<AEValueExpr>> values;
    for (size_t i = 0; i < WHEN_COUNT; ++i)
    {
        values.push_back(SharedPtr<AEValueExpr>(new BenchColumn(types[i % 3])));
    }
    return values;
}

void BM_SearchedCaseOf200Whens(benchmark::State& state)
{
    Singletons();
    DSIExtCoercionHandler handler;
    AutoPtr<AEValueList> whens(new AEValueList());
    for (SharedPtr<AEValueExpr>& then : ThenValues())
    {
        whens->AddNode(SharedPtr<AEValueExpr>(new AESearchedWhenClause(AutoPtr<AEBooleanExpr>(new BenchCondition()), then)));
    }
    AESearchedCase searched(std::move(whens), SharedPtr<AEValueExpr>(), &handler);
    // A NULL ELSE value takes no part in the type: setting it types the CASE
    // from its 200 THEN values again.
    SharedPtr<AEValueExpr> elseValue(new AENull());
    for (auto _ : state)
    {
        searched.SetElseClause(elseValue);
        benchmark::DoNotOptimize(searched.GetMetadata());
        searched.TakeElseClause();
    }
}

void BM_UnionOfTheThenValues(benchmark::State& state)
{
    Singletons();
    DSIExtCoercionHandler handler;
    const std::vector<SharedPtr<AEValueExpr>> values = ThenValues();
    std::vector<Tavro::DSI::IColumn*> asColumns;
    for (const SharedPtr<AEValueExpr>& value : values)
    {
        asColumns.push_back(value.Get());
    }
    for (auto _ : state)
    {
        AutoPtr<SqlTypeMetadata> type;
        AutoPtr<Tavro::DSI::DSIColumnMetadata> column;
        AEMetadataUtils::CoerceMetadataForUnion(handler, asColumns, type, column);
        benchmark::DoNotOptimize(type.Get());
    }
}

void BM_AggregateOverTypedOperand(benchmark::State& state)
{
    Singletons();
    DSIExtCoercionHandler handler;
    SharedPtr<AEValueExpr> operand(new BenchColumn(SQL_DECIMAL));
    for (auto _ : state)
    {
        AEAggrFunction average(SE_FUNCT_AVG, SE_SET_QUANTIFIER_ALL, operand, &handler);
        benchmark::DoNotOptimize(average.GetMetadata());
    }
}

void BM_OperandMetadataCloned(benchmark::State& state)
{
    Singletons();
    SharedPtr<AEValueExpr> operand(new BenchColumn(SQL_DECIMAL));
    for (auto _ : state)
    {
        AutoPtr<SqlTypeMetadata> type = operand->GetMetadata()->Clone();
        AutoPtr<Tavro::DSI::DSIColumnMetadata> column = operand->GetColumnMetadata()->Clone();
        benchmark::DoNotOptimize(type.Get());
        benchmark::DoNotOptimize(column.Get());
    }
}

const bool s_registered = [] {
    FerrowBench::RegisterWithReference("BM_SearchedCaseOf200Whens", BM_SearchedCaseOf200Whens,
                                       "union of the THEN values", BM_UnionOfTheThenValues);
    FerrowBench::RegisterWithReference("BM_AggregateOverTypedOperand", BM_AggregateOverTypedOperand,
                                       "operand metadata cloned", BM_OperandMetadataCloned);
    return true;
}();

} // namespace
