#pragma once

#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "ArrowIPC/ArrowArrays.h"
#include "ArrowIPC/ArrowStreamReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Tavro {
namespace DriverSupport {
class DSLZ4FKeptDecompressionCtx;
} // namespace DriverSupport

namespace Drune {

// The row-set buffer of every result: Arrow record batches, inline in the
// fetch reply (optionally LZ4 frames) or read from a result file, become one
// sub-page each, converted into the reply's TColumn lists so that the
// columnar retrievers and preparers read them like a columnar page; text and
// bytes of pages read by the retrievers alone stay in the batch
// (m_textViews), and the nulls bitmaps are Arrow validity bitmaps
// (m_isValidityBitmap). A page that
// is neither is served as the base class serves it.
class DruneArrowRowSetBuffer : public DruneRowSetBuffer
{
public:
    DruneArrowRowSetBuffer(Support::ILogger* in_log, const DruneSettings* in_settings, bool in_flag);

    ~DruneArrowRowSetBuffer() override;

    struct KeptArrowStorage;

protected:
    bool HandleMoveToNextNonEmptySubPage() override;
    void HandleNewRowSetFetched() override;

private:
    // The schema that decodes inline batches, from the column descriptions;
    // built once per buffer, since every page of a result shares them.
    void InitializeArrowSchema();

    // At the first Arrow page: what an earlier buffer left idle, if any.
    void TakeArrowStorage();
    // Empties what the Arrow pages built and leaves it idle for later
    // buffers.
    void GiveArrowStorage() noexcept;

    bool MoveToNextNonEmptySubPageInternal();
    bool MoveToNextNonEmptySubPageArrowBasedSet();
    bool MoveToNextNonEmptySubPageUrlBasedSet();

    // A result file, or a reply whose results carry arrowBatches.
    bool IsArrowPage() const;

    // Column c of the current batch into entry c of the reply's columns.
    void ConvertColumn(size_t in_column);
    // A text or bytes column: a view of the batch where the buffer's text is
    // read in place, else copied into the member's list.
    template <class Member>
    void ConvertTextColumn(size_t in_column, Member& io_member);

    // The record batch of the current sub-page: views into the current
    // inline batch's bytes or into the result file.
    ArrowIPC::ArrowRecordBatch m_currentRecordBatch;

    // The stream reader over the result file (m_resultFile); replaced when a
    // new file is opened.
    std::unique_ptr<ArrowIPC::ArrowStreamReader> m_recordBatchReader;

    // Index into the reply's arrowBatches of the current inline batch; the
    // list's size when none is left.
    size_t m_currentArrowBatch = 0;

    // Built by InitializeArrowSchema, which sets the flag once it is whole.
    ArrowIPC::ArrowSchema m_arrowSchema;
    bool m_isArrowSchemaBuilt = false;

    // The context that decompresses the inline batches: taken with what
    // earlier buffers left idle, or made; left idle in turn.
    std::unique_ptr<DriverSupport::DSLZ4FKeptDecompressionCtx> m_lz4Context;

    // An Arrow page was seen: idle storage was taken, and is given back.
    bool m_isArrowStorageUsed = false;

    // Rows of the result file's batches read so far, skipped ones included.
    int64_t m_fileRowsRead = 0;

    // The current page has been opened.
    bool m_isStarted = false;

    // Kept, not consulted.
    bool m_constructionFlag;
};

} // namespace Drune
} // namespace Tavro
