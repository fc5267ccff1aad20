#pragma once

#include "Support/tavro_wstring.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// The names of a list of columns (a relation's result columns, a select
// list), for lookups that would otherwise compare every name of the list: a
// block of thousands of columns resolves each reference against all of them.
// The index only narrows the columns a name can equal, under either case
// rule; the caller still compares each candidate as it always does, so the
// answers and errors stay the same. A name of ASCII text is narrowed to the
// names of the same letters ignoring ASCII case, plus the names holding
// non-ASCII text (full case folding can make those equal to ASCII text); a
// name holding non-ASCII text can equal any name.
//
// The names must stay as they were when indexed.
class AEColumnNameIndex
{
public:
    AEColumnNameIndex() = default;

    // Room for this many names.
    void Reserve(size_t in_count);
    // Adds the name of the next column (numbered from 0).
    void Add(const Support::tavro_wstring& in_name);
    uint16_t GetCount() const { return m_count; }
    // The first column whose name is empty, when one is.
    bool FindEmptyName(uint16_t& out_column) const;

    // The columns whose names can equal the name, ascending.
    std::vector<uint16_t> Candidates(const Support::tavro_wstring& in_name) const;

private:
    // Whether the text is all ASCII; its hash ignoring ASCII case when it is.
    static bool HashAscii(const Support::tavro_wstring& in_name, size_t& out_hash);
    // Room in the table for this many ASCII names at half load.
    void ResizeSlots(size_t in_count);
    void InsertSlot(uint32_t in_entry);
    // Where a hash's probe starts: its bits spread over the table, since
    // names alike but for a digit differ in few bits of their hashes.
    size_t HomeSlot(size_t in_hash) const { return (in_hash * 0x9E3779B97F4A7C15ULL) >> m_slotShift; }

    uint16_t m_count = 0;
    bool m_hasEmptyName = false;
    uint16_t m_firstEmptyName = 0;
    // The ASCII names' hashes with their columns, in column order, in one
    // block: a wide list costs one allocation instead of one per name.
    std::vector<std::pair<size_t, uint16_t>> m_asciiColumns;
    // An open-addressing table over m_asciiColumns: entry number + 1, 0 for
    // a free slot, probed linearly. Entries of one hash are met along the
    // probe in the order they were added, so by column: a lookup needs no
    // sort, and an addition no ordering of all the names.
    std::vector<uint32_t> m_slots;
    // 64 less the bits of the table's size.
    unsigned m_slotShift = 64;
    std::vector<uint16_t> m_otherColumns;
};

} // namespace SQLEngine
} // namespace Tavro
