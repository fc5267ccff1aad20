// The names of one page of a SHOW TABLES or SHOW VIEWS result, split into
// regular, temporary and global temporary ones by the columns that the
// settings ShowTablesTableNameColIdx and ShowTablesIsTempTableColIdx name.
#pragma once

#include "driver/DataEngine/DruneTableDescription.h"

#include <string>
#include <vector>

namespace Tavro {
namespace Drune {

class DruneRowSetBuffer;
class DruneSettings;

// Which columns of the result a page is read by.
struct DruneShowTablesLayout
{
    unsigned m_tableNameColumn = 0;
    unsigned m_isTemporaryColumn = 0;
    // The is-temporary column exists and holds booleans.
    bool m_hasIsTemporaryColumn = false;
    // The column before the table name exists and holds strings.
    bool m_hasDatabaseColumn = false;
};

class DruneShowTablesPage
{
public:
    // The layout of the buffer's current page, checked against the settings:
    // "DruneInvalidTableNameColIdx" when the table-name column is past the
    // last column, "DruneTableNameColInvalidDataType" when it does not hold
    // strings. A row-based page is judged by its first row.
    static DruneShowTablesLayout CheckLayout(const DruneRowSetBuffer& in_buffer, bool in_isColumnar,
                                             const DruneSettings& in_settings);

    // The rows of the current sub-page, in order: regular names unless the
    // is-temporary cell is true; temporary views of SHOW VIEWS in the
    // global temporary schema to out_globalTemporary; other temporary ones
    // to out_temporary.
    static void SplitSubPage(const DruneRowSetBuffer& in_buffer, bool in_isColumnar,
                             const DruneShowTablesLayout& in_layout, const std::string& in_globalTempSchema,
                             bool in_isTables, std::vector<std::string>& out_regular,
                             std::vector<std::string>& out_temporary, std::vector<std::string>& out_globalTemporary);

    // One table record of that type per name, in order; the names are
    // moved into the records.
    static void AppendDescriptions(std::vector<std::string>& io_names, const char* in_type,
                                   std::vector<DruneTableDescription>& io_tables);
};

} // namespace Drune
} // namespace Tavro
