#pragma once

#include "SQLEngine/ETree/Statement/ETParamSetExecution.h"
#include "SQLEngine/ETree/Statement/ETStatement.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The base of the statements that change data or define tables, run once
// per parameter set between BeginExecution and EndExecution. A failed set
// ends the execution and begins a fresh one for the sets that remain, so
// one bad set does not spoil the others.
class ETRowCountStatement : public ETStatement
{
public:
    ~ETRowCountStatement() override;

    ETRowCountStatement* GetAsRowCountStatement() override { return this; }

    // True when out_rowCount holds the rows the last parameter set affected.
    virtual bool GetRowCount(uint64_t& out_rowCount) = 0;

    // Zero sets raise the invalid-argument error. An execution never ended
    // is ended first.
    void BeginExecution(uint64_t in_numParamSets);
    // Outside an execution, or with no set left, the invalid-operation
    // error ("ExecuteCurrentParamSet"). A set that fails is consumed and its
    // own error passed on; when beginning again for the remaining sets fails
    // too, that error is kept and raised for the next set.
    void ExecuteCurrentParamSet();
    // Ends an execution under way; otherwise nothing.
    void EndExecution();

    bool IsExecuting() const { return m_execution.IsExecuting(); }
    uint64_t GetRemainingParamSets() const { return m_execution.GetRemainingParamSets(); }

protected:
    ETRowCountStatement();

    virtual void DoBeginExecution(uint64_t in_numParamSets) = 0;
    virtual void DoExecuteCurrentParamSet() = 0;
    virtual void DoEndExecution() = 0;

private:
    // The set is consumed; the statement is begun again when sets remain.
    void RecoverFromFailedSet();

    ETParamSetExecution m_execution;
};

} // namespace SQLEngine
} // namespace Tavro
