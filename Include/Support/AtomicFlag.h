// A switch that threads test and clear concurrently, inside records that
// are copied member by member: a copy takes the value the source has then.
#pragma once

#include <atomic>

namespace Tavro {
namespace Support {

class AtomicFlag
{
public:
    AtomicFlag(bool in_value = false) : m_value(in_value) {}
    AtomicFlag(const AtomicFlag& in_other) : m_value(in_other.m_value.load()) {}

    AtomicFlag& operator=(const AtomicFlag& in_other)
    {
        m_value.store(in_other.m_value.load());
        return *this;
    }

    AtomicFlag& operator=(bool in_value)
    {
        m_value.store(in_value);
        return *this;
    }

    operator bool() const { return m_value.load(); }

    // Clears the flag; true for the one caller that found it set.
    bool TakeIfSet() { return m_value.exchange(false); }

private:
    std::atomic<bool> m_value;
};

} // namespace Support
} // namespace Tavro
