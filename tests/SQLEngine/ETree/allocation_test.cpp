// Evaluating a condition row after row touches the heap only when the tree
// is built: every node reuses its request and holder (comparisons and IN
// included).
#include "ArithmeticCondition.h"
#include "ArrayColumnValue.h"
#include "DSI/DSIColumnMetadata.h"
#include "FakeRelation.h"
#include "RowColumnValue.h"
#include "SQLEngine/DSIExtFunctorFactory.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "AllocationCounting.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>
#include <vector>

using namespace ETreeTesting;

TEST(ConditionAllocationTest, EvaluatingRowsAllocatesNothing)
{
    const size_t rows = 1000;
    const NullableIntColumn a = MakeColumn(rows, 3);
    const NullableIntColumn b = MakeColumn(rows, 5);
    const NullableIntColumn c = MakeColumn(rows, 7);
    size_t row = 0;
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(SQL_INTEGER);
    Tavro::Support::AutoPtr<Tavro::SQLEngine::ETBooleanExpr> condition =
        MakeNullTestCondition(type.Get(), a, b, c, row);
    condition->Open();

    size_t matches = 0;
    size_t expected = 0;
    const FerrowTest::AllocationProbe probe;
    for (row = 0; row < rows; ++row)
    {
        matches += (Tavro::SQLEngine::ET_TRUE == condition->Evaluate()) ? 1 : 0;
        expected += PlainNullTest(a, b, c, row) ? 1 : 0;
    }
    EXPECT_EQ(0, probe.Count());
    EXPECT_EQ(expected, matches);
    EXPECT_LT(0u, matches);
    EXPECT_GT(rows, matches);
}

namespace {

// Evaluates the condition over every row once to warm the holders up (a
// character holder grows to the longest value), then once more while
// counting allocations; answers the count and checks both passes agree.
size_t AllocationsOfSecondPass(Tavro::SQLEngine::ETBooleanExpr& io_condition, size_t& io_row, size_t in_rows)
{
    std::vector<Tavro::SQLEngine::ETBoolean> first;
    for (io_row = 0; io_row < in_rows; ++io_row)
    {
        first.push_back(io_condition.Evaluate());
    }
    std::vector<Tavro::SQLEngine::ETBoolean> second(in_rows);
    const FerrowTest::AllocationProbe probe;
    for (io_row = 0; io_row < in_rows; ++io_row)
    {
        second[io_row] = io_condition.Evaluate();
    }
    const size_t allocations = probe.Count();
    EXPECT_EQ(first, second);
    return allocations;
}

} // namespace

TEST(ConditionAllocationTest, ComparingRowsAllocatesNothing)
{
    using namespace Tavro::SQLEngine;
    using Tavro::Support::AutoPtr;
    using Tavro::Support::SharedPtr;
    Tavro::Support::SqlTypeMetadataFactory* types =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance();
    AutoPtr<Tavro::Support::SqlTypeMetadata> integer = types->CreateNewSqlTypeMetadata(SQL_INTEGER);
    AutoPtr<Tavro::Support::SqlTypeMetadata> varchar = types->CreateNewSqlTypeMetadata(SQL_VARCHAR);
    DSIExtFunctorFactory functors;
    const Tavro::DSI::DSIColumnMetadata column;
    const std::vector<int32_t> integers = {5, 1, 9, 3, 7, 5, 2};
    const std::vector<std::string> texts = {"a", "abc  ", "", "abcdefgh", "ab", "x"};
    size_t row = 0;

    AutoPtr<ETBooleanExpr> lessThan = ETComparisonFactory::MakeNewComparison(
        SE_COMP_LT, integer.Get(), column, SharedPtr<ETValueExpr>(new ArrayColumnValue<int32_t>(integers, row)),
        SharedPtr<ETValueExpr>(new ConstantValue<int32_t>(5)), &functors, false);
    EXPECT_EQ(0u, AllocationsOfSecondPass(*lessThan, row, integers.size()));

    AutoPtr<ETBooleanExpr> textEqual = ETComparisonFactory::MakeNewComparison(
        SE_COMP_EQ, varchar.Get(), column, SharedPtr<ETValueExpr>(new TextValue(texts, row)),
        SharedPtr<ETValueExpr>(new TextValue("abc")), &functors, true);
    EXPECT_EQ(0u, AllocationsOfSecondPass(*textEqual, row, texts.size()));

    std::vector<FakeRelation::Row> subqueryRows;
    for (int32_t value : {4, 3, 2, 1})
    {
        subqueryRows.push_back({TestCell::Int32(value)});
    }
    AutoPtr<ETBooleanExpr> in = ETComparisonFactory::MakeNewInPredicate(
        integer.Get(), column, SharedPtr<ETValueExpr>(new ArrayColumnValue<int32_t>(integers, row)),
        AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, std::move(subqueryRows))), &functors, false);
    in->Open();
    EXPECT_EQ(0u, AllocationsOfSecondPass(*in, row, integers.size()));
}

TEST(ConditionAllocationTest, ComputingRowsAllocatesNothing)
{
    using namespace Tavro::SQLEngine;
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> integer =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(SQL_INTEGER);
    const std::vector<int32_t> values = {5, 1, 9, 3, 7, 5, 2};
    const int32_t bound = 5;
    Tavro::Support::SharedPtr<ETParameterData> parameter(new ETParameterData(&bound, sizeof(bound), false, nullptr));
    size_t row = 0;
    Tavro::Support::AutoPtr<ETBooleanExpr> condition =
        MakeColumnPlusOneGreaterThanParameter(integer.Get(), values, row, parameter);
    EXPECT_EQ(0u, AllocationsOfSecondPass(*condition, row, values.size()));
    size_t matches = 0;
    for (row = 0; row < values.size(); ++row)
    {
        matches += (ET_TRUE == condition->Evaluate()) ? 1 : 0;
    }
    EXPECT_EQ(PlainColumnPlusOneGreaterThan(values, bound), matches);
}
