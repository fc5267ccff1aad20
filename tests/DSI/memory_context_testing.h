// A memory context for tests of the memory manager and of what books memory
// with it.
#pragma once

#include "DSI/IMemoryContext.h"

#include <atomic>
#include <cstdint>

namespace FerrowTest {

// A memory context whose query is itself.
class TestMemoryContext : public Tavro::DSI::IMemoryContext
{
public:
    explicit TestMemoryContext(uint32_t in_timeOut = 0, bool in_isOutsideBudget = false)
        : m_canceled(false), m_timeOut(in_timeOut), m_isOutsideBudget(in_isOutsideBudget)
    {
    }

    const std::atomic<bool>& IsCanceled() const override { return m_canceled; }
    const void* GetQuerySpecificID() const override { return this; }
    uint32_t GetQueryTimeOut() const override { return m_timeOut; }
    bool IsOutsideBudget() const override { return m_isOutsideBudget; }

    void Cancel() { m_canceled.store(true); }

private:
    std::atomic<bool> m_canceled;
    uint32_t m_timeOut;
    bool m_isOutsideBudget;
};

} // namespace FerrowTest
