/*
 * Holds one fetched HiveServer2 page and steps a reader through it. After each fetch
 * NewRowSetFetched resets the row range, rebuilds the text views over the reply and marks the page
 * as pending; MoveToNextNonEmptySubPage then uses up that mark and gets the columns ready to read.
 * The handling here treats the whole page as a single sub-page. The text views point into the
 * reply's own memory, so they hold only until the next page replaces it.
 */
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "driver/HiveClient/DruneArrowRowSetBuffer.h"
#include "driver/HiveClient/DruneDataRetrieverFactory.h"

#include "Support/ILogger.h"
#include "Tools/trace.h"

namespace Tavro {
namespace Drune {

DruneRowSetBuffer::DruneRowSetBuffer(Support::ILogger* in_log, const DruneSettings* in_settings)
    : m_log(in_log), m_settings(in_settings)
{
    m_fetchResultsResp.status.statusCode = apache::hive::service::cli::thrift::TStatusCode::SUCCESS_STATUS;
}

DruneRowSetBuffer::~DruneRowSetBuffer() = default;

DruneRowSetBuffer* DruneRowSetBuffer::CreateRowSetBuffer(Support::ILogger* in_log, const DruneSettings* in_settings,
                                                         bool in_flag)
{
    return new DruneArrowRowSetBuffer(in_log, in_settings, in_flag);
}

// A packed text column takes its count from its view, other columns from the list length passed
// in. The size test comes first because m_textViews stays empty for a page without packed columns.
int64_t DruneRowSetBuffer::ValueCount(size_t in_column, size_t in_listLength) const
{
    if (in_column < m_textViews.size() && m_textViews[in_column].IsSet())
    {
        return m_textViews[in_column].m_length;
    }
    return static_cast<int64_t>(in_listLength);
}

void DruneRowSetBuffer::LogEntrance(const char* in_class, const char* in_function, bool) const
{
    if (nullptr != m_log && m_log->GetLogLevel() >= Support::LOG_TRACE)
    {
        m_log->LogFunctionEntrance("Tavro::FerrowODBC", in_class, in_function);
    }
    TAVRO_TRACE(4, "Entering function");
}

bool DruneRowSetBuffer::MoveToNextNonEmptySubPage()
{
    LogEntrance("DruneRowSetBuffer", "MoveToNextNonEmptySubPage");
    if (!HandleMoveToNextNonEmptySubPage())
    {
        return false;
    }
    if (!m_colPreparers.empty())
    {
        for (const std::unique_ptr<IDruneTResultColPreparer>& preparer : m_colPreparers)
        {
            preparer->Prepare();
        }
        // The null bits are addressed by byte and by bit within it, so a sub-page may start in the
        // middle of a byte: start row 19 gives byte 2 and bit 3.
        m_nullsByteIdx = static_cast<uint64_t>(m_subPageStartRowIdx) / 8;
        m_nullsBitIdx = static_cast<uint8_t>(m_subPageStartRowIdx % 8);
    }
    else if (nullptr != m_colsMetadata)
    {
        // Row-based cells are read by column index: every row must hold one
        // for each column.
        CheckRowBasedCellCounts(*this, m_colsMetadata->size());
    }
    return true;
}

void DruneRowSetBuffer::ForgetFetchFailure()
{
    m_isSaslBufferSizeExceeded = false;
    m_isUnknownFetchError = false;
    m_isFetchTransportError = false;
    m_isOAuthTokenExpired = false;
    m_isReconnectFailed = false;
    m_fetchErrorMessage.clear();
    m_driverFetchError = nullptr;
    m_fetchResultsResp.status = apache::hive::service::cli::thrift::TStatus();
}

void DruneRowSetBuffer::NewRowSetFetched()
{
    LogEntrance("DruneRowSetBuffer", "NewRowSetFetched");
    // The old range and views go first, the pending mark is set last by HandleNewRowSetFetched, so
    // the page is not offered before its views are in place.
    m_subPageEndRowIdx = 0;
    m_subPageStartRowIdx = 0;
    // The views pointed into the page before; a plain page carries its text
    // in its reply, packed or as lists.
    m_textViews.clear();
    ViewPackedColumns();
    HandleNewRowSetFetched();
}

void DruneRowSetBuffer::ViewPackedColumns()
{
    const std::vector<apache::hive::service::cli::thrift::TColumn>& columns = m_fetchResultsResp.results.columns;
    for (size_t c = 0; c < columns.size(); ++c)
    {
        const apache::hive::service::cli::thrift::TColumn& column = columns[c];
        const Thrift::RecycledList<std::string>* cells = column.__isset.stringVal   ? &column.stringVal.values
                                                         : column.__isset.binaryVal ? &column.binaryVal.values
                                                                                    : nullptr;
        if (nullptr == cells || !cells->IsPacked())
        {
            continue;
        }
        // Sized at the first packed column found and unchanged by later ones. Columns that are not
        // packed keep a default view, which ValueCount tells apart with IsSet.
        m_textViews.resize(columns.size());
        DruneTextColumnView& view = m_textViews[c];
        view.m_offsets = reinterpret_cast<const uint8_t*>(cells->PackedOffsets());
        view.m_bytes = cells->PackedBytes();
        view.m_length = static_cast<int64_t>(cells->CellCount());
    }
}

void DruneRowSetBuffer::SetHS2ResultSetColsMetadata(
    const std::vector<apache::hive::service::cli::thrift::TColumnDesc>* in_metadata)
{
    LogEntrance("DruneRowSetBuffer", "SetHS2ResultSetColsMetadata");
    m_colsMetadata = in_metadata;
}

bool DruneRowSetBuffer::HandleMoveToNextNonEmptySubPage()
{
    LogEntrance("DruneRowSetBuffer", "HandleMoveToNextNonEmptySubPage");
    if (!m_isNewRowSetPending)
    {
        return false;
    }
    m_subPageEndRowIdx = m_rowCount;
    m_subPageStartRowIdx = m_rowSetBufferStartRowIdx;
    // Cleared before the row count is tested, so an empty page is used up too, and a second call
    // returns false until another page is fetched.
    m_isNewRowSetPending = false;
    return m_rowCount > 0;
}

void DruneRowSetBuffer::HandleNewRowSetFetched()
{
    LogEntrance("DruneRowSetBuffer", "HandleNewRowSetFetched");
    m_isNewRowSetPending = true;
    m_isValidityBitmap = false;
}

} // namespace Drune
} // namespace Tavro
