#pragma once

#include "DSI/IResult.h"
#include "SQLEngine/SESortKeys.h"
#include "DSI/IMemoryContext.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <atomic>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIResultSetColumns;
class IMemoryContext;
class IStatement;
} // namespace DSI

namespace SQLEngine {

class DSIExtCustomBehaviorProvider;
class ETSortedTemporaryTable;

// A result that copies every row of another result into a sorted temporary
// table when it is constructed, then serves them in sort order: catalog
// results in the order ODBC prescribes.
class DSIExtSortedResultSet : public DSI::IResult
{
public:
    // Takes the source (the invalid-argument error for none) and reads all
    // its rows. The null collation and compression go to the sorted table.
    DSIExtSortedResultSet(DSI::IStatement& in_statement, const DSI::IMemoryContext& in_memoryContext,
                          Support::AutoPtr<DSI::IResult> in_source, const std::vector<SESortSpec>& in_sortSpecs,
                          DSIExtCustomBehaviorProvider* in_provider, unsigned int in_nullCollation, bool in_compress);
    // The same over a memory context that the result keeps as long as it
    // lives (a context of its own, such as a catalog result's).
    DSIExtSortedResultSet(DSI::IStatement& in_statement, Support::SharedPtr<DSI::IMemoryContext> in_memoryContext,
                          Support::AutoPtr<DSI::IResult> in_source, const std::vector<SESortSpec>& in_sortSpecs,
                          DSIExtCustomBehaviorProvider* in_provider, unsigned int in_nullCollation, bool in_compress);
    ~DSIExtSortedResultSet() override;

    DSIExtSortedResultSet(const DSIExtSortedResultSet&) = delete;
    DSIExtSortedResultSet& operator=(const DSIExtSortedResultSet&) = delete;

    // "FuncNotSupported".
    uint64_t BulkFetch(uint64_t in_rowsetSize, const std::vector<DSI::IBulkProcessor*>& in_processors) override;
    void CloseCursor() override;
    void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(uint16_t in_column) override;
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;
    void MarkCell(uint16_t in_column) override;
    DSI::DSIResultType GetResultType() override;
    // Always: the rows copied from the source.
    bool HasRowCount() override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    // The source's columns.
    DSI::IColumns* GetSelectColumns() override;
    bool IsBulkFetchSupported(std::set<uint32_t>& io_columnsNeeded) override;
    // Forward only ("CursorTypeNotSupported" otherwise).
    void SetCursorType(DSI::DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(uint64_t in_rowsetSize) override;
    // The first move goes to the first sorted row whatever is asked; later
    // moves go to the sorted table as asked.
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;

private:
    // Reads the source's rows into the sorted table and sorts them. Unless
    // the source has long data, the rows are read first, so that the
    // table's cells are as wide as the values they hold.
    void InitializeData(const std::vector<SESortSpec>& in_sortSpecs, DSIExtCustomBehaviorProvider* in_provider,
                        unsigned int in_nullCollation, bool in_compress);
    void CreateSortedTable(Support::AutoPtr<DSI::DSIResultSetColumns> in_storedColumns,
                           const std::vector<SESortSpec>& in_sortSpecs, DSIExtCustomBehaviorProvider* in_provider,
                           unsigned int in_nullCollation, bool in_compress);

    DSI::IStatement* m_statement;
    const DSI::IMemoryContext* m_memoryContext;
    // A context the result keeps, held until the sorted table, which books
    // under it, is gone.
    Support::SharedPtr<DSI::IMemoryContext> m_ownedContext;
    // The columns the sorted table stores, which must outlive it.
    Support::AutoPtr<DSI::DSIResultSetColumns> m_storedColumns;
    Support::AutoPtr<ETSortedTemporaryTable> m_sortedTable;
    Support::AutoPtr<DSI::IResult> m_source;
    bool m_isMoved;
    // Polled by the sorted table; nothing here raises it.
    std::atomic<bool> m_isCanceled;
};

} // namespace SQLEngine
} // namespace Tavro
