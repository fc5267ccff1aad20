#include "DSI/CallbackException.h"

namespace Tavro {
namespace DSI {

using Support::DIAG_GENERAL_ERROR;
using Support::ErrorException;
using Support::LocalizableDiagnostic;
using Support::tavro_wstring;

CallbackException::CallbackException(int32_t in_componentId, const tavro_wstring& in_msgKey, int64_t in_rowNumber,
                                     int32_t in_columnNumber)
    : ErrorException(DIAG_GENERAL_ERROR, in_componentId, in_msgKey, in_rowNumber, in_columnNumber)
{
}

CallbackException::CallbackException(const LocalizableDiagnostic& in_diagnostic, int64_t in_rowNumber,
                                     int32_t in_columnNumber)
    : ErrorException(DIAG_GENERAL_ERROR, in_diagnostic, in_rowNumber, in_columnNumber)
{
}

CallbackException::~CallbackException() = default;

BadStateException::BadStateException(int32_t in_componentId, const tavro_wstring& in_msgKey, int64_t in_rowNumber,
                                     int32_t in_columnNumber)
    : CallbackException(in_componentId, in_msgKey, in_rowNumber, in_columnNumber)
{
}

BadStateException::~BadStateException() = default;

NoDataInputParamException::NoDataInputParamException(int32_t in_componentId, const tavro_wstring& in_msgKey)
    : CallbackException(in_componentId, in_msgKey)
{
}

NoDataInputParamException::~NoDataInputParamException() = default;

ReadFromOutputParamException::ReadFromOutputParamException(int32_t in_componentId, const tavro_wstring& in_msgKey,
                                                           int32_t in_rowNumber, int32_t in_columnNumber)
    : CallbackException(in_componentId, in_msgKey, static_cast<int64_t>(in_rowNumber), in_columnNumber)
{
}

ReadFromOutputParamException::~ReadFromOutputParamException() = default;

WriteToDefaultParamException::WriteToDefaultParamException(int32_t in_componentId, const tavro_wstring& in_msgKey,
                                                           int64_t in_rowNumber, int32_t in_columnNumber)
    : CallbackException(in_componentId, in_msgKey, in_rowNumber, in_columnNumber)
{
}

WriteToDefaultParamException::~WriteToDefaultParamException() = default;

WriteToInputParamException::WriteToInputParamException(int32_t in_componentId, const tavro_wstring& in_msgKey,
                                                       int64_t in_rowNumber, int32_t in_columnNumber)
    : CallbackException(in_componentId, in_msgKey, in_rowNumber, in_columnNumber)
{
}

WriteToInputParamException::~WriteToInputParamException() = default;

} // namespace DSI
} // namespace Tavro
