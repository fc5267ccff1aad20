#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// A subquery used as a scalar value: its relation (child 0) gives the value in
// its first column, whose type and column attributes the node takes. The flag
// tells whether the subquery reads columns of an enclosing query.
class AEValueSubQuery : public AEUnaryExprT<AEValueExpr, AERelationalExpr>
{
public:
    // The relation must have a column (the builders always give one). Marks
    // what may cache its rows: for a correlated subquery every table of the
    // relation's subtree, otherwise the relation and its relational children.
    // A copy carries the marks of its copied relation and sets none.
    AEValueSubQuery(Support::AutoPtr<AERelationalExpr> in_operand, bool in_isCorrelated);
    AEValueSubQuery(const AEValueSubQuery&) = default;

    AE_DECLARE_NODE_OPERATIONS();

    bool IsCorrelated() const { return m_isCorrelated; }

private:
    bool m_isCorrelated;
};

} // namespace SQLEngine
} // namespace Tavro
