#include "DSI/DSIException.h"

namespace Tavro {
namespace DSI {

using Support::DIAG_GENERAL_ERROR;
using Support::DiagState;
using Support::DSI_ERROR;
using Support::ErrorException;
using Support::LocalizableDiagnostic;
using Support::tavro_wstring;

DSIException::DSIException(bool in_isPreformatted, const tavro_wstring& in_messageText, int32_t in_nativeErrorCode,
                           int64_t in_rowNumber, int32_t in_columnNumber)
    : ErrorException(in_isPreformatted, DIAG_GENERAL_ERROR, in_nativeErrorCode, in_messageText, in_rowNumber,
                     in_columnNumber)
{
}

DSIException::DSIException(DiagState in_stateKey, const tavro_wstring& in_msgKey, int64_t in_rowNumber,
                           int32_t in_columnNumber)
    : ErrorException(in_stateKey, DSI_ERROR, in_msgKey, in_rowNumber, in_columnNumber)
{
}

DSIException::DSIException(DiagState in_stateKey, const tavro_wstring& in_msgKey,
                           const std::vector<tavro_wstring>& in_msgParams, int64_t in_rowNumber,
                           int32_t in_columnNumber)
    : ErrorException(in_stateKey, DSI_ERROR, in_msgKey, in_msgParams, in_rowNumber, in_columnNumber)
{
}

DSIException::DSIException(const LocalizableDiagnostic& in_diagnostic, int64_t in_rowNumber, int32_t in_columnNumber)
    : ErrorException(DIAG_GENERAL_ERROR, in_diagnostic, in_rowNumber, in_columnNumber)
{
}

DSIException::DSIException(DiagState in_stateKey, const LocalizableDiagnostic& in_diagnostic, int64_t in_rowNumber,
                           int32_t in_columnNumber)
    : ErrorException(in_stateKey, in_diagnostic, in_rowNumber, in_columnNumber)
{
}

DSIException::~DSIException() = default;

BadColumnException::BadColumnException(const LocalizableDiagnostic& in_diagnostic, int64_t in_rowNumber,
                                       int32_t in_columnNumber)
    : DSIException(DIAG_GENERAL_ERROR, in_diagnostic, in_rowNumber, in_columnNumber)
{
}

BadColumnException::~BadColumnException() = default;

BadDefaultParamException::~BadDefaultParamException() = default;

} // namespace DSI
} // namespace Tavro
