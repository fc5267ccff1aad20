#pragma once

#include "DSI/DSIBinaryCollator.h"
#include "DSI/DSILikeMatcher.h"
#include "Support/EncodingInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace DSI {

// The byte-wise side of LIKE matching: preparing a pattern in one encoding
// (its wildcards and escapes as code units of that encoding) and the
// primitive steps over encoded values. Literals compare byte for byte, so
// case and accents count; the blank code units at the end of a value are
// ignored. Every offset a step accepts lies on a code-unit boundary, so a
// literal never matches across code units of a wide encoding.
class DSIBinaryLikeHelper : public DSIBinaryCollator
{
public:
    // The wildcards and the blank as one code unit each, and the code-unit
    // size of the encoding.
    static void IntializeEncoding(Support::EncodingType in_encoding, std::string& out_percent,
                                  std::string& out_underscore, std::string& out_blank, uint32_t& out_codeUnitSize);

    // Removes the escapes of the pattern (an empty escape string means none)
    // and groups its wildcards. The escape must be one code unit other than
    // "%" and "_" ("InvalidEscapeChar"); inside the pattern it may only stand
    // before itself, "%" or "_" ("InvalidEscapeSequence").
    static void ParsePatternAndEscapeStrings(Support::EncodingType in_encoding, const unsigned char* in_pattern,
                                             uint32_t in_patternLength, const unsigned char* in_escape,
                                             uint32_t in_escapeLength, std::vector<LikeWildCardGroup>& out_groups,
                                             std::string& out_pattern, const std::string& in_percent,
                                             const std::string& in_underscore, uint32_t in_codeUnitSize);

    uint32_t GetCodeUnitSize() const { return m_codeUnitSize; }

    // The primitive steps, from the offset of the state.
    LikeMatchState StartMatch(const void* in_value, uint32_t in_length) const;
    // The literal right at the offset; the offset moves past it.
    bool StartsWith(LikeMatchState& io_state, const LikeNode& in_node) const;
    // The first occurrence at or after in_start; the offset moves past it.
    bool Search(LikeMatchState& io_state, uint32_t in_start, const LikeNode& in_node, uint32_t& out_found) const;
    // The offset moves over the characters, when the value has them: code
    // units, except in UTF-8, whose characters take one to four bytes.
    bool SkipN(LikeMatchState& io_state, uint32_t in_count) const;
    // The node as the last one: it must also leave nothing but blanks.
    bool EndsWith(const LikeMatchState& in_state, const LikeNode& in_node) const;

protected:
    DSIBinaryLikeHelper(Support::EncodingType in_encoding, const std::string& in_percent,
                        const std::string& in_underscore, const std::string& in_blank, uint32_t in_codeUnitSize);
    ~DSIBinaryLikeHelper() override;

    const std::string& GetPercent() const { return m_percent; }
    const std::string& GetUnderscore() const { return m_underscore; }

private:
    bool SkipCharacters(LikeMatchState& io_state, uint32_t in_count) const;
    bool LiteralAt(const LikeMatchState& in_state, uint32_t in_offset, const LikeNode& in_node) const;
    // Whether only whole blank code units follow the offset.
    bool RestIsBlank(const LikeMatchState& in_state, uint32_t in_offset) const;

    std::string m_percent;
    std::string m_underscore;
    std::string m_blank;
    uint32_t m_codeUnitSize;
};

} // namespace DSI
} // namespace Tavro
