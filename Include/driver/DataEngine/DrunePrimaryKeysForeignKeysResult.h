// The result of SQLPrimaryKeys and SQLForeignKeys: the rows of the server's
// key call read like those of a query, optionally filtered here on the key
// tables' catalog, schema and name; or, when keys are turned off, an empty
// result with the catalog function's columns that asks the server nothing.
// The rows come in the server's order.
#pragma once

#include "driver/DataEngine/DruneResultSetBase.h"

#include "DSI/DSIMetadataTableID.h"
#include "Support/AutoPtr.h"
#include "Support/Variant.h"

#include <vector>

namespace Tavro {
namespace DSI {
class DSIMetadataColumns;
class DSIMetadataFilter;
class DSIOutputMetadataColumn;
} // namespace DSI

namespace Drune {

class DrunePrimaryKeysForeignKeysResult : public DruneResultSetBase
{
public:
    // in_tableId is 7 (foreign keys) or 8 (primary keys). The filters are
    // taken over and io_filters emptied, also when the server call fails.
    // in_isUnfiltered returns every row the server sends; in_isEmpty makes
    // no server call and has no row.
    DrunePrimaryKeysForeignKeysResult(DruneStatement& in_statement, DruneSettings& in_settings,
                                      DSI::DSIMetadataTableID in_tableId,
                                      const std::vector<Support::Variant>& in_restrictions,
                                      std::vector<DSI::DSIMetadataFilter*>& io_filters, bool in_isUnfiltered,
                                      bool in_isEmpty);
    ~DrunePrimaryKeysForeignKeysResult() override;

    // The catalog function's standard columns.
    DSI::IColumns* GetSelectColumns() override;

    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;

    // Whether the current row passes every filter: filter i checks column
    // i, and for foreign keys from the fourth filter on column i + 1, so
    // that the filters meet the primary-key table's catalog, schema and
    // name, then the foreign-key table's, past PKCOLUMN_NAME. The cell is
    // read into the filter's own holder. A server without catalogs leaves
    // the key tables' catalog blank: its tables are in the synthetic
    // catalog "SPARK", and a catalog filter (the current catalog when none
    // is given) sees that.
    bool CheckRow();

protected:
    bool MoveToNextRow() override;

private:
    // Owns the output columns.
    struct OutputColumns
    {
        OutputColumns() = default;
        OutputColumns(const OutputColumns&) = delete;
        OutputColumns& operator=(const OutputColumns&) = delete;
        ~OutputColumns();

        std::vector<DSI::DSIOutputMetadataColumn*> m_columns;
    };

    void LogEntrance(const char* in_function) const;
    bool IsBlankSyntheticCatalog(uint16_t in_column, const Support::SqlData& in_cell) const;

    const DSI::DSIMetadataTableID m_tableId;
    OutputColumns m_outputColumns;
    Support::AutoPtr<DSI::DSIMetadataColumns> m_metadataColumns;
    Support::AutoVector<DSI::DSIMetadataFilter> m_filters;
    const bool m_isUnfiltered;
    const bool m_isEmpty;
};

} // namespace Drune
} // namespace Tavro
