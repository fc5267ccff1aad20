#include "SQLEngine/AETree/Value/AEScalarFn.h"

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

AEScalarFn::AEScalarFn(const tavro_wstring& in_name, uint32_t in_functionId,
                       Support::AutoPtr<AEValueList> in_arguments)
    : AEFunctionCallExpr(std::move(in_arguments)), m_name(in_name), m_functionId(in_functionId)
{
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEScalarFn, AE_NT_VX_SCALAR_FN, VisitScalarFn)

tavro_wstring AEScalarFn::GetLogString() const
{
    return tavro_wstring("AEScalarFn: ") + m_name;
}

bool AEScalarFn::IsEqual(const AENode* in_another) const
{
    return AENode::IsEqual(in_another) && (m_functionId == static_cast<const AEScalarFn*>(in_another)->m_functionId) &&
           (GetChildCount() == in_another->GetChildCount());
}

AECastFn::AECastFn(Support::AutoPtr<AEValueList> in_arguments)
    : AEScalarFn(tavro_wstring("CAST"), CAST_FUNCTION_ID, std::move(in_arguments))
{
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AECastFn, AE_NT_VX_CAST_FN, VisitCastFn)

tavro_wstring AECastFn::GetLogString() const
{
    return tavro_wstring("AECastFn");
}

AE_DEFINE_NODE_OPERATIONS(AECustomScalarFn, AE_NT_VX_CUSTOM_SCALAR_FN, VisitCustomScalarFn)

} // namespace SQLEngine
} // namespace Tavro
