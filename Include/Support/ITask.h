#pragma once

namespace Tavro {
namespace Support {

// A unit of work. The task is owned by whoever posts it: runners neither copy
// nor delete tasks.
class ITask
{
public:
    // Anything that runs tasks.
    class Runner
    {
    public:
        virtual ~Runner() = default;

        // Removes a task that no one has taken yet; false when it is not queued.
        virtual bool CancelTask(ITask& in_task) = 0;

        // True when PostTask runs the task before it returns.
        virtual bool IsSynchronous() const = 0;

        virtual void PostTask(ITask& in_task) = 0;
    };

    virtual ~ITask() = default;

    virtual void Run() = 0;
};

} // namespace Support
} // namespace Tavro
