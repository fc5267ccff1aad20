/*
 * Presents two operands as one relation that has no join condition. Column count, column access,
 * data-needed marks and name search all go to the inherited Joined helpers, which work on both
 * operands.
 */
#include "SQLEngine/AETree/Relational/AECrossJoin.h"

namespace Tavro {
namespace SQLEngine {

AECrossJoin::AECrossJoin(Support::AutoPtr<AERelationalExpr> in_left, Support::AutoPtr<AERelationalExpr> in_right)
    : AEBinaryRelationalExpr(std::move(in_left), std::move(in_right))
{
    // The result is dropped: the call is made here so that a failure to count the joined columns
    // surfaces at construction.
    JoinedColumnCount();
}

AE_DEFINE_NODE_OPERATIONS(AECrossJoin, AE_NT_RX_CROSSJOIN, VisitCrossJoin)

uint16_t AECrossJoin::GetColumnCount() const
{
    return JoinedColumnCount();
}

DSI::IColumn* AECrossJoin::GetColumn(uint16_t in_index) const
{
    return JoinedColumn(in_index);
}

void AECrossJoin::SetDataNeeded(uint16_t in_column, bool in_isNeeded)
{
    JoinedSetDataNeeded(in_column, in_isNeeded);
}

bool AECrossJoin::FindQColumn(const AEQColumnName& in_name, bool in_isIdentifierCaseSensitive,
                              bool in_isQuotedCaseSensitive, AEColumnInfo& out_info)
{
    return JoinedFindQColumn(in_name, in_isIdentifierCaseSensitive, in_isQuotedCaseSensitive, out_info);
}

void AECrossJoin::EvaluateUseCaching()
{
    PresentRight().SetCanUseCache(true);
}

} // namespace SQLEngine
} // namespace Tavro
