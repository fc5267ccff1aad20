/*
 * Copies the operand's whole relation into a temporary table at the first Open and serves rows and
 * values from that copy. A further Open without a Close between them keeps the copy; Close gives
 * it up, so that the next Open reads the operand again. Reset does not touch the table: it sets a
 * flag that turns the next move into a move to the first row.
 */
#include "SQLEngine/ETree/Relational/ETRelationalCache.h"

#include "DSI/IColumns.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETTemporaryTable.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/Tavro.h"

#include <cstring>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETRelationalCache.cpp";

// Small blocks: the relations cached whole are as a rule small (the rows of
// an uncorrelated subquery, the rows an INSERT inserts).
const unsigned long CACHE_BLOCK_SIZE = 16384;
const unsigned long CACHE_BLOCK_COUNT = 4;
const unsigned long CACHE_MIN_OWNED_BLOCKS = 1;

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETRelationalCache, ET_NT_RX_CACHE, VisitRelationalCache)

ETRelationalCache::ETRelationalCache(Support::AutoPtr<ETRelationalExpr> in_operand,
                                     Support::AutoPtr<DSI::IColumns> in_columns,
                                     const DSIExtExecutorContext& in_context, bool in_shouldCompress)
    : ETUnaryRelationalExpr(std::move(in_operand)),
      m_columns(std::move(in_columns)),
      m_context(in_context),
      m_isCanceled(in_context.IsCanceled()),
      m_isFilled(false),
      m_rewindPending(true)
{
    if (m_columns.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    // The last argument allows the table to go back to the operand's bookmarks for long values,
    // which is why the operand stays open after the copy is filled.
    m_cache = ETRelationalRetriever::CreateTable(*m_context.GetMemoryContext(), m_columns.Get(), m_operand.Get(),
                                                 in_shouldCompress, CACHE_BLOCK_SIZE, CACHE_BLOCK_COUNT,
                                                 CACHE_MIN_OWNED_BLOCKS, true);
}

ETRelationalCache::~ETRelationalCache()
{
    // The copy reads the operand and the columns.
    m_cache.Attach(nullptr);
}

void ETRelationalCache::Close()
{
    m_operand->Close();
    if (m_isFilled)
    {
        // The flag falls before the cursor is closed, so the next Open fills the table again
        // whatever CloseCursor does.
        m_isFilled = false;
        m_cache->CloseCursor();
    }
    m_rewindPending = true;
}

void ETRelationalCache::Reset()
{
    m_rewindPending = true;
}

void ETRelationalCache::Open(const Context& in_context)
{
    if (!m_isFilled)
    {
        // The operand is read once from front to back, so it gets a default context; the caller's
        // cursor type is meant for the copy and is set on it below.
        m_operand->Open(Context());
        ETRelationalRetriever::RetrieveAll(m_columns.Get(), m_operand.Get(), m_cache.Get(), m_isCanceled);
        // Set after the last row is in: a fill that throws or is canceled does not leave a partial
        // copy that counts as filled.
        m_isFilled = true;
    }
    m_operand->Reset();
    m_cache->SetCursorType(in_context.m_cursorType);
    Reset();
}

DSI::IColumn* ETRelationalCache::GetColumn(uint16_t in_column)
{
    return m_columns->GetColumn(in_column);
}

DSI::IColumns* ETRelationalCache::GetColumns()
{
    return m_columns.Get();
}

uint16_t ETRelationalCache::GetColumnCount()
{
    return m_columns->GetColumnCount();
}

bool ETRelationalCache::GetRowCount(uint64_t& out_rowCount)
{
    if (m_cache.IsNull())
    {
        return false;
    }
    // The size is that of the copy; the operand is not asked.
    out_rowCount = m_cache->Size();
    return true;
}

bool ETRelationalCache::IsOffsetSupported()
{
    return m_operand->IsOffsetSupported();
}

void ETRelationalCache::ThrowNotFilled(const char* in_operation)
{
    SETHROW_INVALID_OPR_IN(in_operation, SOURCE);
}

bool ETRelationalCache::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    return FilledCache("RetrieveData")
        .RetrieveData(in_column, io_request.GetSqlData(), io_request.GetOffset(), io_request.GetMaxSize());
}

bool ETRelationalCache::DoMove(const ETMoveRequest& in_request)
{
    // Looked at on each move, so the load is a relaxed one; the flag guards no other data that
    // would need ordering.
    if (m_isCanceled.load(std::memory_order_relaxed))
    {
        CheckAndThrowIfCanceled(true);
    }
    ETTemporaryTable& cache = FilledCache("Move");
    // The first move after Open, Reset or Close goes to the first row, whatever direction was
    // asked for. A NEXT then lands on the first row even if the cursor stood on row 50 before the
    // Reset.
    if (m_rewindPending)
    {
        m_rewindPending = false;
        return cache.Move(DSI::DSI_DIR_FIRST, in_request.m_offset);
    }
    return cache.Move(in_request.m_direction, in_request.m_offset);
}

void ETRelationalCache::GetBookmark(unsigned char* out_bookmark)
{
    // A bookmark is the copy's row number in 8 bytes. It is moved with memcpy because the caller's
    // buffer need not be aligned for a uint64_t.
    const uint64_t row = FilledCache("GetBookmark").GetCurrentRow();
    std::memcpy(out_bookmark, &row, sizeof(row));
}

bool ETRelationalCache::GotoBookmark(const unsigned char* in_bookmark)
{
    uint64_t row = 0;
    std::memcpy(&row, in_bookmark, sizeof(row));
    // The jump places the cursor itself. Were the rewind left pending, the next NEXT would go to
    // the first row instead of the one after the bookmark.
    m_rewindPending = false;
    return FilledCache("GotoBookmark").Move(DSI::DSI_DIR_ABSOLUTE, static_cast<int64_t>(row));
}

} // namespace SQLEngine
} // namespace Tavro
