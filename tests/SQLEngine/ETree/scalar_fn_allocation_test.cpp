// The integer and double forms of the numeric functions evaluate row after
// row without touching the heap: the holders made every request when the
// node was built.
#include "ArrayColumnValue.h"
#include "scalar_fn_testing.h"

#include "SQLEngine/ETree/Value/ScalarFunctions/ETAbsFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETCeilingFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETDoubleFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETModFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETPowerFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETRandFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETRoundFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETSignFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETTruncateFn.h"

#include "AllocationCounting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;

namespace {

// Function nodes are run over columns of this many values while an allocation probe counts heap
// requests, and each count must be zero. The test builds a node over array columns that share one
// row variable, and the summing helper advances that variable, reads the node and adds up the
// results. The sum is checked as well, so that a node which yields only zeros does not pass.
const size_t ROWS = 1000;

template <class T>
std::vector<T> Column(T in_start, T in_step)
{
    // Each value is computed from its row number and not by repeated addition. Column(-500, 1)
    // runs from -500 to 499.
    std::vector<T> values;
    for (size_t row = 0; row < ROWS; ++row)
    {
        values.push_back(static_cast<T>(in_start + static_cast<T>(row) * in_step));
    }
    return values;
}

// Reads the node once per row into one request of the result type and
// answers the sum of the values, counting the allocations of the loop.
template <class R>
double SumOverRows(ETValueExpr& io_node, size_t& io_row, long& out_allocations)
{
    AutoPtr<SqlTypeMetadata> type = TypeFor<R>();
    // The holder for the result is created here, ahead of the probe, so its memory is not counted.
    // The type is passed as a raw pointer and must outlive the request.
    ETDataRequest request(type.Get(), false);
    io_node.Open();
    double sum = 0.0;
    // Counting starts after Open and ends before Close, so what the node requests in those two
    // calls stays out of the figure.
    const FerrowTest::AllocationProbe probe;
    // The loop variable is the caller's own, the one the array columns were built with; advancing
    // it is what moves them to the next value.
    for (io_row = 0; io_row < ROWS; ++io_row)
    {
        // The request is reused for every row, so the null flag is reset before each read.
        request.GetSqlData()->SetNull(false);
        io_node.RetrieveData(request);
        // The cast holds because the request was built from TypeFor<R>, so R has to be the native
        // type of the node's result.
        sum += static_cast<double>(*static_cast<const R*>(request.GetSqlData()->GetBuffer()));
    }
    out_allocations = probe.Count();
    io_node.Close();
    return sum;
}

} // namespace

TEST(ScalarFnAllocationTest, IntegerAndDoubleFormsAllocateNothingPerRow)
{
    size_t row = 0;
    const std::vector<double> doubles = Column(-250.125, 0.5);
    const std::vector<int> ints = Column(-500, 1);
    const std::vector<long long> longs = Column(-5000000000LL, 12345LL);
    const std::vector<float> floats = Column(-10.25f, 0.25f);
    // Starts at a value that cannot pass for a count of zero.
    long allocations = -1;

    FnCall<ETRoundFn<double>> round(TypesOf<double, int>(),
                                    {new ArrayColumnValue<double>(doubles, row), new ConstantValue<int>(2)});
    EXPECT_NE(0.0, SumOverRows<double>(*round, row, allocations));
    EXPECT_EQ(0, allocations) << "ROUND(double, 2)";

    FnCall<ETModFn<int>> mod(TypesOf<int, int>(), {new ArrayColumnValue<int>(ints, row), new ConstantValue<int>(7)});
    EXPECT_NE(0.0, SumOverRows<int>(*mod, row, allocations));
    EXPECT_EQ(0, allocations) << "MOD(int, 7)";

    FnCall<ETAbsFn<long long>> abs(TypesOf<long long>(), {new ArrayColumnValue<long long>(longs, row)});
    // Every input is negative, the last being -4987667345, so a positive sum also shows that the
    // sign was dropped.
    EXPECT_LT(0.0, SumOverRows<long long>(*abs, row, allocations));
    EXPECT_EQ(0, allocations) << "ABS(bigint)";

    FnCall<ETTruncateFn<long long>> truncate(TypesOf<long long, int>(),
                                             {new ArrayColumnValue<long long>(longs, row), new ConstantValue<int>(-3)});
    EXPECT_NE(0.0, SumOverRows<long long>(*truncate, row, allocations));
    EXPECT_EQ(0, allocations) << "TRUNCATE(bigint, -3)";

    // Runs from 3 to 6996, so the rounded sum must be positive.
    const std::vector<int> positives = Column(3, 7);
    FnCall<ETRoundFn<int>> roundInt(TypesOf<int, int>(),
                                    {new ArrayColumnValue<int>(positives, row), new ConstantValue<int>(-1)});
    EXPECT_LT(0.0, SumOverRows<int>(*roundInt, row, allocations));
    EXPECT_EQ(0, allocations) << "ROUND(int, -1)";

    FnCall<ETCeilingFn<float>> ceiling(TypesOf<float>(), {new ArrayColumnValue<float>(floats, row)});
    EXPECT_NE(0.0, SumOverRows<float>(*ceiling, row, allocations));
    EXPECT_EQ(0, allocations) << "CEILING(real)";

    // The column has 501 negative values, up to -0.125 at row 500, and 499 positive ones, so the
    // signs add up to -2 and not to zero.
    FnCall<ETSignFn<double>> sign(TypesOf<double>(), {new ArrayColumnValue<double>(doubles, row)});
    EXPECT_NE(0.0, SumOverRows<double>(*sign, row, allocations));
    EXPECT_EQ(0, allocations) << "SIGN(double)";

    FnCall<ETPowerFn<int>> power(TypesOf<double, int>(),
                                 {new ArrayColumnValue<double>(doubles, row), new ConstantValue<int>(2)});
    EXPECT_LT(0.0, SumOverRows<double>(*power, row, allocations));
    EXPECT_EQ(0, allocations) << "POWER(double, 2)";

    FnCall<ETATanFn> atan(TypesOf<double>(), {new ArrayColumnValue<double>(doubles, row)});
    EXPECT_NE(0.0, SumOverRows<double>(*atan, row, allocations));
    EXPECT_EQ(0, allocations) << "ATAN(double)";

    // The argument changes with each row, so the count also covers handling a new one every time.
    FnCall<ETRand1Fn> rand(TypesOf<int>(), {new ArrayColumnValue<int>(ints, row)});
    EXPECT_LT(0.0, SumOverRows<double>(*rand, row, allocations));
    EXPECT_EQ(0, allocations) << "RAND(int)";
}
