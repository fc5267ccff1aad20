// Stands in for a statement's warning listener while a batch runs: errors are
// kept as the outcome of the statement being run, warnings pass straight on.
#pragma once

#include "Support/CriticalSection.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"

#include <vector>

namespace Tavro {
namespace DSI {

class IStatement;

class InterceptingWarningListener : public Support::IWarningListener
{
public:
    explicit InterceptingWarningListener(IStatement& in_statement);
    ~InterceptingWarningListener() override;

    InterceptingWarningListener(const InterceptingWarningListener&) = delete;
    InterceptingWarningListener& operator=(const InterceptingWarningListener&) = delete;

    /// Takes the statement's listener as the wrapped one and registers this
    /// object on the statement instead.
    void Attach();

    /// Posts the saved errors to the wrapped listener, last saved first.
    void Flush();

    /// Flushes, gives the statement its listener back and forgets it.
    void Detach();

    /// The lock of the saved errors; re-entrant.
    Support::CriticalSection& GetLock() { return m_lock; }

    /// The errors saved for the statement being run. Use under the lock.
    std::vector<Support::ErrorException>& GetSavedErrors() { return m_savedErrors; }

    std::string GetLocale() override;

    void PostError(Support::DiagState in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                   const std::vector<Support::tavro_wstring>& in_parameters, int64_t in_rowNumber,
                   int32_t in_columnNumber) override;

    void PostError(Support::DiagState in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                   int64_t in_rowNumber, int32_t in_columnNumber) override;

    void PostError(const Support::SQLState& in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                   const std::vector<Support::tavro_wstring>& in_parameters, int64_t in_rowNumber,
                   int32_t in_columnNumber) override;

    void PostError(const Support::SQLState& in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                   int64_t in_rowNumber, int32_t in_columnNumber) override;

    void PostError(Support::ErrorException& in_exception) override;

    void PostPreformattedError(Support::DiagState in_state, int32_t in_nativeErrorCode,
                               const Support::tavro_wstring& in_text, int64_t in_rowNumber,
                               int32_t in_columnNumber) override;

    void PostPreformattedError(const Support::SQLState& in_state, int32_t in_nativeErrorCode,
                               const Support::tavro_wstring& in_text, int64_t in_rowNumber,
                               int32_t in_columnNumber) override;

    void PostPreformattedWarning(Support::DiagState in_state, int32_t in_nativeErrorCode,
                                 const Support::tavro_wstring& in_text, int64_t in_rowNumber,
                                 int32_t in_columnNumber) override;

    void PostPreformattedWarning(const Support::SQLState& in_state, int32_t in_nativeErrorCode,
                                 const Support::tavro_wstring& in_text, int64_t in_rowNumber,
                                 int32_t in_columnNumber) override;

    void PostWarning(Support::DiagState in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                     int64_t in_rowNumber, int32_t in_columnNumber) override;

    void PostWarning(const Support::SQLState& in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                     int64_t in_rowNumber, int32_t in_columnNumber) override;

    void PostWarning(Support::DiagState in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                     const std::vector<Support::tavro_wstring>& in_parameters, int64_t in_rowNumber,
                     int32_t in_columnNumber) override;

    void PostWarning(const Support::SQLState& in_state, int32_t in_componentId, const Support::tavro_wstring& in_key,
                     const std::vector<Support::tavro_wstring>& in_parameters, int64_t in_rowNumber,
                     int32_t in_columnNumber) override;

    void PostWarning(Support::ErrorException& in_exception, Support::DiagState in_state) override;

    void PostWarning(Support::ErrorException& in_exception, const Support::SQLState& in_state) override;

    void SetLocale(const std::string& in_locale) override;

private:
    // The listener warnings go to: the wrapped one while attached, else the
    // statement's current one. Call under the lock.
    Support::IWarningListener& WarningTarget();

    // Keeps the error while attached, else hands it to the statement's
    // listener through the given call. Call under the lock.
    template <typename Forward>
    void SaveOrForwardError(const Support::ErrorException& in_error, Forward in_forward);

    IStatement& m_statement;
    Support::IWarningListener* m_wrapped;
    std::vector<Support::ErrorException> m_savedErrors;
    Support::CriticalSection m_lock;
};

} // namespace DSI
} // namespace Tavro
