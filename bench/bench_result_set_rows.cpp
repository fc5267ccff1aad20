// Rows of ten INT columns through the product's result set (MoveToNextRow
// over the fetch thread's buffers, then RetrieveData of each cell through the
// columnar retrievers) beside a plain loop over the same prebuilt pages: the
// row index and nulls cursor alone, and with the ten values and null bits
// read from the TColumns. Targets: 20 ns per move, 30 ns per INT cell, no
// allocation per row. Run with 10M iterations (rows).
#include "bench_reference.h"

#include "client_connection_testing.h"
#include "fetching_client_testing.h"
#include "QuietWarningListener.h"
#include "typed_data_singletons.h"

#include "driver/Core/DruneDriver.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneResultSet.h"
#include "driver/HiveClient/DruneDataRetrieverFactory.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "DSI/IEnvironment.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <sql.h>

#include <vector>

namespace {

using namespace Tavro::Drune;
using Tavro::Support::AutoPtr;
namespace hs2 = apache::hive::service::cli::thrift;

const int COLUMNS = 10;
const int PAGE_ROWS = 10000;

// One page of COLUMNS INT columns, every eighth value NULL.
hs2::TRowSet MakePage()
{
    hs2::TRowSet page;
    for (int c = 0; c < COLUMNS; ++c)
    {
        hs2::TColumn column;
        column.__isset.i32Val = true;
        for (int r = 0; r < PAGE_ROWS; ++r)
        {
            column.i32Val.values.push_back(r * (c + 1));
        }
        column.i32Val.nulls.assign(PAGE_ROWS / 8, '\x01');
        page.columns.push_back(column);
    }
    return page;
}

struct Pages
{
    hs2::TRowSet m_page = MakePage();
    AutoPtr<Tavro::Support::SqlTypeMetadata> m_metadata;
};

class ContextOfText : public DruneQueryExecutionContext
{
public:
    explicit ContextOfText(const std::string& in_text)
        : DruneQueryExecutionContext(nullptr, WILL_NOT_CANCEL, false, nullptr, nullptr), m_text(in_text)
    {
    }
    const std::string& GetStatement() const override { return m_text; }

private:
    std::string m_text;
};

// Hands out the same page without end: each buffer gets a copy of it once,
// and later fetches only start it again.
class PageClient : public DriverTest::FetchingClient
{
public:
    PageClient(Tavro::Support::ILogger* in_log, Pages& in_pages) : FetchingClient(in_log), m_pages(in_pages) {}

    bool IsNullCellInfosRequired() override { return true; }

    bool FetchNext(DruneRowSetBuffer& io_buffer, DruneQueryExecutionContext&) override
    {
        if (io_buffer.m_colPreparers.empty())
        {
            io_buffer.m_fetchResultsResp.results = m_pages.m_page;
            io_buffer.m_nullsLengths.assign(COLUMNS, 0);
            for (uint16_t c = 0; c < COLUMNS; ++c)
            {
                io_buffer.m_colPreparers.emplace_back(CreateHS2ColumnarPreparer(
                    m_pages.m_metadata->GetTDWType(), DRUNE_C_INT32, io_buffer, c));
            }
        }
        io_buffer.NewRowSetFetched();
        io_buffer.m_rowCount = PAGE_ROWS;
        io_buffer.m_hasRows = true;
        return true;
    }

    void ThrowOnFetchFailure(DruneRowSetBuffer&) override {}

private:
    Pages& m_pages;
};

// A product statement over the page client and an executed context with
// one retriever per column.
struct Reading
{
    Reading()
        : m_driver(Tavro::Support::tavro_wstring("Tavro"), Tavro::Support::tavro_wstring("Tavro Ferrow ODBC Driver")),
          m_environment(m_driver.CreateEnvironment())
    {
        using Tavro::Support::SingletonWrapperT;
        m_pages.m_metadata = SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                                 ->CreateNewSqlTypeMetadata(SQL_INTEGER);
        m_cell = SingletonWrapperT<Tavro::Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
            m_pages.m_metadata.Get());
        m_connection.reset(new FerrowTest::ConnectionWithClient<PageClient, Pages>(m_environment.Get(), m_pages));
        m_connection->RegisterWarningListener(&m_listener);
        m_statement.reset(new DruneStatement(*m_connection, m_connection->GetSettings()));
        m_context.m_currentRowContext.Attach(new DruneResultSetCurrentRowContext());
        for (uint16_t c = 0; c < COLUMNS; ++c)
        {
            m_context.m_dataRetrievers.TakeOwnership(
                CreateHS2DataRetriever(DRUNE_HS2_COLUMNAR, m_pages.m_metadata->GetTDWType(), DRUNE_C_INT32,
                                       *m_pages.m_metadata, nullptr, *m_context.m_currentRowContext, c));
        }
        m_context.m_hasExecuted = true;
        m_result.reset(new DruneResultSet(m_context, *m_statement, m_connection->GetSettings()));
    }

    ~Reading()
    {
        m_result.reset();
        m_statement.reset();
        m_connection.reset();
    }

    FerrowTest::TypedDataSingletons m_singletons;
    DruneDriver m_driver;
    AutoPtr<Tavro::DSI::IEnvironment> m_environment;
    Pages m_pages;
    AutoPtr<Tavro::Support::SqlData> m_cell;
    FerrowTest::QuietWarningListener m_listener;
    std::unique_ptr<DruneConnection> m_connection;
    std::unique_ptr<DruneStatement> m_statement;
    ContextOfText m_context{"SELECT * FROM ints"};
    std::unique_ptr<DruneResultSet> m_result;
};

void MoveThroughResultSet(benchmark::State& state)
{
    Reading reading;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(reading.m_result->Move(Tavro::DSI::DSI_DIR_NEXT, 0));
    }
}

void MoveAndTenCellsThroughResultSet(benchmark::State& state)
{
    Reading reading;
    for (auto _ : state)
    {
        reading.m_result->Move(Tavro::DSI::DSI_DIR_NEXT, 0);
        for (uint16_t c = 0; c < COLUMNS; ++c)
        {
            reading.m_result->RetrieveData(c, reading.m_cell.Get(), 0, -1);
            benchmark::DoNotOptimize(reading.m_cell->GetBuffer());
        }
    }
}

// The plain loop's cursor over the same page: row index and nulls cursor.
struct PlainCursor
{
    int64_t m_row = -1;
    uint64_t m_byte = 0;
    uint8_t m_bit = 0;

    void Next()
    {
        if (++m_row == PAGE_ROWS)
        {
            m_row = 0;
            m_byte = 0;
            m_bit = 0;
            return;
        }
        if (0 != m_row && 8 == ++m_bit)
        {
            m_bit = 0;
            ++m_byte;
        }
    }
};

void MoveInPlainLoop(benchmark::State& state)
{
    PlainCursor cursor;
    for (auto _ : state)
    {
        cursor.Next();
        benchmark::DoNotOptimize(cursor);
    }
}

void MoveAndTenCellsInPlainLoop(benchmark::State& state)
{
    const hs2::TRowSet page = MakePage();
    PlainCursor cursor;
    for (auto _ : state)
    {
        cursor.Next();
        for (const hs2::TColumn& column : page.columns)
        {
            const bool isNull = 0 != (column.i32Val.nulls[cursor.m_byte] & (1 << cursor.m_bit));
            int32_t value = isNull ? 0 : column.i32Val.values[static_cast<size_t>(cursor.m_row)];
            benchmark::DoNotOptimize(value);
        }
    }
}

// Both sides of a pair read the same 10M rows.
int RegisterTenMillionRows(const char* in_name, void (*in_measured)(benchmark::State&), const char* in_label,
                           void (*in_reference)(benchmark::State&))
{
    const auto pair = FerrowBench::RegisterWithReference(in_name, in_measured, in_label, in_reference);
    pair.first->Iterations(10000000);
    pair.second->Iterations(10000000);
    return 0;
}

const int registered =
    (RegisterTenMillionRows("DruneResultSetMoveToNextRow", &MoveThroughResultSet,
                            "row index and nulls cursor in a plain loop", &MoveInPlainLoop),
     RegisterTenMillionRows("DruneResultSetMoveAndTenIntCells", &MoveAndTenCellsThroughResultSet,
                            "ten values and null bits from the TColumns in a plain loop", &MoveAndTenCellsInPlainLoop),
     0);

} // namespace
