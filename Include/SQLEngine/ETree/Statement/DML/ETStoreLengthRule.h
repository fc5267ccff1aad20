// SQL's rule for storing text into a CHAR(n) or VARCHAR(n) column: a value
// of at most n characters is stored as it is; a longer one is stored cut to
// n characters when only blanks are cut, and refused with the
// right-truncation error otherwise. Characters are counted by their lead
// bytes in UTF-8 and by code units in other encodings. The value arrives in
// pieces, each handed over before it is written.
#pragma once

#include "Support/EncodingInfo.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {
class SqlData;
class SqlTypeMetadata;
} // namespace Support
namespace SQLEngine {

class ETStoreLengthRule
{
public:
    // in_length: the column's declared length in characters.
    ETStoreLengthRule(Support::EncodingType in_encoding, uint64_t in_length);

    // Whether the rule applies to a column of the type and declared length:
    // character types but long ones.
    static bool AppliesTo(const Support::SqlTypeMetadata& in_type);

    // Before the first piece of each value.
    void StartValue() { m_characters = 0; }

    // Cuts the piece to what may be stored; raises the right-truncation
    // error when something other than blanks lies beyond the length.
    void CheckPiece(Support::SqlData& io_piece);

private:
    bool StartsCharacter(const uint8_t* in_bytes, uint64_t in_offset) const;

    const bool m_isUtf8;
    const uint32_t m_unitSize;
    const uint64_t m_length;
    const std::string m_blank;
    uint64_t m_characters = 0;
};

} // namespace SQLEngine
} // namespace Tavro
