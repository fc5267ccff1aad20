#pragma once

#include "SQLEngine/AETree/AENodeVisitorList.h"

namespace Tavro {
namespace SQLEngine {

// The double-dispatch base: every node's AcceptVisitor calls the operation
// named after its class. Each operation of the base hands its node to
// DefaultVisit, except that a cast function is visited as a scalar function;
// DefaultVisit of the base raises. A visitor overrides the operations of the
// classes it supports, or DefaultVisit to treat all nodes alike.
class AENodeVisitor
{
public:
    virtual ~AENodeVisitor();

#define AE_DECLARE_VISIT(Class, Operation) virtual void Operation(Class* in_node);
    AE_NODE_VISITOR_LIST(AE_DECLARE_VISIT)
#undef AE_DECLARE_VISIT

    virtual void DefaultVisit(AENode* in_node);
};

} // namespace SQLEngine
} // namespace Tavro

// The operations every concrete node class implements the same way: declared
// in the class, defined in its source file.
#define AE_DECLARE_NODE_OPERATIONS()                                   \
    void AcceptVisitor(AENodeVisitor& in_visitor) override;            \
    Support::AutoPtr<AENode> Clone() const override;                   \
    AENodeType GetNodeType() const override;                           \
    Support::tavro_wstring GetLogString() const override

#define AE_DEFINE_NODE_OPERATIONS_BUT_LOG(Class, NodeType, Operation)                           \
    void Class::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.Operation(this); }        \
    Support::AutoPtr<AENode> Class::Clone() const { return Support::AutoPtr<AENode>(new Class(*this)); } \
    AENodeType Class::GetNodeType() const { return NodeType; }

// The log string is the class name.
#define AE_DEFINE_NODE_OPERATIONS(Class, NodeType, Operation)  \
    AE_DEFINE_NODE_OPERATIONS_BUT_LOG(Class, NodeType, Operation) \
    Support::tavro_wstring Class::GetLogString() const { return Support::tavro_wstring(#Class); }
