#pragma once

#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SharedObject.h"
#include "Support/Tavro.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// A node whose children are shared nodes in the order they were appended.
template <class Base, class Child>
class ETNodeListT : public Base
{
public:
    // The last child is let go first.
    ~ETNodeListT() override
    {
        while (!m_nodes.empty())
        {
            m_nodes.pop_back();
        }
    }

    // The child becomes the last; a null one raises the invalid-argument error.
    void AppendNode(Support::SharedPtr<Child> in_node)
    {
        if (in_node.IsNull())
        {
            SETHROW_INVALID_ARG();
        }
        m_nodes.push_back(std::move(in_node));
    }

    size_t GetChildCount() const override { return m_nodes.size(); }

    // Callers stay below the count (an internal assertion).
    ETNode* GetChild(size_t in_index) override { return GetNode(in_index); }

    Child* GetNode(size_t in_index) const
    {
        TAVRO_ASSERT(in_index < m_nodes.size());
        return m_nodes[in_index].Get();
    }

protected:
    ETNodeListT() = default;

    std::vector<Support::SharedPtr<Child>> m_nodes;
};

} // namespace SQLEngine
} // namespace Tavro
