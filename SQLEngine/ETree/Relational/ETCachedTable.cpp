#include "SQLEngine/ETree/Relational/ETCachedTable.h"

#include "DSI/DSIColumnsView.h"
#include "DSI/IColumns.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETTemporaryTable.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETCachedTable.cpp";

// The copy is filled in large blocks: it is read again, often whole.
const unsigned long CACHE_BLOCK_SIZE = 2097152;
const unsigned long CACHE_BLOCK_COUNT = 16;
const unsigned long CACHE_MIN_OWNED_BLOCKS = 1;
// The resident blocks of a copy read by jumps: the memory budget alone
// decides when it spills.
const unsigned long NO_BLOCK_CAP = 0;
// A budget too small for the large blocks still holds a copy in blocks of
// this share of it, which then spills, instead of failing a query that a
// plain scan could run.
const uint64_t BUDGET_SHARE_PER_BLOCK = 8;

unsigned long CacheBlockSize()
{
    const uint64_t budgetShare = DSI::MemoryManager::GetInstance()->GetMaximumMemorySize() / BUDGET_SHARE_PER_BLOCK;
    return static_cast<unsigned long>(std::min<uint64_t>(CACHE_BLOCK_SIZE, budgetShare));
}

} // namespace

void ETCachedTable::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    TAVRO_ASSERT(in_visitor);
    in_visitor->VisitCachedTable(this);
}

ETNodeType ETCachedTable::GetNodeType() const
{
    return ET_NT_RX_CACHED_TABLE;
}

Support::tavro_wstring ETCachedTable::GetLogString() const
{
    return m_useCache ? Support::tavro_wstring("Cached ") + ETTable::GetLogString() : ETTable::GetLogString();
}

ETCachedTable::ETCachedTable(DSIExtExecutorContext& in_context, Support::SharedPtr<DSIExtResultSet> in_table,
                             bool in_shouldCompress, bool in_isOuterJoinExpr)
    : ETTable(std::move(in_table), in_isOuterJoinExpr),
      m_context(in_context),
      m_currRowNum(-1),
      m_rowCount(0),
      m_noNeededColumns(false),
      m_useCache(false),
      m_isExhausted(false),
      m_shouldCompress(in_shouldCompress),
      m_isReadByJumps(false),
      m_copyExecution(in_context.GetExecutionNumber())
{
    // A table with bookmarks can be read again by itself.
    m_useCache = (0 == ETTable::GetBookmarkSize());
    if (m_useCache)
    {
        InitializeCache();
    }
}

ETCachedTable::~ETCachedTable()
{
    // The copy reads the fill table and the column view.
    m_cache.Attach(nullptr);
}

void ETCachedTable::InitializeCache()
{
    DSI::IColumns& columns = *Table().GetSelectColumns();
    std::vector<uint16_t> needed;
    const uint16_t count = columns.GetColumnCount();
    m_columnMap.assign(count, NOT_IN_COPY);
    for (uint16_t column = 0; column < count; ++column)
    {
        if (Table().GetDataNeeded(column))
        {
            m_columnMap[column] = static_cast<int32_t>(needed.size());
            needed.push_back(column);
        }
    }
    if (needed.empty())
    {
        m_noNeededColumns = true;
        return;
    }
    m_neededColumns.Attach(new DSI::DSIColumnsView(needed, columns));
    m_fillTable.Attach(new ETTable(SharedTable(), m_isOuterJoinExpr));
    m_cache = ETRelationalRetriever::CreateTable(
        *m_context.GetMemoryContext(), m_neededColumns.Get(), m_fillTable.Get(), m_shouldCompress, CacheBlockSize(),
        m_isReadByJumps ? NO_BLOCK_CAP : CACHE_BLOCK_COUNT, CACHE_MIN_OWNED_BLOCKS, false);
    for (uint16_t copyColumn = 0; copyColumn < needed.size(); ++copyColumn)
    {
        m_cache->SetMappedIndex(copyColumn, needed[copyColumn]);
    }
}

void ETCachedTable::DropFillTable()
{
    m_isExhausted = true;
    m_fillTable.Attach(nullptr);
}

void ETCachedTable::Close()
{
    m_currRowNum = -1;
    m_isOpen = false;
    const bool dropCopy = m_useCache && !CanReopenAfterClose();
    // A copy dropped half filled starts again from the first row at the next
    // Open, so the table must be rewound with it.
    if (!m_useCache || m_isExhausted || dropCopy)
    {
        ETTable::Close();
    }
    if (dropCopy)
    {
        DropCopy();
    }
}

void ETCachedTable::DropCopy()
{
    m_cache.Attach(nullptr);
    m_fillTable.Attach(nullptr);
    m_neededColumns.Attach(nullptr);
    m_columnMap.clear();
    m_noNeededColumns = false;
    m_isExhausted = false;
    m_rowCount = 0;
}

void ETCachedTable::Reset()
{
    if (!m_useCache)
    {
        ETTable::Reset();
        return;
    }
    m_hasRow = false;
    m_currRowNum = -1;
}

void ETCachedTable::DisableCacheSelectivelyInSubtree()
{
    m_useCache = false;
}

void ETCachedTable::ExpectBookmarkJumpsInSubtree()
{
    if (m_isReadByJumps)
    {
        return;
    }
    m_isReadByJumps = true;
    // Nothing read yet: the empty copy is made again with the new residency.
    // A copy already holding rows gets it from its next run on.
    if (m_useCache && !m_cache.IsNull() && !m_isOpen && (0 == m_rowCount))
    {
        DropCopy();
        InitializeCache();
    }
}

void ETCachedTable::Open(const Context& in_context)
{
    bool wasOpen = m_isOpen;
    m_isOpen = true;
    if (m_useCache && (m_copyExecution != m_context.GetExecutionNumber()))
    {
        // A copy kept across the reopenings of an earlier run: the table may
        // hold other rows now.
        if (!m_cache.IsNull() || m_noNeededColumns)
        {
            ETTable::Close();
            DropCopy();
            wasOpen = false;
        }
        m_copyExecution = m_context.GetExecutionNumber();
    }
    if (m_useCache && m_cache.IsNull() && !m_noNeededColumns)
    {
        InitializeCache();
    }
    if ((m_useCache && m_isExhausted) || wasOpen)
    {
        return;
    }
    ETTable::Open(in_context);
}

bool ETCachedTable::IsOffsetSupported()
{
    return m_useCache || ETTable::IsOffsetSupported();
}

bool ETCachedTable::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    if (m_isOuterJoinExpr && !m_hasRow)
    {
        if (in_column >= GetColumnCount())
        {
            SETHROW_INVALID_ARG_IN(SOURCE);
        }
        io_request.GetSqlData()->SetNull(true);
        return false;
    }
    if (!m_useCache)
    {
        return ETTable::RetrieveData(in_column, io_request);
    }
    if (m_cache.IsNull())
    {
        // Only rows are counted: no column was said to be needed.
        SETHROW_INVALID_OPR_IN("RetrieveData", SOURCE);
    }
    if ((in_column >= m_columnMap.size()) || (NOT_IN_COPY == m_columnMap[in_column]))
    {
        // The copy holds only the needed columns; another would read as the
        // wrong column.
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return m_cache->RetrieveData(static_cast<uint16_t>(m_columnMap[in_column]), io_request.GetSqlData(),
                                 io_request.GetOffset(), io_request.GetMaxSize());
}

bool ETCachedTable::CountRow(const ETMoveRequest& in_request)
{
    const uint64_t row = static_cast<uint64_t>(m_currRowNum);
    if (m_isExhausted || row < m_rowCount)
    {
        m_hasRow = row < m_rowCount;
        return m_hasRow;
    }
    if (ETTable::DoMove(in_request))
    {
        ++m_rowCount;
        return true;
    }
    DropFillTable();
    return false;
}

void ETCachedTable::ExtendCacheIfAtEnd()
{
    if (m_isExhausted || (static_cast<uint64_t>(m_currRowNum) != m_cache->Size()))
    {
        return;
    }
    if (!m_cache->CacheBlock())
    {
        DropFillTable();
    }
}

bool ETCachedTable::DoMove(const ETMoveRequest& in_request)
{
    ++m_currRowNum;
    if (!m_useCache)
    {
        return ETTable::DoMove(in_request);
    }
    if (m_noNeededColumns)
    {
        return CountRow(in_request);
    }
    ExtendCacheIfAtEnd();
    m_hasRow = (0 == m_currRowNum) ? m_cache->Move(DSI::DSI_DIR_FIRST, 0) : m_cache->Move(DSI::DSI_DIR_NEXT, 1);
    return m_hasRow;
}

uint32_t ETCachedTable::GetBookmarkSize()
{
    return m_useCache ? sizeof(m_currRowNum) : ETTable::GetBookmarkSize();
}

void ETCachedTable::GetBookmark(unsigned char* out_bookmark)
{
    if (!m_useCache)
    {
        ETTable::GetBookmark(out_bookmark);
        return;
    }
    std::memcpy(out_bookmark, &m_currRowNum, sizeof(m_currRowNum));
}

bool ETCachedTable::GotoBookmark(const unsigned char* in_bookmark)
{
    if (!m_useCache)
    {
        return ETTable::GotoBookmark(in_bookmark);
    }
    if (m_noNeededColumns)
    {
        return true;
    }
    std::memcpy(&m_currRowNum, in_bookmark, sizeof(m_currRowNum));
    m_hasRow = m_cache->Move(DSI::DSI_DIR_ABSOLUTE, m_currRowNum);
    return m_hasRow;
}

} // namespace SQLEngine
} // namespace Tavro
