#pragma once

#include "SQLEngine/ETree/Results/ETResultFactory.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace DSI {
class IResults;
} // namespace DSI

namespace SQLEngine {

class AEProcedureCall;
class ETMaterializer;
class ETProcedureCall;

// The result factory of a call of a driver procedure: every parameter set
// is bound into the prepared call, which is cloned, optimized and
// materialized into a tree of its own, and the procedure runs. A procedure
// answering a row count gives one count per set (or a total); one answering
// a result set gives a result per set, each keeping its own tree alive. The
// bindings are validated and the parameters re-typed before the first
// execution and in every execution whose bindings changed.
class ETProcedureResultFactory : public ETResultFactory
{
public:
    // The call stays the executor's.
    ETProcedureResultFactory(AEProcedureCall& in_statement, DSIExtExecutorContext& in_executorContext,
                             bool in_cumulativeRowCounts, bool in_oneResultForAllParamSets);
    ~ETProcedureResultFactory() override;

    // The procedure's result-set columns when its current result is a result
    // set; otherwise none.
    Support::AutoPtr<DSI::IColumns> GetMetadataForPrepare() override;
    // Before any tree, the invalid-operation error ("GetETreeLog").
    Support::tavro_wstring GetETreeLog() override;
    // Zero sets raise the invalid-argument error.
    Support::AutoPtr<ETResultFactory::Execution> Execute(uint64_t in_numParamSets, bool in_haveBindingsChanged,
                                                         DSIExtExecutionContext& in_executionContext) override;
    // The counts or result sets of the sets that succeeded; a failed set has
    // none and the statuses are not read. A null execution raises the
    // invalid-operation error ("GetResults").
    Support::AutoPtr<DSI::IResults> GetResults(Support::AutoPtr<ETResultFactory::Execution> in_execution,
                                               DSI::IParameterSetStatusSet& in_statuses) override;

    // The tree of the last set run; null before the first.
    const Support::SharedPtr<ETProcedureCall>& GetMaterializedCall() const { return m_materializedCall; }

private:
    // One execution: its materializer and the results it collects, row
    // counts when the procedure answers one.
    class Execution : public ETResultFactory::Execution
    {
    public:
        Execution(ETProcedureResultFactory& in_factory, uint64_t in_numParamSets, bool in_haveBindingsChanged);
        ~Execution() override;

        // A set outside 1 to the execution's count is an internal assertion.
        void ExecuteCurrentParameterSet(uint64_t in_paramSet, const std::vector<DSI::IParameterSource*>& in_inputs,
                                        const std::vector<DSI::IParameterSource*>& in_outputs,
                                        PushedParamDataMap* in_pushedData) override;

        bool IsRowCountMode() const { return m_isRowCountMode; }
        Support::AutoPtr<DSI::IResults> TakeResults();

    private:
        ETProcedureResultFactory& m_procedureFactory;
        Support::AutoPtr<DSI::IResults> m_results;
        Support::AutoPtr<ETMaterializer> m_materializer;
        bool m_isRowCountMode;
        const bool m_haveBindingsChanged;
    };

    // Whether the procedure's current result is a row count.
    bool AnswersRowCount() const;
    // Clones, optimizes and materializes the prepared call; the tree becomes
    // the factory's and its procedure is opened.
    Support::AutoPtr<AEProcedureCall> MaterializeAndOpen(ETMaterializer& in_materializer);

    AEProcedureCall& m_statement;
    // The copy a row-count set's tree was built from: the tree's procedure
    // refers to the copy's parameter types, so it goes only after the tree
    // (declared first, destroyed last).
    Support::AutoPtr<AEProcedureCall> m_rowCountStatement;
    Support::SharedPtr<ETProcedureCall> m_materializedCall;
};

} // namespace SQLEngine
} // namespace Tavro
