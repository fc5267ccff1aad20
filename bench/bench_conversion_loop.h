// The measured loop of the conversion benchmarks: one conversion per
// iteration, the heap allocations counted per iteration, and the figure
// refused when a value did not convert cleanly, since a time for a failed
// conversion measures the wrong path.
#pragma once

#include "AllocationCounting.h"

#include <benchmark/benchmark.h>

namespace FerrowBench {

// Runs in_convert (returning whether the value converted cleanly) once per
// iteration; in_clean carries the outcome of any conversion the caller ran
// before, outside the count.
template <class Convert>
void RunConversionLoop(benchmark::State& state, Convert&& in_convert, bool in_clean = true)
{
    bool clean = in_clean;
    const FerrowTest::AllocationProbe allocations;
    for (auto _ : state)
    {
        clean &= in_convert();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations.Count()), benchmark::Counter::kAvgIterations);
    if (!clean)
    {
        state.SkipWithError("the value did not convert cleanly");
    }
}

} // namespace FerrowBench
