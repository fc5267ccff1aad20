#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

#include <atomic>
#include <map>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// The texts of the non-terminal kinds, 167 entries each (none for 150 and
// 158): the log names and the SQL texts.
struct PSNonTerminalMaps
{
    std::map<PSNonTerminalType, Support::tavro_wstring> m_typesToStringMap;
    std::map<PSNonTerminalType, Support::tavro_wstring> m_typesToSQLMap;
};

// An inner node of a parse tree: a kind and an ordered list of children,
// which it does not own. Its log string is the kind's log name, its text the
// kind's SQL text.
class PSNonTerminalParseNode : public PSParseNode
{
public:
    // A kind without texts (150, 158, anything outside 0 to 168) raises the
    // invalid-argument error, as does every kind before InitializeMaps.
    explicit PSNonTerminalParseNode(PSNonTerminalType in_type);

    // Copies the kind and texts and appends a clone of every child of the
    // source, in order. When a clone fails, the clones already made are
    // deleted with their subtrees and the failure propagates.
    PSNonTerminalParseNode(const PSNonTerminalParseNode& in_other);

    // Frees the list, not the children.
    ~PSNonTerminalParseNode() override;

    PSDataType GetDataType() const override;
    void AcceptVisitor(IParseTreeVisitor& in_visitor) override;

    // A null child raises the invalid-argument error.
    PSNonTerminalParseNode* AddChild(PSParseNode* in_child) override;

    // Appends every child of the source that is not a PS_DT_NULL node; the
    // source keeps its children, which are now shared. A null source raises
    // the invalid-argument error.
    PSNonTerminalParseNode* AddChildren(PSParseNode* in_source) override;

    size_t GetChildCount() const override;

    // An index not below the count raises the invalid-argument error.
    PSParseNode* GetChild(size_t in_index) override;

    // The old child is not deleted: it stays with the registry that owns it.
    // An index not below the count raises the invalid-argument error.
    void SetChild(size_t in_index, PSParseNode* in_child) override;

    // Closes the gap. An index not below the count raises the list's
    // std::out_of_range, which the tree builders rely on.
    PSParseNode* TakeChild(size_t in_index) override;

    Support::tavro_wstring GetLogString() const override;
    PSNonTerminalType GetNonTerminalType() const override;
    const Support::tavro_wstring& ToString() const override;
    PSNonTerminalParseNode* GetAsNonTerminalParseNode() override;
    Support::AutoPtr<PSParseNode> Clone() const override;

    // The number of levels of the subtree below and including this node, as
    // its children stood when they were added: every pass over a parse tree
    // recurses, so the parser refuses trees deeper than the limit below.
    size_t GetHeight() const { return m_height; }

    // The deepest tree a statement may give.
    static constexpr size_t MAX_TREE_HEIGHT = 1000;

    // Builds both maps unless they exist. The parser calls it before every
    // parse; any other code must have called it once before it makes a
    // non-terminal node. Each map is built whole and then published once: a
    // failure leaves none behind and the next call builds them again, and
    // once they exist a call costs one atomic load.
    static void InitializeMaps()
    {
        if (nullptr == s_maps.load(std::memory_order_acquire))
        {
            BuildAndPublishMaps();
        }
    }

    // The maps, or null before InitializeMaps.
    static const PSNonTerminalMaps* GetMaps() { return s_maps.load(std::memory_order_acquire); }

private:
    static void BuildAndPublishMaps();

    void GrowOver(PSParseNode* in_child);

    // Constant-initialised, so it is null before any static constructor runs.
    static std::atomic<const PSNonTerminalMaps*> s_maps;

    PSNonTerminalType m_type;
    std::vector<PSParseNode*> m_children;
    size_t m_height = 1;
};

} // namespace SQLEngine
} // namespace Tavro
