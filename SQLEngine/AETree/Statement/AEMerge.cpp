#include "AEAssignedValueTyping.h"
#include "AEValidatedCopy.h"
#include "SQLEngine/AETree/Statement/AEMerge.h"

#include "../AETypeUtilities.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/DSIExtSupportedConversions.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <set>
#include <string>

namespace Tavro {
namespace SQLEngine {

namespace {

constexpr const char* MERGE_SOURCE_PATH = "AETree/Statement/AEMerge";

// The index of the insert column list among the children, when there is one.
constexpr size_t INSERT_COLUMNS_INDEX = 4;

AEColumn& ListedColumn(AEValueList& in_columns, size_t in_index)
{
    AEValueExpr* entry = in_columns.GetChild(in_index);
    TAVRO_ASSERT(AE_NT_VX_COLUMN == entry->GetNodeType());
    return *entry->GetAsColumn();
}

} // namespace

AEMerge::AEMerge(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AERelationalExpr> in_source,
                 Support::AutoPtr<AEBooleanExpr> in_condition, Support::AutoPtr<AESetClauseList> in_setClauses,
                 Support::AutoPtr<AEValueList> in_insertColumns, Support::AutoPtr<AEValueList> in_insertValues,
                 ISupportedConversions& in_conversions)
    : AEMergeBase(std::move(in_table), std::move(in_source), std::move(in_condition), std::move(in_setClauses),
                  std::move(in_insertValues)),
      m_insertColumns(std::move(in_insertColumns)),
      m_conversions(in_conversions),
      m_isMetadataValidated(false)
{
    // Raising here destroys the list and the operands already held.
    if (m_insertColumns.IsNull())
    {
        SETHROW_INVALID_ARG_IN(MERGE_SOURCE_PATH);
    }
    m_insertColumns->SetParent(this);
    Validate();
}

AEMerge::AEMerge(const AEMerge& in_other)
    : AEMergeBase(in_other),
      m_insertColumns(CloneNode(*in_other.m_insertColumns)),
      m_conversions(in_other.m_conversions),
      m_isMetadataValidated(in_other.m_isMetadataValidated)
{
    m_insertColumns->SetParent(this);
}

AE_DEFINE_VALIDATED_STATEMENT_OPERATIONS(AEMerge, AE_NT_STMT_MERGE, VisitMerge)

const DSI::ExecutedSQLInfo& AEMerge::GetExecutedSQLInfo() const
{
    return DSI::ExecutedSQLInfo::UNKNOWN_STATEMENT;
}

size_t AEMerge::GetChildCount() const
{
    return HasColumnList() ? (AEMergeBase::ARITY + 1) : AEMergeBase::ARITY;
}

AENode* AEMerge::GetChild(size_t in_index)
{
    return const_cast<AENode*>(static_cast<const AEMerge*>(this)->GetChild(in_index));
}

const AENode* AEMerge::GetChild(size_t in_index) const
{
    if (!HasColumnList() || (in_index < INSERT_COLUMNS_INDEX))
    {
        return AEMergeBase::GetChild(in_index);
    }
    if (INSERT_COLUMNS_INDEX == in_index)
    {
        return m_insertColumns.Get();
    }
    if ((INSERT_COLUMNS_INDEX + 1) == in_index)
    {
        return GetFifthOperand();
    }
    SETHROW_INVALID_ARG_IN(MERGE_SOURCE_PATH);
}

void AEMerge::Validate()
{
    if (m_isMetadataValidated)
    {
        return;
    }
    CheckCounts();
    CheckDuplicateColumns();
    if ((0 == GetFourthOperand()->GetChildCount()) && (0 == GetFifthOperand()->GetChildCount()))
    {
        SETHROW(SE_ERR_NO_MERGE_OPERATION_SPECIFIED);
    }
    if (0 != GetFifthOperand()->GetChildCount())
    {
        TypeValues(GetTargetMetadata());
    }
    m_isMetadataValidated = true;
}

void AEMerge::CheckCounts() const
{
    const size_t valueCount = GetFifthOperand()->GetChildCount();
    if (0 == valueCount)
    {
        return;
    }
    // Compared unnarrowed: a list longer than a column count holds never
    // matches the table.
    const size_t listedCount = m_insertColumns->GetChildCount();
    const bool wrong = HasColumnList() ? (listedCount != valueCount)
                                       : (size_t(GetFirstOperand()->GetColumnCount()) != valueCount);
    if (wrong)
    {
        SETHROW(SE_ERR_INVALID_NUM_INSERT_VALUES, std::to_string(valueCount), std::to_string(listedCount));
    }
}

void AEMerge::CheckDuplicateColumns() const
{
    if (0 == GetFifthOperand()->GetChildCount())
    {
        return;
    }
    // Names as the resolved references report them, compared exactly; from
    // the last listed to the first, so a repeat names its later occurrence's
    // name (the same text).
    std::set<Support::tavro_wstring> seen;
    for (size_t index = m_insertColumns->GetChildCount(); index > 0; --index)
    {
        Support::tavro_wstring name;
        ListedColumn(*m_insertColumns, index - 1).GetName(name);
        if (!seen.insert(name).second)
        {
            SETHROW(SE_ERR_DUPLICATE_INSERT_COLUMN, name);
        }
    }
}

std::vector<Support::SqlTypeMetadata*> AEMerge::GetTargetMetadata() const
{
    std::vector<Support::SqlTypeMetadata*> targets;
    if (HasColumnList())
    {
        const size_t count = m_insertColumns->GetChildCount();
        targets.reserve(count);
        for (size_t index = 0; index < count; ++index)
        {
            targets.push_back(ListedColumn(*m_insertColumns, index).GetMetadata());
        }
        return targets;
    }
    const uint16_t count = GetFirstOperand()->GetColumnCount();
    targets.reserve(count);
    for (uint16_t index = 0; index < count; ++index)
    {
        targets.push_back(GetFirstOperand()->GetColumn(index)->GetMetadata());
    }
    return targets;
}

void AEMerge::TypeValues(const std::vector<Support::SqlTypeMetadata*>& in_targets)
{
    AEValueList& values = *GetFifthOperand();
    for (size_t index = 0; index < in_targets.size(); ++index)
    {
        Support::SqlTypeMetadata* target = in_targets[index];
        TAVRO_ASSERT(target);
        AEValueExpr* value = values.GetChild(index);
        TAVRO_ASSERT(value);
        switch (value->GetNodeType())
        {
        case AE_NT_VX_DEFAULT:
            value->GetAsDefault()->SetMetadata(target);
            break;
        case AE_NT_VX_LITERAL:
            RetypeLiteralForColumn(*target, *value);
            break;
        default:
        {
            const int16_t valueType = value->GetMetadata()->GetSqlType();
            if (!m_conversions.IsSupportedConversion(valueType, target->GetSqlType()))
            {
                const Support::SqlDataTypeUtilities& utilities = GetSqlTypeUtilities();
                SETHROW(SE_ERR_INCOMP_TYPE_FOR_INSERT, utilities.GetStringForSqlType(target->GetSqlType()),
                        utilities.GetStringForSqlType(valueType));
            }
            break;
        }
        }
    }
}

} // namespace SQLEngine
} // namespace Tavro
