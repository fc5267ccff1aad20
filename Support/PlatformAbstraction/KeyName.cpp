#include "Support/KeyName.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace Tavro {
namespace Support {

namespace {

struct KeptName
{
    // Where the name came from and what it said then: a buffer may later
    // hold another text.
    const char* m_address;
    std::string m_bytes;
    EncodingType m_encoding;
    tavro_wstring m_name;
};

// The names by the address of their bytes, in a table read without a lock:
// names written in the code keep their address, and a lookup by address
// (checked against the bytes) costs a fraction of hashing the text. Entries
// are only ever added, each once, under the writers' mutex; a full
// neighbourhood keeps nothing more and the name is made anew each time.
class KeyNames
{
public:
    tavro_wstring Get(const char* in_name)
    {
        const EncodingType encoding = tavro_wstring::s_appCharEncoding.load();
        const size_t home = SlotOf(in_name);
        for (size_t probe = 0; probe < PROBES; ++probe)
        {
            const KeptName* kept = m_slots[(home + probe) & MASK].load(std::memory_order_acquire);
            if (nullptr == kept)
            {
                break;
            }
            if (IsFor(*kept, in_name))
            {
                // A name kept under another encoding is made again, not
                // replaced: the encoding is set once per driver start.
                return (encoding == kept->m_encoding) ? kept->m_name : tavro_wstring(in_name);
            }
        }
        const tavro_wstring name(in_name);
        Keep(in_name, encoding, name, home);
        return name;
    }

private:
    static constexpr size_t SLOTS = 2048;
    static constexpr size_t MASK = SLOTS - 1;
    static constexpr size_t PROBES = 16;

    static size_t SlotOf(const char* in_name)
    {
        const uint64_t address = reinterpret_cast<uintptr_t>(in_name);
        return static_cast<size_t>((address * 0x9E3779B97F4A7C15ULL) >> 53) & MASK;
    }

    static bool IsFor(const KeptName& in_kept, const char* in_name)
    {
        return in_kept.m_address == in_name && 0 == std::strcmp(in_kept.m_bytes.c_str(), in_name);
    }

    void Keep(const char* in_name, EncodingType in_encoding, const tavro_wstring& in_text, size_t in_home)
    {
        const std::lock_guard<std::mutex> lock(m_writers);
        for (size_t probe = 0; probe < PROBES; ++probe)
        {
            std::atomic<const KeptName*>& slot = m_slots[(in_home + probe) & MASK];
            const KeptName* kept = slot.load(std::memory_order_relaxed);
            if (nullptr == kept)
            {
                m_kept.push_back(KeptName{in_name, in_name, in_encoding, in_text});
                slot.store(&m_kept.back(), std::memory_order_release);
                return;
            }
            if (IsFor(*kept, in_name))
            {
                return;
            }
        }
    }

    std::array<std::atomic<const KeptName*>, SLOTS> m_slots{};
    std::mutex m_writers;
    // What the slots point to; a deque never moves what it holds.
    std::deque<KeptName> m_kept;
};

KeyNames& Names()
{
    static KeyNames s_names;
    return s_names;
}

} // namespace

tavro_wstring KeyName(const char* in_name)
{
    return Names().Get(in_name);
}

} // namespace Support
} // namespace Tavro
