// The base of every product result that reads the rows of a server
// operation: it moves the current row through the row-set buffers the
// background fetch thread fills, hands cells to the execution context's
// retrievers, turns a cancel into an error and raises again a failure the
// fetch thread recorded.
#pragma once

#include "SQLEngine/DSIExtSimpleResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/ILogger.h"
#include "driver/DataEngine/DruneFetchThread.h"

#include <optional>

namespace Tavro {
namespace Support {
class IWarningListener;
} // namespace Support

namespace Drune {

class DruneQueryExecutionContext;
class DruneSettings;
class DruneStatement;
class IDruneHiveClient;

// The current row lives in the context's current-row record (the buffer and
// the row position in it), not here. One consuming thread; the fetch thread
// meets it only through DruneFetchThread::GetNextBuffer.
class DruneResultSetBase : public SQLEngine::DSIExtSimpleResultSet
{
public:
    // in_context may be null for a subclass that sets it later; it stays
    // the caller's unless the subclass hands it to
    // m_ownedQueryExecutionContext.
    DruneResultSetBase(DruneStatement& in_statement, DruneSettings& in_settings,
                       DruneQueryExecutionContext* in_context);

    // Stops and joins the fetch thread before anything it reads goes.
    ~DruneResultSetBase() override;

    // The cell of the current row through the column's retriever; true while
    // bytes of the cell remain.
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;
    // The column's retriever answers; none before the retrievers are made.
    DSI::DirectCellForm GetDirectCellForm(uint16_t in_column) override;
    bool ReadFixedCell(uint16_t in_column, void* out_value) override;
    bool ViewCellBytes(uint16_t in_column, const void*& out_bytes, uint64_t& out_length) override;

    // No row count is known: the rows of a server operation are not counted.
    bool HasRowCount() override;
    uint64_t GetRowCount() override;
    using DSI::IResult::GetRowCount;

    // A row-count result has no columns (and never asks the server); else
    // the client's schema of the context, which may run the statement.
    DSI::IColumns* GetSelectColumns() override;

    // A result over a query has no table: "DruneIllegalOperation".
    void GetCatalogName(Support::tavro_wstring& out_name) override;
    void GetSchemaName(Support::tavro_wstring& out_name) override;
    void GetTableName(Support::tavro_wstring& out_name) override;

    bool IsOffsetSupported() override;

    // A move started the fetch thread: the rows of this result are being
    // or were read, whether or not a fetch succeeded.
    bool HasStartedReading() const { return m_fetchThread.has_value(); }

protected:
    // Releases the current buffer; the fetch thread runs on until the
    // result goes.
    void DoCloseCursor() override;

    // Forward only, read once: nothing to do.
    void MoveToBeforeFirstRow() override;

    // Stops the fetch thread and forgets where the read stood, before a
    // subclass reads its rows again through a new context.
    void ForgetRead();

    // The first move starts the fetch thread; false at the end of the rows.
    bool MoveToNextRow() override;

    // Stops and joins the fetch thread, if one runs: for a subclass whose
    // destructor releases what the thread may still read.
    void StopFetchThread();

    // Set by subclasses that make their own context; deleted last.
    Support::AutoPtr<DruneQueryExecutionContext> m_ownedQueryExecutionContext;

    DruneStatement& m_statement;
    IDruneHiveClient* m_client;
    DruneSettings& m_settings;
    DruneQueryExecutionContext* m_queryExecutionContext;
    Support::ILogger* m_log;
    // Kept for subclasses.
    Support::IWarningListener* m_warningListener;
    bool m_isRowParsingRequired;

private:
    // The error of the current buffer raised again, after the trace and
    // warning line.
    void ThrowPreviousFetchFailure();

    // The next filled buffer with a non-empty sub-page into the current-row
    // record; false when no rows remain.
    bool TakeNextBuffer();

    // "DruneQueryCancelled" once the executor's flag is set.
    void ThrowOnCancel() const;

    // A row is current: split it when the client needs that. True.
    bool OnRowMade();

    // Logs the entrance of an operation at the trace level. Asked several
    // times of every result: below that level, one test in place of a call.
    void LogEntrance(const char* in_function) const
    {
        if (m_log->GetLogLevel() > Support::LOG_DEBUG)
        {
            LogEntranceAtTrace(in_function);
        }
    }
    void LogEntranceAtTrace(const char* in_function) const;

    // Made in place by the first move of a read.
    std::optional<DruneFetchThread> m_fetchThread;
    bool m_isNullCellInfosRequired;

    // DoCloseCursor released the buffer of a started read: the rows cannot
    // be read on from it.
    bool m_isBufferReleased;

    // The end of the rows was reported: later moves answer false without
    // looking at the buffer that ended them.
    bool m_isAtEnd;
};

} // namespace Drune
} // namespace Tavro
