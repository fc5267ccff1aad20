#pragma once

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEColumnForwarding.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/SEColumnNumbers.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class AERelationalExpr;
class ETRelationalExpr;

// A value another relational node of the same block computes (an aggregate
// or a grouping expression of the block's aggregation), by its column number
// there. Unbound, it answers column questions from the expression it stands
// for; bound, from the column of the relational node.
class AEProxyColumn : public AETerminalExprT<AEValueExpr>
{
public:
    // The scope must be given and the expression not be null; a relational
    // node given must have the column.
    AEProxyColumn(Support::SharedPtr<AEValueExpr> in_refVal, AEQueryScope* in_queryScope,
                  AERelationalExpr* in_relExpr, uint16_t in_colNum);
    // The copy has no referenced expression and depends on its relational
    // node; an unbound proxy cannot be copied (a logic error).
    AEProxyColumn(const AEProxyColumn& in_other);

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AEProxyColumn, GetAsProxyColumn)

    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override;
    // Bound: the same column of the same relational node. Unbound: an
    // unbound proxy of the same scope and column number.
    bool IsEqual(const AENode* in_another) const override;

    AE_DECLARE_FORWARDED_COLUMN_OPERATIONS();

    virtual Support::SharedPtr<AEValueExpr> GetRefVal() const { return m_refVal; }

    AEQueryScope* GetQueryScopeResolved() const { return m_queryScopeResolved.Get(); }
    AERelationalExpr* GetRelationalExpr() const { return m_relExpr; }
    uint16_t GetColumnNum() const { return m_colNum; }
    bool IsBound() const { return nullptr != m_relExpr; }
    // Binds the proxy; the number is not checked here.
    void SetRelationalExpr(AERelationalExpr* in_relExpr);
    DSI::IColumn* GetColumn() const;
    // The execution relation the proxy was materialized against, not owned;
    // null until then and in a copy.
    ETRelationalExpr* GetMaterializedRelationalExpr() const { return m_materializedRelationalExpr; }
    void SetMaterializedRelationalExpr(ETRelationalExpr* in_relation) { m_materializedRelationalExpr = in_relation; }

private:
    Support::SharedPtr<AEQueryScope> m_queryScopeResolved;
    Support::SharedPtr<AEValueExpr> m_refVal;
    AERelationalExpr* m_relExpr;
    uint16_t m_colNum;
    ETRelationalExpr* m_materializedRelationalExpr;
};

} // namespace SQLEngine
} // namespace Tavro
