#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEColumn.h"

namespace Tavro {
namespace SQLEngine {

// column = value of an UPDATE or a MERGE; both operands shared. Held by
// reference in its list.
class AESetClause
    : public AEBinaryExprT<AENode, AEColumn, AEValueExpr, Support::SharedPtr<AEColumn>, Support::SharedPtr<AEValueExpr>>,
      public Support::UnsafeSharedObject
{
public:
    AESetClause(Support::SharedPtr<AEColumn> in_column, Support::SharedPtr<AEValueExpr> in_value)
        : AEBinaryExprT(std::move(in_column), std::move(in_value))
    {
    }
    AESetClause(const AESetClause&) = default;

    AE_DECLARE_NODE_OPERATIONS();

    AESetClause* GetAsSetClause() override { return this; }
    const AESetClause* GetAsSetClause() const override { return this; }
};

class AESetClauseList : public AENodeListT<AENode, AESetClause>
{
public:
    AESetClauseList() = default;
    AESetClauseList(const AESetClauseList&) = default;

    AE_DECLARE_NODE_OPERATIONS();

    AESetClauseList* GetAsSetClauseList() override { return this; }
    const AESetClauseList* GetAsSetClauseList() const override { return this; }
};

} // namespace SQLEngine
} // namespace Tavro
