#include "SQLEngine/ETree/Relational/ETSort.h"

#include "DSI/IColumns.h"
#include "DSI/TemporaryTable/ITemporaryTable.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/ETRepeatedRowFold.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"
#include "SQLEngine/SortedTemporaryTableWrapper.h"
#include "Support/Tavro.h"

#include <cstring>
#include <set>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETSort.cpp";

bool hasDuplicateSortKeys(const std::vector<SESortSpec>& in_sortSpecs)
{
    std::set<uint16_t> columns;
    for (const SESortSpec& spec : in_sortSpecs)
    {
        if (!columns.insert(spec.m_column).second)
        {
            return true;
        }
    }
    return false;
}

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETSort, ET_NT_RX_SORT, VisitSort)

ETSort::ETSort(const DSI::IMemoryContext& in_memoryContext, Support::AutoPtr<ETRelationalExpr> in_operand,
               Support::AutoPtr<DSI::IColumns> in_columns, const std::vector<SESortSpec>& in_sortSpecs,
               uint16_t in_restrictedColCount, const std::atomic<bool>& in_isCanceled,
               DSIExtDataEngineContext* in_context)
    : ETUnaryRelationalExpr(std::move(in_operand)),
      m_memoryContext(in_memoryContext),
      m_sortSpecs(in_sortSpecs),
      m_context(in_context),
      m_columns(std::move(in_columns)),
      m_sortedColumns(m_columns.Get()),
      m_isFolding(false),
      m_restrictedColCount(in_restrictedColCount),
      m_isCanceled(in_isCanceled),
      m_cursorType(DSI::DSI_FORWARD_ONLY)
{
    if (m_columns.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    TAVRO_ASSERT(in_context);
    TAVRO_ASSERT(!m_restrictedColCount || (m_restrictedColCount <= m_operand->GetColumnCount()));
    TAVRO_ASSERT(!hasDuplicateSortKeys(in_sortSpecs));
    m_operand->DisableCacheSelectivelyInSubtree();
    MakeTable();
}

void ETSort::MakeTable()
{
    m_tempTable.Attach(nullptr);
    m_tempTable.Attach(new SortedTemporaryTableWrapper(m_memoryContext, *m_operand, *m_sortedColumns, m_sortSpecs,
                                                       m_restrictedColCount, m_isCanceled, *m_context));
}

void ETSort::FoldRepeatedRows()
{
    if (!CanFoldRepeatedRows() || m_isFolding)
    {
        SETHROW_INVALID_OPR_IN("FoldRepeatedRows", SOURCE);
    }
    // The table reads the operand and the columns that are replaced.
    m_tempTable.Attach(nullptr);
    Support::AutoPtr<ETRepeatedRowFold> fold(
        new ETRepeatedRowFold(std::move(m_operand), *m_columns, m_memoryContext, m_isCanceled));
    m_sortedColumns = fold->GetColumns();
    m_operand.Attach(fold.Detach());
    m_isFolding = true;
    MakeTable();
}

uint16_t ETSort::GetRepeatColumn() const
{
    TAVRO_ASSERT(m_isFolding);
    return m_columns->GetColumnCount();
}

ETSort::~ETSort()
{
    // The table reads the operand and the columns.
    m_tempTable.Attach(nullptr);
}

void ETSort::SortRows()
{
    m_tempTable->Sort();
    m_tempTable->SetCursorType(m_cursorType);
    SetInvalidated(false);
}

void ETSort::Open(const Context& in_context)
{
    TAVRO_ASSERT(!m_tempTable.IsNull());
    m_cursorType = in_context.m_cursorType;
    // The operand is always read to its end: a row limit counts only rows
    // in sort order.
    m_operand->Open(Context());
    m_tempTable->Open(in_context);
    SortRows();
}

void ETSort::Reset()
{
    if (IsInvalidated())
    {
        m_tempTable->CloseCursor();
        m_operand->Reset();
        SortRows();
        return;
    }
    // A rescan (the inner side of a join, a subquery evaluated again) must
    // see every row again.
    m_tempTable->Rewind();
}

void ETSort::Close()
{
    m_operand->Close();
    m_tempTable->CloseCursor();
}

bool ETSort::IsOpen()
{
    return m_operand->IsOpen();
}

bool ETSort::DoMove(const ETMoveRequest& in_request)
{
    CheckAndThrowIfCanceled(m_isCanceled);
    TAVRO_ASSERT(!m_tempTable.IsNull());
    return m_tempTable->Move(in_request.m_direction, in_request.m_offset);
}

bool ETSort::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    if (m_tempTable.IsNull())
    {
        SETHROW_INVALID_OPR_IN("RetrieveData", SOURCE);
    }
    TAVRO_ASSERT(m_tempTable->IsOpened());
    return m_tempTable->GetTable().RetrieveData(in_column, io_request.GetSqlData(), io_request.GetOffset(),
                                                io_request.GetMaxSize());
}

uint16_t ETSort::GetColumnCount()
{
    return 0 != m_restrictedColCount ? m_restrictedColCount : m_operand->GetColumnCount();
}

DSI::IColumn* ETSort::GetColumn(uint16_t in_column)
{
    return m_sortedColumns->GetColumn(in_column);
}

DSI::IColumns* ETSort::GetColumns()
{
    return m_sortedColumns;
}

bool ETSort::GetRowCount(uint64_t& out_rowCount)
{
    // Before the rows are sorted there is no count to give.
    if (m_tempTable.IsNull() || !m_tempTable->IsOpened() || !IsOpen())
    {
        return false;
    }
    out_rowCount = m_tempTable->Size();
    return true;
}

void ETSort::GetBookmark(unsigned char* out_bookmark)
{
    const uint64_t row = m_tempTable->GetCurrentRow();
    std::memcpy(out_bookmark, &row, sizeof(row));
}

bool ETSort::GotoBookmark(const unsigned char* in_bookmark)
{
    uint64_t row = 0;
    std::memcpy(&row, in_bookmark, sizeof(row));
    return m_tempTable->Move(DSI::DSI_DIR_ABSOLUTE, static_cast<int64_t>(row));
}

} // namespace SQLEngine
} // namespace Tavro
