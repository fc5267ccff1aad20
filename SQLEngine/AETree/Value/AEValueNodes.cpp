#include "SQLEngine/AETree/Value/AELeafValues.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SESqlEngineException.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

AE_DEFINE_NODE_OPERATIONS(AEValueList, AE_NT_VALUELIST, VisitValueList)

bool AEValueList::IsEqual(const AENode* in_another) const
{
    return AENode::IsEqual(in_another) && (GetChildCount() == in_another->GetChildCount());
}

AELiteral::AELiteral(PSLiteralType in_literalType, const tavro_wstring& in_value)
    : m_literalType(in_literalType), m_value(in_value)
{
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AELiteral, AE_NT_VX_LITERAL, VisitLiteral)

tavro_wstring AELiteral::GetLogString() const
{
    return tavro_wstring("AELiteral: ") + m_value;
}

bool AELiteral::IsEqual(const AENode* in_another) const
{
    if (!AENode::IsEqual(in_another))
    {
        return false;
    }
    const AELiteral* other = static_cast<const AELiteral*>(in_another);
    return (m_literalType == other->m_literalType) && (m_value == other->m_value);
}

AE_DEFINE_NODE_OPERATIONS(AEIntervalLiteral, AE_NT_VX_INTERVALLITERAL, VisitIntervalLiteral)

AE_DEFINE_NODE_OPERATIONS(AENull, AE_NT_VX_NULL, VisitNull)

AE_DEFINE_NODE_OPERATIONS(AENegate, AE_NT_VX_NEGATE, VisitNegate)

AERename::AERename(Support::SharedPtr<AEValueExpr> in_operand, const tavro_wstring& in_name)
    : AEUnaryValueExpr(std::move(in_operand))
{
    SetName(in_name);
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AERename, AE_NT_VX_RENAME, VisitRename)

tavro_wstring AERename::GetLogString() const
{
    return tavro_wstring("AERename: ") + m_name;
}

// The alias is also the name of the column the value produces.
void AERename::SetName(const tavro_wstring& in_name)
{
    m_name = in_name;
    GetColumnMetadata()->m_name = in_name;
    GetColumnMetadata()->m_unnamed = in_name.IsNull() || in_name.IsEmpty();
}

AEParameter::AEParameter(uint16_t in_index, bool in_useDefaultValue, DSI::DSIParameterType in_parameterType)
    : m_index(in_index), m_useDefaultValue(in_useDefaultValue), m_parameterType(in_parameterType)
{
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEParameter, AE_NT_VX_PARAMETER, VisitParameter)

tavro_wstring AEParameter::GetLogString() const
{
    return tavro_wstring("AEParameter: ") + tavro_wstring(std::to_string(m_index));
}

bool AEParameter::IsEqual(const AENode* in_another) const
{
    return AENode::IsEqual(in_another) && (m_index == static_cast<const AEParameter*>(in_another)->m_index);
}

Support::SqlTypeMetadata* AEParameter::GetMetadata()
{
    Support::SqlTypeMetadata* metadata = AEValueExpr::GetMetadata();
    if (nullptr == metadata)
    {
        SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
    }
    return metadata;
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEPivotColumn, AE_NT_PIVOTCOLUMN, VisitPivotColumn)

tavro_wstring AEPivotColumn::GetLogString() const
{
    return tavro_wstring("AEPivotColumn: ") + m_name;
}

AE_DEFINE_NODE_OPERATIONS(AEPivotColumnList, AE_NT_PIVOTCOLUMNLIST, VisitPivotColumnList)

} // namespace SQLEngine
} // namespace Tavro
