#include "SQLEngine/Parser/PSNonTerminalParseNode.h"

#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "SQLEngine/Parser/PSParserStrings.h"
#include "SQLEngine/Parser/PSTreeWalker.h"
#include "SQLEngine/SESqlEngineException.h"

#include <algorithm>
#include <iterator>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

struct KindTexts
{
    PSNonTerminalType m_type;
    const tavro_wstring* m_logName;
    const tavro_wstring* m_sqlText;
};

// Addresses of the constants only: the table is complete before any static
// constructor runs.
#define PS_NT_KIND_TEXTS(value, name, logName, sqlText) {name, &name##_STR, &sqlText},
#define PS_NT_NO_KIND_TEXTS(value, name)
constexpr KindTexts KIND_TEXTS[] = {PS_NON_TERMINAL_TYPE_LIST(PS_NT_KIND_TEXTS, PS_NT_NO_KIND_TEXTS)};
#undef PS_NT_NO_KIND_TEXTS
#undef PS_NT_KIND_TEXTS

constexpr bool AreKindsAscendingFrom0To168()
{
    for (size_t i = 1; i < std::size(KIND_TEXTS); ++i)
    {
        if (KIND_TEXTS[i - 1].m_type >= KIND_TEXTS[i].m_type)
        {
            return false;
        }
    }
    return (0 == KIND_TEXTS[0].m_type) && (168 == KIND_TEXTS[std::size(KIND_TEXTS) - 1].m_type);
}

static_assert(167 == std::size(KIND_TEXTS), "every kind but 150 and 158 has a log name and an SQL text");
static_assert(AreKindsAscendingFrom0To168(), "the kinds are listed once each, in numeric order");

// Whether a kind has texts, by its value: a node checks its kind when it is
// made and looks its texts up only when they are asked for, which few are.
struct KindsWithTexts
{
    bool m_hasTexts[169];
};

constexpr KindsWithTexts MakeKindsWithTexts()
{
    KindsWithTexts kinds{};
    for (const KindTexts& kind : KIND_TEXTS)
    {
        kinds.m_hasTexts[kind.m_type] = true;
    }
    return kinds;
}

constexpr KindsWithTexts KINDS_WITH_TEXTS = MakeKindsWithTexts();

// Raises the invalid-argument error as a look-up of the kind's texts would.
void ThrowUnlessKindHasTexts(PSNonTerminalType in_type)
{
    const bool isKnown = (0 <= in_type) && (static_cast<size_t>(in_type) < std::size(KINDS_WITH_TEXTS.m_hasTexts)) &&
                         KINDS_WITH_TEXTS.m_hasTexts[in_type];
    if ((nullptr == PSNonTerminalParseNode::GetMaps()) || !isKnown)
    {
        SETHROW_INVALID_ARG();
    }
}

PSNonTerminalMaps MakeMaps()
{
    PSNonTerminalMaps maps;
    for (const KindTexts& kind : KIND_TEXTS)
    {
        maps.m_typesToStringMap.emplace(kind.m_type, *kind.m_logName);
        maps.m_typesToSQLMap.emplace(kind.m_type, *kind.m_sqlText);
    }
    return maps;
}

using TextMap = std::map<PSNonTerminalType, tavro_wstring>;

constexpr size_t FIRST_CHILDREN_CAPACITY = 4;

const tavro_wstring& LookUpText(TextMap PSNonTerminalMaps::*in_map, PSNonTerminalType in_type)
{
    const PSNonTerminalMaps* maps = PSNonTerminalParseNode::GetMaps();
    if (nullptr == maps)
    {
        SETHROW_INVALID_ARG();
    }
    const TextMap& map = maps->*in_map;
    const TextMap::const_iterator found = map.find(in_type);
    if (map.end() == found)
    {
        SETHROW_INVALID_ARG();
    }
    return found->second;
}

// A cloned subtree is a tree (a node shared in the source is copied once
// under each parent), so each of its nodes is deleted exactly once.
void DeleteClonedSubtree(PSParseNode* in_root)
{
    std::vector<PSParseNode*> nodes;
    for (PSTreeWalker walker(in_root); walker.HasMore();)
    {
        nodes.push_back(walker.GetNext());
    }
    for (PSParseNode* node : nodes)
    {
        delete node;
    }
}

} // namespace

std::atomic<const PSNonTerminalMaps*> PSNonTerminalParseNode::s_maps{nullptr};

void PSNonTerminalParseNode::BuildAndPublishMaps()
{
    // One thread builds the maps while the others wait; when the building
    // raises, nothing is kept and the next call starts again.
    static const PSNonTerminalMaps maps = MakeMaps();
    s_maps.store(&maps, std::memory_order_release);
}

PSNonTerminalParseNode::PSNonTerminalParseNode(PSNonTerminalType in_type)
    : m_type(in_type)
{
    ThrowUnlessKindHasTexts(in_type);
}

PSNonTerminalParseNode::PSNonTerminalParseNode(const PSNonTerminalParseNode& in_other)
    : PSParseNode(in_other),
      m_type(in_other.m_type),
      m_height(in_other.m_height)
{
    m_children.reserve(in_other.m_children.size());
    try
    {
        for (const PSParseNode* child : in_other.m_children)
        {
            AutoPtr<PSParseNode> copy = child->Clone();
            m_children.push_back(copy.Detach());
        }
    }
    catch (...)
    {
        for (PSParseNode* copy : m_children)
        {
            DeleteClonedSubtree(copy);
        }
        throw;
    }
}

PSNonTerminalParseNode::~PSNonTerminalParseNode() = default;

PSDataType PSNonTerminalParseNode::GetDataType() const
{
    return PS_DT_PARENT;
}

void PSNonTerminalParseNode::AcceptVisitor(IParseTreeVisitor& in_visitor)
{
    in_visitor.VisitNonTerminalParseNode(this);
}

PSNonTerminalParseNode* PSNonTerminalParseNode::AddChild(PSParseNode* in_child)
{
    if (nullptr == in_child)
    {
        SETHROW_INVALID_ARG();
    }
    // Most nodes end with two to four children: room for four at once spares
    // the growth through one and two.
    if (0 == m_children.capacity())
    {
        m_children.reserve(FIRST_CHILDREN_CAPACITY);
    }
    m_children.push_back(in_child);
    GrowOver(in_child);
    return this;
}

PSNonTerminalParseNode* PSNonTerminalParseNode::AddChildren(PSParseNode* in_source)
{
    if (nullptr == in_source)
    {
        SETHROW_INVALID_ARG();
    }
    // Room first, so that a failure appends nothing; counted by index, so
    // that a node may take over its own children again.
    const size_t count = in_source->GetChildCount();
    std::vector<PSParseNode*> added;
    added.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        PSParseNode* child = in_source->GetChild(i);
        if (PS_DT_NULL != child->GetDataType())
        {
            added.push_back(child);
        }
    }
    m_children.insert(m_children.end(), added.begin(), added.end());
    for (PSParseNode* child : added)
    {
        GrowOver(child);
    }
    return this;
}

size_t PSNonTerminalParseNode::GetChildCount() const
{
    return m_children.size();
}

PSParseNode* PSNonTerminalParseNode::GetChild(size_t in_index)
{
    if (in_index >= m_children.size())
    {
        SETHROW_INVALID_ARG();
    }
    return m_children[in_index];
}

void PSNonTerminalParseNode::SetChild(size_t in_index, PSParseNode* in_child)
{
    if (in_index >= m_children.size())
    {
        SETHROW_INVALID_ARG();
    }
    m_children[in_index] = in_child;
    GrowOver(in_child);
}

void PSNonTerminalParseNode::GrowOver(PSParseNode* in_child)
{
    // Only grows: a child taken out or replaced by a shallower one leaves
    // the height as it was, which errs on the safe side.
    const bool isParent = in_child && (PS_DT_PARENT == in_child->GetDataType());
    const size_t below = isParent ? in_child->GetAsNonTerminalParseNode()->GetHeight() : 1;
    m_height = std::max(m_height, below + 1);
}

PSParseNode* PSNonTerminalParseNode::TakeChild(size_t in_index)
{
    PSParseNode* child = m_children.at(in_index);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(in_index));
    return child;
}

tavro_wstring PSNonTerminalParseNode::GetLogString() const
{
    return LookUpText(&PSNonTerminalMaps::m_typesToStringMap, m_type);
}

PSNonTerminalType PSNonTerminalParseNode::GetNonTerminalType() const
{
    return m_type;
}

const tavro_wstring& PSNonTerminalParseNode::ToString() const
{
    return LookUpText(&PSNonTerminalMaps::m_typesToSQLMap, m_type);
}

PSNonTerminalParseNode* PSNonTerminalParseNode::GetAsNonTerminalParseNode()
{
    return this;
}

AutoPtr<PSParseNode> PSNonTerminalParseNode::Clone() const
{
    return AutoPtr<PSParseNode>(new PSNonTerminalParseNode(*this));
}

} // namespace SQLEngine
} // namespace Tavro
