#include "SQLEngine/AETree/Value/AEValueList.h"

#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_NODE_OPERATIONS(AEValueList, AE_NT_VALUELIST, VisitValueList)

bool AEValueList::IsEqual(const AENode* in_another) const
{
    TAVRO_ASSERT(in_another);
    return (AE_NT_VALUELIST == in_another->GetNodeType()) && (GetChildCount() == in_another->GetChildCount());
}

bool AEValueList::HasDynamicParameterExpr() const
{
    for (size_t index = 0; index < GetChildCount(); ++index)
    {
        if (GetChild(index)->HasDynamicParameter())
        {
            return true;
        }
    }
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
