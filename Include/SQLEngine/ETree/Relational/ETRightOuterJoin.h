#pragma once

#include "SQLEngine/ETree/Relational/ETLeftOuterJoin.h"

namespace Tavro {
namespace SQLEngine {

// The left outer join with the operands stored swapped: the query's right
// operand is the preserved side, scanned once, and the query's left operand
// the one rescanned. Columns keep the query's order (the query's left
// columns first, NULL on a row without a match); rows come out in the order
// of the query's right operand, and a bookmark holds the query's right
// operand's part first.
class ETRightOuterJoin : public ETLeftOuterJoin
{
public:
    // A null operand or condition raises the invalid-argument error.
    ETRightOuterJoin(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right,
                     Support::AutoPtr<ETBooleanExpr> in_condition);
    ~ETRightOuterJoin() override;

    ET_DECLARE_NODE_OPERATIONS();

    DSI::IColumn* GetColumn(uint16_t in_column) override;
    // A column beyond the row raises the invalid-argument error.
    bool GetDataNeeded(uint16_t in_column) override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;

private:
    // The query's left operand's column count.
    const uint16_t m_outerColumnCount;
};

} // namespace SQLEngine
} // namespace Tavro
