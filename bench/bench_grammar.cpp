// A whole parse of "x IN (1, 2, ..., n)" over 10 KB and 1 MB, beside one
// lexer pass over the same text. The parse should stay within a few lexer
// passes, and its cost per byte should not grow with the list (lists are
// appended to, never copied).
#include "SQLEngine/Parser/PSParser.h"
#include "bench_reference.h"
#include "bench_sql_lexing.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::tavro_wstring;

std::string InList(size_t in_bytes)
{
    std::string text = "SELECT a FROM t WHERE x IN (1";
    for (size_t value = 2; text.size() < in_bytes; ++value)
    {
        text += ", " + std::to_string(value);
    }
    return text + ")";
}

void ParseInList(benchmark::State& state, size_t in_bytes)
{
    const std::string text = InList(in_bytes);
    const tavro_wstring wide(text.c_str(), static_cast<int32_t>(text.size()), Tavro::Support::ENC_UTF_8);
    FerrowBench::LimitFreeConnection connection;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(PSParser::Parse(&connection, wide, true));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void LexInList(benchmark::State& state, size_t in_bytes)
{
    const std::string text = InList(in_bytes);
    FerrowBench::LimitFreeConnection connection;
    PSLimitChecker checker(&connection, true, true);
    for (auto _ : state)
    {
        // A builder per pass, as a parse has, so token texts do not pile up.
        PSParseTreeBuilder builder(connection, checker, tavro_wstring(L"x"));
        benchmark::DoNotOptimize(FerrowBench::LexWholeText(builder, checker, text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

const bool s_registered = [] {
    for (const size_t bytes : {size_t(10 * 1024), size_t(1024 * 1024)})
    {
        const std::string name = "ParseInList" + std::to_string(bytes / 1024) + "KB";
        FerrowBench::RegisterWithReference(
            name, [bytes](benchmark::State& state) { ParseInList(state, bytes); }, "one lexer pass",
            [bytes](benchmark::State& state) { LexInList(state, bytes); });
    }
    return true;
}();

} // namespace
