/*
 * Gives a result set its default behaviour: data changes, bookmarks, index changes and bulk fetch
 * raise the invalid-operation error, while the batch and row notifications do nothing. A subclass
 * replaces the parts it supports, and parts that belong together have to be replaced together. The
 * index of select column names is the one piece with state: it is built on first use and kept.
 */
#include "SQLEngine/DSIExtResultSet.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/DSIExtIndex.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SEUtilities.h"

namespace Tavro {
namespace SQLEngine {

DSIExtResultSet::~DSIExtResultSet() = default;

// The index is built once, so columns that change after the first call are not reflected in it.
// Without select columns the call raises an error and stores nothing.
const AEColumnNameIndex& DSIExtResultSet::GetSelectColumnNames()
{
    if (!m_selectColumnNames.IsNull())
    {
        return *m_selectColumnNames;
    }
    DSI::IColumns* columns = GetSelectColumns();
    if (nullptr == columns)
    {
        SETHROW_INVALID_OPR("GetSelectColumnNames");
    }
    Support::AutoPtr<AEColumnNameIndex> names(new AEColumnNameIndex());
    Support::tavro_wstring scratch;
    const uint16_t count = columns->GetColumnCount();
    names->Reserve(count);
    bool hasUnnamedColumn = false;
    for (uint16_t column = 0; column < count; ++column)
    {
        DSI::IColumn* selectColumn = columns->GetColumn(column);
        // Unnamed columns are added too, so that names go in one per column and in column order.
        names->Add(selectColumn->ReadName(scratch));
        hasUnnamedColumn = hasUnnamedColumn || selectColumn->IsUnnamed();
    }
    // Both members are set only after the loop. If reading a name throws, the index stays null and
    // the next call builds it afresh, with no half-filled index left behind.
    m_hasUnnamedSelectColumn = hasUnnamedColumn;
    m_selectColumnNames = std::move(names);
    return *m_selectColumnNames;
}

uint64_t DSIExtResultSet::BulkFetch(uint64_t, const std::vector<DSI::IBulkProcessor*>&)
{
    SETHROW_INVALID_OPR("BulkFetch");
}

void DSIExtResultSet::MarkCell(uint16_t) {}

DSI::DSIResultType DSIExtResultSet::GetResultType()
{
    return DSI::RESULT_SET;
}

// Goes with BulkFetch, which raises an error here: a subclass that answers true has to implement
// that as well.
bool DSIExtResultSet::IsBulkFetchSupported(std::set<uint32_t>&)
{
    return false;
}

void DSIExtResultSet::SetFetchRowsetSize(uint64_t) {}

void DSIExtResultSet::AppendRow()
{
    SETHROW_INVALID_OPR("AppendRow");
}

void DSIExtResultSet::CreateIndex(const Support::tavro_wstring&, std::vector<DSIExtIndexColumn>&,
                                  const Support::tavro_wstring&, bool)
{
    SETHROW_INVALID_OPR("CreateIndex");
}

void DSIExtResultSet::DeleteRow()
{
    SETHROW_INVALID_OPR("DeleteRow");
}

void DSIExtResultSet::DropIndex(const IIndexMetadata*)
{
    SETHROW_INVALID_OPR("DropIndex");
}

// A size of 0 stands for no bookmark support, and DSIExtSimpleResultSet::SetBookmarkSource refuses
// a source on that ground. A subclass that returns another size needs GetBookmark and GotoBookmark
// too.
uint32_t DSIExtResultSet::GetBookmarkSize()
{
    return 0;
}

void DSIExtResultSet::GetBookmark(unsigned char*)
{
    SETHROW_INVALID_OPR("GetBookmark");
}

bool DSIExtResultSet::GotoBookmark(const unsigned char*)
{
    SETHROW_INVALID_OPR("GotoBookmark");
}

bool DSIExtResultSet::IsOffsetSupported()
{
    return false;
}

void DSIExtResultSet::OnFinishDMLBatch() {}

void DSIExtResultSet::OnFinishDMLBatch(Support::AutoPtr<DSI::IResult>& io_result)
{
    // The caller's pointer is null on return, so no result comes back from the batch.
    io_result.Attach(nullptr);
    OnFinishDMLBatch();
}

void DSIExtResultSet::OnFinishRowUpdate() {}

void DSIExtResultSet::OnAbandonDMLBatch() {}

bool DSIExtResultSet::IsColumnLengthDeclared(uint16_t)
{
    return true;
}

void DSIExtResultSet::OnStartDMLBatch(DMLType, uint64_t) {}

void DSIExtResultSet::OnStartDMLBatch(DMLType in_type, uint64_t in_rowCount, const std::vector<uint16_t>& in_columns)
{
    // An empty column list is the same as the overload without one. A list with columns is refused
    // before the batch is started.
    if (!in_columns.empty())
    {
        SETHROW_INVALID_OPR("OnStartDMLBatch");
    }
    OnStartDMLBatch(in_type, in_rowCount);
}

void DSIExtResultSet::OnStartRowUpdate() {}

uint16_t DSIExtResultSet::ResolveColumn(Support::SharedPtr<DSIExtResultSet>, uint16_t)
{
    SETHROW_INVALID_OPR("ResolveColumn");
}

bool DSIExtResultSet::WriteData(uint16_t, Support::SqlData*, int64_t, bool)
{
    SETHROW_INVALID_OPR("WriteData");
}

// Index ------------------------------------------------------------------------------------------------

DSIExtIndex::~DSIExtIndex() = default;

const unsigned char* DSIExtIndex::GetTableBookmark() const
{
    return RequireBookmark(m_tableBookmark, "GetTableBookmark");
}

} // namespace SQLEngine
} // namespace Tavro
