// The cursor the driver makes: it reads rows strictly forward, honours a row
// limit (the statement's maximum rows or the driver's own), emulates forward
// absolute and relative fetches by skipping rows where the driver allows
// them, fetches rowsets of two or more rows through the result's bulk fetch
// when the result offers it, and posts truncation warnings of bound columns
// in batches instead of one locked call per cell.
#pragma once

#include "ODBC/Cursor.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class IBulkProcessor;
} // namespace DSI

namespace ODBC {

class SqlToCBulkConverterWrapper;

class ForwardOnlyCursor : public Cursor
{
public:
    /// The most truncated cells kept before they are posted.
    static constexpr size_t TRUNCATION_BATCH = 100;

    /// Tells the result it is read forward only and reads the row limit.
    ForwardOnlyCursor(Statement& in_statement, DSI::IResult* in_result, DiagManager* in_diagMgr, bool in_useBookmarks,
                      bool in_restrictGetData);
    ~ForwardOnlyCursor() override;

    uint64_t GetCurrentRow() override;

protected:
    int16_t DoFetchRowset(uint16_t in_orientation,
                          int64_t in_offset,
                          uint64_t in_rowsetSize,
                          AppDescriptor* in_ard,
                          uint16_t* out_rowStatuses,
                          uint64_t* out_rowsFetched) override;

    /// HY109 on a rowset of two or more rows, then the common checks.
    void CheckForGetDataErrors(uint16_t in_column) override;

    void OnTruncation(uint64_t in_row, uint16_t in_column) override;
    void FlushTruncationWarnings() override;

    /// Truncated cells not posted yet.
    std::vector<DiagManager::CellCoordinate> m_truncatedCells;

private:
    /// Skips rows for a forward absolute or relative fetch; HY106 for any
    /// other orientation, and for every one when the driver is strict.
    void PositionForEmulatedFetchOrientation(uint16_t in_orientation, int64_t in_offset);

    /// Moves one row; false (and after the result) at its end.
    bool MoveNext();

    /// Fetches the rowset through the result's bulk fetch when it can; true
    /// when it did, with the fetch's code in out_code.
    bool FetchBulk(AppDescriptor& in_ard, uint64_t in_rowsetSize, uint16_t* out_rowStatuses,
                   uint64_t* out_rowsFetched, int16_t& out_code);

    /// Whether this rowset goes through the bulk fetch: asks the result
    /// again after a binding change.
    bool UseBulkFetch(uint64_t in_rowsetSize);

    /// One bulk processor per bound column at the rowset's first row; false
    /// (row by row from now on) when one cannot be made.
    bool PrepareBulkProcessors(AppDescriptor& in_ard);

    /// Settles statuses and posts truncations of a bulk-fetched rowset.
    int16_t FinishBulkRowset(uint64_t in_fetched, uint16_t* io_rowStatuses);

    /// Positions the bound records on the rowset's first row.
    void PositionBoundRecords(uint64_t in_bindType, int64_t in_bindOffset);

    Support::AutoVector<DSI::IBulkProcessor> m_bulkProcessors;
    // Kept from one bulk rowset to the next, so that a fetch allocates
    // nothing once the first has sized them: the statuses of a rowset whose
    // application keeps none, the processors as wrappers, the truncated cells.
    std::vector<uint16_t> m_bulkStatuses;
    std::vector<SqlToCBulkConverterWrapper*> m_bulkWrappers;
    std::vector<DiagManager::CellCoordinate> m_bulkTruncations;
    uint64_t m_rowsetStartRow;
    uint64_t m_maxRows;
    uint64_t m_rowsetRowCount;
    bool m_bulkFetchSupported;
    bool m_reevaluateBulkFetch;
    bool m_rowLimitFromSemantics;
    bool m_strictForwardOnly;
    /// Moving to the next row does no floating-point arithmetic: the result
    /// declares it and no row limit of the semantics is to be told.
    bool m_rowStepFloatingPointFree;
};

} // namespace ODBC
} // namespace Tavro
