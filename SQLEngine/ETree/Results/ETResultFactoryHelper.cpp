/*
 * Makes the result factory that fits the kind of the visited statement, with the same context and
 * options for each kind. A visit leaves its factory in m_factory, and TakeFactory then moves it
 * out, so the visit has to come first. Queries, modified rows and procedure calls have a factory
 * type each, refused statements raise an error, and the default visit handles its node as a
 * row-count statement.
 */
#include "ETResultFactoryHelper.h"

#include "SQLEngine/AETree/AEDeclaredNodeClasses.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AEStatementNodes.h"
#include "SQLEngine/ETree/Results/ETModifiedRowsResultFactory.h"
#include "SQLEngine/ETree/Results/ETProcedureResultFactory.h"
#include "SQLEngine/ETree/Results/ETRowCountResultFactory.h"
#include "SQLEngine/ETree/Statement/ETResultSetFactory.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Results/ETResultFactory";

} // namespace

ETResultFactoryHelper::ETResultFactoryHelper(DSIExtExecutorContext& in_executorContext, bool in_cumulativeRowCounts,
                                             bool in_oneResultForAllParamSets)
    : m_executorContext(in_executorContext),
      m_cumulativeRowCounts(in_cumulativeRowCounts),
      m_oneResultForAllParamSets(in_oneResultForAllParamSets)
{
}

ETResultFactoryHelper::~ETResultFactoryHelper() = default;

void ETResultFactoryHelper::ReplaceFactory(ETResultFactory* in_factory)
{
    // Attach takes over the raw pointer, so what a visit creates with new is owned by m_factory
    // from here on.
    m_factory.Attach(in_factory);
}

void ETResultFactoryHelper::VisitQuery(AEQuery* in_node)
{
    TAVRO_ASSERT(in_node);
    // Cleared before the new factory is built: if that constructor throws, TakeFactory cannot hand
    // out the factory of an earlier statement.
    ReplaceFactory(nullptr);
    ReplaceFactory(
        new ETResultSetFactory(*in_node, m_executorContext, m_cumulativeRowCounts, m_oneResultForAllParamSets));
}

void ETResultFactoryHelper::VisitModifiedRows(AEModifiedRows* in_node)
{
    TAVRO_ASSERT(in_node);
    ReplaceFactory(nullptr);
    ReplaceFactory(new ETModifiedRowsResultFactory(*in_node, m_executorContext, m_cumulativeRowCounts,
                                                   m_oneResultForAllParamSets));
}

void ETResultFactoryHelper::VisitProcedureCall(AEProcedureCall* in_node)
{
    TAVRO_ASSERT(in_node);
    ReplaceFactory(nullptr);
    ReplaceFactory(new ETProcedureResultFactory(*in_node, m_executorContext, m_cumulativeRowCounts,
                                                m_oneResultForAllParamSets));
}

void ETResultFactoryHelper::DefaultVisit(AENode* in_node)
{
    TAVRO_ASSERT(in_node);
    ReplaceFactory(nullptr);
    // The casts run after the old factory is dropped, so a node that refuses them leaves the
    // helper empty.
    AERowCountStatement* statement = in_node->GetAsStatement()->GetAsRowCountStatement();
    ReplaceFactory(
        new ETRowCountResultFactory(*statement, m_executorContext, m_cumulativeRowCounts, m_oneResultForAllParamSets));
}

// Statements the engine does not execute.
#define ET_REFUSED_STATEMENT_VISIT(Class, Operation)      \
    void ETResultFactoryHelper::Operation(Class* in_node) \
    {                                                     \
        TAVRO_ASSERT(in_node);                            \
        ReplaceFactory(nullptr);                          \
        SETHROW_INVALID_OPR_IN(#Operation, SOURCE);       \
    }
// These visits also empty m_factory before they throw. The macro turns the method name into text,
// so a grant statement reports VisitGrant as the refused operation.
ET_REFUSED_STATEMENT_VISIT(AEAlterTable, VisitAlterTable)
ET_REFUSED_STATEMENT_VISIT(AECreateView, VisitCreateView)
ET_REFUSED_STATEMENT_VISIT(AEDropView, VisitDropView)
ET_REFUSED_STATEMENT_VISIT(AEGrant, VisitGrant)
ET_REFUSED_STATEMENT_VISIT(AERevoke, VisitRevoke)
ET_REFUSED_STATEMENT_VISIT(AESetCatalog, VisitSetCatalog)
ET_REFUSED_STATEMENT_VISIT(AESetSchema, VisitSetSchema)
#undef ET_REFUSED_STATEMENT_VISIT

Support::AutoPtr<ETResultFactory> ETResultFactoryHelper::TakeFactory()
{
    // Ownership passes to the caller, and the factory can then outlive the helper.
    return std::move(m_factory);
}

} // namespace SQLEngine
} // namespace Tavro
