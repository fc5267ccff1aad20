/*
 * Picks the start event by the type of the object a call runs on, and passes the matching DSI
 * object with it.
 */
#include "ODBC/DirectCall.h"

#include "ODBC/Connection.h"
#include "ODBC/Descriptor.h"
#include "ODBC/Environment.h"
#include "ODBC/Statement.h"

namespace Tavro {
namespace ODBC {

void StartFunctionEvent(EventHandlerHelper& io_events, Environment& in_environment)
{
    io_events.StartEnvironmentFunction(&in_environment.GetDSIEnvironment());
}

void StartFunctionEvent(EventHandlerHelper& io_events, Connection& in_connection)
{
    io_events.StartConnectionFunction(in_connection.GetDSIConnection());
}

void StartFunctionEvent(EventHandlerHelper& io_events, Statement& in_statement)
{
    io_events.StartStatementFunction(in_statement.GetDSIStatement());
}

// A descriptor has no start event of its own here: it is announced as its parent connection's,
// which must not be null.
void StartFunctionEvent(EventHandlerHelper& io_events, Descriptor& in_descriptor)
{
    StartFunctionEvent(io_events, *in_descriptor.GetParentConnection());
}

} // namespace ODBC
} // namespace Tavro
