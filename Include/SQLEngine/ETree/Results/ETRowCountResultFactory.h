#pragma once

#include "SQLEngine/ETree/Results/ETETreeReusingResultFactory.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class AERowCountStatement;
class ETRowCountResult;
class ETRowCountResultFactory;
class ETRowCountStatement;

template <>
struct ETETreeReusingTraits<ETRowCountResultFactory>
{
    using AEStatementType = AERowCountStatement;
    using ETStatementType = ETRowCountStatement;
    static ETRowCountStatement* Take(ETStatement& in_statement);
};

// The result factory of the statements that answer a row count (INSERT,
// UPDATE, DELETE, upsert, MERGE, and CREATE and DROP of tables and
// indexes): every set runs on one reused tree and records its count, which
// the ODBC layer reads per set or as one total.
class ETRowCountResultFactory : public ETETreeReusingResultFactory<ETRowCountResultFactory>
{
public:
    using Base = ETETreeReusingResultFactory<ETRowCountResultFactory>;

    // The statement stays the executor's.
    ETRowCountResultFactory(AERowCountStatement& in_statement, DSIExtExecutorContext& in_executorContext,
                            bool in_cumulativeRowCounts, bool in_oneResultForAllParamSets);
    ~ETRowCountResultFactory() override;

    // Ends the execution; the counts of the sets that failed (status 4) are
    // dropped. A null execution is an internal assertion.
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
        Execution(ETRowCountResultFactory& in_factory, uint64_t in_numParamSets,
                  DSIExtExecutionContext& in_executionContext);
        ~Execution() override;

        ETRowCountResult& GetResults() const { return *m_results; }
        Support::AutoPtr<ETRowCountResult> TakeResults();

    protected:
        void DoBeginExecution() override;
        void DoExecuteCurrentParameterSet(uint64_t in_paramSet) override;

    private:
        ETRowCountResultFactory& m_rowCountFactory;
        Support::AutoPtr<ETRowCountResult> m_results;
    };
};

} // namespace SQLEngine
} // namespace Tavro
