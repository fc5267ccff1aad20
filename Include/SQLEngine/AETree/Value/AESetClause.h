#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEColumn.h"

namespace Tavro {
namespace SQLEngine {

// column = value of an UPDATE, an UPSERT or a MERGE: child 0 the column,
// child 1 the value, both shared and required. Held by reference in its list
// (a copy starts without references). Made, a numeric literal assigned to a
// column of another numeric type has the column's type (exact numerics) or
// the comparison type of the pair.
class AESetClause
    : public AEBinaryExprT<AENode, AEColumn, AEValueExpr, Support::SharedPtr<AEColumn>, Support::SharedPtr<AEValueExpr>>,
      public Support::UnsafeSharedObject
{
public:
    AESetClause(Support::SharedPtr<AEColumn> in_column, Support::SharedPtr<AEValueExpr> in_value);
    AESetClause(const AESetClause&) = default;

    AE_DECLARE_NODE_OPERATIONS();

    AESetClause* GetAsSetClause() override { return this; }
    const AESetClause* GetAsSetClause() const override { return this; }
};

// The SET clauses of one statement, in statement order.
class AESetClauseList : public AENodeListT<AENode, AESetClause>
{
public:
    AESetClauseList() = default;
    AESetClauseList(const AESetClauseList&) = default;

    AE_DECLARE_NODE_OPERATIONS();

    AESetClauseList* GetAsSetClauseList() override { return this; }
    const AESetClauseList* GetAsSetClauseList() const override { return this; }

    // A column assigned twice (names compared exactly, letter case included)
    // raises SE_ERR_DUPLICATED_UPDATE_COL_NAME; then the clauses validate.
    void Validate() override;
};

} // namespace SQLEngine
} // namespace Tavro
