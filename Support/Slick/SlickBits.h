// Bit streams of the column compressor: filled from the least significant bit
// of each byte. The writer keeps a 64-bit accumulator and stores whole words;
// the reader refills 64 bits at a time while eight bytes remain before its end
// and byte by byte after that, reading zeros past the end so that a caller can
// decode first and check the bits it used afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the bit streams store words little-endian");

namespace Tavro
{
namespace Support
{
namespace SlickImpl
{
inline uint64_t Load64(const uint8_t* in)
{
    uint64_t word;
    std::memcpy(&word, in, sizeof word);
    return word;
}

inline void Store64(uint8_t* out, uint64_t word)
{
    std::memcpy(out, &word, sizeof word);
}

inline unsigned BitLength(uint64_t value)
{
    return value == 0 ? 0u : 64u - static_cast<unsigned>(__builtin_clzll(value));
}

// Bytes a stream of that many bits takes.
inline uint64_t StreamBytes(uint64_t bits)
{
    return (bits + 7) / 8;
}

class BitWriter
{
public:
    explicit BitWriter(uint8_t* out) : m_out(out) {}

    // value holds no bits at or above bits; bits <= 64.
    void Put(uint64_t value, unsigned bits)
    {
        m_acc |= value << m_fill;
        if (m_fill + bits >= 64)
        {
            Store64(m_out, m_acc);
            m_out += 8;
            const unsigned stored = 64 - m_fill;
            m_acc = stored < 64 ? value >> stored : 0;
            m_fill = m_fill + bits - 64;
        }
        else
        {
            m_fill += bits;
        }
    }

    // Writes the partial last bytes and answers the position after the stream.
    uint8_t* Finish()
    {
        const unsigned bytes = (m_fill + 7) / 8;
        for (unsigned i = 0; i < bytes; ++i)
        {
            *m_out++ = static_cast<uint8_t>(m_acc >> (8 * i));
        }
        m_acc = 0;
        m_fill = 0;
        return m_out;
    }

private:
    uint8_t* m_out;
    uint64_t m_acc = 0;
    unsigned m_fill = 0;
};

class BitReader
{
public:
    BitReader(const uint8_t* in, const uint8_t* end) : m_start(in), m_pos(in), m_end(end) {}

    // Makes at least 56 bits available (zeros past the end).
    void Refill()
    {
        if (m_end - m_pos >= 8)
        {
            m_acc |= Load64(m_pos) << m_fill;
            m_pos += (63 - m_fill) >> 3;
            m_fill |= 56;
            return;
        }
        while (m_fill <= 56)
        {
            if (m_pos < m_end)
            {
                m_acc |= static_cast<uint64_t>(*m_pos) << m_fill;
                ++m_pos;
            }
            else
            {
                m_padded += 8;
            }
            m_fill += 8;
        }
    }

    // The next bits (at most 56, after a Refill) without consuming them.
    uint64_t Peek(unsigned bits) const
    {
        return m_acc & ((uint64_t{1} << bits) - 1);
    }

    void Skip(unsigned bits)
    {
        m_acc >>= bits;
        m_fill -= bits;
    }

    unsigned Available() const
    {
        return m_fill;
    }

    // Reads up to 64 bits.
    uint64_t Get(unsigned bits)
    {
        if (bits > 32)
        {
            const uint64_t low = Get(32);
            return low | (Get(bits - 32) << 32);
        }
        if (m_fill < bits)
        {
            Refill();
        }
        const uint64_t value = Peek(bits);
        Skip(bits);
        return value;
    }

    // Bits consumed so far, counting zeros read past the end.
    uint64_t Consumed() const
    {
        const uint64_t loaded = 8 * static_cast<uint64_t>(m_pos - m_start) + m_padded;
        return loaded - m_fill;
    }

    // Whether every consumed bit came from the input.
    bool WithinInput() const
    {
        return Consumed() <= 8 * static_cast<uint64_t>(m_end - m_start);
    }

private:
    const uint8_t* m_start;
    const uint8_t* m_pos;
    const uint8_t* m_end;
    uint64_t m_acc = 0;
    unsigned m_fill = 0;
    uint64_t m_padded = 0;
};
} // namespace SlickImpl
} // namespace Support
} // namespace Tavro
