// What a statement holds of its current query between calls: the results of
// a prepared or executed SQL text, or of a catalog function. The statement's
// states reach results, parameter counts and cancellation only through this
// interface; the kinds of manager supply the results.
#pragma once

#include "ODBC/ForwardOnlyCursor.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <optional>

namespace Tavro {
namespace DSI {
class IColumns;
class IResult;
} // namespace DSI

namespace ODBC {

class QueryExecutor;
class Statement;

class QueryManager
{
public:
    /// Reads the rowset size the DSI statement holds now, so that a fetch
    /// tells the DSI statement only about a change.
    explicit QueryManager(Statement* in_statement);

    virtual ~QueryManager();

    QueryManager(const QueryManager&) = delete;
    QueryManager& operator=(const QueryManager&) = delete;

    /// The executor of a prepared SQL text; a kind without one raises.
    virtual QueryExecutor& GetQueryExecutor() = 0;

    /// The statement is done with the current results. Default: nothing.
    virtual void NotifyDoneWithResults();

    /// The current DSI result; null when there is none.
    virtual DSI::IResult* GetCurrentResult() = 0;

    /// Moves to the next result; false when there is none. Default: false.
    virtual bool MoveToNextResult();

    /// The number of parameters of the query. Default: 0.
    virtual uint16_t GetNumParams();

    /// The result columns known at prepare time; null when none are.
    virtual DSI::IColumns* GetPrepareMetadata() = 0;

    /// Cancels the running operation. in_fromCancel: the request comes from
    /// SQLCancel while a function of the statement may be running.
    void CancelOperation(bool in_fromCancel);

    /// Fetches the next rowset over the current result, making the cursor on
    /// the first fetch; the DSI statement hears of the rowset size only when
    /// it differs from the size last asked for.
    int16_t FetchRowset(int16_t in_orientation, int64_t in_offset, uint64_t in_rowsetSize, uint16_t* out_rowStatuses,
                        uint64_t* out_rowsFetched);

    /// Makes the cursor over the current result: "NoMoreDataToFetch" without
    /// one, "InvalidCursorType" unless the statement asks for a forward-only
    /// cursor, the only kind there is.
    void InitializeCursor();

    /// The cursor's current row; the cursor must exist.
    uint64_t GetCursorRow();

    /// SQLGetData through the statement's ARD; the cursor must exist.
    void GetData(uint16_t in_column, int16_t in_targetType, void* out_target, int64_t in_bufferLength,
                 int64_t* out_lengthOrIndicator);

    /// Whether a cursor exists and stands on a row.
    bool IsCursorOnValidRow() const;

    /// Empties the IRD (it may describe the cursor's columns), then the
    /// cursor goes.
    void CloseCursor();

    bool HasCursor() const { return m_cursor.has_value(); }

    /// Whether the cursor's last fetch was floating-point free (see
    /// Cursor::IsLastFetchFloatingPointFree); false without a cursor.
    bool IsLastFetchFloatingPointFree() const;

    Statement* GetStatement() const { return m_statement; }
    uint64_t GetRowsetSize() const { return m_rowsetSize; }

protected:
    virtual void DoCancelOperation(bool in_fromCancel) = 0;

private:
    // Held in place: every statement with a result set opens one.
    std::optional<ForwardOnlyCursor> m_cursor;
    Statement* m_statement;
    uint64_t m_rowsetSize;
};

} // namespace ODBC
} // namespace Tavro
