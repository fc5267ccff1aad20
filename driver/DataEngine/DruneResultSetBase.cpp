#include "driver/DataEngine/DruneResultSetBase.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneDriver.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneRefusalReport.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include "DSI/DSIResultSetColumns.h"
#include "DSI/OperationCanceledException.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Tools/trace.h"

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOResultSetBase";

const char PREVIOUS_FETCH_FAILED[] = "Fetch attempted after previous fetch errored out. Throwing previous error.";

// The columns of every row-count result: made once, never filled.
DSI::DSIResultSetColumns& EmptySelectColumns()
{
    static DSI::DSIResultSetColumns s_emptySelectColumns(true);
    return s_emptySelectColumns;
}

bool HasFailureMark(const DruneRowSetBuffer& in_buffer)
{
    return in_buffer.m_isFetchFailed || in_buffer.m_isSaslBufferSizeExceeded || in_buffer.m_isUnknownFetchError ||
           in_buffer.m_isFetchTransportError || in_buffer.m_isOAuthTokenExpired || in_buffer.m_isReconnectFailed;
}

[[noreturn]] void ThrowIllegalOperation()
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                       Support::tavro_wstring("DruneIllegalOperation")));
}

// Moves the null-bitmap cursor of a columnar page on by one row.
inline void AdvanceNullsCursor(DruneRowSetBuffer& io_buffer)
{
    if (8 == ++io_buffer.m_nullsBitIdx)
    {
        io_buffer.m_nullsBitIdx = 0;
        ++io_buffer.m_nullsByteIdx;
    }
}

} // namespace

DruneResultSetBase::DruneResultSetBase(DruneStatement& in_statement, DruneSettings& in_settings,
                                       DruneQueryExecutionContext* in_context)
    : m_statement(in_statement),
      m_client(in_statement.GetClient()),
      m_settings(in_settings),
      m_queryExecutionContext(in_context),
      m_log(in_statement.GetLog()),
      m_warningListener(in_statement.GetWarningListener()),
      m_isRowParsingRequired(m_client->IsRowParsingRequired()),
      m_isNullCellInfosRequired(m_client->IsNullCellInfosRequired()),
      m_isBufferReleased(false),
      m_isAtEnd(false)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOResultSetBase");
}

DruneResultSetBase::~DruneResultSetBase()
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "~FOResultSetBase");
    StopFetchThread();
}

void DruneResultSetBase::StopFetchThread()
{
    if (m_fetchThread)
    {
        m_fetchThread->Stop();
        m_fetchThread->Join();
        m_fetchThread.reset();
    }
}

void DruneResultSetBase::LogEntranceAtTrace(const char* in_function) const
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function);
}

bool DruneResultSetBase::RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                      int64_t in_maxSize)
{
    return m_queryExecutionContext->m_dataRetrievers[in_column]->RetrieveData(
        *io_data, static_cast<uint64_t>(m_currentRow), in_offset, in_maxSize);
}

DSI::DirectCellForm DruneResultSetBase::GetDirectCellForm(uint16_t in_column)
{
    if ((nullptr == m_queryExecutionContext) || (in_column >= m_queryExecutionContext->m_dataRetrievers.size()) ||
        (nullptr == m_queryExecutionContext->m_dataRetrievers[in_column]))
    {
        return DSI::DirectCellForm::NONE;
    }
    return m_queryExecutionContext->m_dataRetrievers[in_column]->GetDirectForm();
}

bool DruneResultSetBase::ReadFixedCell(uint16_t in_column, void* out_value)
{
    return m_queryExecutionContext->m_dataRetrievers[in_column]->ReadFixed(out_value);
}

bool DruneResultSetBase::ViewCellBytes(uint16_t in_column, const void*& out_bytes, uint64_t& out_length)
{
    return m_queryExecutionContext->m_dataRetrievers[in_column]->ViewBytes(out_bytes, out_length);
}

bool DruneResultSetBase::HasRowCount()
{
    LogEntrance("HasRowCount");
    return false;
}

uint64_t DruneResultSetBase::GetRowCount()
{
    LogEntrance("GetRowCount");
    return DSI::IResult::ROW_COUNT_UNKNOWN;
}

DSI::IColumns* DruneResultSetBase::GetSelectColumns()
{
    TAVRO_TRACE(4, "Entering function");
    LogEntrance("GetSelectColumns");
    if (DSI::ROW_COUNT == GetResultType())
    {
        return &EmptySelectColumns();
    }
    try
    {
        return m_client->GetResultSetSchema(*m_queryExecutionContext);
    }
    catch (Support::ErrorException& e)
    {
        // Describing may run the statement at prepare.
        ThrowWithRefusals(*m_queryExecutionContext, e, m_statement.GetWarningListener(), *m_statement.GetLog());
    }
}

void DruneResultSetBase::GetCatalogName(Support::tavro_wstring&)
{
    ThrowIllegalOperation();
}

void DruneResultSetBase::GetSchemaName(Support::tavro_wstring&)
{
    ThrowIllegalOperation();
}

void DruneResultSetBase::GetTableName(Support::tavro_wstring&)
{
    ThrowIllegalOperation();
}

bool DruneResultSetBase::IsOffsetSupported()
{
    LogEntrance("IsOffsetSupported");
    return false;
}

void DruneResultSetBase::DoCloseCursor()
{
    LogEntrance("DoCloseCursor");
    if ((nullptr != m_queryExecutionContext) && !m_queryExecutionContext->m_currentRowContext.IsNull())
    {
        m_queryExecutionContext->m_currentRowContext->m_rowSetBuffer = nullptr;
        // Reading on would start from a buffer that is no longer there.
        m_isBufferReleased = m_fetchThread.has_value();
    }
}

void DruneResultSetBase::MoveToBeforeFirstRow()
{
    LogEntrance("MoveToBeforeFirstRow");
}

void DruneResultSetBase::ForgetRead()
{
    StopFetchThread();
    m_isAtEnd = false;
    m_isBufferReleased = false;
}

bool DruneResultSetBase::MoveToNextRow()
{
    ThrowOnCancel();
    // A released buffer, or a statement that never ran: no rows to read
    // from, and answering "no rows" would hide that.
    if (m_isBufferReleased || m_queryExecutionContext->m_currentRowContext.IsNull())
    {
        ThrowIllegalOperation();
    }
    if (m_isAtEnd)
    {
        return false;
    }
    DruneResultSetCurrentRowContext& row = *m_queryExecutionContext->m_currentRowContext;
    DruneRowSetBuffer* const buffer = row.m_rowSetBuffer;
    if (!m_fetchThread)
    {
        m_fetchThread.emplace(*m_queryExecutionContext, m_client, m_log, m_settings,
                              DruneDriver::FindFetchThreadPool());
        // The reader waits for the first row set now: nothing is gained by
        // having another thread fetch it.
        m_fetchThread->StartFetchingForWaitingReader();
    }
    else if (nullptr != buffer)
    {
        // Within the sub-page: one increment, no call.
        if (++row.m_currentRow < buffer->m_subPageEndRowIdx)
        {
            if (m_isNullCellInfosRequired)
            {
                AdvanceNullsCursor(*buffer);
            }
            return OnRowMade();
        }
        if (HasFailureMark(*buffer))
        {
            // A connection that could not be made again may be made now:
            // the next buffer tries (a failure of its own if it fails).
            if (!buffer->m_isReconnectFailed)
            {
                ThrowPreviousFetchFailure();
            }
        }
        else if (buffer->MoveToNextNonEmptySubPage())
        {
            row.m_currentRow = buffer->m_subPageStartRowIdx;
            return OnRowMade();
        }
    }
    // No buffer yet, or a failure that ended the thread before one was
    // handed out: the fetch thread raises it again.
    if (!TakeNextBuffer())
    {
        m_isAtEnd = true;
        return false;
    }
    row.m_currentRow = row.m_rowSetBuffer->m_subPageStartRowIdx;
    return OnRowMade();
}

void DruneResultSetBase::ThrowOnCancel() const
{
    if (m_queryExecutionContext->m_cancelFlag->load())
    {
        TAVROTHROW(DSI::OperationCanceledException(DRUNE_ERROR, Support::tavro_wstring("DruneQueryCancelled")));
    }
}

bool DruneResultSetBase::OnRowMade()
{
    if (m_isRowParsingRequired)
    {
        m_client->ParseCurrentRow(*m_queryExecutionContext);
    }
    return true;
}

void DruneResultSetBase::ThrowPreviousFetchFailure()
{
    TAVRO_TRACE(2, "%s", PREVIOUS_FETCH_FAILED);
    m_log->LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "MoveToNextRow", "%s", PREVIOUS_FETCH_FAILED);
    m_client->ThrowOnFetchFailure(*m_queryExecutionContext->m_currentRowContext->m_rowSetBuffer);
}

bool DruneResultSetBase::TakeNextBuffer()
{
    DruneResultSetCurrentRowContext& row = *m_queryExecutionContext->m_currentRowContext;
    // A page whose sub-pages are all empty is passed over like an empty
    // sub-page, so the position never points into an empty window.
    for (;;)
    {
        bool hasRows = false;
        try
        {
            hasRows = m_fetchThread->GetNextBuffer(row.m_rowSetBuffer);
            // Also the buffer that ends the rows may carry a failure.
            if (nullptr != row.m_rowSetBuffer)
            {
                m_client->ThrowOnFetchFailure(*row.m_rowSetBuffer);
            }
        }
        catch (...)
        {
            // Past the window of the failed buffer, so that the next move
            // raises the failure again instead of reading a row of an
            // earlier page that the buffer still describes.
            if (nullptr != row.m_rowSetBuffer)
            {
                row.m_currentRow = row.m_rowSetBuffer->m_subPageEndRowIdx;
            }
            throw;
        }
        if (!hasRows)
        {
            // A cancel that came while the buffer was filled ends the
            // thread without rows: it is reported, not taken for the end.
            ThrowOnCancel();
            return false;
        }
        if (row.m_rowSetBuffer->MoveToNextNonEmptySubPage())
        {
            return true;
        }
    }
}

} // namespace Drune
} // namespace Tavro
