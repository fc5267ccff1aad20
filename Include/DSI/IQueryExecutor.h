#pragma once

#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class IWarningListener;
} // namespace Support

namespace DSI {

class IColumns;
class IParameterManager;
class IParameterModifier;
class IParameterSetIter;
class IParameterSetStatusSet;
class IParameterSource;
class IResult;
class IResults;

// Runs one prepared statement with its parameter sets and hands out the
// results.
class IQueryExecutor
{
public:
    // How the ODBC layer judges an execution handed out by GetResults(Result&).
    // Executors that judge it themselves override that operation and answer
    // with 1 or 2.
    enum Result : int32_t
    {
        RESULT_FROM_PARAMETER_STATUSES = 0
    };

    // Walks the results of an execution.
    class Results
    {
    public:
        virtual ~Results();

        virtual bool GetResultsCount(uint64_t& out_count) = 0;
        virtual bool GetSourceParameterSet(uint64_t& out_index) const = 0;
        // The first call yields the first result; null when none is left.
        // The result stays owned by the results.
        virtual IResult* Next(Support::IWarningListener& in_warningListener, IParameterSetIter& in_outputSets,
                              IParameterSetStatusSet& in_statusSet) = 0;
    };

    virtual ~IQueryExecutor();

    virtual void CancelExecute() = 0;
    virtual void ClearCancel() = 0;
    // Default: the columns of the current result when it is a result set,
    // else null. Stays owned by the executor.
    virtual IColumns* GetPrepareMetadata();
    virtual void PopulateParameters(IParameterManager* in_parameterManager) = 0;
    // Default: does nothing.
    virtual void UpdateParameters(IParameterModifier& in_parameterModifier);
    virtual void PushParamData(uint64_t in_parameterSet, IParameterSource* in_source) = 0;
    virtual void FinalizePushedParamData() = 0;
    virtual void Execute(Support::IWarningListener* in_warningListener, IParameterSetIter* in_inputSets,
                         IParameterSetIter* in_outputSets, IParameterSetStatusSet* in_statusSet) = 0;
    // Stays owned by the executor.
    virtual IResults* GetResults() = 0;
    // Default: RESULT_FROM_PARAMETER_STATUSES and a walker over GetResults()
    // that leaves the results to the executor.
    virtual Support::AutoPtr<Results> GetResults(Result& out_result);
    virtual uint16_t GetNumParams() = 0;
    // 0: all parameter data is there before Execute; 1: it is pushed with
    // PushParamData while the executor runs. Default 0.
    virtual int32_t GetPushedParamMode();
    // Default: raises InvalidOperation; executors with pushed data override it.
    virtual bool GetNextPushedParamRequested(uint64_t& out_parameterSet, uint16_t& out_parameter);
    // Default: does nothing.
    virtual void Reset();

    // A walker that owns the results, for executors that hand out results of
    // their own making.
    static Support::AutoPtr<Results> WrapIResults(Support::AutoPtr<IResults> in_results);
};

} // namespace DSI
} // namespace Tavro
