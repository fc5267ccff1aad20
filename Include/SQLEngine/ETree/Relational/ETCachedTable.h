#pragma once

#include "SQLEngine/ETree/Relational/ETTable.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIColumnsView;
} // namespace DSI

namespace SQLEngine {

class DSIExtExecutorContext;
class ETTemporaryTable;

// The scan of a driver table without bookmarks that keeps a copy of the
// rows it has read, so that a second pass and bookmark moves are served from
// the copy instead of the table. The copy holds only the needed columns and
// grows one block at a time, as far as a reader has gone; when no column is
// needed only the rows are counted. A table with bookmarks is never copied:
// the node is then a plain table scan.
//
// With caching on, every move advances one row whatever its direction, and
// the copy stays valid until the node is closed for good or opened in a
// later run of the statement.
class ETCachedTable : public ETTable
{
public:
    // Caching is decided here, once: on when the table has no bookmarks.
    ETCachedTable(DSIExtExecutorContext& in_context, Support::SharedPtr<DSIExtResultSet> in_table,
                  bool in_shouldCompress, bool in_isOuterJoinExpr);
    ~ETCachedTable() override;

    ET_DECLARE_NODE_OPERATIONS();

    void Close() override;
    bool IsOpen() override { return m_isOpen; }
    void Reset() override;
    // Switches caching off for good: the reader passes once.
    void DisableCacheSelectivelyInSubtree() override;
    // The copy then keeps as many blocks in memory as the memory budget
    // allows: a cap on its resident blocks, fit for passes in order, would
    // read a block from the swap file at nearly every jump once the copy
    // outgrows it.
    void ExpectBookmarkJumpsInSubtree() override;
    void Open(const Context& in_context) override;
    bool IsOffsetSupported() override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool DoMove(const ETMoveRequest& in_request) override;

    // With caching on, the bookmark is the row's number in the copy, 8 bytes
    // in host order.
    uint32_t GetBookmarkSize() override;
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

    bool IsCaching() const { return m_useCache; }

private:
    void InitializeCache();
    // Forgets the copy and the columns it holds.
    void DropCopy();
    void DropFillTable();
    // The moves of a pass when no column is needed: rows are only counted.
    bool CountRow(const ETMoveRequest& in_request);
    // Appends the next block of the table's rows when the reader stands at
    // the end of the copy.
    void ExtendCacheIfAtEnd();

    DSIExtExecutorContext& m_context;
    Support::AutoPtr<ETTemporaryTable> m_cache;
    // A second scan over the same table from which the copy is filled.
    Support::AutoPtr<ETTable> m_fillTable;
    Support::AutoPtr<DSI::DSIColumnsView> m_neededColumns;
    // Column of the copy by table column, NOT_IN_COPY for a column the copy
    // does not hold; read per cell, so indexed rather than searched.
    static constexpr int32_t NOT_IN_COPY = -1;
    std::vector<int32_t> m_columnMap;
    int64_t m_currRowNum;
    uint64_t m_rowCount;
    bool m_noNeededColumns;
    bool m_useCache;
    bool m_isExhausted;
    const bool m_shouldCompress;
    bool m_isReadByJumps;
    // The run of the statement the copy was made in.
    uint64_t m_copyExecution;
};

} // namespace SQLEngine
} // namespace Tavro
