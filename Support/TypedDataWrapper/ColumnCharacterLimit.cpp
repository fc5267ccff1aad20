/*
 * Decides whether a text holds more characters than its column allows, for a value given whole or
 * in pieces. A CharacterCounter counts UTF-8 by the bytes that start a character, UTF-16 by the
 * units that are not low surrogates, and other encodings by code unit size. It keeps its count and
 * the bytes of a split unit between pieces, so one counter has to receive all pieces of a value in
 * order.
 */
#include "Support/TypedDataWrapper/ColumnCharacterLimit.h"

#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <limits>

namespace Tavro {
namespace Support {

namespace {

bool IsUtf8Continuation(unsigned char in_byte)
{
    return 0x80 == (in_byte & 0xC0);
}

bool IsLowSurrogate(uint16_t in_unit)
{
    return 0xDC00 == (in_unit & 0xFC00);
}

bool IsUtf16(EncodingType in_encoding)
{
    return (ENC_UTF_16LE == in_encoding) || (ENC_UTF_16BE == in_encoding);
}

} // namespace

// Other encodings with several code units per character are not counted, and IsExceededByPiece
// then reports no excess.
bool CharacterCounter::CanCount(EncodingType in_encoding)
{
    return (ENC_UTF_8 == in_encoding) || IsUtf16(in_encoding) ||
           (1 == EncodingInfo::GetMaxCodeUnitsInCodePoint(in_encoding));
}

void CharacterCounter::Add(const void* in_piece, uint64_t in_bytes, uint64_t in_most)
{
    const auto* piece = static_cast<const unsigned char*>(in_piece);
    if (ENC_UTF_8 == m_encoding)
    {
        AddUtf8(piece, in_bytes, in_most);
    }
    else if (IsUtf16(m_encoding))
    {
        AddUtf16(piece, in_bytes, in_most);
    }
    else
    {
        AddFixedWidth(in_bytes);
    }
}

void CharacterCounter::AddUtf8(const unsigned char* in_piece, uint64_t in_bytes, uint64_t in_most)
{
    // Continuation bytes belong to a character that started before them, in
    // this piece or an earlier one.
    for (uint64_t i = 0; (i < in_bytes) && (m_count <= in_most); ++i)
    {
        // Counting stops at in_most + 1: enough to show the excess, but no longer the total.
        m_count += IsUtf8Continuation(in_piece[i]) ? 0 : 1;
    }
}

void CharacterCounter::AddUtf16(const unsigned char* in_piece, uint64_t in_bytes, uint64_t in_most)
{
    uint64_t i = 0;
    // A piece may end inside a unit. Pieces of 3 and 1 bytes still give two units, the second
    // joined from the held byte and the new one; an empty piece leaves the held byte waiting.
    if ((1 == m_heldBytes) && (0 != in_bytes))
    {
        AddUtf16Unit(m_heldByte, in_piece[0]);
        m_heldBytes = 0;
        i = 1;
    }
    for (; (i + 1 < in_bytes) && (m_count <= in_most); i += 2)
    {
        AddUtf16Unit(in_piece[i], in_piece[i + 1]);
    }
    if (i + 1 == in_bytes)
    {
        m_heldByte = in_piece[i];
        m_heldBytes = 1;
    }
}

void CharacterCounter::AddUtf16Unit(unsigned char in_first, unsigned char in_second)
{
    const uint16_t unit = (ENC_UTF_16BE == m_encoding) ? static_cast<uint16_t>((in_first << 8) | in_second)
                                                       : static_cast<uint16_t>(in_first | (in_second << 8));
    // The low half of a surrogate pair is no character of its own.
    m_count += IsLowSurrogate(unit) ? 0 : 1;
}

void CharacterCounter::AddFixedWidth(uint64_t in_bytes)
{
    const uint64_t unit = EncodingInfo::GetNumBytesInCodeUnit(m_encoding);
    const uint64_t bytes = m_heldBytes + in_bytes;
    // With 4-byte units, pieces of 6 and 2 bytes count 1 and hold 2, then count 4 / 4 = 1 more.
    m_count += bytes / unit;
    m_heldBytes = bytes % unit;
}

uint64_t GetCharacterByteLimit(const SqlTypeMetadata& in_sqlMeta)
{
    const uint64_t characters = in_sqlMeta.GetLengthOrIntervalPrecision();
    const uint64_t bytesPerCharacter = EncodingInfo::GetMaxBytesInCodePoint(in_sqlMeta.GetEncoding());
    // No column is that long; a limit that wrapped would refuse values that fit.
    if (characters > std::numeric_limits<uint64_t>::max() / bytesPerCharacter)
    {
        return std::numeric_limits<uint64_t>::max();
    }
    return characters * bytesPerCharacter;
}

bool ColumnCharacterLimit::IsExceededBy(const void* in_text, uint64_t in_bytes) const
{
    // No character is shorter than one code unit.
    const uint64_t units = in_bytes / EncodingInfo::GetNumBytesInCodeUnit(m_encoding);
    // Settles short texts without reading them: 20 bytes of UTF-16 are 10 units and cannot exceed
    // 10 characters.
    if (units <= m_characters)
    {
        return false;
    }
    CharacterCounter counter(m_encoding);
    return IsExceededByPiece(counter, in_text, in_bytes);
}

bool ColumnCharacterLimit::IsExceededByPiece(CharacterCounter& io_counter, const void* in_piece,
                                             uint64_t in_bytes) const
{
    // A limit of 0 means that no limit is applied.
    if ((0 == m_characters) || (nullptr == in_piece) || !CharacterCounter::CanCount(m_encoding))
    {
        return false;
    }
    io_counter.Add(in_piece, in_bytes, m_characters);
    return io_counter.GetCount() > m_characters;
}

} // namespace Support
} // namespace Tavro
