#pragma once

#include "SQLEngine/ETree/Relational/ETBinaryRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETRowListener.h"
#include "SQLEngine/ETree/Value/ETValueList.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class AEValueList;

// Folds each reported input row into every item of an aggregation list.
class ETDuplicatedRowListener : public ETRowListener
{
public:
    explicit ETDuplicatedRowListener(ETValueList* in_aggrProjList);

    void OnNewRow() override;

private:
    ETValueList* m_aggrProjList;
};

// Evaluates an aggregation list over its input: one row per group when
// grouped (the input then is a distinct operator that reports every row of a
// group to the listener during one move), else exactly one row for the whole
// input.
class ETAggregation : public ETBinaryLeftRelationalExpr<ETValueList>
{
public:
    ETAggregation(Support::AutoPtr<ETRelationalExpr> in_input, Support::AutoPtr<ETValueList> in_aggregationList,
                  AEValueList* in_aeAggrList, const std::atomic<bool>& in_isCanceled, bool in_isGrouped);
    ~ETAggregation() override;

    ET_DECLARE_NODE_OPERATIONS();

    ETRowListener* GetRowListener() { return &m_rowListener; }
    bool IsGrouped() const { return m_isGrouped; }

    void Close() override;
    bool IsOpen() override;
    void Reset() override;
    void Open(const Context& in_context) override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    uint16_t GetColumnCount() override;
    bool GetDataNeeded(uint16_t) override { return true; }
    bool GetRowCount(uint64_t&) override { return false; }
    bool IsOffsetSupported() override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;
    bool DoMove(const ETMoveRequest& in_request) override;

private:
    AEValueList* m_aeAggrList;
    ETDuplicatedRowListener m_rowListener;
    bool m_isGrouped;
    const std::atomic<bool>& m_isCanceled;
    bool m_isDone;
};

} // namespace SQLEngine
} // namespace Tavro
