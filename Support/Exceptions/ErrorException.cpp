/*
 * Carries an error as a state, a message key or finished text, and a row and column, and turns
 * whatever exception is in flight into a message, a diagnostic or an ErrorException. The null
 * state of m_messageText steers the message methods: while it is null only the key in m_diagnostic
 * is known, and LoadMessage fills in the text and native code. The helpers for the current
 * exception rethrow it to learn its type, so they belong inside a catch block. Logging, tracing
 * and the no-fail message function are built on those helpers.
 */
#include "Support/Exceptions/ErrorException.h"

#include "Support/ILogger.h"
#include "Support/IMessageSource.h"
#include "Tools/trace.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace Tavro {
namespace Support {

const tavro_wstring QI_EK_INVALID_ARG(L"InvalidArgument");
const tavro_wstring QI_EK_INVALID_OPR(L"InvalidOperation");

namespace {

const wchar_t NULL_SOURCE_MESSAGE[] = L"Cannot create a message with a NULL message source";
const wchar_t UNKNOWN_EXCEPTION[] = L"Unknown exception.";

// Thrown by RethrowCurrent when no exception is in flight, so that a helper
// called outside a catch block reports an unknown exception instead of
// terminating the process.
struct NoExceptionInFlight
{
};

[[noreturn]] void RethrowCurrent()
{
    std::exception_ptr current = std::current_exception();
    if (current)
    {
        std::rethrow_exception(current);
    }
    // This type has no base class, so among the callers' handlers only catch (...) takes it.
    throw NoExceptionInFlight();
}

// -1 marks a number that was never set: -1 gives UNKNOWN, 7 gives 7. Column numbers are widened to
// 64 bits on the way in, which keeps -1 intact.
tavro_wstring NumberOrUnknown(int64_t in_number)
{
    return tavro_wstring(-1 == in_number ? std::wstring(L"UNKNOWN") : std::to_wstring(in_number));
}

} // namespace

// Construction -----------------------------------------------------------------------------------

ErrorException::ErrorException(DiagState in_stateKey,
                               int32_t in_componentId,
                               const tavro_wstring& in_msgKey,
                               int64_t in_rowNumber,
                               int32_t in_columnNumber)
    : m_stateKey(in_stateKey),
      m_nativeErrorCode(0),
      m_diagnostic(in_componentId, in_msgKey),
      m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber)
{
    TraceConstruction();
}

ErrorException::ErrorException(DiagState in_stateKey,
                               int32_t in_componentId,
                               const tavro_wstring& in_msgKey,
                               const std::vector<tavro_wstring>& in_msgParams,
                               int64_t in_rowNumber,
                               int32_t in_columnNumber)
    : m_stateKey(in_stateKey),
      m_nativeErrorCode(0),
      m_diagnostic(in_componentId, in_msgKey, in_msgParams),
      m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber)
{
    TraceConstruction();
}

// With a custom state the key is fixed to DIAG_GENERAL_ERROR, so code that reads only the key
// still finds a usable one.
ErrorException::ErrorException(const SQLState& in_customState,
                               int32_t in_componentId,
                               const tavro_wstring& in_msgKey,
                               int64_t in_rowNumber,
                               int32_t in_columnNumber)
    : m_stateKey(DIAG_GENERAL_ERROR),
      m_customState(in_customState),
      m_nativeErrorCode(0),
      m_diagnostic(in_componentId, in_msgKey),
      m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber)
{
    TraceConstruction();
}

ErrorException::ErrorException(const SQLState& in_customState,
                               int32_t in_componentId,
                               const tavro_wstring& in_msgKey,
                               const std::vector<tavro_wstring>& in_msgParams,
                               int64_t in_rowNumber,
                               int32_t in_columnNumber)
    : m_stateKey(DIAG_GENERAL_ERROR),
      m_customState(in_customState),
      m_nativeErrorCode(0),
      m_diagnostic(in_componentId, in_msgKey, in_msgParams),
      m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber)
{
    TraceConstruction();
}

// The value of the bool is ignored; its presence alone picks this overload. The text is final from
// the start, so GetMessageText and GetNativeErrorCode return what was given here without
// consulting a message source.
ErrorException::ErrorException(bool /* selects the pre-formatted overload */,
                               DiagState in_stateKey,
                               int32_t in_nativeErrorCode,
                               const tavro_wstring& in_messageText,
                               int64_t in_rowNumber,
                               int32_t in_columnNumber)
    : m_stateKey(in_stateKey),
      m_nativeErrorCode(in_nativeErrorCode),
      m_messageText(in_messageText),
      m_diagnostic(in_messageText, in_nativeErrorCode),
      m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber)
{
    TraceConstruction();
}

ErrorException::ErrorException(bool /* selects the pre-formatted overload */,
                               const SQLState& in_customState,
                               int32_t in_nativeErrorCode,
                               const tavro_wstring& in_messageText,
                               int64_t in_rowNumber,
                               int32_t in_columnNumber)
    : m_stateKey(DIAG_GENERAL_ERROR),
      m_customState(in_customState),
      m_nativeErrorCode(in_nativeErrorCode),
      m_messageText(in_messageText),
      m_diagnostic(in_messageText, in_nativeErrorCode),
      m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber)
{
    TraceConstruction();
}

ErrorException::ErrorException(DiagState in_stateKey,
                               const LocalizableDiagnostic& in_diagnostic,
                               int64_t in_rowNumber,
                               int32_t in_columnNumber)
    : m_stateKey(in_stateKey),
      m_nativeErrorCode(0),
      m_diagnostic(in_diagnostic),
      m_rowNumber(in_rowNumber),
      m_columnNumber(in_columnNumber)
{
    // A pre-formatted diagnostic brings its own text and native code, which are taken over now.
    // For any other, the text stays null and the code 0 until LoadMessage runs.
    if (m_diagnostic.IsPreFormatted())
    {
        m_nativeErrorCode = m_diagnostic.GetNativeErrorCode();
        m_messageText = m_diagnostic.GetStringForLogging();
    }
    TraceConstruction();
}

// Written out by hand so that copies are traced as well. A new member has to be added to this
// list, or copies will silently lose its value.
ErrorException::ErrorException(const ErrorException& in_other)
    : m_stateKey(in_other.m_stateKey),
      m_customState(in_other.m_customState),
      m_nativeErrorCode(in_other.m_nativeErrorCode),
      m_messageText(in_other.m_messageText),
      m_messageParams(in_other.m_messageParams),
      m_diagnostic(in_other.m_diagnostic),
      m_rowNumber(in_other.m_rowNumber),
      m_columnNumber(in_other.m_columnNumber)
{
    TraceConstruction();
}

ErrorException::~ErrorException()
{
    TAVRO_TRACE(2, "ErrorException::dtor");
}

// Shared by all constructors, so the trace shows this place and not the one that threw.
void ErrorException::TraceConstruction() const
{
    if (tavro_trace_on())
    {
        tavro_trace(2, "ErrorException", __FILE__, __LINE__, "ErrorException::ctor");
    }
}

// Accessors --------------------------------------------------------------------------------------

void ErrorException::SetRowNumber(int64_t in_rowNumber, bool in_overwrite)
{
    // Without in_overwrite the first known number wins: a row of 5 stays 5 when 9 is offered,
    // while -1 is replaced. Code further out can thus add a row number without hiding a more exact
    // one set closer to the error.
    if (-1 == m_rowNumber || in_overwrite)
    {
        m_rowNumber = in_rowNumber;
    }
}

void ErrorException::SetColumnNumber(int32_t in_columnNumber, bool in_overwrite)
{
    if (-1 == m_columnNumber || in_overwrite)
    {
        m_columnNumber = in_columnNumber;
    }
}

// The answer changes over the object's life: the key before a message is loaded, the text
// afterwards. The reference points into this exception and must not outlive it.
const tavro_wstring& ErrorException::GetMessageKeyOrText() const
{
    return m_messageText.IsNull() ? m_diagnostic.GetMessageKey() : m_messageText;
}

void ErrorException::GetMessageKeyOrText(tavro_wstring& out_keyOrText) const
{
    out_keyOrText = GetMessageKeyOrText();
}

// The texts are made on the first call and kept in m_messageParams, whose being empty means that
// they have not been made yet.
const std::vector<tavro_wstring>& ErrorException::GetMessageParams() const
{
    if (m_messageParams.empty() && HasMessageParams())
    {
        const std::vector<LocalizableString>& parameters = m_diagnostic.GetMessageParameters();
        // Filled aside and swapped in at the end, so that a throw halfway leaves m_messageParams
        // empty and the next call starts over.
        std::vector<tavro_wstring> texts;
        texts.reserve(parameters.size());
        for (const LocalizableString& parameter : parameters)
        {
            texts.push_back(parameter.GetStringForLogging());
        }
        m_messageParams.swap(texts);
    }
    return m_messageParams;
}

// Messages ---------------------------------------------------------------------------------------

void ErrorException::LoadMessage(IMessageSource* in_source, const std::string& in_locale)
{
    // A null source still leaves a text behind, with native code -1. As the text is then no longer
    // null, later calls to GetMessageText return it even when they bring a real source.
    if (nullptr == in_source)
    {
        m_messageText = tavro_wstring(NULL_SOURCE_MESSAGE);
        m_nativeErrorCode = -1;
        return;
    }
    // Both results are gathered in locals first. If the lookup throws, the members are unchanged
    // and the message can still be loaded later.
    int32_t nativeErrorCode = 0;
    tavro_wstring text = m_diagnostic.GetLocalizedString(*in_source, in_locale, nativeErrorCode);
    m_messageText.Swap(text);
    m_nativeErrorCode = nativeErrorCode;
}

// The first call settles the language: after a call with one locale, a call with another returns
// the same text, because the source is asked only while the text is null.
tavro_wstring ErrorException::GetMessageText(IMessageSource* in_source, const std::string& in_locale)
{
    if (m_messageText.IsNull())
    {
        LoadMessage(in_source, in_locale);
    }
    return m_messageText;
}

tavro_wstring ErrorException::GetMessageText(const SharedPtr<IMessageSource>& in_source, const std::string& in_locale)
{
    return GetMessageText(in_source.Get(), in_locale);
}

// The native code arrives together with the message, so asking for it may load the text too.
int32_t ErrorException::GetNativeErrorCode(IMessageSource* in_source, const std::string& in_locale)
{
    if (m_messageText.IsNull())
    {
        LoadMessage(in_source, in_locale);
    }
    return m_nativeErrorCode;
}

// Needs no message source, which makes it fit for logs and traces. A loaded or pre-formatted text
// is returned alone; otherwise the key, numbers and states are spelled out.
tavro_wstring ErrorException::ToString() const
{
    if (!m_messageText.IsNull())
    {
        return m_messageText;
    }
    tavro_wstring text(L"Unformatted ErrorException: {Message=");
    text += QuoteForLogging(m_diagnostic.GetStringForLogging());
    text += tavro_wstring(L" ComponentID=");
    text += tavro_wstring(std::to_wstring(GetComponentId()));
    text += tavro_wstring(L"' RowNumber=");
    text += NumberOrUnknown(m_rowNumber);
    text += tavro_wstring(L" ColumnNumber=");
    text += NumberOrUnknown(m_columnNumber);
    if (HasCustomState())
    {
        text += tavro_wstring(L" CustomState=");
        text += QuoteForLogging(tavro_wstring(m_customState.c_str()));
    }
    text += tavro_wstring(L" DiagState=");
    text += tavro_wstring(std::to_wstring(static_cast<int32_t>(m_stateKey)));
    text += tavro_wstring(L"}");
    return text;
}

// The exception in flight ------------------------------------------------------------------------

tavro_wstring ErrorException::GetCurrentExceptionMessage(IMessageSource* in_source, const std::string& in_locale)
{
    // The first handler that fits wins, so a handler for a more general type has to stay below
    // those for the types it would also catch.
    try
    {
        RethrowCurrent();
    }
    catch (ErrorException& e)
    {
        // Caught by non-const reference, because GetMessageText may store the text it loads in the
        // exception.
        return in_source ? e.GetMessageText(in_source, in_locale) : e.ToString();
    }
    catch (const LocalizableString& e)
    {
        return in_source ? e.GetLocalizedString(*in_source, in_locale) : e.GetStringForLogging();
    }
    catch (const std::exception& e)
    {
        return tavro_wstring(e.what());
    }
    catch (const std::string& e)
    {
        return tavro_wstring(e);
    }
    catch (const std::wstring& e)
    {
        return tavro_wstring(e);
    }
    catch (const tavro_wstring& e)
    {
        return e;
    }
    catch (const char* e)
    {
        return tavro_wstring(e);
    }
    catch (const wchar_t* e)
    {
        return tavro_wstring(e);
    }
    catch (...)
    {
        // Reached by thrown types not listed above, such as an int, and by NoExceptionInFlight
        // when nothing was being handled.
        return tavro_wstring(UNKNOWN_EXCEPTION);
    }
}

// With a null source each type gives its unlocalized text, and the empty locale is never looked
// at.
tavro_wstring ErrorException::GetCurrentExceptionMessage()
{
    return GetCurrentExceptionMessage(nullptr, std::string());
}

LocalizableDiagnostic ErrorException::GetCurrentExceptionLocalizableDiagnostic()
{
    try
    {
        RethrowCurrent();
    }
    catch (const ErrorException& e)
    {
        return e.GetLocalizableDiagnostic();
    }
    catch (const LocalizableDiagnostic& e)
    {
        return e;
    }
    catch (const LocalizableString& e)
    {
        // This check is what makes the cast below valid; the body of an ordinary string is not a
        // diagnostic.
        if (e.GetImpl()->IsLocalizedDiagnostic())
        {
            // A plain LocalizableString can still hold a diagnostic body.
            return LocalizableDiagnostic(SharedPtr<LocalizableDiagnostic::Impl>(
                static_cast<LocalizableDiagnostic::Impl*>(e.GetImpl().Get())));
        }
        // The string travels as a parameter of a wrapper message and not as finished text, so it
        // can still be localized later.
        return LocalizableDiagnostic(SUPPORT_ERROR, tavro_wstring(L"WrapperMessage"), std::vector<LocalizableString>{e});
    }
    catch (...)
    {
        // Inside this handler the exception is in flight again, so the call can rethrow it once
        // more to get its text. If there was none to begin with, NoExceptionInFlight is now the
        // current one and the text becomes "Unknown exception."
        return LocalizableDiagnostic(GetCurrentExceptionMessage(), 0);
    }
}

ErrorException ErrorException::GetCurrentExceptionAsErrorException(int32_t in_componentId)
{
    try
    {
        RethrowCurrent();
    }
    catch (const ErrorException& e)
    {
        // An ErrorException keeps its own component, state and position; in_componentId serves
        // only for other types.
        return e;
    }
    catch (...)
    {
        return ErrorException(DIAG_GENERAL_ERROR, in_componentId, GetCurrentExceptionMessage());
    }
}

void ErrorException::LogCurrentException(ILogger& in_logger,
                                         const char* in_namespace,
                                         const char* in_class,
                                         const char* in_function)
{
    const LogLevel level = in_logger.GetLogLevel();
    // Errors are logged only at levels above LOG_FATAL. Leaving here spares the rethrow and the
    // formatting when the logger would not take the entry.
    if (level <= LOG_FATAL)
    {
        return;
    }
    try
    {
        RethrowCurrent();
    }
    catch (const ErrorException& e)
    {
        if (tavro_trace_on())
        {
            Impl::TraceError("LogCurrentException", __FILE__, __LINE__, e);
        }
        // The logger gets the whole exception and not just its text, so the state and the row and
        // column stay available to it.
        in_logger.LogError(in_namespace, in_class, in_function, e);
    }
    catch (...)
    {
        const std::string text = GetCurrentExceptionMessage().GetAsUTF8();
        TAVRO_TRACE(1, "%s", text.c_str());
        // The text is passed as an argument and never as the format, so a percent sign in a
        // message such as "100% full" is printed as it is.
        in_logger.LogError(in_namespace, in_class, in_function, "%s", text.c_str());
    }
}

// Free functions ---------------------------------------------------------------------------------

namespace Impl {

void TraceError(const char* in_function, const char* in_file, int in_line, const ErrorException& in_exception)
{
    // Tested before the text is built, so that a disabled trace costs no formatting.
    if (tavro_trace_on())
    {
        const std::string text = in_exception.ToString().GetAsUTF8();
        tavro_trace(1, in_function, in_file, in_line, "Exception: %s", text.c_str());
    }
}

void TraceError(const char* in_function, const char* in_file, int in_line, const char* in_format, ...)
{
    if (tavro_trace_on())
    {
        // The argument list is opened only when it will be used, and va_end has to close it in
        // this same function.
        va_list args;
        va_start(args, in_format);
        tavro_trace_va(1, in_function, in_file, in_line, in_format, args);
        va_end(args);
    }
}

// Meant for a catch block that ends the exception's journey. As the function is noexcept, anything
// that escaped it would end the process through std::terminate, which is why both the work and the
// fallback sit in try blocks.
void LogAndSwallowCurrentException(ILogger* in_logger,
                                   const char* in_namespace,
                                   const char* in_class,
                                   const char* in_function,
                                   const char* in_file,
                                   int in_line) noexcept
{
    try
    {
        // The logger is optional; without one the exception can still reach the trace.
        if (in_logger)
        {
            ErrorException::LogCurrentException(*in_logger, in_namespace, in_class, in_function);
        }
        if (tavro_trace_on())
        {
            // The component 0 applies only when the exception in flight is not an ErrorException.
            const ErrorException current = ErrorException::GetCurrentExceptionAsErrorException(0);
            TraceError(in_function, in_file, in_line, current);
        }
    }
    catch (...)
    {
        // Building or logging the message has failed, perhaps for want of memory, so the fallback
        // traces a fixed text that needs no exception message.
        try
        {
            if (tavro_trace_on())
            {
                tavro_trace(1, in_function, in_file, in_line, "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
            }
        }
        catch (...)
        {
            // Nothing may leave a swallowing handler.
        }
    }
}

} // namespace Impl

// Ownership depends on the outcome. On success the result is a strdup copy that the caller
// releases with free; when *out_failed is true it is a static text that must not be freed. A
// caller that means to free the result therefore has to pass out_failed, since the pointer alone
// does not tell the two apart.
const char* tavro_getCurrentExceptionMessageNoFail(bool* out_failed)
{
    // Static arrays need no allocation, so these texts can be returned even when memory has run
    // out.
    static const char OUT_OF_MEMORY[] =
        "Out-of-memory occurred in tavro_getCurrentExceptionMessageNoFail() while attempting to get exception message.";
    static const char OTHER_FAILURE[] =
        "Exception occurred in tavro_getCurrentExceptionMessageNoFail() while attempting to get exception message.";

    if (out_failed)
    {
        *out_failed = false;
    }
    try
    {
        const std::string text = ErrorException::GetCurrentExceptionMessage().GetAsUTF8();
        char* copy = strdup(text.c_str());
        // strdup reports failure by returning null. Throwing bad_alloc sends that case to the same
        // handler as a string that could not be allocated.
        if (nullptr == copy)
        {
            throw std::bad_alloc();
        }
        return copy;
    }
    catch (const std::bad_alloc&)
    {
        if (out_failed)
        {
            *out_failed = true;
        }
        return OUT_OF_MEMORY;
    }
    catch (...)
    {
        if (out_failed)
        {
            *out_failed = true;
        }
        return OTHER_FAILURE;
    }
}

} // namespace Support
} // namespace Tavro
