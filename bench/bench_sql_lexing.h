// What the SQL parser's benchmarks share: a connection without limits but
// the identifier length, and one lexer pass over a text.
#pragma once

#include "PSFlexScannerDecl.h"
#include "SQLEngine/Parser/PSLimitChecker.h"
#include "SQLEngine/Parser/PSParseTreeBuilder.h"
#include "dsi_test_doubles.h"

#include <string>

namespace FerrowBench {

class LimitFreeConnection : public FerrowTest::BareConnection
{
public:
    Tavro::Support::AttributeData* GetProperty(Tavro::DSI::DSIConnPropertyKey in_key) override
    {
        return (Tavro::DSI::DSI_CONN_MAX_IDENTIFIER_LEN == in_key) ? m_identifierLimit.Get() : nullptr;
    }

private:
    Tavro::Support::AutoPtr<Tavro::Support::AttributeData> m_identifierLimit =
        Tavro::Support::AttributeData::MakeNewUInt16AttributeData(128);
};

// Reads every token of the text through the builder's lexer; the count.
inline int LexWholeText(Tavro::SQLEngine::PSParseTreeBuilder& io_builder, Tavro::SQLEngine::PSLimitChecker& io_checker,
                        const std::string& in_text)
{
    io_builder.GetLexer().SetStringToParse(in_text);
    PSBISONLTYPE location{1, 1, 1, 1};
    PSBISONSTYPE value;
    int tokens = 0;
    while (PSFlexlex(&value, &location, io_builder.GetLexer().GetScanner(), &io_builder, &io_checker) > 0)
    {
        ++tokens;
    }
    return tokens;
}

} // namespace FerrowBench
