#pragma once

#include "SQLEngine/ETree/Relational/ETUnaryRelationalExpr.h"

namespace Tavro {
namespace SQLEngine {

class MemScopeManager;

// The frame of a derived table or a subquery. A correlated subquery is
// evaluated afresh for every outer row: each Reset closes its tree and
// reopens it in a newly allocated memory scope, so that the inner operators
// see the outer columns' new values. On the null-extended side of an outer
// join, a frame whose last move found no row reads NULL in every column.
class ETSubQuery : public ETUnaryRelationalExpr
{
public:
    // A null operand raises the invalid-argument error. A correlated
    // subquery needs its scope manager (an internal assertion), which is not
    // owned; its operand is marked as reopened after close.
    ETSubQuery(Support::AutoPtr<ETRelationalExpr> in_operand, bool in_isCorrelated, bool in_isOuterJoinExpr,
               bool in_isInFromClause, MemScopeManager* in_scopeManager);
    ~ETSubQuery() override;

    ET_DECLARE_NODE_OPERATIONS();

    // A correlated subquery outside FROM is opened by its first Reset, when
    // the outer row it depends on exists.
    void Open(const Context& in_context) override;
    // Always for a correlated subquery, which its outer operator resets
    // before every read.
    bool IsOpen() override;
    void Reset() override;
    void Close() override;
    bool DoMove(const ETMoveRequest& in_request) override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;
    DSI::IColumn* GetColumn(uint16_t in_column) override { return m_operand->GetColumn(in_column); }
    uint16_t GetColumnCount() override { return m_operand->GetColumnCount(); }
    bool GetRowCount(uint64_t& out_rowCount) override { return m_operand->GetRowCount(out_rowCount); }
    bool IsOffsetSupported() override { return false; }

    bool IsCorrelated() const { return m_isCorrelated; }
    MemScopeManager* GetScopeManager() const { return m_scopeManager; }

private:
    void AllocateScope();
    bool IsNullExtended() const { return m_isOuterJoinExpr && !m_hasRow; }

    bool m_isCorrelated;
    bool m_isOuterJoinExpr;
    bool m_isInFromClause;
    bool m_hasRow;
    MemScopeManager* m_scopeManager;
};

} // namespace SQLEngine
} // namespace Tavro
