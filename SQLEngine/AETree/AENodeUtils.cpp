#include "SQLEngine/AETree/AENodeUtils.h"

#include "SQLEngine/AETree/AENode.h"

namespace Tavro {
namespace SQLEngine {

bool IsSubQuery(const AENode* in_node)
{
    const AENodeType type = in_node->GetNodeType();
    return (AE_NT_RX_SUBQUERY == type) || (AE_NT_VX_SUBQUERY == type);
}

} // namespace SQLEngine
} // namespace Tavro
