#include "SQLEngine/AETree/Value/AEScalarFn.h"

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

AEScalarFn::AEScalarFn(const tavro_wstring& in_name, uint32_t in_functionId,
                       Support::AutoPtr<AEValueList> in_arguments)
    : m_name(in_name), m_functionId(in_functionId), m_arguments(std::move(in_arguments))
{
    AEOperandHolders::Reparent(this, m_arguments);
}

AEScalarFn::AEScalarFn(const AEScalarFn& in_other)
    : AEValueExpr(in_other),
      m_name(in_other.m_name),
      m_functionId(in_other.m_functionId),
      m_arguments(AEOperandHolders::CloneInto(in_other.m_arguments))
{
    AEOperandHolders::Reparent(this, m_arguments);
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEScalarFn, AE_NT_VX_SCALAR_FN, VisitScalarFn)

tavro_wstring AEScalarFn::GetLogString() const
{
    return tavro_wstring("AEScalarFn: ") + m_name;
}

const AENode* AEScalarFn::GetChild(size_t in_index) const
{
    if (in_index >= GetChildCount())
    {
        SETHROW_INVALID_ARG();
    }
    return m_arguments.Get();
}

AENode* AEScalarFn::GetChild(size_t in_index)
{
    return const_cast<AENode*>(static_cast<const AEScalarFn*>(this)->GetChild(in_index));
}

void AEScalarFn::GetDirectDependencies(std::vector<AENode*>& out_dependencies)
{
    if (!m_arguments.IsNull())
    {
        out_dependencies.push_back(m_arguments.Get());
    }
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

} // namespace SQLEngine
} // namespace Tavro
