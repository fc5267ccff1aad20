/*
 * Turns AE join nodes into ET join nodes. Both entry points build their operands through
 * MaterializeJoinOperands, which offers the conjuncts of the condition to the operands and reports
 * which were taken and whether the inner operand is dependent. MaterializeJoin then picks a nested
 * loop if the inner is dependent or no conjunct is left, a hash join if there are comparisons to
 * hash on, and a block join otherwise. Outer and inner are roles while left and right are
 * positions; a right outer join swaps only the roles. Operands are built first, and columns are
 * rebound to the finished join afterwards.
 */
#include "SQLEngine/Materializer/ETJoinMaterializer.h"

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/Relational/ETCrossJoin.h"
#include "SQLEngine/ETree/Relational/ETFullOuterJoin.h"
#include "SQLEngine/ETree/Relational/ETInnerJoin.h"
#include "SQLEngine/ETree/Relational/ETLeftOuterJoin.h"
#include "SQLEngine/ETree/Relational/ETRightOuterJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Materializer/HHInfoCreator.h"
#include "SQLEngine/Materializer/IPushDownFilter.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

// ETPushDownContainer is given its local relations as a std::set, so the searcher's set is copied
// into one.
std::set<AERelationalExpr*> LocalSet(const AETreeSearcher::RelationSet& in_relations)
{
    return std::set<AERelationalExpr*>(in_relations.begin(), in_relations.end());
}

std::set<AERelationalExpr*> UnionOf(const AETreeSearcher::RelationSet& in_first,
                                    const AETreeSearcher::RelationSet& in_second)
{
    std::set<AERelationalExpr*> both(in_first.begin(), in_first.end());
    both.insert(in_second.begin(), in_second.end());
    return both;
}

// The join's execution node stands for its whole subtree from now on:
// columns outside the join that read a relation inside it read the join at
// that relation's offset, and so do the columns of its condition.
void RebindColumnsToJoin(DSIExtExecutorContext& in_context, AEBinaryRelationalExpr* in_node,
                         ETRelationalExpr* in_join, AEBooleanExpr* in_condition)
{
    in_node->SetMaterializedExpr(in_join);
    AERelationalExpr* replaced = in_node;
    ETRelationalExpr* replacement = in_join;
    AENode* statement = in_context.GetCurrentlyMaterializingStatement();
    TAVRO_ASSERT(statement);
    // Whatever must read an operand's own row, such as a hash key, has to be materialized before
    // this point. Expressions materialized later, such as the residual condition of a block join,
    // read the row of the join instead.
    ETMaterializerUtils::UpdateColumnReferences(statement, in_node, replaced, replacement);
    if (nullptr != in_condition)
    {
        // The condition is part of in_node, and the pass over the statement covers the columns
        // outside that node, so the condition needs a pass of its own.
        AENode* condition = in_condition;
        ETMaterializerUtils::UpdateColumnReferences(condition, nullptr, replaced, replacement);
    }
    in_node->SetMaterializedExpr(in_join);
}

// Called for joins built as ETConditionedJoin, which are the hash and block joins. The nested loop
// joins are not registered.
void RegisterMemoryConsumer(ETMaterializer& in_materializer, ETConditionedJoin& in_join)
{
    ETMaterializerContext* scopes = in_materializer.GetMaterializerContext();
    TAVRO_ASSERT(scopes);
    scopes->AddMemConsumer(&in_join);
}

// What the block join still evaluates itself: the conjuncts no operand took,
// read from the join's row.
void SetResidualCondition(ETMaterializer& in_materializer, ETConditionedJoin& io_join, AEBooleanExpr* in_condition,
                          const ETJoinMaterializer::ConjunctSet& in_unhandled)
{
    // With nothing left over, the join keeps the null condition that both of its build methods
    // give it.
    if ((nullptr != in_condition) && !in_unhandled.empty())
    {
        io_join.SetJoinCondition(in_materializer.MaterializeBooleanExpr(in_condition, in_unhandled));
    }
}

} // namespace

// Rejecting null here lets the other methods use m_materializer without a check. The pointer is
// stored as given, so the materializer has to stay alive while this object is in use.
ETJoinMaterializer::ETJoinMaterializer(ETMaterializer* in_materializer) : m_materializer(in_materializer)
{
    if (nullptr == in_materializer)
    {
        SETHROW_INVALID_ARG();
    }
}

// Returns true if the inner subtree has dependencies, in which case the caller must pick a join
// that re-reads it for each outer row. Every conjunct ends up in out_handled or out_unhandled, and
// the caller has to evaluate the unhandled ones in the join itself. A null in_condition leaves
// both sets empty.
bool ETJoinMaterializer::MaterializeJoinOperands(ETMaterializer* in_materializer, IPushDownContainer* in_container,
                                                 AEJoinType in_joinType, AERelationalExpr* in_outer,
                                                 const AETreeSearcher::RelationSet& in_outerRelations,
                                                 Support::AutoPtr<ETRelationalExpr>& out_outer,
                                                 AERelationalExpr* in_inner,
                                                 const AETreeSearcher::RelationSet& in_innerRelations,
                                                 Support::AutoPtr<ETRelationalExpr>& out_inner,
                                                 AEBooleanExpr* in_condition, ConjunctSet& out_handled,
                                                 ConjunctSet& out_unhandled)
{
    TAVRO_ASSERT(in_materializer);
    TAVRO_ASSERT(in_outer);
    TAVRO_ASSERT(in_inner);
    Support::AutoVector<IPushDownFilter> conjuncts;
    if (nullptr != in_condition)
    {
        ETMaterializerUtils::SplitFilterForPushDown(in_condition, conjuncts);
    }
    std::vector<IPushDownFilter*> innerReferencing;
    std::vector<IPushDownFilter*> others;
    for (IPushDownFilter* conjunct : conjuncts)
    {
        // Only the inner side is tested. For operands l and r with r as the inner, l.a = r.b goes
        // to innerReferencing, while l.a = 3 goes to others, as does a conjunct without columns
        // such as 1 = 0.
        if (AETreeSearcher::AreRelationsReferencedInSubTree(in_innerRelations, *conjunct->GetFilter()))
        {
            innerReferencing.push_back(conjunct);
        }
        else
        {
            others.push_back(conjunct);
        }
    }
    // Each container has just its own operand's relations as local ones, so an inner filter that
    // reads the outer operand reaches beyond the inner subtree and makes it dependent.
    ETPushDownContainer innerContainer(in_container, LocalSet(in_innerRelations));
    ETPushDownContainer outerContainer(in_container, LocalSet(in_outerRelations));
    switch (in_joinType)
    {
    case AE_INNER_JOIN:
        // An inner join loses a row that fails any conjunct, so filtering either operand early
        // does not change the result.
        outerContainer.AddFilters(others.begin(), others.end());
        innerContainer.AddFilters(innerReferencing.begin(), innerReferencing.end());
        break;
    // For l LEFT JOIN r ON l.a = 3 AND r.b = 5, only r.b = 5 is offered, and it goes to r. The
    // conjunct l.a = 3 stays unhandled for the join to evaluate, because a row of l that fails it
    // must still appear, extended with nulls. A right outer join works alike, since the caller
    // passes its right operand as in_outer.
    case AE_LEFT_OUTER_JOIN:
    case AE_RIGHT_OUTER_JOIN:
        // The preserved side keeps all its rows whatever the condition says.
        innerContainer.AddFilters(innerReferencing.begin(), innerReferencing.end());
        break;
    // Both sides keep their unmatched rows, so no conjunct is offered to an operand and all of
    // them stay unhandled.
    case AE_FULL_OUTER_JOIN:
        break;
    default:
        AETHROW_INVALID_AET();
    }
    // The outer comes first because filters offered to the inner may read outer columns, which
    // need the outer's nodes to exist.
    out_outer = in_materializer->MaterializeRelationalExpr(in_outer, &outerContainer);
    out_inner = in_materializer->MaterializeRelationalExpr(in_inner, &innerContainer);
    // Which conjuncts were taken is known only once both operands are built. The sets store the
    // filter expressions and not the IPushDownFilter objects, because those are destroyed together
    // with conjuncts on return.
    out_handled.clear();
    out_unhandled.clear();
    for (IPushDownFilter* conjunct : conjuncts)
    {
        (conjunct->WasPushedDown() ? out_handled : out_unhandled).insert(conjunct->GetFilter());
    }
    return !innerContainer.GetSubTreeDependencies().empty();
}

// Treated as an inner join without a condition, with the left operand as the outer.
Support::AutoPtr<ETRelationalExpr> ETJoinMaterializer::MaterializeCrossJoin(AECrossJoin* in_node,
                                                                            IPushDownContainer* in_container)
{
    TAVRO_ASSERT(in_node);
    AERelationalExpr* left = in_node->GetLeftOperand();
    AERelationalExpr* right = in_node->GetRightOperand();
    const AETreeSearcher::RelationSet leftRelations = AETreeSearcher::GetAllRelationsInSubtree(left);
    const AETreeSearcher::RelationSet rightRelations = AETreeSearcher::GetAllRelationsInSubtree(right);
    // For the join as a whole the relations of both operands are local, although each operand's
    // own container covers only its half.
    ETPushDownContainer container(in_container, UnionOf(leftRelations, rightRelations));
    Support::AutoPtr<ETRelationalExpr> leftNode;
    Support::AutoPtr<ETRelationalExpr> rightNode;
    ConjunctSet handled;
    ConjunctSet unhandled;
    const bool isInnerDependent = MaterializeJoinOperands(m_materializer, &container, AE_INNER_JOIN, left,
                                                          leftRelations, leftNode, right, rightRelations, rightNode,
                                                          nullptr, handled, unhandled);
    TAVRO_ASSERT(handled.empty() && unhandled.empty());
    DSIExtExecutorContext& context = *m_materializer->GetExecutorContext();
    // A dependent right operand has to be read again for each left row, so the block algorithm is
    // kept for independent operands.
    if (isInnerDependent)
    {
        Support::AutoPtr<ETRelationalExpr> join(new ETCrossJoin(std::move(leftNode), std::move(rightNode)));
        RebindColumnsToJoin(context, in_node, join.Get(), nullptr);
        return join;
    }
    Support::AutoPtr<ETConditionedJoin> join = BuildNestedBlockJoin(
        context, in_node, nullptr, AE_INNER_JOIN, std::move(leftNode), std::move(rightNode), context.IsCanceled());
    RegisterMemoryConsumer(*m_materializer, *join);
    // Detach passes ownership on to a pointer of the base type.
    return Support::AutoPtr<ETRelationalExpr>(join.Detach());
}

Support::AutoPtr<ETRelationalExpr> ETJoinMaterializer::MaterializeJoin(AEJoin* in_node,
                                                                       IPushDownContainer* in_container)
{
    TAVRO_ASSERT(in_node);
    const AEJoinType joinType = in_node->GetJoinType();
    const bool isRightOuter = (AE_RIGHT_OUTER_JOIN == joinType);
    // In l RIGHT JOIN r the rows of r are preserved, so r takes the outer role and l the inner
    // one.
    AERelationalExpr* outer = isRightOuter ? in_node->GetRightOperand() : in_node->GetLeftOperand();
    AERelationalExpr* inner = isRightOuter ? in_node->GetLeftOperand() : in_node->GetRightOperand();
    const AETreeSearcher::RelationSet outerRelations = AETreeSearcher::GetAllRelationsInSubtree(outer);
    const AETreeSearcher::RelationSet innerRelations = AETreeSearcher::GetAllRelationsInSubtree(inner);
    ETPushDownContainer container(in_container, UnionOf(outerRelations, innerRelations));
    AEBooleanExpr* condition = in_node->GetJoinCond();
    Support::AutoPtr<ETRelationalExpr> outerNode;
    Support::AutoPtr<ETRelationalExpr> innerNode;
    ConjunctSet handled;
    ConjunctSet unhandled;
    const bool isInnerDependent =
        MaterializeJoinOperands(m_materializer, &container, joinType, outer, outerRelations, outerNode, inner,
                                innerRelations, innerNode, condition, handled, unhandled);
    // Goes back from roles to positions: the join nodes take left and right as written, and
    // joinType still says which side is preserved.
    Support::AutoPtr<ETRelationalExpr> leftNode = isRightOuter ? std::move(innerNode) : std::move(outerNode);
    Support::AutoPtr<ETRelationalExpr> rightNode = isRightOuter ? std::move(outerNode) : std::move(innerNode);

    // An inner operand that reads the outer row is re-read for each outer
    // row, whether or not a conjunct of the condition was taken below: a
    // driver's operand may read the outer row for reasons of its own, and
    // then the whole condition is evaluated here.
    if (isInnerDependent || unhandled.empty())
    {
        // Stays null when the operands took every conjunct or the join has no condition;
        // BuildNestedLoopJoin then accepts every pair of rows.
        Support::AutoPtr<ETBooleanExpr> residual;
        if (!unhandled.empty())
        {
            // Materialized before BuildNestedLoopJoin rebinds the columns. The hash and block
            // joins get their residual condition after rebinding.
            residual = m_materializer->MaterializeBooleanExpr(condition, unhandled);
        }
        return BuildNestedLoopJoin(in_node, joinType, std::move(leftNode), std::move(rightNode), std::move(residual));
    }

    AEStatement* statement = m_materializer->GetExecutorContext()->GetCurrentlyMaterializingStatement();
    TAVRO_ASSERT(statement);
    std::vector<AEValueExpr*> outerKeys;
    std::vector<AEValueExpr*> innerKeys;
    std::vector<AEComparison*> comparisons;
    DSIExtCustomBehaviorProvider* provider =
        m_materializer->GetExecutorContext()->GetDataEngineContext()->GetCustomBehaviorProvider();
    // At least one conjunct is unhandled here, so condition cannot be null. The key and comparison
    // vectors are filled in step, one entry of each for every comparison to hash on. Without a
    // behavior provider a null comparator factory is passed.
    HHInfoCreator::CreateInfo(*statement, *outer, *inner, *condition, outerKeys, innerKeys, comparisons,
                              (nullptr != provider) ? provider->GetCellComparatorFactory() : nullptr);
    Support::AutoPtr<ETConditionedJoin> join;
    // A hash join needs equal keys to bring rows together, so a condition such as l.a < r.b alone
    // is left to the block join.
    if (comparisons.empty())
    {
        DSIExtExecutorContext& context = *m_materializer->GetExecutorContext();
        join = BuildNestedBlockJoin(context, in_node, condition, joinType, std::move(leftNode), std::move(rightNode),
                                    context.IsCanceled());
    }
    else
    {
        join = BuildHybridHashJoin(in_node, joinType, std::move(leftNode), std::move(rightNode), outerKeys, innerKeys,
                                   comparisons);
    }
    // Has to follow the build methods, which rebind the condition's columns to the join. Nothing
    // has removed the hashed comparisons from unhandled, so the residual condition still includes
    // them.
    SetResidualCondition(*m_materializer, *join, condition, unhandled);
    RegisterMemoryConsumer(*m_materializer, *join);
    in_node->SetMaterializedExpr(join.Get());
    return Support::AutoPtr<ETRelationalExpr>(join.Detach());
}

// Takes over both operands and the residual condition. A null in_condition means that every pair
// of rows matches.
Support::AutoPtr<ETRelationalExpr> ETJoinMaterializer::BuildNestedLoopJoin(AEJoin* in_node, AEJoinType in_joinType,
                                                                           Support::AutoPtr<ETRelationalExpr> in_left,
                                                                           Support::AutoPtr<ETRelationalExpr> in_right,
                                                                           Support::AutoPtr<ETBooleanExpr> in_condition)
{
    // The switch below treats whatever is not one of its three named types as a full outer join,
    // so values beyond that type are rejected first.
    if (AE_FULL_OUTER_JOIN < in_joinType)
    {
        AETHROW_INVALID_AET();
    }
    // Recorded now because in_condition is no longer null after the next step.
    const bool hasCondition = !in_condition.IsNull();
    if (!hasCondition)
    {
        // The outer join nodes are given a condition in every case. With a true one each pair
        // matches, so rows extended with nulls arise only when the other operand is empty.
        in_condition.Attach(new ETBooleanTrue());
    }
    Support::AutoPtr<ETRelationalExpr> join;
    switch (in_joinType)
    {
    case AE_INNER_JOIN:
        if (hasCondition)
        {
            join.Attach(new ETInnerJoin(std::move(in_left), std::move(in_right), std::move(in_condition)));
        }
        else
        {
            // The constant condition is dropped here, as this node takes none.
            join.Attach(new ETCrossJoin(std::move(in_left), std::move(in_right)));
        }
        break;
    case AE_LEFT_OUTER_JOIN:
        join.Attach(new ETLeftOuterJoin(std::move(in_left), std::move(in_right), std::move(in_condition)));
        break;
    case AE_RIGHT_OUTER_JOIN:
        join.Attach(new ETRightOuterJoin(std::move(in_left), std::move(in_right), std::move(in_condition)));
        break;
    default:
        join.Attach(new ETFullOuterJoin(std::move(in_left), std::move(in_right), std::move(in_condition)));
        break;
    }
    // Without a residual condition this node evaluates nothing from the join's condition, so those
    // columns are not rebound.
    RebindColumnsToJoin(*m_materializer->GetExecutorContext(), in_node, join.Get(),
                        hasCondition ? in_node->GetJoinCond() : nullptr);
    return join;
}

// Expects at least one key, which MaterializeJoin ensures by testing comparisons first. Operands
// arrive by position but keys by role, so the two have to be matched up before the algorithm is
// created.
Support::AutoPtr<ETConditionedJoin> ETJoinMaterializer::BuildHybridHashJoin(
    AEJoin* in_node, AEJoinType in_joinType, Support::AutoPtr<ETRelationalExpr> in_left,
    Support::AutoPtr<ETRelationalExpr> in_right, const std::vector<AEValueExpr*>& in_outerKeys,
    const std::vector<AEValueExpr*>& in_innerKeys, const std::vector<AEComparison*>& in_comparisons)
{
    TAVRO_ASSERT(!in_left.IsNull());
    TAVRO_ASSERT(!in_right.IsNull());
    Support::AutoPtr<ETValueList> leftKeys;
    Support::AutoPtr<ETValueList> rightKeys;
    Support::AutoVector<Support::SqlTypeMetadata> types;
    Support::AutoVector<DSI::DSIColumnMetadata> columns;
    // The keys are materialized before RebindColumnsToJoin runs below, since each key has to read
    // the row of its own operand and not the row of the join.
    GetValueExprsAndMetadata(in_outerKeys, in_innerKeys, in_comparisons, leftKeys, rightKeys, types, columns);
    // The algorithm takes the left operand's keys first, whichever side is
    // outer.
    if (AE_RIGHT_OUTER_JOIN == in_joinType)
    {
        std::swap(leftKeys, rightKeys);
    }
    DSIExtExecutorContext& context = *m_materializer->GetExecutorContext();
    // The algorithm gets plain pointers to the operands, while the join created next takes
    // ownership of the operands and the algorithm together. Get has to be called before the
    // operands are moved, because a moved pointer no longer yields them.
    Support::AutoPtr<IJoinAlgorithmAdapter> algorithm(new HybridHashJoinAlgorithm(
        *context.GetMemoryContext(), in_left.Get(), in_right.Get(), std::move(leftKeys), std::move(rightKeys),
        in_joinType, types, columns, context.GetWarningListener(), context.GetDataEngineContext(),
        m_materializer->GetFunctorFactory(), context.IsCanceled()));
    // Starts without a condition; MaterializeJoin adds the residual one after the columns are
    // rebound.
    Support::AutoPtr<ETConditionedJoin> join(new ETConditionedJoin(Support::AutoPtr<ETBooleanExpr>(),
                                                                   std::move(in_left), std::move(in_right),
                                                                   std::move(algorithm), context.IsCanceled()));
    RebindColumnsToJoin(context, in_node, join.Get(), in_node->GetJoinCond());
    return join;
}

// Serves joins and cross joins alike, hence the general node type and the separate in_condition,
// which is null for a cross join. The cancel flag is passed as a reference to the atomic and not
// as a snapshot of its value.
Support::AutoPtr<ETConditionedJoin> ETJoinMaterializer::BuildNestedBlockJoin(
    DSIExtExecutorContext& in_context, AEBinaryRelationalExpr* in_node, AEBooleanExpr* in_condition,
    AEJoinType in_joinType, Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right,
    const std::atomic<bool>& in_isCanceled)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT(!in_left.IsNull());
    TAVRO_ASSERT(!in_right.IsNull());
    // As with the hash join, the operand pointers are read here, before the operands are moved
    // into the join that owns them.
    Support::AutoPtr<IJoinAlgorithmAdapter> algorithm(
        new NBJoinAlgorithm(*in_context.GetMemoryContext(), in_left.Get(), in_right.Get(), in_joinType, in_isCanceled));
    Support::AutoPtr<ETConditionedJoin> join(new ETConditionedJoin(
        Support::AutoPtr<ETBooleanExpr>(), std::move(in_left), std::move(in_right), std::move(algorithm), in_isCanceled));
    RebindColumnsToJoin(in_context, in_node, join.Get(), in_condition);
    return join;
}

// Entry i of each output belongs to in_comparisons[i], so the three inputs must be equally long
// and in the same order. The key lists come back by role, and the caller swaps them for a right
// outer join.
void ETJoinMaterializer::GetValueExprsAndMetadata(const std::vector<AEValueExpr*>& in_outerKeys,
                                                  const std::vector<AEValueExpr*>& in_innerKeys,
                                                  const std::vector<AEComparison*>& in_comparisons,
                                                  Support::AutoPtr<ETValueList>& out_outerKeys,
                                                  Support::AutoPtr<ETValueList>& out_innerKeys,
                                                  Support::AutoVector<Support::SqlTypeMetadata>& out_types,
                                                  Support::AutoVector<DSI::DSIColumnMetadata>& out_columns)
{
    TAVRO_ASSERT((in_outerKeys.size() == in_innerKeys.size()) && (in_outerKeys.size() == in_comparisons.size()));
    out_types.reserve(in_comparisons.size());
    out_columns.reserve(in_comparisons.size());
    out_outerKeys.Attach(new ETValueList());
    out_innerKeys.Attach(new ETValueList());
    Support::IWarningListener* listener = m_materializer->GetExecutorContext()->GetWarningListener();
    for (size_t index = 0; index < in_comparisons.size(); ++index)
    {
        Support::SharedPtr<ETValueExpr> outerKey = m_materializer->MaterializeValueExpr(in_outerKeys[index]);
        Support::SharedPtr<ETValueExpr> innerKey = m_materializer->MaterializeValueExpr(in_innerKeys[index]);
        // Both sides hash and compare in the type the comparison compares in.
        Support::SqlTypeMetadata* type = in_comparisons[index]->GetMetadata();
        DSI::DSIColumnMetadata* column = in_comparisons[index]->GetColumnMetadata();
        TAVRO_ASSERT(type && column);
        // The key is brought to the comparison's type before it is appended, because equal values
        // held in different types could hash differently and never meet. If the comparison works
        // in SQL_BIGINT, an SQL_INTEGER key on one side needs converting and an SQL_BIGINT key on
        // the other does not.
        ETMaterializerUtils::AddConversionNode(in_outerKeys[index], type, outerKey, listener, false);
        ETMaterializerUtils::AddConversionNode(in_innerKeys[index], type, innerKey, listener, false);
        out_outerKeys->AppendNode(outerKey);
        out_innerKeys->AppendNode(innerKey);
        // The output vectors own their elements, so they receive copies and the comparison keeps
        // its own type and column metadata.
        out_types.TakeOwnership(type->Clone().Detach());
        out_columns.TakeOwnership(new DSI::DSIColumnMetadata(*column));
    }
}

} // namespace SQLEngine
} // namespace Tavro
