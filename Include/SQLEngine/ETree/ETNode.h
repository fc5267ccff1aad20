#pragma once

#include "SQLEngine/ETree/ETNodeIterator.h"
#include "SQLEngine/ETree/ETNodeType.h"
#include "Support/Tavro.h"
#include "Support/tavro_wstring.h"

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

class ETNodeVisitor;

// The base of every execution-tree node: the operations the walker, the
// visitor and the tree log use. A node has no data of its own.
class ETNode
{
public:
    virtual ~ETNode();

    // Calls the one operation of the visitor named after this node's class;
    // a null visitor is an internal assertion.
    virtual void AcceptVisitor(ETNodeVisitor* in_visitor) = 0;
    virtual ETNodeType GetNodeType() const = 0;
    // Constant time: the walker asks it for every step.
    virtual size_t GetChildCount() const = 0;
    virtual ETNode* GetChild(size_t in_index) = 0;
    // The node's line in the tree log, as a rule its class name.
    virtual Support::tavro_wstring GetLogString() const = 0;
    virtual bool IsRelationalExpr() const;
    virtual bool IsValueExpr() const;

    // An iterator before the first child.
    ETNodeIterator GetChildren();

protected:
    ETNode() = default;
    ETNode(const ETNode&) = default;
    ETNode& operator=(const ETNode&) = default;
};

// The common base of the expression families (boolean, value, relational).
class ETExpr : public ETNode
{
};

} // namespace SQLEngine
} // namespace Tavro

// The operations every concrete node class implements alike: declared in
// the class, defined in its source file (which includes the visitor).
#define ET_DECLARE_NODE_OPERATIONS()                                            \
    void AcceptVisitor(::Tavro::SQLEngine::ETNodeVisitor* in_visitor) override; \
    ::Tavro::SQLEngine::ETNodeType GetNodeType() const override;                \
    ::Tavro::Support::tavro_wstring GetLogString() const override

// The visitor's operation with the node itself, after the null check every
// node makes; the node type; the class name as the log string.
#define ET_DEFINE_NODE_OPERATIONS(cls, nodeType, operation)                \
    void cls::AcceptVisitor(::Tavro::SQLEngine::ETNodeVisitor* in_visitor) \
    {                                                                      \
        TAVRO_ASSERT(in_visitor);                                          \
        in_visitor->operation(this);                                       \
    }                                                                      \
    ::Tavro::SQLEngine::ETNodeType cls::GetNodeType() const                \
    {                                                                      \
        return nodeType;                                                   \
    }                                                                      \
    ::Tavro::Support::tavro_wstring cls::GetLogString() const              \
    {                                                                      \
        return ::Tavro::Support::tavro_wstring(#cls);                      \
    }
