// The record of one HiveServer2 execution: its requests and replies, the
// operation handle that closes itself, the direct results, the fetch state,
// the time-out, the heartbeat and the result-file download state. Every call
// goes over the client's connection holder, so that a reconnect of the
// client reaches the context too.
#pragma once

#include "driver/HiveClient/DruneAutoCloseTOperationHandle.h"
#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/DrunePublishedOperationHandle.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/DruneResultFilesDownloadContext.h"
#include "driver/HiveClient/DruneStragglerManager.h"

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"

#include <thrift-generated/TCLIService_types.h>

#include <cstdint>
#include <chrono>
#include <exception>
#include <string>
#include <typeinfo>

namespace Tavro {
namespace Support {
class ILogger;
}
namespace DriverSupport {
class DSHeartbeatHandler;
}

namespace Drune {

class DruneSettings;

class DruneHS2AutoQueryExecutionContext : public DruneQueryExecutionContext
{
public:
    // in_backendCxn is the client's holder; in_statement, in_schema,
    // in_untranslatedQuery and the two DESC names may be null.
    DruneHS2AutoQueryExecutionContext(Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper>* in_backendCxn,
                                      DruneSettings& in_settings, const std::string& in_query,
                                      const std::atomic<bool>& in_cancelFlag, Support::ILogger& in_log,
                                      const DruneStatement* in_statement, bool in_isExecuteOnly,
                                      _DruneResultSetSchema* in_schema, const std::string* in_untranslatedQuery,
                                      const std::string* in_descSchemaName = nullptr,
                                      const std::string* in_descTableName = nullptr);

    // Stops the downloads in flight (they use the fields below) and the
    // heartbeat, then closes the server operation unless it never
    // ran, the client holds no connection, or direct results closed it.
    ~DruneHS2AutoQueryExecutionContext() override;

    // A context is made for every statement, and it is large: the memory of
    // the last one freed is kept for the next. A fresh large block would
    // also have the allocator fold its small free blocks every time.
    static void* operator new(size_t in_size);
    static void operator delete(void* in_memory, size_t in_size) noexcept;

    const std::string& GetStatement() const override { return m_executeReq.statement; }
    DruneHS2AutoQueryExecutionContext* AsHS2AutoContext() override { return this; }
    const DruneHS2AutoQueryExecutionContext* AsHS2AutoContext() const override { return this; }

    // Before the downloads, which consult it while they run.
    DruneStragglerManager m_stragglerManager;
    DruneResultFilesDownloadContext m_downloadContext;
    apache::hive::service::cli::thrift::TExecuteStatementReq m_executeReq;
    apache::hive::service::cli::thrift::TExecuteStatementResp m_executeResp;
    DruneAutoCloseTOperationHandle m_operationHandle;
    // The handle of m_executeResp for a cancelling thread, which never reads
    // m_executeResp itself: the executing thread writes it meanwhile.
    DrunePublishedOperationHandle m_publishedHandle;
    // Sent through MetadataRequest(), which gives it its handle.
    apache::hive::service::cli::thrift::TGetResultSetMetadataReq m_resultSetMetadataReq;
    Support::AutoPtr<apache::hive::service::cli::thrift::TGetResultSetMetadataResp> m_resultSetMetadataResp;
    // Sent through FetchRequest(), which gives it its handle.
    apache::hive::service::cli::thrift::TFetchResultsReq m_fetchReq;

    // The fetch and column requests carry the handle of the last successful
    // execution, copied in only when a request is sent: most statements send
    // neither (the reply brings the columns and the rows), and every copy of
    // a handle allocates its two identifiers. Set after an execution: the
    // handle of m_executeResp is the requests' own until it is copied.
    void MarkRequestHandlesPending() noexcept
    {
        m_isFetchHandlePending = true;
        m_isMetadataHandlePending = true;
    }
    // Before m_executeResp takes another execution: the requests keep the
    // handle they had, as if it had been copied at once.
    void TakePendingRequestHandles();
    // The requests to send, with their handle.
    apache::hive::service::cli::thrift::TFetchResultsReq& FetchRequest();
    apache::hive::service::cli::thrift::TGetResultSetMetadataReq& MetadataRequest();
    // Both requests carry the handle of m_executeResp.
    bool RequestsCarryExecutionHandle() const;

    // The parts of the direct results present and not yet consumed.
    bool m_hasDirectResultSet = false;
    bool m_hasDirectCloseOperation = false;
    bool m_hasDirectOperationStatus = false;
    bool m_hasDirectResultSetMetadata = false;

    // When the time-out started, on the client's monotonic clock.
    std::chrono::steady_clock::time_point m_queryStartTime;
    // When the query time-out ends the query; meaningful only while
    // m_isQueryTimeoutEnabled.
    std::chrono::steady_clock::time_point QueryDeadline() const
    {
        return m_queryStartTime + std::chrono::seconds(m_queryTimeout);
    }
    // Inside m_executeResp; not owned.
    apache::hive::service::cli::thrift::TSparkDirectResults* m_directResults = nullptr;
    // The first page, asked for with the result's columns when the server
    // gave none with the execution, while m_hasFirstPage: the first fetch
    // takes it as a page the server sent with the execution.
    apache::hive::service::cli::thrift::TFetchResultsResp m_firstPage;
    bool m_hasFirstPage = false;
    // How the reply of that page failed, if it did: thrown by the first
    // fetch, which heals it as it heals its own.
    std::exception_ptr m_firstPageFailure;
    // The offset in the whole result of the next row the driver needs.
    int64_t m_driverRowOffset = 0;
    // Straggler restarts of the whole query; under m_criticalSection.
    uint64_t m_stragglerRestartCount = 0;
    // Seconds; 0 for none.
    unsigned m_queryTimeout = 0;
    const std::string* m_descSchemaName;
    const std::string* m_descTableName;
    // Registered with the heartbeat manager, which owns it; null for none.
    DriverSupport::DSHeartbeatHandler* m_fetchHeartbeatHandler = nullptr;
    bool m_isExecutionSucceeded = false;
    bool m_isQueryTimeoutEnabled = false;
    // A row-count statement whose text starts with INSERT, UPDATE, DELETE or
    // MERGE: never executed again after a reconnect unless the settings
    // allow it.
    bool m_isInsertStatement = false;
    bool m_isUrlBasedResultSet = false;
    bool m_isLZ4ResultRequested;
    bool m_isLZ4Compressed = false;
    // Cleared by a download's thread (the synchronous fallback) while the
    // fetching thread reads it.
    std::atomic<bool> m_isAsyncResultDownload;
    Support::CriticalSection m_criticalSection;
    DruneSettings& m_settings;
    Support::ILogger& m_log;
    // The client's holder: the connection every call of this context uses.
    Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper>* m_backendCxn;
    // Closes the operation at the end within the statement's bounds; null:
    // the handle closes it over the holder's connection.
    IDruneOperationCloser* m_closer = nullptr;

private:
    bool m_isFetchHandlePending = false;
    bool m_isMetadataHandlePending = false;
};

// The reply of a key call, held in a base of its context so that it is
// destroyed after the context proper: the context's end reads its direct
// results to decide whether the server closed the operation.
template <typename Resp>
struct DruneCatalogReplyHolder
{
    Resp m_catalogResp;
};

// The context of a primary- or foreign-key call, which keeps the catalog
// call's reply.
template <typename Resp>
class DruneHS2AutoQueryExecutionContextPKFK : public DruneCatalogReplyHolder<Resp>,
                                              public DruneHS2AutoQueryExecutionContext
{
public:
    DruneHS2AutoQueryExecutionContextPKFK(Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper>* in_backendCxn,
                                          DruneSettings& in_settings, const std::string& in_query,
                                          const std::atomic<bool>& in_cancelFlag, Support::ILogger& in_log)
        : DruneHS2AutoQueryExecutionContext(in_backendCxn, in_settings, in_query, in_cancelFlag, in_log, nullptr, false,
                                            nullptr, nullptr)
    {
    }

    using DruneCatalogReplyHolder<Resp>::m_catalogResp;
};

using DruneHS2AutoQueryExecutionContextPK =
    DruneHS2AutoQueryExecutionContextPKFK<apache::hive::service::cli::thrift::TGetPrimaryKeysResp>;
using DruneHS2AutoQueryExecutionContextFK =
    DruneHS2AutoQueryExecutionContextPKFK<apache::hive::service::cli::thrift::TGetCrossReferenceResp>;

// The context as the HiveServer2 client's kind; std::bad_cast otherwise, as
// a dynamic_cast to the reference would raise.
inline DruneHS2AutoQueryExecutionContext& AsHS2AutoContext(DruneQueryExecutionContext& io_context)
{
    DruneHS2AutoQueryExecutionContext* const context = io_context.AsHS2AutoContext();
    if (nullptr == context)
    {
        throw std::bad_cast();
    }
    return *context;
}

} // namespace Drune
} // namespace Tavro
