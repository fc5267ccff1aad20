/*
 * Implements the value node that wraps a data source's native expression with its parameter list,
 * parameter types and names. The constructor takes over the list and the types, and copies the
 * result type, so the node depends on neither afterwards. Copies of the node share the native
 * expression but have their own list and types. Validate reports an incomplete node as an invalid
 * tree, while the getters throw on a missing member.
 */
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AETree/Value/AENativeValueExpr";

} // namespace

AENativeValueExpr::AENativeValueExpr(Support::SharedPtr<DSIExtNativeValueExpression> in_nativeValue,
                                     const Support::SqlTypeMetadata& in_resultType,
                                     Support::AutoPtr<AEValueList> in_paramList,
                                     Support::AutoVector<Support::SqlTypeMetadata>& io_paramTypes,
                                     const std::vector<Support::tavro_wstring>& in_paramNames)
    : m_paramList(std::move(in_paramList)), m_nativeValue(std::move(in_nativeValue)), m_paramNames(in_paramNames)
{
    // Checked before the swap, so a refused call leaves the caller's parameter types in place.
    if (m_paramList.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    m_paramList->SetParent(this);
    // Moves the types out of the caller's vector, which gets this node's empty one in exchange.
    m_paramMetadata.swap(io_paramTypes);
    SetMetadata(AEUtils::CloneMetadata(&in_resultType));
    SetHasDynamicParameter(m_paramList->HasDynamicParameterExpr());
}

AENativeValueExpr::AENativeValueExpr(const AENativeValueExpr& in_other)
    : AEValueExpr(in_other),
      m_paramList(in_other.m_paramList.IsNull() ? nullptr : new AEValueList(*in_other.m_paramList)),
      m_nativeValue(in_other.m_nativeValue),
      m_paramNames(in_other.m_paramNames)
{
    if (!m_paramList.IsNull())
    {
        // The copied list must point up to this node, not to the one copied from.
        m_paramList->SetParent(this);
    }
    m_paramMetadata.reserve(in_other.m_paramMetadata.size());
    for (Support::SqlTypeMetadata* type : in_other.m_paramMetadata)
    {
        // A null type is copied as null, so that the types keep their positions: of three with the
        // second null, the copy also has three.
        m_paramMetadata.TakeOwnership(type ? type->Clone().Detach() : nullptr);
    }
}

AENativeValueExpr::~AENativeValueExpr() = default;

AE_DEFINE_NODE_OPERATIONS(AENativeValueExpr, AE_NT_VX_NATIVE, VisitNativeValueExpr)

AENode* AENativeValueExpr::GetChild(size_t in_index)
{
    return const_cast<AENode*>(static_cast<const AENativeValueExpr*>(this)->GetChild(in_index));
}

const AENode* AENativeValueExpr::GetChild(size_t in_index) const
{
    // The parameter list is the only child, so 0 is the only valid index.
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    return GetParamList();
}

void AENativeValueExpr::GetDirectDependencies(std::vector<AENode*>& out_dependencies)
{
    out_dependencies.push_back(m_paramList.Get());
}

void AENativeValueExpr::Validate()
{
    // The members are tested directly because GetNativeValue and GetParamList would throw an
    // invalid-operation error instead.
    if (m_nativeValue.IsNull())
    {
        AETHROW_INVALID_AET();
    }
    if (m_paramList.IsNull())
    {
        AETHROW_INVALID_AET();
    }
    if (nullptr == GetOwnMetadata())
    {
        AETHROW_INVALID_AET();
    }
    AEUtils::CheckNativeParameterForNullMetadata(m_paramMetadata);
    AENode::Validate();
}

Support::SharedPtr<DSIExtNativeValueExpression> AENativeValueExpr::GetNativeValue() const
{
    if (m_nativeValue.IsNull())
    {
        SETHROW_INVALID_OPR_IN("GetNativeValue", SOURCE_PATH);
    }
    return m_nativeValue;
}

AEValueList* AENativeValueExpr::GetParamList() const
{
    if (m_paramList.IsNull())
    {
        SETHROW_INVALID_OPR_IN("GetParamList", SOURCE_PATH);
    }
    return m_paramList.Get();
}

} // namespace SQLEngine
} // namespace Tavro
