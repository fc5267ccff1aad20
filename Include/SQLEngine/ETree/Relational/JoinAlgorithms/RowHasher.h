#pragma once

#include "Support/AutoPtr.h"
#include "Support/IHasher.h"

#include <cstdint>
#include <memory>

namespace Tavro {
namespace SQLEngine {

class HashRowView;

// One 64-bit hash value per row from the row's key columns, and a bit field
// of it as bucket number. The column hashers are drawn with random seeds at
// the first row, so values compare only within one hasher: the rows of both
// inputs of a pair go through the same one.
class RowHasher
{
public:
    // The modulus must be a power of two (an internal assertion). The bucket
    // is the log2(modulus) bits (at least 1) above the in_offset lowest ones.
    RowHasher(uint32_t in_modulus, uint8_t in_offset, bool in_needHash);
    virtual ~RowHasher();

    RowHasher(const RowHasher&) = delete;
    RowHasher& operator=(const RowHasher&) = delete;

    // The bucket of the row, in 0 ... modulus - 1; the full value goes to
    // out_fullHash when given, and to the row as its fresh hash value. With
    // in_needHash false the row's stored value is taken instead.
    uint32_t Hash(HashRowView& io_row, uint64_t* out_fullHash);
    // The bucket of a full hash value.
    uint32_t BucketOf(uint64_t in_fullHash) const
    {
        // Shifting a 64-bit value by 64 or more is undefined: no bits are
        // left.
        const uint64_t field = (m_offset < 64) ? (in_fullHash >> m_offset) : 0;
        return static_cast<uint32_t>(field & m_mask);
    }

    // A hasher per key column (seeded by the driver's own generator) and, with two or more keys,
    // the combining hasher over their values.
    void InitHasher(HashRowView& in_row);
    // The next row draws new seeds.
    void ClearHashers();

    uint8_t GetOffset() const { return m_offset; }
    void SetOffset(uint8_t in_offset) { m_offset = in_offset; }
    uint8_t GetBitsToUse() const { return m_bitsToUse; }
    void SetNeedHash(bool in_needHash) { m_needHash = in_needHash; }

private:
    uint64_t ComputeHash(HashRowView& in_row);

    uint64_t m_numHashValues;
    // The hash of each key column of the current row.
    std::unique_ptr<uint64_t[]> m_hashValues;
    Support::AutoVector<Support::IHasher> m_hashers;
    uint32_t m_mask;
    uint8_t m_offset;
    bool m_needHash;
    uint8_t m_bitsToUse;
};

} // namespace SQLEngine
} // namespace Tavro
