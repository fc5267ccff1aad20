#pragma once

#include "DSI/DSIResults.h"
#include "DSI/IResult.h"
#include "SQLEngine/ETree/Results/ETETreeReusingResultFactory.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEModifiedRows;
class DSIExtResultSet;
class ETModifiedRowsResultFactory;
class ETModifiedRowsStatement;

template <>
struct ETETreeReusingTraits<ETModifiedRowsResultFactory>
{
    using AEStatementType = AEModifiedRows;
    using ETStatementType = ETModifiedRowsStatement;
    static ETModifiedRowsStatement* Take(ETStatement& in_statement);
};

// The result sets of the rows a DML statement modified, one per parameter
// set or one for the array. Holds the target table while they are read.
class ETModifiedRowsResult : public DSI::DSIResults
{
public:
    // A null table is an internal assertion.
    explicit ETModifiedRowsResult(Support::SharedPtr<DSIExtResultSet> in_table);
    ~ETModifiedRowsResult() override;

private:
    Support::SharedPtr<DSIExtResultSet> m_table;
};

// The result factory of DML that returns the rows it modified: every set
// runs on one reused tree; the results are the modified rows of each
// successful set, or of the whole array when the connection asks for one
// result.
class ETModifiedRowsResultFactory : public ETETreeReusingResultFactory<ETModifiedRowsResultFactory>
{
public:
    using Base = ETETreeReusingResultFactory<ETModifiedRowsResultFactory>;

    // The statement stays the executor's.
    ETModifiedRowsResultFactory(AEModifiedRows& in_statement, DSIExtExecutorContext& in_executorContext,
                                bool in_cumulativeRowCounts, bool in_oneResultForAllParamSets);
    ~ETModifiedRowsResultFactory() override;

    // The returned columns of the target table, in the statement's order.
    Support::AutoPtr<DSI::IColumns> GetMetadataForPrepare() override;
    // A null execution is an internal assertion.
    Support::AutoPtr<DSI::IResults> GetResults(Support::AutoPtr<ETResultFactory::Execution> in_execution,
                                               DSI::IParameterSetStatusSet& in_statuses) override;

protected:
    Support::AutoPtr<ETResultFactory::Execution> DoExecute(uint64_t in_numParamSets,
                                                           DSIExtExecutionContext& in_executionContext) override;
    void DoEndExecution(Base::Execution& io_execution) override;

private:
    class Execution : public Base::Execution
    {
    public:
        // One slot per set, or one for the array.
        Execution(ETModifiedRowsResultFactory& in_factory, uint64_t in_numParamSets,
                  DSIExtExecutionContext& in_executionContext);
        ~Execution() override;

        std::vector<Support::AutoPtr<DSI::IResult>>& GetResultSlots() { return m_resultVector; }

    protected:
        void DoBeginExecution() override;
        void DoExecuteCurrentParameterSet(uint64_t in_paramSet) override;

    private:
        ETModifiedRowsResultFactory& m_modifiedRowsFactory;
        std::vector<Support::AutoPtr<DSI::IResult>> m_resultVector;
    };
};

} // namespace SQLEngine
} // namespace Tavro
