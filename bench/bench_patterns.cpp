// Matching catalog names against application search patterns, as catalog
// functions do for every row. Printed beside the plain backtracking matcher it
// replaced: on ordinary patterns the two should be close; on patterns with
// many '%' the backtracking one grows exponentially and is measured on short
// texts only, while the new one grows with text times pattern length.
#include "DSI/DSIPatternUtilities.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <string>
#include <vector>

using Tavro::DSI::DSIPatternUtilities;

namespace {

// The plain backtracking matcher, without escape handling.
bool Backtracking(const char* in_text, const char* in_pattern)
{
    for (;;)
    {
        if ('\0' == *in_pattern)
        {
            while (' ' == *in_text)
            {
                ++in_text;
            }
            return '\0' == *in_text;
        }
        if ('\0' == *in_text)
        {
            while ('%' == *in_pattern)
            {
                ++in_pattern;
            }
            return '\0' == *in_pattern;
        }
        if ('%' == *in_pattern)
        {
            while ('%' == *in_pattern)
            {
                ++in_pattern;
            }
            if ('\0' == *in_pattern)
            {
                return true;
            }
            for (; '\0' != *in_text; ++in_text)
            {
                if (Backtracking(in_text, in_pattern))
                {
                    return true;
                }
            }
            return false;
        }
        if (('_' != *in_pattern) && (*in_pattern != *in_text))
        {
            return false;
        }
        ++in_pattern;
        ++in_text;
    }
}

const std::vector<std::string>& TableNames()
{
    static const std::vector<std::string> names = {
        "customer_orders", "orders_2023", "orders_2024", "order_items", "sales_summary", "ORDERS_ARCHIVE",
        "inventory",       "orders",      "customers",   "shipments",   "orders_tmp",    "returned_orders",
    };
    return names;
}

void OrdinaryPatternLikeCompare(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state)
    {
        const std::string& name = TableNames()[i++ % TableNames().size()];
        benchmark::DoNotOptimize(DSIPatternUtilities::LikeCompare(name.c_str(), "%orders_20__", nullptr));
    }
}
BENCHMARK(OrdinaryPatternLikeCompare);

void OrdinaryPatternBacktrackingReference(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state)
    {
        const std::string& name = TableNames()[i++ % TableNames().size()];
        benchmark::DoNotOptimize(Backtracking(name.c_str(), "%orders_20__"));
    }
}
BENCHMARK(OrdinaryPatternBacktrackingReference)
    ->Name(FerrowBench::ReferenceName("OrdinaryPatternLikeCompare", "backtracking matcher"));

std::string ManyPercents(int in_count)
{
    std::string pattern;
    for (int i = 0; i < in_count; ++i)
    {
        pattern += "%a";
    }
    return pattern + "%b";
}

void ManyPercentsLikeCompare(benchmark::State& state)
{
    const std::string text(static_cast<size_t>(state.range(0)), 'a');
    const std::string pattern = ManyPercents(8);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(DSIPatternUtilities::LikeCompare(text.c_str(), pattern.c_str(), nullptr));
    }
}
BENCHMARK(ManyPercentsLikeCompare)->Arg(16)->Arg(32);

void ManyPercentsBacktrackingReference(benchmark::State& state)
{
    const std::string text(static_cast<size_t>(state.range(0)), 'a');
    const std::string pattern = ManyPercents(8);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Backtracking(text.c_str(), pattern.c_str()));
    }
}
BENCHMARK(ManyPercentsBacktrackingReference)
    ->Name(FerrowBench::ReferenceName("ManyPercentsLikeCompare", "backtracking matcher"))->Arg(16)->Arg(32);

} // namespace
