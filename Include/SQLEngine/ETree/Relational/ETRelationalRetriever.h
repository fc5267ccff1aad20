#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/SESortKeys.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class IColumns;
class IMemoryContext;
class ITemporaryTable;
class RowProperties;
} // namespace DSI

namespace SQLEngine {

class DSIExtDataEngineContext;
class ETHeapTable;
class ETRelationalExpr;
class ETSortedTemporaryTable;
class ETTemporaryTable;

// What the operators share to make a temporary table for a relation and to
// copy the rows of a relation into one. Stateless.
class ETRelationalRetriever
{
public:
    // A sorted table over the source's rows, compressed and with NULLs placed
    // as the connection says. Long values are found again through the
    // source's bookmarks, or a long-data cache table when it has none.
    static Support::AutoPtr<ETSortedTemporaryTable>
    CreateTable(const DSI::IMemoryContext& in_memoryContext, const std::vector<SESortSpec>& in_sortSpecs,
                DSI::IColumns* in_columns, ETRelationalExpr* in_source, unsigned long in_blockSizeHint,
                unsigned long in_blockCount, const std::atomic<bool>& in_isCanceled,
                DSIExtDataEngineContext* in_context);

    // A heap table of the source's first in_rowLimit rows in sort order.
    static Support::AutoPtr<ETHeapTable>
    CreateHeapTable(const std::vector<SESortSpec>& in_sortSpecs, DSI::IColumns& in_columns,
                    ETRelationalExpr& in_source, uint64_t in_rowLimit, bool in_isRowLimitExact,
                    const DSI::RowProperties& in_rowProperties, DSIExtDataEngineContext& in_context);

    // An unsorted table over the source, filled block by block; long values
    // go to a cache table unless the source's bookmarks may be used.
    static Support::AutoPtr<ETTemporaryTable>
    CreateTable(const DSI::IMemoryContext& in_memoryContext, DSI::IColumns* in_columns, ETRelationalExpr* in_source,
                bool in_compress, unsigned long in_blockSize, unsigned long in_blockCount,
                unsigned long in_minOwnedBlocks, bool in_allowSourceBookmarks);

    // Appends every remaining row of the open source to the table, long
    // values up to the bytes a row keeps. A value the table answers as cut
    // short raises SE_ERR_RIGHT_DATA_TRUNCATION; the cancel flag is polled
    // before every row.
    static void RetrieveAll(DSI::IColumns* in_columns, ETRelationalExpr* in_source, DSI::ITemporaryTable* io_table,
                            const std::atomic<bool>& in_isCanceled);

    // One request per column, each with a holder of the column's type: long
    // data read up to the bytes a temporary table keeps in a row, other
    // values whole. Null columns, or requests already made, are internal
    // assertions.
    static void InitDataRequests(DSI::IColumns* in_columns, std::vector<ETDataRequest>& io_dataRequests);
};

} // namespace SQLEngine
} // namespace Tavro
