#pragma once

#include "DSI/DSIBinaryLikeHelper.h"
#include "DSI/DSILikeMatcher.h"

#include <string>
#include <vector>

namespace Tavro {
namespace DSI {

// The LIKE matcher of the binary collation, compiled from an escape-free
// pattern and its wildcard groups (DSIBinaryLikeHelper prepares both).
class DSIBinaryLikeMatcher : public DSILikeMatcher<DSIBinaryLikeMatcher>, public DSIBinaryLikeHelper
{
public:
    DSIBinaryLikeMatcher(Support::EncodingType in_encoding, std::string in_pattern,
                         const std::vector<LikeWildCardGroup>& in_groups, const std::string& in_percent,
                         const std::string& in_underscore, const std::string& in_blank, uint32_t in_codeUnitSize);
    ~DSIBinaryLikeMatcher() override;

private:
    void InitializeLikeNodeTree(const std::vector<LikeWildCardGroup>& in_groups);
    void AddNode(LikeNodeKind in_kind, uint32_t in_literalStart, uint32_t in_literalEnd, uint32_t in_skipCount,
                 int32_t in_backtrackIndex);

    // The nodes' literals point into it.
    const std::string m_pattern;
};

} // namespace DSI
} // namespace Tavro
