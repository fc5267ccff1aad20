/*
 * Finds the columns that may bear a given name without comparing every name. Add hashes each
 * all-ASCII name, letter case folded, into an open-addressed table of slots, and lists the columns
 * with other names apart. Candidates then returns, in ascending column order, the columns whose
 * hash equals that of the name sought plus all of those set apart. Some of these can have another
 * name, so the caller still has to compare names.
 */
#include "SQLEngine/AEBuilder/AEColumnNameIndex.h"

#include "SQLEngine/SESqlEngineException.h"

#include <numeric>
#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

// The smallest table, and the load above which it doubles.
constexpr size_t MIN_SLOTS = 8;

// Yields a power of two, so that a mask can wrap a probe, and at least twice the entry count, so
// that free slots remain to end it: 5 entries need 10 slots and get 16.
size_t SlotCountFor(size_t in_count)
{
    size_t slots = MIN_SLOTS;
    while (slots < 2 * in_count)
    {
        slots *= 2;
    }
    return slots;
}

} // namespace

void AEColumnNameIndex::Reserve(size_t in_count)
{
    m_asciiColumns.reserve(in_count);
    if (m_slots.size() < SlotCountFor(in_count))
    {
        ResizeSlots(in_count);
    }
}

void AEColumnNameIndex::Add(const tavro_wstring& in_name)
{
    // Column numbers are 16 bits, as in every relation.
    if (UINT16_MAX == m_count)
    {
        SETHROW(SE_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED, std::to_string(UINT16_MAX));
    }
    if (!m_hasEmptyName && in_name.IsEmpty())
    {
        m_hasEmptyName = true;
        m_firstEmptyName = m_count;
    }
    size_t hash = 0;
    if (HashAscii(in_name, hash))
    {
        if (m_slots.size() < 2 * (m_asciiColumns.size() + 1))
        {
            ResizeSlots(m_asciiColumns.size() + 1);
        }
        m_asciiColumns.emplace_back(hash, m_count);
        // The size after the append is the entry's number counted from 1, since 0 in a slot means
        // free.
        InsertSlot(static_cast<uint32_t>(m_asciiColumns.size()));
    }
    else
    {
        m_otherColumns.push_back(m_count);
    }
    ++m_count;
}

bool AEColumnNameIndex::FindEmptyName(uint16_t& out_column) const
{
    out_column = m_firstEmptyName;
    return m_hasEmptyName;
}

void AEColumnNameIndex::ResizeSlots(size_t in_count)
{
    // Entries go back in in the order they were added, which keeps each
    // hash's entries in column order along its probe.
    const size_t count = SlotCountFor(in_count);
    m_slots.assign(count, 0);
    m_slotShift = 64;
    // Takes log2 of the slot count off 64: 8 slots halve three times and leave a shift of 61.
    for (size_t size = count; size > 1; size /= 2)
    {
        --m_slotShift;
    }
    for (size_t entry = 1; entry <= m_asciiColumns.size(); ++entry)
    {
        InsertSlot(static_cast<uint32_t>(entry));
    }
}

void AEColumnNameIndex::InsertSlot(uint32_t in_entry)
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = HomeSlot(m_asciiColumns[in_entry - 1].first);
    while (0 != m_slots[slot])
    {
        slot = (slot + 1) & mask;
    }
    m_slots[slot] = in_entry;
}

bool AEColumnNameIndex::HashAscii(const tavro_wstring& in_name, size_t& out_hash)
{
    // FNV-1a over the units with ASCII letters lower-cased.
    size_t hash = 14695981039346656037ULL;
    const UChar* units = in_name.GetConstBuffer();
    const int32_t length = in_name.GetLength();
    for (int32_t position = 0; position < length; ++position)
    {
        UChar unit = units[position];
        if (unit >= 0x80)
        {
            return false;
        }
        if (unit >= u'A' && unit <= u'Z')
        {
            unit = static_cast<UChar>(unit + (u'a' - u'A'));
        }
        hash = (hash ^ unit) * 1099511628211ULL;
    }
    out_hash = hash;
    return true;
}

std::vector<uint16_t> AEColumnNameIndex::Candidates(const tavro_wstring& in_name) const
{
    size_t hash = 0;
    if (!HashAscii(in_name, hash))
    {
        // The hash folds ASCII letters only, so it cannot rule out any column for such a name.
        std::vector<uint16_t> every(m_count);
        std::iota(every.begin(), every.end(), static_cast<uint16_t>(0));
        return every;
    }
    std::vector<uint16_t> candidates;
    auto other = m_otherColumns.begin();
    if (!m_slots.empty())
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = HomeSlot(hash); 0 != m_slots[slot]; slot = (slot + 1) & mask)
        {
            const std::pair<size_t, uint16_t>& entry = m_asciiColumns[m_slots[slot] - 1];
            if (entry.first != hash)
            {
                // Another hash can sit in the same probe; only a free slot ends the search.
                continue;
            }
            // Merges two ascending lists: with others 1 and 4 and a hash match at 3, the result is
            // 1, 3, 4.
            for (; (other != m_otherColumns.end()) && (*other < entry.second); ++other)
            {
                candidates.push_back(*other);
            }
            candidates.push_back(entry.second);
        }
    }
    candidates.insert(candidates.end(), other, m_otherColumns.end());
    return candidates;
}

} // namespace SQLEngine
} // namespace Tavro
