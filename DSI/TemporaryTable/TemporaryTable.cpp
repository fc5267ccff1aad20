// Temporary tables: rows appended into a swap manager's blocks and read back
// through the result interface, with long values beyond their first bytes
// kept apart.
#include "DSI/TemporaryTable/TemporaryTable.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIException.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/TemporaryTable/LongDataCacheTable.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/NumberCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Tavro {
namespace DSI {

namespace {

// Passed to RowProperties::GetKeptLongBytes as the size limit when columns are marked.
// GetMaxCachedLOBSize reports the same number.
const uint32_t s_maxCachedLOBSize = 256;
// The largest row number doubles as "no row". On an empty table Size() - 1 wraps round to exactly
// this value, which the move methods rely on.
const uint64_t NO_ROW = std::numeric_limits<uint64_t>::max();
const int16_t SQL_BINARY_TYPE = -2;
// How far ahead of a forward scan rows are fetched into the processor's cache.
const uint64_t ROWS_PREFETCHED_AHEAD = 4;

[[noreturn]] void ThrowNoCursorRow()
{
    TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, Support::tavro_wstring(L"CannotAccessDataWithCursor")));
}

[[noreturn]] void ThrowDirectionNotSupported()
{
    TAVROTHROW(
        DSIException(Support::DIAG_GENERAL_ERROR, Support::tavro_wstring(L"TempTableTraverseDirNotSupported")));
}

// The magnitude of a negative step, without overflow at the smallest value.
uint64_t Magnitude(int64_t in_steps)
{
    // For -3 the cast gives 2^64 - 3, and 0 minus that is 3. The smallest int64_t gives 2^63,
    // which a signed negation could not represent.
    return 0 - static_cast<uint64_t>(in_steps);
}

} // namespace

// Description ----------------------------------------------------------------------------------------

TemporaryTableInfo::TemporaryTableInfo(IColumns* in_columns)
    : m_bookmarkSize(0),
      m_bookmarkColumnIndex(std::numeric_limits<uint16_t>::max()),
      m_columns(in_columns),
      m_splitsWideText(false),
      m_keepsCacheKeyInRow(false),
      m_hasRelationSource(false)
{
}

TemporaryTableInfo::~TemporaryTableInfo()
{
    m_longDataCacheTable.Attach(nullptr);
    // The holder refers to the bookmark column's type.
    m_bookmarkData.Attach(nullptr);
    m_bookmarkColumn.Attach(nullptr);
}

// Sets up the store for long values. It must run before a TemporaryTable is constructed from this
// description, because that constructor passes the bookmark column and the wide-text setting on to
// the swap manager.
void TemporaryTableInfo::UseLongDataCacheTable(Support::AutoPtr<LongDataCacheTable> in_table, bool in_splitsWideText)
{
    TAVRO_ASSERT(!in_table.IsNull() && nullptr != m_columns);
    // Must come first: the count below reads the marks that this sets.
    MarkLongDataColumns(in_splitsWideText);
    // A row's bookmark cell is written once: it holds one key, not several.
    m_keepsCacheKeyInRow =
        1 == std::count_if(m_longDataColumns.begin(), m_longDataColumns.end(), [](uint32_t in_kept) {
            return 0 != in_kept;
        });
    // With exactly one long column the row keeps the cache's key itself. With two or more it keeps
    // a bookmark of the cache table's row, which all long values of the row share.
    const uint32_t bookmarkSize = m_keepsCacheKeyInRow ? LongDataCache::KEY_SIZE : in_table->GetBookmarkSize();
    UseBookmarkColumn(Support::tavro_number_cast_throw<uint16_t>(bookmarkSize, __func__, __FILE__, __LINE__));
    m_longDataCacheTable = std::move(in_table);
}

// Records for each column how many bytes of a long value its cell keeps, with 0 for an ordinary
// column. Earlier marks are overwritten. Returns whether there is a long column at all.
bool TemporaryTableInfo::MarkLongDataColumns(bool in_splitsWideText)
{
    TAVRO_ASSERT(nullptr != m_columns);
    const uint16_t count = m_columns->GetColumnCount();
    m_longDataColumns.assign(count, 0);
    m_splitsWideText = in_splitsWideText;
    bool hasLongData = false;
    for (uint16_t column = 0; column < count; ++column)
    {
        m_longDataColumns[column] =
            RowProperties::GetKeptLongBytes(m_columns->GetColumn(column), s_maxCachedLOBSize, in_splitsWideText);
        hasLongData = hasLongData || (0 != m_longDataColumns[column]);
    }
    return hasLongData;
}

// Adds a hidden binary column of in_size bytes for the bookmark, together with a holder for
// reading it. Factories left null are replaced by the shared instances. The members change only
// after both objects exist, so a failure while creating them keeps the old ones.
void TemporaryTableInfo::UseBookmarkColumn(uint16_t in_size, Support::SqlTypeMetadataFactory* in_typeFactory,
                                           Support::SqlDataFactory* in_dataFactory)
{
    TAVRO_ASSERT(nullptr != m_columns);
    Support::SqlTypeMetadataFactory* typeFactory =
        nullptr != in_typeFactory ? in_typeFactory
                                  : Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
    Support::SqlDataFactory* dataFactory =
        nullptr != in_dataFactory ? in_dataFactory : Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        typeFactory->CreateNewSqlTypeMetadata(SQL_BINARY_TYPE, false, Support::TDW_BUFFER_OWNED);
    type->SetLengthOrIntervalPrecision(in_size);
    Support::AutoPtr<DSIColumnMetadata> columnMetadata(new DSIColumnMetadata());
    columnMetadata->m_name = Support::tavro_wstring(L"bookmark");
    columnMetadata->m_charOrBinaryLength = in_size;
    // The plain pointer is taken before the type moves into the column. The column then owns the
    // type, and the holder refers to it, so the column must outlive the holder.
    Support::SqlTypeMetadata* bookmarkType = type.Get();
    Support::AutoPtr<IColumn> column(new DSIResultSetColumn(std::move(type), std::move(columnMetadata)));
    Support::AutoPtr<Support::SqlData> holder = dataFactory->CreateNewSqlData(bookmarkType);
    holder->SetLength(in_size);

    m_bookmarkSize = in_size;
    // The bookmark follows the visible columns: with three of them, numbered 0 to 2, it gets index
    // 3.
    m_bookmarkColumnIndex = m_columns->GetColumnCount();
    // The old holder goes before the old column whose type it refers to.
    m_bookmarkData.Attach(nullptr);
    m_bookmarkColumn = std::move(column);
    m_bookmarkData = std::move(holder);
}

// Construction ---------------------------------------------------------------------------------------

TemporaryTable::TemporaryTable(const IMemoryContext& in_memoryContext,
                               Support::AutoPtr<TemporaryTableInfo> in_info,
                               uint32_t in_columnWidthLimit,
                               size_t in_hintBlockSize,
                               size_t in_minBlockCount,
                               Support::AutoPtr<ISwapAssistant> in_swapAssistant,
                               bool in_useCompression)
    : m_info(std::move(in_info)),
      m_currentBlock(nullptr),
      m_currentRow(0),
      m_lastBookmarkedRow(-1),
      m_lastCachedRow(-1),
      m_lastAppendFilledBlock(false),
      m_isCursorStarted(false),
      m_isAppending(false),
      m_columnCount(0)
{
    TAVRO_ASSERT(!m_info.IsNull());
    m_columnCount = m_info->m_columns->GetColumnCount();
    m_swapManager.Attach(new SwapManager(in_memoryContext, in_hintBlockSize, m_info->m_columns,
                                         m_info->m_bookmarkColumn.Get(), in_columnWidthLimit, in_minBlockCount,
                                         std::move(in_swapAssistant), in_useCompression,
                                         m_info->m_splitsWideText));
}

TemporaryTable::~TemporaryTable()
{
    // The swap manager was built with column pointers out of the description, so it has to go
    // first.
    m_swapManager.Attach(nullptr);
    m_info.Attach(nullptr);
}

uint32_t TemporaryTable::GetMaxCachedLOBSize()
{
    return s_maxCachedLOBSize;
}

// Result interface -----------------------------------------------------------------------------------

uint64_t TemporaryTable::BulkFetch(uint64_t, const std::vector<IBulkProcessor*>&)
{
    TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, Support::tavro_wstring(L"FuncNotSupported")));
}

// Answers no, in keeping with BulkFetch, which throws.
bool TemporaryTable::IsBulkFetchSupported(std::set<uint32_t>&)
{
    return false;
}

// Closes the cursor and empties the table too: the rows are dropped and blocks above the minimum
// are given back to the budget. The cursor is then before the first row again.
void TemporaryTable::CloseCursor()
{
    m_isCursorStarted = false;
    m_isAppending = false;
    m_currentRow = 0;
    // Cleared because the swap manager's Reset empties the blocks and moves them to its pool.
    m_currentBlock = nullptr;
    m_lastBookmarkedRow = -1;
    // Without this, row 0 of the next contents could be taken for a row that already has its cache
    // row, if the old mark was 0 too.
    m_lastCachedRow = -1;
    m_swapManager->Reset();
    m_swapManager->FreePool();
    if (!m_info->m_longDataCacheTable.IsNull())
    {
        // The cache's rows are reached through this table's bookmarks only.
        m_info->m_longDataCacheTable->CloseCursor();
    }
}

void TemporaryTable::SetDataNeeded(uint16_t, bool)
{
}

// SetDataNeeded is ignored, so each column counts as needed.
bool TemporaryTable::GetDataNeeded(uint16_t)
{
    return true;
}

void TemporaryTable::MarkCell(uint16_t)
{
}

DSIResultType TemporaryTable::GetResultType()
{
    return RESULT_SET;
}

bool TemporaryTable::HasRowCount()
{
    return true;
}

uint64_t TemporaryTable::GetRowCount()
{
    return Size();
}

bool TemporaryTable::GetRowCount(uint64_t& out_rowCount)
{
    out_rowCount = Size();
    return true;
}

IColumns* TemporaryTable::GetSelectColumns()
{
    return m_info->m_columns;
}

void TemporaryTable::SetCursorType(DSICursorType)
{
}

void TemporaryTable::SetFetchRowsetSize(uint64_t)
{
}

// Writing --------------------------------------------------------------------------------------------

void TemporaryTable::AppendRow()
{
    // Starts a row at the end and makes it the current one; its cells are then written with
    // WriteData. The block may differ from that of the row before.
    m_currentBlock = m_swapManager->AppendRow();
    // Tells the caller that the row just added took the last writable place, so that the next
    // append will need another block.
    m_lastAppendFilledBlock = m_currentBlock->GetNumRows() >= m_currentBlock->GetWritableRows();
    m_currentRow = Size() - 1;
    m_isAppending = true;
}

void TemporaryTable::AppendCacheRowOnce()
{
    // Only a row with a value longer than its cell takes a row of the cache,
    // on its first such value; the bookmark the row keeps names it.
    LongDataCacheTable* cache = m_info->m_longDataCacheTable.Get();
    // If row 7 has two long values, the first appends a cache row and records 7; the second finds
    // 7 and shares that row. The start value -1 matches no row, so row 0 works as well. Where the
    // row keeps the cache's key, no cache row is added here.
    if ((nullptr != cache) && !m_info->m_keepsCacheKeyInRow && (static_cast<int64_t>(m_currentRow) != m_lastCachedRow))
    {
        cache->AppendRow();
        m_lastCachedRow = static_cast<int64_t>(m_currentRow);
    }
}

bool TemporaryTable::LastAppendFilledBlock()
{
    return m_lastAppendFilledBlock;
}

void TemporaryTable::ThrowInvalidColumn()
{
    TAVROTHROW_INVALID_ARG();
}

// Writes a cell of the row being appended. Ordinary values and NULL go into the row whole. A long
// value leaves its first bytes in the row and is also passed on to the source, possibly in several
// parts at rising offsets.
bool TemporaryTable::WriteData(uint16_t in_column, Support::SqlData* in_sqlData, uint64_t in_offset)
{
    if (nullptr == m_currentBlock)
    {
        ThrowNoCursorRow();
    }
    TAVRO_ASSERT(nullptr != in_sqlData);
    CheckColumn(in_column);
    if (!m_isAppending)
    {
        // Rows already read may be on the swap device too: they never change.
        TAVROTHROW_INVALID_OPR(L"TemporaryTable::WriteData");
    }
    const uint32_t keptBytes = KeptLongBytes(in_column);
    if (0 != keptBytes && !in_sqlData->IsNull())
    {
        if (0 == in_offset)
        {
            // The comparison is strict because the length of the stored cell later tells the two
            // cases apart. With 256 kept bytes, a value of 255 is stored whole, while one of 256
            // fills the cell and goes to the source as well.
            if (in_sqlData->GetLength() < keptBytes)
            {
                // Shorter than its cell: the row holds the value whole, as
                // reading it takes for granted, and nothing goes elsewhere.
                m_currentBlock->WriteData(in_column, in_sqlData);
                return false;
            }
            m_currentBlock->WriteData(in_column, in_sqlData->GetBuffer(), keptBytes);
        }
        // The cache row must exist before the value is written to it. Parts at a later offset
        // arrive here directly and leave the cell as it is.
        AppendCacheRowOnce();
        WriteDataToCacheFromSource(in_column, in_column, in_sqlData, in_offset);
        return false;
    }
    // A value stored in the row is written in one go. This holds for NULL in a long column too, so
    // a later part is refused.
    if (0 != in_offset)
    {
        TAVROTHROW_INVALID_ARG();
    }
    m_currentBlock->WriteData(in_column, in_sqlData);
    return false;
}

// Does nothing here, so a long value keeps no more than the bytes that WriteData put into its
// cell.
void TemporaryTable::WriteDataToCacheFromSource(uint16_t, uint16_t, Support::SqlData*, uint64_t)
{
}

void TemporaryTable::WriteValueAndKeyToCache(uint16_t in_sourceColumn, Support::SqlData* io_sqlData)
{
    TAVRO_ASSERT(m_info->m_keepsCacheKeyInRow && !m_info->m_longDataCacheTable.IsNull());
    // The qualified call goes straight to the base class's WriteData, which returns the key under
    // which the value can be found again. That key, and not a row bookmark, is what goes into the
    // hidden column.
    Support::SqlData* key = m_info->m_longDataCacheTable->LongDataCache::WriteData(in_sourceColumn, io_sqlData);
    m_currentBlock->WriteData(m_info->m_bookmarkColumnIndex, key);
    m_lastBookmarkedRow = static_cast<int64_t>(m_currentRow);
}

bool TemporaryTable::RetrieveDataFromSource(uint16_t, Support::SqlData*, int64_t, int64_t)
{
    return false;
}

// Reading --------------------------------------------------------------------------------------------

bool TemporaryTable::RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                  int64_t in_maxSize)
{
    if (nullptr == m_currentBlock)
    {
        ThrowNoCursorRow();
    }
    TAVRO_ASSERT(nullptr != io_data);
    TAVRO_ASSERT(0 <= in_offset);
    CheckColumn(in_column);
    if (!HoldsCurrentRow() || !m_currentBlock->IsReadable())
    {
        // A move past the end left the block of an earlier row, or the row
        // was just appended to a compressed block, which is finished first.
        m_swapManager->MoveToRow(m_currentBlock, m_currentRow, true);
        // After such a move the row counts as read, and WriteData refuses further cells until the
        // next AppendRow.
        m_isAppending = false;
    }
    if (!IsCachedLongDataColumn(in_column))
    {
        return m_currentBlock->RetrieveData(m_currentRow, in_column, io_data, in_offset, in_maxSize);
    }
    return RetrieveLongData(in_column, io_data, in_offset, in_maxSize);
}

bool TemporaryTable::RetrieveLongData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                      int64_t in_maxSize)
{
    uint32_t stored = 0;
    // The length of the stored cell, filled in by this call, decides below where the value is read
    // from.
    if (nullptr == m_currentBlock->GetCellBuffer(stored, in_column, m_currentRow))
    {
        // NULL is kept in the row only.
        io_data->SetNull(true);
        return false;
    }
    const uint32_t keptBytes = KeptLongBytes(in_column);
    if (stored < keptBytes || m_info->m_bookmarkData.IsNull())
    {
        // The row holds the whole value, or, in a table without a long-data
        // source, all of it that the table keeps: past its end there is
        // nothing.
        const int64_t offset = in_offset < static_cast<int64_t>(stored) ? in_offset : static_cast<int64_t>(stored);
        return m_currentBlock->RetrieveData(m_currentRow, in_column, io_data, offset, in_maxSize);
    }
    // With 256 bytes kept, a read of 20 bytes at offset 200 is served from the cell, and true
    // reports that more follows. If the cell has no more to follow, its answer is discarded and
    // the source is asked from the same offset, so that one part can run across the border.
    if (in_offset < static_cast<int64_t>(keptBytes) &&
        m_currentBlock->RetrieveData(m_currentRow, in_column, io_data, in_offset, in_maxSize))
    {
        TAVRO_ASSERT(in_offset + io_data->GetLength() < keptBytes);
        return true;
    }
    // The stored bytes are used up: the source has the value whole.
    return RetrieveLongPart(in_column, io_data, in_offset, in_maxSize);
}

// Reads the row's bookmark into the holder shared through the description and then looks the value
// up by it. Without a holder there is no source, and the result is NULL.
bool TemporaryTable::RetrieveLongPart(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                      int64_t in_maxSize)
{
    Support::SqlData* bookmark = m_info->m_bookmarkData.Get();
    if (nullptr == bookmark)
    {
        io_data->SetNull(true);
        return false;
    }
    // The holder is reused from row to row and may still be NULL from an earlier one.
    bookmark->SetNull(false);
    m_currentBlock->RetrieveData(m_currentRow, m_info->m_bookmarkColumnIndex, bookmark, 0, m_info->m_bookmarkSize);
    if (bookmark->IsNull() || bookmark->GetLength() < m_info->m_bookmarkSize)
    {
        // The row never got the bookmark of its long values.
        TAVROTHROW_INVALID_OPR(L"TemporaryTable::RetrieveData");
    }
    return RetrieveLongPartOfBookmark(in_column, io_data, in_offset, in_maxSize);
}

// The same lookup for a bookmark the caller already has, so the current row does not matter.
// in_bookmark must point to at least m_bookmarkSize bytes.
bool TemporaryTable::RetrieveLongPartAt(const unsigned char* in_bookmark, uint16_t in_column,
                                        Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize)
{
    TAVRO_ASSERT(nullptr != in_bookmark);
    Support::SqlData* bookmark = m_info->m_bookmarkData.Get();
    if (nullptr == bookmark)
    {
        io_data->SetNull(true);
        return false;
    }
    bookmark->SetNull(false);
    // The length is set again before the copy, since the holder is shared and an earlier read may
    // have left another one.
    bookmark->SetLength(m_info->m_bookmarkSize);
    std::memcpy(bookmark->GetBuffer(), in_bookmark, m_info->m_bookmarkSize);
    return RetrieveLongPartOfBookmark(in_column, io_data, in_offset, in_maxSize);
}

// Expects the holder to have been filled by one of the two methods above. Without a cache table
// the request goes to RetrieveDataFromSource.
bool TemporaryTable::RetrieveLongPartOfBookmark(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                                int64_t in_maxSize)
{
    Support::SqlData* bookmark = m_info->m_bookmarkData.Get();
    if (m_info->m_longDataCacheTable.IsNull())
    {
        return RetrieveDataFromSource(in_column, io_data, in_offset, in_maxSize);
    }
    LongDataCacheTable& cache = *m_info->m_longDataCacheTable;
    // A key names one value, so the column is not needed. A bookmark names a whole cache row: the
    // cache is moved there first and the column picks the value.
    if (m_info->m_keepsCacheKeyInRow)
    {
        return cache.LongDataCache::RetrieveData(bookmark, io_data, in_offset, in_maxSize);
    }
    cache.GotoBookmark(static_cast<const unsigned char*>(bookmark->GetBuffer()));
    return cache.RetrieveData(in_column, io_data, in_offset, in_maxSize);
}

// Moving ---------------------------------------------------------------------------------------------

// Inline, as the next step below: a scan takes both on every row.
inline bool TemporaryTable::Position()
{
    // Brings the block of m_currentRow into reach. The row must exist unless the table is empty;
    // in that case the block is cleared, so that a later read throws instead of using an old one.
    if (0 == Size())
    {
        m_currentBlock = nullptr;
        return false;
    }
    m_swapManager->MoveToRow(m_currentBlock, m_currentRow, true);
    return true;
}

// Moves the cursor and returns whether it reached the row asked for. On a miss the position is put
// on the nearest existing row, if there is one. A move also ends writing to the row last appended.
bool TemporaryTable::Move(DSIDirection in_direction, int64_t in_offset)
{
    m_isAppending = false;
    if (m_isCursorStarted)
    {
        switch (in_direction)
        {
            case DSI_DIR_FIRST:
                return MoveFirst();
            case DSI_DIR_LAST:
                return MoveLast();
            case DSI_DIR_NEXT:
                return MoveNextRow();
            case DSI_DIR_PRIOR:
                return MovePriorRow();
            case DSI_DIR_ABSOLUTE:
                return MoveAbsolute(in_offset);
            case DSI_DIR_RELATIVE:
                return MoveRelative(in_offset);
            default:
                ThrowDirectionNotSupported();
        }
    }
    // The direction is checked before anything is set, so an unknown one throws and leaves the
    // cursor not started.
    switch (in_direction)
    {
        case DSI_DIR_FIRST:
        case DSI_DIR_NEXT:
        case DSI_DIR_LAST:
        case DSI_DIR_PRIOR:
        case DSI_DIR_ABSOLUTE:
        case DSI_DIR_RELATIVE:
            break;
        default:
            ThrowDirectionNotSupported();
    }
    m_isCursorStarted = true;
    m_currentRow = 0;
    switch (in_direction)
    {
        case DSI_DIR_FIRST:
        case DSI_DIR_NEXT:
            return MoveFirst();
        case DSI_DIR_LAST:
            return MoveLast();
        // Nothing lies before an unstarted cursor: this positions on row 0 and returns false.
        case DSI_DIR_PRIOR:
            return MovePriorRow();
        case DSI_DIR_ABSOLUTE:
            return MoveAbsolute(in_offset);
        // A step of 1 becomes StepForward(0) and gives row 0, and a step of 3 gives row 2. A step
        // of 0 becomes StepBack(1), and -1 becomes StepBack(2); both end on row 0 and return
        // false.
        default:
            // The cursor starts before row 0.
            return in_offset > 0 ? StepForward(static_cast<uint64_t>(in_offset) - 1) : StepBack(Magnitude(in_offset) + 1);
    }
}

bool TemporaryTable::MoveFirst()
{
    m_currentRow = 0;
    return Position();
}

bool TemporaryTable::MoveLast()
{
    if (0 == Size())
    {
        m_currentBlock = nullptr;
        return false;
    }
    m_currentRow = Size() - 1;
    return Position();
}

inline bool TemporaryTable::MoveNextRow()
{
    // Tested first because adding 1 to this value would wrap round to row 0.
    if (NO_ROW == m_currentRow)
    {
        return false;
    }
    if (m_currentRow + 1 < Size())
    {
        ++m_currentRow;
        // The result needs no check, as the row was just found to lie within the table.
        Position();
        // A scan reads the rows ahead next: their cells are on their way
        // while this one is read.
        m_currentBlock->PrefetchRow(m_currentRow + ROWS_PREFETCHED_AHEAD);
        return true;
    }
    // Past the end: the last row, or none on an empty table.
    m_currentRow = Size() - 1;
    return false;
}

// At row 0 the cursor stays there and false is returned. On an empty table Position returns false
// whatever the row number.
bool TemporaryTable::MovePriorRow()
{
    if (m_currentRow > 0)
    {
        --m_currentRow;
        return Position();
    }
    Position();
    return false;
}

// Takes a row number from 0. In a table of 5 rows, 4 is the last that succeeds; 5 leaves the
// cursor on row 4 and returns false.
bool TemporaryTable::MoveAbsolute(int64_t in_row)
{
    if (in_row < 0)
    {
        ThrowDirectionNotSupported();
    }
    if (static_cast<uint64_t>(in_row) < Size())
    {
        m_currentRow = static_cast<uint64_t>(in_row);
        return Position();
    }
    MoveLast();
    MoveNextRow();
    return false;
}

// A step of 0 goes to StepForward, which positions on the current row again.
bool TemporaryTable::MoveRelative(int64_t in_steps)
{
    return in_steps < 0 ? StepBack(Magnitude(in_steps)) : StepForward(static_cast<uint64_t>(in_steps));
}

// Takes steps forward only: a negative count throws, where MoveRelative would go back.
bool TemporaryTable::MoveNext(int64_t in_steps)
{
    if (in_steps < 0)
    {
        ThrowDirectionNotSupported();
    }
    return StepForward(static_cast<uint64_t>(in_steps));
}

bool TemporaryTable::MovePrior(int64_t in_steps)
{
    if (in_steps < 0)
    {
        ThrowDirectionNotSupported();
    }
    return StepBack(static_cast<uint64_t>(in_steps));
}

bool TemporaryTable::StepForward(uint64_t in_steps)
{
    // Keeps the sum below from wrapping round to a small row number that would look valid. The
    // cursor stays where it was.
    if (m_currentRow > NO_ROW - in_steps)
    {
        return false;
    }
    const uint64_t target = m_currentRow + in_steps;
    if (target < Size())
    {
        m_currentRow = target;
        return Position();
    }
    // From row 7 of 10, five steps give 12, so the cursor is left on row 9. The block is not
    // fetched here; RetrieveData does that if the row is then read.
    m_currentRow = Size() - 1;
    return false;
}

bool TemporaryTable::StepBack(uint64_t in_steps)
{
    if (0 == in_steps)
    {
        // No steps means positioning on the current row again. If that row is no longer within the
        // table, the cursor goes to the last one and false is returned.
        if (m_currentRow < Size())
        {
            return Position();
        }
        m_currentRow = Size() - 1;
        Position();
        return false;
    }
    if (m_currentRow >= in_steps)
    {
        m_currentRow -= in_steps;
        return Position();
    }
    // More steps than there are rows before: from row 4, six steps stop at row 0 and return false,
    // while four reach row 0 and return true.
    m_currentRow = 0;
    Position();
    return false;
}

} // namespace DSI
} // namespace Tavro
