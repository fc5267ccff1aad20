#pragma once

#include "SQLEngine/AEBuilder/AEParseTreeVisitor.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEStackGuard.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

// Whether the node is the null parse node, which stands for an optional part
// left out; the node itself must not be a null pointer.
inline bool IsNull(PSParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    return PS_DT_NULL == in_node->GetDataType();
}

// The node's text, unless it is the null parse node (the string is then left
// as it was).
inline void GetIdentifier(PSParseNode* in_node, Support::tavro_wstring& io_identifier)
{
    if (!IsNull(in_node))
    {
        io_identifier = in_node->ToString();
    }
}

namespace AEBuilderHolders {

// A sole-owner builder gives its node away.
template <class T>
Support::AutoPtr<T> Hand(Support::AutoPtr<T>& io_node)
{
    return std::move(io_node);
}

// A shared-holder builder keeps its reference until the next build.
template <class T>
Support::SharedPtr<T> Hand(Support::SharedPtr<T>& io_node)
{
    return io_node;
}

} // namespace AEBuilderHolders

// Base of the tree builders: a short-lived parse-tree visitor whose Build
// turns one parse node into one node of the algebraic tree. The visit of the
// node's class stores the node in m_nodePtr, or raises.
template <class Node, class Holder = Support::AutoPtr<Node>>
class AEBuilderBaseT : public AEParseTreeVisitor
{
public:
    AEBuilderBaseT() = default;
    AEBuilderBaseT(const AEBuilderBaseT&) = delete;
    AEBuilderBaseT& operator=(const AEBuilderBaseT&) = delete;
    virtual ~AEBuilderBaseT() = default;

    // The node built from in_node; a null node raises the invalid-argument
    // error. The node of an earlier call is let go first.
    Holder Build(PSParseNode* in_node)
    {
        if (nullptr == in_node)
        {
            SETHROW_INVALID_ARG_IN("./AEBuilder/AEBuilderBaseT");
        }
        // Every builder recurses through here.
        SEThrowIfStackLow();
        m_nodePtr = Holder();
        in_node->AcceptVisitor(*this);
        TAVRO_ASSERT(!this->m_nodePtr.IsNull());
        return AEBuilderHolders::Hand(m_nodePtr);
    }

protected:
    Holder m_nodePtr;
};

} // namespace SQLEngine
} // namespace Tavro
