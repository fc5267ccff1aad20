#pragma once

#include "SQLEngine/DSIExtResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEBinaryRelationalExpr;
class AEColumn;
class AECrossJoin;
class AEJoin;
class AERelationalExpr;
class AETable;
class DSIExtOperationHandlerFactory;
class IBooleanExprHandler;

// Offers a cross join or a join of two driver tables to the driver's join
// handler. When the driver answers with a table, that table replaces the
// join: every column of the two former tables is re-pointed to it, and what
// the driver left of the join condition is offered as a filter on it.
class AEPassdownJoin
{
public:
    // The factory is not owned.
    explicit AEPassdownJoin(DSIExtOperationHandlerFactory* in_factory);

    // The node that replaces the join, which the caller puts in its place;
    // nothing when the driver declines (the join is left as it was). Both
    // operands must be tables, else the invalid-argument error.
    Support::AutoPtr<AERelationalExpr> Passdown(AECrossJoin* in_crossJoin);
    Support::AutoPtr<AERelationalExpr> Passdown(AEJoin* in_join);

    // The table over a join's result: the operands' explicit column names,
    // completed from the other side, or the names the result set gives.
    static Support::AutoPtr<AETable> CreateJoinTable(AEBinaryRelationalExpr* in_join,
                                                     Support::SharedPtr<DSIExtResultSet> in_result);

private:
    // The condition left to the engine: taken out to be offered, and what
    // remains is put back.
    static Support::SharedPtr<DSIExtResultSet> PassdownInnerJoin(AEJoin* in_join, IBooleanExprHandler* in_handler);
    // The condition offered whole, once: an outer join's condition cannot be
    // split between the driver and the engine.
    static Support::SharedPtr<DSIExtResultSet> PassdownOuterJoin(AEJoin* in_join, IBooleanExprHandler* in_handler);
    Support::AutoPtr<AERelationalExpr> PassdownJoinCond(AEJoin* in_join, Support::AutoPtr<AETable> in_table);
    static Support::AutoPtr<AETable> ReplaceJoin(AEBinaryRelationalExpr* in_join,
                                                 Support::SharedPtr<DSIExtResultSet> in_result);
    static void ResolveColumns(AETable* in_oldTable, AETable* in_newTable);
    static void ResolveColumn(AEColumn* in_column, AETable* in_oldTable, AETable* in_newTable);

    DSIExtOperationHandlerFactory* m_factory;
};

} // namespace SQLEngine
} // namespace Tavro
