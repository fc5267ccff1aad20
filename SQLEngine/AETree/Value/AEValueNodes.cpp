#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/SESqlEngineException.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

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

// The name is also the label of the column the value produces.
void AERename::SetName(const tavro_wstring& in_name)
{
    if (in_name.IsNull() || in_name.IsEmpty())
    {
        SETHROW_INVALID_ARG_IN("AETree/Value/AERename");
    }
    m_name = in_name;
    if (HasOwnColumnMetadata())
    {
        InitializeColumnMetadata(GetOwnColumnMetadata());
    }
}

void AERename::InitializeColumnMetadata(DSI::DSIColumnMetadata& io_columnMetadata)
{
    io_columnMetadata.m_name = m_name;
    io_columnMetadata.m_label = m_name;
    io_columnMetadata.m_unnamed = false;
}

void AERename::GetName(tavro_wstring& out_name)
{
    out_name = m_name;
}

void AERename::GetLabel(tavro_wstring& out_label)
{
    out_label = m_name;
}

bool AERename::IsUnnamed()
{
    return false;
}

AERename::AERename(const AERename& in_other) : AEUnaryValueExpr(in_other), m_name(in_other.m_name) {}

DSI::DSIColumnMetadata* AERename::GetColumnMetadata()
{
    DSI::DSIColumnMetadata& operand = *AEUnaryValueExpr::GetColumnMetadata();
    if (m_operandSeen.IsNull() || (*m_operandSeen != operand))
    {
        SetColumnMetadata(operand.Clone());
        InitializeColumnMetadata(GetOwnColumnMetadata());
        m_operandSeen = operand.Clone();
    }
    return &GetOwnColumnMetadata();
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEPivotColumn, AE_NT_PIVOTCOLUMN, VisitPivotColumn)

AEPivotColumn::AEPivotColumn(Support::SharedPtr<AEValueList> in_values) : UnsafeSharedObjectT(std::move(in_values)) {}

AEPivotColumn::AEPivotColumn(Support::SharedPtr<AEValueList> in_values, const tavro_wstring& in_name)
    : UnsafeSharedObjectT(std::move(in_values))
{
    if (!in_name.IsEmpty())
    {
        SetName(in_name);
    }
}

tavro_wstring AEPivotColumn::GetLogString() const
{
    return m_name.IsEmpty() ? tavro_wstring("AEPivotColumn") : (tavro_wstring("AEPivotColumn: ") + m_name);
}

void AEPivotColumn::SetName(const tavro_wstring& in_name)
{
    if (in_name.IsEmpty())
    {
        SETHROW_INVALID_ARG_IN("AETree/Value/AEPivotColumn");
    }
    m_name = in_name;
}

AE_DEFINE_NODE_OPERATIONS(AEPivotColumnList, AE_NT_PIVOTCOLUMNLIST, VisitPivotColumnList)

} // namespace SQLEngine
} // namespace Tavro
