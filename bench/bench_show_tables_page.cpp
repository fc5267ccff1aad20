// BI tools list tables often: one 10,000-row columnar SHOW TABLES page
// (namespace, tableName, isTemporary) split and made into table records,
// beside copying the same table names out of the page's columns (target:
// within 2x).
#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/DruneTableDescription.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/DruneShowTablesPage.h"

#include "Support/CriticalSection.h"

#include "bench_reference.h"

#include <string>
#include <vector>

namespace {

namespace cli = apache::hive::service::cli::thrift;
using Tavro::Drune::DruneRowSetBuffer;
using Tavro::Drune::DruneShowTablesPage;
using Tavro::Drune::DruneTableDescription;

const int64_t PAGE_ROWS = 10000;

// One page as the server would return it, with the settings that tell which column is which.
struct ShowTablesPage
{
    ShowTablesPage() : settings(&lock, &lock, &lock)
    {
        // These indexes have to match the order in which the columns are put into the response
        // below: 0 is the database, 1 the table name, 2 the temporary flag.
        settings.m_showTablesTableNameColIdx = 1;
        settings.m_showTablesIsTempTableColIdx = 2;
        cli::TColumn databases;
        cli::TColumn names;
        cli::TColumn temporary;
        databases.__set_stringVal(cli::TStringColumn());
        names.__set_stringVal(cli::TStringColumn());
        temporary.__set_boolVal(cli::TBoolColumn());
        for (int64_t row = 0; row < PAGE_ROWS; ++row)
        {
            databases.stringVal.values.push_back("default");
            names.stringVal.values.push_back("fact_sales_by_region_" + std::to_string(row));
            // One table in a hundred is a temporary view.
            temporary.boolVal.values.push_back(0 == row % 100);
        }
        buffer.m_fetchResultsResp.results.columns = {databases, names, temporary};
        buffer.m_rowCount = PAGE_ROWS;
        // The sub-page spans the whole page. The end is one past the last row, so 0 to 10,000
        // covers rows 0 to 9,999.
        buffer.m_subPageStartRowIdx = 0;
        buffer.m_subPageEndRowIdx = PAGE_ROWS;
    }

    // Must stay above settings: members are constructed in the order of their declaration, and
    // settings receives this lock's address.
    Tavro::Support::CriticalSection lock;
    Tavro::Drune::DruneSettings settings;
    DruneRowSetBuffer buffer;
};

void BM_ShowTablesPageToTableRecords(benchmark::State& state)
{
    ShowTablesPage page;
    // The layout is worked out once, outside the timing, since it depends on the page's columns
    // and not on the pass.
    const Tavro::Drune::DruneShowTablesLayout layout = DruneShowTablesPage::CheckLayout(page.buffer, true, page.settings);
    for (auto _ : state)
    {
        // The vectors are new on each pass, so their growth is part of the measured time, as the
        // copy's allocation is in the reference.
        std::vector<std::string> regular;
        std::vector<std::string> temporary;
        std::vector<std::string> global;
        std::vector<DruneTableDescription> tables;
        std::vector<DruneTableDescription> local;
        DruneShowTablesPage::SplitSubPage(page.buffer, true, layout, "global_temp", true, regular, temporary, global);
        DruneShowTablesPage::AppendDescriptions(regular, "TABLE", tables);
        // With one row in a hundred flagged, 100 of the 10,000 names are temporary; they get a
        // list of their own.
        DruneShowTablesPage::AppendDescriptions(temporary, "TABLE", local);
        benchmark::DoNotOptimize(tables.data());
        benchmark::DoNotOptimize(local.data());
    }
    state.SetItemsProcessed(state.iterations() * PAGE_ROWS);
}

void BM_CopyTableNamesOutOfColumns(benchmark::State& state)
{
    ShowTablesPage page;
    // Column 1 holds the table names, and the reference avoids a copy outside the loop.
    const std::vector<std::string>& names = page.buffer.m_fetchResultsResp.results.columns[1].stringVal.values;
    for (auto _ : state)
    {
        std::vector<std::string> copied(names.begin(), names.end());
        benchmark::DoNotOptimize(copied.data());
    }
    state.SetItemsProcessed(state.iterations() * PAGE_ROWS);
}

// Initializing this constant registers the pair before main runs.
const auto s_registered = FerrowBench::RegisterWithReference(
    "ShowTablesPageToTableRecords", BM_ShowTablesPageToTableRecords, "copy of the names", BM_CopyTableNamesOutOfColumns);

} // namespace
