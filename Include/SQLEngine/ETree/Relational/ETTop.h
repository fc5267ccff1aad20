#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/ETree/Relational/ETUnaryRelationalExpr.h"
#include "Support/SharedObject.h"

#include <cstdint>

namespace Tavro {
namespace DSI {
class IStatement;
} // namespace DSI

namespace SQLEngine {

// A window of the operand's rows: the first n (TOP n), the first p percent
// (TOP p PERCENT), or the n rows after the first m (LIMIT n OFFSET m). The
// bounds are evaluated once per Open; the operand learns through its context
// how many rows will be read at most, so that a sort below keeps only those.
class ETTop : public ETUnaryRelationalExpr
{
public:
    // A count (a percentage when in_isPercent is set) without a skip.
    ETTop(DSI::IStatement& in_statement, Support::AutoPtr<ETRelationalExpr> in_operand,
          Support::SharedPtr<ETValueExpr> in_count, bool in_isPercent);
    // A row count after a skip count; never a percentage.
    ETTop(DSI::IStatement& in_statement, Support::AutoPtr<ETRelationalExpr> in_operand,
          Support::SharedPtr<ETValueExpr> in_skip, Support::SharedPtr<ETValueExpr> in_count);
    ~ETTop() override;

    ET_DECLARE_NODE_OPERATIONS();

    // Evaluates the bounds, then opens the operand. A bound that cannot be
    // read, is NULL or is negative raises SE_ERR_INVALID_VALUE_FOR_TOP (the
    // percentage form for a percentage, which must lie in [0, 100]). A
    // percentage opens the operand without a row limit first and takes its
    // row count then (a sort knows it once open); SE_ERR_TOP_PERCENT_CANT_
    // GET_ROWCOUNT when it still cannot tell.
    void Open(const Context& in_context) override;
    // Keeps the evaluated bounds.
    void Reset() override;
    void Close() override;
    bool IsOpen() override;
    // First, next, prior, absolute and relative; a first move ignores the
    // skip. Last and any other direction raise the invalid-argument error.
    bool DoMove(const ETMoveRequest& in_request) override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    uint16_t GetColumnCount() override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;
    bool IsOffsetSupported() override;

    DSI::IStatement& GetStatement() const { return m_statement; }

private:
    void EvaluatePercentage(const Context& in_context);
    void EvaluateCount(const Context& in_context);
    uint64_t ComputePercentageRowCount();
    // Skip plus limit, held at 2^64 - 1 rather than wrapped.
    uint64_t GetEnd() const;
    bool MoveOperand(const ETMoveRequest& in_request);

    DSI::IStatement& m_statement;
    Support::SharedPtr<ETValueExpr> m_skipExpr;
    Support::SharedPtr<ETValueExpr> m_countExpr;
    bool m_isPercent;
    ETDataRequest m_countRequest;
    ETDataRequest m_skipRequest;
    // Operand rows before and at the current position.
    uint64_t m_currentRow;
    uint64_t m_skip;
    uint64_t m_limit;
    double m_percent;
};

} // namespace SQLEngine
} // namespace Tavro
