// Day and microsecond counts of Arrow date and timestamp columns as typed
// values. Target: within 20 ns per value. The reference in the same run is
// gmtime_r on the same counts (as seconds), the C library's broken-down UTC
// time.

#include "DriverSupport/DSConversionUtils.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <cstdint>
#include <ctime>
#include <random>
#include <vector>

using Tavro::DriverSupport::DSConversionUtils;

namespace {

constexpr size_t VALUE_COUNT = 4096;
constexpr int64_t MICROSECONDS_PER_SECOND = 1000000;

// Day counts of the years 1900 to 2100, as real columns hold.
const std::vector<int64_t>& DayCounts()
{
    static const std::vector<int64_t> counts = [] {
        std::mt19937_64 random(20261219);
        std::uniform_int_distribution<int64_t> days(-25567, 47482);
        std::vector<int64_t> values(VALUE_COUNT);
        for (int64_t& value : values)
        {
            value = days(random);
        }
        return values;
    }();
    return counts;
}

// Microsecond counts over the same years, on both sides of the epoch.
const std::vector<int64_t>& MicrosecondCounts()
{
    static const std::vector<int64_t> counts = [] {
        std::mt19937_64 random(19700101);
        std::uniform_int_distribution<int64_t> microseconds(-2208988800LL * MICROSECONDS_PER_SECOND,
                                                            4102444800LL * MICROSECONDS_PER_SECOND);
        std::vector<int64_t> values(VALUE_COUNT);
        for (int64_t& value : values)
        {
            value = microseconds(random);
        }
        return values;
    }();
    return counts;
}

template <class Convert>
void RunOverValues(benchmark::State& state, const std::vector<int64_t>& in_values, Convert in_convert)
{
    for (auto _ : state)
    {
        for (const int64_t value : in_values)
        {
            in_convert(value);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in_values.size()));
}

void GmtimeOf(int64_t in_seconds)
{
    const time_t seconds = static_cast<time_t>(in_seconds);
    tm broken;
    benchmark::DoNotOptimize(gmtime_r(&seconds, &broken));
    benchmark::DoNotOptimize(broken);
}

void BM_ConvertDaysToDate(benchmark::State& state)
{
    Tavro::Support::TDWDate date;
    RunOverValues(state, DayCounts(), [&date](int64_t in_days) {
        DSConversionUtils::ConvertDaysToDate(in_days, date);
        benchmark::DoNotOptimize(date);
    });
}

void BM_GmtimeOfDays(benchmark::State& state)
{
    RunOverValues(state, DayCounts(), [](int64_t in_days) { GmtimeOf(in_days * 86400); });
}

void BM_ConvertMicroSecondToTimestamp(benchmark::State& state)
{
    Tavro::Support::TDWTimestamp timestamp;
    RunOverValues(state, MicrosecondCounts(), [&timestamp](int64_t in_microseconds) {
        DSConversionUtils::ConvertMicroSecondToTimestamp(in_microseconds, timestamp);
        benchmark::DoNotOptimize(timestamp);
    });
}

void BM_GmtimeOfMicroseconds(benchmark::State& state)
{
    RunOverValues(state, MicrosecondCounts(), [](int64_t in_microseconds) {
        // The whole second the count lies in, as the conversion takes it.
        int64_t seconds = in_microseconds / MICROSECONDS_PER_SECOND;
        if (in_microseconds % MICROSECONDS_PER_SECOND < 0)
        {
            --seconds;
        }
        GmtimeOf(seconds);
    });
}

const bool s_registered = [] {
    FerrowBench::RegisterWithReference("BM_ConvertDaysToDate", BM_ConvertDaysToDate, "gmtime_r of the same days",
                                       BM_GmtimeOfDays);
    FerrowBench::RegisterWithReference("BM_ConvertMicroSecondToTimestamp", BM_ConvertMicroSecondToTimestamp,
                                       "gmtime_r of the same seconds", BM_GmtimeOfMicroseconds);
    return true;
}();

} // namespace
