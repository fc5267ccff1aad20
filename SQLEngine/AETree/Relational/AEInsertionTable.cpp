/*
 * Holds the rows of literal value lists to be inserted, together with the columns they are meant
 * for. The constructor checks each row's width against the target columns and then takes the row
 * over, so a finished table has as many values in each row as columns. The rows are the node's
 * children and its direct dependencies; the columns are not nodes and are reached through
 * GetColumn.
 */
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"

#include "AEColumnCopies.h"
#include "Support/Tavro.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

AEInsertionTable::AEInsertionTable(Support::AutoPtr<DSI::IColumns> in_targetColumns,
                                   Support::AutoVector<AEValueList>& io_rows)
    : m_targetColumns(std::move(in_targetColumns))
{
    TAVRO_ASSERT(!m_targetColumns.IsNull());
    const uint16_t columnCount = m_targetColumns->GetColumnCount();
    for (size_t index = 0; index < io_rows.size(); ++index)
    {
        const size_t valueCount = io_rows[index]->GetChildCount();
        // With three target columns, a row of two values throws, and the message gives 3 as
        // expected and 2 as found.
        if (valueCount != columnCount)
        {
            SETHROW(SE_ERR_INVALID_NUM_INSERT_VALUES, std::to_string(columnCount), std::to_string(valueCount));
        }
        // The row leaves io_rows before m_rows takes it, so that it never has two owners.
        AEValueList* row = io_rows.Detach(index);
        m_rows.TakeOwnership(row);
        row->SetParent(this);
    }
}

// Columns and rows are both cloned, and the new rows get this table as parent, so the copy can
// outlive the original.
AEInsertionTable::AEInsertionTable(const AEInsertionTable& in_other)
    : AERelationalExpr(in_other), m_targetColumns(Impl::CopyColumns(*in_other.m_targetColumns).Detach())
{
    for (AEValueList* row : in_other.m_rows)
    {
        Support::AutoPtr<AEValueList> copy = CloneNode(*row);
        copy->SetParent(this);
        m_rows.TakeOwnership(copy.Detach());
    }
}

AEInsertionTable::~AEInsertionTable() = default;

AE_DEFINE_NODE_OPERATIONS(AEInsertionTable, AE_NT_RX_INSERTIONTABLE, VisitInsertionTable)

uint16_t AEInsertionTable::GetColumnCount() const
{
    return m_targetColumns->GetColumnCount();
}

DSI::IColumn* AEInsertionTable::GetColumn(uint16_t in_index) const
{
    TAVRO_ASSERT(in_index < m_targetColumns->GetColumnCount());
    return m_targetColumns->GetColumn(in_index);
}

AENode* AEInsertionTable::GetChild(size_t in_index)
{
    TAVRO_ASSERT(in_index < m_rows.size());
    return m_rows[in_index];
}

const AENode* AEInsertionTable::GetChild(size_t in_index) const
{
    TAVRO_ASSERT(in_index < m_rows.size());
    return m_rows[in_index];
}

void AEInsertionTable::GetDirectDependencies(std::vector<AENode*>& out_dependencies)
{
    for (AEValueList* row : m_rows)
    {
        out_dependencies.push_back(row);
    }
}

} // namespace SQLEngine
} // namespace Tavro
