#pragma once

#include "SQLEngine/AEBuilder/AEQSClauseType.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

namespace Tavro {
namespace SQLEngine {

using AENamedUnaryRelationalOperand = AEUnaryExprT<AENamedRelationalExpr, AERelationalExpr>;

// A query expression standing as a relation: a derived table, the operand of
// PIVOT or UNPIVOT, or the subquery of a predicate. Its only name is its
// correlation name; its columns are its operand's.
class AESubQuery : public AENamedUnaryRelationalOperand
{
public:
    // In the FROM clause (1) or in a predicate (-1).
    AESubQuery(Support::AutoPtr<AERelationalExpr> in_operand, const Support::tavro_wstring& in_corName,
               bool in_isCorrelated, bool in_isInFromClause);
    AESubQuery(Support::AutoPtr<AERelationalExpr> in_operand, const Support::tavro_wstring& in_corName,
               bool in_isCorrelated, AEQSClauseType in_clause);
    AESubQuery(const AESubQuery&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_DOWNCAST_TO_SELF(AESubQuery, GetAsSubQuery)

    bool IsCorrelated() const { return m_isCorrelated; }
    bool IsInFromClause() const { return AE_QS_FROM == m_clause; }
    bool IsInPivotClause() const { return AE_QS_PIVOT == m_clause; }
    bool IsInUnpivotClause() const { return AE_QS_UNPIVOT == m_clause; }

    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetBaseColumn(uint16_t in_index) const override;
    void SetDataNeeded(uint16_t in_column, bool in_isNeeded) override;
    void GetCatalogName(Support::tavro_wstring& out_name) const override;
    void GetSchemaName(Support::tavro_wstring& out_name) const override;
    void GetTableName(Support::tavro_wstring& out_name) const override;

    // Uncorrelated, the whole operand is read once and cached; correlated,
    // its rows depend on the outer row and only the driver tables met in its
    // subtree (conditions and values included) are.
    void EvaluateUseCaching() override;

private:
    AERelationalExpr& PresentOperand() const;

    bool m_isCorrelated;
    AEQSClauseType m_clause;
};

} // namespace SQLEngine
} // namespace Tavro
