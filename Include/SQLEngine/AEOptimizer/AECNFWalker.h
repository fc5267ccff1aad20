#pragma once

#include "Support/AutoPtr.h"

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;

// A cursor over the clauses of a condition read as a conjunction: the
// operands of its nested ANDs that are no AND themselves, left to right. It
// can take the current clause out in place, mending the ANDs above it; the
// root may change, so the walker holds the caller's owning pointer.
class AECNFWalker
{
public:
    // An empty condition raises the invalid-argument error.
    explicit AECNFWalker(Support::AutoPtr<AEBooleanExpr>& io_root);

    size_t GetClauseCount() const;
    bool HasMoreClauses() const { return nullptr != m_nextClause; }

    // Makes the next clause current; with none left raises the
    // invalid-operation error.
    AEBooleanExpr* GetNextClause();

    // The current clause, taken out of the condition: its AND gives way to
    // the other operand, and a condition of this one clause becomes empty.
    // The walk goes on with the clause that was next. Without a current
    // clause raises the invalid-operation error.
    Support::AutoPtr<AEBooleanExpr> RemoveCurClause();

    // Deletes the whole condition.
    void RemoveAll();

    // Back before the first clause.
    void Reset();

private:
    static AEBooleanExpr* LeftmostClause(AEBooleanExpr* in_expr);
    static size_t CountClauses(const AEBooleanExpr* in_expr);
    AEBooleanExpr* ClauseAfter(AEBooleanExpr* in_clause) const;

    Support::AutoPtr<AEBooleanExpr>& m_root;
    AEBooleanExpr* m_curClause;
    AEBooleanExpr* m_nextClause;
};

} // namespace SQLEngine
} // namespace Tavro
