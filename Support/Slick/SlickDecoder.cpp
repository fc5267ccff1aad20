// The Slick decoder: loads a serialized block column by column into a value
// array per column, so that mapping finds every cell by index. Every count,
// length and position read from the block is checked against what the block
// can hold before it is used; a block that does not add up fails to load.
#include <algorithm>
#include <cstring>
#include <vector>

#include "SlickBits.h"
#include "SlickValues.h"
#include "Support/Slick/Slick.h"
#include "Support/Slick/SlickCoding.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

namespace Tavro
{
namespace Support
{
namespace
{
constexpr uint8_t FlagNulls = 0x01;
constexpr uint8_t FlagValues = 0x02;
constexpr uint8_t FlagReferences = 0x04;
constexpr uint8_t FlagPrefix = 0x08;
constexpr uint8_t FlagHuffman = 0x10;
// The union of the five flags above: 0x01 + 0x02 + 0x04 + 0x08 + 0x10 = 0x1F. A new flag has to be
// added here too, or decol_load refuses the columns that carry it.
constexpr uint8_t KnownFlags = 0x1F;
constexpr uint8_t ByteStringFlags = FlagReferences | FlagPrefix | FlagHuffman;
// XORed with the column type to give the first byte of a serialized column, so that a block
// written for other column types is refused. The encoder uses the same value.
constexpr uint8_t MarkerBits = 0xE0;
constexpr unsigned MaxColumns = 1000000;
// The encoder's offsets are 32-bit: no column of a block holds more value bytes.
constexpr uint64_t MaxValueBytes = UINT32_MAX;
// A static byte for empty values: they have an address, NULL has none.
const uint8_t g_emptyValue = 0;
} // namespace

// A column between load and map. decol_load fills it; decol_map may rearrange its byte strings in
// place and then hands out pointers into values, so those cells last until the next load or until
// the decoder is destroyed.
struct DECOL
{
    COLTYPE type = ETC;
    int version = 0;
    uint8_t flags = 0;
    BITVEC nulls;
    // Numbers: one slot per row. Byte strings: the value bytes, with room for
    // every stored value made whole.
    std::vector<uint8_t> values;
    // Byte strings: the stored value of each row, when references exist.
    std::vector<uint32_t> references;
    // Byte strings: start of each stored value, and one past the last.
    std::vector<uint64_t> offsets;
    // Length of the front that the stored values share, kept once at the start of values.
    // WidenValues sets it to zero when the values are whole.
    uint32_t prefix = 0;
    uint64_t maxLength = 0;
    // Number of stored values. With references it may be smaller than the number of non-NULL rows.
    uint32_t stored = 0;
    // Scratch of the load.
    ULENVEC lengths;
    // References as read, one per non-NULL row; SpreadReferences turns them into one per row.
    ULENVEC loadedReferences;
};

struct DESLICK
{
    std::vector<DECOL> columns;
    // Zero until a load succeeds; deslick_map asserts on it.
    uint32_t rows = 0;
};

namespace
{
// The flag is tested first because nulls keeps the marks of an earlier block when a column arrives
// without NULLs.
bool IsNull(const DECOL& column, uint32_t row)
{
    return (column.flags & FlagNulls) != 0 && bitvec_get(&column.nulls, row);
}

// Reads the NULL marks; answers the values (non-NULL rows) through count.
const uint8_t* LoadNulls(DECOL* column, const uint8_t* in, const uint8_t* end, uint32_t rows, uint32_t* count)
{
    if ((column->flags & FlagNulls) == 0)
    {
        *count = rows;
        return in;
    }
    in = bitvec_load(&column->nulls, in, end, rows);
    if (in == nullptr)
    {
        return nullptr;
    }
    const uint32_t nulls = bitvec_count(&column->nulls, rows);
    // The encoder marks NULLs only in a column that has both kinds of rows.
    if (nulls == 0 || nulls == rows)
    {
        return nullptr;
    }
    *count = rows - nulls;
    return in;
}

// Goes over the widths twice: first to check them and add up the size of the bit stream, then to
// read it. Rows get fixed slots, so decol_map finds a row by multiplication; the slots of NULL
// rows stay zero.
const uint8_t* LoadNumbers(DECOL* column, const uint8_t* in, const uint8_t* end, uint32_t rows, uint32_t count)
{
    in = ulenvec_load(&column->lengths, in, end, count);
    if (in == nullptr || column->lengths.count != count)
    {
        return nullptr;
    }
    const unsigned maxBits = SlickImpl::MaxCodeBits(column->type);
    uint64_t streamBits = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const unsigned width = column->lengths.values[i];
        // Widths become shift counts and read lengths below, so they are bounded before use.
        if (width > maxBits)
        {
            return nullptr;
        }
        // The top bit of a code is implied by its width. Widths 0 and 1 therefore take no stream
        // bits, and width 5 takes four.
        streamBits += width > 1 ? width - 1 : 0;
    }
    const uint64_t streamBytes = SlickImpl::StreamBytes(streamBits);
    if (streamBytes > static_cast<uint64_t>(end - in))
    {
        return nullptr;
    }
    const unsigned slot = slick_type_store[column->type];
    column->values.assign(static_cast<size_t>(rows) * slot, 0);
    SlickImpl::BitReader reader(in, in + streamBytes);
    uint32_t next = 0;
    for (uint32_t row = 0; row < rows; ++row)
    {
        if (IsNull(*column, row))
        {
            continue;
        }
        const unsigned width = column->lengths.values[next++];
        // Width 0 stands for code 0 and width 1 for code 1. Width 5 with the stored bits 0011
        // gives 3 | 16 = 19.
        const uint64_t code = width < 2 ? width : reader.Get(width - 1) | (uint64_t{1} << (width - 1));
        const uint64_t bits = SlickImpl::NumberBits(column->type, code);
        // Copies the first slot bytes of bits, which are the low-order ones on a little-endian
        // machine.
        std::memcpy(column->values.data() + static_cast<size_t>(row) * slot, &bits, slot);
    }
    return in + streamBytes;
}

// Doubles take 0 to 8 bytes, laid end to end. The sum of the lengths is compared with the
// remaining input before the first DecodeDouble, so the second loop can advance without further
// checks.
const uint8_t* LoadDoubles(DECOL* column, const uint8_t* in, const uint8_t* end, uint32_t rows, uint32_t count)
{
    in = ulenvec_load(&column->lengths, in, end, count);
    if (in == nullptr || column->lengths.count != count)
    {
        return nullptr;
    }
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (column->lengths.values[i] > 8)
        {
            return nullptr;
        }
        bytes += column->lengths.values[i];
    }
    if (bytes > static_cast<uint64_t>(end - in))
    {
        return nullptr;
    }
    column->values.assign(static_cast<size_t>(rows) * 8, 0);
    uint32_t next = 0;
    for (uint32_t row = 0; row < rows; ++row)
    {
        if (IsNull(*column, row))
        {
            continue;
        }
        const unsigned length = column->lengths.values[next++];
        const double value = SlickImpl::DecodeDouble(in, length);
        in += length;
        std::memcpy(column->values.data() + static_cast<size_t>(row) * 8, &value, 8);
    }
    return in;
}

// One stored value per row: the references read, spread over the NULL rows,
// or made up (the i-th non-NULL row holds value i) when NULLs exist without
// references. Without either, value index = row.
bool SpreadReferences(DECOL* column, uint32_t rows, bool loaded)
{
    const bool nulls = (column->flags & FlagNulls) != 0;
    // With neither, LoadBytes has made sure that stored equals the number of rows, so the row
    // itself is the index. The empty array tells decol_map so.
    if (!loaded && !nulls)
    {
        column->references.clear();
        return true;
    }
    // NULL rows keep reference 0, which decol_map does not look at because it asks IsNull first.
    column->references.assign(rows, 0);
    uint32_t next = 0;
    for (uint32_t row = 0; row < rows; ++row)
    {
        if (IsNull(*column, row))
        {
            continue;
        }
        // Rows of value, NULL, value, NULL, value without loaded references get 0, -, 1, -, 2.
        // next moves on non-NULL rows only, the order in which the encoder appended them.
        const uint32_t index = loaded ? column->loadedReferences.values[next] : next;
        if (index >= column->stored)
        {
            return false;
        }
        column->references[row] = index;
        ++next;
    }
    column->flags = static_cast<uint8_t>(column->flags | FlagReferences);
    return true;
}

// Puts the plain bytes at the front of an area sized for the whole values, so WidenValues can
// spread them without a second buffer.
const uint8_t* LoadValueBytes(DECOL* column, const uint8_t* in, const uint8_t* end, uint64_t plainLength,
                              uint64_t wholeLength)
{
    // One byte more than needed: an empty value still has an address.
    column->values.resize(static_cast<size_t>(wholeLength) + 1);
    if ((column->flags & FlagHuffman) != 0)
    {
        // The encoder codes columns of 16 or more value bytes, which leave at least one plain
        // byte, so a coded column with none is malformed.
        return plainLength == 0 ? nullptr : dehuff(column->values.data(), in, end, static_cast<size_t>(plainLength));
    }
    if (plainLength > static_cast<uint64_t>(end - in))
    {
        return nullptr;
    }
    if (plainLength > 0)
    {
        std::memcpy(column->values.data(), in, static_cast<size_t>(plainLength));
    }
    return in + plainLength;
}

// Reads the parts in the order SaveBytes writes them: references, prefix, lengths, value bytes.
// The lengths come without the prefix.
const uint8_t* LoadBytes(DECOL* column, const uint8_t* in, const uint8_t* end, uint32_t rows, uint32_t count,
                         uint64_t valueByteLimit)
{
    const bool hasReferences = (column->flags & FlagReferences) != 0;
    if (hasReferences)
    {
        in = ulenvec_load(&column->loadedReferences, in, end, count);
        if (in == nullptr || column->loadedReferences.count != count)
        {
            return nullptr;
        }
    }
    column->prefix = 0;
    if ((column->flags & FlagPrefix) != 0)
    {
        in = slick_num_load(in, end, &column->prefix);
        if (in == nullptr || column->prefix == 0)
        {
            return nullptr;
        }
    }
    in = ulenvec_load(&column->lengths, in, end, count);
    // Without references there must be one stored value per non-NULL row. With them the count is
    // free, and SpreadReferences checks the indexes against it.
    if (in == nullptr || (!hasReferences && column->lengths.count != count))
    {
        return nullptr;
    }
    column->stored = column->lengths.count;
    const uint64_t prefix = column->prefix;
    column->offsets.resize(static_cast<size_t>(column->stored) + 1);
    // Offsets point at the remainders, behind the single prefix. Prefix "ab" with remainders "c"
    // and "de" gives the bytes abcde and the offsets 2, 3, 5.
    column->offsets[0] = prefix;
    column->maxLength = 0;
    for (uint32_t i = 0; i < column->stored; ++i)
    {
        const uint64_t length = column->lengths.values[i];
        column->offsets[i + 1] = column->offsets[i] + length;
        column->maxLength = std::max(column->maxLength, length + prefix);
    }
    const uint64_t plainLength = column->offsets[column->stored];
    // The same example needs 5 + 1 * 2 = 7 bytes once whole. If nothing is stored, stored - 1
    // wraps to UINT32_MAX: with a prefix the limit below refuses the column, and without one the
    // product is zero and SpreadReferences refuses the first reference.
    const uint64_t wholeLength = plainLength + (column->stored - 1) * prefix;
    // Checked before LoadValueBytes allocates, because a few input bytes can claim a large size.
    if (wholeLength > MaxValueBytes || wholeLength > valueByteLimit)
    {
        return nullptr;
    }
    in = LoadValueBytes(column, in, end, plainLength, wholeLength);
    if (in == nullptr || !SpreadReferences(column, rows, hasReferences))
    {
        return nullptr;
    }
    return in;
}

// Removes what decol_map could take for data of the new block. The NULL marks may stay, since
// IsNull goes by the flags.
void ResetColumn(DECOL* column)
{
    column->flags = 0;
    column->prefix = 0;
    column->stored = 0;
    column->maxLength = 0;
    column->references.clear();
    column->offsets.clear();
    column->values.clear();
}

// Loads one column; answers the position after it or null.
const uint8_t* decol_load(DECOL* column, const uint8_t* in, const uint8_t* end, uint32_t rows,
                          uint64_t valueByteLimit)
{
    ResetColumn(column);
    if (end - in < 2 || in[0] != (column->type ^ MarkerBits))
    {
        return nullptr;
    }
    const uint8_t flags = in[1];
    in += 2;
    // A flag byte of zero is refused as well: the encoder marks a column as having NULLs, values
    // or both.
    if (flags == 0 || (flags & ~KnownFlags) != 0 || (column->type != ETC && (flags & ByteStringFlags) != 0))
    {
        return nullptr;
    }
    column->flags = flags;
    if ((flags & FlagValues) == 0)
    {
        // All NULL: nothing else may follow.
        return flags == FlagNulls ? in : nullptr;
    }
    uint32_t count = 0;
    in = LoadNulls(column, in, end, rows, &count);
    if (in == nullptr)
    {
        return nullptr;
    }
    switch (column->type)
    {
        case ETC:
            return LoadBytes(column, in, end, rows, count, valueByteLimit);
        case DBL:
            return LoadDoubles(column, in, end, rows, count);
        default:
            return LoadNumbers(column, in, end, rows, count);
    }
}

// Makes every stored value whole: from the last one backwards, moves its
// remaining bytes to their final place and copies the prefix in front.
void WidenValues(DECOL* column)
{
    const uint64_t prefix = column->prefix;
    if (prefix == 0)
    {
        return;
    }
    uint8_t* bytes = column->values.data();
    const uint32_t stored = column->stored;
    std::vector<uint64_t> whole(static_cast<size_t>(stored) + 1);
    for (uint32_t i = 0; i < stored; ++i)
    {
        whole[i + 1] = whole[i] + prefix + (column->offsets[i + 1] - column->offsets[i]);
    }
    // Backwards, because value i moves up by i * prefix, over the place of values behind it. In
    // abcde, "de" moves from 3 to 5 and "ab" is copied to 3, giving abcabde; value 0 stays in
    // place.
    for (uint32_t i = stored; i-- > 0;)
    {
        const uint64_t rest = column->offsets[i + 1] - column->offsets[i];
        // Source and target overlap when the remainder is longer than the shift, hence memmove.
        std::memmove(bytes + whole[i] + prefix, bytes + column->offsets[i], static_cast<size_t>(rest));
        if (i > 0)
        {
            // The prefix at the front is still intact here: for i > 0 the target starts at or
            // after its end.
            std::memcpy(bytes + whole[i], bytes, static_cast<size_t>(prefix));
        }
    }
    // With whole offsets and a zero prefix, mapping the same load again finds nothing to widen.
    column->offsets.swap(whole);
    column->prefix = 0;
}

// Writes one cell per row, pointing into values without copying. A column without FlagValues is
// answered first, because its NULL marks were not loaded and IsNull must not be asked.
void decol_map(DECOL* column, uint32_t rows, val_s* cells)
{
    if ((column->flags & FlagValues) == 0)
    {
        std::fill(cells, cells + rows, val_s{nullptr, -1});
        return;
    }
    if (column->type == ETC)
    {
        WidenValues(column);
    }
    const bool referenced = !column->references.empty();
    const unsigned slot = slick_type_store[column->type];
    for (uint32_t row = 0; row < rows; ++row)
    {
        if (IsNull(*column, row))
        {
            cells[row] = val_s{nullptr, -1};
        }
        else if (column->type != ETC)
        {
            cells[row] = val_s{column->values.data() + static_cast<size_t>(row) * slot, slick_type_width[column->type]};
        }
        else
        {
            const uint32_t index = referenced ? column->references[row] : row;
            const uint64_t start = column->offsets[index];
            const int64_t length = static_cast<int64_t>(column->offsets[index + 1] - start);
            cells[row] = val_s{length == 0 ? &g_emptyValue : column->values.data() + start, length};
        }
    }
}

bool ValidDecoderTypes(unsigned columnCount, const COLTYPE* types, int version)
{
    if (version > slick_version)
    {
        TAVRO_TRACE(1, "version: %d > %d", version, slick_version);
        return false;
    }
    for (unsigned i = 0; i < columnCount; ++i)
    {
        if (types[i] < 0 || types[i] >= SLICK_TYPE_COUNT)
        {
            TAVRO_TRACE(1, "COLTYPE[%u]: %d", i, static_cast<int>(types[i]));
            return false;
        }
    }
    return true;
}
} // namespace

// A negative version selects the current one. Too many columns abort, while an unknown type or a
// newer version gives null. The caller owns the result and returns it through deslick_destroy.
DESLICK* deslick_create(unsigned columnCount, const COLTYPE* types, int version)
{
    if (columnCount >= MaxColumns)
    {
        tavro_abort(__func__, __FILE__, __LINE__, "Too many columns: %u", columnCount);
    }
    if (version < 0)
    {
        version = slick_version;
    }
    if (!ValidDecoderTypes(columnCount, types, version))
    {
        return nullptr;
    }
    auto decoder = std::make_unique<DESLICK>();
    decoder->columns.resize(columnCount);
    for (unsigned i = 0; i < columnCount; ++i)
    {
        decoder->columns[i].type = types[i];
        decoder->columns[i].version = version;
    }
    return decoder.release();
}

// Returns 0 on success and 1 on failure. rows is cleared first and set last, so a failed load
// leaves it at zero even when some columns were loaded. valueByteLimit holds for each column on
// its own, not for their sum.
int deslick_load(DESLICK* decoder, const void* bytes, size_t length, uint32_t rowLimit, uint64_t valueByteLimit)
{
    decoder->rows = 0;
    const size_t columnCount = decoder->columns.size();
    // The row count takes at least one byte, and a column at least its type and flag bytes: three
    // columns need 7 bytes or more.
    if (bytes == nullptr || length < 2 * columnCount + 1)
    {
        TAVRO_TRACE(1, "block of %lu bytes for %lu columns", static_cast<unsigned long>(length),
                    static_cast<unsigned long>(columnCount));
        return 1;
    }
    const uint8_t* const start = static_cast<const uint8_t*>(bytes);
    const uint8_t* const end = start + length;
    uint32_t rows = 0;
    const uint8_t* in = slick_num_load(start, end, &rows);
    // The encoder writes an empty block as a bare row count of zero; such a block is refused here.
    if (in == nullptr || rows == 0 || rows > rowLimit)
    {
        TAVRO_TRACE(1, "block of %u rows (at most %u)", rows, rowLimit);
        return 1;
    }
    for (size_t i = 0; i < columnCount; ++i)
    {
        DECOL* column = &decoder->columns[i];
        const uint8_t* const columnStart = in;
        in = decol_load(column, in, end, rows, valueByteLimit);
        if (in == nullptr)
        {
            TAVRO_TRACE(1, "load col %u %s failed", static_cast<unsigned>(i), slick_type_names[column->type]);
            return 1;
        }
        TAVRO_TRACE(2, "load col %u %s: %u", static_cast<unsigned>(i), slick_type_names[column->type],
                    static_cast<unsigned>(in - columnStart));
    }
    if (in != end)
    {
        TAVRO_TRACE(1, "%ld bytes left after the last column", static_cast<long>(end - in));
        return 1;
    }
    decoder->rows = rows;
    return 0;
}

uint32_t deslick_rows(const DESLICK* decoder)
{
    return decoder->rows;
}

// The cells lie column after column, so the array must hold columns times rows. With 100 rows, row
// 7 of column 2 is cells[207].
void deslick_map(DESLICK* decoder, val_s* cells)
{
    TAVRO_ASSERT(decoder->rows > 0);
    for (size_t i = 0; i < decoder->columns.size(); ++i)
    {
        decol_map(&decoder->columns[i], decoder->rows, cells + i * decoder->rows);
    }
}

void deslick_destroy(DESLICK* decoder)
{
    std::unique_ptr<DESLICK> owned(decoder);
}

} // namespace Support
} // namespace Tavro
