#pragma once

#include "SQLEngine/SESqlEngineException.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// What the grammar recorded about a syntax error.
struct PSErrorInfo
{
    bool m_isError = false;
    Support::tavro_wstring m_messageKey;
    std::vector<Support::tavro_wstring> m_messageParameters;
    bool m_hasMessage = false;
    Support::tavro_wstring m_messageText;
    // The grammar has no reading of the text at all: not a limit of the
    // parser nor a rule the grammar checks.
    bool m_isSyntaxError = false;
    // The last column of the token at which the error was found.
    int32_t m_position = 0;
};

// An error in the user's statement found by the parser.
class PSParserException : public SESqlEngineException
{
public:
    // HY000, no message parameters.
    PSParserException(const PSErrorInfo& in_info, const Support::tavro_wstring& in_key);
    // 42000 with the message parameters.
    PSParserException(const PSErrorInfo& in_info, const Support::tavro_wstring& in_key,
                      const std::vector<Support::tavro_wstring>& in_parameters);
    ~PSParserException() override;

    const PSErrorInfo& GetErrorInfo() const { return m_errorInfo; }

private:
    PSErrorInfo m_errorInfo;
};

// A fault of the parser's own machinery (HY000).
class PSParserLogicException : public SESqlEngineException
{
public:
    explicit PSParserLogicException(const Support::tavro_wstring& in_key);
    ~PSParserLogicException() override;
};

} // namespace SQLEngine
} // namespace Tavro
