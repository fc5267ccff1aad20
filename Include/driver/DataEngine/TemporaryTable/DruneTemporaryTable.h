// The SQL engine's table object of an ODBC temporary table: inserted rows
// become lines of the server-side table's data file, one escaped text cell
// per column (NULL as "\N"), each followed by the field delimiter; reading
// first loads the collected file into the server table and then reads it
// like any server table, under its generated name. A DML batch is all or
// nothing: it starts a data file of its own, which is loaded when the batch
// ends and deleted when the batch fails, so that a failed statement leaves
// the table as it was. Belongs to one statement; every access to the
// server-side table holds the manager's lock of its entry.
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

    // Starts a new pending row, sized to the table's columns, all empty;
    // nothing reaches the data file yet.
    void AppendRow() override;
    // Adds a value's text to the column's entry of the pending row; NULL and
    // defaults become the NULL marker. Returns false.
    bool WriteData(uint16_t in_column, Support::SqlData* in_value, int64_t in_offset, bool in_isDefault) override;
    // Writes the pending row, whose values all converted, into the data
    // file: the row terminator before all but a file's first row, then the
    // cells.
    void OnFinishRowUpdate() override;

    // A batch begins its own data file: rows still pending from writes
    // outside a batch are loaded first.
    void OnStartDMLBatch(DMLType in_type, uint64_t in_rowCount) override;
    // Loads the batch's rows; when that fails, they are deleted and the
    // failure passes on.
    void OnFinishDMLBatch() override;
    using DruneTable::OnFinishDMLBatch;
    using DruneTable::OnStartDMLBatch;
    // Deletes the data file of the failed batch, with its rows.
    void OnAbandonDMLBatch() override;

    // A STRING column's length is only described (by the settings' default
    // string length); CHAR and VARCHAR columns declare theirs.
    bool IsColumnLengthDeclared(uint16_t in_column) override;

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
    // The pending row's line, built whole before it goes to the data file.
    std::string m_rowText;
};

} // namespace Drune
} // namespace Tavro
