#include "SQLEngine/Parser/PSParserException.h"

namespace Tavro {
namespace SQLEngine {

PSParserException::PSParserException(const PSErrorInfo& in_info, const Support::tavro_wstring& in_key)
    : SESqlEngineException(Support::DIAG_GENERAL_ERROR, in_key), m_errorInfo(in_info)
{
}

PSParserException::PSParserException(const PSErrorInfo& in_info, const Support::tavro_wstring& in_key,
                                     const std::vector<Support::tavro_wstring>& in_parameters)
    : SESqlEngineException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, in_key, in_parameters), m_errorInfo(in_info)
{
}

PSParserException::~PSParserException() = default;

PSParserLogicException::PSParserLogicException(const Support::tavro_wstring& in_key)
    : SESqlEngineException(Support::DIAG_GENERAL_ERROR, in_key)
{
}

PSParserLogicException::~PSParserLogicException() = default;

} // namespace SQLEngine
} // namespace Tavro
