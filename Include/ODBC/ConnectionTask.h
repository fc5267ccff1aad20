// The base of the tasks of connection functions: the run's start event names
// the connection's DSI connection.
#pragma once

#include "ODBC/EventHandlerHelper.h"
#include "ODBC/ODBCTask.h"

namespace Tavro {
namespace ODBC {

class Connection;

template <class TTask>
class ConnectionTask : public ODBCTask<Connection, TTask>
{
public:
    void SendStartEvent(EventHandlerHelper& io_events)
    {
        io_events.StartConnectionFunction(this->m_handleObject.GetDSIConnection());
    }

protected:
    explicit ConnectionTask(Connection& in_connection) : ODBCTask<Connection, TTask>(in_connection) {}
};

} // namespace ODBC
} // namespace Tavro
