#include "SQLEngine/AETree/Value/AEAdd.h"

namespace Tavro {
namespace SQLEngine {

AE_DEFINE_ARITHMETIC_NODE_CLASS(AEAdd, AE_NT_VX_ADD, VisitAdd, AE_LTC_ADD)

// A concatenation is not a sum: a || b and a + b differ, and b || a is
// another text.
bool AEAdd::IsEquivalent(const AENode* in_another) const
{
    if (AE_NT_VX_ADD != in_another->GetNodeType())
    {
        return false;
    }
    const AEAdd& other = static_cast<const AEAdd&>(*in_another);
    if (m_isConcatenation != other.m_isConcatenation)
    {
        return false;
    }
    return m_isConcatenation ? AEBinaryValueExpr::IsEquivalent(in_another) : IsEquivalentInEitherOrder(in_another);
}

} // namespace SQLEngine
} // namespace Tavro
