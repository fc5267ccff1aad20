/*
 * Iterates over the clauses of a condition, meaning the operands left once nested ANDs are opened
 * up, from left to right, and can detach the clause last returned. The cursor is a pair: the
 * current clause and its successor, found in advance through parent links. That lets a removal
 * dissolve an AND without losing the place. A removal needs a preceding GetNextClause, and a
 * second one needs another.
 */
#include "SQLEngine/AEOptimizer/AECNFWalker.h"

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;

namespace {

const char* const CNF_WALKER_SOURCE_PATH = "AEOptimizer/AECNFWalker";

bool IsAnd(const AEBooleanExpr* in_expr)
{
    return AE_NT_BX_AND == in_expr->GetNodeType();
}

} // namespace

AECNFWalker::AECNFWalker(AutoPtr<AEBooleanExpr>& io_root) : m_root(io_root), m_curClause(nullptr), m_nextClause(nullptr)
{
    if (m_root.IsNull())
    {
        SETHROW_INVALID_ARG_IN(CNF_WALKER_SOURCE_PATH);
    }
    m_nextClause = LeftmostClause(m_root.Get());
}

size_t AECNFWalker::GetClauseCount() const
{
    return m_root.IsNull() ? 0 : CountClauses(m_root.Get());
}

AEBooleanExpr* AECNFWalker::GetNextClause()
{
    if (nullptr == m_nextClause)
    {
        SETHROW_INVALID_OPR_IN("GetNextClause", CNF_WALKER_SOURCE_PATH);
    }
    m_curClause = m_nextClause;
    // Looked up while the current clause is still attached, since a removal clears its parent
    // link.
    m_nextClause = ClauseAfter(m_curClause);
    return m_curClause;
}

AutoPtr<AEBooleanExpr> AECNFWalker::RemoveCurClause()
{
    if (nullptr == m_curClause)
    {
        SETHROW_INVALID_OPR_IN("RemoveCurClause", CNF_WALKER_SOURCE_PATH);
    }
    AEBooleanExpr* clause = m_curClause;
    m_curClause = nullptr;
    if (clause == m_root.Get())
    {
        // A lone clause is the whole condition; its successor was already null, so the iteration
        // ends here.
        return std::move(m_root);
    }
    AEAnd* holder = clause->GetParent()->GetAsBooleanExpr()->GetAsAnd();
    // Decided before either operand is taken, as taking them changes what the holder returns.
    const bool isLeft = (holder->GetLeftOperand() == clause);
    AutoPtr<AEBooleanExpr> taken = isLeft ? holder->TakeLeftOperand() : holder->TakeRightOperand();
    AutoPtr<AEBooleanExpr> other = isLeft ? holder->TakeRightOperand() : holder->TakeLeftOperand();
    // Its AND is destroyed below: the clause leaves with no parent.
    taken->SetParent(nullptr);
    if (holder == m_root.Get())
    {
        // Read first, because replacing the root destroys the holder.
        AENode* rootParent = holder->GetParent();
        m_root = std::move(other);
        // The new root stands where the old one stood.
        m_root->SetParent(rootParent);
        return taken;
    }
    // The holder is not the root, so it hangs under another AND, whose slot receives the surviving
    // operand.
    AEAnd* grandParent = holder->GetParent()->GetAsBooleanExpr()->GetAsAnd();
    // The emptied AND leaves its slot into this holder and is destroyed with it.
    AutoPtr<AEBooleanExpr> emptied;
    if (grandParent->GetLeftOperand() == holder)
    {
        emptied = grandParent->TakeLeftOperand();
        grandParent->SetLeftOperand(std::move(other));
    }
    else
    {
        emptied = grandParent->TakeRightOperand();
        grandParent->SetRightOperand(std::move(other));
    }
    return taken;
}

void AECNFWalker::RemoveAll()
{
    // Both cursors point into the tree released here and are cleared with it.
    m_root = AutoPtr<AEBooleanExpr>();
    m_curClause = nullptr;
    m_nextClause = nullptr;
}

void AECNFWalker::Reset()
{
    m_curClause = nullptr;
    m_nextClause = m_root.IsNull() ? nullptr : LeftmostClause(m_root.Get());
}

AEBooleanExpr* AECNFWalker::LeftmostClause(AEBooleanExpr* in_expr)
{
    AEBooleanExpr* clause = in_expr;
    while (IsAnd(clause))
    {
        clause = clause->GetAsAnd()->GetLeftOperand();
    }
    return clause;
}

size_t AECNFWalker::CountClauses(const AEBooleanExpr* in_expr)
{
    // A stack of its own: a long conjunction nests deeply.
    size_t count = 0;
    std::vector<const AEBooleanExpr*> pending{in_expr};
    while (!pending.empty())
    {
        const AEBooleanExpr* expr = pending.back();
        pending.pop_back();
        if (IsAnd(expr))
        {
            pending.push_back(expr->GetAsAnd()->GetLeftOperand());
            pending.push_back(expr->GetAsAnd()->GetRightOperand());
        }
        else
        {
            ++count;
        }
    }
    return count;
}

// Climbs until it leaves a left operand, then descends into the right one. In (a AND b) AND c, the
// clause after b is found by passing the inner AND, of which b is the right side, and then taking
// c from the outer one.
AEBooleanExpr* AECNFWalker::ClauseAfter(AEBooleanExpr* in_clause) const
{
    // The root may sit inside a larger tree, so the climb ends at the root's own parent, which
    // need not be null.
    const AENode* rootParent = m_root->GetParent();
    AENode* child = in_clause;
    for (AENode* parent = child->GetParent(); parent != rootParent; parent = child->GetParent())
    {
        TAVRO_ASSERT(parent && parent->IsBooleanExpr() && IsAnd(parent->GetAsBooleanExpr()));
        AEAnd* holder = parent->GetAsBooleanExpr()->GetAsAnd();
        if (holder->GetLeftOperand() == child)
        {
            return LeftmostClause(holder->GetRightOperand());
        }
        child = parent;
    }
    return nullptr;
}

} // namespace SQLEngine
} // namespace Tavro
