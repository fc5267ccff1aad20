/*
 * Gives the visitor a method for each class in the node list, and every one of these methods
 * passes its node to DefaultVisit. A derived visitor therefore overrides just the visits it treats
 * specially and handles the rest in DefaultVisit; ETTreeLogVisitor logs all kinds of node through
 * that one method. The bodies are generated from ET_NODE_LIST, so the list and not this code
 * decides which methods exist.
 */
#include "SQLEngine/ETree/ETNodeVisitor.h"

#include "SQLEngine/ETSeekConditionGenerator.h"
#include "SQLEngine/ETSortedBookmarkSource.h"
#include "SQLEngine/ETree/BookmarkSources/ETBookmarkSourceIntersection.h"
#include "SQLEngine/ETree/BookmarkSources/ETCachedBookmarkSource.h"
#include "SQLEngine/ETree/BookmarkSources/ETIndexBookmarkSource.h"
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/Boolean/ETComparison.h"
#include "SQLEngine/ETree/Boolean/ETExistsPredicate.h"
#include "SQLEngine/ETree/Boolean/ETInSQPredicate.h"
#include "SQLEngine/ETree/Boolean/ETInVLPredicate.h"
#include "SQLEngine/ETree/Boolean/ETLikePredicate.h"
#include "SQLEngine/ETree/Boolean/ETNot.h"
#include "SQLEngine/ETree/Boolean/ETNullPredicate.h"
#include "SQLEngine/ETree/Boolean/ETOr.h"
#include "SQLEngine/ETree/Boolean/ETQuantifiedComparison.h"
#include "SQLEngine/ETree/ETDeclaredNodeClasses.h"
#include "SQLEngine/ETree/Relational/ETAggregation.h"
#include "SQLEngine/ETree/Relational/ETCachedTable.h"
#include "SQLEngine/ETree/Relational/ETCrossJoin.h"
#include "SQLEngine/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/ETree/Relational/ETDummyTable.h"
#include "SQLEngine/ETree/Relational/ETFullOuterJoin.h"
#include "SQLEngine/ETree/Relational/ETIndex.h"
#include "SQLEngine/ETree/Relational/ETIndexedTable.h"
#include "SQLEngine/ETree/Relational/ETInnerJoin.h"
#include "SQLEngine/ETree/Relational/ETNativeRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Relational/ETRepeatedRowFold.h"
#include "SQLEngine/ETree/Relational/ETProject.h"
#include "SQLEngine/ETree/Relational/ETRelationalCache.h"
#include "SQLEngine/ETree/Relational/ETRelationalConvert.h"
#include "SQLEngine/ETree/Relational/ETRightOuterJoin.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/ETree/Relational/ETSort.h"
#include "SQLEngine/ETree/Relational/ETSubQuery.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Relational/ETTableConstructor.h"
#include "SQLEngine/ETree/Relational/ETTop.h"
#include "SQLEngine/ETree/Relational/ETUnionAll.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"
#include "SQLEngine/ETree/Statement/DDL/ETCreateIndexStatement.h"
#include "SQLEngine/ETree/Statement/DDL/ETCreateTableAsSelectStatement.h"
#include "SQLEngine/ETree/Statement/DDL/ETCreateTableStatement.h"
#include "SQLEngine/ETree/Statement/DDL/ETDropIndexStatement.h"
#include "SQLEngine/ETree/Statement/DDL/ETDropTableStatement.h"
#include "SQLEngine/ETree/Statement/DML/ETDMLStatements.h"
#include "SQLEngine/ETree/Statement/ETProcedureCall.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETCountStarAggrFn.h"
#include "SQLEngine/ETree/Value/ETAggregateFn.h"
#include "SQLEngine/ETree/Value/ETBinaryArithmeticExpr.h"
#include "SQLEngine/ETree/Value/ETBooleanValueExpr.h"
#include "SQLEngine/ETree/Value/ETCachedValueExpr.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/ETree/Value/ETDefault.h"
#include "SQLEngine/ETree/Value/ETLiteral.h"
#include "SQLEngine/ETree/Value/ETNativeValueExpr.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "SQLEngine/ETree/Value/ETScalarFn.h"
#include "SQLEngine/ETree/Value/ETSearchedCase.h"
#include "SQLEngine/ETree/Value/ETSearchedWhenClause.h"
#include "SQLEngine/ETree/Value/ETSimpleCase.h"
#include "SQLEngine/ETree/Value/ETSimpleWhenClause.h"
#include "SQLEngine/ETree/Value/ETUnaryArithmeticExpr.h"
#include "SQLEngine/ETree/Value/ETValueSubQuery.h"

namespace Tavro {
namespace SQLEngine {

ETNodeVisitor::~ETNodeVisitor() = default;

// Defines one visit method. Passing in_node to DefaultVisit converts a cls pointer to a base class
// pointer, which the compiler accepts only where cls is fully defined; this is why the node
// headers are included above, and a class that is merely declared would not compile. For example,
// the arguments ETSort and Visit would give void ETNodeVisitor::Visit(ETSort* in_node), with the
// call to DefaultVisit as its whole body.
#define ET_DEFINE_VISIT(cls, operation)         \
    void ETNodeVisitor::operation(cls* in_node) \
    {                                           \
        DefaultVisit(in_node);                  \
    }
// Adapts the four-argument form of a list entry to the macro above: the value and the enumerator
// play no part in a method's definition and are dropped.
#define ET_DEFINE_VISIT_OF_NODE(value, enumerator, cls, operation) ET_DEFINE_VISIT(cls, operation)
// The list is handed macros to apply to its entries, so both definitions must be in force at this
// point and can be undefined right after it. A class newly listed with a visit operation gets its
// default method from this expansion, but its header has to be included here too.
ET_NODE_LIST(ET_DEFINE_VISIT_OF_NODE, ET_NODE_LIST_SKIP_TYPE, ET_DEFINE_VISIT)
#undef ET_DEFINE_VISIT_OF_NODE
#undef ET_DEFINE_VISIT

} // namespace SQLEngine
} // namespace Tavro
