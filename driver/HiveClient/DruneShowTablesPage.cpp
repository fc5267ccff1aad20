/*
 * Sorts the table names of a fetched result into regular, temporary and global temporary lists,
 * for both row-based and columnar Thrift row sets. CheckLayout settles from one page which columns
 * can be used, and SplitSubPage then relies on that layout without testing column types again, so
 * the check has to come first. SplitSubPage appends to the caller's lists, which lets names gather
 * over several sub-pages. AppendDescriptions finally turns one such list into table descriptions
 * of a single type. No state is kept between calls: the layout and the lists carry everything.
 */
#include "driver/HiveClient/DruneShowTablesPage.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NarrowStringUtilities.h"

#include <algorithm>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;

namespace {

// Parameters fill the message in the order given: for a column index out of range, the index first
// and then the column count.
[[noreturn]] void ThrowLayoutError(const char* in_key, const std::vector<std::string>& in_parameters)
{
    std::vector<Support::tavro_wstring> parameters;
    for (const std::string& parameter : in_parameters)
    {
        parameters.push_back(Support::tavro_wstring(parameter));
    }
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, Support::tavro_wstring(in_key),
                                       parameters));
}

// The rows of the current sub-page that the page's value lists hold.
std::pair<size_t, size_t> SubPageRows(const DruneRowSetBuffer& in_buffer, size_t in_available)
{
    // Negative bounds count as 0 before the cast, which would otherwise turn them into huge sizes.
    // With a start of 2, an end of 5 and 4 available rows the range is {2, 4}; an end before the
    // start gives an empty range at the start.
    const size_t begin = static_cast<size_t>(std::max<int64_t>(0, in_buffer.m_subPageStartRowIdx));
    const size_t end = std::min(in_available, static_cast<size_t>(std::max<int64_t>(0, in_buffer.m_subPageEndRowIdx)));
    return {begin, std::max(begin, end)};
}

// The global flag counts only for a temporary row; a regular one goes to the regular list whatever
// that flag says.
std::vector<std::string>& TargetOf(bool in_isTemporary, bool in_isGlobal, std::vector<std::string>& io_regular,
                                   std::vector<std::string>& io_temporary, std::vector<std::string>& io_global)
{
    return !in_isTemporary ? io_regular : (in_isGlobal ? io_global : io_temporary);
}

} // namespace

// Only the table name column is mandatory: a missing or non-string one throws. The other two
// columns are optional, and their absence just clears a flag in the layout.
DruneShowTablesLayout DruneShowTablesPage::CheckLayout(const DruneRowSetBuffer& in_buffer, bool in_isColumnar,
                                                       const DruneSettings& in_settings)
{
    DruneShowTablesLayout layout;
    layout.m_tableNameColumn = in_settings.m_showTablesTableNameColIdx;
    layout.m_isTemporaryColumn = in_settings.m_showTablesIsTempTableColIdx;
    const cli::TRowSet& rows = in_buffer.m_fetchResultsResp.results;
    if (!in_isColumnar && rows.rows.empty())
    {
        // Nothing to judge the types by, and nothing to read.
        return layout;
    }
    // A row-based result carries its types in the cells, so the first row speaks for all rows. A
    // columnar one carries them per column and needs no row to be judged.
    auto isString = [&](unsigned in_column) {
        return in_isColumnar ? rows.columns[in_column].__isset.stringVal
                             : rows.rows.front().colVals[in_column].__isset.stringVal;
    };
    auto isBool = [&](unsigned in_column) {
        return in_isColumnar ? rows.columns[in_column].__isset.boolVal
                             : rows.rows.front().colVals[in_column].__isset.boolVal;
    };
    const size_t columnCount = in_isColumnar ? rows.columns.size() : rows.rows.front().colVals.size();
    if (layout.m_tableNameColumn >= columnCount)
    {
        ThrowLayoutError("DruneInvalidTableNameColIdx",
                         {std::to_string(layout.m_tableNameColumn), std::to_string(columnCount)});
    }
    if (!isString(layout.m_tableNameColumn))
    {
        ThrowLayoutError("DruneTableNameColInvalidDataType", {std::to_string(layout.m_tableNameColumn)});
    }
    // The range test must stay first, as isBool indexes without a check of its own.
    layout.m_hasIsTemporaryColumn = layout.m_isTemporaryColumn < columnCount && isBool(layout.m_isTemporaryColumn);
    // The database is looked for directly before the table name. With the name in column 0 there
    // is no such column, and the unsigned subtraction would wrap to a huge index.
    layout.m_hasDatabaseColumn = 0 != layout.m_tableNameColumn && isString(layout.m_tableNameColumn - 1);
    return layout;
}

void DruneShowTablesPage::SplitSubPage(const DruneRowSetBuffer& in_buffer, bool in_isColumnar,
                                       const DruneShowTablesLayout& in_layout, const std::string& in_globalTempSchema,
                                       bool in_isTables, std::vector<std::string>& out_regular,
                                       std::vector<std::string>& out_temporary,
                                       std::vector<std::string>& out_globalTemporary)
{
    const cli::TRowSet& rows = in_buffer.m_fetchResultsResp.results;
    // When this is false, global temporary names are not told apart and land in the temporary
    // list.
    const bool readsGlobal = !in_isTables && in_layout.m_hasDatabaseColumn;
    if (in_isColumnar)
    {
        // Later pages are not checked again: a page short of columns adds
        // nothing.
        const size_t needed = std::max(in_layout.m_tableNameColumn,
                                       in_layout.m_hasIsTemporaryColumn ? in_layout.m_isTemporaryColumn : 0u);
        // The highest index used must exist: with the name in column 1 and the flag in column 2, a
        // page of two columns is left out. The database column needs no test, since it lies before
        // the name.
        if (rows.columns.size() <= needed)
        {
            return;
        }
        const std::vector<std::string>& names = rows.columns[in_layout.m_tableNameColumn].stringVal.values;
        const std::pair<size_t, size_t> range = SubPageRows(in_buffer, names.size());
        // Without a flag column no row can be called temporary, so the whole range is copied at
        // once.
        if (!in_layout.m_hasIsTemporaryColumn)
        {
            out_regular.insert(out_regular.end(), names.begin() + static_cast<std::ptrdiff_t>(range.first),
                               names.begin() + static_cast<std::ptrdiff_t>(range.second));
            return;
        }
        const std::vector<bool>& temporary = rows.columns[in_layout.m_isTemporaryColumn].boolVal.values;
        const std::vector<std::string>* databases =
            readsGlobal ? &rows.columns[in_layout.m_tableNameColumn - 1].stringVal.values : nullptr;
        for (size_t row = range.first; row < range.second; ++row)
        {
            // The range is bounded by the number of names alone, so a shorter flag or database
            // list needs its own test. A row without a flag counts as regular.
            const bool isTemporary = row < temporary.size() && temporary[row];
            const bool isGlobal = isTemporary && nullptr != databases && row < databases->size() &&
                                  Support::IsEqualCI((*databases)[row], in_globalTempSchema);
            TargetOf(isTemporary, isGlobal, out_regular, out_temporary, out_globalTemporary).push_back(names[row]);
        }
        return;
    }
    const std::pair<size_t, size_t> range = SubPageRows(in_buffer, rows.rows.size());
    for (size_t row = range.first; row < range.second; ++row)
    {
        const std::vector<cli::TColumnValue>& cells = rows.rows[row].colVals;
        // A row too short to hold a name is skipped by itself, and the rows after it are still
        // read. Past this test the database cell, one column earlier, exists too.
        if (cells.size() <= in_layout.m_tableNameColumn)
        {
            continue;
        }
        const bool isTemporary = in_layout.m_hasIsTemporaryColumn && in_layout.m_isTemporaryColumn < cells.size() &&
                                 cells[in_layout.m_isTemporaryColumn].boolVal.value;
        const bool isGlobal = isTemporary && readsGlobal &&
                              Support::IsEqualCI(cells[in_layout.m_tableNameColumn - 1].stringVal.value,
                                                 in_globalTempSchema);
        TargetOf(isTemporary, isGlobal, out_regular, out_temporary, out_globalTemporary)
            .push_back(cells[in_layout.m_tableNameColumn].stringVal.value);
    }
}

// The strings are moved out, so io_names keeps its size but its contents must not be read
// afterwards.
void DruneShowTablesPage::AppendDescriptions(std::vector<std::string>& io_names, const char* in_type,
                                             std::vector<DruneTableDescription>& io_tables)
{
    io_tables.reserve(io_tables.size() + io_names.size());
    for (std::string& name : io_names)
    {
        io_tables.emplace_back(std::move(name), in_type);
    }
}

} // namespace Drune
} // namespace Tavro
