#include "SQLEngine/AETree/Relational/AEUnpivot.h"

#include "AEColumnCopies.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <set>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

const char* const UNPIVOT_SOURCE_PATH = "AETree/Relational/AEUnpivot";

enum GroupChild : size_t
{
    GROUP_COLUMNS = 0,
    GROUP_NAMES = 1
};

// The name of a group written without literals, as a WVARCHAR long enough
// for its columns' names joined by one separator.
AutoPtr<DSI::IColumn> ColumnNamesDescription(AEValueList& in_columns)
{
    uint64_t length = 0;
    tavro_wstring name;
    const size_t count = in_columns.GetChildCount();
    for (size_t i = 0; i < count; ++i)
    {
        in_columns.GetChild(i)->GetName(name);
        length += name.GetLength();
    }
    length += (count > 0) ? count - 1 : 0;
    const uint32_t size = Support::tavro_number_cast_throw<uint32_t>(length, __func__, __FILE__, __LINE__);
    AutoPtr<Support::SqlTypeMetadata> type =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            SQL_WVARCHAR, false, Support::TDW_BUFFER_OWNED);
    type->SetLengthOrIntervalPrecision(size);
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata(
        new DSI::DSIColumnMetadata(DSI::DSIColumnMetadata::GetDefaultCollation()));
    columnMetadata->m_charOrBinaryLength = size;
    return AutoPtr<DSI::IColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(columnMetadata)));
}

} // namespace

AEUnpivot::AEUnpivot(AutoPtr<AERelationalExpr> in_operand, const std::vector<tavro_wstring>& in_measureNames,
                     const std::vector<tavro_wstring>& in_unpivotNames,
                     AutoPtr<AEUnpivotGroupDefinitionList> in_groups, ICoercionHandler& in_handler,
                     bool in_includeNulls, const tavro_wstring& in_corName)
    : AENamedUnaryRelationalExpr(std::move(in_operand)),
      m_measureNames(in_measureNames),
      m_unpivotNames(in_unpivotNames),
      m_groups(std::move(in_groups)),
      m_handler(in_handler),
      m_columns(new DSI::DSIResultSetColumns(true)),
      m_includeNulls(in_includeNulls)
{
    if (m_groups.IsNull() || (0 == m_groups->GetChildCount()))
    {
        SETHROW_INVALID_ARG_IN(UNPIVOT_SOURCE_PATH);
    }
    m_groups->SetParent(this);
    SetCorName(in_corName);
    FindUnreferencedColumns();
    CheckColumnCount(m_unreferencedIndexes.size() + m_measureNames.size() + m_unpivotNames.size());
    AddMeasureColumns();
    AddUnpivotColumns();
}

AEUnpivot::AEUnpivot(const AEUnpivot& in_other)
    : AENamedUnaryRelationalExpr(in_other),
      m_measureNames(in_other.m_measureNames),
      m_unpivotNames(in_other.m_unpivotNames),
      m_groups(CloneNode(*in_other.m_groups)),
      m_handler(in_other.m_handler),
      m_columns(Impl::CopyColumns(*in_other.m_columns)),
      m_unreferencedIndexes(in_other.m_unreferencedIndexes),
      m_includeNulls(in_other.m_includeNulls)
{
    m_groups->SetParent(this);
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEUnpivot, AE_NT_RX_UNPIVOT, VisitUnpivot)

tavro_wstring AEUnpivot::GetLogString() const
{
    TAVRO_ASSERT(!GetCorName().IsEmpty());
    tavro_wstring text("AEUnpivot: Alias=\"");
    text += GetCorName();
    text += tavro_wstring("\" MeasureCols");
    AddColumnNamesToLogString(text, m_measureNames);
    text += tavro_wstring(" UnpivotCols");
    AddColumnNamesToLogString(text, m_unpivotNames);
    return text;
}

void AEUnpivot::AddColumnNamesToLogString(tavro_wstring& io_text, const std::vector<tavro_wstring>& in_names)
{
    io_text += tavro_wstring("={");
    for (size_t i = 0; i < in_names.size(); ++i)
    {
        io_text += tavro_wstring((0 == i) ? "\"" : ",\"");
        io_text += in_names[i];
        io_text += tavro_wstring("\"");
    }
    io_text += tavro_wstring("}");
}

size_t AEUnpivot::GetListCount() const
{
    return 1;
}

AENode* AEUnpivot::GetList(size_t) const
{
    return m_groups.Get();
}

uint16_t AEUnpivot::GetColumnCount() const
{
    return m_columns->GetColumnCount();
}

DSI::IColumn* AEUnpivot::GetBaseColumn(uint16_t in_index) const
{
    TAVRO_ASSERT(in_index < GetColumnCount());
    return m_columns->GetColumn(in_index);
}

AEValueList& AEUnpivot::GroupList(size_t in_group, size_t in_child) const
{
    return *m_groups->GetChild(in_group)->GetChild(in_child)->GetAsValueList();
}

void AEUnpivot::FindUnreferencedColumns()
{
    AERelationalExpr& operand = PresentOperand();
    std::set<uint16_t> referenced;
    for (size_t group = 0; group < m_groups->GetChildCount(); ++group)
    {
        AEValueList& columns = GroupList(group, GROUP_COLUMNS);
        for (size_t i = 0; i < columns.GetChildCount(); ++i)
        {
            referenced.insert(columns.GetChild(i)->GetAsColumn()->GetColumnNum());
        }
    }
    const uint16_t count = operand.GetColumnCount();
    for (uint16_t i = 0; i < count; ++i)
    {
        if (0 == referenced.count(i))
        {
            m_columns->AddColumn(Impl::CopyColumn(*operand.GetColumn(i)));
            m_unreferencedIndexes.push_back(i);
        }
    }
}

void AEUnpivot::AddUnionColumn(const std::vector<DSI::IColumn*>& in_candidates, const tavro_wstring& in_name)
{
    AutoPtr<Support::SqlTypeMetadata> type;
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata;
    AEMetadataUtils::CoerceMetadataForUnion(m_handler, in_candidates, type, columnMetadata);
    columnMetadata->m_name = in_name;
    GetTableName(columnMetadata->m_tableName);
    columnMetadata->m_unnamed = false;
    m_columns->AddColumn(
        AutoPtr<DSI::IColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(columnMetadata))));
}

void AEUnpivot::AddMeasureColumns()
{
    const size_t groupCount = m_groups->GetChildCount();
    for (size_t measure = 0; measure < m_measureNames.size(); ++measure)
    {
        std::vector<DSI::IColumn*> candidates;
        candidates.reserve(groupCount);
        for (size_t group = 0; group < groupCount; ++group)
        {
            candidates.push_back(GroupList(group, GROUP_COLUMNS).GetChild(measure));
        }
        AddUnionColumn(candidates, m_measureNames[measure]);
    }
}

void AEUnpivot::AddUnpivotColumns()
{
    const size_t groupCount = m_groups->GetChildCount();
    for (size_t name = 0; name < m_unpivotNames.size(); ++name)
    {
        Support::AutoVector<DSI::IColumn> descriptions;
        std::vector<DSI::IColumn*> candidates;
        DSI::IColumn* lastNull = nullptr;
        for (size_t group = 0; group < groupCount; ++group)
        {
            if (GROUP_NAMES >= m_groups->GetChild(group)->GetChildCount())
            {
                descriptions.TakeOwnership(ColumnNamesDescription(GroupList(group, GROUP_COLUMNS)).Detach());
                candidates.push_back(descriptions.back());
                continue;
            }
            AEValueExpr* literal = GroupList(group, GROUP_NAMES).GetChild(name);
            if (AE_NT_VX_NULL == literal->GetNodeType())
            {
                lastNull = literal;
                continue;
            }
            candidates.push_back(literal);
        }
        if (candidates.empty())
        {
            candidates.push_back(lastNull);
        }
        AddUnionColumn(candidates, m_unpivotNames[name]);
    }
}

} // namespace SQLEngine
} // namespace Tavro
