/*
 * Supplies the behaviour that tree nodes inherit: recursive validation, structural comparison,
 * kind queries that answer no and kind casts that raise. A class of a given kind has to override
 * both the query and the cast for it; otherwise a cast ends in an exception. The iterator walks
 * the direct children by index and reads the child count afresh at each step.
 */
#include "SQLEngine/AETree/AENode.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

AENode::~AENode() = default;

void AENode::Validate()
{
    for (AENodeIterator children(this); children.HasMore();)
    {
        AENode* child = children.GetNext();
        // GetChild may hand back null for an empty slot, which has nothing to validate.
        if (child)
        {
            child->Validate();
        }
    }
}

bool AENode::IsEquivalent(const AENode* in_another) const
{
    TAVRO_ASSERT(in_another);
    // The node's own content is compared before its children, so a difference high in the tree
    // ends the comparison early.
    if (!IsEqual(in_another))
    {
        return false;
    }
    // Classes that hold an optional part (a grouping list, a skip value, an
    // argument list) keep the default IsEqual, so two nodes of one kind can
    // still differ in shape: that is a difference, not a broken invariant.
    const size_t count = GetChildCount();
    if (count != in_another->GetChildCount())
    {
        return false;
    }
    for (size_t index = 0; index < count; ++index)
    {
        const AENode* mine = GetChild(index);
        const AENode* theirs = in_another->GetChild(index);
        // Two empty slots at the same index count as equal. Inside this branch the pointers can
        // differ only when exactly one of them is null.
        if ((nullptr == mine) || (nullptr == theirs))
        {
            if (mine != theirs)
            {
                return false;
            }
            continue;
        }
        if (!mine->IsEquivalent(theirs))
        {
            return false;
        }
    }
    return true;
}

bool AENode::IsBooleanExpr() const { return false; }
bool AENode::IsQueryOperation() const { return false; }
bool AENode::IsRelationalExpr() const { return false; }
bool AENode::IsStatement() const { return false; }
bool AENode::IsValueExpr() const { return false; }

// The operation's name is turned into text, so the exception says which cast was refused.
#define AE_DEFAULT_KIND_CAST(Kind, Operation)                       \
    Kind* AENode::Operation() { SETHROW_INVALID_OPR(#Operation); }   \
    const Kind* AENode::Operation() const { SETHROW_INVALID_OPR(#Operation); }

AE_DEFAULT_KIND_CAST(AEBooleanExpr, GetAsBooleanExpr)
AE_DEFAULT_KIND_CAST(AEQueryOperation, GetAsQueryOperation)
AE_DEFAULT_KIND_CAST(AERelationalExpr, GetAsRelationalExpr)
AE_DEFAULT_KIND_CAST(AESetClause, GetAsSetClause)
AE_DEFAULT_KIND_CAST(AESetClauseList, GetAsSetClauseList)
AE_DEFAULT_KIND_CAST(AEStatement, GetAsStatement)
AE_DEFAULT_KIND_CAST(AEValueExpr, GetAsValueExpr)
AE_DEFAULT_KIND_CAST(AEValueList, GetAsValueList)

#undef AE_DEFAULT_KIND_CAST

void AENode::GetDirectDependencies(std::vector<AENode*>&) {}

bool AENode::UpdateMetadata(DSIExtDataEngineContext* in_context)
{
    // The context is dereferenced without a test, so callers must pass a non-null pointer.
    UpdateMetadata(*in_context);
    return true;
}

void AENode::UpdateMetadata(DSIExtDataEngineContext&) {}

// Compares the kind and nothing else. A class with data of its own must override this, or
// IsEquivalent would treat nodes that differ in that data as the same.
bool AENode::IsEqual(const AENode* in_another) const
{
    return GetNodeType() == in_another->GetNodeType();
}

AENodeIterator::AENodeIterator(AENode* in_node) : m_index(0), m_node(in_node)
{
    // Null is refused here, so the other operations use m_node without testing it.
    if (nullptr == in_node)
    {
        SETHROW_INVALID_ARG();
    }
}

bool AENodeIterator::HasMore() const
{
    return m_index < m_node->GetChildCount();
}

bool AENodeIterator::Advance(AENode*& out_child)
{
    // At the end out_child keeps its old value. A true result can still deliver a null child, so
    // callers test the pointer as well.
    if (!HasMore())
    {
        return false;
    }
    out_child = m_node->GetChild(m_index++);
    return true;
}

AENode* AENodeIterator::GetNext()
{
    if (!HasMore())
    {
        SETHROW_INVALID_OPR("GetNext");
    }
    return m_node->GetChild(m_index++);
}

} // namespace SQLEngine
} // namespace Tavro
