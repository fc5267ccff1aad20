/*
 * Turns a LIKE pattern into an escape-free copy plus wildcard groups, and supplies the steps that
 * match a value against the nodes built from them. Parsing checks the escape, strips escapes while
 * noting what they protect, finds the remaining wildcards and joins adjacent ones. Matching begins
 * with StartMatch, whose state holds the value, its full and trimmed lengths and an offset.
 * StartsWith, Search and SkipN advance that offset, and EndsWith tells whether a node can finish
 * the value. Offsets count bytes, not characters.
 */
#include "DSI/DSIBinaryLikeHelper.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Support/tavro_wstring.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace DSI {

using Support::EncodingType;

namespace {

bool UnitEquals(const unsigned char* in_unit, const std::string& in_code)
{
    // Reads as many bytes as in_code holds, so the caller must know that a whole code unit is
    // there.
    return 0 == std::memcmp(in_unit, in_code.data(), in_code.size());
}

// The escape string as text, for the message.
Support::tavro_wstring EscapeAsText(const unsigned char* in_escape, uint32_t in_escapeLength,
                                    EncodingType in_encoding)
{
    try
    {
        return Support::tavro_wstring(in_escape, static_cast<int32_t>(in_escapeLength), in_encoding);
    }
    catch (...)
    {
        // Bytes the encoding cannot decode: the message still names the error.
        return Support::tavro_wstring("?");
    }
}

void CheckEscape(const unsigned char* in_escape, uint32_t in_escapeLength, EncodingType in_encoding,
                 const std::string& in_percent, const std::string& in_underscore, uint32_t in_codeUnitSize)
{
    TAVRO_ASSERT(in_escape);
    // The length test has to come first: it keeps the comparisons from reading past an escape
    // shorter than a code unit.
    if ((in_escapeLength != in_codeUnitSize) || UnitEquals(in_escape, in_percent) ||
        UnitEquals(in_escape, in_underscore))
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_ESC_CHAR, Support::DSI_ERROR,
                                      Support::tavro_wstring("InvalidEscapeChar"),
                                      {EscapeAsText(in_escape, in_escapeLength, in_encoding)}));
    }
}

// Copies the pattern without its escapes, code unit by code unit, and notes
// the offsets (in the copy) of the characters the escapes protect. A partial
// code unit at the end of the pattern is kept as literal bytes.
void RemoveEscapeCharsFromString(const unsigned char* in_pattern, uint32_t in_patternLength,
                                 const unsigned char* in_escape, uint32_t in_escapeLength,
                                 const std::string& in_percent, const std::string& in_underscore,
                                 uint32_t in_codeUnitSize, std::string& out_pattern,
                                 std::vector<uint32_t>& out_protected)
{
    out_pattern.reserve(in_patternLength);
    uint32_t offset = 0;
    // offset never passes the end of the pattern, as the units taken in each step are first known
    // to be there; this keeps the unsigned subtraction from wrapping.
    while (in_patternLength - offset >= in_codeUnitSize)
    {
        const unsigned char* unit = in_pattern + offset;
        if ((0 != in_escapeLength) && (0 == std::memcmp(unit, in_escape, in_codeUnitSize)))
        {
            const unsigned char* next = unit + in_codeUnitSize;
            const bool hasNext = (in_patternLength - offset - in_codeUnitSize >= in_codeUnitSize);
            // An escape may stand only before itself, "%" or "_". hasNext is tested first, because
            // at the end of the pattern next points past the last byte.
            if (!hasNext || !((0 == std::memcmp(next, in_escape, in_codeUnitSize)) ||
                              UnitEquals(next, in_percent) || UnitEquals(next, in_underscore)))
            {
                TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_ESC_SQNCE, Support::DSI_ERROR,
                                              Support::tavro_wstring("InvalidEscapeSequence")));
            }
            // Noted before the append, so it is the offset where the protected character lands.
            // With one-byte units and "!" as the escape, "a!%b" becomes "a%b" with offset 1
            // protected.
            out_protected.push_back(static_cast<uint32_t>(out_pattern.size()));
            out_pattern.append(reinterpret_cast<const char*>(next), in_codeUnitSize);
            offset += 2 * in_codeUnitSize;
            continue;
        }
        out_pattern.append(reinterpret_cast<const char*>(unit), in_codeUnitSize);
        offset += in_codeUnitSize;
    }
    out_pattern.append(reinterpret_cast<const char*>(in_pattern + offset), in_patternLength - offset);
}

struct WildCard
{
    uint32_t m_offset;
    LikeWildCardTypes m_type;
};

// The unprotected "%" and "_" of the escape-free pattern, in order.
std::vector<WildCard> FindWildCards(const std::string& in_pattern, const std::vector<uint32_t>& in_protected,
                                    const std::string& in_percent, const std::string& in_underscore,
                                    uint32_t in_codeUnitSize)
{
    std::vector<WildCard> wildCards;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(in_pattern.data());
    // The protected offsets were noted in ascending order, so one iterator moving along with the
    // scan finds them all.
    std::vector<uint32_t>::const_iterator nextProtected = in_protected.begin();
    for (uint32_t offset = 0; in_pattern.size() - offset >= in_codeUnitSize; offset += in_codeUnitSize)
    {
        if ((in_protected.end() != nextProtected) && (*nextProtected == offset))
        {
            ++nextProtected;
            continue;
        }
        if (UnitEquals(bytes + offset, in_percent))
        {
            wildCards.push_back(WildCard{offset, LIKE_WILDCARD_PERCENT});
        }
        else if (UnitEquals(bytes + offset, in_underscore))
        {
            wildCards.push_back(WildCard{offset, LIKE_WILDCARD_UNDERSCORE});
        }
    }
    return wildCards;
}

// Runs of wildcards at adjacent code units become one group: its "_" entry
// (all its "_") before its "%" entry (the run's last offset), whatever their
// order in the run.
void GroupWildCards(const std::vector<WildCard>& in_wildCards, uint32_t in_codeUnitSize,
                    std::vector<LikeWildCardGroup>& out_groups)
{
    size_t first = 0;
    while (first < in_wildCards.size())
    {
        size_t end = first + 1;
        while ((end < in_wildCards.size()) &&
               (in_wildCards[end].m_offset == in_wildCards[end - 1].m_offset + in_codeUnitSize))
        {
            ++end;
        }
        const int32_t start = static_cast<int32_t>(in_wildCards[first].m_offset);
        const int32_t last = static_cast<int32_t>(in_wildCards[end - 1].m_offset);
        // The first wildcard after the run, which is also where the literal behind the run ends.
        const int32_t next =
            (end < in_wildCards.size()) ? static_cast<int32_t>(in_wildCards[end].m_offset) : LIKE_NO_NEXT_WILDCARD;
        const int32_t underscores = static_cast<int32_t>(
            std::count_if(in_wildCards.begin() + static_cast<std::ptrdiff_t>(first),
                          in_wildCards.begin() + static_cast<std::ptrdiff_t>(end),
                          [](const WildCard& in_card) { return LIKE_WILDCARD_UNDERSCORE == in_card.m_type; }));
        // A run holds only "_" and "%", so fewer "_" than entries means at least one "%"; several
        // count as one.
        const bool hasPercent = (static_cast<size_t>(underscores) < end - first);
        if (0 < underscores)
        {
            // Offsets as if the "_" stood first in the run. For "a%__b" with one-byte units the
            // run starts at 1: the "_" entry gets offsets 1 to 2 and count 2, the "%" entry 1 to
            // 3. Either order asks for two or more characters, so the reordering changes no match.
            const int32_t lastUnderscore = start + (underscores - 1) * static_cast<int32_t>(in_codeUnitSize);
            out_groups.push_back(LikeWildCardGroup{LIKE_WILDCARD_UNDERSCORE, start, lastUnderscore,
                                                   hasPercent ? LIKE_PERCENT_FOLLOWS : next, underscores});
        }
        if (hasPercent)
        {
            out_groups.push_back(LikeWildCardGroup{LIKE_WILDCARD_PERCENT, start, last, next, 0});
        }
        first = end;
    }
}

} // namespace

DSIBinaryLikeHelper::DSIBinaryLikeHelper(EncodingType in_encoding, const std::string& in_percent,
                                         const std::string& in_underscore, const std::string& in_blank,
                                         uint32_t in_codeUnitSize)
    : DSIBinaryCollator(in_encoding),
      m_percent(in_percent),
      m_underscore(in_underscore),
      m_blank(in_blank),
      m_codeUnitSize(in_codeUnitSize)
{
    TAVRO_ASSERT(0 < m_codeUnitSize);
    // StartMatch compares m_codeUnitSize bytes of m_blank, so a shorter blank would be read past
    // its end.
    TAVRO_ASSERT(m_blank.size() == m_codeUnitSize);
}

DSIBinaryLikeHelper::~DSIBinaryLikeHelper() = default;

// Encoded through the encoding itself rather than widened from ASCII, so
// that code pages which place these characters elsewhere get them right.
void DSIBinaryLikeHelper::IntializeEncoding(EncodingType in_encoding, std::string& out_percent,
                                            std::string& out_underscore, std::string& out_blank,
                                            uint32_t& out_codeUnitSize)
{
    out_codeUnitSize = Support::EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    out_percent = Support::tavro_wstring("%").GetAsEncodedBytes(in_encoding);
    out_underscore = Support::tavro_wstring("_").GetAsEncodedBytes(in_encoding);
    out_blank = Support::tavro_wstring(" ").GetAsEncodedBytes(in_encoding);
    // Parsing and matching step by code unit, so each of these characters must take exactly one.
    TAVRO_ASSERT(out_percent.size() == out_codeUnitSize);
    TAVRO_ASSERT(out_underscore.size() == out_codeUnitSize);
    TAVRO_ASSERT(out_blank.size() == out_codeUnitSize);
}

void DSIBinaryLikeHelper::ParsePatternAndEscapeStrings(EncodingType in_encoding, const unsigned char* in_pattern,
                                                       uint32_t in_patternLength, const unsigned char* in_escape,
                                                       uint32_t in_escapeLength,
                                                       std::vector<LikeWildCardGroup>& out_groups,
                                                       std::string& out_pattern, const std::string& in_percent,
                                                       const std::string& in_underscore, uint32_t in_codeUnitSize)
{
    TAVRO_ASSERT(in_pattern || (0 == in_patternLength));
    // Length zero means that there is no escape; in_escape is not read then and may be null.
    if (0 != in_escapeLength)
    {
        CheckEscape(in_escape, in_escapeLength, in_encoding, in_percent, in_underscore, in_codeUnitSize);
    }
    // The results are built in locals and swapped in at the end, so an escape error leaves the
    // outputs as they were.
    std::string pattern;
    std::vector<uint32_t> protectedOffsets;
    RemoveEscapeCharsFromString(in_pattern, in_patternLength, in_escape, in_escapeLength, in_percent, in_underscore,
                                in_codeUnitSize, pattern, protectedOffsets);
    std::vector<LikeWildCardGroup> groups;
    GroupWildCards(FindWildCards(pattern, protectedOffsets, in_percent, in_underscore, in_codeUnitSize),
                   in_codeUnitSize, groups);
    out_pattern.swap(pattern);
    out_groups.swap(groups);
}

LikeMatchState DSIBinaryLikeHelper::StartMatch(const void* in_value, uint32_t in_length) const
{
    TAVRO_ASSERT(in_value || (0 == in_length));
    const uint8_t* value = static_cast<const uint8_t*>(in_value);
    uint32_t trimmed = in_length;
    // Only whole code units counted from the start are blanks.
    if (0 == in_length % m_codeUnitSize)
    {
        // Testing trimmed first keeps the read inside a value that is all blanks. With two-byte
        // units, "ab" and two blanks have length 8 and trimmed ends at 4.
        while ((trimmed >= m_codeUnitSize) &&
               (0 == std::memcmp(value + trimmed - m_codeUnitSize, m_blank.data(), m_codeUnitSize)))
        {
            trimmed -= m_codeUnitSize;
        }
    }
    // The full length is kept as well, because blanks in the pattern may still match those at the
    // end of the value.
    return LikeMatchState{value, in_length, trimmed, 0};
}

bool DSIBinaryLikeHelper::LiteralAt(const LikeMatchState& in_state, uint32_t in_offset, const LikeNode& in_node) const
{
    // Ordered so that nothing wraps: the offset is checked before it is subtracted, and the
    // literal is compared with the remaining length instead of being added to the offset.
    if ((in_offset > in_state.m_length) || (in_node.m_literalLength > in_state.m_length - in_offset))
    {
        return false;
    }
    return (0 == in_node.m_literalLength) ||
           (0 == std::memcmp(in_state.m_value + in_offset, in_node.m_literal, in_node.m_literalLength));
}

bool DSIBinaryLikeHelper::RestIsBlank(const LikeMatchState& in_state, uint32_t in_offset) const
{
    // The offset may lie anywhere in the trailing blanks, but a whole number of units must remain.
    // With length 8, trimmed length 4 and two-byte units, offsets 4, 6 and 8 pass, while 2 and 5
    // do not.
    return (in_offset <= in_state.m_length) && (in_offset >= in_state.m_trimmedLength) &&
           (0 == (in_state.m_length - in_offset) % m_codeUnitSize);
}

bool DSIBinaryLikeHelper::StartsWith(LikeMatchState& io_state, const LikeNode& in_node) const
{
    if (!LiteralAt(io_state, io_state.m_offset, in_node))
    {
        return false;
    }
    io_state.m_offset += in_node.m_literalLength;
    return true;
}

bool DSIBinaryLikeHelper::Search(LikeMatchState& io_state, uint32_t in_start, const LikeNode& in_node,
                                 uint32_t& out_found) const
{
    // A start at the end fails even for an empty literal; it is EndsWith that accepts a final "%"
    // there.
    if (in_start >= io_state.m_length)
    {
        return false;
    }
    if (0 == in_node.m_literalLength)
    {
        out_found = in_start;
        io_state.m_offset = in_start;
        return true;
    }
    const uint8_t first = in_node.m_literal[0];
    uint32_t candidate = in_start;
    // Runs while the literal still fits after candidate. The memchr window covers just the
    // positions where it fits, so it is at least one byte long.
    while (in_node.m_literalLength <= io_state.m_length - candidate)
    {
        const void* hit = std::memchr(io_state.m_value + candidate, first,
                                      io_state.m_length - candidate - in_node.m_literalLength + 1);
        if (!hit)
        {
            return false;
        }
        const uint32_t offset = static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - io_state.m_value);
        // A hit inside a code unit is a chance match of one byte. With two-byte units, a hit at 3
        // has misalignment 1 and the search goes on at 4; a hit at 4 whose literal differs goes on
        // at 6.
        const uint32_t misalignment = offset % m_codeUnitSize;
        if ((0 == misalignment) && LiteralAt(io_state, offset, in_node))
        {
            // The start of the hit is reported and the state moves behind it; a new search from a
            // start after out_found gives a later occurrence.
            out_found = offset;
            io_state.m_offset = offset + in_node.m_literalLength;
            return true;
        }
        // The next code-unit boundary after the hit.
        candidate = offset + m_codeUnitSize - misalignment;
        // When the value ends in a partial unit, the next boundary can lie beyond it, and the
        // subtraction in the loop condition would wrap.
        if (candidate > io_state.m_length)
        {
            return false;
        }
    }
    return false;
}

bool DSIBinaryLikeHelper::SkipN(LikeMatchState& io_state, uint32_t in_count) const
{
    // UTF-8 characters vary in length and have to be walked; in other encodings each "_" takes one
    // code unit, so the new offset can be computed.
    if (Support::ENC_UTF_8 == GetEncoding())
    {
        return SkipCharacters(io_state, in_count);
    }
    // In 64 bits, because the count times the unit size may not fit in 32. From offset 2, three
    // two-byte units end at 8.
    const uint64_t end = uint64_t(io_state.m_offset) + uint64_t(in_count) * m_codeUnitSize;
    if (end > io_state.m_length)
    {
        return false;
    }
    io_state.m_offset = static_cast<uint32_t>(end);
    return true;
}

// "_" stands for one character: in UTF-8 a lead byte and the continuation
// bytes (10xxxxxx) after it.
bool DSIBinaryLikeHelper::SkipCharacters(LikeMatchState& io_state, uint32_t in_count) const
{
    // A copy is moved, so the state stays untouched when the value runs out of characters.
    uint32_t offset = io_state.m_offset;
    for (uint32_t skipped = 0; skipped < in_count; ++skipped)
    {
        if (offset >= io_state.m_length)
        {
            return false;
        }
        // The first byte is taken whatever it is, then its continuation bytes: for the bytes C3 A9
        // one step moves two bytes.
        ++offset;
        while ((offset < io_state.m_length) && (0x80 == (io_state.m_value[offset] & 0xC0)))
        {
            ++offset;
        }
    }
    io_state.m_offset = offset;
    return true;
}

bool DSIBinaryLikeHelper::EndsWith(const LikeMatchState& in_state, const LikeNode& in_node) const
{
    switch (in_node.m_kind)
    {
        case LIKE_NODE_ANCHORED:
            return LiteralAt(in_state, in_state.m_offset, in_node) &&
                   RestIsBlank(in_state, in_state.m_offset + in_node.m_literalLength);
        case LIKE_NODE_SKIP:
        {
            LikeMatchState state = in_state;
            return SkipN(state, in_node.m_skipCount) && RestIsBlank(state, state.m_offset);
        }
        case LIKE_NODE_SEARCH:
        {
            if (0 == in_node.m_literalLength)
            {
                // A "%" at the end of the pattern takes whatever is left, even nothing.
                return true;
            }
            // Some occurrence at or after the offset must end where only
            // blanks follow: only the last few starting points can.
            if ((in_state.m_offset > in_state.m_length) ||
                (in_node.m_literalLength > in_state.m_length - in_state.m_offset))
            {
                return false;
            }
            const uint32_t latest = in_state.m_length - in_node.m_literalLength;
            uint32_t earliest = in_state.m_offset;
            // The literal must reach the trimmed length, or non-blank text would be left over. For
            // the value "xab  " (length 5, trimmed 3) and the literal "ab", starts 3, 2 and 1 are
            // tried, and 1 succeeds.
            if (in_state.m_trimmedLength > in_node.m_literalLength)
            {
                earliest = std::max(earliest, in_state.m_trimmedLength - in_node.m_literalLength);
            }
            // The test comes before the decrement, so earliest itself is tried and the loop also
            // ends when earliest is 0. The literal is not empty here, so latest + 1 cannot
            // overflow.
            for (uint32_t start = latest + 1; start-- > earliest;)
            {
                if ((0 == start % m_codeUnitSize) && LiteralAt(in_state, start, in_node) &&
                    RestIsBlank(in_state, start + in_node.m_literalLength))
                {
                    return true;
                }
            }
            return false;
        }
    }
    TAVRO_ABORT_INVALID_ENUM(in_node.m_kind);
}

} // namespace DSI
} // namespace Tavro
