#pragma once

#include "SQLEngine/AETree/AENodeType.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEBinaryRelationalExpr;
class AEBooleanExpr;
class AENode;
class AEQuery;
class AERelationalExpr;
class AEUnaryRelationalExpr;
class AEValueExpr;
class DSIExtPassdownInformation;

// The rewriting operations through which the optimizer's passes and the
// materializer move nodes of an algebraic tree in place. Children move only
// through the take and set operations of the node classes, so every moved
// node's parent link names its new parent; nothing is copied. A filter given
// as a plain pointer is either without parent (the caller hands it over), a
// direct operand of an AND, or the whole condition of a select or join.
// Failures raise; a failure half-way is not rolled back (the statement
// fails). Null arguments are the caller's error (the process ends), except
// for the join conversions, which raise the invalid-argument error.
class AETreeManipulator
{
public:
    // Filter placement.

    // Moves the filter to the target; a target of another kind than a join,
    // cross join, select, derived table or table leaves the filter where it
    // stands, marked optimized.
    static void PushDownFilter(DSIExtPassdownInformation* in_pdInfo, AEBooleanExpr* in_filter,
                               AERelationalExpr* in_position);
    static void PushToJoin(AEBooleanExpr* in_filter, AERelationalExpr* in_join);
    static void PushToCrossJoin(AEBooleanExpr* in_filter, AERelationalExpr* in_crossJoin);
    static void PushToTable(DSIExtPassdownInformation* in_pdInfo, AEBooleanExpr* in_filter, AERelationalExpr* in_table);
    // AND-s a detached filter into the select's condition, the filter on the
    // left; into a TRUE condition it becomes the whole condition.
    static void PushToSelect(Support::AutoPtr<AEBooleanExpr> in_filter, AERelationalExpr* in_select);
    static void PushToSubQuery(AEBooleanExpr* in_filter, AERelationalExpr* in_sub);

    // The filter detached from its place and marked optimized.
    static Support::AutoPtr<AEBooleanExpr> ProcessFilter(AEBooleanExpr* in_filter);
    // The filter taken out of its parent; a parent that is neither a boolean
    // nor a relational expression is a logic error.
    static Support::AutoPtr<AEBooleanExpr> CleanUpAtFilterRemoval(AENode* in_extractPos, AEBooleanExpr* in_filter);

    // Select insertion and removal. Each inserted select has the filter as
    // its condition.

    static void InsertSelectInUnaryRelExpr(AEUnaryRelationalExpr* in_node, Support::AutoPtr<AEBooleanExpr> in_filter);
    // Between in_node and its operand in_compareNode.
    static void InsertSelectInBinaryRelExpr(AEBinaryRelationalExpr* in_node, AERelationalExpr* in_compareNode,
                                            Support::AutoPtr<AEBooleanExpr> in_filter);
    static void InsertSelectInQueryStatement(AEQuery* in_node, Support::AutoPtr<AEBooleanExpr> in_filter);
    // The select's operand takes its place; the select and its condition are
    // destroyed. Under a query statement, a sort, a TOP or a derived table it
    // raises before anything changes.
    static void RemoveSelectNode(AERelationalExpr* in_selectRef);

    // Join conversion. Both check every node involved before they change
    // anything.

    // A select standing directly over a cross join becomes one inner join on
    // the select's condition; both given nodes are destroyed.
    static void ConvertCrossJoinToJoin(AERelationalExpr* in_crossJoin, AERelationalExpr* in_joinCondition);
    // A join whose condition is TRUE becomes a cross join of its operands;
    // the join is destroyed.
    static void ConvertJoinToCrossJoin(AERelationalExpr* in_join);
    // Puts the new operand into in_node in place of the node being converted
    // (in_kind: AE_NT_RX_CROSSJOIN when a cross join became a join,
    // AE_NT_RX_JOIN when a join became a cross join) and destroys that node.
    static void ReplaceRelExprOperand(AENode* in_node, Support::AutoPtr<AERelationalExpr> in_newOperand,
                                      AENodeType in_kind);

    // Node replacement, each finding the slot from the kind of the node's
    // parent and raising before anything is taken out when the parent holds
    // no such slot.

    // Puts the replacement where in_replace stands and destroys in_replace.
    static void FindAndReplaceFilter(AEBooleanExpr* in_replace, Support::AutoPtr<AEBooleanExpr> in_replacement);
    // Puts a new NOT over the expression in its place.
    static void AddNotAbove(AEBooleanExpr* in_toNegate);
    // Puts the replacement where in_toReplace stands and answers in_toReplace,
    // out of the tree (its parent link is left as it was).
    static Support::SharedPtr<AEValueExpr> ReplaceValueExpr(AEValueExpr* in_toReplace,
                                                            Support::AutoPtr<AEValueExpr> in_toReplaceWith);
    // Puts the replacement in the subquery slot of the EXISTS, IN or
    // quantified comparison that holds the subquery, and answers the subquery.
    static Support::AutoPtr<AERelationalExpr> ReplaceSubQueryNode(AERelationalExpr* in_subQuery,
                                                                  Support::AutoPtr<AERelationalExpr> in_replacement);

private:
    AETreeManipulator() = delete;
};

} // namespace SQLEngine
} // namespace Tavro
