// The length of a character column counts characters, while its text is held
// as bytes of the column's encoding: the byte capacity allows for the widest
// characters, so text of narrower ones can fit the bytes and still hold more
// characters than the column. Bound parameter values are checked whole; values
// sent in pieces are counted piece by piece.
#pragma once

#include "Support/EncodingInfo.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class SqlTypeMetadata;

/// The most bytes a text value may take in an SQL character type: its length
/// in characters times the most bytes of one code point of its encoding; 0
/// (no limit) for a length of 0. It counts bytes, not characters.
uint64_t GetCharacterByteLimit(const SqlTypeMetadata& in_sqlMeta);

/// Counts the characters of text in one encoding that may arrive in pieces; a
/// character, or even a code unit, may be split between two pieces. Characters
/// are counted in UTF-8, UTF-16 and encodings of one code unit per character.
class CharacterCounter
{
public:
    explicit CharacterCounter(EncodingType in_encoding = ENC_UTF_8) : m_encoding(in_encoding) {}

    /// Whether characters of the encoding can be counted.
    static bool CanCount(EncodingType in_encoding);

    /// Counts the characters that start in the piece, which follows the
    /// pieces counted before. Counting stops once the total passes in_most:
    /// the text is too long by then, and what follows need not be read.
    void Add(const void* in_piece, uint64_t in_bytes, uint64_t in_most = UINT64_MAX);

    uint64_t GetCount() const { return m_count; }

private:
    void AddUtf8(const unsigned char* in_piece, uint64_t in_bytes, uint64_t in_most);
    void AddUtf16(const unsigned char* in_piece, uint64_t in_bytes, uint64_t in_most);
    void AddUtf16Unit(unsigned char in_first, unsigned char in_second);
    void AddFixedWidth(uint64_t in_bytes);

    EncodingType m_encoding;
    uint64_t m_count = 0;
    // The bytes of a code unit the last piece ended inside, and for UTF-16
    // the first of them.
    uint64_t m_heldBytes = 0;
    unsigned char m_heldByte = 0;
};

/// The length of a character column, in characters, checked against text in
/// the column's encoding. Text of the multi-byte encodings whose characters
/// are not counted is held to the byte capacity alone.
class ColumnCharacterLimit
{
public:
    /// No limit.
    ColumnCharacterLimit() = default;

    /// in_characters 0: no limit.
    ColumnCharacterLimit(uint64_t in_characters, EncodingType in_encoding)
        : m_characters(in_characters), m_encoding(in_encoding)
    {
    }

    /// Whether in_bytes bytes of text in the column's encoding hold more
    /// characters than the column.
    bool IsExceededBy(const void* in_text, uint64_t in_bytes) const;

    /// Counts a piece of text in io_counter, made for the column's encoding,
    /// after the pieces it counted already; whether they hold more characters
    /// than the column.
    bool IsExceededByPiece(CharacterCounter& io_counter, const void* in_piece, uint64_t in_bytes) const;

    uint64_t GetCharacters() const { return m_characters; }

private:
    uint64_t m_characters = 0;
    EncodingType m_encoding = ENC_UTF_8;
};

} // namespace Support
} // namespace Tavro
