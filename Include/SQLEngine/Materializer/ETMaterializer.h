#pragma once

#include "SQLEngine/Materializer/ETMaterializerOperations.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <set>

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;
class AERelationalExpr;
class AERowCountStatement;
class AEStatement;
class AEValueExpr;
class AEValueList;
class DSIExtExecutorContext;
class ETMaterializerContext;
class ETSetClauseList;
class ETStatement;
class ETValueList;
class IFunctorFactory;

// Builds the execution tree of one optimized algebraic statement for the
// executor context it was made with. Every node is routed to the virtual
// operation of its kind, so a driver's materializer that overrides one
// operation changes that kind wherever it occurs. A materializer serves one
// statement; the memory scope tree of the statement it builds stays with it
// until it is destroyed or materializes again.
class ETMaterializer
{
public:
    // The context must not be null (an internal assertion). The functor
    // factory is taken once, from the data engine's custom behaviours.
    explicit ETMaterializer(DSIExtExecutorContext* in_executorContext);
    virtual ~ETMaterializer();

    ETMaterializer(const ETMaterializer&) = delete;
    ETMaterializer& operator=(const ETMaterializer&) = delete;

    // The execution tree of an optimized statement, held by the caller
    // alone. The statement's links to the execution nodes of an earlier
    // materialization are cleared first: a statement materialized again
    // binds only to its new tree.
    virtual Support::SharedPtr<ETStatement> Materialize(AEStatement* in_statement);

    DSIExtExecutorContext* GetExecutorContext() const { return m_executorContext; }
    // The driver's functors for comparisons of its own types; may be null.
    IFunctorFactory* GetFunctorFactory() const { return m_functorFactory; }
    // The memory scope tree of the statement being materialized; null
    // before the first Materialize and while lent to another materializer.
    ETMaterializerContext* GetMaterializerContext() const { return m_materializerContext.Get(); }
    // Takes the other materializer's scope tree (dropping this one's),
    // leaving the other without one: how a nested materializer borrows the
    // statement's scopes and gives them back.
    void TakeMaterializerContext(ETMaterializer* in_other);

    // A relation of any kind under the parent's push-down container (null
    // when the parent offers nothing).
    Support::AutoPtr<ETRelationalExpr> MaterializeRelationalExpr(AERelationalExpr* in_node,
                                                                 IPushDownContainer* in_pushDownContainer);
    // A value of any kind; a value known to be NULL becomes an ETNull without
    // its operands, and the node is not linked to it.
    Support::SharedPtr<ETValueExpr> MaterializeValueExpr(AEValueExpr* in_node);
    // A condition of any kind.
    Support::AutoPtr<ETBooleanExpr> MaterializeBooleanExpr(AEBooleanExpr* in_node);
    // Only the top-level conjuncts named in the set (the filters nobody
    // took), ANDed in their order in the condition; TRUE when none is named.
    Support::AutoPtr<ETBooleanExpr> MaterializeBooleanExpr(AEBooleanExpr* in_node,
                                                           const std::set<AEBooleanExpr*>& in_conjuncts);
    // Every item in list order.
    Support::AutoPtr<ETValueList> MaterializeValueList(AEValueList* in_list);
    Support::AutoPtr<ETSetClauseList> MaterializeSetClauseList(AESetClauseList* in_list);

    // One operation per statement kind, each building a new statement owned
    // by the caller. A query over a relation builds the statement's memory
    // manager once its whole tree is built.
    Support::AutoPtr<ETStatement> MaterializeQuery(AEQuery* in_node);
    Support::AutoPtr<ETStatement> MaterializeProcedureCall(AEProcedureCall* in_node);
    Support::AutoPtr<ETStatement> MaterializeInsert(AEInsert* in_node);
    Support::AutoPtr<ETStatement> MaterializeInsertDefaults(AEInsertDefaults* in_node);
    Support::AutoPtr<ETStatement> MaterializeSearchedDelete(AESearchedDelete* in_node);
    Support::AutoPtr<ETStatement> MaterializeSearchedUpdate(AESearchedUpdate* in_node);
    Support::AutoPtr<ETStatement> MaterializeSearchedUpsert(AESearchedUpsert* in_node);
    Support::AutoPtr<ETStatement> MaterializeModifiedRows(AEModifiedRows* in_node);
    Support::AutoPtr<ETStatement> MaterializeCreateIndex(AECreateIndex* in_node);
    Support::AutoPtr<ETStatement> MaterializeCreateTable(AECreateTable* in_node);
    Support::AutoPtr<ETStatement> MaterializeCreateTableAsSelect(AECreateTableAsSelect* in_node);
    Support::AutoPtr<ETStatement> MaterializeDropIndex(AEDropIndex* in_node);
    Support::AutoPtr<ETStatement> MaterializeDropTable(AEDropTable* in_node);

    // The per-kind operations, in slot order; each builds a new node for
    // one algebraic node, which must not be null.
#define ET_DECLARE_PURE_OPERATION(Kind, Class, Visit, Operation) \
    virtual ET_MATERIALIZER_SIGNATURE(Kind, Class, Operation) = 0;
    ET_MATERIALIZER_OPERATIONS(ET_DECLARE_PURE_OPERATION)
#undef ET_DECLARE_PURE_OPERATION

private:
    Support::AutoPtr<ETStatement> MaterializeRowCountStatement(AERowCountStatement* in_node);
    Support::AutoPtr<ETStatement> MaterializeDdlStatement(AERowCountStatement* in_node);

    DSIExtExecutorContext* m_executorContext;
    Support::AutoPtr<ETMaterializerContext> m_materializerContext;
    IFunctorFactory* m_functorFactory;
};

} // namespace SQLEngine
} // namespace Tavro
