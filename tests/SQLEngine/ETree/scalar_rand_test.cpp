// RAND draws from the driver's own generator, never from the application's
// rand(): RAND() keeps one value per Open, RAND(seed) gives the seed's one
// value on every row, in every execution and from threads drawing at the
// same time, and neither moves the application's sequence.
#include "scalar_fn_testing.h"

#include "SQLEngine/ETree/Value/ScalarFunctions/ETRandFns.h"
#include "Support/DriverRandom.h"

#include <cstdlib>
#include <thread>

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;

namespace {

double ReadDouble(ETValueExpr& io_node)
{
    AutoPtr<SqlTypeMetadata> result = MetadataOf(SQL_DOUBLE);
    const std::optional<double> value = ReadValue<double>(io_node, *result);
    EXPECT_TRUE(value);
    return value.value_or(-1.0);
}

// RAND(seed) over a seed that stays the same on every row.
double SeededValue(int in_seed, size_t in_rows)
{
    FnCall<ETRand1Fn> call(TypesOf<int>(), {new ProbeValue({TestCell::Int32(in_seed)})});
    call->Open();
    const double first = ReadDouble(*call);
    for (size_t row = 1; row < in_rows; ++row)
    {
        EXPECT_EQ(first, ReadDouble(*call)) << "row " << row;
    }
    return first;
}

// What the driver's generator gives first for the seed, scaled as RAND
// scales it.
double SeedValue(int in_seed)
{
    return static_cast<double>(Tavro::Support::DriverRandom::FirstForSeed(static_cast<uint32_t>(in_seed))) /
           2147483647.0;
}

} // namespace

TEST(RandFnTest, WithoutSeedKeepsOneValueUntilOpenedAgain)
{
    ETRand0Fn node;
    EXPECT_EQ("ETRand0Fn", node.GetLogString().GetAsUTF8());
    node.Open();
    const double value = ReadDouble(node);
    // Draws in between do not change what the open node delivers.
    Tavro::Support::DriverRandom::Next();
    for (int row = 0; row < 5; ++row)
    {
        EXPECT_EQ(value, ReadDouble(node));
    }
    node.Close();
    node.Open();
    EXPECT_NE(value, ReadDouble(node)) << "a new draw at the next Open";
    EXPECT_LE(0.0, ReadDouble(node));
    EXPECT_GE(1.0, ReadDouble(node));
}

TEST(RandFnTest, ASeedGivesTheSameValueOnEveryRowAndRun)
{
    const double expected = SeedValue(7);
    EXPECT_EQ(expected, SeededValue(7, 10));
    EXPECT_EQ(expected, SeededValue(7, 3)) << "a second execution";
    EXPECT_NE(expected, SeededValue(8, 1));
    // The seed's 32 bits as an unsigned seed.
    EXPECT_EQ(SeedValue(-1), SeededValue(-1, 2));

    FnCall<ETRand1Fn> nullSeed(TypesOf<int>(), {new ProbeValue({TestCell::Null()})});
    nullSeed->Open();
    AutoPtr<SqlTypeMetadata> result = MetadataOf(SQL_DOUBLE);
    EXPECT_FALSE(ReadValue<double>(*nullSeed, *result));
    EXPECT_EQ("ETRand1Fn", nullSeed->GetLogString().GetAsUTF8());
}

TEST(RandFnTest, SeededDrawsFromTwoThreadsAtOnceKeepTheirValues)
{
    const double seven = SeedValue(7);
    const double nine = SeedValue(9);
    size_t mismatches[2] = {0, 0};
    const auto loop = [](int in_seed, double in_expected, size_t& out_mismatches) {
        FnCall<ETRand1Fn> call(TypesOf<int>(), {new ProbeValue({TestCell::Int32(in_seed)})});
        call->Open();
        AutoPtr<SqlTypeMetadata> result = MetadataOf(SQL_DOUBLE);
        for (int row = 0; row < 20000; ++row)
        {
            Tavro::SQLEngine::ETDataRequest request(result.Get(), false);
            request.GetSqlData()->SetNull(false);
            call->RetrieveData(request);
            out_mismatches += (in_expected == *static_cast<const double*>(request.GetSqlData()->GetBuffer())) ? 0 : 1;
        }
    };
    // Unseeded draws of a third thread interleave with both.
    std::thread first(loop, 7, seven, std::ref(mismatches[0]));
    std::thread second(loop, 9, nine, std::ref(mismatches[1]));
    ETRand0Fn unseeded;
    for (int draw = 0; draw < 20000; ++draw)
    {
        unseeded.Open();
    }
    first.join();
    second.join();
    EXPECT_EQ(0u, mismatches[0]);
    EXPECT_EQ(0u, mismatches[1]);
}

TEST(RandFnTest, DrawsLeaveTheApplicationsSequenceAlone)
{
    std::srand(42);
    const int first = std::rand();
    const int second = std::rand();
    std::srand(42);
    EXPECT_EQ(first, std::rand());
    ETRand0Fn unseeded;
    unseeded.Open();
    SeededValue(5, 2);
    EXPECT_EQ(second, std::rand()) << "RAND() and RAND(seed) neither draw from nor reseed rand()";
}
