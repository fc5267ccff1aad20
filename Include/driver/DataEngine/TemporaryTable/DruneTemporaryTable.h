// The SQL engine's table object of an ODBC temporary table: inserted rows
// become lines of the server-side table's data file, one escaped text cell
// per column (NULL as "\N"), each followed by the field delimiter; reading first loads the
// collected file into the server table and then reads it like any server
// table, under its generated name. Belongs to one statement; every access
// to the server-side table holds the manager's lock of its entry.
#pragma once

#include "driver/DataEngine/DruneTable.h"

#include <string>
#include <vector>

namespace Tavro {
namespace Drune {

class DruneTemporaryTableManager;

class DruneTemporaryTable : public DruneTable
{
public:
    // in_table is the ODBC name; in_openType 0 (read only) loads the
    // collected rows into the server table now. "TempTableNotExistError"
    // when the manager has no such table; load failures propagate.
    DruneTemporaryTable(DruneStatement& in_statement, DruneSettings& in_settings, DruneMetadataCache& in_metadataCache,
                        DruneTemporaryTableManager& in_manager, const std::string& in_catalog,
                        const std::string& in_currentCatalog, const std::string& in_schema,
                        const std::string& in_table, int32_t in_openType);
    ~DruneTemporaryTable() override;

    // Starts a new pending row, sized to the table's columns.
    void AppendRow() override;
    // Adds a value's text to the column's entry of the pending row; NULL and
    // defaults become the NULL marker. Returns false.
    bool WriteData(uint16_t in_column, Support::SqlData* in_value, int64_t in_offset, bool in_isDefault) override;
    // Writes the pending row into the data file.
    void OnFinishRowUpdate() override;

    const std::string& GetBackendTableName() override;

protected:
    void MakeReadContext() override;

private:
    // One pending cell: its text as written (escaped only into the file),
    // or NULL.
    struct PendingCell
    {
        std::string text;
        bool isNull = false;
    };

    DruneTemporaryTableManager& m_manager;
    std::vector<PendingCell> m_pendingRow;
    std::string m_conversionBuffer;
};

} // namespace Drune
} // namespace Tavro
