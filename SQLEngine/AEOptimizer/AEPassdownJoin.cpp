#include "SQLEngine/AEOptimizer/AEPassdownJoin.h"

#include "DSI/IColumn.h"
#include "SQLEngine/AEOptimizer/AEOptimizerUtils.h"
#include "SQLEngine/AEOptimizer/AEPassdownFilter.h"
#include "SQLEngine/AETree/AENodeUtils.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/SEColumnNumbers.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::tavro_wstring;

namespace {

const char* const PASSDOWN_JOIN_SOURCE_PATH = "AEOptimizer/AEPassdownJoin";

bool IsBooleanTrue(const AEBooleanExpr* in_expr)
{
    return AE_NT_BX_BOOLEANTRUE == in_expr->GetNodeType();
}

// A join's condition slot is never empty: a condition the driver took
// leaves TRUE, which asks nothing more of the rows.
AutoPtr<AEBooleanExpr> TakeCondition(AEJoin* in_join)
{
    AutoPtr<AEBooleanExpr> condition = in_join->TakeJoinCond();
    AutoPtr<AEBooleanExpr> placeholder(new AEBooleanTrue());
    placeholder->SetHasBeenOptimized(true);
    in_join->SetJoinCond(std::move(placeholder));
    return condition;
}

void PutCondition(AEJoin* in_join, AutoPtr<AEBooleanExpr> in_condition)
{
    AutoPtr<AEBooleanExpr> placeholder = in_join->TakeJoinCond();
    in_join->SetJoinCond(std::move(in_condition));
}

// The names of a relation's columns in order: its explicit ones, else
// those of its columns.
std::vector<tavro_wstring> ColumnNames(AENamedRelationalExpr* in_relation, bool in_hasExplicit)
{
    std::vector<tavro_wstring> names;
    if (in_hasExplicit)
    {
        in_relation->GetColumnNames(names);
        return names;
    }
    for (uint16_t index = 0; index < in_relation->GetColumnCount(); ++index)
    {
        tavro_wstring name;
        in_relation->GetColumn(index)->GetName(name);
        names.push_back(name);
    }
    return names;
}

} // namespace

AEPassdownJoin::AEPassdownJoin(DSIExtOperationHandlerFactory* in_factory) : m_factory(in_factory)
{
    TAVRO_ASSERT(in_factory);
}

AutoPtr<AERelationalExpr> AEPassdownJoin::Passdown(AECrossJoin* in_crossJoin)
{
    TAVRO_ASSERT(in_crossJoin);
    AutoPtr<IBooleanExprHandler> handler = m_factory->CreateJoinHandler(
        AEGetLeftTableOperand(in_crossJoin), AEGetRightTableOperand(in_crossJoin), AE_INNER_JOIN);
    if (handler.IsNull())
    {
        return AutoPtr<AERelationalExpr>();
    }
    AutoPtr<AEBooleanExpr> condition(new AEBooleanTrue());
    SharedPtr<DSIExtResultSet> result = AEPassdownFilter(handler.Get()).Passdown(condition);
    if (result.IsNull())
    {
        return AutoPtr<AERelationalExpr>();
    }
    return AutoPtr<AERelationalExpr>(ReplaceJoin(in_crossJoin, std::move(result)).Detach());
}

AutoPtr<AERelationalExpr> AEPassdownJoin::Passdown(AEJoin* in_join)
{
    TAVRO_ASSERT(in_join && in_join->GetLeftOperand() && in_join->GetRightOperand());
    AutoPtr<IBooleanExprHandler> handler = m_factory->CreateJoinHandler(
        AEGetLeftTableOperand(in_join), AEGetRightTableOperand(in_join), in_join->GetJoinType());
    if (handler.IsNull())
    {
        return AutoPtr<AERelationalExpr>();
    }
    SharedPtr<DSIExtResultSet> result =
        IsOuterJoin(in_join) ? PassdownOuterJoin(in_join, handler.Get()) : PassdownInnerJoin(in_join, handler.Get());
    if (result.IsNull())
    {
        return AutoPtr<AERelationalExpr>();
    }
    AutoPtr<AETable> table = ReplaceJoin(in_join, std::move(result));
    if (IsBooleanTrue(in_join->GetJoinCond()))
    {
        return AutoPtr<AERelationalExpr>(table.Detach());
    }
    return PassdownJoinCond(in_join, std::move(table));
}

SharedPtr<DSIExtResultSet> AEPassdownJoin::PassdownInnerJoin(AEJoin* in_join, IBooleanExprHandler* in_handler)
{
    AutoPtr<AEBooleanExpr> condition = TakeCondition(in_join);
    SharedPtr<DSIExtResultSet> result = AEPassdownFilter(in_handler).Passdown(condition);
    // Without a table nothing was taken, so the condition is whole.
    TAVRO_ASSERT(!result.IsNull() || !condition.IsNull());
    if (!condition.IsNull())
    {
        PutCondition(in_join, std::move(condition));
    }
    return result;
}

SharedPtr<DSIExtResultSet> AEPassdownJoin::PassdownOuterJoin(AEJoin* in_join, IBooleanExprHandler* in_handler)
{
    TAVRO_ASSERT(IsOuterJoin(in_join));
    if (!in_handler->Passdown(in_join->GetJoinCond()))
    {
        return SharedPtr<DSIExtResultSet>();
    }
    SharedPtr<DSIExtResultSet> result = in_handler->GetResult();
    if (!result.IsNull())
    {
        TakeCondition(in_join);
    }
    return result;
}

AutoPtr<AERelationalExpr> AEPassdownJoin::PassdownJoinCond(AEJoin* in_join, AutoPtr<AETable> in_table)
{
    TAVRO_ASSERT(in_join && in_join->GetJoinCond() && !in_table.IsNull() && !in_table->GetTable().IsNull());
    AutoPtr<IBooleanExprHandler> handler = m_factory->CreateFilterHandler(in_table->GetTable());
    AutoPtr<AEBooleanExpr> condition = TakeCondition(in_join);
    if (!handler.IsNull())
    {
        SharedPtr<DSIExtResultSet> result = AEPassdownFilter(handler.Get()).Passdown(condition);
        if (!result.IsNull())
        {
            in_table->SetTable(std::move(result));
        }
    }
    if (condition.IsNull())
    {
        return AutoPtr<AERelationalExpr>(in_table.Detach());
    }
    return AutoPtr<AERelationalExpr>(new AESelect(AutoPtr<AERelationalExpr>(in_table.Detach()), std::move(condition)));
}

AutoPtr<AETable> AEPassdownJoin::ReplaceJoin(AEBinaryRelationalExpr* in_join, SharedPtr<DSIExtResultSet> in_result)
{
    AutoPtr<AETable> table = CreateJoinTable(in_join, std::move(in_result));
    ResolveColumns(AEGetLeftOperandAsTable(in_join), table.Get());
    ResolveColumns(AEGetRightOperandAsTable(in_join), table.Get());
    return table;
}

AutoPtr<AETable> AEPassdownJoin::CreateJoinTable(AEBinaryRelationalExpr* in_join, SharedPtr<DSIExtResultSet> in_result)
{
    TAVRO_ASSERT(in_join);
    AutoPtr<AETable> table(new AETable(std::move(in_result)));
    AENamedRelationalExpr* left = AEGetLeftOperandAsTable(in_join);
    AENamedRelationalExpr* right = AEGetRightOperandAsTable(in_join);
    const bool isLeftNamed = left->HasRenamedColumns();
    const bool isRightNamed = right->HasRenamedColumns();
    if (isLeftNamed || isRightNamed)
    {
        std::vector<tavro_wstring> names = ColumnNames(left, isLeftNamed);
        const std::vector<tavro_wstring> rightNames = ColumnNames(right, isRightNamed);
        names.insert(names.end(), rightNames.begin(), rightNames.end());
        table->OverrideColumnNames(names);
    }
    return table;
}

void AEPassdownJoin::ResolveColumns(AETable* in_oldTable, AETable* in_newTable)
{
    TAVRO_ASSERT(in_oldTable && in_newTable);
    TAVRO_ASSERT(!in_oldTable->GetTable().IsNull() && !in_newTable->GetTable().IsNull());
    // Every column of the old table is registered with it, wherever in the
    // query it stands; re-pointing takes it off the list.
    const std::vector<AEColumn*>& referenced = in_oldTable->GetReferencedColumns();
    while (!referenced.empty())
    {
        ResolveColumn(referenced.front(), in_oldTable, in_newTable);
    }
    // Columns left unregistered (none, as the tree keeps them) still point
    // at the old table; the query is walked for them too.
    std::vector<AEColumn*> unregistered;
    for (AETreeWalker walker(AEFindQueryRoot(in_oldTable)); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (AE_NT_VX_COLUMN == node->GetNodeType())
        {
            AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
            if (column->HasNamedRelation() && (in_oldTable == column->GetNamedRelationalExpr()))
            {
                unregistered.push_back(column);
            }
        }
    }
    for (AEColumn* column : unregistered)
    {
        ResolveColumn(column, in_oldTable, in_newTable);
    }
}

void AEPassdownJoin::ResolveColumn(AEColumn* in_column, AETable* in_oldTable, AETable* in_newTable)
{
    TAVRO_ASSERT(in_column);
    const uint16_t number = in_newTable->GetTable()->ResolveColumn(in_oldTable->GetTable(), in_column->GetColumnNum());
    // A number the driver's table cannot map, or one beyond its columns,
    // fails the statement.
    if ((SE_INVALID_COLUMN_NUMBER == number) || (number >= in_newTable->GetColumnCount()))
    {
        SETHROW_LOGIC_ERROR_IN(PASSDOWN_JOIN_SOURCE_PATH);
    }
    in_column->SetNamedRelationalExpr(in_newTable);
    in_column->SetColumnNum(number);
}

} // namespace SQLEngine
} // namespace Tavro
