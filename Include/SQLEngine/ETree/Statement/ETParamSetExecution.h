#pragma once

#include <cstdint>
#include <exception>
#include <utility>

namespace Tavro {
namespace SQLEngine {

// The bookkeeping of a statement run once per parameter set between
// BeginExecution and EndExecution, shared by the row-count and the
// modified-rows statements: whether an execution is under way, the sets it
// has left, and the failure of a re-begin owed to the next set.
class ETParamSetExecution
{
public:
    bool IsExecuting() const { return 0 != m_isExecuting; }
    uint64_t GetRemainingParamSets() const { return m_remainingParamSets; }

    // Zero sets raise the invalid-argument error of in_source.
    void Announce(uint64_t in_numParamSets, const char* in_source);
    void SetExecuting(bool in_isExecuting) { m_isExecuting = in_isExecuting ? 1 : 0; }
    void ConsumeSet() { --m_remainingParamSets; }

    // Before a set runs: a failed re-begin's error is raised for this set,
    // which is consumed (in_recover); outside an execution, or with no set
    // left, the invalid-operation error ("ExecuteCurrentParamSet").
    template <class Recover>
    void CheckCanExecute(Recover&& in_recover, const char* in_source)
    {
        if (m_failedBegin && (0 < m_remainingParamSets))
        {
            const std::exception_ptr failure = m_failedBegin;
            m_failedBegin = nullptr;
            in_recover();
            std::rethrow_exception(failure);
        }
        if (!IsExecuting() || (0 == m_remainingParamSets))
        {
            ThrowCannotExecute(in_source);
        }
    }

    // After a set failed: the set is consumed, the execution ended
    // (in_end) and begun again (in_begin(remaining)) when sets remain. A
    // failure of either is kept for the next set, so that the caller sees
    // the set's own error.
    template <class End, class Begin>
    void RecoverFromFailedSet(End&& in_end, Begin&& in_begin)
    {
        const uint64_t remaining = m_remainingParamSets - 1;
        try
        {
            in_end();
            m_remainingParamSets = remaining;
            if (0 < remaining)
            {
                in_begin(remaining);
            }
        }
        catch (...)
        {
            m_remainingParamSets = remaining;
            m_failedBegin = std::current_exception();
        }
    }

private:
    [[noreturn]] static void ThrowCannotExecute(const char* in_source);

    uint32_t m_isExecuting = 0;
    uint64_t m_remainingParamSets = 0;
    std::exception_ptr m_failedBegin;
};

} // namespace SQLEngine
} // namespace Tavro
