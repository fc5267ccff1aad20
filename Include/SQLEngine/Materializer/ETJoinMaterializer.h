#pragma once

#include "SQLEngine/AEManipulator/AETreeSearcher.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <set>
#include <vector>

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support
namespace DSI {
class DSIColumnMetadata;
} // namespace DSI

namespace SQLEngine {

class AEBinaryRelationalExpr;
class AEBooleanExpr;
class AEComparison;
class AECrossJoin;
class AERelationalExpr;
class AEValueExpr;
class DSIExtExecutorContext;
class ETBooleanExpr;
class ETConditionedJoin;
class ETMaterializer;
class ETRelationalExpr;
class ETValueList;
class IPushDownContainer;

// Builds the execution join of a cross join or a join and chooses how it is
// evaluated. The conjuncts of the join condition are offered to the operand
// they can filter; then:
// - an inner operand that reads a row outside itself (the outer operand's,
//   through what it took over) is re-read for every outer row by a
//   nested-loop join;
// - a condition with an equality between the two sides is a hybrid hash
//   join on those equalities;
// - any other is a nested block join.
// The two block joins draw on the statement's memory budget and are
// registered as its memory consumers. Filters offered to the join from above
// stay with the operation that offered them.
class ETJoinMaterializer
{
public:
    using ConjunctSet = std::set<AEBooleanExpr*>;

    // A null materializer raises the invalid-argument error; it is not owned.
    explicit ETJoinMaterializer(ETMaterializer* in_materializer);

    // The new join, owned by the caller and recorded on the node, which must
    // not be null (an internal assertion).
    Support::AutoPtr<ETRelationalExpr> MaterializeCrossJoin(AECrossJoin* in_node, IPushDownContainer* in_container);
    Support::AutoPtr<ETRelationalExpr> MaterializeJoin(AEJoin* in_node, IPushDownContainer* in_container);

    // Materializes both operands (outer first) under containers of their own
    // over in_container, the conjuncts of in_condition (may be null) offered
    // by join type: an inner join offers those that read the inner operand
    // to it and the others to the outer operand, a one-sided outer join only
    // the former to the inner operand, a full outer join nothing. Any other
    // type raises AEInvalidAetException. No sort is passed on. On return the
    // conjuncts some operand took are in out_handled, the others in
    // out_unhandled; the answer is whether the inner operand reads the row
    // of a relation outside itself.
    static bool MaterializeJoinOperands(ETMaterializer* in_materializer, IPushDownContainer* in_container,
                                        AEJoinType in_joinType, AERelationalExpr* in_outer,
                                        const AETreeSearcher::RelationSet& in_outerRelations,
                                        Support::AutoPtr<ETRelationalExpr>& out_outer, AERelationalExpr* in_inner,
                                        const AETreeSearcher::RelationSet& in_innerRelations,
                                        Support::AutoPtr<ETRelationalExpr>& out_inner, AEBooleanExpr* in_condition,
                                        ConjunctSet& out_handled, ConjunctSet& out_unhandled);

    // The nested block join of the two operand nodes (owned from here on,
    // neither may be null), recorded on the join node; the columns that read
    // the join's operands read the join from then on. Without a condition.
    static Support::AutoPtr<ETConditionedJoin> BuildNestedBlockJoin(DSIExtExecutorContext& in_context,
                                                                    AEBinaryRelationalExpr* in_node,
                                                                    AEBooleanExpr* in_condition,
                                                                    AEJoinType in_joinType,
                                                                    Support::AutoPtr<ETRelationalExpr> in_left,
                                                                    Support::AutoPtr<ETRelationalExpr> in_right,
                                                                    const std::atomic<bool>& in_isCanceled);

private:
    Support::AutoPtr<ETRelationalExpr> BuildNestedLoopJoin(AEJoin* in_node, AEJoinType in_joinType,
                                                           Support::AutoPtr<ETRelationalExpr> in_left,
                                                           Support::AutoPtr<ETRelationalExpr> in_right,
                                                           Support::AutoPtr<ETBooleanExpr> in_condition);
    Support::AutoPtr<ETConditionedJoin> BuildHybridHashJoin(AEJoin* in_node, AEJoinType in_joinType,
                                                            Support::AutoPtr<ETRelationalExpr> in_left,
                                                            Support::AutoPtr<ETRelationalExpr> in_right,
                                                            const std::vector<AEValueExpr*>& in_outerKeys,
                                                            const std::vector<AEValueExpr*>& in_innerKeys,
                                                            const std::vector<AEComparison*>& in_comparisons);
    // The keys materialized, each pair converted to the type its comparison
    // compares in; one type and column description per pair.
    void GetValueExprsAndMetadata(const std::vector<AEValueExpr*>& in_outerKeys,
                                  const std::vector<AEValueExpr*>& in_innerKeys,
                                  const std::vector<AEComparison*>& in_comparisons,
                                  Support::AutoPtr<ETValueList>& out_outerKeys,
                                  Support::AutoPtr<ETValueList>& out_innerKeys,
                                  Support::AutoVector<Support::SqlTypeMetadata>& out_types,
                                  Support::AutoVector<DSI::DSIColumnMetadata>& out_columns);

    ETMaterializer* m_materializer;
};

} // namespace SQLEngine
} // namespace Tavro
