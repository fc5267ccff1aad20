// Evaluating a condition row after row touches the heap only when the tree
// is built: every node reuses its request and holder.
#include "RowColumnValue.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "AllocationCounting.h"

#include <gtest/gtest.h>
#include <sqlext.h>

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
