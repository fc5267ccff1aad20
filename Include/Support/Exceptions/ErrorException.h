#pragma once

#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/LocalizableDiagnostic.h"
#include "Support/LocalizableStringVecBuilder.h"
#include "Support/SQLState.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {

class ILogger;
class IMessageSource;

// The root of every exception the library raises (not derived from
// std::exception). It carries a diagnostic state, a message that is either a
// localizable diagnostic or a text formatted already, a native error code and
// the row and column the failure refers to (-1 when unknown). Subclasses add
// constructors and a type, never behaviour. Copies share the diagnostic body.
//
// Note for headers included by this one: tavro_wstring.h must not include
// this header (the class holds tavro_wstring values); raise from .cpp files.
class ErrorException
{
public:
    ErrorException(DiagState in_stateKey,
                   int32_t in_componentId,
                   const tavro_wstring& in_msgKey,
                   int64_t in_rowNumber = -1,
                   int32_t in_columnNumber = -1);

    ErrorException(DiagState in_stateKey,
                   int32_t in_componentId,
                   const tavro_wstring& in_msgKey,
                   const std::vector<tavro_wstring>& in_msgParams,
                   int64_t in_rowNumber = -1,
                   int32_t in_columnNumber = -1);

    // The explicit SQLSTATE overrides the state, which is DIAG_GENERAL_ERROR.
    ErrorException(const SQLState& in_customState,
                   int32_t in_componentId,
                   const tavro_wstring& in_msgKey,
                   int64_t in_rowNumber = -1,
                   int32_t in_columnNumber = -1);

    ErrorException(const SQLState& in_customState,
                   int32_t in_componentId,
                   const tavro_wstring& in_msgKey,
                   const std::vector<tavro_wstring>& in_msgParams,
                   int64_t in_rowNumber = -1,
                   int32_t in_columnNumber = -1);

    // Pre-formatted: the text is final. The leading flag only selects the
    // overload.
    ErrorException(bool in_isPreformatted,
                   DiagState in_stateKey,
                   int32_t in_nativeErrorCode,
                   const tavro_wstring& in_messageText,
                   int64_t in_rowNumber = -1,
                   int32_t in_columnNumber = -1);

    ErrorException(bool in_isPreformatted,
                   const SQLState& in_customState,
                   int32_t in_nativeErrorCode,
                   const tavro_wstring& in_messageText,
                   int64_t in_rowNumber = -1,
                   int32_t in_columnNumber = -1);

    ErrorException(DiagState in_stateKey,
                   const LocalizableDiagnostic& in_diagnostic,
                   int64_t in_rowNumber = -1,
                   int32_t in_columnNumber = -1);

    ErrorException(const ErrorException& in_other);
    ErrorException& operator=(const ErrorException& in_other) = default;

    virtual ~ErrorException();

    DiagState GetStateKey() const { return m_stateKey; }
    const SQLState& GetCustomState() const { return m_customState; }
    bool HasCustomState() const { return m_customState.IsSet(); }

    // 0 for a pre-formatted message.
    int32_t GetComponentId() const { return m_diagnostic.GetComponentID(); }

    int64_t GetRowNumber() const { return m_rowNumber; }
    int32_t GetColumnNumber() const { return m_columnNumber; }

    // Store the number only when none is known yet, or when told to overwrite.
    void SetRowNumber(int64_t in_rowNumber, bool in_overwrite);
    void SetColumnNumber(int32_t in_columnNumber, bool in_overwrite);

    // True once a text exists (pre-formatted, or loaded from a source).
    bool HasPreformattedMessage() const { return !m_messageText.IsNull(); }

    // The message text when there is one, else the diagnostic's key.
    const tavro_wstring& GetMessageKeyOrText() const;
    void GetMessageKeyOrText(tavro_wstring& out_keyOrText) const;

    bool HasMessageParams() const { return !m_diagnostic.GetMessageParameters().empty(); }

    // The parameters' logging texts, rendered once and cached.
    const std::vector<tavro_wstring>& GetMessageParams() const;

    const LocalizableDiagnostic& GetLocalizableDiagnostic() const { return m_diagnostic; }

    // Localizes the message (and its native code) through the source. A null
    // source gives a fixed text and code -1 instead of failing.
    void LoadMessage(IMessageSource* in_source, const std::string& in_locale);

    // Load when no text exists yet; later calls return the cached text even
    // for another source or locale.
    tavro_wstring GetMessageText(IMessageSource* in_source, const std::string& in_locale);
    tavro_wstring GetMessageText(const SharedPtr<IMessageSource>& in_source, const std::string& in_locale);
    int32_t GetNativeErrorCode(IMessageSource* in_source, const std::string& in_locale);

    // The message text if there is one, else a description of every field.
    tavro_wstring ToString() const;

    // Helpers over the exception in flight: call them only inside a catch block.
    static tavro_wstring GetCurrentExceptionMessage(IMessageSource* in_source, const std::string& in_locale);
    static tavro_wstring GetCurrentExceptionMessage();
    static LocalizableDiagnostic GetCurrentExceptionLocalizableDiagnostic();
    static ErrorException GetCurrentExceptionAsErrorException(int32_t in_componentId);
    static void LogCurrentException(ILogger& in_logger,
                                    const char* in_namespace,
                                    const char* in_class,
                                    const char* in_function);

private:
    void TraceConstruction() const;

    DiagState m_stateKey;
    SQLState m_customState;
    int32_t m_nativeErrorCode;
    tavro_wstring m_messageText;
    mutable std::vector<tavro_wstring> m_messageParams;
    LocalizableDiagnostic m_diagnostic;
    int64_t m_rowNumber;
    int32_t m_columnNumber;
};

// Message keys of the SQL engine's argument and operation errors.
extern const tavro_wstring QI_EK_INVALID_ARG;
extern const tavro_wstring QI_EK_INVALID_OPR;

namespace Impl {

// Level-1 trace line "Exception: %s" with the exception's ToString() as UTF-8.
void TraceError(const char* in_function, const char* in_file, int in_line, const ErrorException& in_exception);

// Level-1 trace line with the formatted text.
void TraceError(const char* in_function, const char* in_file, int in_line, const char* in_format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

// The swallowing handler behind EXCEPTION_LOG_SWALLOW_EXCEPTIONS: logs the
// exception in flight (when a logger is given) and traces it; nothing escapes.
void LogAndSwallowCurrentException(ILogger* in_logger,
                                   const char* in_namespace,
                                   const char* in_class,
                                   const char* in_function,
                                   const char* in_file,
                                   int in_line) noexcept;

} // namespace Impl

// Text for the exception in flight that never throws. Returns a heap copy the
// caller frees with free(); when *out_failed is set (pointer given), the result
// is a constant that must not be freed.
const char* tavro_getCurrentExceptionMessageNoFail(bool* out_failed);

} // namespace Support
} // namespace Tavro

// Ends a try block where no error may escape (destructors, clean-up, logging):
//     try { ... } EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, "Tavro::Support", "BinaryFile", "Close")
// The logger may be null. The exception is logged through
// ErrorException::LogCurrentException and traced; a failure of that handling
// is traced as "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.".
#define EXCEPTION_LOG_SWALLOW_EXCEPTIONS(logger, namespaceName, className, functionName)                         \
    catch (...)                                                                                                   \
    {                                                                                                             \
        ::Tavro::Support::Impl::LogAndSwallowCurrentException(                                                    \
            (logger), (namespaceName), (className), (functionName), __FILE__, __LINE__);                          \
    }
