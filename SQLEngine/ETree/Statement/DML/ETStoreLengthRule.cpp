/*
 * Enforces a declared character length on values that arrive in pieces. The character count
 * carries over from piece to piece; beyond the length, blanks are cut and anything else is refused
 * as truncation.
 */
#include "SQLEngine/ETree/Statement/DML/ETStoreLengthRule.h"

#include "SQLEngine/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <cstring>

namespace Tavro {
namespace SQLEngine {

ETStoreLengthRule::ETStoreLengthRule(Support::EncodingType in_encoding, uint64_t in_length)
    : m_isUtf8(Support::ENC_UTF_8 == in_encoding),
      m_unitSize(Support::EncodingInfo::GetNumBytesInCodeUnit(in_encoding)),
      m_length(in_length),
      m_blank(Support::tavro_wstring(" ").GetAsEncodedBytes(in_encoding))
{
}

bool ETStoreLengthRule::AppliesTo(const Support::SqlTypeMetadata& in_type)
{
    return in_type.IsAnyCharacterType() && !in_type.IsLOBType() && (0 < in_type.GetLengthOrIntervalPrecision());
}

bool ETStoreLengthRule::StartsCharacter(const uint8_t* in_bytes, uint64_t in_offset) const
{
    // UTF-8 continuation bytes have the form 10xxxxxx and do not count, so the two bytes C3 A9
    // make one character. In other encodings each code unit counts.
    return m_isUtf8 ? (0x80 != (in_bytes[in_offset] & 0xC0)) : true;
}

void ETStoreLengthRule::CheckPiece(Support::SqlData& io_piece)
{
    if (io_piece.IsNull())
    {
        return;
    }
    const uint8_t* const bytes = static_cast<const uint8_t*>(io_piece.GetBuffer());
    const uint64_t size = io_piece.GetLength();
    const uint64_t step = m_isUtf8 ? 1 : m_unitSize;
    uint64_t offset = 0;
    for (; offset < size; offset += step)
    {
        if (StartsCharacter(bytes, offset))
        {
            // Tested before counting, so offset stops at the first character beyond the length.
            // With length 3, "abc  " stops at 3 and is cut to 3 bytes in UTF-8, while "abcd"
            // throws.
            if (m_characters == m_length)
            {
                break;
            }
            ++m_characters;
        }
    }
    if (offset >= size)
    {
        return;
    }
    // The rest lies beyond the length: blanks only, which are cut.
    for (uint64_t blank = offset; blank < size; blank += m_blank.size())
    {
        if ((size - blank < m_blank.size()) || (0 != std::memcmp(bytes + blank, m_blank.data(), m_blank.size())))
        {
            SETHROW(SE_ERR_RIGHT_DATA_TRUNCATION);
        }
    }
    io_piece.SetLength(static_cast<uint32_t>(offset));
}

} // namespace SQLEngine
} // namespace Tavro
