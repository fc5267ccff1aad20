#include "AEValidatedCopy.h"
#include "SQLEngine/AETree/Statement/AEDmlStatements.h"

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEDefault.h"

namespace Tavro {
namespace SQLEngine {

namespace {

// Every DEFAULT a clause assigns takes the metadata of the clause's column,
// which outlives it.
void TypeAssignedDefaults(AESetClauseList& io_clauses)
{
    for (size_t i = 0; i < io_clauses.GetChildCount(); ++i)
    {
        AESetClause& clause = *io_clauses.GetChild(i);
        TAVRO_ASSERT(2 == clause.GetChildCount());
        AEValueExpr* value = clause.GetRightOperand();
        if (AE_NT_VX_DEFAULT == value->GetNodeType())
        {
            value->GetAsDefault()->SetMetadata(clause.GetLeftOperand()->GetMetadata());
        }
    }
}

} // namespace

AESearchedDelete::AESearchedDelete(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AEBooleanExpr> in_condition)
    : AESearchedDeleteBase(std::move(in_table), std::move(in_condition))
{
}

AE_DEFINE_VALIDATED_STATEMENT_OPERATIONS(AESearchedDelete, AE_NT_STMT_SEARCHEDDELETE, VisitSearchedDelete)

const DSI::ExecutedSQLInfo& AESearchedDelete::GetExecutedSQLInfo() const
{
    return DSI::ExecutedSQLInfo::DELETE_WHERE;
}

AESearchedUpdate::AESearchedUpdate(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AESetClauseList> in_setClauses,
                                   Support::AutoPtr<AEBooleanExpr> in_condition)
    : AESearchedUpdateBase(std::move(in_table), std::move(in_setClauses), std::move(in_condition))
{
    UpdateDefaultMetadata();
}

AE_DEFINE_VALIDATED_STATEMENT_OPERATIONS(AESearchedUpdate, AE_NT_STMT_SEARCHEDUPDATE, VisitSearchedUpdate)

const DSI::ExecutedSQLInfo& AESearchedUpdate::GetExecutedSQLInfo() const
{
    return DSI::ExecutedSQLInfo::UPDATE_WHERE;
}

void AESearchedUpdate::UpdateDefaultMetadata()
{
    TypeAssignedDefaults(*GetSecondOperand());
}

AESearchedUpsert::AESearchedUpsert(Support::AutoPtr<AETable> in_table, Support::AutoPtr<AESetClauseList> in_setClauses,
                                   Support::AutoPtr<AEBooleanExpr> in_condition)
    : AESearchedUpdateBase(std::move(in_table), std::move(in_setClauses), std::move(in_condition))
{
    TypeAssignedDefaults(*GetSecondOperand());
}

AE_DEFINE_VALIDATED_STATEMENT_OPERATIONS(AESearchedUpsert, AE_NT_STMT_SEARCHEDUPSERT, VisitSearchedUpsert)

const DSI::ExecutedSQLInfo& AESearchedUpsert::GetExecutedSQLInfo() const
{
    return DSI::ExecutedSQLInfo::UPSERT;
}

} // namespace SQLEngine
} // namespace Tavro
