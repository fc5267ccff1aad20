#include "SQLEngine/AETree/Value/AEScalarFn.h"

#include "SQLEngine/AEBuilder/Value/AEScalarFnMetadataFactory.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SqlTypeMetadata;
using Support::tavro_wstring;

namespace {

const char* const SCALAR_FN_SOURCE_PATH = "AETree/Value/AEScalarFn";

// Types handed out by the metadata rules, freed unless taken over.
struct FreshTypes
{
    ~FreshTypes()
    {
        for (SqlTypeMetadata* type : m_types)
        {
            delete type;
        }
    }
    std::vector<SqlTypeMetadata*> m_types;
};

} // namespace

AEFunctionCallExpr::AEFunctionCallExpr(AutoPtr<AEValueList> in_arguments, const char* in_sourcePath)
    : Base(std::move(in_arguments)), m_sourcePath(in_sourcePath)
{
    SetHasDynamicParameter(HasArguments() && GetArguments()->HasDynamicParameterExpr());
}

const AENode* AEFunctionCallExpr::CheckedChild(size_t in_index) const
{
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG_IN(m_sourcePath);
    }
    if (!HasArguments())
    {
        SETHROW_INVALID_OPR_IN("GetChild", m_sourcePath);
    }
    return GetArguments();
}

AENode* AEFunctionCallExpr::GetChild(size_t in_index) { return const_cast<AENode*>(CheckedChild(in_index)); }
const AENode* AEFunctionCallExpr::GetChild(size_t in_index) const { return CheckedChild(in_index); }

void AEFunctionCallExpr::GetDirectDependencies(std::vector<AENode*>& out_dependencies)
{
    out_dependencies.push_back(GetArguments());
}

void AEFunctionCallExpr::SetArguments(AutoPtr<AEValueList> in_arguments)
{
    if (in_arguments.IsNull())
    {
        SETHROW_INVALID_ARG_IN(m_sourcePath);
    }
    if (HasArguments())
    {
        SETHROW_INVALID_OPR_IN("SetArguments", m_sourcePath);
    }
    Slot<0>() = std::move(in_arguments);
    Slot<0>()->SetParent(this);
    SetHasDynamicParameter(GetArguments()->HasDynamicParameterExpr());
}

AEScalarFn::AEScalarFn(const tavro_wstring& in_name, SEScalarFnID in_functionId, AutoPtr<SqlTypeMetadata> in_resultType,
                       AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata, AutoPtr<AEValueList> in_arguments,
                       std::vector<SqlTypeMetadata*>& io_expectedArgMetadata)
    : AEFunctionCallExpr(std::move(in_arguments), SCALAR_FN_SOURCE_PATH),
      m_name(in_name),
      m_functionId(in_functionId),
      m_hasConvertTypeParameter(HasArguments() && (GetArguments()->GetChildCount() > 2))
{
    if (in_resultType.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SCALAR_FN_SOURCE_PATH);
    }
    TakeMetadata(std::move(in_resultType), std::move(in_columnMetadata), io_expectedArgMetadata);
}

AEScalarFn::AEScalarFn(const AEScalarFn& in_other)
    : AEFunctionCallExpr(in_other),
      m_name(in_other.m_name),
      m_functionId(in_other.m_functionId),
      m_hasConvertTypeParameter(in_other.m_hasConvertTypeParameter)
{
    m_expectedArgMetadata.reserve(in_other.m_expectedArgMetadata.size());
    for (const SqlTypeMetadata* type : in_other.m_expectedArgMetadata)
    {
        m_expectedArgMetadata.TakeOwnership(type->Clone().Detach());
    }
}

void AEScalarFn::TakeMetadata(AutoPtr<SqlTypeMetadata> in_resultType, AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata,
                              std::vector<SqlTypeMetadata*>& io_expectedArgMetadata)
{
    SetMetadata(std::move(in_resultType));
    if (!in_columnMetadata.IsNull())
    {
        SetColumnMetadata(std::move(in_columnMetadata));
    }
    m_expectedArgMetadata.DeleteClear();
    m_expectedArgMetadata.reserve(io_expectedArgMetadata.size());
    for (SqlTypeMetadata* type : io_expectedArgMetadata)
    {
        m_expectedArgMetadata.TakeOwnership(type);
    }
    io_expectedArgMetadata.clear();

    DSI::DSIColumnMetadata& column = GetOwnColumnMetadata();
    column.m_unnamed = true;
    column.m_name.Clear();
    column.m_charOrBinaryLength = Support::tavro_number_cast_throw<uint32_t>(
        GetOwnMetadata()->GetLengthOrIntervalPrecision(), "AEScalarFn", SCALAR_FN_SOURCE_PATH, __LINE__);
    if ((0 == column.m_charOrBinaryLength) && GetOwnMetadata()->IsAnyCharacterType())
    {
        column.m_charOrBinaryLength = LargestTextArgumentSize();
    }
}

// Text of any length has no length to describe it by: the text it comes
// from is described with a size, the largest of its text arguments'.
uint32_t AEScalarFn::LargestTextArgumentSize() const
{
    uint32_t largest = 0;
    const AEValueList* arguments = GetArguments();
    for (size_t i = 0; arguments && (i < arguments->GetChildCount()); ++i)
    {
        AEValueExpr* argument = const_cast<AEValueList*>(arguments)->GetChild(i);
        const SqlTypeMetadata* type = argument->GetReadOnlyMetadata();
        if (type && type->IsAnyCharacterType())
        {
            largest = std::max(largest, argument->GetColumnSize());
        }
    }
    return largest;
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEScalarFn, AE_NT_VX_SCALAR_FN, VisitScalarFn)

tavro_wstring AEScalarFn::GetLogString() const { return tavro_wstring("AEScalarFn: ") + m_name; }

AECastFn* AEScalarFn::GetAsCastFn() { SETHROW_INVALID_OPR_IN("GetAsCastFn", SCALAR_FN_SOURCE_PATH); }
const AECastFn* AEScalarFn::GetAsCastFn() const { SETHROW_INVALID_OPR_IN("GetAsCastFn", SCALAR_FN_SOURCE_PATH); }

bool AEScalarFn::KeepsResultType(const SqlTypeMetadata& in_current, const SqlTypeMetadata& in_fresh)
{
    return (in_current.GetSqlType() == in_fresh.GetSqlType()) && (in_current.IsUnsigned() == in_fresh.IsUnsigned()) &&
           (in_current.GetLengthOrIntervalPrecision() == in_fresh.GetLengthOrIntervalPrecision()) &&
           (in_current.IsLengthUnbounded() == in_fresh.IsLengthUnbounded());
}

void AEScalarFn::UpdateMetadata(DSIExtDataEngineContext& in_context)
{
    AutoPtr<SqlTypeMetadata> resultType;
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata;
    FreshTypes expected;
    AEScalarFnMetadataFactory::MakeNewMetadata(&in_context, m_name, m_functionId, GetArguments(), resultType,
                                               columnMetadata, expected.m_types);
    AEScalarFnMetadataFactory::ValidateMetadata(&in_context, m_name, m_functionId, GetArguments());
    if (KeepsResultType(*GetOwnMetadata(), *resultType))
    {
        return;
    }
    TakeMetadata(std::move(resultType), std::move(columnMetadata), expected.m_types);
}

bool AEScalarFn::IsEqual(const AENode* in_another) const
{
    TAVRO_ASSERT(in_another);
    if (!AENode::IsEqual(in_another))
    {
        return false;
    }
    const AEScalarFn* another = static_cast<const AEScalarFn*>(in_another);
    if (m_functionId != another->m_functionId)
    {
        return false;
    }
    return (SE_FN_NOT_BUILT_IN != m_functionId) || m_name.IsEqual(another->m_name, false);
}

AECastFn::AECastFn(const tavro_wstring& in_name, SEScalarFnID in_functionId, AutoPtr<SqlTypeMetadata> in_resultType,
                   AutoPtr<DSI::DSIColumnMetadata> in_columnMetadata, AutoPtr<AEValueList> in_arguments,
                   std::vector<SqlTypeMetadata*>& io_expectedArgMetadata, const tavro_wstring& in_format)
    : AEScalarFn(in_name, in_functionId, std::move(in_resultType), std::move(in_columnMetadata),
                 std::move(in_arguments), io_expectedArgMetadata),
      m_format(in_format)
{
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AECastFn, AE_NT_VX_CAST_FN, VisitCastFn)

tavro_wstring AECastFn::GetLogString() const
{
    tavro_wstring log("AECastFn: ");
    if (m_format.IsNull() || m_format.IsEmpty())
    {
        return log;
    }
    // The format is written between double quotes, each inner one doubled.
    const tavro_wstring quote("\"");
    tavro_wstring quoted(m_format);
    quoted.Replace(quote, quote + quote);
    return log + tavro_wstring("FORMAT: ") + quote + quoted + quote;
}

bool AECastFn::IsEqual(const AENode* in_another) const
{
    return AEScalarFn::IsEqual(in_another) && (m_format == static_cast<const AECastFn*>(in_another)->m_format);
}

} // namespace SQLEngine
} // namespace Tavro
