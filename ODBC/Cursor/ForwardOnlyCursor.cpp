/*
 * Fetches rowsets from a result that can only move forward, either in bulk through one converter
 * per bound column or row by row. DoFetchRowset skips rows for an emulated orientation, applies
 * the row limit, tries FetchBulk and falls back to its own loop when that declines. Both roads
 * share m_location, m_rowsetStartRow and m_rowsetRowCount, from which the next fetch works out its
 * position and the rows already used. A change of bindings sets m_reevaluateBulkFetch, which makes
 * the bulk decision and the converters be made anew. Truncations are collected and posted in
 * batches.
 */
#include "ODBC/ForwardOnlyCursor.h"

#include "DSI/IConnection.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/AppDescriptorRecord.h"
#include "ODBC/BulkRowStatuses.h"
#include "ODBC/Driver.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/SqlToCBulkConverterWrapper.h"
#include "ODBC/Statement.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

#include <sqlext.h>

#include <algorithm>
#include <set>

namespace Tavro {
namespace ODBC {

using Support::ErrorException;
using Support::tavro_wstring;

namespace {

DSI::ODBCSemantics& Semantics()
{
    DSI::ODBCSemantics* semantics = Driver::GetDriver()->GetSemantics();
    TAVRO_ASSERT(nullptr != semantics);
    return *semantics;
}

[[noreturn]] void RaiseFetchTypeNotSupported()
{
    TAVROTHROW(ErrorException(Support::DIAG_FETCH_TYPE_OUT_OF_RANGE, Support::ODBC_ERROR,
                              tavro_wstring(L"FetchTypeNotSupported")));
}

/// The application's buffer position of a bound record: pointer plus offset,
/// null staying null.
template <class T>
T* Shifted(T* in_pointer, int64_t in_offset)
{
    // The offset counts bytes whatever T is. Null has to stay null, or a length pointer the
    // application never gave would turn into an address to write to.
    return (nullptr == in_pointer) ? nullptr
                                   : reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(in_pointer) + in_offset);
}

// Fills a half-open, zero-based range: from 2 to 5 sets entries 2, 3 and 4, which are rows 3 to 5.
// An application without a status array passes null and nothing is written.
void FillStatuses(uint16_t* io_statuses, uint64_t in_from, uint64_t in_to, uint16_t in_status)
{
    if (nullptr != io_statuses)
    {
        std::fill(io_statuses + in_from, io_statuses + in_to, in_status);
    }
}

} // namespace

// Start row 0 with a row count of 1 describes an imagined rowset before the first row. Each fetch
// adds the old count to the start, so the first real rowset begins at row 1 without a special
// case.
ForwardOnlyCursor::ForwardOnlyCursor(Statement& in_statement, DSI::IResult* in_result, DiagManager* in_diagMgr,
                                     bool in_useBookmarks, bool in_restrictGetData)
    : Cursor(in_statement, in_result, in_diagMgr, in_useBookmarks, in_restrictGetData),
      m_rowsetStartRow(0),
      m_maxRows(0),
      m_rowsetRowCount(1),
      m_bulkFetchSupported(false),
      m_reevaluateBulkFetch(true),
      m_rowLimitFromSemantics(false),
      m_strictForwardOnly(Semantics().StrictFowardOnlyCursorOrientation(*m_connection)),
      m_rowStepFloatingPointFree(false)
{
    m_result->SetCursorType(DSI::DSI_FORWARD_ONLY);
    DSI::IStatement& statement = *m_statement.GetDSIStatement();
    const Support::AttributeData* maxRows = statement.GetProperty(DSI::DSI_STMT_MAX_ROWS);
    const uint64_t statementLimit = (nullptr == maxRows) ? 0 : maxRows->GetUIntNativeValue();
    const uint64_t semanticsLimit = Semantics().GetRowLimit(statement);
    // 0 is no limit: minus one it is the largest value.
    if ((0 != semanticsLimit) && (semanticsLimit - 1 < statementLimit - 1))
    {
        // With 100 from the semantics and no statement limit, 99 is less than the wrapped largest
        // value, so 100 wins. Equal limits go to the other branch, and reaching them does not call
        // OnRowLimitReached.
        m_maxRows = semanticsLimit;
        m_rowLimitFromSemantics = true;
    }
    else
    {
        m_maxRows = statementLimit;
    }
    // A limit of the driver's semantics calls into it when reached.
    m_rowStepFloatingPointFree = !m_rowLimitFromSemantics && m_result->IsRowStepFloatingPointFree();
}

ForwardOnlyCursor::~ForwardOnlyCursor()
{
    m_bulkProcessors.DeleteClear();
}

// Gives the first row of the last rowset, counted from 1, and raises an error before the first
// fetch and once the end was met.
uint64_t ForwardOnlyCursor::GetCurrentRow()
{
    if (IN_RESULT_SET != m_location)
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_CURSOR_STATE, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidCursorPos")));
    }
    return m_rowsetStartRow;
}

void ForwardOnlyCursor::CheckForGetDataErrors(uint16_t in_column)
{
    // The count is of rows the last fetch returned, not of rows asked for: a rowset of 10 that
    // yielded a single row passes this test.
    if (2 <= m_rowsetRowCount)
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_CURSOR_POS, Support::ODBC_ERROR,
                                  tavro_wstring(L"InvalidCursorPos"), 0, in_column));
    }
    Cursor::CheckForGetDataErrors(in_column);
}

void ForwardOnlyCursor::OnTruncation(uint64_t in_row, uint16_t in_column)
{
    // A full batch is posted before the new cell is added, so the list does not grow past the
    // reserved size and cells keep their order.
    if (TRUNCATION_BATCH == m_truncatedCells.size())
    {
        FlushTruncationWarnings();
    }
    // The batch is made at the first truncation: most statements have none,
    // and a block of its size costs the allocator more than a small one.
    m_truncatedCells.reserve(TRUNCATION_BATCH);
    m_truncatedCells.push_back(DiagManager::CellCoordinate{static_cast<int64_t>(in_row), in_column});
}

void ForwardOnlyCursor::FlushTruncationWarnings()
{
    if (!m_truncatedCells.empty())
    {
        m_diagMgr->PostTruncationWarnings(m_truncatedCells.data(), m_truncatedCells.size());
        m_truncatedCells.clear();
    }
}

// Notes the end of the result but not a successful move: setting IN_RESULT_SET is left to the
// callers.
bool ForwardOnlyCursor::MoveNext()
{
    if (m_result->Move(DSI::DSI_DIR_NEXT, 0))
    {
        return true;
    }
    m_location = AFTER_RESULT_SET;
    return false;
}

// Emulates a forward jump by reading and dropping rows, so that the fetch which follows starts at
// the wanted row. With a rowset of rows 1 to 10, relative 15 and absolute 16 both skip 5 rows, 11
// to 15, and the next rowset starts at 16. Targets inside or before the current rowset are
// refused, as is any jump under a strict forward-only setting.
void ForwardOnlyCursor::PositionForEmulatedFetchOrientation(uint16_t in_orientation, int64_t in_offset)
{
    if (m_strictForwardOnly || (0 >= in_offset))
    {
        RaiseFetchTypeNotSupported();
    }
    const uint64_t offset = static_cast<uint64_t>(in_offset);
    uint64_t skip = 0;
    if ((SQL_FETCH_RELATIVE == in_orientation) && (offset >= m_rowsetRowCount))
    {
        skip = offset - m_rowsetRowCount;
    }
    else if ((SQL_FETCH_ABSOLUTE == in_orientation) && (offset > m_rowsetStartRow + m_rowsetRowCount - 1))
    {
        skip = offset - m_rowsetStartRow - m_rowsetRowCount;
    }
    else
    {
        RaiseFetchTypeNotSupported();
    }
    if ((0 == skip) || (AFTER_RESULT_SET == m_location))
    {
        return;
    }
    // From here the state is that of a one-row rowset standing on the last skipped row. In the
    // example the start becomes 11, the loop below raises it to 15, and the fetch adds the count
    // of 1 to reach 16.
    m_rowsetStartRow += m_rowsetRowCount;
    m_rowsetRowCount = 1;
    if (!MoveNext())
    {
        return;
    }
    // The row limit takes nothing as consumed while the location is BEFORE_RESULT_SET, so without
    // this, rows skipped before the first fetch would not count towards it.
    m_location = IN_RESULT_SET;
    for (uint64_t i = 1; i < skip; ++i)
    {
        if (!MoveNext())
        {
            return;
        }
        ++m_rowsetStartRow;
    }
}

// Puts the bound records on row 1 of the application's buffers for a bulk fetch; entries without a
// record are passed over.
void ForwardOnlyCursor::PositionBoundRecords(uint64_t in_bindType, int64_t in_bindOffset)
{
    for (uint16_t i = 1; i <= m_highestBoundRecord; ++i)
    {
        AppDescriptorRecord* record = m_recordCache[i].m_record;
        if (nullptr != record)
        {
            record->SetOffset(in_bindType, in_bindOffset, 1);
        }
    }
}

// Returns the ODBC code for the whole rowset and leaves the status of each row in out_rowStatuses.
// Both output pointers may be null. Once the end was met, further calls return SQL_NO_DATA without
// asking the result again.
int16_t ForwardOnlyCursor::DoFetchRowset(uint16_t in_orientation, int64_t in_offset, uint64_t in_rowsetSize,
                                         AppDescriptor* in_ard, uint16_t* out_rowStatuses, uint64_t* out_rowsFetched)
{
    // Only a fetch that ends on the row-by-row road below says otherwise.
    m_lastFetchFloatingPointFree = false;
    if (SQL_FETCH_NEXT != in_orientation)
    {
        PositionForEmulatedFetchOrientation(in_orientation, in_offset);
    }
    if (AFTER_RESULT_SET == m_location)
    {
        if (nullptr != out_rowsFetched)
        {
            *out_rowsFetched = 0;
        }
        FillStatuses(out_rowStatuses, 0, in_rowsetSize, SQL_ROW_NOROW);
        return SQL_NO_DATA;
    }
    if (CheckBoundColumns(*in_ard))
    {
        m_reevaluateBulkFetch = true;
    }

    uint64_t rowsetSize = in_rowsetSize;
    if (0 != m_maxRows)
    {
        // Rows used so far are the last row number of the last rowset. With a limit of 25 and
        // rowsets of 10, the third fetch finds 11 + 10 - 1 = 20 and is cut to 5 rows; the fourth
        // finds 21 + 5 - 1 = 25 and ends.
        const uint64_t consumed = (BEFORE_RESULT_SET == m_location) ? 0 : m_rowsetStartRow + m_rowsetRowCount - 1;
        if (m_maxRows <= consumed)
        {
            m_location = AFTER_RESULT_SET;
            if (m_rowLimitFromSemantics)
            {
                Semantics().OnRowLimitReached(*m_statement.GetDSIStatement());
            }
            // The last rowset's count would tell of rows not fetched now;
            // the statuses are left as they are.
            if (nullptr != out_rowsFetched)
            {
                *out_rowsFetched = 0;
            }
            return SQL_NO_DATA;
        }
        rowsetSize = std::min(rowsetSize, m_maxRows - consumed);
    }
    // The comparison is with the last rowset's row count, which starts at 1, so an application
    // that fetches single rows throughout does not cause this call.
    if (rowsetSize != m_rowsetRowCount)
    {
        m_result->SetFetchRowsetSize(rowsetSize);
    }

    // Must come before the offset is read, here and again in PrepareBulkProcessors, because both
    // use the value this call stores.
    in_ard->UpdateCurrentBindOffset();
    const int64_t bindOffset = in_ard->GetCurrentBindOffset();
    const uint64_t bindType = in_ard->GetHeader().GetBindType();

    // Entries the row limit cut off are no rows, not the last rowset's.
    const uint64_t requested = in_rowsetSize;
    int16_t code = SQL_SUCCESS;
    // A rowset of one row goes row by row, unless the last one went in bulk
    // (whose end the bulk check notes).
    const bool mayFetchInBulk = (2 <= rowsetSize) || m_bulkFetchSupported;
    // FetchBulk declines before it has moved the result, so the loop below can still fetch the
    // whole rowset. Once it returns true, the rows are consumed and code holds the outcome.
    if (mayFetchInBulk && FetchBulk(*in_ard, rowsetSize, out_rowStatuses, out_rowsFetched, code))
    {
        FillStatuses(out_rowStatuses, rowsetSize, requested, SQL_ROW_NOROW);
        return code;
    }
    // Row by row each record is positioned on its row before its cell.
    CreateChangedConverters();
    // Drops cells left by a fetch that ended in an exception before its flush.
    m_truncatedCells.clear();

    uint64_t errors = 0;
    uint64_t noRows = 0;
    bool withInfo = false;
    for (uint64_t i = 1; i <= rowsetSize; ++i)
    {
        TAVRO_ASSERT(AFTER_RESULT_SET != m_location);
        if (!MoveNext())
        {
            FlushTruncationWarnings();
            if (1 == i)
            {
                if (nullptr != out_rowsFetched)
                {
                    *out_rowsFetched = 0;
                }
                return SQL_NO_DATA;
            }
            // If the end comes at i = 8 of 10, entries 7 to 9 become SQL_ROW_NOROW, noRows is 3
            // and 7 rows are reported.
            FillStatuses(out_rowStatuses, i - 1, rowsetSize, SQL_ROW_NOROW);
            noRows = rowsetSize - i + 1;
            break;
        }
        const uint16_t status = FetchRow(i, bindType, bindOffset);
        switch (status)
        {
        case SQL_ROW_SUCCESS:
            break;
        case SQL_ROW_SUCCESS_WITH_INFO:
            withInfo = true;
            break;
        case SQL_ROW_ERROR:
            ++errors;
            break;
        default:
            TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidRowStatus")));
        }
        if (nullptr != out_rowStatuses)
        {
            out_rowStatuses[i - 1] = status;
        }
    }
    FlushTruncationWarnings();
    FillStatuses(out_rowStatuses, rowsetSize, requested, SQL_ROW_NOROW);
    if (nullptr != out_rowsFetched)
    {
        *out_rowsFetched = rowsetSize - noRows;
    }
    if (AFTER_RESULT_SET != m_location)
    {
        m_location = IN_RESULT_SET;
    }
    // The start has to move by the old count before the count is replaced.
    m_rowsetStartRow += m_rowsetRowCount;
    m_rowsetRowCount = rowsetSize - noRows;
    m_lastFetchFloatingPointFree = m_convertersFloatingPointFree && m_rowStepFloatingPointFree;

    if (0 < errors)
    {
        // Rows that do not exist count with the failed ones: of 10 asked for and 7 fetched, 7
        // errors give SQL_ERROR, while 6 give SQL_SUCCESS_WITH_INFO.
        return (errors + noRows == rowsetSize) ? SQL_ERROR : SQL_SUCCESS_WITH_INFO;
    }
    return withInfo ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

// Decides between the two roads and keeps a positive answer until bindings change or a single-row
// fetch ends bulk use. A negative answer from the result leaves m_reevaluateBulkFetch set, so the
// result is asked again at the next rowset.
bool ForwardOnlyCursor::UseBulkFetch(uint64_t in_rowsetSize)
{
    if (in_rowsetSize < 2)
    {
        if (m_bulkFetchSupported)
        {
            m_bulkFetchSupported = false;
            m_reevaluateBulkFetch = true;
        }
        return false;
    }
    if (!m_reevaluateBulkFetch)
    {
        return m_bulkFetchSupported;
    }
    std::set<uint32_t> columns;
    for (uint16_t i = 1; i <= m_columnCount; ++i)
    {
        if (nullptr != m_recordCache[i].m_cData)
        {
            // The record cache counts columns from 1 with its own numbering, while the result
            // expects them from 0.
            columns.insert(static_cast<uint32_t>(i - 1));
        }
    }
    m_bulkFetchSupported = !columns.empty() && m_result->IsBulkFetchSupported(columns);
    return m_bulkFetchSupported;
}

// Makes one processor per bound column, or gives the existing ones new addresses when the bindings
// are the same, since the bind offset may have moved. Returns false when any step throws, and the
// caller then fetches row by row.
bool ForwardOnlyCursor::PrepareBulkProcessors(AppDescriptor& in_ard)
{
    const int64_t bindOffset = in_ard.GetCurrentBindOffset();
    const uint64_t bindType = in_ard.GetHeader().GetBindType();
    const bool rebuild = m_reevaluateBulkFetch;
    try
    {
        if (rebuild)
        {
            m_bulkProcessors.DeleteClear();
        }
        size_t next = 0;
        for (uint16_t i = 1; i <= m_columnCount; ++i)
        {
            const RecordCache& entry = m_recordCache[i];
            if (nullptr == entry.m_cData)
            {
                continue;
            }
            const AppDescriptorRecord& record = *entry.m_record;
            const Support::SqlCTypeMetadata& cMetadata = *entry.m_cData->GetMetadata();
            void* data = Shifted(record.GetDataPtr(), bindOffset);
            TAVRO_ASSERT(nullptr != data);
            const int64_t elementSize = static_cast<int64_t>(cMetadata.IsFixedLength() ? cMetadata.GetFixedOctetLength()
                                                                                       : cMetadata.GetOctetLength());
            // Bind type 0 is column-wise binding, where values lie side by side: a 4-byte C type
            // gives a stride of 4, and lengths lie 8 bytes apart. Any other bind type is the size
            // of the application's row structure, so with 48 both strides are 48.
            const int64_t valueStride = (0 != bindType) ? static_cast<int64_t>(bindType) : elementSize;
            const int64_t lengthStride = (0 != bindType) ? static_cast<int64_t>(bindType) : sizeof(int64_t);
            int64_t* lengths = Shifted(record.GetOctetLengthPtr(), bindOffset);
            int64_t* indicators = Shifted(record.GetIndicatorPtr(), bindOffset);
            if (rebuild)
            {
                m_bulkProcessors.TakeOwnership(new SqlToCBulkConverterWrapper(
                    static_cast<uint16_t>(i - 1), *m_columns[i - 1].m_type.m_metadata, cMetadata, data, elementSize,
                    valueStride, lengths, indicators, lengthStride, *m_diagMgr, *m_typeConversionInfo,
                    *m_connection->GetSqlToCBulkConverterFactory()));
            }
            else
            {
                // The position next pairs the bound columns with the processors in column order.
                // This holds because a change of bindings forces a rebuild instead of a reset.
                static_cast<SqlToCBulkConverterWrapper*>(m_bulkProcessors[next])
                    ->Reset(data, elementSize, valueStride, lengths, indicators, lengthStride);
            }
            ++next;
        }
    }
    catch (...)
    {
        // Row by row from now on, until the bindings change: asking again
        // with the same bindings would fail the same way on every fetch.
        m_bulkFetchSupported = false;
        m_reevaluateBulkFetch = false;
        m_bulkProcessors.DeleteClear();
        Support::Impl::LogAndSwallowCurrentException(m_statement.GetLog(), "Tavro::ODBC", "ForwardOnlyCursor",
                                                     "FetchBulk", __FILE__, __LINE__);
        return false;
    }
    // Cleared after the last processor is ready, so the next fetch can take the shorter way
    // through Reset.
    m_reevaluateBulkFetch = false;
    return true;
}

bool ForwardOnlyCursor::FetchBulk(AppDescriptor& in_ard, uint64_t in_rowsetSize, uint16_t* out_rowStatuses,
                                  uint64_t* out_rowsFetched, int16_t& out_code)
{
    if (!UseBulkFetch(in_rowsetSize) || !PrepareBulkProcessors(in_ard))
    {
        return false;
    }
    PositionBoundRecords(in_ard.GetHeader().GetBindType(), in_ard.GetCurrentBindOffset());
    uint64_t fetched = 0;
    uint64_t delivered = 0;
    // One call may deliver fewer rows than asked for without being at the end. If 60 of 100
    // arrive, the next call asks for 40; a call that delivers 0 ends the loop.
    do
    {
        delivered = m_result->BulkFetch(in_rowsetSize - fetched, m_bulkProcessors.GetVector());
        fetched += delivered;
    } while ((0 < delivered) && (fetched < in_rowsetSize));
    TAVRO_ASSERT(fetched <= in_rowsetSize);

    if (nullptr != out_rowsFetched)
    {
        *out_rowsFetched = fetched;
    }
    m_location = IN_RESULT_SET;
    m_rowsetStartRow += m_rowsetRowCount;
    m_rowsetRowCount = fetched;
    if (0 == fetched)
    {
        m_location = AFTER_RESULT_SET;
        out_code = SQL_NO_DATA;
    }
    else
    {
        if (fetched < in_rowsetSize)
        {
            // A short rowset means the result ran out, so the next fetch returns SQL_NO_DATA at
            // once.
            m_location = AFTER_RESULT_SET;
        }
        out_code = FinishBulkRowset(fetched, out_rowStatuses);
    }
    if (fetched < in_rowsetSize)
    {
        FillStatuses(out_rowStatuses, fetched, in_rowsetSize, SQL_ROW_NOROW);
    }
    return true;
}

// Called with at least one fetched row; with none, the comparison of error rows with fetched rows
// would report SQL_ERROR.
int16_t ForwardOnlyCursor::FinishBulkRowset(uint64_t in_fetched, uint16_t* io_rowStatuses)
{
    uint16_t* statuses = io_rowStatuses;
    if (nullptr == statuses)
    {
        // The statuses are needed even when the application wants none, because
        // SettleBulkRowStatuses uses them to count a row once.
        m_bulkStatuses.resize(in_fetched);
        statuses = m_bulkStatuses.data();
    }
    // The prefill is a precondition of SettleBulkRowStatuses, which changes entries that still say
    // SQL_ROW_SUCCESS and no others.
    std::fill(statuses, statuses + in_fetched, static_cast<uint16_t>(SQL_ROW_SUCCESS));
    m_bulkWrappers.clear();
    for (DSI::IBulkProcessor* processor : m_bulkProcessors)
    {
        m_bulkWrappers.push_back(static_cast<SqlToCBulkConverterWrapper*>(processor));
    }
    m_bulkTruncations.clear();
    const BulkRowOutcome outcome = SettleBulkRowStatuses(m_bulkWrappers, statuses, in_fetched, m_bulkTruncations);
    if (!m_bulkTruncations.empty())
    {
        m_diagMgr->PostTruncationWarnings(m_bulkTruncations.data(), m_bulkTruncations.size());
    }
    if (outcome.m_errorRows == in_fetched)
    {
        return SQL_ERROR;
    }
    return ((0 < outcome.m_errorRows) || outcome.m_hasWarnings) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

} // namespace ODBC
} // namespace Tavro
