// VARIANCE and STDDEV, sample and population, with and without DISTINCT,
// over doubles and exact numerics.
#include "aggregate_testing.h"

#include "SQLEngine/ETree/Value/AggregateFunctions/ETVarianceAggrFn.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::TDWExactNumericType;

// GoogleTest builds a new fixture object for each test, so tests share no statement or engine.
// Within one test all the forms run against the same scope, one node after another.
class VarianceTest : public ::testing::Test
{
protected:
    // The DISTINCT nodes are handed this scope's cancel flag and executor context. Nodes are
    // locals of the helpers and test bodies, so they are destroyed before the scope is.
    ExecutorScope m_scope;
};

// Which of the eight families.
struct Form
{
    bool m_isStdDev;
    bool m_isDistinct;
    bool m_isPopulation;
};

// The order matters, because tests index their expectation tables by it. Each half runs sample
// variance, population variance, sample deviation, population deviation. The second half repeats
// the first with DISTINCT, so i % 4 picks the statistic and i >= 4 means DISTINCT.
const Form ALL_FORMS[] = {
    {false, false, false}, {false, false, true}, {true, false, false}, {true, false, true},
    {false, true, false},  {false, true, true},  {true, true, false},  {true, true, true},
};

// Labels the form in failure traces, for example "STDDEV_POP DISTINCT" for {true, true, true}.
std::string Name(const Form& in_form)
{
    return std::string(in_form.m_isStdDev ? "STDDEV" : "VARIANCE") + (in_form.m_isPopulation ? "_POP" : "") +
           (in_form.m_isDistinct ? " DISTINCT" : "");
}

// T is the C type in which the operand's cells are stored and has to match in_type: the tests pair
// int with SQL_INTEGER, long long with SQL_BIGINT and float with SQL_REAL. Only the DISTINCT
// classes take the cancel flag and the executor context.
template <class T>
AutoPtr<ETAggregateFn> MakeDouble(const Form& in_form, SharedPtr<ETValueExpr> in_operand, SqlTypeMetadata* in_type,
                                  ExecutorScope& io_scope)
{
    const bool pop = in_form.m_isPopulation;
    if (in_form.m_isDistinct)
    {
        if (in_form.m_isStdDev)
        {
            return AutoPtr<ETAggregateFn>(new ETStdDevDistinctAggrFn<double, T>(
                std::move(in_operand), in_type, 8, 0, io_scope.Cancel(), io_scope.Context(), pop));
        }
        return AutoPtr<ETAggregateFn>(new ETVarDistinctAggrFn<double, T>(std::move(in_operand), in_type, 8, 0,
                                                                         io_scope.Cancel(), io_scope.Context(), pop));
    }
    if (in_form.m_isStdDev)
    {
        return AutoPtr<ETAggregateFn>(new ETStdDevAggrFn<double, T>(std::move(in_operand), in_type, pop));
    }
    return AutoPtr<ETAggregateFn>(new ETVarAggrFn<double, T>(std::move(in_operand), in_type, pop));
}

// in_resultScale reaches just the DISTINCT constructors; the other two take no scale. The caller's
// result metadata therefore has to carry the same scale for all forms to be comparable.
AutoPtr<ETAggregateFn> MakeExact(const Form& in_form, SharedPtr<ETValueExpr> in_operand, SqlTypeMetadata* in_type,
                                 short in_resultScale, ExecutorScope& io_scope)
{
    const bool pop = in_form.m_isPopulation;
    if (in_form.m_isDistinct)
    {
        if (in_form.m_isStdDev)
        {
            return AutoPtr<ETAggregateFn>(new ETStdDevDistinctExactNumAggrFn(
                std::move(in_operand), in_type, 8, in_resultScale, io_scope.Cancel(), io_scope.Context(), pop));
        }
        return AutoPtr<ETAggregateFn>(new ETVarDistinctExactNumAggrFn(
            std::move(in_operand), in_type, 8, in_resultScale, io_scope.Cancel(), io_scope.Context(), pop));
    }
    if (in_form.m_isStdDev)
    {
        return AutoPtr<ETAggregateFn>(new ETStdDevExactNumAggrFn(std::move(in_operand), in_type, pop));
    }
    return AutoPtr<ETAggregateFn>(new ETVarExactNumAggrFn(std::move(in_operand), in_type, pop));
}

// The double result of the form over INTEGER cells; NaN stands for NULL.
double OverIntegers(const Form& in_form, std::vector<TestCell> in_cells, ExecutorScope& io_scope)
{
    // The node gets the operand metadata as a raw pointer. Declared before the node, the metadata
    // is destroyed after it.
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    AutoPtr<SqlTypeMetadata> result = TypeOf(SQL_DOUBLE);
    // The count has to be read before the cells are moved into the probe on the next line.
    const size_t rows = in_cells.size();
    AutoPtr<ETAggregateFn> node = MakeDouble<int>(in_form, Probe(std::move(in_cells)), integer.Get(), io_scope);
    const auto value = DriveGroup(*node, rows, *result);
    // With NULL mapped to NaN, a caller cannot tell a NULL result from a computed NaN. A test that
    // needs the difference has to drive the node itself.
    return value ? ValueOf<double>(*value) : std::numeric_limits<double>::quiet_NaN();
}

// The exact result's text over NUMERIC(5,1) cells at result scale 12.
std::string OverDecimals(const Form& in_form, std::vector<TestCell> in_cells, ExecutorScope& io_scope)
{
    AutoPtr<SqlTypeMetadata> numeric = TypeOf(SQL_NUMERIC, -1, 5, 1);
    // Scale 12 here and the 12 passed to MakeExact belong together; change both or neither.
    AutoPtr<SqlTypeMetadata> result = TypeOf(SQL_DECIMAL, -1, 38, 12);
    const size_t rows = in_cells.size();
    AutoPtr<ETAggregateFn> node = MakeExact(in_form, Probe(std::move(in_cells)), numeric.Get(), 12, io_scope);
    // An exact numeric has padding bytes (after its magnitude's word count),
    // which two reads need not fill alike: the reads are compared by value.
    const auto text = [](const GroupRead& in_read) {
        return in_read ? ValueOf<TDWExactNumericType>(*in_read).ToString(true) : std::string("NULL");
    };
    const std::array<GroupRead, 2> reads = DriveGroupTwice(*node, rows, *result);
    EXPECT_EQ(text(reads[0]), text(reads[1])) << "a second read differs";
    return text(reads[0]);
}

TEST_F(VarianceTest, TheFormsOverOneToFourAndOverNoValues)
{
    // The mean of 1 to 4 is 2.5 and the squared deviations add up to 2.25 + 0.25 + 0.25 + 2.25 =
    // 5. The sample forms divide by 3, the population forms by 4.
    const double expected[] = {5.0 / 3, 1.25, std::sqrt(5.0 / 3), std::sqrt(1.25)};
    for (size_t i = 0; i < 8; ++i)
    {
        const Form& form = ALL_FORMS[i];
        SCOPED_TRACE(Name(form));
        // The four values differ, so DISTINCT drops nothing and both halves of ALL_FORMS share the
        // expectations.
        EXPECT_DOUBLE_EQ(expected[i % 4], OverIntegers(form, Ints({1, 2, 3, 4}), m_scope));
        EXPECT_TRUE(std::isnan(OverIntegers(form, {}, m_scope))) << "no rows: NULL";
        EXPECT_TRUE(std::isnan(OverIntegers(form, {TestCell::Null(), TestCell::Null()}, m_scope))) << "NULLs";
        EXPECT_EQ("NULL", OverDecimals(form, {}, m_scope));
        // One value: NULL for the sample forms, 0 for the population forms.
        const double one = OverIntegers(form, Ints({7}), m_scope);
        const std::string oneExact = OverDecimals(form, {Decimal("7.0")}, m_scope);
        if (form.m_isPopulation)
        {
            EXPECT_EQ(0.0, one);
            // The square root comes back from a double and is only ever
            // rounded down to the result's scale, never padded up to it.
            EXPECT_EQ(form.m_isStdDev ? "0" : "0.000000000000", oneExact);
        }
        else
        {
            // A sample divides by n - 1, which is 0 for a single value, so there is no result to
            // give.
            EXPECT_TRUE(std::isnan(one));
            EXPECT_EQ("NULL", oneExact);
        }
    }
}

TEST_F(VarianceTest, DistinctCountsEachValueOnce)
{
    // DISTINCT leaves 1 and 2, as the NULL is skipped: mean 1.5, squared deviations adding up to
    // 0.5, divided by 1 for the sample and by 2 for the population.
    std::vector<TestCell> cells = Ints({1, 1, 2});
    cells.push_back(TestCell::Null());
    EXPECT_DOUBLE_EQ(0.5, OverIntegers({false, true, false}, cells, m_scope));
    EXPECT_DOUBLE_EQ(0.25, OverIntegers({false, true, true}, cells, m_scope));
    // Without DISTINCT the three values have mean 4/3 and squared deviations adding up to 2/3,
    // halved to 1/3. That has no exact binary form, hence the tolerance.
    EXPECT_NEAR(1.0 / 3, OverIntegers({false, false, false}, cells, m_scope), 1e-15);
}

TEST_F(VarianceTest, LargeBigintsLoseNothingToCancellation)
{
    AutoPtr<SqlTypeMetadata> bigint = TypeOf(SQL_BIGINT);
    AutoPtr<SqlTypeMetadata> result = TypeOf(SQL_DOUBLE);
    std::vector<TestCell> cells;
    // The offsets have mean 10 and squared deviations 36 + 9 + 9 + 36 = 90, giving 30 over 3 and
    // 22.5 over 4. The values' own squares are near 1e18, past the 2^53 up to which a double holds
    // every integer, so subtracting sums of such squares could lose these small results.
    for (long long offset : {4, 7, 13, 16})
    {
        cells.push_back(TestCell::Of<long long>(1000000000LL + offset));
    }
    for (const Form& form : ALL_FORMS)
    {
        // The roots of 30 and 22.5 are irrational, so the exact comparison below suits only the
        // variances.
        if (form.m_isStdDev)
        {
            continue;
        }
        SCOPED_TRACE(Name(form));
        // The probe gets a copy of the cells, since the next form needs them again.
        AutoPtr<ETAggregateFn> node = MakeDouble<long long>(form, Probe(cells), bigint.Get(), m_scope);
        EXPECT_EQ(form.m_isPopulation ? 22.5 : 30.0, ValueOf<double>(*DriveGroup(*node, cells.size(), *result)));
    }
}

TEST_F(VarianceTest, ExactFormsRoundToTheResultScale)
{
    const std::vector<TestCell> cells = {Decimal("1.0"), Decimal("2.0")};
    for (const Form& form : ALL_FORMS)
    {
        // The two texts below hold for a divisor of 1; the population divisor of 2 gives 0.25
        // instead.
        if (form.m_isPopulation)
        {
            continue;
        }
        SCOPED_TRACE(Name(form));
        // The root of 0.5 is 0.70710678118654..., so the twelfth decimal has to round up from 6 to
        // 7; cutting it off would fail.
        EXPECT_EQ(form.m_isStdDev ? "0.707106781187" : "0.500000000000", OverDecimals(form, cells, m_scope));
    }
    EXPECT_EQ("0.250000000000", OverDecimals({false, false, true}, cells, m_scope));
}

TEST_F(VarianceTest, ANaNOperandMakesTheResultNaN)
{
    AutoPtr<SqlTypeMetadata> real = TypeOf(SQL_REAL);
    AutoPtr<SqlTypeMetadata> result = TypeOf(SQL_DOUBLE);
    // The NaN sits between two finite values, so the one that follows must not clear it.
    const std::vector<TestCell> cells = {TestCell::Of(1.0f), TestCell::Of(std::numeric_limits<float>::quiet_NaN()),
                                         TestCell::Of(2.0f)};
    for (const Form& form : {ALL_FORMS[0], ALL_FORMS[3]})
    {
        SCOPED_TRACE(Name(form));
        AutoPtr<ETAggregateFn> node = MakeDouble<float>(form, Probe(cells), real.Get(), m_scope);
        const auto value = DriveGroup(*node, cells.size(), *result);
        // This separates a NaN result from NULL, and the value is dereferenced next.
        ASSERT_TRUE(value);
        EXPECT_TRUE(std::isnan(ValueOf<double>(*value)));
    }
}

// No row is driven here: the strings, ids and quantifier are read from nodes that have only been
// constructed.
TEST_F(VarianceTest, LogStringsAndFunctionIdsFollowThePopulationFlag)
{
    const char* const expected[] = {
        "ETVarAggrFn - Sample",
        "ETVarAggrFn - Population",
        "ETStdDevtAggrFn - Sample",
        "ETStdDevAggrFn - Population",
        "ETVarDistinctAggrFn - Sample",
        "ETVarDistinctAggrFn - Population",
        "ETStdDevDistinctAggrFn - Sample",
        "ETStdDevDistinctAggrFn - Population",
    };
    const char* const expectedExact[] = {
        "ETVarExactNumAggrFn - Sample",
        "ETVarExactNumAggrFn - Population",
        "ETStdDevtAggrFn - Sample",
        "ETStdDevExactNumAggrFn - Population",
        "ETVarDistinctExactNumAggrFn - Sample",
        "ETVarDistinctExactNumAggrFn - Population",
        "ETStdDevDistinctExactNumAggrFn - Sample",
        "ETStdDevDistinctExactNumAggrFn - Population",
    };
    // DISTINCT does not change the function id, so four ids serve eight forms; the quantifier
    // tells the halves apart.
    const SEAggrFunctionID ids[] = {SE_FUNCT_VARIANCE, SE_FUNCT_VARIANCE_POP, SE_FUNCT_STDDEV, SE_FUNCT_STDDEV_POP};
    AutoPtr<SqlTypeMetadata> integer = TypeOf(SQL_INTEGER);
    AutoPtr<SqlTypeMetadata> numeric = TypeOf(SQL_NUMERIC, -1, 5, 1);
    for (size_t i = 0; i < 8; ++i)
    {
        const Form& form = ALL_FORMS[i];
        SCOPED_TRACE(Name(form));
        AutoPtr<ETAggregateFn> node = MakeDouble<int>(form, Probe({}), integer.Get(), m_scope);
        AutoPtr<ETAggregateFn> exact = MakeExact(form, Probe({}), numeric.Get(), 12, m_scope);
        EXPECT_EQ(expected[i], node->GetLogString().GetAsUTF8());
        EXPECT_EQ(expectedExact[i], exact->GetLogString().GetAsUTF8());
        EXPECT_EQ(ids[i % 4], node->GetAggregationType());
        EXPECT_EQ(ids[i % 4], exact->GetAggregationType());
        EXPECT_EQ(form.m_isDistinct ? SE_SET_QUANTIFIER_DISTINCT : SE_SET_QUANTIFIER_ALL, node->GetQuantifierType());
    }
}

} // namespace
