/*
 * Sits between a statement and its warning listener, holding errors back while letting warnings
 * through at once. Attach swaps this object in for the statement's listener; from then on the
 * error calls end in SaveOrForwardError, which stores them in m_savedErrors until Flush or Detach
 * posts them to the wrapped listener. m_wrapped doubles as the attached flag: while it is null,
 * errors and warnings go to whatever listener the statement has at that moment. The posting,
 * locale and attachment calls each take m_lock, which has to be re-entrant because Detach calls
 * Flush while holding it.
 */
#include "InterceptingWarningListener.h"

#include "DSI/IStatement.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

using Support::CriticalSectionLock;
using Support::DiagState;
using Support::ErrorException;
using Support::IWarningListener;
using Support::SQLState;
using Support::tavro_wstring;

namespace {

// Reported by GetLocale while nothing is wrapped; the statement's current listener is not asked.
const char DETACHED_LOCALE[] = "en-US";

} // namespace

// Starts detached, so calls are forwarded rather than saved until Attach runs. The statement is
// held by reference and must outlive its use here.
InterceptingWarningListener::InterceptingWarningListener(IStatement& in_statement)
    : m_statement(in_statement), m_wrapped(nullptr)
{
}

// Neither flushes nor re-registers the wrapped listener, so Detach has to come first if the object
// is attached.
InterceptingWarningListener::~InterceptingWarningListener() = default;

void InterceptingWarningListener::Attach()
{
    CriticalSectionLock lock(m_lock);
    // A second Attach without a Detach in between would find this object registered on the
    // statement and wrap it in itself.
    TAVRO_ASSERT(!m_wrapped);
    // Must be read before the registration below: asked afterwards, the statement would name this
    // object, and a forwarded warning would call itself without end.
    m_wrapped = m_statement.GetWarningListener();
    TAVRO_ASSERT(m_wrapped);
    m_statement.RegisterWarningListener(this);
}

// Leaves the object attached, so later errors are saved again. With nothing saved it does not
// touch m_wrapped; with errors saved, m_wrapped must be set.
void InterceptingWarningListener::Flush()
{
    CriticalSectionLock lock(m_lock);
    while (!m_savedErrors.empty())
    {
        // Posted before it is removed, so an error whose posting throws stays saved along with the
        // older ones. With A, B and C saved and B failing, C has gone out and A and B remain.
        m_wrapped->PostError(m_savedErrors.back());
        m_savedErrors.pop_back();
    }
}

// Holds the lock from the flush to the clearing of m_wrapped, so no other posting thread can save
// an error between the two.
void InterceptingWarningListener::Detach()
{
    CriticalSectionLock lock(m_lock);
    TAVRO_ASSERT(m_wrapped);
    // The statement gets its listener back even when posting fails, so that
    // it is never left talking to a detached interceptor.
    try
    {
        Flush();
    }
    catch (...)
    {
        // Has to precede the clearing of m_wrapped, the only record kept here of the statement's
        // listener. Errors that Flush did not get to post are still in m_savedErrors after the
        // rethrow.
        m_statement.RegisterWarningListener(m_wrapped);
        m_wrapped = nullptr;
        throw;
    }
    m_statement.RegisterWarningListener(m_wrapped);
    m_wrapped = nullptr;
}

IWarningListener& InterceptingWarningListener::WarningTarget()
{
    if (m_wrapped)
    {
        return *m_wrapped;
    }
    // Looked up on each call instead of being remembered, so a listener registered on the
    // statement in the meantime is the one used.
    IWarningListener* current = m_statement.GetWarningListener();
    TAVRO_ASSERT(current);
    return *current;
}

// Takes the error in two forms and uses one: the exception is stored while attached, the call in
// in_forward is made while detached. That call runs before this method returns, which is why the
// callers' lambdas can capture their parameters by reference.
template <typename Forward>
void InterceptingWarningListener::SaveOrForwardError(const ErrorException& in_error, Forward in_forward)
{
    if (m_wrapped)
    {
        // Stores a copy, so the caller's exception may go away long before Flush posts it.
        m_savedErrors.push_back(in_error);
    }
    else
    {
        in_forward(WarningTarget());
    }
}

std::string InterceptingWarningListener::GetLocale()
{
    CriticalSectionLock lock(m_lock);
    return m_wrapped ? m_wrapped->GetLocale() : std::string(DETACHED_LOCALE);
}

void InterceptingWarningListener::PostError(DiagState in_state, int32_t in_componentId, const tavro_wstring& in_key,
                                            const std::vector<tavro_wstring>& in_parameters, int64_t in_rowNumber,
                                            int32_t in_columnNumber)
{
    CriticalSectionLock lock(m_lock);
    // The exception is built even while detached; it is then dropped, and the listener receives
    // the original arguments through the matching overload.
    SaveOrForwardError(ErrorException(in_state, in_componentId, in_key, in_parameters, in_rowNumber, in_columnNumber),
                       [&](IWarningListener& target) {
                           target.PostError(in_state, in_componentId, in_key, in_parameters, in_rowNumber,
                                            in_columnNumber);
                       });
}

void InterceptingWarningListener::PostError(DiagState in_state, int32_t in_componentId, const tavro_wstring& in_key,
                                            int64_t in_rowNumber, int32_t in_columnNumber)
{
    CriticalSectionLock lock(m_lock);
    SaveOrForwardError(ErrorException(in_state, in_componentId, in_key, in_rowNumber, in_columnNumber),
                       [&](IWarningListener& target) {
                           target.PostError(in_state, in_componentId, in_key, in_rowNumber, in_columnNumber);
                       });
}

void InterceptingWarningListener::PostError(const SQLState& in_state, int32_t in_componentId,
                                            const tavro_wstring& in_key,
                                            const std::vector<tavro_wstring>& in_parameters, int64_t in_rowNumber,
                                            int32_t in_columnNumber)
{
    CriticalSectionLock lock(m_lock);
    SaveOrForwardError(ErrorException(in_state, in_componentId, in_key, in_parameters, in_rowNumber, in_columnNumber),
                       [&](IWarningListener& target) {
                           target.PostError(in_state, in_componentId, in_key, in_parameters, in_rowNumber,
                                            in_columnNumber);
                       });
}

void InterceptingWarningListener::PostError(const SQLState& in_state, int32_t in_componentId,
                                            const tavro_wstring& in_key, int64_t in_rowNumber, int32_t in_columnNumber)
{
    CriticalSectionLock lock(m_lock);
    SaveOrForwardError(ErrorException(in_state, in_componentId, in_key, in_rowNumber, in_columnNumber),
                       [&](IWarningListener& target) {
                           target.PostError(in_state, in_componentId, in_key, in_rowNumber, in_columnNumber);
                       });
}

void InterceptingWarningListener::PostError(ErrorException& in_exception)
{
    CriticalSectionLock lock(m_lock);
    // While detached the listener gets the caller's own exception object; while attached the
    // wrapped listener later gets the saved copy instead.
    SaveOrForwardError(in_exception, [&](IWarningListener& target) { target.PostError(in_exception); });
}

void InterceptingWarningListener::PostPreformattedError(DiagState in_state, int32_t in_nativeErrorCode,
                                                        const tavro_wstring& in_text, int64_t in_rowNumber,
                                                        int32_t in_columnNumber)
{
    CriticalSectionLock lock(m_lock);
    // The leading true sets this construction apart from that of the errors posted by key. It
    // matters because a saved error leaves through PostError in Flush, not through
    // PostPreformattedError.
    SaveOrForwardError(ErrorException(true, in_state, in_nativeErrorCode, in_text, in_rowNumber, in_columnNumber),
                       [&](IWarningListener& target) {
                           target.PostPreformattedError(in_state, in_nativeErrorCode, in_text, in_rowNumber,
                                                        in_columnNumber);
                       });
}

void InterceptingWarningListener::PostPreformattedError(const SQLState& in_state, int32_t in_nativeErrorCode,
                                                        const tavro_wstring& in_text, int64_t in_rowNumber,
                                                        int32_t in_columnNumber)
{
    CriticalSectionLock lock(m_lock);
    SaveOrForwardError(ErrorException(true, in_state, in_nativeErrorCode, in_text, in_rowNumber, in_columnNumber),
                       [&](IWarningListener& target) {
                           target.PostPreformattedError(in_state, in_nativeErrorCode, in_text, in_rowNumber,
                                                        in_columnNumber);
                       });
}

void InterceptingWarningListener::PostPreformattedWarning(DiagState in_state, int32_t in_nativeErrorCode,
                                                          const tavro_wstring& in_text, int64_t in_rowNumber,
                                                          int32_t in_columnNumber)
{
    CriticalSectionLock lock(m_lock);
    // Warnings skip m_savedErrors even while attached, so they can overtake errors: if error E is
    // posted and then warning W, the wrapped listener sees W first and E at the next flush.
    WarningTarget().PostPreformattedWarning(in_state, in_nativeErrorCode, in_text, in_rowNumber, in_columnNumber);
}

void InterceptingWarningListener::PostPreformattedWarning(const SQLState& in_state, int32_t in_nativeErrorCode,
                                                          const tavro_wstring& in_text, int64_t in_rowNumber,
                                                          int32_t in_columnNumber)
{
    CriticalSectionLock lock(m_lock);
    WarningTarget().PostPreformattedWarning(in_state, in_nativeErrorCode, in_text, in_rowNumber, in_columnNumber);
}

void InterceptingWarningListener::PostWarning(DiagState in_state, int32_t in_componentId, const tavro_wstring& in_key,
                                              int64_t in_rowNumber, int32_t in_columnNumber)
{
    CriticalSectionLock lock(m_lock);
    WarningTarget().PostWarning(in_state, in_componentId, in_key, in_rowNumber, in_columnNumber);
}

void InterceptingWarningListener::PostWarning(const SQLState& in_state, int32_t in_componentId,
                                              const tavro_wstring& in_key, int64_t in_rowNumber,
                                              int32_t in_columnNumber)
{
    CriticalSectionLock lock(m_lock);
    WarningTarget().PostWarning(in_state, in_componentId, in_key, in_rowNumber, in_columnNumber);
}

void InterceptingWarningListener::PostWarning(DiagState in_state, int32_t in_componentId, const tavro_wstring& in_key,
                                              const std::vector<tavro_wstring>& in_parameters, int64_t in_rowNumber,
                                              int32_t in_columnNumber)
{
    CriticalSectionLock lock(m_lock);
    WarningTarget().PostWarning(in_state, in_componentId, in_key, in_parameters, in_rowNumber, in_columnNumber);
}

void InterceptingWarningListener::PostWarning(const SQLState& in_state, int32_t in_componentId,
                                              const tavro_wstring& in_key,
                                              const std::vector<tavro_wstring>& in_parameters, int64_t in_rowNumber,
                                              int32_t in_columnNumber)
{
    CriticalSectionLock lock(m_lock);
    WarningTarget().PostWarning(in_state, in_componentId, in_key, in_parameters, in_rowNumber, in_columnNumber);
}

void InterceptingWarningListener::PostWarning(ErrorException& in_exception, DiagState in_state)
{
    CriticalSectionLock lock(m_lock);
    // Although it carries an ErrorException, this is a warning and is passed on at once, never
    // saved.
    WarningTarget().PostWarning(in_exception, in_state);
}

void InterceptingWarningListener::PostWarning(ErrorException& in_exception, const SQLState& in_state)
{
    CriticalSectionLock lock(m_lock);
    WarningTarget().PostWarning(in_exception, in_state);
}

// While attached, the only locale accepted is the one the wrapped listener already has.
void InterceptingWarningListener::SetLocale(const std::string& in_locale)
{
    CriticalSectionLock lock(m_lock);
    if (!m_wrapped)
    {
        // A request made while detached is dropped: it is not handed to the statement's listener
        // and does not alter what GetLocale returns.
        return;
    }
    const std::string current = m_wrapped->GetLocale();
    // The comparison is exact. With "en-US" in use, setting "en-US" again returns quietly, while
    // "de-DE" or even "en-us" ends in the abort.
    if (current != in_locale)
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__,
                             "Attempting to change statement WarningListener "
                             "locale from \"%s\" to \"%s\" during "
                             "IStatement::ExecuteBatch().",
                             current.c_str(), in_locale.c_str());
    }
}

} // namespace DSI
} // namespace Tavro
