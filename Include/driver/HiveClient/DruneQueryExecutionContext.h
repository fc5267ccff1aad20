#pragma once

#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "driver/HiveClient/DruneResultSetCurrentRowContext.h"
#include "driver/HiveClient/DruneResultSetSchema.h"
#include "driver/HiveClient/IDruneDataRetriever.h"

#include <atomic>
#include <string>

namespace Tavro {
namespace Drune {

class DruneHS2AutoQueryExecutionContext;
class DruneStatement;

// The cancel flag of callers that cannot cancel: always false.
extern const std::atomic<bool> WILL_NOT_CANCEL;

// The record of one execution of one statement text, shared by the backend
// client, the query executor and the result set while the statement runs and
// its rows are read. The protocol's contexts derive from it and add their
// server messages. It owns the retrievers, the current-row context, the copy
// of the untranslated query and, when its creator gave none, the schema
// record; the statement, a given schema and the cancel flag stay the
// caller's. No lock: the cancel flag, which another thread sets, is atomic.
class DruneQueryExecutionContext
{
public:
    // in_statement, in_schema and in_untranslatedQuery may be null; the
    // cancel flag must outlive the context.
    DruneQueryExecutionContext(const DruneStatement* in_statement, const std::atomic<bool>& in_cancelFlag,
                               bool in_isExecuteOnly, _DruneResultSetSchema* in_schema,
                               const std::string* in_untranslatedQuery);

    virtual ~DruneQueryExecutionContext();

    DruneQueryExecutionContext(const DruneQueryExecutionContext&) = delete;
    DruneQueryExecutionContext& operator=(const DruneQueryExecutionContext&) = delete;

    // The statement text the context executes.
    virtual const std::string& GetStatement() const = 0;

    // The context as the HiveServer2 client's own kind, or null. The client
    // asks at most of its calls: cheaper than a dynamic_cast.
    virtual DruneHS2AutoQueryExecutionContext* AsHS2AutoContext() { return nullptr; }
    virtual const DruneHS2AutoQueryExecutionContext* AsHS2AutoContext() const { return nullptr; }

    // One value retriever per result column; a non-empty list means they
    // exist and are not made again.
    Support::AutoVector<IDruneDataRetriever> m_dataRetrievers;

    // The position of the current row; made after execution.
    Support::AutoPtr<DruneResultSetCurrentRowContext> m_currentRowContext;

    // The statement text before the driver translated it, or null.
    Support::AutoPtr<std::string> m_untranslatedQuery;

    // The schema in use: the caller's, or m_ownedResultSetSchema.
    _DruneResultSetSchema* m_resultSetSchema;

    // The statement ran successfully; cleared with m_hasFetchedRows to run
    // it again.
    bool m_hasExecuted;

    // A fetch returned rows: a connection failure from then on is reported
    // instead of being healed by running the statement again.
    bool m_hasFetchedRows;

    // Run for its effect only: no schema is read and no retrievers are made.
    bool m_isExecuteOnly;

    // Read before and between server calls; true asks the client to cancel
    // the server operation. Not owned.
    const std::atomic<bool>* m_cancelFlag;

    // The statement reads the server's system environment table.
    bool m_isSysEnvTableQuery;

    // The context of a "LIMIT 0" probe for a prepared statement's columns.
    bool m_isLimitZeroQuery;

    // Its rows are read by the client's FetchNext alone, which takes a first
    // page asked for with the result's columns: the client may ask for both
    // at the execution.
    bool m_isReadByFetchNext = false;

    // Run once per parameter set: never described through a "LIMIT 0" probe.
    bool m_skipLimitZeroQuery;

    // The server may have more rows (from each fetch reply).
    bool m_hasMoreRows;

    // The ODBC statement of the execution; null for the driver's internal
    // statements. Not owned.
    const DruneStatement* m_statement;

    // The server's refusal of the generated text when the text as written
    // ran after it and failed too; null otherwise.
    Support::AutoPtr<Support::ErrorException> m_generatedTextRefusal;

    // For a text as written: the SQL engine's reason for not translating it;
    // null when it was not refused.
    Support::AutoPtr<Support::ErrorException> m_engineRefusal;

    // The schema record made when the caller gave none.
    Support::AutoPtr<_DruneResultSetSchema> m_ownedResultSetSchema;
};

} // namespace Drune
} // namespace Tavro
