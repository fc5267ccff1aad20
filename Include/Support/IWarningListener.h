#pragma once

#include "Support/DiagState.h"
#include "Support/SQLState.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {

class ErrorException;

// Receives the warnings and errors of the handle it belongs to, and is called
// on the thread working on that handle. Keyed forms take a component and a
// message key (and optionally parameters); pre-formatted forms take a native
// error code and the final text. Row and column are -1 when unknown.
// The exception forms take state, key, parameters, row and column from the
// exception.
class IWarningListener
{
public:
    virtual ~IWarningListener() = default;

    virtual std::string GetLocale() = 0;

    virtual void PostError(DiagState in_state, int32_t in_componentId, const tavro_wstring& in_key,
                           const std::vector<tavro_wstring>& in_parameters,
                           int64_t in_rowNumber, int32_t in_columnNumber) = 0;

    virtual void PostError(DiagState in_state, int32_t in_componentId, const tavro_wstring& in_key,
                           int64_t in_rowNumber, int32_t in_columnNumber) = 0;

    virtual void PostError(const SQLState& in_state, int32_t in_componentId, const tavro_wstring& in_key,
                           const std::vector<tavro_wstring>& in_parameters,
                           int64_t in_rowNumber, int32_t in_columnNumber) = 0;

    virtual void PostError(const SQLState& in_state, int32_t in_componentId, const tavro_wstring& in_key,
                           int64_t in_rowNumber, int32_t in_columnNumber) = 0;

    virtual void PostError(ErrorException& in_exception) = 0;

    virtual void PostPreformattedError(DiagState in_state, int32_t in_nativeErrorCode, const tavro_wstring& in_text,
                                       int64_t in_rowNumber, int32_t in_columnNumber) = 0;

    virtual void PostPreformattedError(const SQLState& in_state, int32_t in_nativeErrorCode,
                                       const tavro_wstring& in_text,
                                       int64_t in_rowNumber, int32_t in_columnNumber) = 0;

    virtual void PostPreformattedWarning(DiagState in_state, int32_t in_nativeErrorCode,
                                         const tavro_wstring& in_text,
                                         int64_t in_rowNumber, int32_t in_columnNumber) = 0;

    virtual void PostPreformattedWarning(const SQLState& in_state, int32_t in_nativeErrorCode,
                                         const tavro_wstring& in_text,
                                         int64_t in_rowNumber, int32_t in_columnNumber) = 0;

    virtual void PostWarning(DiagState in_state, int32_t in_componentId, const tavro_wstring& in_key,
                             int64_t in_rowNumber, int32_t in_columnNumber) = 0;

    virtual void PostWarning(const SQLState& in_state, int32_t in_componentId, const tavro_wstring& in_key,
                             int64_t in_rowNumber, int32_t in_columnNumber) = 0;

    virtual void PostWarning(DiagState in_state, int32_t in_componentId, const tavro_wstring& in_key,
                             const std::vector<tavro_wstring>& in_parameters,
                             int64_t in_rowNumber, int32_t in_columnNumber) = 0;

    virtual void PostWarning(const SQLState& in_state, int32_t in_componentId, const tavro_wstring& in_key,
                             const std::vector<tavro_wstring>& in_parameters,
                             int64_t in_rowNumber, int32_t in_columnNumber) = 0;

    // The state given here replaces the exception's own.
    virtual void PostWarning(ErrorException& in_exception, DiagState in_state) = 0;

    virtual void PostWarning(ErrorException& in_exception, const SQLState& in_state) = 0;

    virtual void SetLocale(const std::string& in_locale) = 0;
};

} // namespace Support
} // namespace Tavro
