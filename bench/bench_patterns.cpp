// Matching catalog names against application search patterns, as catalog
// functions do for every row. Printed beside the plain backtracking matcher it
// replaced: on ordinary patterns the two should be close; on patterns with
// many '%' the backtracking one grows exponentially and is measured on short
// texts only, while the new one grows with text times pattern length.
#include "DSI/DSIBinaryCollation.h"
#include "DSI/DSIPatternUtilities.h"
#include "DSI/ILikeMatcher.h"
#include "Support/tavro_wstring.h"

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

// The compiled matcher of catalog filters, on the same names as UTF-16 cells,
// beside the narrow matcher on the UTF-8 names: both scan bytes without
// allocating, the compiled one with its pattern parsed once.
void CompiledMatcherUtf16(benchmark::State& state)
{
    const Tavro::Support::EncodingType encoding = Tavro::Support::ENC_UTF_16LE;
    std::vector<std::string> cells;
    for (const std::string& name : TableNames())
    {
        cells.push_back(Tavro::Support::tavro_wstring(name.c_str()).GetAsEncodedBytes(encoding));
    }
    const std::string pattern = Tavro::Support::tavro_wstring("%orders_20__").GetAsEncodedBytes(encoding);
    Tavro::Support::AutoPtr<Tavro::DSI::ILikeMatcher> matcher = Tavro::DSI::DSIBinaryCollation().CreateLikeMatcher(
        reinterpret_cast<const unsigned char*>(pattern.data()), static_cast<uint32_t>(pattern.size()), nullptr, 0,
        encoding);
    size_t i = 0;
    for (auto _ : state)
    {
        const std::string& cell = cells[i++ % cells.size()];
        benchmark::DoNotOptimize(matcher->Match(cell.data(), static_cast<uint32_t>(cell.size())));
    }
}
BENCHMARK(CompiledMatcherUtf16);

// The narrow matcher measured again under the reference name.
BENCHMARK(OrdinaryPatternLikeCompare)
    ->Name(FerrowBench::ReferenceName("CompiledMatcherUtf16", "narrow LikeCompare on UTF-8"));

} // namespace
