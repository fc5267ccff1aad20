#pragma once

#include "DSI/IColumns.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETUnaryRelationalExpr.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIResultSetColumns;
class IColumn;
class IMemoryContext;
} // namespace DSI

namespace SQLEngine {

// The rows of its operand with each row repeated byte for byte given once,
// followed by one more column: how many times the row came (a BIGINT). A
// grouping sort below which rows repeat (a GROUP BY of few groups) then sorts
// one row per distinct value instead of every row. The rows are kept in a
// hash table of bounded size, booked with the memory manager; a full table
// gives its rows and starts again, and once a full table folded too little the
// rest passes unfolded, so nothing but the operand's own order is lost: the
// consumer must not depend on it, and must count a row as often as it says.
// A row with a value longer than its slot (long data) passes unfolded as it
// stands, read from the operand.
class ETRepeatedRowFold : public ETUnaryRelationalExpr
{
public:
    // The most bytes the table may take: 64 MiB, a million groups of short
    // texts.
    static const uint64_t MOST_TABLE_BYTES = 64 * 1024 * 1024;

    ETRepeatedRowFold(Support::AutoPtr<ETRelationalExpr> in_operand, DSI::IColumns& in_operandColumns,
                      const DSI::IMemoryContext& in_memoryContext, const std::atomic<bool>& in_isCanceled,
                      uint64_t in_mostTableBytes = MOST_TABLE_BYTES);
    ~ETRepeatedRowFold() override;

    ET_DECLARE_NODE_OPERATIONS();

    void Close() override;
    bool IsOpen() override;
    void Reset() override;
    void Open(const Context& in_context) override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    DSI::IColumns* GetColumns() override;
    uint16_t GetColumnCount() override;
    bool GetDataNeeded(uint16_t in_column) override;
    bool GetRowCount(uint64_t&) override { return false; }
    bool IsOffsetSupported() override { return false; }
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t) override { return false; }
    bool DoMove(const ETMoveRequest& in_request) override;
    // Its rows have no place to be found again: long values are copied.
    uint32_t GetBookmarkSize() override { return 0; }
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

    // The column that gives each row's repeat count.
    uint16_t GetRepeatColumn() const { return m_repeatColumn; }

    // Rows read and rows given since the last Open or Reset.
    uint64_t GetRowsRead() const { return m_rowsRead; }
    uint64_t GetRowsGiven() const { return m_rowsGiven; }

private:
    enum class Phase
    {
        FOLDING,
        GIVING,
        PASSING,
        DONE
    };

    void ClearState();
    void ForgetRows();
    void ReleaseTable();
    bool ReadRowKey();
    bool Remember();
    bool HasRoomFor(uint64_t in_bytes);
    void Grow();
    bool GiveNextHeld();
    void StartGiving();
    bool RetrieveHeld(uint16_t in_column, ETDataRequest& io_request) const;

    Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
    Support::AutoPtr<DSI::IColumn> m_repeatColumnHolder;
    const uint16_t m_repeatColumn;
    const DSI::IMemoryContext& m_memoryContext;
    const std::atomic<bool>& m_isCanceled;
    const void* m_token;
    const uint64_t m_mostTableBytes;
    std::vector<ETDataRequest> m_slots;

    Phase m_phase;
    // The current row is the operand's own (a count of 1), not a held one.
    bool m_isLive;
    bool m_isInputDone;
    // The offsets of the next held row to give and of the one given last.
    uint64_t m_next;
    uint64_t m_current;
    uint64_t m_recordCount;
    uint64_t m_rowsRead;
    uint64_t m_rowsGiven;
    // Rows read into the table since it was last emptied.
    uint64_t m_rowsFolded;
    uint64_t m_booked;
    std::vector<unsigned char> m_key;
    // The held rows' records, one after the other.
    std::vector<unsigned char> m_bytes;
    // Open addressing, a power of two slots long.
    std::vector<uint64_t> m_table;
};

} // namespace SQLEngine
} // namespace Tavro
