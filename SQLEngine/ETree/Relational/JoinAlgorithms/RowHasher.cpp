/*
 * Turns the key columns of a row into a 64-bit hash and a bucket number. Hash either computes the
 * value or takes the one the row already carries, stores it in the row view and maps it to a
 * bucket. The column hashers are created on the first computation from random numbers, so rows
 * that are to be compared by hash must go through the same object.
 */
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RowHasher.h"

#include "DSI/DSIBinaryHasher.h"
#include "DSI/IColumn.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashRowView.h"
#include "Support/DriverRandom.h"
#include "Support/Tavro.h"


namespace Tavro {
namespace SQLEngine {

namespace {

// Counts the bits up to the highest one set: 5 (binary 101) gives 3, and 0 gives 0.
uint8_t SignificantBits(uint32_t in_value)
{
    uint8_t bits = 0;
    for (; 0 != in_value; in_value >>= 1)
    {
        ++bits;
    }
    return bits;
}

} // namespace

RowHasher::RowHasher(uint32_t in_modulus, uint8_t in_offset, bool in_needHash)
    : m_numHashValues(0),
      m_mask(in_modulus - 1),
      m_offset(in_offset),
      m_needHash(in_needHash),
      m_bitsToUse(1)
{
    TAVRO_ASSERT(!(in_modulus & (in_modulus - 1)));
    // Masks 0 and 1 keep the default of one bit, so even a single bucket counts as using a bit. A
    // modulus of 8 gives mask 7 and three bits.
    if (m_mask >= 2)
    {
        m_bitsToUse = SignificantBits(m_mask);
    }
}

RowHasher::~RowHasher() = default;

void RowHasher::InitHasher(HashRowView& in_row)
{
    const std::vector<uint16_t>& hashColumns = in_row.GetHashColumns();
    TAVRO_ASSERT(hashColumns.size() > 0);
    m_numHashValues = hashColumns.size();
    m_hashValues.reset(new uint64_t[m_numHashValues]);
    m_hashers.reserve(hashColumns.size() + 1);
    for (const uint16_t column : hashColumns)
    {
        Support::AutoPtr<Support::IHasher> hasher =
            in_row.GetColumn(column)->CreateHasher(Support::DriverRandom::Next());
        // A column of a type no hasher knows is never made a hash key.
        TAVRO_ASSERT(!hasher.IsNull());
        m_hashers.TakeOwnership(hasher.Detach());
    }
    if (hashColumns.size() >= 2)
    {
        m_hashers.TakeOwnership(new DSI::DSIBinaryHasher());
    }
}

void RowHasher::ClearHashers()
{
    // The next ComputeHash creates hashers from new random numbers, so hashes computed before this
    // call no longer match later ones.
    m_hashers.DeleteClear();
}

uint64_t RowHasher::ComputeHash(HashRowView& in_row)
{
    if (m_hashers.empty())
    {
        InitHasher(in_row);
    }
    const size_t keyCount = in_row.GetHashColumns().size();
    TAVRO_ASSERT((1 == m_hashers.size()) || (keyCount == m_hashers.size() - 1));
    for (size_t i = 0; i < keyCount; ++i)
    {
        // Key i of the view is its column i.
        uint32_t length = 0;
        const void* bytes = in_row.GetColumn(length, static_cast<uint16_t>(i));
        m_hashValues[i] = m_hashers[i]->Hash(static_cast<const unsigned char*>(bytes), length);
    }
    if (1 == keyCount)
    {
        return m_hashValues[0];
    }
    // With several keys, the per-key hashes are themselves hashed as raw bytes, 16 of them for two
    // keys, by the extra hasher that InitHasher put last.
    return m_hashers.back()->Hash(reinterpret_cast<const unsigned char*>(m_hashValues.get()),
                                  static_cast<unsigned int>(sizeof(uint64_t) * keyCount));
}

// out_fullHash may be null when only the bucket is wanted.
uint32_t RowHasher::Hash(HashRowView& io_row, uint64_t* out_fullHash)
{
    const uint64_t value = m_needHash ? ComputeHash(io_row) : io_row.GetHashValue();
    if (out_fullHash)
    {
        *out_fullHash = value;
    }
    io_row.SetHashValue(value);
    io_row.SetIsInfoStale(false);
    return BucketOf(value);
}

} // namespace SQLEngine
} // namespace Tavro
