// The forward-only cursor over a result of the test driver, the statement's
// ARD binding ten columns.
//
// Fixed-width cells: ten INTEGER columns into SQL_C_SLONG, rowsets of 1 and
// of 1000 rows, row by row and (1000) through the result's bulk fetch.
// Target: under 50 ns per cell. Reference: the values copied cell by cell
// with memcpy from rows into column arrays.
//
// Character cells: ten 20-byte VARCHAR columns into SQL_C_CHAR, rowset 1000.
// Target: memcpy plus under 50 ns per cell. Reference: memcpy of each cell's
// 20 bytes and its terminator.
//
// SQLGetData of a fixed type: one INTEGER cell, two columns read in turn so
// that each call is a first one. Target: under 300 ns. Reference: the cell's
// fixed-width converter called directly.
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/FixedWidthCellConverter.h"
#include "ODBC/ForwardOnlyCursor.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include "TestResult.h"
#include "bench_reference.h"
#include "bench_statement_fixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using FerrowBench::Fixture;
using FerrowTest::TestCell;
using FerrowTest::TestResult;
using FerrowTest::TestResultScript;

namespace {

constexpr uint16_t COLUMNS = 10;
constexpr int ROWS = 100000;
constexpr size_t TEXT_BUFFER = 32;
const char* const TEXT = "twenty bytes of text";

TestResultScript MakeScript(int16_t in_sqlType, bool in_bulk)
{
    TestResultScript script;
    script.m_columns.assign(COLUMNS, {in_sqlType, 64});
    const TestCell cell = (SQL_INTEGER == in_sqlType) ? TestCell::Of<int32_t>(123456) : TestCell::Bytes(TEXT);
    script.m_rows.assign(ROWS, std::vector<TestCell>(COLUMNS, cell));
    script.m_bulkFetchSupported = in_bulk;
    return script;
}

// A cursor over a fresh copy of a script's rows, the ARD's bindings kept.
class CursorRun
{
public:
    explicit CursorRun(const TestResultScript& in_script) : m_script(in_script) { Reopen(); }
    ~CursorRun() { m_cursor.reset(); }

    void Reopen()
    {
        m_cursor.reset();
        Statement& statement = *Fixture().m_statement;
        m_result = std::make_unique<TestResult>(*statement.GetDSIStatement()->GetParentConnection(), m_script);
        m_cursor = std::make_unique<ForwardOnlyCursor>(statement, m_result.get(), &statement.GetDiagManager(), false,
                                                       false);
    }

    // The next rowset; a result run to its end is made again untimed.
    void Fetch(benchmark::State& io_state, uint64_t in_rowsetSize)
    {
        AppDescriptor* ard = Fixture().m_statement->GetARD();
        if (SQL_NO_DATA == m_cursor->FetchRowset(SQL_FETCH_NEXT, 0, in_rowsetSize, ard, nullptr, nullptr))
        {
            io_state.PauseTiming();
            Reopen();
            io_state.ResumeTiming();
        }
    }

    ForwardOnlyCursor& Cursor() { return *m_cursor; }

private:
    const TestResultScript& m_script;
    std::unique_ptr<TestResult> m_result;
    std::unique_ptr<ForwardOnlyCursor> m_cursor;
};

// Binds the ten columns column-wise for a rowset, as SQLBindCol does.
void BindColumns(int16_t in_cType, uint64_t in_rowsetSize, int64_t in_elementSize, std::vector<char>& io_data,
                 std::vector<int64_t>& io_lengths)
{
    io_data.assign(COLUMNS * in_rowsetSize * static_cast<uint64_t>(in_elementSize), 0);
    io_lengths.assign(COLUMNS * in_rowsetSize, 0);
    AppDescriptor& ard = *Fixture().m_statement->GetARD();
    for (uint16_t c = 0; c < COLUMNS; ++c)
    {
        int64_t* lengths = &io_lengths[c * in_rowsetSize];
        ard.SqlBindCol(static_cast<uint16_t>(c + 1), in_cType, (SQL_C_CHAR == in_cType) ? in_elementSize : 0,
                       &io_data[c * in_rowsetSize * static_cast<uint64_t>(in_elementSize)], lengths, lengths);
    }
}

void UnbindColumns()
{
    AppDescriptor& ard = *Fixture().m_statement->GetARD();
    for (uint16_t c = COLUMNS; c > 0; --c)
    {
        ard.DropRecord(c);
    }
}

void FetchCells(benchmark::State& io_state, int16_t in_sqlType, int16_t in_cType, int64_t in_elementSize, bool in_bulk)
{
    const uint64_t rowsetSize = static_cast<uint64_t>(io_state.range(0));
    static const TestResultScript integers = MakeScript(SQL_INTEGER, false);
    static const TestResultScript bulkIntegers = MakeScript(SQL_INTEGER, true);
    static const TestResultScript texts = MakeScript(SQL_VARCHAR, false);
    const TestResultScript& script = (SQL_INTEGER != in_sqlType) ? texts : (in_bulk ? bulkIntegers : integers);
    std::vector<char> data;
    std::vector<int64_t> lengths;
    BindColumns(in_cType, rowsetSize, in_elementSize, data, lengths);
    {
        CursorRun run(script);
        for (auto _ : io_state)
        {
            run.Fetch(io_state, rowsetSize);
            benchmark::DoNotOptimize(data.data());
        }
    }
    UnbindColumns();
    io_state.SetItemsProcessed(io_state.iterations() * static_cast<int64_t>(rowsetSize) * COLUMNS);
}

void FetchIntegers(benchmark::State& io_state)
{
    FetchCells(io_state, SQL_INTEGER, SQL_C_SLONG, sizeof(int32_t), false);
}

void BulkFetchIntegers(benchmark::State& io_state)
{
    FetchCells(io_state, SQL_INTEGER, SQL_C_SLONG, sizeof(int32_t), true);
}

void FetchTexts(benchmark::State& io_state)
{
    FetchCells(io_state, SQL_VARCHAR, SQL_C_CHAR, TEXT_BUFFER, false);
}

// Rows of cells copied into column arrays, a cell at a time.
void CopyCells(benchmark::State& io_state, size_t in_cellSize, bool in_terminate)
{
    const uint64_t rowsetSize = static_cast<uint64_t>(io_state.range(0));
    const size_t stride = in_terminate ? TEXT_BUFFER : in_cellSize;
    std::vector<char> source(rowsetSize * COLUMNS * in_cellSize, 'x');
    std::vector<char> target(rowsetSize * COLUMNS * stride);
    for (auto _ : io_state)
    {
        benchmark::DoNotOptimize(source.data());
        for (uint64_t row = 0; row < rowsetSize; ++row)
        {
            for (uint64_t c = 0; c < COLUMNS; ++c)
            {
                char* cell = &target[(c * rowsetSize + row) * stride];
                std::memcpy(cell, &source[(row * COLUMNS + c) * in_cellSize], in_cellSize);
                if (in_terminate)
                {
                    cell[in_cellSize] = 0;
                }
            }
        }
        benchmark::DoNotOptimize(target.data());
    }
    io_state.SetItemsProcessed(io_state.iterations() * static_cast<int64_t>(rowsetSize) * COLUMNS);
}

void CopyIntegers(benchmark::State& io_state)
{
    CopyCells(io_state, sizeof(int32_t), false);
}

void CopyTexts(benchmark::State& io_state)
{
    CopyCells(io_state, std::strlen(TEXT), true);
}

// One fetched row of two INTEGER columns.
TestResultScript TwoIntegers()
{
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}, {SQL_INTEGER}};
    script.m_rows = {{TestCell::Of<int32_t>(1), TestCell::Of<int32_t>(2)}};
    return script;
}

void GetDataInteger(benchmark::State& io_state)
{
    static const TestResultScript script = TwoIntegers();
    CursorRun run(script);
    AppDescriptor* ard = Fixture().m_statement->GetARD();
    run.Cursor().FetchRowset(SQL_FETCH_NEXT, 0, 1, ard, nullptr, nullptr);
    int32_t value = 0;
    int64_t length = 0;
    uint16_t column = 1;
    for (auto _ : io_state)
    {
        run.Cursor().GetData(ard, column, SQL_C_SLONG, &value, sizeof(value), &length);
        column = static_cast<uint16_t>(3 - column);
        benchmark::DoNotOptimize(value);
    }
    io_state.SetItemsProcessed(io_state.iterations());
}

void ConvertCellDirectly(benchmark::State& io_state)
{
    static const TestResultScript script = TwoIntegers();
    Statement& statement = *Fixture().m_statement;
    Tavro::DSI::IConnection& connection = *statement.GetDSIStatement()->GetParentConnection();
    TestResult result(connection, script);
    result.Move(Tavro::DSI::DSI_DIR_NEXT, 0);
    FixedWidthCellConverter converter(connection, result, &statement.GetDiagManager(), 1);
    int32_t value = 0;
    Tavro::Support::SqlCData target(*connection.GetSqlCTypeMetadataFactory(), SQL_C_SLONG);
    target.SetData(&value);
    converter.SetTarget(&target);
    int64_t length = 0;
    for (auto _ : io_state)
    {
        converter.ConvertFixedWidthType(&length, &length, 1);
        benchmark::DoNotOptimize(value);
    }
    io_state.SetItemsProcessed(io_state.iterations());
}

const bool s_registered = [] {
    auto integers = FerrowBench::RegisterWithReference("Cursor/FetchIntegers", FetchIntegers, "memcpy", CopyIntegers);
    integers.first->Arg(1)->Arg(1000);
    integers.second->Arg(1)->Arg(1000);
    auto bulk =
        FerrowBench::RegisterWithReference("Cursor/BulkFetchIntegers", BulkFetchIntegers, "memcpy", CopyIntegers);
    bulk.first->Arg(1000);
    bulk.second->Arg(1000);
    auto texts = FerrowBench::RegisterWithReference("Cursor/FetchTexts", FetchTexts, "memcpy", CopyTexts);
    texts.first->Arg(1000);
    texts.second->Arg(1000);
    FerrowBench::RegisterWithReference("Cursor/GetDataInteger", GetDataInteger, "fixed-width converter",
                                       ConvertCellDirectly);
    return true;
}();

} // namespace
