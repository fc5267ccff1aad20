/*
 * Defines the node operations of the simple and searched WHEN clauses, COUNT(*), and the ordinary
 * and custom aggregate functions, tying each class to its node type and visitor method.
 */
#include "SQLEngine/AETree/Value/AEOperatorValues.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_NODE_OPERATIONS(AESimpleWhenClause, AE_NT_VX_SIMPLEWHEN, VisitSimpleWhenClause)
AE_DEFINE_NODE_OPERATIONS(AESearchedWhenClause, AE_NT_VX_SEARCHEDWHEN, VisitSearchedWhenClause)
AE_DEFINE_NODE_OPERATIONS(AECountStarAggrFunction, AE_NT_VX_COUNTSTAR, VisitCountStarAggrFunction)
AE_DEFINE_NODE_OPERATIONS(AEAggrFunction, AE_NT_VX_AGGR_FN, VisitAggrFunction)
AE_DEFINE_NODE_OPERATIONS(AECustomAggregateFn, AE_NT_VX_CUSTOM_AGGR_FN, VisitCustomAggregateFn)

} // namespace SQLEngine
} // namespace Tavro
