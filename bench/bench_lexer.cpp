// The SQL lexer alone over a 2 KB query, beside SQLite's tokenizer pass
// over the same text (sqlite3_complete).
#include "PSFlexScannerDecl.h"
#include "SQLEngine/Parser/PSLimitChecker.h"
#include "SQLEngine/Parser/PSParseTreeBuilder.h"
#include "bench_reference.h"
#include "dsi_test_doubles.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace {

using namespace Tavro::SQLEngine;

class LimitFreeConnection : public FerrowTest::BareConnection
{
public:
    AttributeData* GetProperty(Tavro::DSI::DSIConnPropertyKey in_key) override
    {
        return (Tavro::DSI::DSI_CONN_MAX_IDENTIFIER_LEN == in_key) ? m_identifierLimit.Get() : nullptr;
    }

private:
    Tavro::Support::AutoPtr<AttributeData> m_identifierLimit = AttributeData::MakeNewUInt16AttributeData(128);
};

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
    LimitFreeConnection connection;
    PSLimitChecker checker(&connection, true, false);
    // Token texts pile up in the builder's arena as they do in one parse.
    PSParseTreeBuilder builder(connection, checker, Tavro::Support::tavro_wstring(text));
    for (auto _ : state)
    {
        builder.GetLexer().SetStringToParse(text);
        PSBISONLTYPE location{1, 1, 1, 1};
        PSBISONSTYPE value;
        int tokens = 0;
        while (PSFlexlex(&value, &location, builder.GetLexer().GetScanner(), &builder, &checker) > 0)
        {
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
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
