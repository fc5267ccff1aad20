// The base of the tasks of statement functions: the run's start event names
// the statement's DSI statement.
#pragma once

#include "ODBC/EventHandlerHelper.h"
#include "ODBC/ODBCTask.h"

namespace Tavro {
namespace ODBC {

class Statement;

template <class TTask>
class StatementTask : public ODBCTask<Statement, TTask>
{
public:
    void SendStartEvent(EventHandlerHelper& io_events)
    {
        io_events.StartStatementFunction(this->m_handleObject.GetDSIStatement());
    }

protected:
    explicit StatementTask(Statement& in_statement) : ODBCTask<Statement, TTask>(in_statement) {}
};

} // namespace ODBC
} // namespace Tavro
