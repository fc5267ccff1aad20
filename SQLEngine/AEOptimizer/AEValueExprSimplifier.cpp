#include "SQLEngine/AEOptimizer/AEValueExprSimplifier.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/SEFunctionNames.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

using Support::SharedPtr;

namespace {

// COUNT over a literal of every row; NULL is no literal node.
bool IsCountOfAllLiteral(AENode* in_entry)
{
    if (AE_NT_VX_AGGR_FN != in_entry->GetNodeType())
    {
        return false;
    }
    AEAggrFunction* function = in_entry->GetAsValueExpr()->GetAsAggrFunction();
    return (SE_FUNCT_COUNT == function->GetFunctionID()) &&
           (SE_SET_QUANTIFIER_ALL == function->GetSetQuantifier()) &&
           (AE_NT_VX_LITERAL == function->GetOperand()->GetNodeType());
}

void SimplifyAggregationList(AEValueList* io_list)
{
    for (size_t index = 0; index < io_list->GetChildCount(); ++index)
    {
        if (IsCountOfAllLiteral(io_list->GetChild(index)))
        {
            SharedPtr<AEValueExpr> former =
                io_list->ReplaceNode(index, SharedPtr<AEValueExpr>(new AECountStarAggrFunction()));
        }
    }
}

} // namespace

AEValueExprSimplifier::~AEValueExprSimplifier() = default;

void AEValueExprSimplifier::Optimize(AEStatement* io_statement)
{
    TAVRO_ASSERT(io_statement);
    for (AETreeWalker walker(io_statement); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_RX_AGGREGATE == node->GetNodeType())
        {
            SimplifyAggregationList(node->GetAsRelationalExpr()->GetAsAggregate()->GetAggregationList());
        }
    }
}

} // namespace SQLEngine
} // namespace Tavro
