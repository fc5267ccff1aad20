#pragma once

#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/Relational/ETBinaryRelationalExpr.h"

namespace Tavro {
namespace SQLEngine {

// The filter of a WHERE or HAVING clause: passes on the input's rows for
// which the condition is TRUE (FALSE and UNKNOWN drop the row).
class ETSelect : public ETBinaryLeftRelationalExpr<ETBooleanExpr>
{
public:
    // Null operands raise the invalid-argument error.
    ETSelect(Support::AutoPtr<ETRelationalExpr> in_input, Support::AutoPtr<ETBooleanExpr> in_condition);
    ~ETSelect() override;

    ET_DECLARE_NODE_OPERATIONS();

    // The condition first, then the input with the caller's cursor type and
    // no row limit: a filter cannot bound how many input rows it reads.
    void Open(const Context& in_context) override;
    void Close() override;
    void Reset() override;
    bool IsOpen() override;
    // Moves the input until its row qualifies. A first, last or absolute
    // request lands on one row: when it fails, the search goes on from there
    // with next (after first and absolute) or prior (after last).
    bool DoMove(const ETMoveRequest& in_request) override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;
    uint16_t GetColumnCount() override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    // Unknown: only reading every row would tell.
    bool GetRowCount(uint64_t& out_rowCount) override;
    bool IsOffsetSupported() override;
};

} // namespace SQLEngine
} // namespace Tavro
