/*
 * Turns a statement tree of AE nodes into a tree of ET execution nodes. Materialize clears links
 * left by an earlier run, starts a fresh scope context and hands the statement to
 * ETStatementMaterializer; the other methods take one kind of node each and pass it to a
 * materializer for that kind, which is given this object and can come back through it for nested
 * nodes. They share m_materializerContext, whose memory scopes MaterializeQuery turns into a
 * memory manager. So a context must be in place, from Materialize or TakeMaterializerContext,
 * before a query is built.
 */
#include "SQLEngine/Materializer/ETMaterializer.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Statement/ETProcedureCall.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/ETree/Statement/ETStatement.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/Materializer/ETBooleanExprMaterializer.h"
#include "SQLEngine/Materializer/ETDdlMaterializer.h"
#include "SQLEngine/Materializer/ETDmlMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "SQLEngine/Materializer/ETRelationalExprMaterializer.h"
#include "SQLEngine/Materializer/ETStatementMaterializer.h"
#include "SQLEngine/Materializer/ETValueExprMaterializer.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "Materializer/ETMaterializer";

// The executor context must already lead to a data engine context and a custom behavior provider,
// because the chain follows both while a materializer is being constructed.
IFunctorFactory* FunctorFactoryOf(DSIExtExecutorContext* in_executorContext)
{
    TAVRO_ASSERT(in_executorContext);
    return in_executorContext->GetDataEngineContext()->GetCustomBehaviorProvider()->GetFunctorFactory();
}

// Drops every link from the statement's nodes to execution nodes. A prepared
// statement is materialized again on the same tree once the results of the
// last tree are gone; a column or proxy still naming a relation of that tree
// would read freed nodes, since materializing a column prefers the relation
// its reference names.
void ClearExecutionLinks(AEStatement& io_statement)
{
    // The walk covers the whole statement, since a link may sit at any depth. Nodes that are
    // neither value, relational nor boolean expressions are passed over.
    for (AETreeWalker walker(&io_statement); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (node->IsValueExpr())
        {
            AEValueExpr* value = static_cast<AEValueExpr*>(node);
            // Done before the switch because it applies to every value expression; columns and
            // proxies hold a further link, to a relation, which the cases below drop.
            value->SetMaterializedExpr(nullptr);
            switch (node->GetNodeType())
            {
            case AE_NT_VX_COLUMN:
                value->GetAsColumn()->ClearMaterialization();
                break;
            case AE_NT_VX_PROXYCOLUMN:
                // UpdateProxyColRefs asserts that a proxy has no materialized relation when it
                // binds one, so a link kept from the last run would trip that assertion on the
                // next.
                value->GetAsProxyColumn()->SetMaterializedRelationalExpr(nullptr);
                break;
            default:
                break;
            }
        }
        else if (node->IsRelationalExpr())
        {
            static_cast<AERelationalExpr*>(node)->SetMaterializedExpr(nullptr);
        }
        else if (node->IsBooleanExpr())
        {
            static_cast<AEBooleanExpr*>(node)->ClearMaterializedExpr();
        }
    }
}

} // namespace

// The factory is looked up through the parameter, not through m_executorContext, so the result
// does not depend on the order in which the two members are declared.
ETMaterializer::ETMaterializer(DSIExtExecutorContext* in_executorContext)
    : m_executorContext(in_executorContext), m_functorFactory(FunctorFactoryOf(in_executorContext))
{
}

ETMaterializer::~ETMaterializer() = default;

// Can be called again with the same tree. The links go first: cleared after the build, they would
// take away what the new run had just set on the nodes. The new context has to stand before the
// statement materializer runs, since MaterializeQuery takes its memory manager from it.
Support::SharedPtr<ETStatement> ETMaterializer::Materialize(AEStatement* in_aet)
{
    TAVRO_ASSERT(in_aet);
    ClearExecutionLinks(*in_aet);
    // The statement a previous call returned keeps its own memory manager;
    // only the scope tree it was built from goes.
    m_materializerContext.Attach(new ETMaterializerContext(*m_executorContext));
    ETStatementMaterializer statementMaterializer(this);
    // Detach ends the AutoPtr's ownership, so the SharedPtr becomes the one owner and the
    // statement is not freed twice.
    return Support::SharedPtr<ETStatement>(statementMaterializer.Materialize(in_aet).Detach());
}

// Moves the scope tree here, so that a query built by this object draws its memory manager from
// the scopes the other one gathered. The other gives its context up and needs a new one before it
// can build a query. Passing this object itself changes nothing.
void ETMaterializer::TakeMaterializerContext(ETMaterializer* in_other)
{
    TAVRO_ASSERT(in_other);
    if (in_other != this)
    {
        m_materializerContext = std::move(in_other->m_materializerContext);
    }
}

// The container holds the filters and the order the parent offers to this relation; null means it
// offers none, as for the root in MaterializeQuery. The materializer is a temporary, so nothing it
// keeps for itself passes from one relation to the next.
Support::AutoPtr<ETRelationalExpr> ETMaterializer::MaterializeRelationalExpr(AERelationalExpr* in_node,
                                                                             IPushDownContainer* in_pushDownContainer)
{
    return ETRelationalExprMaterializer(this, in_pushDownContainer).Materialize(in_node);
}

Support::SharedPtr<ETValueExpr> ETMaterializer::MaterializeValueExpr(AEValueExpr* in_node)
{
    TAVRO_ASSERT(in_node);
    // A null value is settled here and does not reach ETValueExprMaterializer; each one gets an
    // ETNull of its own.
    if (in_node->IsNullValue())
    {
        return Support::SharedPtr<ETValueExpr>(new ETNull());
    }
    return ETValueExprMaterializer(this).Materialize(in_node);
}

Support::AutoPtr<ETBooleanExpr> ETMaterializer::MaterializeBooleanExpr(AEBooleanExpr* in_node)
{
    return ETBooleanExprMaterializer(this).Materialize(in_node);
}

Support::AutoPtr<ETBooleanExpr> ETMaterializer::MaterializeBooleanExpr(AEBooleanExpr* in_node,
                                                                       const std::set<AEBooleanExpr*>& in_conjuncts)
{
    return ETBooleanExprMaterializer(this).Materialize(in_node, in_conjuncts);
}

// Item i of the result belongs to item i of the source, and an empty list gives an empty
// ETValueList, not null. No conversions are added;
// ETMaterializerUtils::MaterializeConvertedValueList does that for typed arguments.
Support::AutoPtr<ETValueList> ETMaterializer::MaterializeValueList(AEValueList* in_list)
{
    TAVRO_ASSERT(in_list);
    Support::AutoPtr<ETValueList> list(new ETValueList());
    for (size_t index = 0; index < in_list->GetChildCount(); ++index)
    {
        list->AppendNode(MaterializeValueExpr(in_list->GetChild(index)));
    }
    return list;
}

Support::AutoPtr<ETSetClauseList> ETMaterializer::MaterializeSetClauseList(AESetClauseList* in_list)
{
    TAVRO_ASSERT(in_list);
    Support::AutoPtr<ETSetClauseList> list(new ETSetClauseList());
    for (size_t index = 0; index < in_list->GetChildCount(); ++index)
    {
        list->AppendNode(MaterializeSetClause(in_list->GetChild(index)));
    }
    return list;
}

Support::AutoPtr<ETStatement> ETMaterializer::MaterializeQuery(AEQuery* in_node)
{
    TAVRO_ASSERT(in_node);
    AEQueryOperation* queryOp = in_node->GetOperand();
    TAVRO_ASSERT(queryOp);
    if (!queryOp->IsRelationalExpr())
    {
        // An operation that is not a relational expression is refused here, before any execution
        // node has been built for the query.
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    // The root is asked for neither filters nor an order.
    Support::AutoPtr<ETRelationalExpr> root = MaterializeRelationalExpr(queryOp->GetAsRelationalExpr(), nullptr);
    // After the whole tree, so that every consumer is in the scope tree.
    TAVRO_ASSERT(!m_materializerContext.IsNull());
    // Building the manager closes the root scope for good, so one context serves one query. The
    // ETQuery then owns both the tree and the manager.
    Support::AutoPtr<ETMemoryManager> memoryManager = m_materializerContext->BuildETreeMemManager();
    return Support::AutoPtr<ETStatement>(new ETQuery(std::move(root), std::move(memoryManager)));
}

Support::AutoPtr<ETStatement> ETMaterializer::MaterializeProcedureCall(AEProcedureCall* in_node)
{
    TAVRO_ASSERT(in_node);
    Support::AutoPtr<ETProcedure> procedure = MaterializeProcedure(in_node->GetOperand());
    // Detaching and wrapping again only changes the static type from ETProcedure to
    // ETRelationalExpr; there is one owner throughout. Unlike MaterializeQuery, this method takes
    // no memory manager from the context.
    return Support::AutoPtr<ETStatement>(
        new ETProcedureCall(Support::AutoPtr<ETRelationalExpr>(procedure.Detach())));
}

Support::AutoPtr<ETStatement> ETMaterializer::MaterializeRowCountStatement(AERowCountStatement* in_node)
{
    TAVRO_ASSERT(in_node);
    return ETDmlMaterializer(this).Materialize(in_node);
}

Support::AutoPtr<ETStatement> ETMaterializer::MaterializeDdlStatement(AERowCountStatement* in_node)
{
    TAVRO_ASSERT(in_node);
    return ETDdlMaterializer(this).Materialize(in_node);
}

// The DML statements go to the DML materializer, the DDL ones to the DDL
// materializer, each as the row-count statement it is.
#define ET_DELEGATED_STATEMENT(Class, Operation, Delegate)                      \
    Support::AutoPtr<ETStatement> ETMaterializer::Operation(Class* in_node) \
    {                                                                       \
        return Delegate(in_node);                                           \
    }
// The first line defines MaterializeInsert(AEInsert*), which calls MaterializeRowCountStatement.
// The node is passed by implicit conversion, so its class must derive from AERowCountStatement,
// and the null check is made in the method called. CREATE TABLE AS SELECT goes to the DDL side
// although it also brings a query.
ET_DELEGATED_STATEMENT(AEInsert, MaterializeInsert, MaterializeRowCountStatement)
ET_DELEGATED_STATEMENT(AEInsertDefaults, MaterializeInsertDefaults, MaterializeRowCountStatement)
ET_DELEGATED_STATEMENT(AESearchedDelete, MaterializeSearchedDelete, MaterializeRowCountStatement)
ET_DELEGATED_STATEMENT(AESearchedUpdate, MaterializeSearchedUpdate, MaterializeRowCountStatement)
ET_DELEGATED_STATEMENT(AESearchedUpsert, MaterializeSearchedUpsert, MaterializeRowCountStatement)
ET_DELEGATED_STATEMENT(AECreateIndex, MaterializeCreateIndex, MaterializeDdlStatement)
ET_DELEGATED_STATEMENT(AECreateTable, MaterializeCreateTable, MaterializeDdlStatement)
ET_DELEGATED_STATEMENT(AECreateTableAsSelect, MaterializeCreateTableAsSelect, MaterializeDdlStatement)
ET_DELEGATED_STATEMENT(AEDropIndex, MaterializeDropIndex, MaterializeDdlStatement)
ET_DELEGATED_STATEMENT(AEDropTable, MaterializeDropTable, MaterializeDdlStatement)
#undef ET_DELEGATED_STATEMENT

Support::AutoPtr<ETStatement> ETMaterializer::MaterializeModifiedRows(AEModifiedRows* in_node)
{
    TAVRO_ASSERT(in_node);
    // The node is passed with its own static type AEModifiedRows, not converted to
    // AERowCountStatement as for the statements above.
    return ETDmlMaterializer(this).Materialize(in_node);
}

} // namespace SQLEngine
} // namespace Tavro
