#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {
class ErrorException;
} // namespace Support

namespace DSI {

// One execution of a statement over its parameter sets, as the code that runs
// a set sees it: which set is current, and where a set's errors and warnings
// go. Sets are counted from 1. Owned by whoever runs the execution.
class IExecutionContext
{
public:
    // Told when the sets of an execution begin and end. At most one listener
    // is registered with an execution at a time; it stays owned by its maker.
    class Listener
    {
    public:
        // Called when the set becomes current.
        virtual void OnStartParameterSet(uint64_t in_parameterSet) = 0;
        // 0 when the listener is content with the set.
        virtual int32_t OnFinishParameterSet(uint64_t in_parameterSet) = 0;
        // Called once for every set that failed, when its errors are passed on.
        virtual void OnParameterSetError(uint64_t in_parameterSet) = 0;

    protected:
        // Never deleted through the interface.
        virtual ~Listener() = default;
    };

    virtual uint64_t GetCurrentParameterSet() const = 0;
    virtual uint64_t GetParameterSetCount() const = 0;
    // Records the error as a diagnostic of the set and marks the set failed.
    virtual void PostError(uint64_t in_parameterSet, Support::ErrorException& in_error) = 0;
    // Marks the set failed without a diagnostic.
    virtual void NotifyError(uint64_t in_parameterSet) = 0;
    virtual void PostWarning(uint64_t in_parameterSet, Support::ErrorException& in_warning) = 0;
    virtual void RegisterListener(Listener& in_listener) = 0;
    virtual void UnregisterListener(Listener& in_listener) = 0;

protected:
    virtual ~IExecutionContext() = default;
};

} // namespace DSI
} // namespace Tavro
