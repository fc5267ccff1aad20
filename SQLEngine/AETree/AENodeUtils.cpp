/*
 * Answers kind questions about a node and casts it in two steps, first to the relational base and
 * then to the narrower class. The relational predicates ask IsRelationalExpr before they cast,
 * because the default cast raises. The two cast functions make no such test, so callers ask the
 * matching predicate first.
 */
#include "SQLEngine/AETree/AENodeUtils.h"

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"

namespace Tavro {
namespace SQLEngine {

bool IsSubQuery(const AENode* in_node)
{
    // A subquery has one node type as a relation and another as a value; both count.
    const AENodeType type = in_node->GetNodeType();
    return (AE_NT_RX_SUBQUERY == type) || (AE_NT_VX_SUBQUERY == type);
}

bool IsJoin(const AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    const AENodeType type = in_node->GetNodeType();
    return (AE_NT_RX_JOIN == type) || (AE_NT_RX_CROSSJOIN == type);
}

bool IsNamedRelationalExpr(const AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    return in_node->IsRelationalExpr() && in_node->GetAsRelationalExpr()->IsNamed();
}

bool IsOuterJoin(const AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    // The node type is tested first, so GetAsJoin is reached only for a join node. A cross join
    // has its own type and therefore answers false.
    return (AE_NT_RX_JOIN == in_node->GetNodeType()) &&
           (AE_INNER_JOIN != in_node->GetAsRelationalExpr()->GetAsJoin()->GetJoinType());
}

bool IsUnaryRelationalExpr(const AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    return in_node->IsRelationalExpr() && in_node->GetAsRelationalExpr()->IsUnaryRelationalExpr();
}

bool IsBinaryRelationalExpr(const AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    return in_node->IsRelationalExpr() && in_node->GetAsRelationalExpr()->IsBinaryRelationalExpr();
}

AEUnaryRelationalExpr* GetAsUnaryRelationalExpr(AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    return in_node->GetAsRelationalExpr()->GetAsUnaryRelationalExpr();
}

AEBinaryRelationalExpr* GetAsBinaryRelationalExpr(AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    return in_node->GetAsRelationalExpr()->GetAsBinaryRelationalExpr();
}

} // namespace SQLEngine
} // namespace Tavro
