#include "driver/SQLizer/SQLizerKeywords.h"

#include "SQLEngine/Parser/PSParserStrings.h"

namespace Tavro {
namespace SQLizer {

#define SQLIZER_KEYWORD_INIT(name) \
    name = SQLEngine::name.GetAsAnsiString(Support::tavro_wstring::s_appCharEncoding.load());

SQLizerKeywordTexts::SQLizerKeywordTexts()
{
    SQLIZER_KEYWORD_LIST(SQLIZER_KEYWORD_INIT)
}

#undef SQLIZER_KEYWORD_INIT

const SQLizerKeywordTexts& SQLizerKeywords()
{
    // A function-level object: the wide constants are themselves made at
    // load, in an order across files that nothing fixes.
    static const SQLizerKeywordTexts s_texts;
    return s_texts;
}

} // namespace SQLizer
} // namespace Tavro
