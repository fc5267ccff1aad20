/*
 * Brackets one ODBC call with a start and an end event for the handler: a start method sends the
 * first with the DSI object, and the destructor sends the second with the function id when the
 * helper leaves scope. What the handler throws is logged and swallowed in both places.
 */
#include "ODBC/EventHandlerHelper.h"

#include "ODBC/TaskReporting.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace ODBC {

EventHandlerHelper::EventHandlerHelper(uint16_t in_functionId, Support::ThreadEventHandler in_handler)
    : m_functionId(in_functionId), m_handler(in_handler), m_isStarted(false)
{
}

EventHandlerHelper::~EventHandlerHelper()
{
    // A call that returns before any start, as on an invalid handle, sends no end event either.
    if (!m_isStarted || (nullptr == m_handler))
    {
        return;
    }
    // Destructors are noexcept by default, so an exception leaving this one would terminate the
    // process.
    try
    {
        // The id itself is carried in the pointer argument: the handler has to cast it back, not
        // dereference it.
        m_handler(Support::THREAD_EVENT_FUNCTION_END, reinterpret_cast<void*>(m_functionId));
    }
    catch (...)
    {
        Support::Impl::LogAndSwallowCurrentException(TaskReporting::GetDriverLog(), "Tavro::ODBC", "EventHandlerHelper",
                                                      "~EventHandlerHelper", __FILE__, __LINE__);
    }
}

void EventHandlerHelper::StartEnvironmentFunction(DSI::IEnvironment* in_environment)
{
    TAVRO_ASSERT(in_environment);
    Start(Support::THREAD_EVENT_ENVIRONMENT_FUNCTION_START, in_environment);
}

void EventHandlerHelper::StartConnectionFunction(DSI::IConnection* in_connection)
{
    TAVRO_ASSERT(in_connection);
    Start(Support::THREAD_EVENT_CONNECTION_FUNCTION_START, in_connection);
}

void EventHandlerHelper::StartStatementFunction(DSI::IStatement* in_statement)
{
    TAVRO_ASSERT(in_statement);
    Start(Support::THREAD_EVENT_STATEMENT_FUNCTION_START, in_statement);
}

void EventHandlerHelper::Start(Support::ThreadEventID in_event, void* in_object)
{
    // The end event goes out whatever the handler did with the start: a
    // handler that throws changes nothing of the call.
    m_isStarted = true;
    if (nullptr == m_handler)
    {
        return;
    }
    try
    {
        m_handler(in_event, in_object);
    }
    catch (...)
    {
        Support::Impl::LogAndSwallowCurrentException(TaskReporting::GetDriverLog(), "Tavro::ODBC", "EventHandlerHelper",
                                                      "Start", __FILE__, __LINE__);
    }
}

} // namespace ODBC
} // namespace Tavro
