#pragma once

#include "driver/HiveClient/IDruneTResultColPreparer.h"

#include "Support/ILogger.h"
#include "Tools/trace.h"

#include <thrift-generated/TCLIService_types.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tavro {
namespace Drune {

class DruneSettings;

// A text or bytes column read in place: of an Arrow record batch, the batch's
// value offsets (one more than the rows, checked when the batch was read) and
// value bytes, valid while the batch is the current sub-page; of a plain
// columnar page read packed, its list's offsets and bytes, valid while the
// page is the buffer's.
struct DruneTextColumnView
{
    const uint8_t* m_offsets = nullptr;
    const char* m_bytes = nullptr;
    int64_t m_length = 0;

    bool IsSet() const { return nullptr != m_offsets; }

    std::string_view At(size_t in_row) const
    {
        // The offsets need not be aligned in the batch.
        int32_t bounds[2];
        std::memcpy(bounds, m_offsets + in_row * sizeof(int32_t), sizeof(bounds));
        return std::string_view(m_bytes + bounds[0], static_cast<size_t>(bounds[1] - bounds[0]));
    }
};

// One fetched page of a result (the reply of one fetch, or one downloaded
// result file), offered to the readers as a sequence of sub-pages: ranges
// [m_subPageStartRowIdx, m_subPageEndRowIdx) of row indexes into the value
// lists of the page. A plain row-based or columnar page is one sub-page; the
// Arrow subclass makes one of every record batch. The fetch code, the
// download manager, the preparers and the retrievers read and write the
// fields directly. One thread at a time; no locks.
class DruneRowSetBuffer
{
public:
    DruneRowSetBuffer(Support::ILogger* in_log = nullptr, const DruneSettings* in_settings = nullptr);

    virtual ~DruneRowSetBuffer();

    DruneRowSetBuffer(const DruneRowSetBuffer&) = delete;
    DruneRowSetBuffer& operator=(const DruneRowSetBuffer&) = delete;

    // A new buffer, always of the Arrow subclass, which serves plain pages as
    // this class does. The caller owns it.
    static DruneRowSetBuffer* CreateRowSetBuffer(Support::ILogger* in_log, const DruneSettings* in_settings,
                                                 bool in_flag);

    // Moves to the next non-empty sub-page of the current page, runs the
    // preparers on it and puts the nulls cursor on its first row; false when
    // the page has none left.
    bool MoveToNextNonEmptySubPage();

    // A new page was stored in the buffer.
    void NewRowSetFetched();

    // Clears how the last fetch failed, before the fetch is tried again.
    void ForgetFetchFailure();

    // The result's column descriptions; not owned, kept alive by the caller.
    void SetHS2ResultSetColsMetadata(const std::vector<apache::hive::service::cli::thrift::TColumnDesc>* in_metadata);

    // The reply of the last fetch, kept whole.
    apache::hive::service::cli::thrift::TFetchResultsResp m_fetchResultsResp;

    // Per column, its text read in place from the current Arrow batch or
    // from the packed list of a plain page; an unset view reads its values
    // from the reply's TColumn lists.
    std::vector<DruneTextColumnView> m_textViews;
    // The pages are read through the column retrievers alone, so that an
    // Arrow batch's text may stay in the batch; for other readers of the
    // reply's TColumn lists it is copied there.
    bool m_isTextReadInPlace = false;
    // The values of a column the current page holds: its view's, or the
    // length of the member's list.
    int64_t ValueCount(size_t in_column, size_t in_listLength) const;
    // One preparer per column of a columnar result, in column order.
    std::vector<std::unique_ptr<IDruneTResultColPreparer>> m_colPreparers;

    // Per column, the byte length of its null bitmap in the current page;
    // written by the column preparers.
    std::vector<uint64_t> m_nullsLengths;

    // The nulls cursor: byte and bit of the current row in the bitmaps.
    uint64_t m_nullsByteIdx = 0;
    uint8_t m_nullsBitIdx = 0;

    // False: a set bit marks a null (HiveServer2 bitmaps); true: a set bit
    // marks a present value (Arrow validity bitmaps).
    bool m_isValidityBitmap = false;

    // The bytes of the result file the current page comes from, if any.
    std::unique_ptr<std::string> m_resultFile;

    // The text of the error that ended the last fetch, with
    // m_isFetchTransportError.
    std::string m_fetchErrorMessage;
    // The driver's own error that ended the last fetch (a time-out or a
    // cancel), raised as it was: it is no error of the server's.
    std::exception_ptr m_driverFetchError;
    // A HiveServer1 fetch: the rows as text lines, and the server's message
    // when it refused the fetch (m_isFetchFailed).
    std::vector<std::string> m_rowStrings;
    std::string m_serverErrorMessage;

    // Rows of the current page: the reply's, or the result-file link's.
    int64_t m_rowCount = 0;
    int64_t m_subPageEndRowIdx = 0;
    // The first row of the page the driver still needs.
    int64_t m_rowSetBufferStartRowIdx = 0;
    int64_t m_subPageStartRowIdx = 0;

    // False marks the end of the result.
    bool m_hasRows = true;

    // How the last fetch failed: set by the fetch code, raised on the reading
    // thread when it next needs rows. m_isFetchFailed only by the HiveServer1
    // client.
    bool m_isFetchFailed = false;
    bool m_isSaslBufferSizeExceeded = false;
    bool m_isUnknownFetchError = false;
    bool m_isFetchTransportError = false;
    bool m_isFetchRetried = false;
    bool m_isOAuthTokenExpired = false;
    // The connection was lost and no new one could be made (a server down
    // or restarting): the reader tries the fetch again when it next needs
    // rows, since the server may answer by then.
    bool m_isReconnectFailed = false;

    // The current page is a downloaded result file.
    bool m_isResultFileRowSet = false;
    // The inline Arrow batches of the current page are LZ4 frames.
    bool m_isLZ4Compressed = false;

    const std::vector<apache::hive::service::cli::thrift::TColumnDesc>* m_colsMetadata = nullptr;

    Support::ILogger* m_log;
    const DruneSettings* m_settings;

    // A newly fetched plain page has not yet become its sub-page.
    bool m_isNewRowSetPending = true;

protected:
    virtual bool HandleMoveToNextNonEmptySubPage();
    virtual void HandleNewRowSetFetched();

    // Logs the entrance of an operation under the class's name. Made several
    // times for every page: with the log below trace and the trace off, two
    // tests in place of a call.
    void LogEntrance(const char* in_class, const char* in_function) const
    {
        if ((nullptr != m_log && m_log->GetLogLevel() >= Support::LOG_TRACE) || tavro_trace_on())
        {
            LogEntrance(in_class, in_function, true);
        }
    }

    // The entrance into the log and the trace, each when it takes it; of the
    // same name, so that the trace line names the function it always named.
    void LogEntrance(const char* in_class, const char* in_function, bool in_isWanted) const;

private:
    // Views of the text columns of a plain page that came packed.
    void ViewPackedColumns();
};

} // namespace Drune
} // namespace Tavro
