#include "AEValidatedCopy.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"

#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const DSI::ExecutedSQLInfo MODIFIED_ROWS_SQL_INFO;

bool IsModifyingStatement(AENodeType in_type)
{
    return (AE_NT_STMT_INSERT == in_type) || (AE_NT_STMT_INSERTDEFAULTS == in_type) ||
           (AE_NT_STMT_SEARCHEDDELETE == in_type) || (AE_NT_STMT_SEARCHEDUPDATE == in_type) ||
           (AE_NT_STMT_SEARCHEDUPSERT == in_type);
}

} // namespace

AEModifiedRows::AEModifiedRows(Support::AutoPtr<AEValueList> in_columns,
                               Support::AutoPtr<AERowCountStatement> in_statement)
    : AEBinaryExprT(std::move(in_columns), std::move(in_statement))
{
    // Raising here destroys the operands the base already holds.
    if (!IsModifyingStatement(GetRightOperand()->GetNodeType()))
    {
        SETHROW_INVALID_ARG_IN("AETree/Statement/AEModifiedRows");
    }
}

AE_DEFINE_VALIDATED_STATEMENT_OPERATIONS(AEModifiedRows, AE_NT_STMT_MODIFIEDROWS, VisitModifiedRows)

Support::SharedPtr<DSIExtResultSet> AEModifiedRows::GetTargetTable() const
{
    const AERowCountStatement* statement = GetRightOperand();
    const AETable* target = nullptr;
    switch (statement->GetNodeType())
    {
    case AE_NT_STMT_INSERT:
        target = statement->GetAsInsert()->GetLeftOperand();
        break;
    case AE_NT_STMT_INSERTDEFAULTS:
        target = statement->GetAsInsertDefaults()->GetOperand();
        break;
    case AE_NT_STMT_SEARCHEDDELETE:
        target = statement->GetAsSearchedDelete()->GetLeftOperand();
        break;
    case AE_NT_STMT_SEARCHEDUPDATE:
        target = statement->GetAsSearchedUpdate()->GetFirstOperand();
        break;
    case AE_NT_STMT_SEARCHEDUPSERT:
        target = statement->GetAsSearchedUpsert()->GetFirstOperand();
        break;
    default:
        SETHROW_INVALID_OPR_IN("GetTargetTable", "AETree/Statement/AEModifiedRows");
    }
    return target->GetTable();
}

const DSI::ExecutedSQLInfo& AEModifiedRows::GetExecutedSQLInfo() const
{
    return MODIFIED_ROWS_SQL_INFO;
}

std::vector<uint16_t> AEModifiedRows::ColumnsToIndices(AEValueList& in_columns)
{
    const size_t count = in_columns.GetChildCount();
    TAVRO_ASSERT((0 < count) && (count < 65535));
    std::vector<uint16_t> indices;
    indices.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        indices.push_back(in_columns.GetChild(i)->GetAsValueExpr()->GetAsColumn()->GetColumnNum());
    }
    return indices;
}

} // namespace SQLEngine
} // namespace Tavro
