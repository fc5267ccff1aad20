/*
 * Presents the master input of a nested block join as a unit that can be read again for each slave
 * block. Without tracking it passes moves and data requests to the relation itself. With tracking
 * it numbers the rows from 0 and marks matched ones in a FileRowTracker, and it normally copies
 * the needed columns to a temporary table at opening. ResetRelation starts another pass and keeps
 * the marks, while Reset also clears them for a new run.
 */
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RelationWrapperJoinUnit.h"

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEColumnHolder.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETTemporaryTable.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/FileRowTracker.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/JoinAlgorithms/RelationWrapperJoinUnit.cpp";
const unsigned long TABLE_BLOCK_SIZE = 8192;
const unsigned long TABLE_BLOCK_COUNT = 16;
const unsigned long TABLE_OWNED_BLOCKS = 3;

} // namespace

// For tracking, the needed columns are given dense numbers in the temporary table: if columns 1
// and 3 of the relation are needed, they become 0 and 1. Without tracking neither the map nor any
// memory is required.
RelationWrapperJoinUnit::RelationWrapperJoinUnit(const DSI::IMemoryContext& in_memContext,
                                                 ETRelationalExpr* in_relation, bool in_trackRows,
                                                 const std::atomic<bool>& in_isCanceled)
    : m_memContext(in_memContext),
      m_relation(in_relation),
      m_currentRow(-1),
      m_trackRows(in_trackRows),
      m_isFirstMove(true),
      m_assignedMemory(0),
      m_requiredMemory(in_trackRows ? TRACKING_MEMORY : 0),
      m_isCanceled(in_isCanceled)
{
    if (!m_trackRows)
    {
        return;
    }
    m_columns.Attach(new DSI::DSIResultSetColumns());
    for (uint16_t column = 0; column < m_relation->GetColumnCount(); ++column)
    {
        if (m_relation->GetDataNeeded(column))
        {
            m_columnIndexMap[column] = static_cast<uint16_t>(m_columns->GetColumnCount());
            m_columns->AddColumn(Support::AutoPtr<DSI::IColumn>(new AEColumnHolder(m_relation->GetColumn(column))));
        }
    }
}

RelationWrapperJoinUnit::~RelationWrapperJoinUnit() = default;

void RelationWrapperJoinUnit::OpenRelation()
{
    m_relation->Open(ETRelationalExpr::Context());
    if (m_trackRows)
    {
        // A tracker may be left from an earlier opening; it is closed before a new one takes its
        // place.
        if (!m_tracker.IsNull())
        {
            m_tracker->Close();
        }
        m_tracker.Attach(new FileRowTracker(TRACKING_MEMORY));
        // Without needed columns there is nothing to copy, and the relation stays open to supply
        // the rows. Otherwise the copy gives each row the same number in every pass, which the
        // marks depend on.
        if (!m_columnIndexMap.empty())
        {
            // The relation is closed once copied, so the copy must hold its
            // long values whole instead of finding them again through the
            // relation's bookmarks.
            m_tempTable = ETRelationalRetriever::CreateTable(m_memContext, m_columns.Get(), m_relation, false,
                                                             TABLE_BLOCK_SIZE, TABLE_BLOCK_COUNT, TABLE_OWNED_BLOCKS,
                                                             false);
            WriteDataToTempTable();
            m_tempTable->SetCursorType(DSI::DSI_FORWARD_ONLY);
            m_relation->Close();
        }
    }
    // Row numbers start again with every execution: they are the tracker's
    // positions.
    m_currentRow = -1;
    m_isFirstMove = true;
}

void RelationWrapperJoinUnit::WriteDataToTempTable()
{
    std::vector<ETDataRequest> requests;
    ETRelationalRetriever::InitDataRequests(m_columns.Get(), requests);
    while (true)
    {
        CheckAndThrowIfCanceled(m_isCanceled);
        if (!m_relation->Move(ETMoveRequest(DSI::DSI_DIR_NEXT, 1)))
        {
            break;
        }
        m_tempTable->AppendRow();
        for (const auto& mapped : m_columnIndexMap)
        {
            ETDataRequest& request = requests[mapped.second];
            // The request is used again for each row, so a NULL left by the row before has to be
            // cleared first.
            request.GetSqlData()->SetNull(false);
            m_relation->RetrieveData(mapped.first, request);
            m_tempTable->WriteData(mapped.second, request.GetSqlData(), static_cast<uint64_t>(request.GetOffset()));
        }
    }
}

// The row number advances only when a row was found, so after the end it still names the last row.
// The first row of a pass gets 0.
bool RelationWrapperJoinUnit::MoveToNextRow()
{
    bool hasRow = false;
    if (ReadsTable())
    {
        TAVRO_ASSERT(!m_tempTable.IsNull());
        hasRow = m_isFirstMove ? m_tempTable->Move(DSI::DSI_DIR_FIRST, 0) : m_tempTable->Move(DSI::DSI_DIR_NEXT, 1);
    }
    else
    {
        TAVRO_ASSERT(m_relation->IsOpen());
        hasRow = m_relation->Move(ETMoveRequest(DSI::DSI_DIR_NEXT, m_isFirstMove ? 0 : 1));
    }
    m_isFirstMove = false;
    if (hasRow)
    {
        ++m_currentRow;
    }
    return hasRow;
}

bool RelationWrapperJoinUnit::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    if (!m_trackRows)
    {
        return m_relation->RetrieveData(in_column, io_request);
    }
    // No column was asked for when the relation was prepared, so there is no table to read and the
    // value is given as NULL.
    if (m_columnIndexMap.empty())
    {
        io_request.GetSqlData()->SetNull(true);
        return false;
    }
    const auto mapped = m_columnIndexMap.find(in_column);
    // A column not marked as needed at construction was not copied and may not be asked for.
    TAVRO_ASSERT(mapped != m_columnIndexMap.end());
    return m_tempTable->RetrieveData(mapped->second, io_request.GetSqlData(), io_request.GetOffset(),
                                     io_request.GetMaxSize());
}

// Marks the current row, so a successful MoveToNextRow must come first: before it the row number
// is -1. Without a tracker it does nothing.
void RelationWrapperJoinUnit::Match()
{
    if (!m_tracker.IsNull())
    {
        m_tracker->Set(static_cast<uint64_t>(m_currentRow));
    }
}

// Tells whether no slave block so far has matched the current row. Asking without tracking is an
// error and throws.
bool RelationWrapperJoinUnit::IsCurRowUnmatched() const
{
    if (!m_trackRows)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return !m_tracker->IsSet(static_cast<uint64_t>(m_currentRow));
}

// The relation has to be rewound here. The table needs no call, since m_isFirstMove makes the next
// move go to its first row.
void RelationWrapperJoinUnit::ResetRelation()
{
    if (!ReadsTable())
    {
        TAVRO_ASSERT(m_relation->IsOpen());
        m_relation->Reset();
    }
    m_currentRow = -1;
    m_isFirstMove = true;
}

void RelationWrapperJoinUnit::Reset()
{
    ResetRelation();
    if (m_trackRows)
    {
        TAVRO_ASSERT(!m_tracker.IsNull());
        m_tracker->Reset();
    }
}

void RelationWrapperJoinUnit::CloseRelation()
{
    // A relation that was copied to the table has been closed already. The tests and the cleared
    // pointers also let this be called twice.
    if (m_relation->IsOpen())
    {
        m_relation->Close();
    }
    if (!m_tracker.IsNull())
    {
        m_tracker->Close();
        m_tracker.Attach(nullptr);
    }
    if (!m_tempTable.IsNull())
    {
        m_tempTable->CloseCursor();
        m_tempTable.Attach(nullptr);
    }
}

// Takes no more than is still lacking and leaves the rest to the caller. With 100 bytes required,
// two offers of 60 give 60 and then 40, and a third gives 0.
uint64_t RelationWrapperJoinUnit::AssignMemory(uint64_t in_bytes)
{
    if (m_requiredMemory <= m_assignedMemory)
    {
        return 0;
    }
    const uint64_t taken = std::min(in_bytes, m_requiredMemory - m_assignedMemory);
    m_assignedMemory += taken;
    return taken;
}

} // namespace SQLEngine
} // namespace Tavro
