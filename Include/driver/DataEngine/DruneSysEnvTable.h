// The server's configuration as the two-column table
// "SPARK"."spark_system"."spark_system" (envkey, envvalue): the rows of the
// server command "set -v" (or "set"), then two rows of the driver's own, the
// server version and the distribution vendor. A failure while the server
// rows are read ends them, and the driver rows follow.
#pragma once

#include "driver/DataEngine/DruneTable.h"

#include "DSI/DSIResultSetColumns.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace Drune {

class DruneRowSetBuffer;

class DruneSysEnvTable : public DruneTable
{
public:
    // Runs the server command at once; its errors, and those of the cache's
    // columns, propagate.
    DruneSysEnvTable(DruneStatement& in_statement, DruneSettings& in_settings, DruneMetadataCache& in_metadataCache,
                     const std::string& in_catalog, const std::string& in_currentCatalog, const std::string& in_schema,
                     const std::string& in_table);
    ~DruneSysEnvTable() override;

    // "set" with m_useSetCommandForSystemTable, else "set -v"; chosen once.
    const std::string& GetTableDataRetrievalStatment() override;

    // The cache's columns, the value column widened to the longest value
    // known when the table is filled (the connection's and the driver's own
    // rows), and at least VALUE_COLUMN_MIN_LENGTH: the engine's temporary
    // tables keep no more of a value than its column declares.
    DSI::IColumns* GetSelectColumns() override;

    static constexpr uint64_t VALUE_COLUMN_MIN_LENGTH = 255;

protected:
    // The server rows, then the driver rows; a SharkServer's table ends after
    // "SysTblRowLimit" + 1 server rows, without the driver rows.
    bool MoveToNextRow() override;

    // Runs the server command and readies the driver rows after it.
    void MakeReadContext() override;

private:
    // The server version and the vendor, in the server's row shape.
    void AddDriverRows();
    // Points the current row before the first driver row.
    void SwitchToDriverRows();
    bool MoveToNextDriverRow();

    Support::AutoPtr<DruneRowSetBuffer> m_driverRowBuffer;
    // The cache's columns, given back to the schema before the copy goes.
    DSI::IColumns* m_cachedColumns;
    Support::AutoPtr<DSI::DSIResultSetColumns> m_ownedColumns;
    uint64_t m_valueColumnLength;
    // Set once reading has switched from the server rows.
    bool m_isReadingDriverRows;
};

} // namespace Drune
} // namespace Tavro
