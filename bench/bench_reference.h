// Benchmarks measured beside a reference: the same work done by the standard
// library, ICU, memcpy or the plain path the fast one replaces, in the same
// run. scripts/bench.sh prints each figure with its reference and the ratio,
// which holds from machine to machine where a time does not.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace FerrowBench
{

// The name scripts/bench.sh reads as the reference of `measured`.
inline std::string ReferenceName(const std::string& measured, const std::string& reference)
{
    return measured + " [ref: " + reference + "]";
}

// Registers `measured` under `name` and `reference` under its reference name;
// returns both so that the caller can give them the same options.
template <class Measured, class Reference>
std::pair<benchmark::internal::Benchmark*, benchmark::internal::Benchmark*> RegisterWithReference(
    const std::string& name, Measured measured, const std::string& referenceLabel, Reference reference)
{
    benchmark::internal::Benchmark* const first = benchmark::RegisterBenchmark(name.c_str(), std::move(measured));
    benchmark::internal::Benchmark* const second =
        benchmark::RegisterBenchmark(ReferenceName(name, referenceLabel).c_str(), std::move(reference));
    return {first, second};
}

} // namespace FerrowBench
