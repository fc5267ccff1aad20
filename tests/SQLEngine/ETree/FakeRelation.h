// A relation for the execution-tree tests: typed rows in memory. It counts
// its moves, resets and retrievals, records the context it was opened with
// and its destruction, counts the notices a watched listener got between
// its moves, can fail when it moves onto a given row, and reports its row
// count or not. A NULL cell sets only the NULL flag: the holder keeps the
// length of the value before it. It can also fetch in bulk, in segments of
// a given number of rows, calling the processors in their order or in the
// reverse one.
#pragma once

#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "TestCell.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ETreeTesting {

class FakeRelation : public Tavro::SQLEngine::ETRelationalExpr
{
public:
    using Row = std::vector<TestCell>;

    // One ODBC SQL type per column.
    FakeRelation(const std::vector<int16_t>& in_columnTypes, std::vector<Row> in_rows);
    ~FakeRelation() override;

    ET_DECLARE_NODE_OPERATIONS();
    size_t GetChildCount() const override { return m_children.size(); }
    Tavro::SQLEngine::ETNode* GetChild(size_t in_index) override;

    void Close() override { m_isOpen = false; }
    bool IsOpen() override { return m_isOpen; }
    void Reset() override;
    void Open(const Context& in_context) override;
    uint16_t GetColumnCount() override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    bool IsOffsetSupported() override { return false; }
    bool RetrieveData(uint16_t in_column, Tavro::SQLEngine::ETDataRequest& io_request) override;
    bool MarkCell(uint16_t) override { return false; }
    bool DoMove(const Tavro::SQLEngine::ETMoveRequest& in_request) override;
    // Supported while m_bulkSegmentRows is not 0.
    bool IsBulkFetchSupported(std::set<uint32_t>& io_columns) override;
    // Value cells as their bytes, NULL cells by the NULL length; a failure
    // raises as reading it does. Counts as one move.
    uint64_t DoBulkFetch(uint64_t in_rowCount,
                         const std::vector<Tavro::DSI::IBulkProcessor*>& in_processors) override;

    // The row number as bookmark, in the first 8 bytes of m_bookmarkSize
    // (the rest zero).
    uint32_t GetBookmarkSize() override { return m_bookmarkSize; }
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

    // Children shown to walkers (relations below this one, for instance).
    void AddChild(Tavro::Support::AutoPtr<Tavro::SQLEngine::ETNode> in_child);

    // The column's type, for requests of the consumer.
    Tavro::Support::SqlTypeMetadata* GetColumnType(uint16_t in_column) const;

    // Registers the listener and counts, from now on, each move after which
    // it was told (its flag is cleared at every move).
    void WatchNotices(Tavro::SQLEngine::ETCacheInvalidationListener& io_listener);
    // The notices the watched listener got: one per move when every move
    // was followed by one.
    size_t GetNoticeCount() const;

    uint64_t m_bulkSegmentRows = 0;
    bool m_isBulkOrderReversed = false;
    size_t m_bulkFetchCount = 0;
    bool m_isRowCountKnown = true;
    // The count is known only while the relation is open, as a sort's is.
    bool m_isRowCountKnownOnlyOpen = false;
    // The count reported instead of the number of rows.
    uint64_t m_reportedRowCount = UINT64_MAX;
    uint32_t m_bookmarkSize = sizeof(uint64_t);
    // A move onto this row (0-based) raises the engine's division-by-zero
    // error; none by default.
    uint64_t m_failAtRow = UINT64_MAX;
    // A move beyond this many raises std::logic_error ("moved past the
    // bound"); none by default.
    size_t m_moveBound = SIZE_MAX;
    size_t m_moveCount = 0;
    size_t m_resetCount = 0;
    size_t m_openCount = 0;
    size_t m_retrieveCount = 0;
    // The offset and direction of the last move.
    int64_t m_lastMoveOffset = -1;
    Tavro::DSI::DSIDirection m_lastMoveDirection = Tavro::DSI::DSI_DIR_NEXT;
    Context m_openedWith;
    // Set when the relation is destroyed.
    bool* m_isDestroyed = nullptr;

private:
    // Stands on the row (1-based) when it exists; otherwise before the first
    // row or after the last.
    bool MoveTo(int64_t in_row);
    void CountNotice();

    std::vector<Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata>> m_columnTypes;
    std::vector<Row> m_rows;
    std::vector<Tavro::Support::AutoPtr<Tavro::SQLEngine::ETNode>> m_children;
    // Rows before the current one: 0 before the first move.
    uint64_t m_position = 0;
    bool m_isOpen = false;
    Tavro::SQLEngine::ETCacheInvalidationListener* m_watched = nullptr;
    size_t m_noticesBeforeMoves = 0;
};

} // namespace ETreeTesting
