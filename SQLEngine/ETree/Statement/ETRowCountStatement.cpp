/*
 * Drives statements whose execution methods return no result object. The order is begin, execute
 * once per announced set, then end; derived classes do the work in the Do methods.
 */
#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Statement/ETRowCountStatement";

} // namespace

ETRowCountStatement::ETRowCountStatement() = default;

ETRowCountStatement::~ETRowCountStatement() = default;

void ETRowCountStatement::BeginExecution(uint64_t in_numParamSets)
{
    m_execution.Announce(in_numParamSets, SOURCE);
    // Ends an execution left open; without one this does nothing.
    EndExecution();
    DoBeginExecution(in_numParamSets);
    m_execution.SetExecuting(true);
}

void ETRowCountStatement::ExecuteCurrentParamSet()
{
    m_execution.CheckCanExecute([&] { RecoverFromFailedSet(); }, SOURCE);
    try
    {
        DoExecuteCurrentParamSet();
    }
    catch (...)
    {
        RecoverFromFailedSet();
        throw;
    }
    // Reached only after success; a failed set leaves through the handler above.
    m_execution.ConsumeSet();
}

void ETRowCountStatement::EndExecution()
{
    if (IsExecuting())
    {
        m_execution.SetExecuting(false);
        DoEndExecution();
    }
}

void ETRowCountStatement::RecoverFromFailedSet()
{
    // Recovery ends the execution and begins it again for the remaining sets.
    m_execution.RecoverFromFailedSet([&] { EndExecution(); },
                                     [&](uint64_t in_remaining) { BeginExecution(in_remaining); });
}

} // namespace SQLEngine
} // namespace Tavro
