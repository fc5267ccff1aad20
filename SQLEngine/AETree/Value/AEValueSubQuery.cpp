#include "SQLEngine/AETree/Value/AEValueSubQuery.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

// A correlated subquery gives other rows for every outer row: only its base
// tables, wherever they stand, may keep their rows. An uncorrelated one gives
// the same rows every time: the relation and its relational children may.
void MarkCaching(AERelationalExpr& io_operand, bool in_isCorrelated)
{
    if (!in_isCorrelated)
    {
        io_operand.SetCanUseCache(true);
        return;
    }
    AETreeWalker walker(&io_operand);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (AE_NT_RX_TABLE == node->GetNodeType())
        {
            node->GetAsRelationalExpr()->SetCanUseCache(true);
        }
    }
}

} // namespace

AEValueSubQuery::AEValueSubQuery(Support::AutoPtr<AERelationalExpr> in_operand, bool in_isCorrelated)
    : AEUnaryExprT(std::move(in_operand)), m_isCorrelated(in_isCorrelated)
{
    AERelationalExpr* operand = GetOperand();
    TAVRO_ASSERT(operand->GetColumnCount() >= 1);
    MarkCaching(*operand, in_isCorrelated);
    DSI::IColumn* first = operand->GetColumn(0);
    SetMetadata(AEUtils::CloneMetadata(first->GetMetadata()));
    AEUtils::CopyColMetadata(first, &GetOwnColumnMetadata());
}

AE_DEFINE_NODE_OPERATIONS(AEValueSubQuery, AE_NT_VX_SUBQUERY, VisitValueSubQuery)

} // namespace SQLEngine
} // namespace Tavro
