/*
 * Joins two operands under a condition and one of four join types. The condition may be given at
 * construction or later through SetJoinCond, and rewrites can take it out or exchange it; Validate
 * and the copy constructor both expect it to be there. The condition is child 2, after the
 * operands at 0 and 1, and its parent pointer is kept in step with its ownership. Column questions
 * go to the inherited Joined helpers.
 */
#include "SQLEngine/AETree/Relational/AEJoin.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

tavro_wstring GetJoinTypeLogString(AEJoinType in_type)
{
    switch (in_type)
    {
    case AE_INNER_JOIN:
        return tavro_wstring("AE_INNER_JOIN");
    case AE_LEFT_OUTER_JOIN:
        return tavro_wstring("AE_LEFT_OUTER_JOIN");
    case AE_RIGHT_OUTER_JOIN:
        return tavro_wstring("AE_RIGHT_OUTER_JOIN");
    case AE_FULL_OUTER_JOIN:
        return tavro_wstring("AE_FULL_OUTER_JOIN");
    }
    // Reached only by a value outside the four enumerators, since each case returns.
    SETHROW_INVALID_ARG();
}

// Runs while m_joinType is initialized, so no join ever holds a type out of range. The test relies
// on AE_INNER_JOIN being the lowest enumerator and AE_FULL_OUTER_JOIN the highest.
AEJoinType AEJoin::CheckedType(AEJoinType in_type)
{
    if ((in_type < AE_INNER_JOIN) || (in_type > AE_FULL_OUTER_JOIN))
    {
        SETHROW_INVALID_ARG();
    }
    return in_type;
}

AEJoin::AEJoin(AEJoinType in_type, AutoPtr<AERelationalExpr> in_left, AutoPtr<AERelationalExpr> in_right)
    : AEBinaryRelationalExpr(std::move(in_left), std::move(in_right)), m_joinType(CheckedType(in_type))
{
    // Called for its failure, not its value: a join whose columns cannot be counted is refused
    // here.
    JoinedColumnCount();
}

AEJoin::AEJoin(AEJoinType in_type, AutoPtr<AERelationalExpr> in_left, AutoPtr<AERelationalExpr> in_right,
               AutoPtr<AEBooleanExpr> in_condition)
    : AEJoin(in_type, std::move(in_left), std::move(in_right))
{
    SetJoinCond(std::move(in_condition));
}

AEJoin::AEJoin(const AEJoin& in_other) : AEBinaryRelationalExpr(in_other), m_joinType(in_other.m_joinType)
{
    TAVRO_ASSERT(!in_other.m_joinCond.IsNull());
    m_joinCond = CloneNode(*in_other.m_joinCond);
    m_joinCond->SetParent(this);
}

// The condition goes first: its column references unregister from the
// operands' relations while these still exist.
AEJoin::~AEJoin()
{
    m_joinCond.Attach(nullptr);
}

// This variant of the macro leaves GetLogString to be written by hand, which adds the join type.
AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEJoin, AE_NT_RX_JOIN, VisitJoin)

tavro_wstring AEJoin::GetLogString() const
{
    return tavro_wstring("AEJoin: ") + GetJoinTypeLogString(m_joinType);
}

// Index 2 yields null while no condition is set; other indexes are left to the base class to
// answer or refuse.
AENode* AEJoin::GetChild(size_t in_index)
{
    return (2 == in_index) ? m_joinCond.Get() : AEBinaryRelationalExpr::GetChild(in_index);
}

const AENode* AEJoin::GetChild(size_t in_index) const
{
    return (2 == in_index) ? m_joinCond.Get() : AEBinaryRelationalExpr::GetChild(in_index);
}

// Only fills an empty place. A join that already has a condition throws, so that none is dropped
// unnoticed; ReplaceJoinCond is the way to exchange one.
void AEJoin::SetJoinCond(AutoPtr<AEBooleanExpr> in_condition)
{
    if (in_condition.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    if (!m_joinCond.IsNull())
    {
        SETHROW_INVALID_OPR("SetJoinCond");
    }
    m_joinCond = std::move(in_condition);
    m_joinCond->SetParent(this);
}

// Leaves the join without a condition, which Validate rejects until SetJoinCond supplies another.
// The parent is cleared first, so the condition handed out does not point back to this join.
AutoPtr<AEBooleanExpr> AEJoin::TakeJoinCond()
{
    if (m_joinCond.IsNull())
    {
        SETHROW_INVALID_OPR("TakeJoinCond");
    }
    m_joinCond->SetParent(nullptr);
    return std::move(m_joinCond);
}

// Exchanges the conditions and returns the old one, without a parent, to the caller. Both checks
// come before any change, so a refused call leaves the join as it was.
AutoPtr<AEBooleanExpr> AEJoin::ReplaceJoinCond(AutoPtr<AEBooleanExpr> in_condition)
{
    if (in_condition.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    if (m_joinCond.IsNull())
    {
        SETHROW_INVALID_OPR("ReplaceJoinCond");
    }
    in_condition->SetParent(this);
    m_joinCond->SetParent(nullptr);
    // After the swap in_condition holds the former condition, which is why it is the value
    // returned.
    std::swap(m_joinCond, in_condition);
    return in_condition;
}

uint16_t AEJoin::GetColumnCount() const
{
    return JoinedColumnCount();
}

DSI::IColumn* AEJoin::GetColumn(uint16_t in_index) const
{
    return JoinedColumn(in_index);
}

void AEJoin::SetDataNeeded(uint16_t in_column, bool in_isNeeded)
{
    JoinedSetDataNeeded(in_column, in_isNeeded);
}

bool AEJoin::FindQColumn(const AEQColumnName& in_name, bool in_isIdentifierCaseSensitive,
                         bool in_isQuotedCaseSensitive, AEColumnInfo& out_info)
{
    return JoinedFindQColumn(in_name, in_isIdentifierCaseSensitive, in_isQuotedCaseSensitive, out_info);
}

// Lets the right operand be cached, except in a right outer join, where the roles are reversed and
// the left one is marked.
void AEJoin::EvaluateUseCaching()
{
    (AE_RIGHT_OUTER_JOIN == m_joinType ? PresentLeft() : PresentRight()).SetCanUseCache(true);
}

// The operands are tested here first, so a missing one is reported as an invalid tree before the
// base class looks further.
void AEJoin::Validate()
{
    if ((nullptr == GetLeftOperand()) || (nullptr == GetRightOperand()) || m_joinCond.IsNull())
    {
        AETHROW_INVALID_AET();
    }
    AEBinaryRelationalExpr::Validate();
}

} // namespace SQLEngine
} // namespace Tavro
