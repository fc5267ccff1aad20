#include "SQLEngine/AEOptimizer/AEPassdownOpOptimizer.h"

#include "SQLEngine/AEOptimizer/AEPassdownFilter.h"
#include "SQLEngine/AEOptimizer/AERelationalExprHandler.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEDmlStatements.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/DSIExtOperationHandlerFactory.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;

namespace {

// The condition of DELETE (second child) or UPDATE and UPSERT (third),
// taken out and put back the same way.
template <class Statement>
struct ConditionSlot;

template <>
struct ConditionSlot<AESearchedDelete>
{
    static AutoPtr<AEBooleanExpr> Take(AESearchedDelete* in_node) { return in_node->TakeRightOperand(); }
    static void Put(AESearchedDelete* in_node, AutoPtr<AEBooleanExpr> in_condition)
    {
        in_node->SetRightOperand(std::move(in_condition));
    }
    static AEBooleanExpr* Get(AESearchedDelete* in_node) { return in_node->GetRightOperand(); }
    static AETable* Target(AESearchedDelete* in_node) { return in_node->GetLeftOperand(); }
};

template <class Statement>
struct ConditionSlot
{
    static AutoPtr<AEBooleanExpr> Take(Statement* in_node) { return in_node->TakeThirdOperand(); }
    static void Put(Statement* in_node, AutoPtr<AEBooleanExpr> in_condition)
    {
        in_node->SetThirdOperand(std::move(in_condition));
    }
    static AEBooleanExpr* Get(Statement* in_node) { return in_node->GetThirdOperand(); }
    static AETable* Target(Statement* in_node) { return in_node->GetFirstOperand(); }
};

// The search condition offered as a filter on the target table; what the
// driver takes leaves the condition, and the target reads the driver's
// filtered rows.
template <class Statement>
void PassdownSearchCondition(Statement* io_statement, DSIExtOperationHandlerFactory* in_factory)
{
    using Slot = ConditionSlot<Statement>;
    if (AE_NT_BX_BOOLEANTRUE == Slot::Get(io_statement)->GetNodeType())
    {
        return;
    }
    AETable* target = Slot::Target(io_statement);
    AutoPtr<IBooleanExprHandler> handler = in_factory->CreateFilterHandler(target->GetTable());
    if (handler.IsNull())
    {
        return;
    }
    AutoPtr<AEBooleanExpr> condition = Slot::Take(io_statement);
    SharedPtr<DSIExtResultSet> result = AEPassdownFilter(handler.Get()).Passdown(condition);
    if (!result.IsNull())
    {
        target->SetTable(std::move(result));
    }
    if (condition.IsNull())
    {
        condition = AutoPtr<AEBooleanExpr>(new AEBooleanTrue());
    }
    Slot::Put(io_statement, std::move(condition));
}

} // namespace

AEPassdownOpOptimizer::AEPassdownOpOptimizer(DSIExtOperationHandlerFactory* in_factory) : m_factory(in_factory)
{
    TAVRO_ASSERT(in_factory);
}

AEPassdownOpOptimizer::~AEPassdownOpOptimizer() = default;

void AEPassdownOpOptimizer::Optimize(AEStatement* io_statement)
{
    TAVRO_ASSERT(io_statement);
    switch (io_statement->GetNodeType())
    {
    case AE_NT_STMT_QUERY:
        PassdownQuery(io_statement);
        break;
    case AE_NT_STMT_INSERT:
        PassdownInsert(io_statement);
        break;
    case AE_NT_STMT_SEARCHEDDELETE:
        PassdownSearchCondition(io_statement->GetAsSearchedDelete(), m_factory);
        break;
    case AE_NT_STMT_SEARCHEDUPDATE:
        PassdownSearchCondition(io_statement->GetAsSearchedUpdate(), m_factory);
        break;
    case AE_NT_STMT_SEARCHEDUPSERT:
        PassdownSearchCondition(io_statement->GetAsSearchedUpsert(), m_factory);
        break;
    default:
        break;
    }
}

void AEPassdownOpOptimizer::PassdownQuery(AEStatement* io_query)
{
    AEQuery* query = io_query->GetAsQuery();
    AEQueryOperation* operation = query->GetOperand();
    if (!operation->IsRelationalExpr())
    {
        return;
    }
    AutoPtr<AERelationalExpr> replacement =
        AERelationalExprHandler(m_factory).Passdown(operation->GetAsRelationalExpr());
    if (!replacement.IsNull())
    {
        AutoPtr<AEQueryOperation> former = query->TakeOperand();
        query->SetOperand(AutoPtr<AEQueryOperation>(replacement.Detach()));
    }
}

void AEPassdownOpOptimizer::PassdownInsert(AEStatement* io_insert)
{
    AEInsert* insert = io_insert->GetAsInsert();
    AutoPtr<AERelationalExpr> replacement = AERelationalExprHandler(m_factory).Passdown(insert->GetRightOperand());
    if (!replacement.IsNull())
    {
        AutoPtr<AERelationalExpr> former = insert->TakeRightOperand();
        insert->SetRightOperand(std::move(replacement));
    }
}

} // namespace SQLEngine
} // namespace Tavro
