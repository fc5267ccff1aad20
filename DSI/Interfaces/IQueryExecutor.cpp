#include "DSI/IQueryExecutor.h"

#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Tools/trace.h"

namespace Tavro {
namespace DSI {

using Support::AutoPtr;

namespace {

// Walks an IResults for callers that ask for results one by one; owns them
// only when told to.
class ResultsWrapper : public IQueryExecutor::Results
{
public:
    ResultsWrapper(IResults* in_results, bool in_ownsResults)
        : m_results(in_results), m_ownsResults(in_ownsResults), m_isStarted(false)
    {
    }

    ~ResultsWrapper() override
    {
        if (m_ownsResults)
        {
            delete m_results;
        }
    }

    ResultsWrapper(const ResultsWrapper&) = delete;
    ResultsWrapper& operator=(const ResultsWrapper&) = delete;

    bool GetResultsCount(uint64_t& out_count) override
    {
        if (!m_results)
        {
            return false;
        }
        out_count = m_results->GetResultsCount();
        return true;
    }

    bool GetSourceParameterSet(uint64_t& out_index) const override
    {
        return m_results && m_results->GetSourceParameterSet(out_index);
    }

    IResult* Next(Support::IWarningListener&, IParameterSetIter&, IParameterSetStatusSet&) override
    {
        if (!m_results)
        {
            return nullptr;
        }
        // The wrapped results already stand on their first result.
        if (!m_isStarted)
        {
            m_isStarted = true;
            return m_results->GetCurrentResult();
        }
        if (!m_results->Next())
        {
            return nullptr;
        }
        return m_results->GetCurrentResult();
    }

private:
    IResults* m_results;
    bool m_ownsResults;
    bool m_isStarted;
};

} // namespace

IQueryExecutor::Results::~Results() = default;

IQueryExecutor::~IQueryExecutor() = default;

IColumns* IQueryExecutor::GetPrepareMetadata()
{
    IResults* results = GetResults();
    if (!results)
    {
        TAVRO_TRACE(1, "GetResults() returned NULL!");
        return nullptr;
    }
    IResult* result = results->GetCurrentResult();
    if (!result)
    {
        TAVRO_TRACE(1, "GetResults()->GetCurrentResult() returned NULL!");
        return nullptr;
    }
    if (RESULT_SET == result->GetResultType())
    {
        return result->GetSelectColumns();
    }
    return nullptr;
}

void IQueryExecutor::UpdateParameters(IParameterModifier&) {}

AutoPtr<IQueryExecutor::Results> IQueryExecutor::GetResults(Result& out_result)
{
    out_result = RESULT_FROM_PARAMETER_STATUSES;
    return AutoPtr<Results>(new ResultsWrapper(GetResults(), false));
}

int32_t IQueryExecutor::GetPushedParamMode()
{
    return 0;
}

bool IQueryExecutor::GetNextPushedParamRequested(uint64_t&, uint16_t&)
{
    TAVROTHROW_INVALID_OPR(Support::tavro_wstring(L"GetNextPushedParamRequested"));
}

void IQueryExecutor::Reset() {}

AutoPtr<IQueryExecutor::Results> IQueryExecutor::WrapIResults(AutoPtr<IResults> in_results)
{
    AutoPtr<Results> wrapper(new ResultsWrapper(in_results.Get(), true));
    in_results.Detach();
    return wrapper;
}

} // namespace DSI
} // namespace Tavro
