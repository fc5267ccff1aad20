// AND and OR chains of any length: built flat while parsing, balanced once
// the statement is whole. Every later pass over a tree recurses, so a chain
// of a few thousand comparisons (as reporting tools write them) must not be
// as deep as it is long; a balanced tree of n terms is log2(n) levels deep.
#include "SQLEngine/Parser/PSParseTreeBuilder.h"

#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNode.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

bool IsChainOf(PSParseNode* in_node, PSNonTerminalType in_kind)
{
    return (nullptr != in_node) && (PS_DT_PARENT == in_node->GetDataType()) &&
           (in_kind == in_node->GetNonTerminalType());
}

bool IsLongChain(PSParseNode* in_node)
{
    return (IsChainOf(in_node, PS_NT_AND) || IsChainOf(in_node, PS_NT_OR)) && (in_node->GetChildCount() > 2);
}

// A node of a walk without recursion, and the next child to visit.
using WalkStep = std::pair<PSParseNode*, size_t>;

} // namespace

PSParseNode* PSAbstractParseTreeBuilder::ExtendBooleanChain(PSNonTerminalType in_kind, PSParseNode* in_chain,
                                                            PSParseNode* in_term)
{
    if (IsChainOf(in_chain, in_kind))
    {
        m_hasLongChain = true;
        return in_chain->AddChild(in_term);
    }
    return BuildNonTerminalNodeAndAdd(in_kind, in_chain, in_term);
}

PSParseNode* PSAbstractParseTreeBuilder::BalancedChain(PSParseNode* in_chain)
{
    const PSNonTerminalType kind = in_chain->GetNonTerminalType();
    const size_t terms = in_chain->GetChildCount();
    if (terms <= LONGEST_UNBALANCED_CHAIN)
    {
        // Nested to the left, as the grammar's own recursion nests it.
        PSParseNode* nested = in_chain->GetChild(0);
        for (size_t index = 1; (nullptr != nested) && (index < terms); ++index)
        {
            nested = BuildNonTerminalNodeAndAdd(kind, nested, in_chain->GetChild(index));
        }
        return nested;
    }
    std::vector<PSParseNode*> level;
    level.reserve(terms);
    for (size_t index = 0; index < terms; ++index)
    {
        level.push_back(in_chain->GetChild(index));
    }
    // Neighbours pair up level by level; an odd last term moves up alone.
    while (level.size() > 1)
    {
        std::vector<PSParseNode*> above;
        above.reserve((level.size() + 1) / 2);
        for (size_t index = 0; index + 1 < level.size(); index += 2)
        {
            PSParseNode* pair = BuildNonTerminalNodeAndAdd(kind, level[index], level[index + 1]);
            if (nullptr == pair)
            {
                return nullptr;
            }
            above.push_back(pair);
        }
        if (0 != (level.size() % 2))
        {
            above.push_back(level.back());
        }
        level.swap(above);
    }
    return level.front();
}

bool PSAbstractParseTreeBuilder::BalanceBooleanChains(PSParseNode* io_root)
{
    if ((nullptr == io_root) || !m_hasLongChain)
    {
        return true;
    }
    // After its children: a chain's terms are balanced before the chain.
    std::vector<WalkStep> path{{io_root, 0}};
    while (!path.empty())
    {
        WalkStep& step = path.back();
        PSParseNode* node = step.first;
        if (step.second < node->GetChildCount())
        {
            PSParseNode* child = node->GetChild(step.second++);
            if ((nullptr != child) && (0 != child->GetChildCount()))
            {
                path.emplace_back(child, 0);
            }
            continue;
        }
        path.pop_back();
        for (size_t index = 0; index < node->GetChildCount(); ++index)
        {
            PSParseNode* child = node->GetChild(index);
            if (IsLongChain(child))
            {
                PSParseNode* balanced = BalancedChain(child);
                if (nullptr == balanced)
                {
                    return false;
                }
                node->SetChild(index, balanced);
            }
        }
    }
    return true;
}

size_t PSAbstractParseTreeBuilder::GetTreeHeight(PSParseNode* in_root)
{
    if (nullptr == in_root)
    {
        return 0;
    }
    size_t height = 1;
    std::vector<WalkStep> path{{in_root, 0}};
    while (!path.empty())
    {
        WalkStep& step = path.back();
        if (step.second >= step.first->GetChildCount())
        {
            path.pop_back();
            continue;
        }
        PSParseNode* child = step.first->GetChild(step.second++);
        // A leaf is a level of its own.
        height = std::max(height, path.size() + 1);
        if ((nullptr != child) && (0 != child->GetChildCount()))
        {
            path.emplace_back(child, 0);
        }
    }
    return height;
}

} // namespace SQLEngine
} // namespace Tavro
