// 10,000 HiveServer1 rows of 10 cells (4 integers, 2 doubles, 4 strings of
// about 20 bytes) split by ParseCurrentRow and read through the column
// retrievers, beside a plain loop over the same bytes: TABs found with
// memchr, numbers read with strtoll and strtod, strings copied (target:
// within 2x, no allocation per cell).
#include "bench_no_credentials.h"
#include "bench_reference.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneDriver.h"
#include "driver/HiveClient/DruneHS1DataRetriever.h"
#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"
#include "driver/HiveClient/DruneThriftHiveClient.h"

#include "DSI/IEnvironment.h"
#include "Support/AutoPtr.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "QuietWarningListener.h"
#include "typed_data_singletons.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Tavro::Drune;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

const int ROWS = 10000;
const uint16_t COLUMNS = 10;
// The order is shared by three places: these types, the cells written by Rows(), and the index
// ranges in PlainLoop (0 to 3 integers, 4 and 5 doubles, 6 to 9 strings). A column moved in one
// must be moved in the others.
const int16_t SQL_TYPES[COLUMNS] = {SQL_INTEGER, SQL_BIGINT, SQL_INTEGER, SQL_BIGINT, SQL_DOUBLE,
                                    SQL_DOUBLE,  SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR, SQL_VARCHAR};

// Both benchmarks take their input from here, so they work on identical bytes. Cells are separated
// by TABs with none after the last, which makes the end of the string the end of the tenth cell.
std::vector<std::string> Rows()
{
    std::vector<std::string> rows;
    for (int i = 0; i < ROWS; ++i)
    {
        // Row 5 starts with the cells 5, 5000015, -5, 35, 1.250000 and 1.666667, as to_string
        // prints doubles with six decimals. The LL suffix matters for the second cell: row 9999
        // gives 9999029997, which does not fit in 32 bits.
        std::string row = std::to_string(i) + '\t' + std::to_string(i * 1000003LL) + '\t' + std::to_string(-i) + '\t' +
                          std::to_string(i * 7LL) + '\t' + std::to_string(i * 0.25) + '\t' + std::to_string(i / 3.0);
        for (int s = 0; s < 4; ++s)
        {
            // Each string has 20 fixed characters and one letter, 21 bytes in all. In row 5 the
            // four letters are f, g, h and i; after z they start again at a.
            row += '\t' + std::string("string value number ") + static_cast<char>('a' + (i + s) % 26);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void ThroughClient(benchmark::State& state)
{
    // Declared first so that the type factories used below exist before the first GetInstance call
    // and are destroyed after the metadata and data made through them.
    FerrowTest::TypedDataSingletons singletons;
    DruneDriver driver(tavro_wstring("Tavro"), tavro_wstring("Tavro Ferrow ODBC Driver"));
    AutoPtr<Tavro::DSI::IEnvironment> environment = driver.CreateEnvironment();
    AutoPtr<Tavro::DSI::IConnection> holder = environment->CreateConnection();
    auto& connection = dynamic_cast<DruneConnection&>(*holder);
    DruneSettings& settings = connection.GetSettings();
    Tavro::Support::ILogger& log = *connection.GetLog();
    FerrowBench::NoCredentials credentials;
    DruneHiveCxnPool pool(settings, log, credentials, *connection.GetCurrentDatabaseManager());
    FerrowTest::QuietWarningListener listener;
    DruneThriftHiveClient client(log, settings, listener, nullptr, pool);
    std::atomic<bool> cancel{false};
    AutoPtr<DruneQueryExecutionContext> context(
        client.CreateQueryExecutionContext("SELECT", cancel, false, nullptr, nullptr, nullptr));
    DruneRowSetBuffer buffer(&log, &settings);
    // The rows are put straight into the buffer, so no fetch from a server is part of the
    // measurement.
    buffer.m_rowStrings = Rows();
    context->m_currentRowContext.Attach(new DruneResultSetCurrentRowContext());
    DruneResultSetCurrentRowContext& row = *context->m_currentRowContext;
    row.m_rowSetBuffer = &buffer;
    row.m_columnCount = COLUMNS;
    using Tavro::Support::SingletonWrapperT;
    // The three vectors run in parallel, one entry per column. Data and retrievers are built from
    // the metadata objects themselves, which stay at their addresses when the vector of pointers
    // grows. Metadata is declared first and therefore destroyed last.
    std::vector<AutoPtr<Tavro::Support::SqlTypeMetadata>> metadata;
    std::vector<AutoPtr<Tavro::Support::SqlData>> data;
    std::vector<std::unique_ptr<IDruneDataRetriever>> retrievers;
    for (uint16_t c = 0; c < COLUMNS; ++c)
    {
        metadata.push_back(
            SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                SQL_TYPES[c]));
        data.push_back(
            SingletonWrapperT<Tavro::Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(metadata.back().Get()));
        // A retriever is bound to the row context and its column index, not to a row. One set
        // therefore serves all rows, and moving on only takes a new m_currentRow.
        retrievers.push_back(CreateHS1DataRetriever(metadata.back()->GetTDWType(), *metadata.back(), nullptr, row, c));
    }
    for (auto _ : state)
    {
        for (int r = 0; r < ROWS; ++r)
        {
            // The order matters: the index selects the row, ParseCurrentRow splits that row, and
            // only then do the retrievers have its cells to read. Skipping the parse would leave
            // them with the previous row's cells.
            row.m_currentRow = r;
            client.ParseCurrentRow(*context);
            for (uint16_t c = 0; c < COLUMNS; ++c)
            {
                // The same SqlData object receives the column's value for every row, so no data
                // object is created per cell.
                retrievers[c]->RetrieveData(*data[c], static_cast<uint64_t>(r), 0, -1);
                benchmark::DoNotOptimize(data[c]->GetBuffer());
            }
        }
    }
    // One item is one cell, 100,000 per pass. PlainLoop counts the same way, so the two rates can
    // be compared directly.
    state.SetItemsProcessed(state.iterations() * ROWS * COLUMNS);
}

void PlainLoop(benchmark::State& state)
{
    const std::vector<std::string> rows = Rows();
    int64_t integers[4];
    double doubles[2];
    // The copy below does not check lengths, so strings made by Rows() have to stay within 64
    // bytes; they are 21 now.
    char strings[4][64];
    for (auto _ : state)
    {
        for (const std::string& row : rows)
        {
            const char* cell = row.data();
            const char* const end = row.data() + row.size();
            for (uint16_t c = 0; c < COLUMNS; ++c)
            {
                // The search is limited to the rest of the row. In the tenth cell there is no TAB
                // left, memchr returns null, and the cell runs to the end of the row.
                const char* tab = static_cast<const char*>(std::memchr(cell, '\t', static_cast<size_t>(end - cell)));
                const char* const cellEnd = nullptr == tab ? end : tab;
                if (c < 4)
                {
                    // No cell end is needed here, because strtoll stops at the first character
                    // that is not a digit, in this case the TAB. strtod does the same for the
                    // doubles.
                    integers[c] = std::strtoll(cell, nullptr, 10);
                }
                else if (c < 6)
                {
                    doubles[c - 4] = std::strtod(cell, nullptr);
                }
                else
                {
                    // Copies only the cell's bytes, without a terminating zero, so the arrays are
                    // not C strings.
                    std::memcpy(strings[c - 6], cell, static_cast<size_t>(cellEnd - cell));
                }
                // Steps over the TAB, or stays at the end after the last cell so that the pointer
                // never passes the row.
                cell = nullptr == tab ? end : tab + 1;
            }
            // The parsed values are not used otherwise; these calls keep the compiler from
            // removing the work that produced them.
            benchmark::DoNotOptimize(integers);
            benchmark::DoNotOptimize(doubles);
            benchmark::DoNotOptimize(strings);
        }
    }
    state.SetItemsProcessed(state.iterations() * ROWS * COLUMNS);
}

const int registered = (FerrowBench::RegisterWithReference("HS1ParseAndRetrieve10kRows", &ThroughClient,
                                                           "memchr, strtoll, strtod and memcpy", &PlainLoop),
                        0);

} // namespace
