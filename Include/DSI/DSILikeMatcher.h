#pragma once

#include "DSI/ILikeMatcher.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {

// A wildcard found in a LIKE pattern.
enum LikeWildCardTypes : int32_t
{
    LIKE_WILDCARD_PERCENT = 0,
    LIKE_WILDCARD_UNDERSCORE = 1,
    // A "%" directly followed by another: the later one stands for both.
    LIKE_WILDCARD_ABSORBED = 3
};

// "m_next" of a wildcard group entry when no wildcard follows.
constexpr int32_t LIKE_NO_NEXT_WILDCARD = -1;
// "m_next" of a "_" entry whose group goes on with a "%".
constexpr int32_t LIKE_PERCENT_FOLLOWS = -2;

// One entry of a run of adjacent wildcards, offsets in bytes of the
// escape-free pattern. A run yields at most one "_" entry (all its "_", since
// "%_" matches what "_%" matches) followed by at most one "%" entry.
struct LikeWildCardGroup
{
    LikeWildCardTypes m_type;
    // The run's first wildcard.
    int32_t m_start;
    // The last "_" of a "_" entry; the run's last wildcard (the effective "%")
    // of a "%" entry.
    int32_t m_last;
    // The next run's first wildcard, LIKE_NO_NEXT_WILDCARD or
    // LIKE_PERCENT_FOLLOWS.
    int32_t m_next;
    // The number of "_" of a "_" entry; 0 for a "%" entry.
    int32_t m_underscoreCount;
};

enum LikeNodeKind : int32_t
{
    // The literal must stand right at the current offset.
    LIKE_NODE_ANCHORED = 0,
    // The literal is looked for at or after the current offset ("%").
    LIKE_NODE_SEARCH = 1,
    // A number of code units is passed over ("_").
    LIKE_NODE_SKIP = 2
};

// One step of a compiled pattern.
struct LikeNode
{
    LikeNodeKind m_kind;
    // Into the matcher's own escape-free pattern; null when empty.
    const uint8_t* m_literal;
    uint32_t m_literalLength;
    // Code units, skip nodes only.
    uint32_t m_skipCount;
    // The search node to resume when this node fails, -1 for none.
    int32_t m_backtrackIndex;
};

// The working state of one match, kept on the stack so that a matcher holds
// nothing mutable.
struct LikeMatchState
{
    const uint8_t* m_value;
    uint32_t m_length;
    // The length without the blank code units at the end of the value.
    uint32_t m_trimmedLength;
    uint32_t m_offset;
};

// The matching loop over a compiled node list. T supplies the primitive steps
// over one value: StartMatch, StartsWith, Search, SkipN, EndsWith and
// GetCodeUnitSize.
template <class T>
class DSILikeMatcher : public ILikeMatcher
{
public:
    bool Match(const void* in_value, uint32_t in_length) const override { return MatchImpl(in_value, in_length); }

protected:
    DSILikeMatcher() = default;
    ~DSILikeMatcher() override = default;

    DSILikeMatcher(const DSILikeMatcher&) = delete;
    DSILikeMatcher& operator=(const DSILikeMatcher&) = delete;

    // Nodes run in order, the last one must also reach the end of the value.
    // When an anchored literal or a skip fails, the most recent search moves
    // to its next occurrence and the nodes after it run again; moving an
    // earlier search could only leave less room, so no other choice needs
    // revisiting, and every offset is tried at most once per node.
    bool MatchImpl(const void* in_value, uint32_t in_length) const
    {
        const T& steps = static_cast<const T&>(*this);
        LikeMatchState state = steps.StartMatch(in_value, in_length);
        const size_t lastIndex = m_nodes.size() - 1;
        bool resuming = false;
        uint32_t resumeOffset = 0;
        size_t index = 0;
        for (;;)
        {
            const LikeNode& node = m_nodes[index];
            const bool isLast = (index == lastIndex);
            if (LIKE_NODE_SEARCH == node.m_kind)
            {
                const uint32_t start = resuming ? resumeOffset : state.m_offset;
                resuming = false;
                if (isLast)
                {
                    state.m_offset = start;
                    return steps.EndsWith(state, node);
                }
                uint32_t found = 0;
                if (!steps.Search(state, start, node, found))
                {
                    return false;
                }
                // A later occurrence starts at least one code unit further.
                resumeOffset = found + steps.GetCodeUnitSize();
                ++index;
                continue;
            }
            const bool passed = isLast ? steps.EndsWith(state, node)
                                       : ((LIKE_NODE_ANCHORED == node.m_kind) ? steps.StartsWith(state, node)
                                                                              : steps.SkipN(state, node.m_skipCount));
            if (passed)
            {
                if (isLast)
                {
                    return true;
                }
                ++index;
                continue;
            }
            if (node.m_backtrackIndex < 0)
            {
                return false;
            }
            index = static_cast<size_t>(node.m_backtrackIndex);
            resuming = true;
        }
    }

    // In pattern order; never empty once built.
    std::vector<LikeNode> m_nodes;
};

} // namespace DSI
} // namespace Tavro
