/*
 * Turns the escape-free pattern and its wildcard groups into the list of nodes that a value is
 * matched against. The constructor moves the pattern into m_pattern before it builds the nodes,
 * because their literals point into that string; it must not change while the nodes are in use.
 * The list ends up with at least one node, even for an empty pattern.
 */
#include "DSI/DSIBinaryLikeMatcher.h"

#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

DSIBinaryLikeMatcher::DSIBinaryLikeMatcher(Support::EncodingType in_encoding, std::string in_pattern,
                                           const std::vector<LikeWildCardGroup>& in_groups,
                                           const std::string& in_percent, const std::string& in_underscore,
                                           const std::string& in_blank, uint32_t in_codeUnitSize)
    : DSIBinaryLikeHelper(in_encoding, in_percent, in_underscore, in_blank, in_codeUnitSize),
      m_pattern(std::move(in_pattern))
{
    InitializeLikeNodeTree(in_groups);
}

DSIBinaryLikeMatcher::~DSIBinaryLikeMatcher() = default;

void DSIBinaryLikeMatcher::AddNode(LikeNodeKind in_kind, uint32_t in_literalStart, uint32_t in_literalEnd,
                                   uint32_t in_skipCount, int32_t in_backtrackIndex)
{
    TAVRO_ASSERT(in_literalStart <= in_literalEnd && in_literalEnd <= m_pattern.size());
    const uint32_t length = in_literalEnd - in_literalStart;
    const uint8_t* literal =
        (0 == length) ? nullptr : reinterpret_cast<const uint8_t*>(m_pattern.data()) + in_literalStart;
    m_nodes.push_back(LikeNode{in_kind, literal, length, in_skipCount, in_backtrackIndex});
}

// The text between wildcard runs becomes literals: anchored after the start
// of the pattern and after "_", searched for after "%". A failing anchored
// literal or skip goes back to the search before it.
void DSIBinaryLikeMatcher::InitializeLikeNodeTree(const std::vector<LikeWildCardGroup>& in_groups)
{
    const uint32_t patternLength = static_cast<uint32_t>(m_pattern.size());
    if (in_groups.empty())
    {
        AddNode(LIKE_NODE_ANCHORED, 0, patternLength, 0, -1);
        return;
    }
    if (0 < in_groups.front().m_start)
    {
        AddNode(LIKE_NODE_ANCHORED, 0, static_cast<uint32_t>(in_groups.front().m_start), 0, -1);
    }
    // Index of the latest search node, or -1 before the first. "a%b_c" gives node 0 anchored "a"
    // and node 1 search "b", both with -1, then a skip of 1 and anchored "c", both going back to
    // node 1.
    int32_t lastSearch = -1;
    for (const LikeWildCardGroup& group : in_groups)
    {
        // A negative m_next is a marker and not an offset; the literal end is then the end of the
        // pattern.
        const uint32_t literalEnd = (0 <= group.m_next) ? static_cast<uint32_t>(group.m_next) : patternLength;
        if (LIKE_WILDCARD_UNDERSCORE == group.m_type)
        {
            const uint32_t count = static_cast<uint32_t>(group.m_underscoreCount);
            AddNode(LIKE_NODE_SKIP, 0, 0, count, lastSearch);
            const uint32_t literalStart = static_cast<uint32_t>(group.m_start) + count * GetCodeUnitSize();
            // If a "%" follows in the same run, the text behind the run belongs to its search
            // node. A "_" at the end of the pattern has no literal after it.
            if ((LIKE_PERCENT_FOLLOWS != group.m_next) && (literalStart < literalEnd))
            {
                AddNode(LIKE_NODE_ANCHORED, literalStart, literalEnd, 0, lastSearch);
            }
            continue;
        }
        const uint32_t literalStart = static_cast<uint32_t>(group.m_last) + GetCodeUnitSize();
        // Taken before the node is added, so it is that node's index. The search itself gets -1: a
        // literal not found from one start is not found from a later one either.
        lastSearch = static_cast<int32_t>(m_nodes.size());
        AddNode(LIKE_NODE_SEARCH, literalStart, literalEnd, 0, -1);
    }
}

} // namespace DSI
} // namespace Tavro
