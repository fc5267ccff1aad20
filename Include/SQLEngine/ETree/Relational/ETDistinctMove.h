#pragma once

#include "DSI/IColumns.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/ETRowComparator.h"
#include "SQLEngine/ETree/Relational/ETRowListener.h"
#include "SQLEngine/ETree/Relational/ETUnaryRelationalExpr.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Tavro {
namespace DSI {
class IMemoryContext;
} // namespace DSI

namespace SQLEngine {

class DSIExtDataEngineContext;

// One output row per run of equal rows of an input sorted on the distinct
// columns. Each newly read row is compared with the one before it only, so
// two row buffers, sized once and booked under the operator's own memory
// token, are all it holds, and the whole of a value longer than its slot,
// which is compared whole. Every input row of a run is reported to the row
// listener (the grouping of an aggregation).
class ETDistinctMove : public ETUnaryRelationalExpr
{
public:
    ETDistinctMove(Support::AutoPtr<ETRelationalExpr> in_input, Support::AutoPtr<DSI::IColumns> in_distinctColumns,
                   const std::vector<uint16_t>& in_distinctColumnNumbers, DSIExtDataEngineContext* in_context,
                   bool in_isGuaranteedNoLOB);
    ~ETDistinctMove() override;

    ET_DECLARE_NODE_OPERATIONS();

    void SetRowListener(ETRowListener* in_rowListener);

    // The input column (a BIGINT) that says how many input rows each of its
    // rows stands for: the row listener hears of a row that many times.
    void SetRepeatColumn(uint16_t in_column);
    bool HasRepeatColumn() const { return m_repeatColumn.has_value(); }

    void Close() override;
    bool IsOpen() override;
    void Reset() override;
    void Open(const Context& in_context) override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    DSI::IColumns* GetColumns() override;
    uint16_t GetColumnCount() override;
    bool GetRowCount(uint64_t&) override { return false; }
    bool IsOffsetSupported() override { return false; }
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t) override { return false; }
    bool DoMove(const ETMoveRequest& in_request) override;
    uint32_t GetBookmarkSize() override { return 0; }
    bool GotoBookmark(const unsigned char* in_bookmark) override;

    bool IsGuaranteedNoLOB() const { return m_isGuaranteedNoLOB; }
    const std::vector<uint16_t>& GetDistinctColumnNumbers() const { return m_distinctColNums; }

private:
    struct Slot
    {
        explicit Slot(Support::SqlTypeMetadata* in_metadata) : m_request(in_metadata, true), m_isTruncated(false) {}

        ETDataRequest m_request;
        bool m_isTruncated;
        // The whole value where the slot holds only its first bytes.
        std::vector<unsigned char> m_whole;

        // The bytes the value compares by: the whole where it was cut short.
        const unsigned char* GetComparedBytes(uint32_t& out_length) const;
    };
    struct RowBuffer
    {
        std::optional<uint64_t> m_rowNumber;
        // The input rows this row stands for.
        uint64_t m_repeats = 1;
        std::vector<Slot> m_slots;
        std::vector<Support::SqlData*> m_values;
    };

    void InitCache(const DSI::IMemoryContext& in_memoryContext);
    void InitRowComparator(DSIExtDataEngineContext& in_context);
    void ClearState();
    RowBuffer& CurrentBuffer() { return m_currBuffer ? m_buffers[0] : m_buffers[1]; }
    bool MoveAndFetchData(const ETMoveRequest& in_request);
    void FetchCurrentRowIntoCache(RowBuffer& io_buffer);
    uint64_t FetchRepeats();
    bool IsSameRun();
    bool AreCutValuesEqual() const;
    void ReadWholeValue(uint16_t in_column, Slot& io_slot);
    void StepBackOntoRunEnd();
    bool RetrieveCached(const Slot& in_slot, ETDataRequest& io_request) const;

    ETRowListener* m_rowListener;
    uint64_t m_groupRowCount;
    Support::AutoPtr<DSI::IColumns> m_distinctCols;
    std::vector<uint16_t> m_distinctColNums;
    Support::AutoPtr<ETKeySet> m_keySet;
    ETRowComparator m_rowComparator;
    bool m_isComparatorDataSet;
    // True selects the first buffer as the one holding the output row.
    bool m_currBuffer;
    bool m_hasMoreRows;
    RowBuffer m_buffers[2];
    std::optional<uint64_t> m_currRow;
    std::optional<uint64_t> m_rowListenerCounter;
    const void* m_token;
    bool m_isGuaranteedNoLOB;
    std::optional<uint16_t> m_repeatColumn;
    Support::AutoPtr<ETDataRequest> m_repeatRequest;
};

} // namespace SQLEngine
} // namespace Tavro
