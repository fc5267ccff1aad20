// The SQL lexer alone over a 2 KB query, beside SQLite's tokenizer pass
// over the same text (sqlite3_complete).
#include "bench_reference.h"
#include "bench_sql_lexing.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace {

using namespace Tavro::SQLEngine;

std::string Query()
{
    std::string text = "SELECT ";
    while (text.size() < 2048)
    {
        text += "customer_name, 'it''s a text', 12345.678, ?, [quoted name], 0x1F, 1.5e3, /* note */ ";
    }
    return text + "1;";
}

void BM_LexerOver2KB(benchmark::State& state)
{
    const std::string text = Query();
    FerrowBench::LimitFreeConnection connection;
    PSLimitChecker checker(&connection, true, false);
    // Token texts pile up in the builder's arena as they do in one parse.
    PSParseTreeBuilder builder(connection, checker, Tavro::Support::tavro_wstring(text));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(FerrowBench::LexWholeText(builder, checker, text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_SqliteCompleteOver2KB(benchmark::State& state)
{
    const std::string text = Query();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(sqlite3_complete(text.c_str()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

const bool s_registered = [] {
    FerrowBench::RegisterWithReference("LexerOver2KB", BM_LexerOver2KB, "sqlite3_complete",
                                       BM_SqliteCompleteOver2KB);
    return true;
}();

} // namespace
