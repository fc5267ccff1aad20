#pragma once

#include "SQLEngine/AETree/AENodeIterator.h"
#include "SQLEngine/AETree/AENodeType.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstddef>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;
class AENodeVisitor;
class AEQueryOperation;
class AERelationalExpr;
class AESetClause;
class AESetClauseList;
class AEStatement;
class AEValueExpr;
class AEValueList;
class DSIExtDataEngineContext;

// Base of every node of the algebraic tree. A node owns its children through
// the node template it derives from; the parent link never owns. Consumers test
// a node's kind and then cast, instead of inspecting its run-time type: a cast
// to another kind is a programming error and raises, it never answers null.
class AENode
{
public:
    AENode() : m_parent(nullptr) {}
    // A copy is never attached to the copied node's parent.
    AENode(const AENode&) : m_parent(nullptr) {}
    AENode& operator=(const AENode&) = delete;

    virtual ~AENode();

    // The visitor operation named after the node's class.
    virtual void AcceptVisitor(AENodeVisitor& in_visitor) = 0;
    // A deep copy of the node and its subtree with a null parent.
    virtual Support::AutoPtr<AENode> Clone() const = 0;
    virtual AENodeType GetNodeType() const = 0;
    // The class name, which some classes follow with ": " and details.
    virtual Support::tavro_wstring GetLogString() const = 0;
    virtual size_t GetChildCount() const = 0;
    virtual AENode* GetChild(size_t in_index) = 0;
    virtual const AENode* GetChild(size_t in_index) const = 0;

    // Validates every direct child in child order; the first that raises stops.
    virtual void Validate();
    // Structural equivalence of two subtrees.
    virtual bool IsEquivalent(const AENode* in_another) const;

    virtual bool IsBooleanExpr() const;
    virtual bool IsQueryOperation() const;
    virtual bool IsRelationalExpr() const;
    virtual bool IsStatement() const;
    virtual bool IsValueExpr() const;

    virtual AEBooleanExpr* GetAsBooleanExpr();
    virtual const AEBooleanExpr* GetAsBooleanExpr() const;
    virtual AEQueryOperation* GetAsQueryOperation();
    virtual const AEQueryOperation* GetAsQueryOperation() const;
    virtual AERelationalExpr* GetAsRelationalExpr();
    virtual const AERelationalExpr* GetAsRelationalExpr() const;
    virtual AESetClause* GetAsSetClause();
    virtual const AESetClause* GetAsSetClause() const;
    virtual AESetClauseList* GetAsSetClauseList();
    virtual const AESetClauseList* GetAsSetClauseList() const;
    virtual AEStatement* GetAsStatement();
    virtual const AEStatement* GetAsStatement() const;
    virtual AEValueExpr* GetAsValueExpr();
    virtual const AEValueExpr* GetAsValueExpr() const;
    virtual AEValueList* GetAsValueList();
    virtual const AEValueList* GetAsValueList() const;

    // Appends the nodes the result depends on; the templates append their
    // children in child order.
    virtual void GetDirectDependencies(std::vector<AENode*>& out_dependencies);
    // Forwards to the reference form and answers true.
    virtual bool UpdateMetadata(DSIExtDataEngineContext* in_context);
    // Value expressions recompute their result metadata here.
    virtual void UpdateMetadata(DSIExtDataEngineContext& in_context);
    // Compares the two nodes without their children. An override that answers
    // true guarantees both nodes have the same child count.
    virtual bool IsEqual(const AENode* in_another) const;

    AENode* GetParent() const { return m_parent; }
    // Called by whichever node takes this one as a child.
    void SetParent(AENode* in_parent) { m_parent = in_parent; }
    AENodeIterator GetChildren() { return AENodeIterator(this); }

private:
    AENode* m_parent;
};

// In a node class: its own kind cast answers itself.
#define AE_DOWNCAST_TO_SELF(Class, Operation)    \
    Class* Operation() override { return this; } \
    const Class* Operation() const override { return this; }

// A deep copy typed as the copied node's own class (or one of its bases).
template <class T>
Support::AutoPtr<T> CloneNode(const T& in_node)
{
    Support::AutoPtr<AENode> copy = in_node.Clone();
    return Support::AutoPtr<T>(static_cast<T*>(copy.Detach()));
}

} // namespace SQLEngine
} // namespace Tavro
