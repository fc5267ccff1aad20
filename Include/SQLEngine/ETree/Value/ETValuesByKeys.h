#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// The values a correlated subquery computed, each kept under the text of
// its outer row's keys. One array of slots probed in line, a cache line
// each, holding its key's hash and lengths and, when they fit, the key and
// value themselves (else in one array of bytes beside): a look-up of a
// short key reads one line, and a clear frees nothing, as the values of a
// run are looked up once per outer row and cleared for the next run.
class ETValuesByKeys
{
public:
    struct Value
    {
        bool m_isNull;
        const char* m_bytes;
        uint32_t m_length;
    };

    // The value kept under the text, or false.
    bool Find(const std::string& in_keys, Value& out_value) const;
    // Keeps a value under a text not yet kept; a NULL value's bytes are
    // ignored.
    void Insert(const std::string& in_keys, bool in_isNull, const char* in_bytes, uint32_t in_length);
    // Forgets every value, keeping the room.
    void Clear();
    size_t GetCount() const { return m_count; }

private:
    static constexpr size_t INLINE_BYTES = 48;

    struct alignas(64) Slot
    {
        // 0 marks an empty slot; a key's hash of 0 is kept as 1.
        uint64_t m_hash;
        uint32_t m_keyLength;
        // UINT32_MAX for a NULL value.
        uint32_t m_valueLength;
        // The key then the value: here when both fit, else from this
        // offset of m_bytes (its first 8 bytes).
        char m_inline[INLINE_BYTES];
    };

    static uint64_t HashOf(const std::string& in_keys);
    // The slot of the text, or the empty slot where it would go.
    size_t SlotOf(const std::string& in_keys, uint64_t in_hash) const;
    bool Matches(const Slot& in_slot, const std::string& in_keys, uint64_t in_hash) const;
    // Where the slot's key and value are.
    const char* BytesOf(const Slot& in_slot) const;
    // Doubles the slots (at least 16) and puts every kept value in its new
    // slot.
    void Grow();

    std::vector<Slot> m_slots;
    std::vector<char> m_bytes;
    size_t m_count = 0;
};

} // namespace SQLEngine
} // namespace Tavro
