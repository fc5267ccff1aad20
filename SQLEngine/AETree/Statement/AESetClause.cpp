#include "SQLEngine/AETree/Value/AESetClause.h"

#include "AEAssignedValueTyping.h"
#include "SQLEngine/SESqlEngineException.h"

#include <set>

namespace Tavro {
namespace SQLEngine {

AESetClause::AESetClause(Support::SharedPtr<AEColumn> in_column, Support::SharedPtr<AEValueExpr> in_value)
    : AEBinaryExprT(std::move(in_column), std::move(in_value))
{
    Support::SqlTypeMetadata* column = GetLeftOperand()->GetMetadata();
    TAVRO_ASSERT(column);
    RetypeLiteralForColumn(*column, *GetRightOperand());
}

AE_DEFINE_NODE_OPERATIONS(AESetClause, AE_NT_SETCLAUSE, VisitSetClause)

AE_DEFINE_NODE_OPERATIONS(AESetClauseList, AE_NT_SETCLAUSELIST, VisitSetClauseList)

void AESetClauseList::Validate()
{
    TAVRO_ASSERT(0 != GetChildCount());
    std::set<Support::tavro_wstring> assigned;
    for (size_t i = 0; i < GetChildCount(); ++i)
    {
        Support::tavro_wstring name;
        GetChild(i)->GetLeftOperand()->GetName(name);
        if (!assigned.insert(name).second)
        {
            SETHROW(SE_ERR_DUPLICATED_UPDATE_COL_NAME, name);
        }
    }
    AENode::Validate();
}

} // namespace SQLEngine
} // namespace Tavro
