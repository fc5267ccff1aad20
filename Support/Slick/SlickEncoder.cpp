// The Slick encoder: keeps every column of the block being filled in a form
// close to the serialized one, and writes the block on save. Deduplication and
// Huffman coding of byte strings switch themselves off for a growing number of
// blocks when they do not pay.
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
constexpr uint8_t MarkerBits = 0xE0;
// Handed to enhuff as it stands. A huffiness of zero keeps a column from trying Huffman coding.
constexpr int DefaultHuffiness = 80;
// Values shorter than this hash with FNV-1a, longer ones with CityHash32.
constexpr uint32_t ShortValue = 32;
// Marks a free table slot through its index. A real hash may have the same value, so emptiness is
// tested on the index alone.
constexpr uint32_t EmptyEntry = UINT32_MAX;
// Bytes of the block's row count at most (the header).
constexpr size_t HeaderBound = SLICK_NUM_MAX_BYTES;

// A feature is on for a block while current > next. A block that shows it did
// not pay switches it off for the next (next - 1) blocks, doubling each time.
struct TryCounter
{
    // A new column starts with 2 > 1, so both features are on for its first block.
    uint32_t current = 2;
    uint32_t next = 1;

    bool On() const
    {
        return current > next;
    }
    void Paid()
    {
        next = 1;
    }
    // The first failure leaves 1 and 2. The Step of the same save makes it 2 and 2, off for one
    // block, and the next Step 3 and 2, on again. A second failure in a row gives 1 and 4, off for
    // three blocks. next stops growing at 2^30.
    void Failed()
    {
        current = 1;
        next = next < (1u << 30) ? next * 2 : next;
    }
    void Step()
    {
        // Stays at the maximum instead of wrapping to zero, which would switch off a feature that
        // pays.
        current = current < UINT32_MAX ? current + 1 : current;
    }
};

// With the hash kept beside the index, Rehash moves entries without reading their values, and a
// lookup skips the byte compare when the hashes differ.
struct HashEntry
{
    uint32_t hash;
    uint32_t index;
};

constexpr uint32_t FnvBasis = 0x811C9DC5u;

// Continues from a given state: hashing "ab" and then "cd" gives the same result as hashing "abcd"
// at once. ValueHash depends on this. The product wraps modulo 2^32.
uint32_t Fnv1a(uint32_t hash, const uint8_t* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        hash = (hash ^ bytes[i]) * 16777619u;
    }
    return hash;
}

// Doubles from 16, so 100 needed bytes give 128. Growing by doubling keeps the total copying
// proportional to the bytes appended.
size_t GrownBytes(size_t needed)
{
    size_t capacity = 16;
    while (capacity < needed)
    {
        capacity *= 2;
    }
    return capacity;
}
} // namespace

// One column of the block being filled. The arrays keep their size from block to block and serve
// as capacity; valueLength and the count members tell how much is in use. A NULL row leaves a mark
// in nulls and nothing in the other arrays.
struct ENCOL
{
    COLTYPE type = ETC;
    int version = 0;
    uint32_t rows = 0;
    BITVEC nulls;
    std::vector<uint8_t> values;
    uint32_t valueLength = 0;
    // Bit widths for numbers, byte counts for doubles, and lengths with the prefix included for
    // byte strings.
    ULENVEC lengths;
    // Length of the front common to the values so far. The first value sets it to its own length,
    // and later values of the block can only shrink it.
    uint32_t prefix = PREFIX_INIT;
    // FNV-1a state after the first prefixHashLength bytes every value of the
    // block shares (at most the prefix): short values continue from it.
    uint32_t prefixHash = FnvBasis;
    uint32_t prefixHashLength = 0;
    // Sum of the value lengths with duplicates counted, kept while deduplication is on.
    // SaveReferences compares it with what was really stored.
    uint64_t totalLength = 0;
    ULENVEC offsets;
    // The stored index of each non-NULL row while deduplication is on; otherwise empty.
    ULENVEC references;
    // The size stays a power of two, so that hash & (size - 1) picks a slot.
    std::vector<HashEntry> table = std::vector<HashEntry>(8, HashEntry{EmptyEntry, EmptyEntry});
    int huffiness = DefaultHuffiness;
    TryCounter huffman;
    TryCounter dedup;
};

struct ENSLICK
{
    std::vector<ENCOL> columns;
    // Scratch of byte-string saves: the plain value bytes and their coded form.
    std::vector<uint8_t> plain;
    std::vector<uint8_t> coded;
};

namespace
{
void GrowValues(ENCOL* column, uint64_t needed)
{
    // Offsets are 32-bit: a block's value bytes of one column stay below 4 GiB.
    TAVRO_ASSERT(needed <= UINT32_MAX);
    column->values.resize(GrownBytes(static_cast<size_t>(needed)));
}

// Makes room for bytes more value bytes.
inline void FitValues(ENCOL* column, size_t bytes)
{
    const uint64_t needed = static_cast<uint64_t>(column->valueLength) + bytes;
    if (needed > column->values.size())
    {
        GrowValues(column, needed);
    }
}

// Appends to a length vector, growing it as needed.
inline void PushLength(ULENVEC* vector, uint32_t value)
{
    if (vector->count == vector->values.size())
    {
        ulenvec_fit(vector, static_cast<size_t>(vector->count) + 1);
    }
    vector->values[vector->count++] = value;
}

// Keeps the code in a fixed slot and its bit width in lengths; SaveNumbers packs the codes later.
// Code 19 gets width 5 and will take four bits in the stream.
void PutNumber(ENCOL* column, const void* value)
{
    const uint64_t code = SlickImpl::NumberCode(column->type, value);
    const unsigned slot = slick_type_store[column->type];
    FitValues(column, slot);
    // Takes the first slot bytes of code, the low-order ones on a little-endian machine.
    // SaveNumbers reads them back the same way.
    std::memcpy(column->values.data() + column->valueLength, &code, slot);
    column->valueLength += slot;
    PushLength(&column->lengths, SlickImpl::BitLength(code));
}

void PutDouble(ENCOL* column, const void* value)
{
    // Room for eight bytes is made up front, because the encoded length is known only after
    // EncodeDouble has written in place.
    FitValues(column, 8);
    const unsigned count =
        SlickImpl::EncodeDouble(SlickImpl::ReadAs<double>(value), column->values.data() + column->valueLength);
    column->valueLength += count;
    PushLength(&column->lengths, count);
}

// Appends a byte string as the next stored value; answers its index.
uint32_t StoreValue(ENCOL* column, const uint8_t* bytes, uint32_t length)
{
    const uint32_t index = column->lengths.count;
    // Growing may move the array, so room is made before data() is taken.
    FitValues(column, length);
    if (length > 0)
    {
        std::memcpy(column->values.data() + column->valueLength, bytes, length);
    }
    PushLength(&column->lengths, length);
    // Pushed before valueLength advances, so that the offset is the start of the value.
    PushLength(&column->offsets, column->valueLength);
    column->valueLength += length;
    return index;
}

// Comparing with the first stored value is enough, since the current prefix is a front of that
// value. Call it before the value is stored: a count of zero means that this is the first one.
void UpdatePrefix(ENCOL* column, const uint8_t* bytes, uint32_t length)
{
    if (column->lengths.count == 0)
    {
        column->prefix = length;
        return;
    }
    // The prefix cannot exceed the length of any value of the block, so SaveBytes can subtract it
    // from the lengths.
    const uint32_t limit = std::min(column->prefix, length);
    const uint8_t* first = column->values.data();
    uint32_t common = 0;
    while (common + 8 <= limit)
    {
        const uint64_t difference = SlickImpl::Load64(first + common) ^ SlickImpl::Load64(bytes + common);
        if (difference != 0)
        {
            // The lowest set bit lies in the first byte that differs. A difference of 0x50000 has
            // 16 trailing zero bits, so 16 / 8 = 2 more bytes match.
            column->prefix = common + static_cast<uint32_t>(__builtin_ctzll(difference)) / 8;
            return;
        }
        common += 8;
    }
    while (common < limit && first[common] == bytes[common])
    {
        ++common;
    }
    column->prefix = common;
}

void PutReference(ENCOL* column, uint32_t index)
{
    PushLength(&column->references, index);
}

// Reinserts by the stored hashes. The slots have to be found anew, because the wider mask lets one
// more bit of the hash in.
void Rehash(ENCOL* column)
{
    std::vector<HashEntry> grown(column->table.size() * 2, HashEntry{EmptyEntry, EmptyEntry});
    const size_t mask = grown.size() - 1;
    for (const HashEntry& entry : column->table)
    {
        if (entry.index == EmptyEntry)
        {
            continue;
        }
        size_t slot = entry.hash & mask;
        while (grown[slot].index != EmptyEntry)
        {
            slot = (slot + 1) & mask;
        }
        grown[slot] = entry;
    }
    column->table.swap(grown);
}

// Most values are short: an inline word compare beats a library call.
inline bool SameBytes(const uint8_t* left, const uint8_t* right, uint32_t length)
{
    uint32_t i = 0;
    for (; i + 8 <= length; i += 8)
    {
        if (SlickImpl::Load64(left + i) != SlickImpl::Load64(right + i))
        {
            return false;
        }
    }
    // The last length % 8 bytes one by one, so nothing past the values is read: a length of 13
    // takes one word and five bytes.
    for (; i < length; ++i)
    {
        if (left[i] != right[i])
        {
            return false;
        }
    }
    return true;
}

// Call after UpdatePrefix: the value shares the prefix with the first one.
uint32_t ValueHash(ENCOL* column, const uint8_t* bytes, uint32_t length)
{
    // Both kinds of hashes share the table. Equal values have equal lengths and take the same
    // branch, so duplicates still meet.
    if (length >= ShortValue)
    {
        return CityHash32(reinterpret_cast<const char*>(bytes), length);
    }
    // The kept state must not cover bytes beyond the prefix. After "abcd" it covers four bytes;
    // "abxy" shrinks the prefix to 2, so the state is rebuilt over "ab" and the hash goes on with
    // "xy".
    if (column->prefixHashLength > column->prefix || column->lengths.count == 0)
    {
        column->prefixHashLength = column->prefix;
        column->prefixHash = Fnv1a(FnvBasis, bytes, column->prefix);
    }
    // prefixHashLength is at most the prefix, and the prefix at most length, so the subtraction
    // cannot wrap. Where the hash is split does not change the result, so entries made under a
    // longer prefix still match.
    return Fnv1a(column->prefixHash, bytes + column->prefixHashLength, length - column->prefixHashLength);
}

void PutDeduplicated(ENCOL* column, const uint8_t* bytes, uint32_t length)
{
    column->totalLength += length;
    const uint32_t hash = ValueHash(column, bytes, length);
    const size_t mask = column->table.size() - 1;
    size_t slot = hash & mask;
    // Ends because the table has free slots left after every insertion. A miss leaves slot at the
    // free place where the new entry goes.
    for (; column->table[slot].index != EmptyEntry; slot = (slot + 1) & mask)
    {
        const HashEntry& entry = column->table[slot];
        // Comparing the lengths first keeps SameBytes within both values.
        if (entry.hash == hash && column->lengths.values[entry.index] == length &&
            SameBytes(column->values.data() + column->offsets.values[entry.index], bytes, length))
        {
            PutReference(column, entry.index);
            return;
        }
    }
    const uint32_t index = StoreValue(column, bytes, length);
    column->table[slot] = HashEntry{hash, index};
    PutReference(column, index);
    // At most half full: linear probing stays short.
    if (static_cast<uint64_t>(column->lengths.count) * 2 > column->table.size())
    {
        // Done last, because slot belongs to the old table. With 8 slots the fifth distinct value
        // (10 > 8) doubles the table to 16.
        Rehash(column);
    }
}

void PutBytes(ENCOL* column, const uint8_t* bytes, int64_t vallen)
{
    // PREFIX_INIT marks a block without values, so a real length has to stay below it. encol_put
    // has already taken the negative lengths as NULL.
    TAVRO_ASSERT(vallen < PREFIX_INIT);
    const uint32_t size = static_cast<uint32_t>(vallen);
    UpdatePrefix(column, bytes, size);
    if (column->dedup.On())
    {
        PutDeduplicated(column, bytes, size);
        return;
    }
    TAVRO_TRACE(3, "uniq this=%u next=%u", column->dedup.current, column->dedup.next);
    StoreValue(column, bytes, size);
}

// Adds one row. A negative length means NULL; for numbers and doubles the length has no other use,
// as the type fixes the size. rows also counts NULLs, which makes it the bit position in nulls.
void encol_put(ENCOL* column, const void* value, int64_t length)
{
    if (length < 0)
    {
        bitvec_set(&column->nulls, column->rows);
    }
    else if (column->type == ETC)
    {
        PutBytes(column, static_cast<const uint8_t*>(value), length);
    }
    else if (column->type == DBL)
    {
        PutDouble(column, value);
    }
    else
    {
        PutNumber(column, value);
    }
    ++column->rows;
}

// Values in the column, NULL rows excluded.
uint32_t ValueCount(const ENCOL& column)
{
    // With deduplication on, lengths counts the distinct values, so the non-NULL rows have to be
    // taken from references.
    return column.type == ETC && column.dedup.On() ? column.references.count : column.lengths.count;
}

uint8_t* SaveNumbers(const ENCOL& column, uint8_t* out)
{
    out = ulenvec_save(&column.lengths, out);
    const unsigned slot = slick_type_store[column.type];
    SlickImpl::BitWriter writer(out);
    const uint8_t* value = column.values.data();
    // value advances in the loop header, so codes of width 0 or 1, which write nothing, still skip
    // their slot.
    for (uint32_t i = 0; i < column.lengths.count; ++i, value += slot)
    {
        const unsigned width = column.lengths.values[i];
        if (width < 2)
        {
            continue;
        }
        uint64_t code = 0;
        std::memcpy(&code, value, slot);
        // The top bit is always set and is not stored.
        const unsigned stored = width - 1;
        // Code 19 (binary 10011) has width 5: the mask 15 leaves 3, written in four bits.
        // LoadNumbers puts the 16 back.
        writer.Put(code & ((uint64_t{1} << stored) - 1), stored);
    }
    return writer.Finish();
}

uint8_t* SaveDoubles(const ENCOL& column, uint8_t* out)
{
    out = ulenvec_save(&column.lengths, out);
    if (column.valueLength > 0)
    {
        std::memcpy(out, column.values.data(), column.valueLength);
    }
    return out + column.valueLength;
}

// Decides from this block whether deduplication paid; writes the references
// when it found duplicates.
uint8_t* SaveReferences(ENCOL* column, uint8_t* out, uint8_t* flags)
{
    const uint32_t stored = column->lengths.count;
    const uint32_t references = column->references.count;
    // Without duplicates the references would just count 0, 1, 2 and so on. They are left out, and
    // the decoder makes them up where NULLs require them.
    if (stored == references)
    {
        column->dedup.Failed();
        return out;
    }
    *flags = static_cast<uint8_t>(*flags | FlagReferences);
    out = ulenvec_save(&column->references, out);
    const uint64_t prefix = column->prefix;
    const unsigned indexBits = SlickImpl::BitLength(stored - 1);
    // Take 100 rows over 3 stored values of 10 bytes with prefix 2. Indexes up to 2 need 2 bits,
    // 25 bytes in all, so the unique form costs 30 + 25 + 5 - 4 = 56 bytes. The duplicated form
    // costs 1000 - 99 * 2 = 802, so deduplication paid.
    const int64_t uniqueSize = static_cast<int64_t>(column->valueLength) +
                               static_cast<int64_t>(SlickImpl::StreamBytes(uint64_t{references} * indexBits)) + 5 -
                               static_cast<int64_t>((stored - 1) * prefix);
    const int64_t duplicatedSize =
        static_cast<int64_t>(column->totalLength) - static_cast<int64_t>((references - 1) * prefix);
    TAVRO_TRACE(2, "unq_size:%u dup_size:%u ratio:%.2f%%", static_cast<unsigned>(uniqueSize),
                static_cast<unsigned>(duplicatedSize),
                duplicatedSize > 0 ? 100.0 * static_cast<double>(uniqueSize) / static_cast<double>(duplicatedSize)
                                   : 0.0);
    // The verdict concerns later blocks. The values of this one are already stored without
    // duplicates, so its references are written either way.
    if (duplicatedSize > uniqueSize)
    {
        column->dedup.Paid();
    }
    else
    {
        column->dedup.Failed();
    }
    return out;
}

// The plain value bytes: the prefix once, then every stored value without it.
// Answers their length; with no prefix they are the value area itself.
const uint8_t* PlainValues(ENSLICK* encoder, const ENCOL& column, uint32_t prefix, size_t* length)
{
    if (prefix == 0)
    {
        *length = column.valueLength;
        return column.values.data();
    }
    // "abc" and "abde" with prefix 2 take 7 - 1 * 2 = 5 bytes: abcde. The count is at least one
    // here, since SaveColumn gets this far only with values present.
    const size_t plainLength =
        column.valueLength - static_cast<size_t>(column.lengths.count - 1) * static_cast<size_t>(prefix);
    encoder->plain.resize(std::max<size_t>(plainLength, 1));
    uint8_t* out = encoder->plain.data();
    std::memcpy(out, column.values.data(), prefix);
    out += prefix;
    for (uint32_t i = 0; i < column.lengths.count; ++i)
    {
        const uint32_t rest = column.lengths.values[i] - prefix;
        if (rest > 0)
        {
            std::memcpy(out, column.values.data() + column.offsets.values[i] + prefix, rest);
        }
        out += rest;
    }
    *length = plainLength;
    return encoder->plain.data();
}

uint8_t* SaveValueBytes(ENSLICK* encoder, ENCOL* column, uint8_t* out, uint8_t* flags)
{
    size_t plainLength = 0;
    const uint8_t* plain = PlainValues(encoder, *column, column->prefix, &plainLength);
    if ((*flags & FlagHuffman) != 0)
    {
        // Coded into scratch memory first, because only the result shows whether it is shorter. A
        // tie goes to the plain bytes, which need no decoding.
        encoder->coded.resize(std::max<size_t>(plainLength, 8));
        const uint8_t* end = enhuff(encoder->coded.data(), plain, plainLength, column->huffiness);
        const size_t codedLength = static_cast<size_t>(end - encoder->coded.data());
        if (codedLength < plainLength)
        {
            column->huffman.Paid();
            std::memcpy(out, encoder->coded.data(), codedLength);
            return out + codedLength;
        }
        // Clearing the flag this late works because SaveColumn writes the flag byte after the
        // column's contents.
        column->huffman.Failed();
        *flags = static_cast<uint8_t>(*flags & ~FlagHuffman);
    }
    if (plainLength > 0)
    {
        std::memcpy(out, plain, plainLength);
    }
    return out + plainLength;
}

// Writes references, prefix, lengths and value bytes, the order LoadBytes expects.
uint8_t* SaveBytes(ENSLICK* encoder, ENCOL* column, uint8_t* out, uint8_t* flags)
{
    TAVRO_TRACE(2, "prefix %u uniq %u/%u huff %u/%u nvals=%u nrefs=%u", column->prefix, column->dedup.current,
                column->dedup.next, column->huffman.current, column->huffman.next, column->lengths.count,
                column->references.count);
    // SaveReferences may switch deduplication off through Failed, so On() no longer describes this
    // block afterwards.
    if (column->dedup.On())
    {
        out = SaveReferences(column, out, flags);
    }
    // A column too small to try is left plain without counting as a failure.
    if (column->huffman.On() && column->valueLength >= 16 && column->huffiness != 0)
    {
        *flags = static_cast<uint8_t>(*flags | FlagHuffman);
    }
    const uint32_t prefix = column->prefix;
    if (prefix != 0)
    {
        *flags = static_cast<uint8_t>(*flags | FlagPrefix);
        out = slick_num_save(out, prefix);
        for (uint32_t i = 0; i < column->lengths.count; ++i)
        {
            // A single value "hello" is its own prefix: prefix 5, length 0, and the five bytes
            // written once.
            column->lengths.values[i] -= prefix;
        }
    }
    out = ulenvec_save(&column->lengths, out);
    if (prefix != 0)
    {
        // PlainValues takes the stored lengths with the prefix.
        for (uint32_t i = 0; i < column->lengths.count; ++i)
        {
            column->lengths.values[i] += prefix;
        }
    }
    return SaveValueBytes(encoder, column, out, flags);
}

void ResetColumn(ENCOL* column)
{
    // Needs rows before it is cleared. Only bytes that this block can have marked are wiped: 10
    // rows give (10 + 7) / 8 = 2 bytes. A mark left over would show up as a NULL in the next
    // block.
    const size_t nullBytes = std::min<size_t>(column->nulls.bytes.size(), (uint64_t{column->rows} + 7) / 8);
    std::fill(column->nulls.bytes.begin(), column->nulls.bytes.begin() + nullBytes, uint8_t{0});
    column->rows = 0;
    column->valueLength = 0;
    column->lengths.count = 0;
    if (column->type != ETC)
    {
        return;
    }
    column->prefix = PREFIX_INIT;
    column->prefixHash = FnvBasis;
    column->prefixHashLength = 0;
    column->totalLength = 0;
    column->offsets.count = 0;
    column->references.count = 0;
    // Runs once per saved block, so the off periods count saved blocks, including those where the
    // column was all NULL.
    column->huffman.Step();
    column->dedup.Step();
    // While deduplication is off the table keeps old entries that nobody reads. They have to go
    // before the first value of a block that uses it, since their indexes belong to earlier
    // blocks.
    if (column->dedup.On())
    {
        std::fill(column->table.begin(), column->table.end(), HashEntry{EmptyEntry, EmptyEntry});
    }
}

uint8_t* SaveColumn(ENSLICK* encoder, ENCOL* column, uint32_t rows, uint8_t* out)
{
    *out++ = static_cast<uint8_t>(column->type ^ MarkerBits);
    // The place is reserved now and filled at the end, because saving byte strings still changes
    // the flags.
    uint8_t* const flagsAt = out++;
    // Has to come before SaveBytes, which may switch deduplication off and so change what
    // ValueCount counts.
    const uint32_t values = ValueCount(*column);
    // A column of NULLs alone is told by this flag, without marks or further bytes. The marks are
    // written when both kinds of rows occur, which is what LoadNulls insists on.
    uint8_t flags = FlagNulls;
    if (values > 0)
    {
        flags = values < rows ? FlagValues | FlagNulls : FlagValues;
        if (values < rows)
        {
            out = bitvec_save(&column->nulls, out, rows);
        }
        switch (column->type)
        {
            case ETC:
                out = SaveBytes(encoder, column, out, &flags);
                break;
            case DBL:
                out = SaveDoubles(*column, out);
                break;
            default:
                out = SaveNumbers(*column, out);
                break;
        }
    }
    *flagsAt = flags;
    return out;
}

bool ValidTypes(unsigned columnCount, const COLTYPE* types, int version, const char* what)
{
    if (version > slick_version)
    {
        TAVRO_TRACE(1, "Unexpected slick version: %d", version);
        return false;
    }
    for (unsigned i = 0; i < columnCount; ++i)
    {
        if (types[i] < 0 || types[i] >= SLICK_TYPE_COUNT)
        {
            TAVRO_TRACE(1, "Error during %s. COLTYPE out of bounds: %d", what, static_cast<int>(types[i]));
            return false;
        }
    }
    return true;
}

void DumpBytes(FILE* out, const uint8_t* bytes, size_t length)
{
    // The length is capped because hexdumpf is given an int.
    hexdumpf(out, bytes, static_cast<int>(std::min<size_t>(length, INT32_MAX)), "\t");
}
} // namespace

// A negative version selects the current one; a newer version or an unknown type gives null. The
// caller owns the encoder and returns it through enslick_destroy.
ENSLICK* enslick_create(unsigned columnCount, const COLTYPE* types, int version)
{
    if (version < 0)
    {
        version = slick_version;
    }
    if (!ValidTypes(columnCount, types, version, "enslick_create"))
    {
        return nullptr;
    }
    auto encoder = std::make_unique<ENSLICK>();
    encoder->columns.resize(columnCount);
    for (unsigned i = 0; i < columnCount; ++i)
    {
        encoder->columns[i].type = types[i];
        encoder->columns[i].version = version;
    }
    return encoder.release();
}

// Columns count their rows separately, so they may be filled in any order as long as the counts
// agree when enslick_save is called.
void enslick_putval(ENSLICK* encoder, unsigned column, const void* value, int64_t length)
{
    TAVRO_ASSERT(column < encoder->columns.size());
    encol_put(&encoder->columns[column], value, length);
}

// Works from the counters alone, without serializing, so it can be asked while the block is being
// filled.
size_t enslick_size(const ENSLICK* encoder)
{
    size_t size = HeaderBound;
    for (const ENCOL& column : encoder->columns)
    {
        size += 11 + (uint64_t{column.rows} + 7) / 8 + column.valueLength;
        if (column.type != ETC)
        {
            size += column.lengths.count;
            continue;
        }
        size += 6 * static_cast<size_t>(std::max(column.references.count, column.lengths.count)) + 6;
        // The prefix is written once, so it is taken off for the other stored values: 10 values
        // with prefix 4 save 36 bytes. PREFIX_INIT means that no value has arrived yet and must
        // not enter the sum.
        if (column.prefix != PREFIX_INIT && column.lengths.count > 0)
        {
            size -= static_cast<size_t>(column.lengths.count - 1) * column.prefix;
        }
    }
    return size;
}

// Returns the number of bytes written, or -1 when the columns have different row counts. That is
// checked before the first byte is written or any column changed. The output must have room for
// the block, as nothing here checks it.
int64_t enslick_save(ENSLICK* encoder, void* output)
{
    const uint32_t rows = encoder->columns.empty() ? 0 : encoder->columns[0].rows;
    for (const ENCOL& column : encoder->columns)
    {
        if (column.rows != rows)
        {
            return -1;
        }
    }
    uint8_t* const start = static_cast<uint8_t*>(output);
    uint8_t* out = slick_num_save(start, rows);
    // An empty block is the row count alone. The columns have nothing to reset, and the try
    // counters do not step.
    if (rows == 0)
    {
        return out - start;
    }
    for (size_t i = 0; i < encoder->columns.size(); ++i)
    {
        ENCOL* column = &encoder->columns[i];
        uint8_t* const columnStart = out;
        out = SaveColumn(encoder, column, rows, out);
        TAVRO_TRACE(2, "save col %u %s: %u", static_cast<unsigned>(i), slick_type_names[column->type],
                    static_cast<unsigned>(out - columnStart));
        // Empties the column for the next block, so the same block cannot be saved a second time.
        ResetColumn(column);
    }
    return out - start;
}

// An estimate: fixed allowances for the encoder and its columns, plus the full size of the arrays
// rather than the part in use, at four bytes per entry of the length vectors.
size_t enslick_mem(const ENSLICK* encoder)
{
    size_t memory = 24;
    for (const ENCOL& column : encoder->columns)
    {
        memory += 200 + column.nulls.bytes.size() + column.values.size() +
                  4 * (column.lengths.values.size() + column.offsets.values.size() +
                       column.references.values.size());
    }
    return memory;
}

// Writes to stderr when file is null. A save resets the columns, so their contents show only while
// the block is being filled.
void enslick_dump(const ENSLICK* encoder, FILE* file)
{
    FILE* out = file != nullptr ? file : stderr;
    std::fputs("enslick {\n", out);
    for (size_t i = 0; i < encoder->columns.size(); ++i)
    {
        const ENCOL& column = encoder->columns[i];
        // Guards the lookup in slick_type_names against a type outside the table.
        const bool known = column.type >= 0 && column.type < SLICK_TYPE_COUNT;
        std::fprintf(out, "    col[%u] { ", static_cast<unsigned>(i));
        std::fprintf(out, "type=%s(%02X) version=%d nrows=%u prefix=%u redups=%u\n",
                     known ? slick_type_names[column.type] : "??", static_cast<unsigned>(column.type),
                     column.version, column.rows, column.prefix, static_cast<unsigned>(column.totalLength));
        const size_t nullBytes = std::min<size_t>(column.nulls.bytes.size(), (uint64_t{column.rows} + 7) / 8);
        std::fprintf(out, "\tnulls size=%u%s", static_cast<unsigned>(column.nulls.bytes.size()),
                     nullBytes > 0 ? ":\n" : "\n");
        DumpBytes(out, column.nulls.bytes.data(), nullBytes);
        std::fputs("\twidth", out);
        ulenvec_dump(&column.lengths, out);
        std::fputs("\toffset", out);
        ulenvec_dump(&column.offsets, out);
        std::fputs("\trefs", out);
        ulenvec_dump(&column.references, out);
        std::fprintf(out, "\tvalues leng=%u size=%u :\n", column.valueLength,
                     static_cast<unsigned>(column.values.size()));
        DumpBytes(out, column.values.data(), column.valueLength);
        std::fputs("    }\n", out);
    }
    std::fputs("}\n", out);
}

void enslick_destroy(ENSLICK* encoder)
{
    std::unique_ptr<ENSLICK> owned(encoder);
}

} // namespace Support
} // namespace Tavro
