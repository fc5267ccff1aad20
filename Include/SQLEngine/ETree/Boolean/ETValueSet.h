#pragma once

#include "Support/AutoPtr.h"
#include "Support/IHasher.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// The values of a subquery's key, held once so that a membership test costs
// a hash probe instead of a pass over the subquery's rows. Values are kept
// as their bytes; a value is found through the hash its type's hasher gives,
// and the caller decides equality among the values of one hash (so the
// comparison of the predicate stays the one judge, with its collation and
// its trailing-blank rule). Byte-identical values are kept once.
class ETValueSet
{
public:
    // The hasher must agree with the caller's equality (equal values, equal
    // hashes); a null hasher is an internal assertion.
    explicit ETValueSet(Support::AutoPtr<Support::IHasher> in_hasher);
    ~ETValueSet();

    ETValueSet(const ETValueSet&) = delete;
    ETValueSet& operator=(const ETValueSet&) = delete;

    // Forgets every value and row.
    void Clear();
    void AddValue(const void* in_bytes, uint32_t in_length);
    // A row whose key is NULL: counted, never matched.
    void AddNull() { m_hasRows = true; m_hasNull = true; }

    bool HasRows() const { return m_hasRows; }
    bool HasNull() const { return m_hasNull; }

    // Each kept value of the probe's hash, until in_isMatch(bytes, length)
    // answers true; whether one did.
    template <class IsMatch>
    bool FindMatch(const void* in_bytes, uint32_t in_length, const IsMatch& in_isMatch)
    {
        const auto range = m_entries.equal_range(HashOf(in_bytes, in_length));
        for (auto entry = range.first; entry != range.second; ++entry)
        {
            const Extent& value = m_extents[entry->second];
            if (in_isMatch(m_bytes.data() + value.m_offset, value.m_length))
            {
                return true;
            }
        }
        return false;
    }

private:
    struct Extent
    {
        size_t m_offset;
        uint32_t m_length;
    };

    uint64_t HashOf(const void* in_bytes, uint32_t in_length);
    bool IsKept(uint64_t in_hash, const void* in_bytes, uint32_t in_length) const;

    Support::AutoPtr<Support::IHasher> m_hasher;
    // Every kept value's bytes, one after another.
    std::vector<unsigned char> m_bytes;
    std::vector<Extent> m_extents;
    // Hash to the index of a kept value in m_extents.
    std::unordered_multimap<uint64_t, uint32_t> m_entries;
    bool m_hasRows;
    bool m_hasNull;
};

} // namespace SQLEngine
} // namespace Tavro
