/*
 * Picks the factory that will build the results of a statement and holds what such factories
 * share. Create reads two connection options, sends a helper visitor to the statement and hands
 * the factory it made to the caller. An Execution registers itself with its factory for its own
 * lifetime, so a factory serves one execution at a time. The other methods prepare parameters and
 * columns and log the executable tree on request.
 */
#include "SQLEngine/ETree/Results/ETResultFactory.h"

#include "DSI/IColumns.h"
#include "DSI/IResults.h"
#include "ETResultFactoryHelper.h"
#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/ETree/ETTreeLog.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Results/ETResultFactory";

// ODBC's SQL_PARC_NO_BATCH and SQL_PAS_NO_BATCH: one row count, one result
// set for a whole parameter array.
constexpr uint32_t NO_BATCH = 2;
// The data-access interface for which the parameter-array options do not
// hold.
constexpr int32_t OPTIONS_IGNORED_API = 1;

// A property that is not set gives false, just as a value other than 2 does.
bool IsNoBatch(DSIExtDataEngineContext& in_context, DSI::DSIConnPropertyKey in_key)
{
    const Support::AttributeData* value = in_context.GetProperty(in_key);
    return (nullptr != value) && (NO_BATCH == value->GetUInt32Value());
}

// The table a query reads directly, or null.
AETable* TableUnderQuery(AEStatement& in_statement)
{
    if (AE_NT_STMT_QUERY != in_statement.GetNodeType())
    {
        return nullptr;
    }
    // Child 0 is the operand looked at. The cast is made only after the node type is checked; when
    // something other than a table stands there, the answer is null.
    AENode* operand = in_statement.GetChild(0);
    return ((nullptr != operand) && (AE_NT_RX_TABLE == operand->GetNodeType())) ? static_cast<AETable*>(operand)
                                                                                : nullptr;
}

} // namespace

ETResultFactory::Execution::Execution(ETResultFactory& in_factory, uint64_t in_numParamSets)
    : m_factory(in_factory), m_numParamSets(in_numParamSets)
{
    // Refuses a second Execution while one is registered. The throw comes before the assignment
    // below, and a constructor that throws gets no destructor call, so the first execution stays
    // registered.
    if (nullptr != m_factory.m_currentExecution)
    {
        SETHROW_INVALID_OPR_IN("Execution", SOURCE);
    }
    m_factory.m_currentExecution = this;
}

ETResultFactory::Execution::~Execution()
{
    // Makes the factory free for the next Execution, also when this one ends through an exception.
    m_factory.m_currentExecution = nullptr;
}

Support::AutoPtr<ETResultFactory> ETResultFactory::Create(AEStatement& in_statement,
                                                          DSIExtExecutorContext& in_executorContext)
{
    DSIExtDataEngineContext& context = *in_executorContext.GetDataEngineContext();
    // For the interface with value 1 both options reach the helper as false, and the short circuit
    // below leaves the properties unread.
    const bool optionsHold = (OPTIONS_IGNORED_API != context.GetDataAccessApi());
    ETResultFactoryHelper helper(in_executorContext,
                                 optionsHold && IsNoBatch(context, DSI::DSI_CONN_PARAM_ARRAY_ROW_COUNTS),
                                 optionsHold && IsNoBatch(context, DSI::DSI_CONN_PARAM_ARRAY_SELECTS));
    // The node kind selects the visit method. Statements the helper refuses throw from here, so
    // the caller gets no factory for them.
    in_statement.AcceptVisitor(helper);
    Support::AutoPtr<ETResultFactory> factory = helper.TakeFactory();
    // A visit that returns without a factory is an internal logic error; the caller is not handed
    // an empty pointer.
    if (factory.IsNull())
    {
        SETHROW_LOGIC_ERROR_IN(SOURCE);
    }
    return factory;
}

ETResultFactory::ETResultFactory(DSIExtExecutorContext& in_executorContext, bool in_cumulativeRowCounts,
                                 bool in_oneResultForAllParamSets)
    : m_executorContext(in_executorContext),
      m_numParamSets(0),
      m_cumulativeRowCounts(in_cumulativeRowCounts),
      m_oneResultForAllParamSets(in_oneResultForAllParamSets),
      m_executedBefore(false),
      m_currentExecution(nullptr)
{
}

ETResultFactory::~ETResultFactory() = default;

Support::AutoPtr<DSI::IColumns> ETResultFactory::GetMetadataForPrepare()
{
    return Support::AutoPtr<DSI::IColumns>();
}

ETResultFactory* ETResultFactory::GetAsCompoundFactory()
{
    return nullptr;
}

bool ETResultFactory::HasParameters() const
{
    return !m_executorContext.GetDataEngineContext()->GetNonDefaultParameters().empty();
}

bool ETResultFactory::IsDirectExecute() const
{
    return m_executorContext.GetDataEngineContext()->GetDataEngine()->IsDirectExecute();
}

void ETResultFactory::SetParameterVariabilty(const std::vector<AEParameter*>& in_parameters, bool in_varies)
{
    for (AEParameter* parameter : in_parameters)
    {
        TAVRO_ASSERT(parameter);
        parameter->SetValueVariesDuringExecution(in_varies);
    }
}

void ETResultFactory::SetDataNeededAll(AEStatement* in_statement)
{
    TAVRO_ASSERT(in_statement);
    for (AENamedRelationalExpr* relation : in_statement->GetReferencedNamedRelations())
    {
        for (AEColumn* column : relation->GetReferencedColumns())
        {
            // The mark goes to the relation the column itself reports, not to the loop's relation
            // by assumption.
            column->GetNamedRelationalExpr()->SetDataNeeded(column->GetColumnNum(), true);
        }
    }
    // A query straight over a table reads the table's whole rows.
    if (AETable* table = TableUnderQuery(*in_statement))
    {
        // A table of three columns gets 0, 1 and 2 marked, whether or not the query refers to
        // them.
        for (uint16_t column = 0; column < table->GetColumnCount(); ++column)
        {
            table->SetDataNeeded(column, true);
        }
    }
}

void ETResultFactory::LogETree(ETNode* in_root) const
{
    TAVRO_ASSERT(in_root);
    const Support::AttributeData* logSwitch =
        m_executorContext.GetDataEngineContext()->GetProperty(DSIEXT_ENGINE_LOG_EXECUTION_TREE);
    TAVRO_ASSERT(logSwitch);
    // Leaves before the log object is constructed unless the setting equals Y, so an ordinary
    // execution does no logging work.
    if (Support::tavro_wstring(L"Y") != *logSwitch->GetWStringValue())
    {
        return;
    }
    ETTreeLog log(Support::tavro_wstring(L"ETree.log"));
    log.LogTrace("Tavro::SQLEngine", "ETResult", "LogETree", "%s",
                 "ETree ==========================================================");
    log.DumpToLog(in_root);
}

} // namespace SQLEngine
} // namespace Tavro
