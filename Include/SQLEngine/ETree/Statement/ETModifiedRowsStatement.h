#pragma once

#include "DSI/IResult.h"
#include "SQLEngine/ETree/Statement/ETParamSetExecution.h"
#include "SQLEngine/ETree/Statement/ETStatement.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// The base of the data changes that hand back chosen columns of the rows
// they changed, run once per parameter set between BeginExecution and
// EndExecution. Coalesced, all sets of an execution give one result, handed
// over by EndExecution; otherwise every set gives its own. A failed set ends
// the execution and begins a fresh one for the sets that remain.
class ETModifiedRowsStatement : public ETStatement
{
public:
    ~ETModifiedRowsStatement() override;

    ETModifiedRowsStatement* GetAsModifiedRowsStatement() override { return this; }

    // The table columns whose values the results carry.
    virtual const std::vector<uint16_t>& GetReturnedColumns() const = 0;

    // Zero sets raise the invalid-argument error. An execution never ended
    // is ended first and its result dropped.
    void BeginExecution(uint64_t in_numParamSets);
    // Outside an execution, or with no set left, the invalid-operation
    // error ("ExecuteCurrentParamSet"). The set's result when not coalesced.
    // A set that fails is consumed and its own error passed on; when
    // beginning again for the remaining sets fails too, that error is kept
    // and raised for the next set.
    Support::AutoPtr<DSI::IResult> ExecuteCurrentParamSet();
    // Ends an execution under way: the execution's result when coalesced.
    Support::AutoPtr<DSI::IResult> EndExecution();

    bool IsCoalescingParameterSets() const { return m_coalesceParameterSets; }
    bool IsExecuting() const { return m_execution.IsExecuting(); }
    uint64_t GetRemainingParamSets() const { return m_execution.GetRemainingParamSets(); }

protected:
    explicit ETModifiedRowsStatement(bool in_coalesceParameterSets);

    virtual void DoBeginExecution(uint64_t in_numParamSets) = 0;
    virtual Support::AutoPtr<DSI::IResult> DoExecuteCurrentParamSet() = 0;
    virtual Support::AutoPtr<DSI::IResult> DoEndExecution() = 0;

private:
    // The set is consumed; the statement is begun again when sets remain.
    void RecoverFromFailedSet();

    const bool m_coalesceParameterSets;
    ETParamSetExecution m_execution;
};

} // namespace SQLEngine
} // namespace Tavro
