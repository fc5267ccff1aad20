#pragma once

#include "DSI/ExecutedSQLInfo.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEQuinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

class ISupportedConversions;

using AEMergeBase =
    AEQuinaryExprT<AERowCountStatement, AETable, AERelationalExpr, AEBooleanExpr, AESetClauseList, AEValueList>;

// MERGE INTO table USING source ON condition WHEN MATCHED THEN UPDATE SET ...
// WHEN NOT MATCHED THEN INSERT [(columns)] VALUES (...): operands the target
// table, the source, the ON condition, the SET clauses and the insert values;
// a clause not written is an empty list. Children: the five operands, or,
// with an insert column list, the first four, the column list and the
// values. The engine does not execute MERGE: the statement kind is unknown
// and clone validation refuses the node, so Clone always raises.
class AEMerge : public AEMergeBase
{
public:
    // in_insertColumns holds an AEColumn of the table per listed column, or
    // none for all columns in table order; a null operand raises the
    // invalid-argument error. The statement is checked and its insert values
    // typed here (see Validate); a failed check leaves no node. The
    // conversions must outlive the node.
    AEMerge(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AERelationalExpr> in_source,
            Support::AutoPtr<AEBooleanExpr> in_condition, Support::AutoPtr<AESetClauseList> in_setClauses,
            Support::AutoPtr<AEValueList> in_insertColumns, Support::AutoPtr<AEValueList> in_insertValues,
            ISupportedConversions& in_conversions);
    // The check does not run again.
    AEMerge(const AEMerge& in_other);

    AE_DECLARE_NODE_OPERATIONS();
    AE_STATEMENT_DOWNCAST_TO_SELF(AEMerge, GetAsMerge)
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

    size_t GetChildCount() const override;
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;

    // Never null; empty when the INSERT lists no columns.
    AEValueList* GetInsertColumns() const { return m_insertColumns.Get(); }

    // While not yet validated: the insert value count must match the listed
    // columns, or the table's without a list (SE_ERR_INVALID_NUM_INSERT_VALUES
    // with the value and listed counts); no column is listed twice
    // (SE_ERR_DUPLICATE_INSERT_COLUMN); one clause at least is written
    // (SE_ERR_NO_MERGE_OPERATION_SPECIFIED); DEFAULT takes its column's type,
    // a numeric literal is retyped for its column, and any other value must
    // convert to its column's type (SE_ERR_INCOMP_TYPE_FOR_INSERT, column
    // type first). The children are not validated.
    void Validate() override;

private:
    bool HasColumnList() const { return 0 != m_insertColumns->GetChildCount(); }
    void CheckCounts() const;
    void CheckDuplicateColumns() const;
    std::vector<Support::SqlTypeMetadata*> GetTargetMetadata() const;
    void TypeValues(const std::vector<Support::SqlTypeMetadata*>& in_targets);

    Support::AutoPtr<AEValueList> m_insertColumns;
    ISupportedConversions& m_conversions;
    bool m_isMetadataValidated;
};

} // namespace SQLEngine
} // namespace Tavro
