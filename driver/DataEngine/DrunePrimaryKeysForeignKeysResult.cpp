/*
 * Serves the rows of a primary-key or foreign-key metadata query. The constructor takes over the
 * caller's filters, builds the output columns and then starts the client request over them, unless
 * the result is known to be empty. MoveToNextRow() pulls rows from the base class and, unless the
 * result is marked unfiltered, skips those that CheckRow() rejects. CheckRow() loads the matching
 * column into each filter's own cell and asks the filter for its verdict.
 */
#include "driver/DataEngine/DrunePrimaryKeysForeignKeysResult.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/Core/DruneStatement.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIMetadataColumns.h"
#include "DSI/DSIMetadataFilter.h"
#include "DSI/DSIOutputMetadataColumn.h"
#include "DSI/DSIOutputMetadataColumnFactory.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/ILogger.h"

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOPrimaryKeysResult";

// A key result has no custom columns.
const std::vector<DSI::DSICustomMetadataColumn*>& EmptyCustomMetaColumns()
{
    // Static because a reference to its vector is returned and must stay valid after the call.
    static const Support::AutoVector<DSI::DSICustomMetadataColumn> EMPTY_CUSTOM_META_COLUMNS;
    return EMPTY_CUSTOM_META_COLUMNS.GetVector();
}

// The key tables' catalog, schema and name of a foreign-key row sit at 0
// to 2 and 4 to 6: PKCOLUMN_NAME lies between them.
uint16_t FilteredColumn(DSI::DSIMetadataTableID in_tableId, size_t in_filterIndex)
{
    // For foreign keys, filters 0 to 2 read columns 0 to 2 and filters 3 to 5 read columns 4 to 6.
    // For primary keys the index is the column. The filters must therefore arrive in column order.
    const bool isPastPrimaryKeyColumn = (DSI::DSI_FOREIGN_KEYS_METADATA == in_tableId) && (in_filterIndex >= 3);
    return static_cast<uint16_t>(isPastPrimaryKeyColumn ? in_filterIndex + 1 : in_filterIndex);
}

} // namespace

// The column list holds raw pointers, and this holder frees them. As a member it is also destroyed
// when the result's constructor throws after the list was filled, a case in which the result's own
// destructor does not run.
DrunePrimaryKeysForeignKeysResult::OutputColumns::~OutputColumns()
{
    for (DSI::DSIOutputMetadataColumn* column : m_columns)
    {
        delete column;
    }
}

DrunePrimaryKeysForeignKeysResult::DrunePrimaryKeysForeignKeysResult(
    DruneStatement& in_statement, DruneSettings& in_settings, DSI::DSIMetadataTableID in_tableId,
    const std::vector<Support::Variant>& in_restrictions, std::vector<DSI::DSIMetadataFilter*>& io_filters,
    bool in_isUnfiltered, bool in_isEmpty)
    : DruneResultSetBase(in_statement, in_settings, nullptr),
      m_tableId(in_tableId),
      m_isUnfiltered(in_isUnfiltered),
      m_isEmpty(in_isEmpty)
{
    LogEntrance(CLASS_NAME);
    // The filters are ours before anything can fail.
    m_filters.reserve(io_filters.size());
    for (DSI::DSIMetadataFilter*& filter : io_filters)
    {
        m_filters.TakeOwnership(filter);
        // Nulled so that the caller's list no longer refers to a filter now owned here.
        filter = nullptr;
    }
    io_filters.clear();
    DSI::DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
        &in_statement, in_tableId, false, in_settings.m_odbcVersion > 2, m_outputColumns.m_columns, nullptr);
    m_metadataColumns.Attach(new DSI::DSIMetadataColumns(m_outputColumns.m_columns, EmptyCustomMetaColumns()));
    // The columns exist by now, so GetSelectColumns() works for an empty result as well, but no
    // request is sent and no execution context is set.
    if (m_isEmpty)
    {
        return;
    }
    DruneQueryExecutionContext* context = (DSI::DSI_PRIMARY_KEYS_METADATA == in_tableId)
                                              ? m_client->GetPrimaryKeys(in_restrictions, *m_metadataColumns)
                                              : m_client->GetForeignKeys(in_restrictions, *m_metadataColumns);
    // Ownership is taken first, and the plain pointer below refers to the same object.
    m_ownedQueryExecutionContext.Attach(context);
    m_queryExecutionContext = context;
}

// The thread must be stopped in this body: the members, including the columns, are destroyed after
// it and before the base class destructor runs.
DrunePrimaryKeysForeignKeysResult::~DrunePrimaryKeysForeignKeysResult()
{
    LogEntrance("~FOPrimaryKeysResult");
    // The fetch thread may read the columns the context was made over.
    StopFetchThread();
}

void DrunePrimaryKeysForeignKeysResult::LogEntrance(const char* in_function) const
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function);
}

DSI::IColumns* DrunePrimaryKeysForeignKeysResult::GetSelectColumns()
{
    LogEntrance("GetSelectColumns");
    return m_metadataColumns.Get();
}

bool DrunePrimaryKeysForeignKeysResult::RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                                     int64_t in_maxSize)
{
    LogEntrance("RetrieveData");
    return DruneResultSetBase::RetrieveData(in_column, io_data, in_offset, in_maxSize);
}

bool DrunePrimaryKeysForeignKeysResult::MoveToNextRow()
{
    LogEntrance("MoveToNextRow");
    // Tested first, since an empty result has no execution context from which the base could
    // fetch.
    if (m_isEmpty)
    {
        return false;
    }
    if (m_isUnfiltered)
    {
        return DruneResultSetBase::MoveToNextRow();
    }
    while (DruneResultSetBase::MoveToNextRow())
    {
        if (CheckRow())
        {
            return true;
        }
    }
    return false;
}

// True when the server has no catalogs and the catalog cell is null or empty. Column 4 counts as a
// catalog just for foreign keys, where it belongs to the second table.
bool DrunePrimaryKeysForeignKeysResult::IsBlankSyntheticCatalog(uint16_t in_column, const Support::SqlData& in_cell) const
{
    const bool isCatalogColumn = (0 == in_column) || ((DSI::DSI_FOREIGN_KEYS_METADATA == m_tableId) && (4 == in_column));
    return !m_settings.m_isServerSupportsCatalogs && isCatalogColumn && (in_cell.IsNull() || (0 == in_cell.GetLength()));
}

// A row passes when all filters accept it, so the first refusal ends the check, and without
// filters every row passes.
bool DrunePrimaryKeysForeignKeysResult::CheckRow()
{
    LogEntrance("CheckRow");
    for (size_t i = 0; i < m_filters.size(); ++i)
    {
        DSI::DSIMetadataFilter& filter = *m_filters[i];
        Support::SqlData& cell = *filter.GetSqlData();
        const uint16_t column = FilteredColumn(m_tableId, i);
        DruneResultSetBase::RetrieveData(column, &cell, 0, -1);
        if (IsBlankSyntheticCatalog(column, cell))
        {
            // Puts the driver's own catalog name into the filter's cell before the test. Otherwise
            // a filter on DRUNE_CATALOG would be compared with a blank and drop rows that belong
            // to it. The change stays in that cell, and RetrieveData() still reads from the base
            // class.
            DSI::DSITypeUtilities::OutputWVarCharStringData(Support::tavro_wstring(DRUNE_CATALOG), &cell, 0, -1);
        }
        if (!filter.Filter())
        {
            return false;
        }
    }
    return true;
}

} // namespace Drune
} // namespace Tavro
