#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

enum AEJoinType : int32_t
{
    AE_INNER_JOIN = 0,
    AE_LEFT_OUTER_JOIN = 1,
    AE_RIGHT_OUTER_JOIN = 2,
    AE_FULL_OUTER_JOIN = 3
};

// The enumerator's name; another value raises the invalid-argument error.
Support::tavro_wstring GetJoinTypeLogString(AEJoinType in_type);

// An inner or outer join with an ON condition (child 2, owned, null until the
// builder attaches it or while the optimizer has taken it). An outer join
// reports its operands' columns unchanged: the null-supplying side is the
// value nodes' concern.
class AEJoin : public AEBinaryRelationalExpr
{
public:
    // A type outside the four raises the invalid-argument error.
    AEJoin(AEJoinType in_type, Support::AutoPtr<AERelationalExpr> in_left, Support::AutoPtr<AERelationalExpr> in_right);
    // The condition must be present too.
    AEJoin(AEJoinType in_type, Support::AutoPtr<AERelationalExpr> in_left, Support::AutoPtr<AERelationalExpr> in_right,
           Support::AutoPtr<AEBooleanExpr> in_condition);
    // The source must have its condition.
    AEJoin(const AEJoin& in_other);
    ~AEJoin() override;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AEJoin, GetAsJoin)

    size_t GetChildCount() const override { return 3; }
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;

    AEJoinType GetJoinType() const { return m_joinType; }
    AEBooleanExpr* GetJoinCond() const { return m_joinCond.Get(); }
    // A null condition raises the invalid-argument error; a join that has one
    // raises the invalid-operation error and keeps it.
    void SetJoinCond(Support::AutoPtr<AEBooleanExpr> in_condition);
    // A join without one raises the invalid-operation error.
    Support::AutoPtr<AEBooleanExpr> TakeJoinCond();
    // Both in one step: puts the new condition in and answers the former one,
    // detached as TakeJoinCond leaves it. Raises as the two do, before
    // anything changes.
    Support::AutoPtr<AEBooleanExpr> ReplaceJoinCond(Support::AutoPtr<AEBooleanExpr> in_condition);

    // The left operand's columns, then the right's; a detached operand
    // raises AEInvalidAetException.
    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t in_index) const override;
    void SetDataNeeded(uint16_t in_column, bool in_isNeeded) override;
    bool FindQColumn(const AEQColumnName& in_name, bool in_isIdentifierCaseSensitive, bool in_isQuotedCaseSensitive,
                     AEColumnInfo& out_info) override;
    // The side read again for every row of the other: the left one of a
    // right outer join, else the right one.
    void EvaluateUseCaching() override;
    // Both operands and the condition must be present (AEInvalidAetException).
    void Validate() override;

private:
    static AEJoinType CheckedType(AEJoinType in_type);

    AEJoinType m_joinType;
    Support::AutoPtr<AEBooleanExpr> m_joinCond;
};

} // namespace SQLEngine
} // namespace Tavro
