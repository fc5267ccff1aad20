/*
 * Keeps distinct byte strings for lookup by hash. All bytes lie end to end in one buffer, an
 * extent gives each value's offset and length, and the hash entries hold indexes into the extents.
 * Equal hashes are only candidates: length and bytes decide.
 */
#include "SQLEngine/ETree/Boolean/ETValueSet.h"

#include "Support/Tavro.h"
#include "Support/NumberCast.h"

#include <cstring>
#include <utility>

namespace Tavro {
namespace SQLEngine {

ETValueSet::ETValueSet(Support::AutoPtr<Support::IHasher> in_hasher)
    : m_hasher(std::move(in_hasher)), m_hasRows(false), m_hasNull(false)
{
    TAVRO_ASSERT(!m_hasher.IsNull());
}

ETValueSet::~ETValueSet() = default;

void ETValueSet::Clear()
{
    m_bytes.clear();
    m_extents.clear();
    m_entries.clear();
    m_hasRows = false;
    m_hasNull = false;
}

uint64_t ETValueSet::HashOf(const void* in_bytes, uint32_t in_length)
{
    return m_hasher->Hash(static_cast<const unsigned char*>(in_bytes), in_length);
}

bool ETValueSet::IsKept(uint64_t in_hash, const void* in_bytes, uint32_t in_length) const
{
    const auto range = m_entries.equal_range(in_hash);
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        const Extent& value = m_extents[entry->second];
        // An empty value is equal by length alone, so memcmp never gets its possibly null pointer.
        if ((value.m_length == in_length) &&
            ((0 == in_length) || (0 == std::memcmp(m_bytes.data() + value.m_offset, in_bytes, in_length))))
        {
            return true;
        }
    }
    return false;
}

void ETValueSet::AddValue(const void* in_bytes, uint32_t in_length)
{
    // Set for duplicates too: it records that rows came, not that a value was added.
    m_hasRows = true;
    const uint64_t hash = HashOf(in_bytes, in_length);
    if (IsKept(hash, in_bytes, in_length))
    {
        return;
    }
    const size_t offset = m_bytes.size();
    const unsigned char* bytes = static_cast<const unsigned char*>(in_bytes);
    m_bytes.insert(m_bytes.end(), bytes, bytes + in_length);
    // The index is taken before the extent is appended: with 2 values kept, the third gets index
    // 2.
    m_entries.emplace(hash, Support::tavro_number_cast_throw<uint32_t>(m_extents.size(), __func__, __FILE__, __LINE__));
    m_extents.push_back(Extent{offset, in_length});
}

} // namespace SQLEngine
} // namespace Tavro
