/*
 * Passes column count and columns straight through from the operand, so a column index means the
 * same above and below this node.
 */
#include "SQLEngine/AETree/Relational/AEDistinct.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_NODE_OPERATIONS(AEDistinct, AE_NT_RX_DISTINCT, VisitDistinct)

uint16_t AEDistinct::GetColumnCount() const
{
    return PresentOperand().GetColumnCount();
}

DSI::IColumn* AEDistinct::GetColumn(uint16_t in_index) const
{
    return PresentOperand().GetColumn(in_index);
}

} // namespace SQLEngine
} // namespace Tavro
