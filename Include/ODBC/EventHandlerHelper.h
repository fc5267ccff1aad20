// Tells the data-store driver's event handler that an ODBC function starts on
// an environment, a connection or a statement, and that it ends. One lives for
// one exported call, or for one task's run on a pool thread. The end goes out
// only after a start went out, and only to a handler that exists; it uses
// nothing but the helper's own copies, so the object that started it may be
// gone by then.
#pragma once

#include "Support/ThreadPool.h"

#include <cstdint>

namespace Tavro {
namespace DSI {
class IConnection;
class IEnvironment;
class IStatement;
} // namespace DSI

namespace ODBC {

class EventHandlerHelper
{
public:
    /// The handler may be null: then nothing is ever called.
    EventHandlerHelper(uint16_t in_functionId, Support::ThreadEventHandler in_handler);

    /// Sends the end event when a start was sent; a handler that throws is
    /// logged and traced, never passed on.
    ~EventHandlerHelper();

    EventHandlerHelper(const EventHandlerHelper&) = delete;
    EventHandlerHelper& operator=(const EventHandlerHelper&) = delete;

    /// Each requires the DSI object (a null one ends the process). A handler
    /// that throws is logged and traced, never passed on.
    void StartEnvironmentFunction(DSI::IEnvironment* in_environment);
    void StartConnectionFunction(DSI::IConnection* in_connection);
    void StartStatementFunction(DSI::IStatement* in_statement);

private:
    void Start(Support::ThreadEventID in_event, void* in_object);

    uintptr_t m_functionId;
    Support::ThreadEventHandler m_handler;
    bool m_isStarted;
};

} // namespace ODBC
} // namespace Tavro
