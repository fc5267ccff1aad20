// A check of an algebraic tree's links, for tests that rewrite trees: every
// child names its holder as parent, and no node is reached twice (which
// would mean two holders, or a cycle).
#pragma once

#include "SQLEngine/AETree/AENode.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace TreeConsistency {

// "" for a consistent tree, else what is wrong, one line per fault.
inline std::string TreeFaults(Tavro::SQLEngine::AENode* in_root)
{
    using Tavro::SQLEngine::AENode;
    std::string faults;
    if (nullptr == in_root)
    {
        return "null root\n";
    }
    std::set<const AENode*> seen;
    // Walked with a stack of its own, not with the tree walker the code
    // under test uses.
    std::vector<AENode*> pending{in_root};
    while (!pending.empty())
    {
        AENode* node = pending.back();
        pending.pop_back();
        if (!seen.insert(node).second)
        {
            faults += "reached twice: " + node->GetLogString().GetAsUTF8() + "\n";
            continue;
        }
        for (size_t index = node->GetChildCount(); index-- > 0;)
        {
            AENode* child = node->GetChild(index);
            if (nullptr == child)
            {
                faults += "empty child " + std::to_string(index) + " of " + node->GetLogString().GetAsUTF8() + "\n";
                continue;
            }
            if (child->GetParent() != node)
            {
                faults += "wrong parent of " + child->GetLogString().GetAsUTF8() + " under " +
                          node->GetLogString().GetAsUTF8() + "\n";
            }
            pending.push_back(child);
        }
    }
    return faults;
}

} // namespace TreeConsistency
