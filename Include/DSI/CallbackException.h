#pragma once

#include "Support/Exceptions/ErrorException.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

// A callback from the driver into the ODBC layer failed. Every kind reports
// HY000 without message parameters; only the message key tells them apart.
class CallbackException : public Support::ErrorException
{
public:
    CallbackException(int32_t in_componentId, const Support::tavro_wstring& in_msgKey, int64_t in_rowNumber = -1,
                      int32_t in_columnNumber = -1);

    explicit CallbackException(const Support::LocalizableDiagnostic& in_diagnostic, int64_t in_rowNumber = -1,
                               int32_t in_columnNumber = -1);

    ~CallbackException() override;
};

// A parameter or descriptor operation called in a state that does not allow it.
class BadStateException : public CallbackException
{
public:
    BadStateException(int32_t in_componentId, const Support::tavro_wstring& in_msgKey, int64_t in_rowNumber = -1,
                      int32_t in_columnNumber = -1);

    ~BadStateException() override;
};

// The driver asked for the input data of a parameter that has none.
class NoDataInputParamException : public CallbackException
{
public:
    NoDataInputParamException(int32_t in_componentId, const Support::tavro_wstring& in_msgKey);

    ~NoDataInputParamException() override;
};

// The driver asked for input data of an output-only parameter.
class ReadFromOutputParamException : public CallbackException
{
public:
    ReadFromOutputParamException(int32_t in_componentId, const Support::tavro_wstring& in_msgKey, int32_t in_rowNumber,
                                 int32_t in_columnNumber);

    ~ReadFromOutputParamException() override;
};

// The driver tried to write output into a parameter that takes its default.
class WriteToDefaultParamException : public CallbackException
{
public:
    WriteToDefaultParamException(int32_t in_componentId, const Support::tavro_wstring& in_msgKey, int64_t in_rowNumber,
                                 int32_t in_columnNumber);

    ~WriteToDefaultParamException() override;
};

// The driver tried to write output into an input-only parameter.
class WriteToInputParamException : public CallbackException
{
public:
    WriteToInputParamException(int32_t in_componentId, const Support::tavro_wstring& in_msgKey, int64_t in_rowNumber,
                               int32_t in_columnNumber);

    ~WriteToInputParamException() override;
};

} // namespace DSI
} // namespace Tavro
