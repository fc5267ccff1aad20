#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEBinaryRelationalExpr;
class AENode;
class AERelationalExpr;
class AETable;
class DSIExtOperationHandlerFactory;

// Offers one relational operator to the driver, after its inputs, bottom-up:
// an operator whose inputs all became driver tables goes to the handler of
// its kind, and a taken operator gives way to a table over the driver's
// result. Subqueries inside its conditions and lists are offered on their
// own.
class AERelationalExprHandler : public AENodeVisitor
{
public:
    // The factory is not owned; a null one is the caller's error (the
    // process ends).
    explicit AERelationalExprHandler(DSIExtOperationHandlerFactory* in_factory);
    ~AERelationalExprHandler() override;

    // The node that replaces the operator, which the caller puts in its
    // place; nothing when the driver declined. A null node is the caller's
    // error (the process ends).
    Support::AutoPtr<AERelationalExpr> Passdown(AERelationalExpr* io_queryOp);

    void VisitAggregate(AEAggregate* in_node) override;
    void VisitCrossJoin(AECrossJoin* in_node) override;
    void VisitDistinct(AEDistinct* in_node) override;
    void VisitExcept(AEExcept* in_node) override;
    void VisitInsertionTable(AEInsertionTable* in_node) override;
    void VisitIntersect(AEIntersect* in_node) override;
    void VisitJoin(AEJoin* in_node) override;
    void VisitNativeRelationalExpr(AENativeRelationalExpr* in_node) override;
    void VisitPivot(AEPivot* in_node) override;
    void VisitProject(AEProject* in_node) override;
    void VisitSelect(AESelect* in_node) override;
    void VisitSort(AESort* in_node) override;
    void VisitSubQuery(AESubQuery* in_node) override;
    void VisitTable(AETable* in_node) override;
    void VisitTableConstructor(AETableConstructor* in_node) override;
    void VisitTop(AETop* in_node) override;
    void VisitTopNSort(AETopNSort* in_node) override;
    void VisitUnion(AEUnion* in_node) override;
    void VisitUnpivot(AEUnpivot* in_node) override;

    // Any other kind raises the invalid-operation error.
    void DefaultVisit(AENode* in_node) override;

    // Offers the subqueries of a condition or a value list, each on its own.
    static void PassdownSubQueries(AENode* in_expr, DSIExtOperationHandlerFactory* in_factory);

private:
    // The sorted driver table of the sort, or nothing when the driver takes
    // fewer than all keys, answers the status 1 or gives no table.
    Support::AutoPtr<AETable> PassdownSortedTable(AESort* in_node);
    // Both inputs passed down first; true when both are driver tables.
    bool PassdownOperands(AEBinaryRelationalExpr* in_node);
    void SetResult(Support::AutoPtr<AERelationalExpr> in_result);

    DSIExtOperationHandlerFactory* m_factory;
    Support::AutoPtr<AERelationalExpr> m_result;
};

} // namespace SQLEngine
} // namespace Tavro
