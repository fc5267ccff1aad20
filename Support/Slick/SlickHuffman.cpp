// Canonical Huffman coding of byte strings. The coded form is a table of the
// occurring symbols and their code lengths followed by the codes, most
// significant bit first, in a stream filled from the low bit of each byte.
#include "Support/Slick/SlickCoding.h"

#include <array>
#include <cstring>

#include "SlickBits.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

namespace Tavro
{
namespace Support
{
namespace
{
constexpr unsigned SymbolCount = 256;
// One mask bit stands for a group of eight symbols: 256 / 8 = 32 groups, hence 4 bytes.
constexpr size_t MaskBytes = 4;

// Code lengths by symbol, 0 for symbols that do not occur.
using CodeLengths = std::array<uint8_t, SymbolCount>;
using Codes = std::array<uint32_t, SymbolCount>;

// The merge tree of the coder: leaves are symbols 0 to 255, merged nodes are
// numbered from 256 in the order they are made.
class HuffmanTree
{
public:
    // Builds the whole tree at once. m_heap is a min-heap by frequency of the nodes that have no
    // parent yet; symbols that do not occur stay out of it and keep length 0. For A=1, B=2, C=4
    // the first merge joins A and B into node 256 (frequency 3), the second joins 256 and C,
    // giving lengths 2, 2 and 1.
    explicit HuffmanTree(const uint64_t* frequencies)
    {
        for (unsigned symbol = 0; symbol < SymbolCount; ++symbol)
        {
            m_frequency[symbol] = frequencies[symbol];
            if (frequencies[symbol] != 0)
            {
                Insert(static_cast<uint16_t>(symbol));
            }
        }
        Merge();
    }

    // Depth of every leaf; the root's children have length 1.
    void Lengths(CodeLengths* lengths, unsigned* maxLength) const
    {
        lengths->fill(0);
        *maxLength = 0;
        struct Visit
        {
            uint16_t node;
            unsigned depth;
        };
        // A merged node pops one entry and pushes two, so the stack grows by one per merge: at
        // most 255 merges, 256 entries.
        std::array<Visit, 2 * SymbolCount> stack;
        size_t top = 0;
        stack[top++] = Visit{m_root, 0};
        while (top > 0)
        {
            const Visit visit = stack[--top];
            if (visit.node < SymbolCount)
            {
                // Depths beyond a byte only mean "too long to code".
                (*lengths)[visit.node] = static_cast<uint8_t>(visit.depth > 255 ? 255 : visit.depth);
                *maxLength = visit.depth > *maxLength ? visit.depth : *maxLength;
                continue;
            }
            const unsigned index = visit.node - SymbolCount;
            // Left child first: pushed last.
            stack[top++] = Visit{m_right[index], visit.depth + 1};
            stack[top++] = Visit{m_left[index], visit.depth + 1};
        }
    }

private:
    uint64_t Frequency(size_t position) const
    {
        return m_frequency[m_heap[position]];
    }

    // Moves node up from position past every ancestor whose frequency is
    // greater than or equal to its own.
    void SiftUp(size_t position, uint16_t node)
    {
        while (position > 0)
        {
            const size_t parent = (position - 1) / 2;
            // Stopping only at a strictly smaller parent lets the newest node pass its equals.
            // Such ties shape the tree and so the emitted bytes; the decoder takes the lengths
            // from the table and does not depend on them.
            if (Frequency(parent) < m_frequency[node])
            {
                break;
            }
            m_heap[position] = m_heap[parent];
            position = parent;
        }
        m_heap[position] = node;
    }

    void Insert(uint16_t node)
    {
        SiftUp(m_size++, node);
    }

    // Moves a hole at position down to a leaf of the first size entries, the
    // smaller child filling it (the right one on equal frequencies).
    size_t HoleToLeaf(size_t position, size_t size)
    {
        // The node to be placed is not compared on the way down; SiftUp afterwards raises it from
        // the leaf to its place.
        for (;;)
        {
            const size_t left = 2 * position + 1;
            if (left >= size)
            {
                return position;
            }
            size_t child = left;
            if (left + 1 < size && Frequency(left + 1) <= Frequency(left))
            {
                child = left + 1;
            }
            m_heap[position] = m_heap[child];
            position = child;
        }
    }

    void RemoveRoot()
    {
        const uint16_t last = m_heap[--m_size];
        if (m_size == 0)
        {
            return;
        }
        SiftUp(HoleToLeaf(0, m_size), last);
    }

    void Merge()
    {
        uint16_t next = SymbolCount;
        m_root = m_heap[0];
        while (m_size > 1)
        {
            const uint16_t left = m_heap[0];
            RemoveRoot();
            // The second smallest node stays in slot 0 until the merged node replaces it below,
            // which saves a removal per round. m_size therefore drops by one each round.
            const uint16_t right = m_heap[0];
            const uint16_t node = next++;
            m_frequency[node] = m_frequency[left] + m_frequency[right];
            m_left[node - SymbolCount] = left;
            m_right[node - SymbolCount] = right;
            m_root = node;
            if (m_size == 1)
            {
                m_heap[0] = node;
                break;
            }
            SiftUp(HoleToLeaf(0, m_size), node);
        }
    }

    // Indexed by node number, leaves and merged nodes alike: 256 symbols and at most 255 merges,
    // so the highest node is 510.
    std::array<uint64_t, 2 * SymbolCount> m_frequency{};
    std::array<uint16_t, SymbolCount> m_left{};
    std::array<uint16_t, SymbolCount> m_right{};
    std::array<uint16_t, SymbolCount> m_heap{};
    size_t m_size = 0;
    uint16_t m_root = 0;
};

// Canonical codes for the lengths (RFC 1951, 3.2.2). False when the lengths
// over-subscribe the code space.
bool canonic(const CodeLengths& lengths, unsigned maxLength, Codes* codes)
{
    // Lengths index these arrays directly, so callers must have limited them to MaxCodeLen: enhuff
    // by its maxLength test, ReadTable entry by entry.
    std::array<uint32_t, MaxCodeLen + 2> lengthCount{};
    for (unsigned symbol = 0; symbol < SymbolCount; ++symbol)
    {
        ++lengthCount[lengths[symbol]];
    }
    // Absent symbols were counted at length 0; left there they would shift the first code of
    // length 1.
    lengthCount[0] = 0;
    int64_t left = 1;
    for (unsigned length = 1; length <= maxLength; ++length)
    {
        // left counts the codes still free at this length; one more bit doubles them. Three codes
        // of length 1 give 2 - 3 = -1 and are refused, while a code space that is not used up is
        // accepted.
        left = 2 * left - lengthCount[length];
        if (left < 0)
        {
            return false;
        }
    }
    std::array<uint32_t, MaxCodeLen + 2> nextCode{};
    uint32_t code = 0;
    for (unsigned length = 1; length <= maxLength; ++length)
    {
        // The first code of a length follows the last one of the previous length, with a zero bit
        // appended. For lengths A=2, B=2, C=1, length 2 starts at (0 + 1) << 1 = 2, so C is 0, A
        // is 10 and B is 11.
        code = (code + lengthCount[length - 1]) << 1;
        nextCode[length] = code;
    }
    for (unsigned symbol = 0; symbol < SymbolCount; ++symbol)
    {
        (*codes)[symbol] = lengths[symbol] != 0 ? nextCode[lengths[symbol]]++ : 0;
    }
    return true;
}

// The stream fills from the low bit, so the first bit of a code has to become its lowest: 110
// turns into 011. FillLookup reverses codes too, to match the bits peeked from the stream.
uint32_t Reversed(uint32_t code, unsigned length)
{
    uint32_t reversed = 0;
    for (unsigned i = 0; i < length; ++i)
    {
        reversed = (reversed << 1) | ((code >> i) & 1u);
    }
    return reversed;
}

void TraceCodes(const CodeLengths& lengths, const Codes& codes, unsigned lo, unsigned hi)
{
    TAVRO_TRACE(2, "<codelens[%02X..%02X]:", lo, hi);
    if (!tavro_trace_on() || (tavro_trace_mode.load(std::memory_order_relaxed) & 0xFF) < 3)
    {
        return;
    }
    for (unsigned symbol = lo; symbol <= hi; ++symbol)
    {
        if (lengths[symbol] != 0)
        {
            TAVRO_TRACE(3, "   %02X '%c' %4u %04X\n", symbol, static_cast<int>(symbol >= 32 && symbol < 127 ? symbol : '.'),
                        static_cast<unsigned>(lengths[symbol]), codes[symbol]);
        }
    }
}

// Writes the table of occurring symbols and their lengths; answers its end.
uint8_t* WriteTable(uint8_t* out, const CodeLengths& lengths)
{
    // Layout: the mask, low byte first, one presence byte for each group in use, then the lengths
    // in symbol order. For 'a' (97) and 'b' (98) alone that is group 12: mask 00 10 00 00,
    // presence 06 and two lengths, 7 bytes.
    uint32_t mask = 0;
    for (unsigned symbol = 0; symbol < SymbolCount; ++symbol)
    {
        mask |= lengths[symbol] != 0 ? 1u << (symbol / 8) : 0u;
    }
    for (size_t i = 0; i < MaskBytes; ++i)
    {
        *out++ = static_cast<uint8_t>(mask >> (8 * i));
    }
    for (unsigned group = 0; group < 32; ++group)
    {
        if ((mask >> group) & 1u)
        {
            uint8_t present = 0;
            for (unsigned bit = 0; bit < 8; ++bit)
            {
                present = static_cast<uint8_t>(present | (lengths[8 * group + bit] != 0 ? 1u << bit : 0u));
            }
            *out++ = present;
        }
    }
    for (unsigned symbol = 0; symbol < SymbolCount; ++symbol)
    {
        if (lengths[symbol] != 0)
        {
            *out++ = lengths[symbol];
        }
    }
    return out;
}

// Has to agree with the number of bytes WriteTable emits, because enhuff decides from this count
// whether the result fits before anything is written.
size_t TableBytes(const CodeLengths& lengths)
{
    size_t groups = 0;
    size_t symbols = 0;
    for (unsigned group = 0; group < 32; ++group)
    {
        bool any = false;
        for (unsigned bit = 0; bit < 8; ++bit)
        {
            if (lengths[8 * group + bit] != 0)
            {
                any = true;
                ++symbols;
            }
        }
        groups += any ? 1 : 0;
    }
    return MaskBytes + groups + symbols;
}
} // namespace

// Answers the end of the coded form, or out + inplen when coding is not worthwhile; at those
// returns nothing has been written to out. huffiness is the size limit in percent of the input,
// and 0 or less turns coding off.
uint8_t* enhuff(uint8_t* out, const uint8_t* in, size_t inplen, int huffiness)
{
    TAVRO_ASSERT(inplen > 0);
    const size_t inputLength = inplen;
    uint8_t* const notCoded = out + inputLength;
    if (huffiness <= 0)
    {
        TAVRO_TRACE(2, "huffiness=%d", huffiness);
        return notCoded;
    }
    std::array<uint64_t, SymbolCount> frequencies{};
    for (size_t i = 0; i < inputLength; ++i)
    {
        ++frequencies[in[i]];
    }
    unsigned lo = 0;
    // Ends without a bounds test because inplen > 0 leaves at least one count above zero; the
    // downward scan relies on the same.
    while (frequencies[lo] == 0)
    {
        ++lo;
    }
    unsigned hi = SymbolCount - 1;
    while (frequencies[hi] == 0)
    {
        --hi;
    }
    if (lo == hi)
    {
        // A zero mask marks a single repeated symbol; WriteTable is reached only with two or more
        // symbols and so never writes one. The repeat count is not stored: dehuff gets it as
        // outputLength.
        std::memset(out, 0, MaskBytes);
        out[MaskBytes] = static_cast<uint8_t>(lo);
        return out + MaskBytes + 1;
    }

    CodeLengths lengths{};
    unsigned maxLength = 0;
    HuffmanTree(frequencies.data()).Lengths(&lengths, &maxLength);
    uint64_t bits = 0;
    for (unsigned symbol = lo; symbol <= hi; ++symbol)
    {
        bits += frequencies[symbol] * lengths[symbol];
    }
    const uint64_t scaled = static_cast<uint64_t>(inputLength) * static_cast<uint64_t>(huffiness);
    TAVRO_TRACE(2, "maxlen %u/%u nbits=%u vs inplen(%u)*8*huffiness(%u)/100 = %u", maxLength, MaxCodeLen,
                static_cast<unsigned>(bits), static_cast<unsigned>(inputLength),
                static_cast<unsigned>(huffiness), static_cast<unsigned>(scaled * 8 / 100));
    // Cheap test before the table is sized: 56 bits equal the smallest table, 4 mask bytes, one
    // presence byte and two lengths. With 100 input bytes and huffiness 95 the bound is 760 bits,
    // so more than 704 code bits are refused. maxLength is the real depth even where lengths were
    // cut to 255.
    if (maxLength > MaxCodeLen || bits + 56 > scaled * 8 / 100)
    {
        return notCoded;
    }
    const size_t tableBytes = TableBytes(lengths);
    if (tableBytes + bits / 8 >= scaled / 100)
    {
        TAVRO_TRACE(2, "nohuff if (%u + %u/8 == %u) >= (%u == %u * %d%%)", static_cast<unsigned>(tableBytes),
                    static_cast<unsigned>(bits), static_cast<unsigned>(tableBytes + bits / 8),
                    static_cast<unsigned>(scaled / 100), static_cast<unsigned>(inputLength), huffiness);
        return notCoded;
    }
    // Only a huffiness above 100 could let the coded form reach the input's
    // length; the caller's buffer holds no more than that.
    if (tableBytes + SlickImpl::StreamBytes(bits) >= inputLength)
    {
        return notCoded;
    }
    Codes codes{};
    // The result needs no test: the lengths come from a tree whose merged nodes have two children
    // each, so they fill the code space exactly.
    canonic(lengths, maxLength, &codes);
    TraceCodes(lengths, codes, lo, hi);
    Codes reversed{};
    for (unsigned symbol = lo; symbol <= hi; ++symbol)
    {
        reversed[symbol] = Reversed(codes[symbol], lengths[symbol]);
    }
    SlickImpl::BitWriter writer(WriteTable(out, lengths));
    for (size_t i = 0; i < inputLength; ++i)
    {
        writer.Put(reversed[in[i]], lengths[in[i]]);
    }
    uint8_t* const end = writer.Finish();
    TAVRO_TRACE(2, "> in:%ld out:%ld %u%%", static_cast<long>(inputLength), static_cast<long>(end - out),
                static_cast<unsigned>(static_cast<uint64_t>(end - out) * 100 / inputLength));
    return end;
}

namespace
{
// Reads the symbol table; null for corrupt input.
const uint8_t* ReadTable(const uint8_t* in, const uint8_t* end, uint32_t mask, CodeLengths* lengths,
                         unsigned* maxLength)
{
    std::array<uint8_t, 32> present{};
    for (unsigned group = 0; group < 32; ++group)
    {
        if ((mask >> group) & 1u)
        {
            // A group without symbols has no mask bit, so a zero presence byte is corrupt.
            // Refusing it also ensures at least one symbol and with it maxLength >= 1, on which
            // the division in DecodeSymbols depends.
            if (in >= end || *in == 0)
            {
                return nullptr;
            }
            present[group] = *in++;
        }
    }
    lengths->fill(0);
    *maxLength = 0;
    for (unsigned symbol = 0; symbol < SymbolCount; ++symbol)
    {
        if ((present[symbol / 8] >> (symbol % 8)) & 1u)
        {
            if (in >= end)
            {
                return nullptr;
            }
            const unsigned length = *in++;
            if (length == 0 || length > MaxCodeLen)
            {
                TAVRO_TRACE(1, "%u > MaxCodeLen(%u)!", length, MaxCodeLen);
                return nullptr;
            }
            (*lengths)[symbol] = static_cast<uint8_t>(length);
            *maxLength = length > *maxLength ? length : *maxLength;
        }
    }
    return in;
}

// Entry: symbol in the high byte, code length in the low byte; 0 where no
// code leads (only corrupt streams get there).
void FillLookup(const CodeLengths& lengths, const Codes& codes, unsigned maxLength, uint16_t* table)
{
    const size_t size = size_t{1} << maxLength;
    std::memset(table, 0, size * sizeof(uint16_t));
    for (unsigned symbol = 0; symbol < SymbolCount; ++symbol)
    {
        const unsigned length = lengths[symbol];
        if (length == 0)
        {
            continue;
        }
        const uint16_t entry = static_cast<uint16_t>((symbol << 8) | length);
        // The index bits above the code belong to the symbols that follow and can be anything, so
        // each combination gets the entry. With maxLength 3, code 10 of length 2 reverses to 01
        // and fills indexes 1 and 5.
        for (size_t index = Reversed(codes[symbol], length); index < size; index += size_t{1} << length)
        {
            table[index] = entry;
        }
    }
}

bool DecodeSymbols(uint8_t* out, size_t count, const uint16_t* table, unsigned maxLength,
                   SlickImpl::BitReader* reader)
{
    // As many symbols as fit in 56 bits even if each takes maxLength, so that one refill serves
    // them all: 7 at length 8, 5 at length 10.
    const size_t perRefill = 56 / maxLength;
    size_t i = 0;
    while (count - i >= perRefill)
    {
        reader->Refill();
        for (size_t k = 0; k < perRefill; ++k)
        {
            const uint16_t entry = table[reader->Peek(maxLength)];
            // Length 0 means that no code leads here; going on would skip no bits and repeat the
            // same lookup.
            if ((entry & 0xFF) == 0)
            {
                return false;
            }
            out[i++] = static_cast<uint8_t>(entry >> 8);
            reader->Skip(entry & 0xFF);
        }
    }
    reader->Refill();
    while (i < count)
    {
        const uint16_t entry = table[reader->Peek(maxLength)];
        if ((entry & 0xFF) == 0)
        {
            return false;
        }
        out[i++] = static_cast<uint8_t>(entry >> 8);
        reader->Skip(entry & 0xFF);
    }
    return true;
}
} // namespace

// Answers the position after the coded form, or null for corrupt input. The caller has to know
// outputLength, and out may be partly or fully written when null comes back.
const uint8_t* dehuff(uint8_t* out, const uint8_t* in, const uint8_t* end, size_t outputLength)
{
    if (end - in < static_cast<ptrdiff_t>(MaskBytes))
    {
        return nullptr;
    }
    uint32_t mask = 0;
    for (size_t i = 0; i < MaskBytes; ++i)
    {
        mask |= static_cast<uint32_t>(in[i]) << (8 * i);
    }
    in += MaskBytes;
    if (mask == 0)
    {
        if (in >= end)
        {
            return nullptr;
        }
        std::memset(out, *in, outputLength);
        return in + 1;
    }
    CodeLengths lengths{};
    unsigned maxLength = 0;
    Codes codes{};
    in = ReadTable(in, end, mask, &lengths, &maxLength);
    // Every symbol takes at least one bit of what is left.
    if (in == nullptr || !canonic(lengths, maxLength, &codes) ||
        outputLength > 8 * static_cast<uint64_t>(end - in))
    {
        return nullptr;
    }
    // Small tables (two bytes per entry plus 16, up to 1,022 bytes) on the
    // stack, larger ones on the heap.
    std::array<uint16_t, 256> small;
    std::vector<uint16_t> large;
    uint16_t* table = small.data();
    if (maxLength > 8)
    {
        large.resize(size_t{1} << maxLength);
        table = large.data();
    }
    FillLookup(lengths, codes, maxLength, table);
    SlickImpl::BitReader reader(in, end);
    // The lookups do not test for the end of the input; a stream that ran out is noticed only
    // through WithinInput, after the symbols are written.
    if (!DecodeSymbols(out, outputLength, table, maxLength, &reader) || !reader.WithinInput())
    {
        TAVRO_TRACE(1, "Huffman stream of %ld bytes does not hold %lu symbols", static_cast<long>(end - in),
                    static_cast<unsigned long>(outputLength));
        return nullptr;
    }
    return in + SlickImpl::StreamBytes(reader.Consumed());
}

} // namespace Support
} // namespace Tavro
