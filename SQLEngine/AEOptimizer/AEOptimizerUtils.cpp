#include "SQLEngine/AEOptimizer/AEOptimizerUtils.h"

#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/AENodeUtils.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;

namespace {

const char* const UTILS_SOURCE_PATH = "AEOptimizer/AEOptimizerUtils";

// The nodes of that kind in the query holding the relation, outside the
// relation's own subtree. Gathered before any is changed, so that a change
// never disturbs the walk.
std::vector<AENode*> NodesOfTypeAround(AERelationalExpr* in_relation, AENodeType in_type)
{
    TAVRO_ASSERT(in_relation && in_relation->GetParent());
    std::vector<AENode*> nodes;
    for (AETreeWalker walker(AEFindQueryRoot(in_relation->GetParent())); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (node == in_relation)
        {
            walker.SkipCurSubTree();
        }
        else if (in_type == node->GetNodeType())
        {
            nodes.push_back(node);
        }
    }
    return nodes;
}

} // namespace

AENode* AEFindQueryRoot(AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    AENode* node = in_node;
    while ((nullptr != node->GetParent()) && !IsSubQuery(node))
    {
        node = node->GetParent();
    }
    return node;
}

AETable* AEGetAsTable(AERelationalExpr* in_relation)
{
    TAVRO_ASSERT(in_relation);
    if (AE_NT_RX_TABLE != in_relation->GetNodeType())
    {
        SETHROW_INVALID_ARG_IN(UTILS_SOURCE_PATH);
    }
    return in_relation->GetAsTable();
}

AETable* AEGetLeftOperandAsTable(AEBinaryRelationalExpr* in_relation)
{
    TAVRO_ASSERT(in_relation);
    return AEGetAsTable(in_relation->GetLeftOperand());
}

AETable* AEGetRightOperandAsTable(AEBinaryRelationalExpr* in_relation)
{
    TAVRO_ASSERT(in_relation);
    return AEGetAsTable(in_relation->GetRightOperand());
}

SharedPtr<DSIExtResultSet> AEGetLeftTableOperand(AEBinaryRelationalExpr* in_relation)
{
    return AEGetLeftOperandAsTable(in_relation)->GetTable();
}

SharedPtr<DSIExtResultSet> AEGetRightTableOperand(AEBinaryRelationalExpr* in_relation)
{
    return AEGetRightOperandAsTable(in_relation)->GetTable();
}

void AEUpdateColumns(AENamedRelationalExpr* in_oldRelation, AENamedRelationalExpr* in_newRelation)
{
    TAVRO_ASSERT(in_oldRelation && in_newRelation);
    for (AENode* node : NodesOfTypeAround(in_oldRelation, AE_NT_VX_COLUMN))
    {
        AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
        if (column->HasNamedRelation() && (in_oldRelation == column->GetNamedRelationalExpr()))
        {
            column->SetNamedRelationalExpr(in_newRelation);
        }
    }
}

void AEReplaceProxyColumns(AERelationalExpr* in_oldRelation, AENamedRelationalExpr* in_newRelation)
{
    TAVRO_ASSERT(in_oldRelation && in_newRelation);
    for (AENode* node : NodesOfTypeAround(in_oldRelation, AE_NT_VX_PROXYCOLUMN))
    {
        AEProxyColumn* proxy = node->GetAsValueExpr()->GetAsProxyColumn();
        if (in_oldRelation == proxy->GetRelationalExpr())
        {
            AETreeManipulator::ReplaceValueExpr(
                proxy, AutoPtr<AEValueExpr>(new AEColumn(in_newRelation, proxy->GetColumnNum())));
        }
    }
}

} // namespace SQLEngine
} // namespace Tavro
