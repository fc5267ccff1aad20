#pragma once

#include "SQLEngine/AETree/AEOperandHolders.h"

#include <cstddef>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// A node with a list of elements of any length, each held by one reference
// and attached to the list.
template <class KindBase, class Element>
class AENodeListT : public KindBase
{
public:
    static constexpr const char* SOURCE_PATH = "../../../Include/SQLEngine/AETree/AENodeListT";

    ~AENodeListT() override
    {
        while (!m_nodes.empty())
        {
            AEOperandHolders::Release(m_nodes.back(), this);
            m_nodes.pop_back();
        }
    }

    size_t GetChildCount() const override { return m_nodes.size(); }
    Element* GetChild(size_t in_index) override { return At(in_index); }
    const Element* GetChild(size_t in_index) const override { return At(in_index); }

    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override
    {
        for (const Support::SharedPtr<Element>& node : m_nodes)
        {
            out_dependencies.push_back(node.Get());
        }
    }

    // Room for this many elements, so that a wide list grows once.
    void Reserve(size_t in_count) { m_nodes.reserve(in_count); }

    // Answers the new element's index.
    size_t AddNode(Support::SharedPtr<Element> in_node)
    {
        if (in_node.IsNull())
        {
            SETHROW_INVALID_ARG_IN(SOURCE_PATH);
        }
        in_node->SetParent(this);
        m_nodes.push_back(std::move(in_node));
        return m_nodes.size() - 1;
    }

    // Answers the element replaced, whose parent link is left as it was.
    Support::SharedPtr<Element> ReplaceNode(size_t in_index, Support::SharedPtr<Element> in_node)
    {
        if (in_node.IsNull() || (in_index >= m_nodes.size()))
        {
            SETHROW_INVALID_ARG_IN(SOURCE_PATH);
        }
        in_node->SetParent(this);
        Support::SharedPtr<Element> former = std::move(m_nodes[in_index]);
        m_nodes[in_index] = std::move(in_node);
        return former;
    }

    // The first index in [in_startPos, in_endPos) whose element is equivalent
    // to in_node.
    bool FindNode(const AENode* in_node, size_t in_startPos, size_t in_endPos, size_t& out_index) const
    {
        TAVRO_ASSERT(in_node);
        TAVRO_ASSERT(in_endPos <= m_nodes.size());
        for (size_t index = in_startPos; index < in_endPos; ++index)
        {
            if (m_nodes[index]->IsEquivalent(in_node))
            {
                out_index = index;
                return true;
            }
        }
        return false;
    }

protected:
    AENodeListT() = default;

    AENodeListT(const AENodeListT& in_other) : KindBase(in_other)
    {
        m_nodes.reserve(in_other.m_nodes.size());
        for (const Support::SharedPtr<Element>& node : in_other.m_nodes)
        {
            m_nodes.push_back(AEOperandHolders::CloneInto(node));
            m_nodes.back()->SetParent(this);
        }
    }

    AENodeListT& operator=(const AENodeListT&) = delete;

private:
    Element* At(size_t in_index) const
    {
        if (in_index >= m_nodes.size())
        {
            SETHROW_INVALID_ARG_IN(SOURCE_PATH);
        }
        return m_nodes[in_index].Get();
    }

    std::vector<Support::SharedPtr<Element>> m_nodes;
};

} // namespace SQLEngine
} // namespace Tavro
