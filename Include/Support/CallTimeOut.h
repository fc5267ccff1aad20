#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {

// The query time-out of the statement call running on the calling thread
// (an execution, a fetch, a cell read, a catalog function), counted from the
// call's start. Work the driver does itself on that thread (the SQL engine's
// joins, sorts and groupings) polls it beside the cancel flag, so that the
// loops SQLCancel ends end at the time-out too. Without a bound a poll costs
// one thread-local read; with one, a read of the coarse monotonic clock.
class CallTimeOut
{
public:
    // Arms the bound for the scope's life; 0 arms nothing, and a bound
    // already armed on the thread holds (a nested call gets no longer).
    class Scope
    {
    public:
        explicit Scope(uint64_t in_seconds) noexcept;
        ~Scope();

        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool m_isOwner;
    };

    // Whether the armed bound has passed; false without one.
    static bool HasPassed() noexcept;

    // The armed bound's seconds; 0 without one.
    static uint64_t Seconds() noexcept;
};

} // namespace Support
} // namespace Tavro
