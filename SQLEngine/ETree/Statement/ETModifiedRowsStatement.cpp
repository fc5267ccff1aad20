/*
 * Drives statements that return a result for their modified rows. Callers begin with a number of
 * sets, execute each and then end; the derived class does the work through the Do methods.
 * Coalesced statements give their one result at the end, others one per set.
 */
#include "SQLEngine/ETree/Statement/ETModifiedRowsStatement.h"

#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/ETModifiedRowsStatement";

} // namespace

ETModifiedRowsStatement::ETModifiedRowsStatement(bool in_coalesceParameterSets)
    : m_coalesceParameterSets(in_coalesceParameterSets)
{
}

ETModifiedRowsStatement::~ETModifiedRowsStatement() = default;

void ETModifiedRowsStatement::BeginExecution(uint64_t in_numParamSets)
{
    m_execution.Announce(in_numParamSets, SOURCE);
    // An execution still open is ended first and its result discarded.
    Support::AutoPtr<DSI::IResult> dropped = EndExecution();
    DoBeginExecution(in_numParamSets);
    m_execution.SetExecuting(true);
}

Support::AutoPtr<DSI::IResult> ETModifiedRowsStatement::ExecuteCurrentParamSet()
{
    m_execution.CheckCanExecute([&] { RecoverFromFailedSet(); }, SOURCE);
    Support::AutoPtr<DSI::IResult> result;
    try
    {
        result = DoExecuteCurrentParamSet();
    }
    catch (...)
    {
        // Recovery runs before the error goes on, so the sets that remain can still be executed.
        RecoverFromFailedSet();
        throw;
    }
    TAVRO_ASSERT(result.IsNull() == m_coalesceParameterSets);
    m_execution.ConsumeSet();
    return result;
}

Support::AutoPtr<DSI::IResult> ETModifiedRowsStatement::EndExecution()
{
    if (!IsExecuting())
    {
        return Support::AutoPtr<DSI::IResult>();
    }
    // Cleared before the derived class ends, so a throw there cannot cause a second end.
    m_execution.SetExecuting(false);
    Support::AutoPtr<DSI::IResult> result = DoEndExecution();
    TAVRO_ASSERT(result.IsNull() != m_coalesceParameterSets);
    return result;
}

void ETModifiedRowsStatement::RecoverFromFailedSet()
{
    m_execution.RecoverFromFailedSet([&] { Support::AutoPtr<DSI::IResult> dropped = EndExecution(); },
                                     [&](uint64_t in_remaining) { BeginExecution(in_remaining); });
}

} // namespace SQLEngine
} // namespace Tavro
