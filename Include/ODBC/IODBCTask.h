// An ODBC call carried out on the shared pool: the pool runs it, and the
// object it belongs to (its ODBCTaskContainer) owns it until the application
// has collected its result by calling the same function again.
#pragma once

#include "Support/ITask.h"

#include <cstdint>

namespace Tavro {
namespace ODBC {

class IODBCTask : public Support::ITask
{
public:
    ~IODBCTask() override = default;

    /// The SQL_API_ number of the function the task carries out; the ANSI
    /// and wide forms of one function share it, so each collects the other's
    /// task.
    virtual uint16_t GetODBCFunctionID() const = 0;

    /// Whether the run has completed, with the return code stored so far
    /// (SQL_STILL_EXECUTING until then), both read under the task's own lock.
    /// Virtual because the collecting call may be the other form's class.
    virtual bool IsCompleted(int16_t& out_returnCode) const = 0;

    /// SQLCancel arrived while the task waits for a pool thread: its run
    /// will not do the work but fail with HY008. Once the work has begun the
    /// statement's own cancel reaches it instead, so this changes nothing.
    /// Called under the object's lock.
    virtual void CancelBeforeStart() {}
};

} // namespace ODBC
} // namespace Tavro
