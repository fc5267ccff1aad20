#pragma once

#include "Support/Exceptions/ErrorException.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {

// The native error code of a message that did not come from a message file.
constexpr int32_t DSI_INVALID_ERRORCODE = -1;

// A failure raised through the data-store interface. Keyed forms look their
// text up later in the DSI_ERROR component; the pre-formatted form carries a
// final text, for failures that concern the message files themselves.
class DSIException : public Support::ErrorException
{
public:
    // Pre-formatted: HY000 with the given text and native code. The flag only
    // selects this overload; every argument is required so that it never
    // competes with the keyed forms.
    DSIException(bool in_isPreformatted, const Support::tavro_wstring& in_messageText, int32_t in_nativeErrorCode,
                 int64_t in_rowNumber, int32_t in_columnNumber);

    DSIException(Support::DiagState in_stateKey, const Support::tavro_wstring& in_msgKey, int64_t in_rowNumber = -1,
                 int32_t in_columnNumber = -1);

    DSIException(Support::DiagState in_stateKey, const Support::tavro_wstring& in_msgKey,
                 const std::vector<Support::tavro_wstring>& in_msgParams, int64_t in_rowNumber = -1,
                 int32_t in_columnNumber = -1);

    // HY000, whatever component the diagnostic belongs to.
    explicit DSIException(const Support::LocalizableDiagnostic& in_diagnostic, int64_t in_rowNumber = -1,
                          int32_t in_columnNumber = -1);

    DSIException(Support::DiagState in_stateKey, const Support::LocalizableDiagnostic& in_diagnostic,
                 int64_t in_rowNumber = -1, int32_t in_columnNumber = -1);

    ~DSIException() override;
};

// A column number or name the result does not have (HY000).
class BadColumnException : public DSIException
{
public:
    explicit BadColumnException(const Support::LocalizableDiagnostic& in_diagnostic, int64_t in_rowNumber = -1,
                                int32_t in_columnNumber = -1);

    ~BadColumnException() override;
};

// An invalid use of a default parameter value, raised by a query executor's
// Execute; the ODBC layer reports it as 07S01. The raiser picks the state.
class BadDefaultParamException : public DSIException
{
public:
    using DSIException::DSIException;

    ~BadDefaultParamException() override;
};

} // namespace DSI
} // namespace Tavro
