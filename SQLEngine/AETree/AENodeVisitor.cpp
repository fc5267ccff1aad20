/*
 * Gives each visit operation in AE_NODE_VISITOR_LIST a default body that passes the node to
 * RouteByDefault, where the static node type picks the overload. A visitor overrides the
 * operations it handles and may override DefaultVisit to catch the rest; without that, such a node
 * raises.
 */
#include "SQLEngine/AETree/AENodeVisitor.h"

#include "SQLEngine/AETree/AEDeclaredNodeClasses.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"
#include "SQLEngine/AETree/Value/AEOperatorValues.h"
#include "SQLEngine/AETree/Value/AELeafValues.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/AETree/Value/AEUnpivotGroupDefinition.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

// Where an operation of the base sends its node: a cast function is a scalar
// function; every other node goes to DefaultVisit.
void RouteByDefault(AENodeVisitor& in_visitor, AENode* in_node)
{
    in_visitor.DefaultVisit(in_node);
}

void RouteByDefault(AENodeVisitor& in_visitor, AECastFn* in_node)
{
    // An AECastFn pointer matches this overload exactly, so it wins over the one that needs a
    // conversion to AENode.
    in_visitor.VisitScalarFn(in_node);
}

} // namespace

AENodeVisitor::~AENodeVisitor() = default;

#define AE_DEFINE_DEFAULT_VISIT(Class, Operation) \
    void AENodeVisitor::Operation(Class* in_node) { RouteByDefault(*this, in_node); }
// Converting each class pointer to AENode needs the complete class, hence the node headers
// included above.
AE_NODE_VISITOR_LIST(AE_DEFINE_DEFAULT_VISIT)
#undef AE_DEFINE_DEFAULT_VISIT

void AENodeVisitor::DefaultVisit(AENode*)
{
    SETHROW_INVALID_OPR("DefaultVisit");
}

} // namespace SQLEngine
} // namespace Tavro
