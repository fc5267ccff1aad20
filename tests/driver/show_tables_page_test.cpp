// One SHOW TABLES page split into names without a server: what the layout
// check makes of the settings, and pages that do not match the first.
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/DruneShowTablesPage.h"

#include "Support/CriticalSection.h"
#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

namespace {

namespace cli = apache::hive::service::cli::thrift;
using Tavro::Drune::DruneShowTablesPage;
using Names = std::vector<std::string>;

// Builds one fetched page in memory, with the database in column 0, the table name in column 1 and
// the is-temporary flag in column 2, plus the three lists that receive the names.
class ShowTablesPage : public ::testing::Test
{
protected:
    // One lock fills all three roles, which is enough here because these tests start no threads
    // and do not look at the locks.
    ShowTablesPage() : m_settings(&m_lock, &m_lock, &m_lock)
    {
        // Indexes count from 0 and have to agree with the column order that SetPage puts in the
        // page.
        m_settings.m_showTablesTableNameColIdx = 1;
        m_settings.m_showTablesIsTempTableColIdx = 2;
    }

    // The three lists describe the same rows and need equal lengths, since the row range is taken
    // from the names alone: three names give a range from 0 to 3.
    void SetPage(const Names& in_databases, const Names& in_names, const std::vector<bool>& in_temporary)
    {
        cli::TColumn databases;
        // The Thrift setter also marks which member of the union is present. Filling stringVal
        // alone would leave that mark unset, so the values are added only after this call.
        databases.__set_stringVal(cli::TStringColumn());
        databases.stringVal.values = in_databases;
        cli::TColumn names;
        names.__set_stringVal(cli::TStringColumn());
        names.stringVal.values = in_names;
        cli::TColumn temporary;
        temporary.__set_boolVal(cli::TBoolColumn());
        temporary.boolVal.values = in_temporary;
        m_buffer.m_fetchResultsResp.results.columns = {databases, names, temporary};
        m_buffer.m_subPageStartRowIdx = 0;
        m_buffer.m_subPageEndRowIdx = static_cast<int64_t>(in_names.size());
    }

    Tavro::Support::CriticalSection m_lock;
    Tavro::Drune::DruneSettings m_settings;
    Tavro::Drune::DruneRowSetBuffer m_buffer;
    Names m_regular;
    Names m_temporary;
    Names m_global;
};

TEST_F(ShowTablesPage, ViewsSplitIntoRegularLocalAndGlobal)
{
    // Row by row: t is not temporary and is regular; lv is temporary without a database and is
    // local; gv is temporary in global_temp and is global.
    SetPage({"default", "", "global_temp"}, {"t", "lv", "gv"}, {false, true, true});
    const auto layout = DruneShowTablesPage::CheckLayout(m_buffer, true, m_settings);
    EXPECT_TRUE(layout.m_hasDatabaseColumn);
    EXPECT_TRUE(layout.m_hasIsTemporaryColumn);
    // The schema is passed in capitals while the page holds it in lower case, so gv reaches the
    // global list only if the comparison ignores case.
    DruneShowTablesPage::SplitSubPage(m_buffer, true, layout, "GLOBAL_TEMP", false, m_regular, m_temporary, m_global);
    EXPECT_EQ(Names({"t"}), m_regular);
    EXPECT_EQ(Names({"lv"}), m_temporary);
    EXPECT_EQ(Names({"gv"}), m_global);
    // SHOW TABLES keeps every temporary name local.
    m_temporary.clear();
    // With both lists emptied, what they hold afterwards comes from the second call alone.
    m_global.clear();
    DruneShowTablesPage::SplitSubPage(m_buffer, true, layout, "global_temp", true, m_regular, m_temporary, m_global);
    EXPECT_EQ(Names({"lv", "gv"}), m_temporary);
    EXPECT_TRUE(m_global.empty());
}

TEST_F(ShowTablesPage, ALaterPageShortOfColumnsAddsNothing)
{
    SetPage({"default"}, {"t"}, {false});
    const auto layout = DruneShowTablesPage::CheckLayout(m_buffer, true, m_settings);
    // The layout was taken from the full page and still names column 1, but only column 0 is left.
    // The split has to check each page's own size and not rely on the layout.
    m_buffer.m_fetchResultsResp.results.columns.resize(1);
    DruneShowTablesPage::SplitSubPage(m_buffer, true, layout, "global_temp", true, m_regular, m_temporary, m_global);
    EXPECT_TRUE(m_regular.empty());
    // A row-based row short of the name column is skipped too.
    cli::TRow row;
    // One cell, so index 1 for the name is out of range. The row range is still 0 to 1 from
    // SetPage, which makes this row part of the sub-page.
    row.colVals.resize(1);
    m_buffer.m_fetchResultsResp.results.rows = {row};
    DruneShowTablesPage::SplitSubPage(m_buffer, false, layout, "global_temp", true, m_regular, m_temporary, m_global);
    EXPECT_TRUE(m_regular.empty());
}

TEST_F(ShowTablesPage, TableNameAndTemporaryColumnsAreCheckedAgainstThePage)
{
    SetPage({"default"}, {"t"}, {false});
    // The is-temporary column is used only when it holds booleans.
    m_settings.m_showTablesIsTempTableColIdx = 0;
    // Column 0 holds the database strings, so the index is in range but the type is wrong. The
    // column is ignored and no error is raised.
    EXPECT_FALSE(DruneShowTablesPage::CheckLayout(m_buffer, true, m_settings).m_hasIsTemporaryColumn);
    m_settings.m_showTablesTableNameColIdx = 0;
    // With the name itself in column 0, no database column is reported.
    EXPECT_FALSE(DruneShowTablesPage::CheckLayout(m_buffer, true, m_settings).m_hasDatabaseColumn);
    // The page has columns 0 to 2, so 3 is the first index past the end. Names cannot be read
    // without this column, hence an exception, where an unsuitable is-temporary column is merely
    // dropped.
    m_settings.m_showTablesTableNameColIdx = 3;
    EXPECT_THROW(DruneShowTablesPage::CheckLayout(m_buffer, true, m_settings), Tavro::Support::ErrorException);
    // A row-based page without rows is not judged.
    EXPECT_NO_THROW(DruneShowTablesPage::CheckLayout(m_buffer, false, m_settings));
}

} // namespace
