#pragma once

#include "DSI/ExecutedSQLInfo.h"
#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AEDeclaredNodeClasses.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETernaryExprT.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

class DSIExtDataEngineContext;

using AEInsertBase = AEBinaryExprT<AERowCountStatement, AETable, AERelationalExpr>;
using AESearchedDeleteBase = AEBinaryExprT<AERowCountStatement, AETable, AEBooleanExpr>;
using AESearchedUpdateBase = AETernaryExprT<AERowCountStatement, AETable, AESetClauseList, AEBooleanExpr>;

// INSERT of the rows of a relational source (a VALUES list or a query) into
// a table: child 0 the table, 1 the source and 2 the listed target columns
// when the statement names any. Made, it has typed the DEFAULT markers and
// numeric literals of its VALUES rows from their target columns and checked
// the column counts, the listed columns for repeats and the conversions from
// source to target types.
class AEInsert : public AEInsertBase
{
public:
    // in_insertColumns holds an AEColumn of the table per listed column, or
    // none for all columns in table order; a null list, table, source or
    // context raises the invalid-argument error. A failed check raises its
    // SESqlErrorException and leaves no node.
    AEInsert(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AEValueList> in_insertColumns,
             Support::AutoPtr<AERelationalExpr> in_source, DSIExtDataEngineContext* in_context);
    // Carries the validated and recursion flags over.
    AEInsert(const AEInsert& in_other);

    // The copy is validated; a copy that fails is destroyed and the error
    // raised.
    AE_DECLARE_NODE_OPERATIONS();
    AE_STATEMENT_DOWNCAST_TO_SELF(AEInsert, GetAsInsert)
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

    size_t GetChildCount() const override;
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;

    // Never null; empty when the statement names no columns.
    AEValueList* GetInsertColumns() const { return m_insertColumns.Get(); }

    // Whether the source reads the target table, so that its rows must be
    // read before the first is inserted. Computed once.
    bool IsRecursive();

    // The first validation checks counts, repeated columns and conversions,
    // later ones only the conversions and the children.
    void Validate() override;
    // SE_ERR_INVALID_NUM_INSERT_VALUES (the source's count, the target's)
    // unless the source has a column per target column.
    void ValidateNumberColumns();
    // Gives the DEFAULT markers and numeric literals of the source's VALUES
    // rows the type of their target column. Rows of an insertion table are
    // not reached here.
    void UpdateDefaultAndLiteralMetadata();
    void TypeSelectedMarkers();

private:
    void TypeMarkersDelivering(AERelationalExpr& io_source, uint16_t in_column, uint16_t in_target);
    void TypeMarkersOfArms(AERelationalExpr& io_source, uint16_t in_column, uint16_t in_target);
    void TypeSelectedValue(AEValueExpr& io_value, uint16_t in_target);
    void TypeCaseOfMarkers(AESearchedCase& io_case, uint16_t in_target);
    void TypeNegatedMarker(AEValueExpr& io_negation, uint16_t in_target);
    void TypeExtremeOfMarkers(AEScalarFn& io_call, uint16_t in_target);
    bool HasColumnList() const { return 0 != m_insertColumns->GetChildCount(); }
    uint16_t GetTargetCount() const;
    AEColumn* GetListedColumn(size_t in_index) const;
    std::vector<Support::SqlTypeMetadata*> GetTargetMetadata() const;
    void TypeRow(AEValueList& io_row, const std::vector<Support::SqlTypeMetadata*>& in_targets) const;
    void CheckConversion(Support::SqlTypeMetadata* in_target, uint16_t in_sourceColumn) const;

    Support::AutoPtr<AEValueList> m_insertColumns;
    DSIExtDataEngineContext* m_dataEngineContext;
    bool m_isRecursiveComputed;
    bool m_isRecursive;
    bool m_isValidated;
};

// DELETE ... WHERE: the table, then the condition (always true without a
// WHERE clause). The copy is validated.
class AESearchedDelete : public AESearchedDeleteBase
{
public:
    AESearchedDelete(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AEBooleanExpr> in_condition);
    AESearchedDelete(const AESearchedDelete&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_STATEMENT_DOWNCAST_TO_SELF(AESearchedDelete, GetAsSearchedDelete)
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;
};

// UPDATE ... SET ... WHERE: the table, the SET clauses and the condition.
// Made, its DEFAULT markers have their column's type. The copy is validated.
class AESearchedUpdate : public AESearchedUpdateBase
{
public:
    AESearchedUpdate(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AESetClauseList> in_setClauses,
                     Support::AutoPtr<AEBooleanExpr> in_condition);
    AESearchedUpdate(const AESearchedUpdate&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_STATEMENT_DOWNCAST_TO_SELF(AESearchedUpdate, GetAsSearchedUpdate)
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

    // Gives every DEFAULT assigned by a clause its column's metadata.
    void UpdateDefaultMetadata();
};

// The searched UPSERT, of the same parts as UPDATE; its SET clauses may
// assign relationship columns, which read no relation. The copy is validated.
class AESearchedUpsert : public AESearchedUpdateBase
{
public:
    AESearchedUpsert(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AESetClauseList> in_setClauses,
                     Support::AutoPtr<AEBooleanExpr> in_condition);
    AESearchedUpsert(const AESearchedUpsert&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_STATEMENT_DOWNCAST_TO_SELF(AESearchedUpsert, GetAsSearchedUpsert)
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;
};

} // namespace SQLEngine
} // namespace Tavro
