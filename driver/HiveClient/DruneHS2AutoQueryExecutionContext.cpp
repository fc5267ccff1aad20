#include "driver/HiveClient/DruneHS2AutoQueryExecutionContext.h"

#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneTCLIServiceUtils.h"
#include "driver/Utils/DruneUtils.h"

#include "DriverSupport/DSHeartbeatHandler.h"
#include "Support/ILogger.h"

#include <atomic>
#include <new>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;

namespace {

// The memory of one context, kept between statements; freed at unload.
struct SpareContextMemory
{
    std::atomic<void*> block{nullptr};

    ~SpareContextMemory() { ::operator delete(block.exchange(nullptr)); }
};

SpareContextMemory& Spare()
{
    static SpareContextMemory spare;
    return spare;
}

} // namespace

void* DruneHS2AutoQueryExecutionContext::operator new(size_t in_size)
{
    // A context of a derived kind is larger: it is never given the block.
    if (sizeof(DruneHS2AutoQueryExecutionContext) == in_size)
    {
        if (void* const kept = Spare().block.exchange(nullptr))
        {
            return kept;
        }
    }
    return ::operator new(in_size);
}

void DruneHS2AutoQueryExecutionContext::operator delete(void* in_memory, size_t in_size) noexcept
{
    void* none = nullptr;
    if ((nullptr != in_memory) && (sizeof(DruneHS2AutoQueryExecutionContext) == in_size) &&
        Spare().block.compare_exchange_strong(none, in_memory))
    {
        return;
    }
    ::operator delete(in_memory);
}

DruneAutoCloseTOperationHandle::~DruneAutoCloseTOperationHandle()
{
    if (m_closeOnDestruction && nullptr != m_backendCxn && !m_backendCxn->IsNull() &&
        nullptr != (*m_backendCxn)->GetCxn())
    {
        CloseOperationNoThrow(*m_handle, *(*m_backendCxn)->GetCxn(), m_log);
    }
}

DruneHS2AutoQueryExecutionContext::DruneHS2AutoQueryExecutionContext(
    Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper>* in_backendCxn, DruneSettings& in_settings,
    const std::string& in_query, const std::atomic<bool>& in_cancelFlag, Support::ILogger& in_log,
    const DruneStatement* in_statement, bool in_isExecuteOnly, _DruneResultSetSchema* in_schema,
    const std::string* in_untranslatedQuery, const std::string* in_descSchemaName, const std::string* in_descTableName)
    : DruneQueryExecutionContext(in_statement, in_cancelFlag, in_isExecuteOnly, in_schema, in_untranslatedQuery),
      m_stragglerManager(in_settings, in_log),
      m_operationHandle(m_executeResp.operationHandle, true, in_backendCxn, in_log),
      m_descSchemaName(in_descSchemaName),
      m_descTableName(in_descTableName),
      m_isLZ4ResultRequested(in_settings.m_isEnableQueryResultLZ4Compression),
      m_isAsyncResultDownload(in_settings.m_isDownloadResultFileAsync),
      m_settings(in_settings),
      m_log(in_log),
      m_backendCxn(in_backendCxn)
{
    DruneTCLIServiceUtils::InitializeExecStmtReq(m_executeReq, in_query, in_settings, in_log);
    if (in_isExecuteOnly)
    {
        // Any statement that changes data, not INSERT alone, must not run
        // twice after a reconnect.
        static const std::pair<const char*, const char*> DATA_CHANGES[] = {
            {"INSERT", "insert"}, {"UPDATE", "update"}, {"DELETE", "delete"}, {"MERGE", "merge"}};
        for (const auto& keyword : DATA_CHANGES)
        {
            m_isInsertStatement =
                m_isInsertStatement || DruneUtils::IsStringBeginsWith(keyword.first, keyword.second, in_query);
        }
    }
    m_fetchReq.orientation = cli::TFetchOrientation::FETCH_NEXT;
    m_fetchReq.maxRows = in_settings.m_rowsFetchedPerBlock;
    if (in_settings.m_enableArrow)
    {
        m_fetchReq.__set_maxBytes(in_settings.m_maxBytesPerFetchReq);
    }
    m_fetchReq.__set_fetchType(0);
}

void DruneHS2AutoQueryExecutionContext::TakePendingRequestHandles()
{
    FetchRequest();
    MetadataRequest();
}

cli::TFetchResultsReq& DruneHS2AutoQueryExecutionContext::FetchRequest()
{
    if (m_isFetchHandlePending)
    {
        m_fetchReq.operationHandle = m_executeResp.operationHandle;
        m_isFetchHandlePending = false;
    }
    return m_fetchReq;
}

cli::TGetResultSetMetadataReq& DruneHS2AutoQueryExecutionContext::MetadataRequest()
{
    if (m_isMetadataHandlePending)
    {
        m_resultSetMetadataReq.operationHandle = m_executeResp.operationHandle;
        m_isMetadataHandlePending = false;
    }
    return m_resultSetMetadataReq;
}

bool DruneHS2AutoQueryExecutionContext::RequestsCarryExecutionHandle() const
{
    const cli::TOperationHandle& handle = m_executeResp.operationHandle;
    return (m_isFetchHandlePending || m_fetchReq.operationHandle == handle) &&
           (m_isMetadataHandlePending || m_resultSetMetadataReq.operationHandle == handle);
}

DruneHS2AutoQueryExecutionContext::~DruneHS2AutoQueryExecutionContext()
{
    // The operation closes below: never before a cancel sent for it has
    // been answered.
    m_publishedHandle.Withdraw();
    m_downloadContext.DropAll();
    if (nullptr != m_fetchHeartbeatHandler)
    {
        // The heartbeat manager owns the handler and deletes it.
        m_fetchHeartbeatHandler->Stop();
        m_fetchHeartbeatHandler = nullptr;
    }
    const bool closedByServer = nullptr != m_directResults && m_directResults->__isset.closeOperation;
    const bool holdsConnection = nullptr != m_backendCxn && !m_backendCxn->IsNull();
    const bool isClosing = !closedByServer && m_hasExecuted && holdsConnection;
    if (nullptr != m_closer)
    {
        m_operationHandle.SetCloseOnDestruction(false);
        if (isClosing)
        {
            // The context ends here: its handle moves into the request.
            m_closer->CloseWithinBounds(std::move(m_operationHandle.Get()),
                                        m_isQueryTimeoutEnabled ? m_queryTimeout : 0);
        }
        m_closer->ExecutionEnded();
        return;
    }
    m_operationHandle.SetCloseOnDestruction(isClosing);
}

} // namespace Drune
} // namespace Tavro
