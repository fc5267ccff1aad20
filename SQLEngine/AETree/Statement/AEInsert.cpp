#include "AEAssignedValueTyping.h"
#include "AEValidatedCopy.h"
#include "SQLEngine/AETree/Statement/AEDmlStatements.h"

#include "../AETypeUtilities.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSupportedConversions.h"
#include "SQLEngine/SESqlEngineException.h"

#include <set>
#include <string>
#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

constexpr const char* INSERT_SOURCE_PATH = "AETree/Statement/AEInsert";

Support::AutoPtr<AEValueList> RequireList(Support::AutoPtr<AEValueList> in_list)
{
    if (in_list.IsNull())
    {
        SETHROW_INVALID_ARG_IN(INSERT_SOURCE_PATH);
    }
    return in_list;
}

Support::AutoPtr<AEValueList> CloneList(const AEValueList& in_list)
{
    Support::AutoPtr<AENode> copy = in_list.Clone();
    return Support::AutoPtr<AEValueList>(copy.Detach()->GetAsValueList());
}

// The markers among the values when every other value is NULL; none when a
// value of another kind is there to type them.
std::vector<AEParameter*> MarkersAmongNulls(const std::vector<AEValueExpr*>& in_values)
{
    std::vector<AEParameter*> markers;
    for (AEValueExpr* value : in_values)
    {
        if (AE_NT_VX_PARAMETER == value->GetNodeType())
        {
            markers.push_back(value->GetAsParameter());
        }
        else if (AE_NT_VX_NULL != value->GetNodeType())
        {
            return {};
        }
    }
    return markers;
}

} // namespace

AEInsert::AEInsert(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AEValueList> in_insertColumns,
                   Support::AutoPtr<AERelationalExpr> in_source, DSIExtDataEngineContext* in_context)
    : AEInsertBase(std::move(in_table), std::move(in_source)),
      m_insertColumns(RequireList(std::move(in_insertColumns))),
      m_dataEngineContext(in_context),
      m_isRecursiveComputed(false),
      m_isRecursive(false),
      m_isValidated(false)
{
    if (nullptr == in_context)
    {
        SETHROW_INVALID_ARG_IN(INSERT_SOURCE_PATH);
    }
    m_insertColumns->SetParent(this);
    UpdateDefaultAndLiteralMetadata();
    Validate();
}

AEInsert::AEInsert(const AEInsert& in_other)
    : AEInsertBase(in_other),
      m_insertColumns(CloneList(*in_other.m_insertColumns)),
      m_dataEngineContext(in_other.m_dataEngineContext),
      m_isRecursiveComputed(in_other.m_isRecursiveComputed),
      m_isRecursive(in_other.m_isRecursive),
      m_isValidated(in_other.m_isValidated)
{
    m_insertColumns->SetParent(this);
}

AE_DEFINE_VALIDATED_STATEMENT_OPERATIONS(AEInsert, AE_NT_STMT_INSERT, VisitInsert)

const DSI::ExecutedSQLInfo& AEInsert::GetExecutedSQLInfo() const
{
    return DSI::ExecutedSQLInfo::INSERT;
}

size_t AEInsert::GetChildCount() const
{
    return HasColumnList() ? 3 : 2;
}

AENode* AEInsert::GetChild(size_t in_index)
{
    return const_cast<AENode*>(static_cast<const AEInsert*>(this)->GetChild(in_index));
}

const AENode* AEInsert::GetChild(size_t in_index) const
{
    if (in_index < 2)
    {
        return AEInsertBase::GetChild(in_index);
    }
    if ((2 == in_index) && HasColumnList())
    {
        return m_insertColumns.Get();
    }
    SETHROW_INVALID_ARG_IN(INSERT_SOURCE_PATH);
}

bool AEInsert::IsRecursive()
{
    if (!m_isRecursiveComputed)
    {
        AETreeWalker walker(GetRightOperand());
        while (walker.HasMore() && !m_isRecursive)
        {
            m_isRecursive = GetLeftOperand()->IsEqual(walker.GetNext());
        }
        m_isRecursiveComputed = true;
    }
    return m_isRecursive;
}

uint16_t AEInsert::GetTargetCount() const
{
    return HasColumnList() ? static_cast<uint16_t>(m_insertColumns->GetChildCount())
                           : GetLeftOperand()->GetColumnCount();
}

AEColumn* AEInsert::GetListedColumn(size_t in_index) const
{
    AEValueExpr* entry = m_insertColumns->GetChild(in_index);
    TAVRO_ASSERT(AE_NT_VX_COLUMN == entry->GetNodeType());
    return entry->GetAsColumn();
}

void AEInsert::ValidateNumberColumns()
{
    const uint16_t sourceCount = GetRightOperand()->GetColumnCount();
    // The listed count is compared unnarrowed: a list longer than a column
    // count holds never matches.
    const size_t targetCount =
        HasColumnList() ? m_insertColumns->GetChildCount() : size_t(GetLeftOperand()->GetColumnCount());
    if (targetCount != sourceCount)
    {
        SETHROW(SE_ERR_INVALID_NUM_INSERT_VALUES, std::to_string(sourceCount), std::to_string(targetCount));
    }
}

std::vector<Support::SqlTypeMetadata*> AEInsert::GetTargetMetadata() const
{
    std::vector<Support::SqlTypeMetadata*> targets;
    const uint16_t count = GetTargetCount();
    targets.reserve(count);
    for (uint16_t i = 0; i < count; ++i)
    {
        targets.push_back(HasColumnList() ? GetListedColumn(i)->GetMetadata()
                                          : GetLeftOperand()->GetColumn(i)->GetMetadata());
    }
    return targets;
}

void AEInsert::TypeRow(AEValueList& io_row, const std::vector<Support::SqlTypeMetadata*>& in_targets) const
{
    TAVRO_ASSERT(io_row.GetChildCount() == in_targets.size());
    for (size_t i = 0; i < in_targets.size(); ++i)
    {
        AEValueExpr& value = *io_row.GetChild(i);
        if (AE_NT_VX_DEFAULT == value.GetNodeType())
        {
            value.GetAsDefault()->SetMetadata(in_targets[i]);
        }
        else
        {
            RetypeLiteralForColumn(*in_targets[i], value);
        }
    }
}

void AEInsert::TypeSelectedMarkers()
{
    for (uint16_t position = 0; position < GetTargetCount(); ++position)
    {
        TypeMarkersDelivering(*GetRightOperand(), position, position);
    }
}

// A marker that stands as a whole value of the column the source delivers
// at in_column (selected as it stands or renamed, in either arm of a UNION,
// through a derived table, a filter, DISTINCT or TOP) fills the target
// column at in_target, as a marker of the VALUES form does: the select list
// typed it before the statement was there to say which column. A marker
// inside an expression is typed by the expression.
void AEInsert::TypeMarkersDelivering(AERelationalExpr& io_source, uint16_t in_column, uint16_t in_target)
{
    switch (io_source.GetNodeType())
    {
    case AE_NT_RX_PROJECT:
        TypeSelectedValue(*io_source.GetAsProject()->GetProjectionList()->GetChild(in_column), in_target);
        return;
    case AE_NT_RX_UNION:
        // Its columns were worked out from its arms' markers before they
        // were typed: the INSERT checks what it stores by them.
        TypeMarkersOfArms(io_source, in_column, in_target);
        io_source.GetAsUnion()->Retype();
        return;
    case AE_NT_RX_SUBQUERY:
    case AE_NT_RX_SELECT:
    case AE_NT_RX_DISTINCT:
    case AE_NT_RX_TOP:
        TypeMarkersOfArms(io_source, in_column, in_target);
        return;
    default:
        return;
    }
}

// Each relational operand delivers its column at the same position.
void AEInsert::TypeMarkersOfArms(AERelationalExpr& io_source, uint16_t in_column, uint16_t in_target)
{
    for (size_t i = 0; i < io_source.GetChildCount(); ++i)
    {
        AENode* operand = io_source.GetChild(i);
        if (operand && operand->IsRelationalExpr())
        {
            TypeMarkersDelivering(*operand->GetAsRelationalExpr(), in_column, in_target);
        }
    }
}

void AEInsert::TypeSelectedValue(AEValueExpr& io_value, uint16_t in_target)
{
    AEValueExpr* value = &io_value;
    while (AE_NT_VX_RENAME == value->GetNodeType())
    {
        value = value->GetChild(0)->GetAsValueExpr();
    }
    if (AE_NT_VX_PARAMETER == value->GetNodeType())
    {
        value->GetAsParameter()->TypeAsInsertTarget(*this, in_target);
        return;
    }
    if (AE_NT_VX_SEARCHEDCASE == value->GetNodeType())
    {
        TypeCaseOfMarkers(*value->GetAsSearchedCase(), in_target);
        return;
    }
    if (AE_NT_VX_NEGATE == value->GetNodeType())
    {
        TypeNegatedMarker(*value, in_target);
        return;
    }
    if (AE_NT_VX_SCALAR_FN == value->GetNodeType())
    {
        TypeExtremeOfMarkers(*value->GetAsScalarFn(), in_target);
        return;
    }
    // A column of a derived table of this select: the value it selects.
    if (AE_NT_VX_COLUMN == value->GetNodeType())
    {
        AEColumn& column = *value->GetAsColumn();
        AENamedRelationalExpr* relation = column.GetNamedRelationalExpr();
        if (!column.IsOuterRef() && relation && (AE_NT_RX_SUBQUERY == relation->GetNodeType()))
        {
            TypeMarkersDelivering(*relation, column.GetColumnNum(), in_target);
        }
    }
}

// A CASE (COALESCE among them) whose every THEN and ELSE value is a marker or
// NULL has nothing beside its markers to type them: the column it fills does.
// Each copy of such a marker (COALESCE tests the one it returns) is typed
// alike, and the CASE again.
void AEInsert::TypeCaseOfMarkers(AESearchedCase& io_case, uint16_t in_target)
{
    std::vector<AEValueExpr*> results;
    AEValueList& clauses = *io_case.GetWhenClauseList();
    for (size_t i = 0; i < clauses.GetChildCount(); ++i)
    {
        results.push_back(clauses.GetChild(i)->GetChild(1)->GetAsValueExpr());
    }
    if (io_case.HasElseClause())
    {
        results.push_back(io_case.GetElseClause());
    }
    std::set<uint16_t> returned;
    for (const AEParameter* marker : MarkersAmongNulls(results))
    {
        returned.insert(marker->GetIndex());
    }
    if (returned.empty())
    {
        return;
    }
    AETreeWalker walker(&io_case);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if ((AE_NT_VX_PARAMETER == node->GetNodeType()) &&
            (0 != returned.count(node->GetAsValueExpr()->GetAsParameter()->GetIndex())))
        {
            node->GetAsValueExpr()->GetAsParameter()->TypeAsInsertTarget(*this, in_target);
        }
    }
    io_case.Retype();
}

// -? has nothing but its marker to type it, and the negation is described
// by the marker: a number column it fills types the marker. Text is no
// operand of a negation, so a text column leaves the marker as it was.
void AEInsert::TypeNegatedMarker(AEValueExpr& io_negation, uint16_t in_target)
{
    AENode* operand = io_negation.GetChild(0);
    if ((AE_NT_VX_PARAMETER == operand->GetNodeType()) && AEUtils::IsTypeNumeric(GetTargetMetadata()[in_target]))
    {
        operand->GetAsValueExpr()->GetAsParameter()->TypeAsInsertTarget(*this, in_target);
    }
}

// GREATEST and LEAST whose every value is a marker or NULL compare in the
// type of the column they fill, as a CASE of markers only does; the call
// then takes its types again from its markers.
void AEInsert::TypeExtremeOfMarkers(AEScalarFn& io_call, uint16_t in_target)
{
    const SEScalarFnID function = io_call.GetScalarFnID();
    if ((SE_FN_GREATEST != function) && (SE_FN_LEAST != function))
    {
        return;
    }
    AEValueList& arguments = *io_call.GetArguments();
    std::vector<AEValueExpr*> values;
    for (size_t i = 0; i < arguments.GetChildCount(); ++i)
    {
        values.push_back(arguments.GetChild(i));
    }
    const std::vector<AEParameter*> markers = MarkersAmongNulls(values);
    if (markers.empty())
    {
        return;
    }
    for (AEParameter* marker : markers)
    {
        marker->TypeAsInsertTarget(*this, in_target);
    }
    io_call.UpdateMetadata(*m_dataEngineContext);
}

void AEInsert::UpdateDefaultAndLiteralMetadata()
{
    ValidateNumberColumns();
    TypeSelectedMarkers();
    const std::vector<Support::SqlTypeMetadata*> targets = GetTargetMetadata();
    AETreeWalker walker(GetRightOperand());
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (AE_NT_RX_TABLECONSTRUCTOR == node->GetNodeType())
        {
            AEValueList* row = static_cast<AETableConstructor*>(node)->GetOperand();
            TAVRO_ASSERT(row);
            TypeRow(*row, targets);
        }
    }
}

void AEInsert::CheckConversion(Support::SqlTypeMetadata* in_target, uint16_t in_sourceColumn) const
{
    const int16_t sourceType = GetRightOperand()->GetColumn(in_sourceColumn)->GetMetadata()->GetSqlType();
    ISupportedConversions* conversions = m_dataEngineContext->GetCustomBehaviorProvider()->GetSupportedConversions();
    if (!conversions->IsSupportedConversion(sourceType, in_target->GetSqlType()))
    {
        const Support::SqlDataTypeUtilities& utilities = GetSqlTypeUtilities();
        SETHROW(SE_ERR_INCOMP_TYPE_FOR_INSERT, utilities.GetStringForSqlType(in_target->GetSqlType()),
                utilities.GetStringForSqlType(sourceType));
    }
}

void AEInsert::Validate()
{
    if (!m_isValidated)
    {
        ValidateNumberColumns();
    }
    const uint16_t count = GetTargetCount();
    for (uint16_t i = 0; i < count; ++i)
    {
        if (!HasColumnList())
        {
            CheckConversion(GetLeftOperand()->GetColumn(i)->GetMetadata(), i);
            continue;
        }
        AEColumn* column = GetListedColumn(i);
        CheckConversion(column->GetMetadata(), i);
        for (uint16_t j = i + 1; !m_isValidated && (j < count); ++j)
        {
            if (column->IsEquivalent(GetListedColumn(j)))
            {
                Support::tavro_wstring name;
                column->GetName(name);
                SETHROW(SE_ERR_DUPLICATE_INSERT_COLUMN, name);
            }
        }
    }
    AENode::Validate();
    m_isValidated = true;
}

} // namespace SQLEngine
} // namespace Tavro
