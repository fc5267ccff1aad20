/*
 * Creates the temporary tables that hold a relation's rows, either sorted, as a heap with a row
 * limit or in plain order, and fills a table from an open relation. Compression and the place of
 * NULLs in the order come from connection properties, except for the plain table, whose caller
 * decides on compression. RetrieveAll does the filling with one data request per column, set up by
 * InitDataRequests and used again for each row.
 */
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/ITemporaryTable.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "DSI/TemporaryTable/TemporaryTable.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/ETHeapTable.h"
#include "SQLEngine/ETMSSwapAssistant.h"
#include "SQLEngine/ETSortedTemporaryTable.h"
#include "SQLEngine/ETTemporaryTable.h"
#include "SQLEngine/ETTemporaryTableInfo.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"
#include "Support/AttributeData.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const Support::AttributeData& ConnectionProperty(DSIExtDataEngineContext& in_context, DSI::DSIConnPropertyKey in_key)
{
    const Support::AttributeData* value = in_context.GetProperty(in_key);
    // Every connection of the DSI bases holds a default for both keys.
    TAVRO_ASSERT(value);
    return *value;
}

bool ShouldCompress(DSIExtDataEngineContext& in_context)
{
    // The property is a 16-bit number; any value but 0 turns compression on.
    return 0 != ConnectionProperty(in_context, DSI::DSI_CONN_SHOULD_COMPRESS).GetUInt16Value();
}

unsigned int NullCollation(DSIExtDataEngineContext& in_context)
{
    return ConnectionProperty(in_context, DSI::DSI_CONN_NULL_COLLATION).GetUInt32Value();
}

} // namespace

Support::AutoPtr<ETSortedTemporaryTable>
ETRelationalRetriever::CreateTable(const DSI::IMemoryContext& in_memoryContext,
                                   const std::vector<SESortSpec>& in_sortSpecs, DSI::IColumns* in_columns,
                                   ETRelationalExpr* in_source, unsigned long in_blockSizeHint,
                                   unsigned long in_blockCount, const std::atomic<bool>& in_isCanceled,
                                   DSIExtDataEngineContext* in_context)
{
    TAVRO_ASSERT(in_context);
    // Read once and given to both the table information and the table, so that the two agree on
    // the row format.
    const bool compress = ShouldCompress(*in_context);
    // Long values are found again through the source's bookmarks where it
    // has them; the information makes a cache table where it has none.
    Support::AutoPtr<DSI::TemporaryTableInfo> info(
        new ETTemporaryTableInfo(in_memoryContext, compress, in_columns, in_source, false));
    return Support::AutoPtr<ETSortedTemporaryTable>(new ETSortedTemporaryTable(
        in_memoryContext, in_sortSpecs, std::move(info), in_source, in_blockSizeHint, in_blockCount, in_isCanceled,
        in_context->GetCustomBehaviorProvider(), NullCollation(*in_context), compress));
}

Support::AutoPtr<ETHeapTable>
ETRelationalRetriever::CreateHeapTable(const std::vector<SESortSpec>& in_sortSpecs, DSI::IColumns& in_columns,
                                       ETRelationalExpr& in_source, uint64_t in_rowLimit, bool in_isRowLimitExact,
                                       const DSI::RowProperties& in_rowProperties,
                                       DSIExtDataEngineContext& in_context)
{
    // This table gets no memory context, block sizes or compression flag; it works from the row
    // limit and the row properties, and receives the whole engine context.
    return Support::AutoPtr<ETHeapTable>(new ETHeapTable(in_columns, in_context.GetCustomBehaviorProvider(),
                                                         in_sortSpecs, NullCollation(in_context), in_source,
                                                         in_rowLimit, in_isRowLimitExact, in_rowProperties,
                                                         in_context));
}

Support::AutoPtr<ETTemporaryTable>
ETRelationalRetriever::CreateTable(const DSI::IMemoryContext& in_memoryContext, DSI::IColumns* in_columns,
                                   ETRelationalExpr* in_source, bool in_compress, unsigned long in_blockSize,
                                   unsigned long in_blockCount, unsigned long in_minOwnedBlocks,
                                   bool in_allowSourceBookmarks)
{
    // The last argument has the opposite sense of in_allowSourceBookmarks: false lets the source's
    // bookmarks be used, as the sorted table above does.
    Support::AutoPtr<DSI::TemporaryTableInfo> info(
        new ETTemporaryTableInfo(in_memoryContext, in_compress, in_columns, in_source, !in_allowSourceBookmarks));
    // in_blockCount is a wish; the memory manager settles the number the swap assistant works
    // with.
    Support::AutoPtr<DSI::ISwapAssistant> assistant(
        new ETMSSwapAssistant(DSI::MemoryManager::GetInstance()->ChooseBlockCount(in_blockCount)));
    return Support::AutoPtr<ETTemporaryTable>(new ETTemporaryTable(in_memoryContext, std::move(info), in_source,
                                                                   in_blockSize, in_minOwnedBlocks,
                                                                   std::move(assistant), in_compress));
}

// Appends all rows that follow the source's position to the table. The source must be open and
// still stand before its first row to be copied whole, since the loop begins with a NEXT. Neither
// the source nor the table is closed or rewound here.
void ETRelationalRetriever::RetrieveAll(DSI::IColumns* in_columns, ETRelationalExpr* in_source,
                                        DSI::ITemporaryTable* io_table, const std::atomic<bool>& in_isCanceled)
{
    TAVRO_ASSERT(in_source);
    TAVRO_ASSERT(in_source->IsOpen());
    TAVRO_ASSERT(in_columns);
    TAVRO_ASSERT(io_table);
    // Freed on every way out.
    std::vector<ETDataRequest> requests;
    InitDataRequests(in_columns, requests);
    const ETMoveRequest next(DSI::DSI_DIR_NEXT, 1);
    const uint16_t count = static_cast<uint16_t>(requests.size());
    for (;;)
    {
        // Checked before every row. A cancel leaves by exception with the rows so far still in the
        // table, so the caller must not take the table as filled until this method has returned.
        CheckAndThrowIfCanceled(in_isCanceled);
        if (!in_source->Move(next))
        {
            return;
        }
        // The row has to exist before its columns can be written.
        io_table->AppendRow();
        for (uint16_t column = 0; column < count; ++column)
        {
            ETDataRequest& request = requests[column];
            // The requests are shared by all rows: without this, a NULL in one row could still
            // mark the value of the next row as NULL.
            request.GetSqlData()->SetNull(false);
            // The answer whether more remains is not used. A long value is cut at the size set in
            // InitDataRequests; the other columns ask for all their data.
            in_source->RetrieveData(column, request);
            // True means the table could not take the whole value, which ends the copy with an
            // error rather than storing a shortened value.
            if (io_table->WriteData(column, request.GetSqlData(), static_cast<uint64_t>(request.GetOffset())))
            {
                SETHROW(SE_ERR_RIGHT_DATA_TRUNCATION);
            }
        }
    }
}

void ETRelationalRetriever::InitDataRequests(DSI::IColumns* in_columns, std::vector<ETDataRequest>& io_dataRequests)
{
    TAVRO_ASSERT(in_columns);
    TAVRO_ASSERT(io_dataRequests.empty());
    const uint16_t count = in_columns->GetColumnCount();
    // Reserved up front, so the requests are not moved while the vector fills.
    io_dataRequests.reserve(count);
    for (uint16_t column = 0; column < count; ++column)
    {
        Support::SqlTypeMetadata* metadata = in_columns->GetColumn(column)->GetMetadata();
        io_dataRequests.emplace_back(metadata, false);
        // Long columns bring at most what the temporary table caches of a long value, which bounds
        // the memory a row needs; all others are read whole.
        io_dataRequests.back().SetMaxSize(DSI::RowProperties::IsLongData(*metadata)
                                              ? DSI::TemporaryTable::GetMaxCachedLOBSize()
                                              : ETDataRequest::RETRIEVE_ALL_DATA);
    }
    // A request's index is its column number, and RetrieveAll relies on it.
    TAVRO_ASSERT(io_dataRequests.size() == in_columns->GetColumnCount());
}

} // namespace SQLEngine
} // namespace Tavro
