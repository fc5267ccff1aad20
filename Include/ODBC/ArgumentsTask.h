// The tasks whose arguments are plain values and the application's own
// pointers: the task keeps a copy of them, and its synchronous form and its
// run both call the one object method the task class names in
// DoSynchronously.
//
// TBase is StatementTask<TTask> or ConnectionTask<TTask>; TTask provides
//   static SQLRETURN DoSynchronously(HandleObject&, const TArguments&);
#pragma once

#include <sql.h>

#include <cstdint>

namespace Tavro {
namespace ODBC {

/// The arguments of a function that has none after its handle.
struct NoArguments
{
};

template <class TBase, class TTask, class TArguments>
class ArgumentsTask : public TBase
{
public:
    using TaskParameters = TArguments;

    ArgumentsTask(typename TBase::HandleObject& in_object, const TaskParameters& in_parameters)
        : TBase(in_object), m_parameters(in_parameters)
    {
    }

    /// The run on the pool thread: the same call as the synchronous form,
    /// on the task's copy of the arguments.
    int16_t RunWork() { return TTask::DoSynchronously(this->m_handleObject, m_parameters); }

private:
    const TaskParameters m_parameters;
};

} // namespace ODBC
} // namespace Tavro
