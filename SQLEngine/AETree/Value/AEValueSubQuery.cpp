#include "SQLEngine/AETree/Value/AEValueSubQuery.h"

#include "SQLEngine/AETree/AEUtils.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

AEValueSubQuery::AEValueSubQuery(Support::AutoPtr<AERelationalExpr> in_operand, bool in_isCorrelated)
    : AEUnaryExprT(std::move(in_operand)), m_isCorrelated(in_isCorrelated)
{
    AERelationalExpr* operand = GetOperand();
    TAVRO_ASSERT(operand->GetColumnCount() >= 1);
    DSI::IColumn* first = operand->GetColumn(0);
    SetMetadata(AEUtils::CloneMetadata(first->GetMetadata()));
    AEUtils::CopyColMetadata(first, &GetOwnColumnMetadata());
}

AE_DEFINE_NODE_OPERATIONS(AEValueSubQuery, AE_NT_VX_SUBQUERY, VisitValueSubQuery)

} // namespace SQLEngine
} // namespace Tavro
