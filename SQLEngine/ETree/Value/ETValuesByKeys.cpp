/*
 * Keeps values under their key texts in a hash table with open addressing: a stored hash of 0
 * marks an empty slot, and a collision moves on to the next slot. The key's bytes, followed by the
 * value's, lie in the slot itself when they fit and otherwise in the shared buffer m_bytes. Find
 * hands out a pointer into that storage, which is valid until the next Insert or Clear.
 */
#include "SQLEngine/ETree/Value/ETValuesByKeys.h"

#include "Support/NumberCast.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

namespace Tavro {
namespace SQLEngine {

namespace {

constexpr uint32_t NULL_LENGTH = std::numeric_limits<uint32_t>::max();
constexpr size_t FIRST_SLOT_COUNT = 16;

} // namespace

bool ETValuesByKeys::Find(const std::string& in_keys, Value& out_value) const
{
    // With no slots the mask in SlotOf would wrap to the largest size_t, so an empty table is
    // answered before probing.
    if (m_slots.empty())
    {
        return false;
    }
    const Slot& slot = m_slots[SlotOf(in_keys, HashOf(in_keys))];
    if (0 == slot.m_hash)
    {
        return false;
    }
    out_value.m_isNull = (NULL_LENGTH == slot.m_valueLength);
    out_value.m_bytes = BytesOf(slot) + slot.m_keyLength;
    out_value.m_length = out_value.m_isNull ? 0 : slot.m_valueLength;
    return true;
}

// The key must not be present yet, and in_bytes must not point into this table, since growing or
// resizing may move what it points to.
void ETValuesByKeys::Insert(const std::string& in_keys, bool in_isNull, const char* in_bytes, uint32_t in_length)
{
    // At most half the slots are taken, so that a probe stays short.
    if (2 * (m_count + 1) > m_slots.size())
    {
        // With 16 slots the ninth entry grows the table: 2 * 9 > 16. The first entry allocates it.
        Grow();
    }
    const uint64_t hash = HashOf(in_keys);
    Slot& slot = m_slots[SlotOf(in_keys, hash)];
    TAVRO_ASSERT(0 == slot.m_hash);
    const uint32_t valueLength = in_isNull ? 0 : in_length;
    slot.m_hash = hash;
    slot.m_keyLength = Support::tavro_number_cast_throw<uint32_t>(in_keys.size(), __func__, __FILE__, __LINE__);
    slot.m_valueLength = in_isNull ? NULL_LENGTH : in_length;
    char* target = slot.m_inline;
    if (in_keys.size() + valueLength > INLINE_BYTES)
    {
        // The slot keeps an offset, not a pointer, because a later resize may move the buffer.
        const uint64_t offset = m_bytes.size();
        std::memcpy(slot.m_inline, &offset, sizeof(offset));
        m_bytes.resize(m_bytes.size() + in_keys.size() + valueLength);
        target = m_bytes.data() + offset;
    }
    std::memcpy(target, in_keys.data(), in_keys.size());
    if (0 != valueLength)
    {
        std::memcpy(target + in_keys.size(), in_bytes, valueLength);
    }
    ++m_count;
}

void ETValuesByKeys::Clear()
{
    for (Slot& slot : m_slots)
    {
        slot.m_hash = 0;
    }
    m_bytes.clear();
    m_count = 0;
}

uint64_t ETValuesByKeys::HashOf(const std::string& in_keys)
{
    const uint64_t hash = std::hash<std::string>()(in_keys);
    return (0 == hash) ? 1 : hash;
}

size_t ETValuesByKeys::SlotOf(const std::string& in_keys, uint64_t in_hash) const
{
    // Masking needs a power of two, which Grow keeps by doubling from 16: hash 35 starts at 35 &
    // 15 = 3. The loop ends because at least half the slots are empty.
    const size_t mask = m_slots.size() - 1;
    size_t index = static_cast<size_t>(in_hash) & mask;
    while ((0 != m_slots[index].m_hash) && !Matches(m_slots[index], in_keys, in_hash))
    {
        index = (index + 1) & mask;
    }
    return index;
}

bool ETValuesByKeys::Matches(const Slot& in_slot, const std::string& in_keys, uint64_t in_hash) const
{
    return (in_slot.m_hash == in_hash) && (in_slot.m_keyLength == in_keys.size()) &&
           (0 == std::memcmp(BytesOf(in_slot), in_keys.data(), in_keys.size()));
}

const char* ETValuesByKeys::BytesOf(const Slot& in_slot) const
{
    // This must be the same size test as in Insert, or an offset would be read as text. A null
    // counts as no bytes.
    const uint32_t valueLength = (NULL_LENGTH == in_slot.m_valueLength) ? 0 : in_slot.m_valueLength;
    if (static_cast<uint64_t>(in_slot.m_keyLength) + valueLength <= INLINE_BYTES)
    {
        return in_slot.m_inline;
    }
    uint64_t offset = 0;
    std::memcpy(&offset, in_slot.m_inline, sizeof(offset));
    return m_bytes.data() + offset;
}

void ETValuesByKeys::Grow()
{
    std::vector<Slot> old(std::max(FIRST_SLOT_COUNT, 2 * m_slots.size()));
    old.swap(m_slots);
    for (Slot& slot : m_slots)
    {
        slot.m_hash = 0;
    }
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old)
    {
        if (0 == slot.m_hash)
        {
            continue;
        }
        // Kept texts are distinct: the first empty slot is the text's.
        size_t index = static_cast<size_t>(slot.m_hash) & mask;
        while (0 != m_slots[index].m_hash)
        {
            index = (index + 1) & mask;
        }
        // The copied slot brings its inline bytes or its offset along, so m_bytes stays untouched.
        m_slots[index] = slot;
    }
}

} // namespace SQLEngine
} // namespace Tavro
