#pragma once

#include "SQLEngine/ETree/Results/ETResultFactory.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEQuery;
class ETMaterializer;
class ETQuery;
class ETQueryResult;

// The result factory of a SELECT: every parameter set passes its values into
// the algebraic query, which is optimized and materialized anew, and the
// execution tree is read through a result set. The bindings are validated
// and the parameters re-typed before the first execution and in every
// execution whose bindings changed. The factory keeps only the newest tree.
class ETResultSetFactory : public ETResultFactory
{
public:
    // The query stays the executor's.
    ETResultSetFactory(AEQuery& in_query, DSIExtExecutorContext& in_executorContext, bool in_cumulativeRowCounts,
                       bool in_oneResultForAllParamSets);
    ~ETResultSetFactory() override;

    // The query's result columns; nothing is executed.
    Support::AutoPtr<DSI::IColumns> GetMetadataForPrepare() override;
    // Before any tree, the invalid-operation error ("GetETreeLog").
    Support::tavro_wstring GetETreeLog() override;
    // Zero sets raise the invalid-argument error.
    Support::AutoPtr<ETResultFactory::Execution> Execute(uint64_t in_numParamSets, bool in_haveBindingsChanged,
                                                         DSIExtExecutionContext& in_executionContext) override;
    // The query result of the execution; a null execution raises the
    // invalid-operation error ("GetResults").
    Support::AutoPtr<DSI::IResults> GetResults(Support::AutoPtr<ETResultFactory::Execution> in_execution,
                                               DSI::IParameterSetStatusSet& in_statuses) override;

    const Support::SharedPtr<ETQuery>& GetCurrentTree() const { return m_currentTree; }

private:
    // One execution: its materializer and the result sets it collects.
    class Execution : public ETResultFactory::Execution
    {
    public:
        Execution(ETResultSetFactory& in_factory, uint64_t in_numParamSets, bool in_haveBindingsChanged);
        ~Execution() override;

        void ExecuteCurrentParameterSet(uint64_t in_paramSet, const std::vector<DSI::IParameterSource*>& in_inputs,
                                        const std::vector<DSI::IParameterSource*>& in_outputs,
                                        PushedParamDataMap* in_pushedData) override;

        Support::AutoPtr<ETQueryResult> TakeQueryResult();

    private:
        ETResultSetFactory& m_resultSetFactory;
        Support::AutoPtr<ETMaterializer> m_materializer;
        Support::AutoPtr<ETQueryResult> m_queryResult;
        const bool m_haveBindingsChanged;
    };

    // The query to materialize for this set: the factory's own after a
    // reset, or a clone (returned in io_clone, which owns it).
    AEQuery* ChooseQuery(Support::AutoPtr<AEQuery>& io_clone, uint64_t in_numParamSets);
    void Materialize(AEQuery& io_query, ETMaterializer& in_materializer);

    AEQuery& m_query;
    Support::SharedPtr<ETQuery> m_currentTree;
};

} // namespace SQLEngine
} // namespace Tavro
