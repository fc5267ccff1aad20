// One cell through its value retriever beside reading the same cell from the
// TColumn directly: a fixed-width integer with its null bit (target: within
// 3x, no allocation), and a 1 KB string beside memcpy of its bytes (target:
// within 1.5x).
#include "bench_reference.h"

#include "driver/HiveClient/DruneDataRetrieverFactory.h"
#include "driver/HiveClient/DruneRowSetBuffer.h"

#include "Support/AutoPtr.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "typed_data_singletons.h"

#include <sql.h>

#include <cstring>
#include <memory>

namespace {

using namespace Tavro::Drune;
using Tavro::Support::AutoPtr;
namespace hs2 = apache::hive::service::cli::thrift;

// A multiple of 8, so that a null bitmap of ROWS / 8 = 128 bytes covers the column exactly. The
// row loops also wrap at this count.
const int ROWS = 1024;

// A columnar page of one column with its retriever, over ROWS rows.
struct OneColumn
{
    // The steps depend on each other: the metadata comes first because the data, the preparer and
    // the retriever are all made from it, and the column, row count and preparer are in the buffer
    // before it is told of a new row set.
    OneColumn(int16_t in_sqlType, DruneCType in_source, const hs2::TColumn& in_column)
    {
        using Tavro::Support::SingletonWrapperT;
        metadata = SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_sqlType);
        data = SingletonWrapperT<Tavro::Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(metadata.Get());
        buffer.m_fetchResultsResp.results.columns = {in_column};
        buffer.m_rowCount = ROWS;
        // One entry for the single column, whose index 0 is also the one given to the preparer and
        // the retriever.
        buffer.m_nullsLengths.assign(1, 0);
        buffer.m_colPreparers.emplace_back(CreateHS2ColumnarPreparer(metadata->GetTDWType(), in_source, buffer, 0));
        buffer.NewRowSetFetched();
        buffer.MoveToNextNonEmptySubPage();
        // The context points at this object's own buffer, so a copied or moved OneColumn would
        // still refer to the old one.
        context.m_rowSetBuffer = &buffer;
        retriever.Attach(
            CreateHS2DataRetriever(DRUNE_HS2_COLUMNAR, metadata->GetTDWType(), in_source, *metadata, nullptr, context, 0));
    }

    // The result set's move to row r.
    void MoveTo(int in_row)
    {
        context.m_currentRow = in_row;
        // Eight rows share a byte of the null bitmap: row 13 gives byte 1 and bit 5.
        buffer.m_nullsByteIdx = static_cast<uint64_t>(in_row) / 8;
        buffer.m_nullsBitIdx = static_cast<uint8_t>(in_row % 8);
    }

    // Members are destroyed in reverse order, so the retriever goes before the context, the buffer
    // and the metadata it was built with.
    AutoPtr<Tavro::Support::SqlTypeMetadata> metadata;
    AutoPtr<Tavro::Support::SqlData> data;
    DruneRowSetBuffer buffer;
    DruneResultSetCurrentRowContext context;
    AutoPtr<IDruneDataRetriever> retriever;
};

hs2::TColumn IntegerColumn()
{
    hs2::TColumn column;
    // Filling the values does not mark a Thrift field as set; the flag has to be raised by hand.
    column.__isset.i32Val = true;
    for (int i = 0; i < ROWS; ++i)
    {
        column.i32Val.values.push_back(i * 7);
    }
    // The lowest bit of every byte is set, which makes rows 0, 8, 16 and so on null: one cell in
    // eight takes the null path.
    column.i32Val.nulls.assign(ROWS / 8, '\x01');
    return column;
}

// Cells of the column, row after row, through the retriever.
template <int16_t SqlType, DruneCType Source, hs2::TColumn (*MakeColumn)()>
void ThroughRetriever(benchmark::State& state)
{
    // Must stand before the page, whose constructor fetches the factories through
    // SingletonWrapperT.
    FerrowTest::TypedDataSingletons singletons;
    OneColumn page(SqlType, Source, MakeColumn());
    int row = 0;
    for (auto _ : state)
    {
        page.MoveTo(row);
        page.retriever->RetrieveData(*page.data, static_cast<uint64_t>(row), 0, -1);
        benchmark::DoNotOptimize(page.data->GetBuffer());
        row = (row + 1) % ROWS;
    }
}

void IntegerFromTColumn(benchmark::State& state)
{
    const hs2::TColumn column = IntegerColumn();
    const std::vector<uint64_t> lengths(1, column.i32Val.nulls.size());
    int32_t value = 0;
    bool isNull = false;
    int row = 0;
    for (auto _ : state)
    {
        const uint64_t byte = static_cast<uint64_t>(row) / 8;
        // A row whose byte lies past the end of the bitmap counts as not null. Row 8 reads bit 0
        // of byte 1 and is null, row 9 reads bit 1 and is not.
        isNull = byte < lengths[0] && 0 != (column.i32Val.nulls[byte] & (1 << (row % 8)));
        if (!isNull)
        {
            // A null row leaves the previous value in place: at row 8 it is still the 49 of row 7.
            value = column.i32Val.values[static_cast<size_t>(row)];
        }
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(isNull);
        row = (row + 1) % ROWS;
    }
}

hs2::TColumn StringColumn()
{
    hs2::TColumn column;
    column.__isset.stringVal = true;
    for (int i = 0; i < ROWS; ++i)
    {
        column.stringVal.values.push_back(std::string(1024, static_cast<char>('a' + i % 26)));
    }
    // The null bitmap stays empty, unlike the integer column's, so no row is marked null.
    return column;
}

void StringMemcpy(benchmark::State& state)
{
    const hs2::TColumn column = StringColumn();
    // Exactly the length of every value in StringColumn; longer values there need a larger target.
    std::unique_ptr<char[]> target(new char[1024]);
    int row = 0;
    for (auto _ : state)
    {
        const std::string& value = column.stringVal.values[static_cast<size_t>(row)];
        std::memcpy(target.get(), value.data(), value.size());
        benchmark::DoNotOptimize(target.get());
        row = (row + 1) % ROWS;
    }
}

// The constant exists for its initializer: the comma operator runs both registrations in turn and
// leaves 0. The column builder is a template argument, so the SQL type, the source type and the
// builder have to be changed together.
const int registered =
    (FerrowBench::RegisterWithReference("HS2RetrieveInt32Cell", &ThroughRetriever<SQL_INTEGER, DRUNE_C_INT32, IntegerColumn>,
                                        "value and null bit from the TColumn", &IntegerFromTColumn),
     FerrowBench::RegisterWithReference("HS2Retrieve1KStringCell", &ThroughRetriever<SQL_VARCHAR, DRUNE_C_STRING, StringColumn>,
                                        "memcpy of the bytes",
                                        &StringMemcpy),
     0);

} // namespace
