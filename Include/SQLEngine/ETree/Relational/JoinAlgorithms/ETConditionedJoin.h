#pragma once

#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/MemManager/IMemoryConsumer.h"
#include "SQLEngine/ETree/Relational/ETBinaryRelationalExpr.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/IJoinAlgorithmAdapter.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class IJoinUnit;

// The join that runs a join algorithm under the statement's memory budget:
// the algorithm hands out pairs of join units and, within a pair, master
// rows with their candidate slave rows; this node applies the condition
// (none: every candidate matches), NULL-extends the outer rows the
// algorithm reports and reads the output row's columns from the units. It
// is the memory consumer of its algorithm. No bookmarks.
class ETConditionedJoin : public ETBinaryRelationalExpr, public IMemoryConsumer
{
public:
    // The algorithm reads the two operands, which the node owns.
    ETConditionedJoin(Support::AutoPtr<ETBooleanExpr> in_condition, Support::AutoPtr<ETRelationalExpr> in_left,
                      Support::AutoPtr<ETRelationalExpr> in_right,
                      Support::AutoPtr<IJoinAlgorithmAdapter> in_algorithm, const std::atomic<bool>& in_isCanceled);
    ~ETConditionedJoin() override;

    ET_DECLARE_NODE_OPERATIONS();

    // The old condition goes.
    void SetJoinCondition(Support::AutoPtr<ETBooleanExpr> in_condition);

    // 3 with a condition (the third), 2 without.
    size_t GetChildCount() const override;
    ETNode* GetChild(size_t in_index) override;

    void Open(const Context& in_context) override;
    bool IsOpen() override { return m_isOpen; }
    void Reset() override;
    void Close() override;
    bool DoMove(const ETMoveRequest& in_request) override;
    // Without a pair the invalid-argument error.
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t) override { return false; }
    uint16_t GetColumnCount() override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    bool GetDataNeeded(uint16_t in_column) override;
    bool GetRowCount(uint64_t&) override { return false; }
    bool IsOffsetSupported() override;

    uint32_t GetBookmarkSize() override { return 0; }
    // The invalid-operation error.
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

    void RegisterManagerAgent(IMemManagerAgent* in_agent) override;
    uint64_t Assign(uint64_t in_bytes) override;
    uint64_t GetRequiredMemory() const override;

    IJoinAlgorithmAdapter* GetJoinAlgorithm() const { return m_joinAlgorithm.Get(); }

private:
    enum State : uint32_t
    {
        NO_PAIR = 0,
        NEEDS_MASTER_ROW = 1,
        TRYING_CANDIDATES = 2,
        OUTER_SLAVE_ROWS = 3,
        OUTER_MASTER_ROW = 4
    };

    void FinishPair();
    bool IsAccepted();

    Support::AutoPtr<ETBooleanExpr> m_joinCondition;
    Support::AutoPtr<IJoinAlgorithmAdapter> m_joinAlgorithm;
    IJoinUnit* m_leftUnit;
    IJoinUnit* m_rightUnit;
    bool m_isOpen;
    uint32_t m_state;
    const std::atomic<bool>& m_isCanceled;
    const uint16_t m_leftColumnCount;
    const uint16_t m_rightColumnCount;
};

} // namespace SQLEngine
} // namespace Tavro
