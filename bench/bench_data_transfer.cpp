// The per-cell paths of data transfer, over a result of the test driver.
//
// SQLGetData of a fixed type: one INTEGER cell read from the result and
// converted into SQL_C_SLONG by the fixed-width cell converter. Target: under
// 300 ns. Reference: the SQL-to-C conversion alone on a value already held.
//
// Character cell: a 20-byte VARCHAR delivered by the copy strategy into a
// SQL_C_CHAR buffer, as a bound column is for every row. Target: memcpy plus
// under 50 ns. Reference: memcpy of the 20 bytes.
//
// Bulk: 1000 INTEGER rows of one segment through a column's bulk processor.
// Target: under 50 ns per cell. Reference: memcpy of the same values.
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IConnection.h"
#include "DSI/IEnvironment.h"
#include "ODBC/DiagManager.h"
#include "ODBC/FixedWidthCellConverter.h"
#include "ODBC/OutputDataConverter.h"
#include "ODBC/OutputDataMultipartStrategy.h"
#include "ODBC/SqlToCBulkConverterWrapper.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/AbstractColumnSegment.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <benchmark/benchmark.h>

#include "TestDSIDriver.h"
#include "TestResult.h"
#include "bench_reference.h"

#include <sqlext.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::TestCell;
using FerrowTest::TestResult;
using FerrowTest::TestResultScript;

namespace {

// Sizes the source, the targets and the lengths alike, and turns iterations into cells for the
// reported rate.
constexpr int64_t BULK_ROWS = 1000;

// A connection of the test driver with a diagnostic area.
struct Connection
{
    // The initializers run in the order of the member declarations: the platform is up before the
    // driver's environment and connection are created, and the diagnostic area takes its message
    // source from the driver already built.
    Connection()
        : platform(Platform::InitializePlatform()),
          environment(driver.CreateEnvironment()),
          connection(environment->CreateConnection()),
          diag(*driver.GetMessageSource(), tavro_wstring(), tavro_wstring())
    {
    }

    ~Connection() { Platform::UninitializePlatform(); }

    // Wraps the caller's memory as a conversion target. The conversions write straight into
    // in_data, which must therefore stay alive as long as the target is used. It may be null where
    // just the metadata is wanted, as in BulkIntegers.
    AutoPtr<SqlCData> Target(int16_t in_cType, void* in_data, int64_t in_length)
    {
        AutoPtr<SqlCData> target(new SqlCData(*connection->GetSqlCTypeMetadataFactory(), in_cType));
        target->SetData(in_data);
        // The capacity in bytes: 4 for an int32_t, 64 for the character buffer.
        target->GetMetadata()->SetOctetLength(static_cast<uint64_t>(in_length));
        return target;
    }

    // This order matters: each member below is built from ones above it, and destruction runs the
    // other way, the diagnostic area and the connection going before the environment and the
    // driver.
    Platform* platform;
    FerrowTest::TestDSIDriver driver;
    AutoPtr<Tavro::DSI::IEnvironment> environment;
    AutoPtr<Tavro::DSI::IConnection> connection;
    DiagManager diag;
};

// One row of one column holding in_cell, the cursor on it.
std::unique_ptr<TestResult> OneCell(Connection& in_connection, int16_t in_sqlType, const TestCell& in_cell)
{
    TestResultScript script;
    script.m_columns = {{in_sqlType, 64}};
    script.m_rows = {{in_cell}};
    std::unique_ptr<TestResult> result = std::make_unique<TestResult>(*in_connection.connection, script);
    result->Move(Tavro::DSI::DSI_DIR_NEXT, 0);
    return result;
}

// Times the whole path for one cell. The cursor stays on the single row, so every iteration reads
// the same cell through the converter again, and setup costs stay outside the loop.
void GetDataInteger(benchmark::State& state)
{
    Connection connection;
    std::unique_ptr<TestResult> result = OneCell(connection, SQL_INTEGER, TestCell::Of<int32_t>(123456));
    FixedWidthCellConverter converter(*connection.connection, *result, &connection.diag, 1);
    int32_t value = 0;
    AutoPtr<SqlCData> target = connection.Target(SQL_C_SLONG, &value, 4);
    converter.SetTarget(target.Get());
    int64_t length = 0;
    for (auto _ : state)
    {
        // Both pointers name the same variable, so one length serves for the two.
        converter.ConvertFixedWidthType(&length, &length, 1);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}

// The counterpart of GetDataInteger without the read: the value is fetched once before the loop,
// so the gap between the two figures is the cost of retrieving the cell and of the cell converter
// around the conversion.
void ConvertHeldInteger(benchmark::State& state)
{
    Connection connection;
    std::unique_ptr<TestResult> result = OneCell(connection, SQL_INTEGER, TestCell::Of<int32_t>(123456));
    // Made from the column's own metadata, so that the holder has the type RetrieveData delivers.
    AutoPtr<SqlData> held = connection.connection->GetSqlDataFactory()->CreateNewSqlData(
        result->GetSelectColumns()->GetColumn(0)->GetMetadata());
    result->RetrieveData(0, held.Get(), 0, -1);
    int32_t value = 0;
    AutoPtr<SqlCData> target = connection.Target(SQL_C_SLONG, &value, 4);
    // Chosen once for this pair of source and target types; the loop pays for the conversion but
    // not for the factory's choice.
    AutoPtr<ISqlToCConverter> converter =
        connection.connection->GetSqlConverterFactory()->CreateNewSqlToCConverter(*held, *target, &connection.diag);
    for (auto _ : state)
    {
        converter->Convert(*held, *target);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}

void CopyCharacterCell(benchmark::State& state)
{
    Connection connection;
    std::unique_ptr<TestResult> result = OneCell(connection, SQL_VARCHAR, TestCell::Bytes("twenty bytes of text"));
    AutoPtr<OutputDataMultipartConverter> converter = OutputDataMultipartConverter::MakeNewResultSetMultipartConverter(
        *connection.connection, &connection.diag, 1, *result, true);
    // The strategy depends on the C type, so this comes before GetStrategy. The reference taken
    // next is used only while the converter lives.
    converter->InitializeStrategy(SQL_C_CHAR);
    OutputDataMultipartStrategy& strategy = *converter->GetStrategy();
    // The 20 bytes and their terminator take 21 of the 64, so the value is delivered whole and
    // truncation is not part of the figure.
    char buffer[64];
    AutoPtr<SqlCData> target = connection.Target(SQL_C_CHAR, buffer, sizeof(buffer));
    strategy.SetTarget(target.Get());
    int64_t length = 0;
    for (auto _ : state)
    {
        // A multipart conversion can deliver a value in pieces over several calls. Without the
        // reset, the second iteration would carry on after the first instead of delivering the
        // cell anew.
        strategy.ResetForNewValue();
        strategy.Convert(&length, &length);
        benchmark::DoNotOptimize(buffer);
    }
    state.SetItemsProcessed(state.iterations());
}

void MemcpyCharacterCell(benchmark::State& state)
{
    const std::string value("twenty bytes of text");
    char buffer[64];
    for (auto _ : state)
    {
        // Makes the compiler assume that the text may have been seen elsewhere, so it cannot work
        // the copy out in advance.
        benchmark::DoNotOptimize(value.data());
        std::memcpy(buffer, value.data(), value.size());
        // A SQL_C_CHAR value ends in a zero, so the reference writes one too, at index 20.
        buffer[value.size()] = 0;
        benchmark::DoNotOptimize(buffer);
    }
    state.SetItemsProcessed(state.iterations());
}

void BulkIntegers(benchmark::State& state)
{
    Connection connection;
    TestResultScript script;
    script.m_columns = {{SQL_INTEGER}};
    // The script has a column but no rows: the result only supplies the column's metadata, and the
    // cells come from the segment built below.
    std::unique_ptr<TestResult> result = std::make_unique<TestResult>(*connection.connection, script);
    std::vector<int32_t> source(BULK_ROWS, 7);
    std::vector<AbstractColumnSegment::ValuePair> pairs;
    // The loop variable must be a reference. Each pair keeps the address of an element of source;
    // with a copy, all the pairs would point at the same dead local. For the same reason source
    // must not grow after this.
    for (const int32_t& value : source)
    {
        pairs.push_back({&value, sizeof(int32_t)});
    }
    AbstractColumnSegment segment{};
    // The kind tells the processor to read the cells through m_pairs, so the two are set together.
    segment.m_kind = AbstractColumnSegment::PAIR;
    segment.m_rowCount = BULK_ROWS;
    segment.m_pairs = pairs.data();
    std::vector<int32_t> values(BULK_ROWS);
    std::vector<int64_t> lengths(BULK_ROWS);
    // Carries no buffer because only its metadata is used; the wrapper writes into values and
    // lengths.
    AutoPtr<SqlCData> binding = connection.Target(SQL_C_SLONG, nullptr, 4);
    // The 4s are the size of an int32_t value and the 8 is that of an int64_t length, so the rows
    // lie back to back in both vectors.
    SqlToCBulkConverterWrapper wrapper(0, *result->GetSelectColumns()->GetColumn(0)->GetMetadata(),
                                       *binding->GetMetadata(), values.data(), 4, 4, lengths.data(), lengths.data(), 8,
                                       connection.diag, *connection.connection->GetTypeConversionInfo(),
                                       *connection.connection->GetSqlToCBulkConverterFactory());
    for (auto _ : state)
    {
        // Hands over the start of the buffers before every segment, so each iteration fills the
        // same 1000 rows and never runs past them.
        wrapper.Reset(values.data(), 4, 4, lengths.data(), lengths.data(), 8);
        wrapper.Process(segment);
        benchmark::DoNotOptimize(values.data());
    }
    // Counts cells, not segments: an iteration of 20,000 ns means 20 ns per cell, which is the
    // unit of the target.
    state.SetItemsProcessed(state.iterations() * BULK_ROWS);
}

void MemcpyIntegers(benchmark::State& state)
{
    std::vector<int32_t> source(BULK_ROWS, 7);
    std::vector<int32_t> values(BULK_ROWS);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(source.data());
        // Moves 4000 bytes in one call, with no type check, null check or length written per row.
        std::memcpy(values.data(), source.data(), BULK_ROWS * sizeof(int32_t));
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * BULK_ROWS);
}

// Set by a lambda that runs during static initialization, so the pairs are registered before the
// benchmarks are started.
const bool s_registered = [] {
    FerrowBench::RegisterWithReference("GetData/INTEGER into SQL_C_SLONG", GetDataInteger,
                                       "conversion of a held value", ConvertHeldInteger);
    FerrowBench::RegisterWithReference("Bound cell/20-byte VARCHAR into SQL_C_CHAR", CopyCharacterCell, "memcpy",
                                       MemcpyCharacterCell);
    FerrowBench::RegisterWithReference("Bulk/1000 INTEGER rows into SQL_C_SLONG", BulkIntegers, "memcpy",
                                       MemcpyIntegers);
    return true;
}();

} // namespace
