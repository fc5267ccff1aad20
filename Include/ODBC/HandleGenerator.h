// The values handed to applications as ODBC handles: small integers from 1,
// one sequence for every kind of handle, a given-back value reused only after
// every value given back before it. Never object addresses, so a stale or
// forged handle cannot reach freed memory.
#pragma once

#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace Tavro {
namespace Support {

template <class THandle>
class HandleGenerator
{
public:
    /// Hands out values up to the largest value of the handle type.
    HandleGenerator() : HandleGenerator(std::numeric_limits<uintptr_t>::max()) {}

    /// Hands out values 1 to in_largestHandle only (tests use a small one).
    explicit HandleGenerator(uintptr_t in_largestHandle) : m_largestHandle(in_largestHandle), m_nextHandle(1) {}

    HandleGenerator(const HandleGenerator&) = delete;
    HandleGenerator& operator=(const HandleGenerator&) = delete;

    /// A value given back earliest, else the lowest never handed out; null
    /// once every value is in use.
    THandle GenerateHandle()
    {
        CriticalSectionLock lock(m_lock);
        if (!m_freeHandles.IsEmpty())
        {
            return m_freeHandles.Pop();
        }
        // m_nextHandle is one past m_largestHandle once all are out; with the
        // full range that wraps to 0.
        if ((0 == m_nextHandle) || (m_nextHandle > m_largestHandle))
        {
            return FromValue(0);
        }
        return FromValue(m_nextHandle++);
    }

    /// Gives a value back for reuse. It must have been handed out, and must
    /// not be given back twice (nothing records which values wait).
    void RemoveHandle(THandle in_handle)
    {
        TAVRO_ASSERT(in_handle);
        CriticalSectionLock lock(m_lock);
        const uintptr_t value = ToValue(in_handle);
        if ((0 != m_nextHandle) && (value >= m_nextHandle))
        {
            tavro_abort(__func__, __FILE__, __LINE__, "Freeing handle %p that was never generated",
                        reinterpret_cast<void*>(value));
        }
        m_freeHandles.Push(in_handle);
    }

private:
    /// First in, first out from two stacks: values are pushed on the input
    /// stack; when the output stack runs empty the two change roles and the
    /// new output stack is reversed, so the value given back earliest is on
    /// top. Each value is moved a bounded number of times.
    class Queue
    {
    public:
        Queue() : m_inputVec(&m_stackA), m_outputVec(&m_stackB) {}

        Queue(const Queue&) = delete;
        Queue& operator=(const Queue&) = delete;

        bool IsEmpty() const { return m_stackA.empty() && m_stackB.empty(); }

        void Push(THandle in_handle) { m_inputVec->push_back(in_handle); }

        THandle Pop()
        {
            if (m_outputVec->empty())
            {
                TAVRO_ASSERT(!m_inputVec->empty());
                std::swap(m_inputVec, m_outputVec);
                std::reverse(m_outputVec->begin(), m_outputVec->end());
            }
            const THandle result = m_outputVec->back();
            TAVRO_ASSERT(result);
            m_outputVec->pop_back();
            return result;
        }

    private:
        std::vector<THandle> m_stackA;
        std::vector<THandle> m_stackB;
        std::vector<THandle>* m_inputVec;
        std::vector<THandle>* m_outputVec;
    };

    static uintptr_t ToValue(THandle in_handle)
    {
        if constexpr (std::is_pointer<THandle>::value)
        {
            return reinterpret_cast<uintptr_t>(in_handle);
        }
        else
        {
            return static_cast<uintptr_t>(in_handle);
        }
    }

    static THandle FromValue(uintptr_t in_value)
    {
        if constexpr (std::is_pointer<THandle>::value)
        {
            return reinterpret_cast<THandle>(in_value);
        }
        else
        {
            return static_cast<THandle>(in_value);
        }
    }

    CriticalSection m_lock;
    Queue m_freeHandles;
    const uintptr_t m_largestHandle;
    // The lowest value never handed out; 0 after the full range wrapped.
    uintptr_t m_nextHandle;
};

} // namespace Support
} // namespace Tavro
