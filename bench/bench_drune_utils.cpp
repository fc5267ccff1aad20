// Escaping literal characters of a 1 KB pattern, one character in ten
// escaped, beside a plain copy of the same text (the cost of sizing the
// output once and writing it in place). Target: within 2x of the copy.
#include "driver/Utils/DruneUtils.h"

#include "bench_reference.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

const std::map<char, std::string> REPLACEMENTS{{'%', "\\%"}, {'_', "\\_"}, {'\\', "\\\\"}};
const std::map<char, std::string>::const_iterator REPLACEMENTS_END = REPLACEMENTS.end();

std::string Pattern()
{
    std::string pattern;
    for (int i = 0; i < 1024; ++i)
    {
        pattern += (9 == i % 10) ? '_' : static_cast<char>('a' + i % 26);
    }
    return pattern;
}

void EscapeCharacters(benchmark::State& state)
{
    const std::string pattern = Pattern();
    for (auto _ : state)
    {
        std::string escaped;
        Tavro::Drune::DruneUtils::EscapeCharactersInString(REPLACEMENTS, REPLACEMENTS_END, pattern, escaped);
        benchmark::DoNotOptimize(escaped.data());
    }
}

void CopyPattern(benchmark::State& state)
{
    const std::string pattern = Pattern();
    for (auto _ : state)
    {
        std::string copy(pattern);
        benchmark::DoNotOptimize(copy.data());
    }
}

const int registered = (FerrowBench::RegisterWithReference("EscapeCharactersInString1KB", &EscapeCharacters,
                                                           "std::string copy", &CopyPattern),
                        0);

} // namespace
