// The result list of a completed execution as the statement walks it with
// SQLMoreResults. The leading results that report zero rows are presented one
// by one from a cache, before the first result that carries data; behind them
// the data store's own list is walked with the application's current output
// buffers and status array attached while it moves.
#pragma once

#include "DSI/DSIRowCountResult.h"
#include "DSI/ExecutedSQLInfo.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResults.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace Tavro {
namespace Support {
class IWarningListener;
} // namespace Support

namespace ODBC {

class ExecutionContext;
class ExecutionContextFactory;
class OutputParamSetIter;
class ParameterSetStatusSet;
class Statement;

/// After the data store's Execute: decides the code of the execution (from
/// the data store's judgement or the statuses of the parameter sets, the
/// application's ODBC version and the connection's behaviour bits), writes
/// the processed count now or once the results are consumed, and builds the
/// results unless the code is SQL_ERROR. The output iterator leaves the APD.
int16_t FinishExecution(ExecutionContextFactory& in_factory, ExecutionContext& in_context,
                        Support::AutoPtr<DSI::IResults>& out_results);

/// Walks the data store's result list; output values and statuses of each
/// move reach the application's buffers as they are bound at that moment.
class IQueryExecutorResultsToIResults : public DSI::IResults
{
public:
    /// in_current: the result the list stands on (may be null). The
    /// processed count goes to *out_paramsProcessed once the list runs out.
    IQueryExecutorResultsToIResults(Support::AutoPtr<DSI::IQueryExecutor::Results> in_results,
                                    Support::IWarningListener& in_listener, ParameterSetStatusSet& in_statusSet,
                                    OutputParamSetIter& in_outputs, Statement& in_statement, DSI::IResult* in_current,
                                    uint64_t* out_paramsProcessed);
    ~IQueryExecutorResultsToIResults() override;

    DSI::IResult* GetCurrentResult() override { return m_current; }
    bool GetSourceParameterSet(uint64_t& out_index) const override;
    /// The list's count when it tells one, else 1.
    uint16_t GetResultsCount() override;
    bool Next() override;
    /// Raises: the list cannot start again.
    void Reset() override;

private:
    /// The list's next result becomes current, with the application's output
    /// buffers and status array attached while it moves.
    void MoveList();

    Support::AutoPtr<DSI::IQueryExecutor::Results> m_results;
    Support::IWarningListener& m_listener;
    ParameterSetStatusSet& m_statusSet;
    OutputParamSetIter& m_outputs;
    Statement& m_statement;
    DSI::IResult* m_current;
    uint64_t* m_paramsProcessed;
};

/// What m_results of the query executor holds after an execution. While
/// cached zero counts remain it is itself the current result: a row count
/// of 0 that names the statement that produced it.
class ExecutionResults : public DSI::IResults, public DSI::DSISimpleRowCountResult
{
public:
    /// The execution's factory writes the processed count.
    explicit ExecutionResults(ExecutionContextFactory& in_factory);
    ~ExecutionResults() override;

    DSI::IResult* GetCurrentResult() override;
    bool GetSourceParameterSet(uint64_t& out_index) const override;
    uint16_t GetResultsCount() override;
    bool Next() override;
    /// Raises: the results cannot start again.
    void Reset() override;

    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override { return m_executedSQLInfo; }

    /// Whether the data store's list still has a result.
    enum ResultsState
    {
        RESULTS_STATE_UNSET = 0,
        RESULTS_STATE_NO_MORE = 1,
        RESULTS_STATE_HAS_CURRENT = 2
    };

    /// One more leading zero count, in the order the list gave them.
    void CacheRowCount(const DSI::ExecutedSQLInfo& in_info);
    bool HasCachedRowCounts() const { return !m_cachedRowCounts.empty(); }
    /// Whether there are cached counts and every one is of a definition
    /// (CREATE, DROP, ALTER, GRANT, REVOKE): a definition changes no row
    /// and succeeds; SQL_NO_DATA says that a data change touched none.
    bool AreCachedRowCountsAllDefinitions() const;

    /// After the collection: the list's walker, made in place with the
    /// given arguments, takes over the list, and the first cached count (if
    /// any) becomes current.
    void Complete(Support::AutoPtr<DSI::IQueryExecutor::Results> in_list, Support::IWarningListener& in_listener,
                  ParameterSetStatusSet& in_statusSet, OutputParamSetIter& in_outputs, Statement& in_statement,
                  DSI::IResult* in_current, ResultsState in_state);

    /// The processed count is written once all results are consumed.
    void DeferParamsProcessed() { m_isParamsProcessedDeferred = true; }
    bool IsParamsProcessedDeferred() const { return m_isParamsProcessedDeferred; }
    void ClearParamsProcessedDeferred() { m_isParamsProcessedDeferred = false; }

private:
    void SetInfoFromBack();

    ExecutionContextFactory& m_factory;
    std::set<Support::tavro_wstring> m_strings;
    // The next entry to present is at the back once the collection is done.
    std::vector<std::pair<const Support::tavro_wstring*, int16_t>> m_cachedRowCounts;
    DSI::ExecutedSQLInfo m_executedSQLInfo;
    // Held in place: the walker lives exactly as long as these results.
    std::optional<IQueryExecutorResultsToIResults> m_inner;
    uint64_t m_paramsProcessed;
    ResultsState m_resultsState;
    bool m_isParamsProcessedDeferred;
};

} // namespace ODBC
} // namespace Tavro
