#pragma once

#include "driver/Utils/DruneUtils.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace apache {
namespace thrift {
namespace transport {
class TTransportException;
}
} // namespace thrift
} // namespace apache

namespace Tavro {
namespace Support {
class ILogger;
class IWarningListener;
class Variant;
class tavro_wstring;
} // namespace Support

namespace DSI {
class DSIResultSetColumns;
class IColumns;
} // namespace DSI

namespace Drune {

class DruneCatalogMetadataCache;
class DruneHiveCxnPool;
class DruneQueryExecutionContext;
class DruneRowSetBuffer;
class DruneSettings;
class DruneStatement;
class DruneTableDescription;
struct _DruneResultSetSchema;

// The backend client of one statement or connection, through which the data
// engine and the result sets reach the server; one implementation per server
// protocol. It owns only its list of the server's function names; the
// logger, settings, listeners and pool belong to the connection.
class IDruneHiveClient
{
public:
    virtual ~IDruneHiveClient();

    IDruneHiveClient(const IDruneHiveClient&) = delete;
    IDruneHiveClient& operator=(const IDruneHiveClient&) = delete;

    // Cancels the context's server operation over a connection of its own,
    // while the statement's thread may be blocked on the client's.
    virtual void AsyncCancelQuery(DruneQueryExecutionContext& in_context) = 0;

    // Takes the client's server connection when it has none.
    virtual void Connect() = 0;

    // The statement whose catalog calls go through this client: its query
    // time-out bounds them and in_cancelFlag (set by SQLCancel) ends them.
    // A connection's own clients have none.
    virtual void BindStatement(const DruneStatement* in_statement, const std::atomic<bool>* in_cancelFlag)
    {
        (void)in_statement;
        (void)in_cancelFlag;
    }

    // From a cancelling thread: ends the wait for a reply that the client's
    // fetch, status poll or catalog call is in, so that the cancel does not
    // wait for the server. Nothing when no such wait is on.
    virtual void InterruptWait() {}

    // A new context, owned by the caller, for running in_query through this
    // client. in_statement, in_schema and in_untranslatedQuery may be null;
    // the cancel flag must outlive the context.
    virtual DruneQueryExecutionContext*
    CreateQueryExecutionContext(const std::string& in_query, const std::atomic<bool>& in_cancelFlag,
                                bool in_isExecuteOnly, const DruneStatement* in_statement,
                                _DruneResultSetSchema* in_schema, const std::string* in_untranslatedQuery) = 0;

    // Runs the context's statement on the server; nothing when it has run.
    virtual void Execute(DruneQueryExecutionContext& in_context) = 0;

    // The columns the statement reports: from the server's metadata once
    // executed, else from a LIMIT 0 probe, the prepared columns or an
    // execution. Owned by the context's schema record; null when no source
    // gave columns.
    virtual DSI::IColumns* GetResultSetSchema(DruneQueryExecutionContext& io_context) = 0;

    // True when a LIMIT 0 form of the statement gave its owned columns.
    virtual bool GetResultSetSchemaWithLimitZeroQuery(DruneQueryExecutionContext& io_context) = 0;

    // The DBMS name and version text the server reports.
    virtual std::string GetServerName() = 0;
    virtual std::string GetServerVersion() = 0;

    // Opens the transport and, for HiveServer2, the session; connection
    // failures arrive as the driver's connection errors.
    virtual void TestConnection() = 0;

    // Replaces the client's broken server connection with a new one (the
    // flag forces service discovery); the session is kept.
    virtual void Reconnect(apache::thrift::transport::TTransportException& in_cause, bool in_forceDiscovery) = 0;

    // The next page of an executed statement's result into io_buffer. Server,
    // transport and resume failures are recorded in the buffer, never
    // thrown; m_hasRows false marks the end.
    virtual bool FetchNext(DruneRowSetBuffer& io_buffer, DruneQueryExecutionContext& io_context) = 0;

    // True when the execution's reply already holds every row of the
    // result, so that reading it needs no server call and no thread.
    virtual bool IsResultHeldWhole(DruneQueryExecutionContext& in_context)
    {
        (void)in_context;
        return false;
    }

    // Raises the failure the last fetch recorded in the buffer, if any.
    virtual void ThrowOnFetchFailure(DruneRowSetBuffer& in_buffer) = 0;

    // From a statement's prepare for a later execution (SQLPrepare, not the
    // prepare of SQLExecDirect) to that execution: what the prepare told of
    // a session replaced meanwhile is told again at the execution, whose
    // warnings some applications read alone. A new prepare forgets what an
    // earlier one told.
    virtual void BeginPrepare(bool in_isForLaterExecution) { (void)in_isForLaterExecution; }
    virtual void BeginExecution() {}

    // The statement of io_context is being deleted, its results already
    // gone: a client may keep the columns of its result for the next
    // statement of the same columns. Takes nothing by default.
    virtual void KeepResultColumns(DruneQueryExecutionContext& io_context) noexcept { (void)io_context; }

    // The first cell of "SET name", as text; empty when it has no rows.
    virtual std::string GetServerSideProperty(const std::string& in_name) = 0;

    // How the result sets read this client's pages: whether a row must be
    // split before its cells are read (ParseCurrentRow), and whether the
    // pages carry per-column null bitmaps whose cursor follows the row.
    virtual bool IsRowParsingRequired() = 0;
    virtual bool IsNullCellInfosRequired() = 0;

    // Prepares the context's current row of a row-based page for its
    // retrievers.
    virtual void ParseCurrentRow(DruneQueryExecutionContext& io_context) = 0;

#define DRUNE_CLIENT_OPERATION(returnType, name, parameters) virtual returnType name parameters = 0;
#include "driver/HiveClient/DruneHiveClientPendingOperations.def"
#undef DRUNE_CLIENT_OPERATION

protected:
    // in_retrieverWarningListener may be null.
    IDruneHiveClient(Support::ILogger* in_log, DruneSettings* in_settings,
                     Support::IWarningListener* in_warningListener,
                     Support::IWarningListener* in_retrieverWarningListener, DruneHiveCxnPool* in_cxnPool);

    // The server's function names, loaded by the first GetFunctions and kept.
    std::vector<std::string> m_functionNames;

    Support::ILogger* m_log;
    DruneSettings* m_settings;
    Support::IWarningListener* m_warningListener;

    // The statement's own listener, handed to the value retrievers; may be null.
    Support::IWarningListener* m_retrieverWarningListener;

    DruneHiveCxnPool* m_cxnPool;

    bool m_areFunctionNamesLoaded;
};

} // namespace Drune
} // namespace Tavro
