// Date and time nodes over 10 million timestamps read from an in-memory
// leaf, each beside a plain loop doing the same calendar arithmetic on the
// same vector. Targets: DAYOFWEEK and TIMESTAMPADD(SQL_TSI_DAY, 45, ts)
// within 4 times their loops, allocating nothing per row.
#include "bench_reference.h"

#include "ArrayColumnValue.h"
#include "ProbeValue.h"
#include "scalar_fn_testing.h"
#include "typed_data_singletons.h"

#include "SQLEngine/ETree/Value/ScalarFunctions/ETDateTimeFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarUtils.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/TDWDate.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::TDWDate;
using Tavro::Support::TDWTimestamp;

constexpr size_t ROWS = 10 * 1000 * 1000;
constexpr long long DAYS = 45;

// Ties the platform's start and stop to one object's lifetime, so a static instance keeps the
// platform up until the process exits.
struct BenchEnvironment
{
    BenchEnvironment() { Tavro::Support::Platform::InitializePlatform(); }
    ~BenchEnvironment() { Tavro::Support::Platform::UninitializePlatform(); }
};

void Environment()
{
    // Function-local statics are built on the first call and destroyed in reverse order, so the
    // typed-data singletons go while the platform is still initialized. Swapping these two lines
    // would uninitialize the platform first. Later calls do nothing.
    static const BenchEnvironment environment;
    static const FerrowTest::TypedDataSingletons singletons;
}

// Days spread over 1900 to 2100.
const std::vector<TDWTimestamp>& Timestamps()
{
    static std::vector<TDWTimestamp> values;
    // Filled on the first call only; the node and the plain loop then read the same values.
    if (values.empty())
    {
        values.reserve(ROWS);
        for (size_t row = 0; row < ROWS; ++row)
        {
            // Spreads the dates without a random generator, so each run sees the same data. Row 1
            // gives 7919, which becomes 2019-12-24 23:59. The day stops at 28, so the date exists
            // in every month, February included.
            const size_t mixed = (row * 7919) % 1000003;
            values.emplace_back(static_cast<short>(1900 + mixed % 200), static_cast<unsigned short>(1 + mixed % 12),
                                static_cast<unsigned short>(1 + mixed % 28), static_cast<unsigned short>(mixed % 24),
                                static_cast<unsigned short>(mixed % 60), 0, 0);
        }
    }
    return values;
}

std::vector<AutoPtr<SqlTypeMetadata>> Types(std::initializer_list<int16_t> in_codes)
{
    std::vector<AutoPtr<SqlTypeMetadata>> types;
    for (const int16_t code : in_codes)
    {
        types.push_back(MetadataOf(code));
    }
    return types;
}

// Reads the node once per row into one request; the fold keeps every row.
template <class Fn, class Fold>
void RunRows(benchmark::State& state, FnCall<Fn>& io_call, int16_t in_resultType, size_t& io_row, Fold in_fold)
{
    AutoPtr<SqlTypeMetadata> type = MetadataOf(in_resultType);
    // One request serves every row, so the loop itself creates nothing per row.
    ETDataRequest request(type.Get(), false);
    io_call->Open();
    // Fetched ahead of the timed loop, so that filling the vector on a first call is not measured.
    const std::vector<TDWTimestamp>& values = Timestamps();
    for (auto _ : state)
    {
        long long sum = 0;
        // The counter is the caller's variable, the same one its timestamp leaf was built with, so
        // advancing it here is what moves the leaf to the next row.
        for (io_row = 0; io_row < values.size(); ++io_row)
        {
            // The request is reused, so a null flag set by an earlier row must not carry over.
            request.GetSqlData()->SetNull(false);
            io_call->RetrieveData(request);
            // The fold gets the raw buffer and casts it, so its pointer type has to match
            // in_resultType.
            sum += in_fold(request.GetSqlData()->GetBuffer());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}

void BM_DayOfWeekNode(benchmark::State& state)
{
    Environment();
    size_t row = 0;
    FnCall<ETDayOfWeekFn> call(Types({SQL_TYPE_TIMESTAMP}), {new InMemoryColumn<TDWTimestamp>(Timestamps(), row)});
    RunRows(state, call, SQL_INTEGER, row, [](const void* in_value) { return *static_cast<const int32_t*>(in_value); });
}

void BM_PlainDayOfWeekLoop(benchmark::State& state)
{
    const std::vector<TDWTimestamp>& values = Timestamps();
    for (auto _ : state)
    {
        long long sum = 0;
        for (const TDWTimestamp& value : values)
        {
            // DAYOFWEEK numbers the days from 1 for Sunday, hence the 1 added to the helper's
            // result.
            sum += ETScalarUtils::CalculateDayOfWeek(value.Year, value.Month, value.Day) + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}

void BM_TimestampAddDayNode(benchmark::State& state)
{
    Environment();
    size_t row = 0;
    const std::vector<long long> count{DAYS};
    // The count column has a single element, so its row stays at 0 while the timestamp's row
    // advances.
    const size_t countRow = 0;
    FnCall<ETTimestampAddFn> call(Types({SQL_VARCHAR, SQL_BIGINT, SQL_TYPE_TIMESTAMP}),
                                  {new ProbeValue({TestCell::Text("SQL_TSI_DAY")}),
                                   new InMemoryColumn<long long>(count, countRow),
                                   new InMemoryColumn<TDWTimestamp>(Timestamps(), row)});
    RunRows(state, call, SQL_TYPE_TIMESTAMP, row, [](const void* in_value) {
        const TDWTimestamp& sum = *static_cast<const TDWTimestamp*>(in_value);
        // Day plus month is also what the plain loop adds up per row.
        return sum.Day + sum.Month;
    });
}

// The day step on its own: whole months off the day count, then the day.
void BM_PlainDayAdditionLoop(benchmark::State& state)
{
    const std::vector<TDWTimestamp>& values = Timestamps();
    // Reading the count through a volatile keeps the compiler from specializing the loop below for
    // a constant 45.
    volatile long long daysSource = DAYS;
    const long long days = daysSource;
    for (auto _ : state)
    {
        long long sum = 0;
        for (const TDWTimestamp& value : values)
        {
            short year = value.Year;
            unsigned short month = value.Month;
            long long day = value.Day + days;
            // 2019-12-24 plus 45 starts as day 69. Taking off December's 31 leaves 38 in January
            // 2020, and January's 31 leaves 7, so the result is 2020-02-07. The month's length is
            // subtracted before month and year change, and the year is passed along because
            // February depends on it.
            while (day > TDWDate::GetNumberDays(year, month))
            {
                day -= TDWDate::GetNumberDays(year, month);
                // The increment happens even when the test succeeds, so December leaves 13 behind
                // and the month is set back to 1.
                if (12 == month++)
                {
                    month = 1;
                    ++year;
                }
            }
            sum += day + month;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}

// Initializing these constants is what registers the benchmarks; nothing else reads them.
const auto g_dayOfWeek =
    FerrowBench::RegisterWithReference("BM_DayOfWeekNode", BM_DayOfWeekNode, "plain loop", BM_PlainDayOfWeekLoop);
const auto g_timestampAdd = FerrowBench::RegisterWithReference("BM_TimestampAddDayNode", BM_TimestampAddDayNode,
                                                               "plain loop", BM_PlainDayAdditionLoop);

} // namespace
