/*
 * Turns a statement of the AE tree into its executable ET statement. Materialize marks the
 * statement as current in the executor context and lets it call back the Visit override for its
 * class, which either stores the result of an ETMaterializer operation in m_etStatement or throws
 * for a kind that cannot be materialized. Code deeper in the tree, such as the table materializer,
 * reads the marked statement from the context, so the mark has to be set before the visit starts.
 */
#include "SQLEngine/Materializer/ETStatementMaterializer.h"

#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Statement/ETStatement.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "Materializer/ETStatementMaterializer";

// The executor context names the statement for the duration of one
// materialization, and no longer, however it ends.
class MaterializingStatementMark
{
public:
    MaterializingStatementMark(DSIExtExecutorContext& io_context, AEStatement* in_statement) : m_context(io_context)
    {
        m_context.SetCurrentlyMaterializingStatement(in_statement);
    }
    // Runs on normal exit and on unwinding alike. It resets to null, not to an earlier statement,
    // so two marks must not nest on one context.
    ~MaterializingStatementMark() { m_context.SetCurrentlyMaterializingStatement(nullptr); }

    // A copy would clear the context in its own destructor, while the first mark is still meant to
    // hold.
    MaterializingStatementMark(const MaterializingStatementMark&) = delete;
    MaterializingStatementMark& operator=(const MaterializingStatementMark&) = delete;

private:
    DSIExtExecutorContext& m_context;
};

} // namespace

ETStatementMaterializer::ETStatementMaterializer(ETMaterializer* in_materializer) : m_materializer(in_materializer)
{
    if (nullptr == in_materializer)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
}

ETStatementMaterializer::~ETStatementMaterializer() = default;

Support::AutoPtr<ETStatement> ETStatementMaterializer::Materialize(AEStatement* in_statement)
{
    if (nullptr == in_statement)
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
    TAVRO_ASSERT(context);
    {
        // The inner block ends the mark as soon as the visit returns, before the result is checked
        // and handed out.
        MaterializingStatementMark mark(*context, in_statement);
        in_statement->AcceptVisitor(*this);
    }
    TAVRO_ASSERT(!m_etStatement.IsNull());
    // The member is not a local variable, so it needs the explicit move; afterwards it is empty
    // again.
    return std::move(m_etStatement);
}

#define ET_STATEMENT_VISIT(Class, Visit, Operation)      \
    void ETStatementMaterializer::Visit(Class* in_node) \
    {                                                   \
        m_etStatement = m_materializer->Operation(in_node); \
    }
// A statement class belongs either in this list or in the refusing one below. A refusing override
// throws while the mark is set, and unwinding clears it.
ET_STATEMENT_VISIT(AEQuery, VisitQuery, MaterializeQuery)
ET_STATEMENT_VISIT(AEProcedureCall, VisitProcedureCall, MaterializeProcedureCall)
ET_STATEMENT_VISIT(AEInsert, VisitInsert, MaterializeInsert)
ET_STATEMENT_VISIT(AEInsertDefaults, VisitInsertDefaults, MaterializeInsertDefaults)
ET_STATEMENT_VISIT(AESearchedDelete, VisitSearchedDelete, MaterializeSearchedDelete)
ET_STATEMENT_VISIT(AESearchedUpdate, VisitSearchedUpdate, MaterializeSearchedUpdate)
ET_STATEMENT_VISIT(AESearchedUpsert, VisitSearchedUpsert, MaterializeSearchedUpsert)
ET_STATEMENT_VISIT(AEModifiedRows, VisitModifiedRows, MaterializeModifiedRows)
ET_STATEMENT_VISIT(AECreateIndex, VisitCreateIndex, MaterializeCreateIndex)
ET_STATEMENT_VISIT(AECreateTable, VisitCreateTable, MaterializeCreateTable)
ET_STATEMENT_VISIT(AECreateTableAsSelect, VisitCreateTableAsSelect, MaterializeCreateTableAsSelect)
ET_STATEMENT_VISIT(AEDropIndex, VisitDropIndex, MaterializeDropIndex)
ET_STATEMENT_VISIT(AEDropTable, VisitDropTable, MaterializeDropTable)
#undef ET_STATEMENT_VISIT

#define ET_STATEMENT_REFUSE(Class, Visit)                        \
    void ETStatementMaterializer::Visit(Class*)                 \
    {                                                           \
        SETHROW_INVALID_OPR_IN(#Visit, SOURCE_PATH);            \
    }
ET_STATEMENT_REFUSE(AEAlterTable, VisitAlterTable)
ET_STATEMENT_REFUSE(AECreateView, VisitCreateView)
ET_STATEMENT_REFUSE(AEDropView, VisitDropView)
ET_STATEMENT_REFUSE(AEGrant, VisitGrant)
ET_STATEMENT_REFUSE(AEMerge, VisitMerge)
ET_STATEMENT_REFUSE(AERevoke, VisitRevoke)
ET_STATEMENT_REFUSE(AESetCatalog, VisitSetCatalog)
ET_STATEMENT_REFUSE(AESetSchema, VisitSetSchema)
#undef ET_STATEMENT_REFUSE

} // namespace SQLEngine
} // namespace Tavro
