#pragma once

#include "Support/TypedDataWrapper/SqlData.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class ICellComparator;

// One side of a comparison of whole values: the bytes its row keeps and,
// where the row keeps only the first bytes of the value, the bookmark its
// whole value is read through (null: the kept bytes are the whole value).
struct KeptValue
{
    const unsigned char* m_bytes;
    uint32_t m_length;
    const unsigned char* m_bookmark;
};

// Compares long values whole where a row keeps only their first bytes: the
// rows' bookmark cells lead to the values' source.
class IWholeLongValues
{
public:
    virtual ~IWholeLongValues() = default;

    // The comparator's order of the whole values of the column.
    virtual int32_t CompareWhole(const ICellComparator& in_comparator, uint16_t in_column, const KeptValue& in_left,
                                 const KeptValue& in_right) = 0;
};

// The bytes a value reader gives, piece after piece from offset 0 into
// io_piece, until it says the value ends: in_readPiece(offset) fills
// io_piece from the offset and is true while more follows.
template <typename ReadPiece>
void ReadWholeValue(Support::SqlData& io_piece, const ReadPiece& in_readPiece, std::vector<unsigned char>& out_value)
{
    out_value.clear();
    uint64_t offset = 0;
    for (;;)
    {
        io_piece.SetNull(false);
        const bool hasMore = in_readPiece(static_cast<int64_t>(offset));
        const uint32_t length = io_piece.IsNull() ? 0 : io_piece.GetLength();
        const unsigned char* bytes = static_cast<const unsigned char*>(io_piece.GetBuffer());
        out_value.insert(out_value.end(), bytes, bytes + length);
        offset += length;
        // A reader that stops giving bytes has no more to give.
        if (!hasMore || (0 == length))
        {
            return;
        }
    }
}

} // namespace SQLEngine
} // namespace Tavro
