// A sorted catalog result (DSIExtSortedResultSet) over 200,000 rows of
// SQLColumns' shape, built and read through, beside std::stable_sort of the
// same keys in plain structs. Target: within 10x of the reference (the rows
// also pass through row blocks) and no spill at the default memory budget
// (strategy 2, 2048 MB, 80 %). The counter "spilled" is 1 when the swap
// device was needed.
#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/IMemoryContext.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/DSIExtSimpleResultSet.h"
#include "SQLEngine/DSIExtSortedResultSet.h"
#include "SQLEngine/ETSortedTemporaryTable.h"
#include "SQLEngine/ETTemporaryTableInfo.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "Support/AttributeData.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "bench_memory_settings.h"
#include "bench_reference.h"
#include "metadata_test_doubles.h"
#include "typed_data_singletons.h"

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace Tavro;
using Support::AutoPtr;

// Builds 200,000 synthetic catalog rows once, serves them through a forward-only table, and times
// a DSIExtSortedResultSet that is built over that table and read to its end. The reference copies
// the same keys into plain structs and runs std::stable_sort on them. Both benchmarks share one
// Fixture holding the driver, typed-data factories, column metadata and rows, and fetch it ahead
// of their timed loops so that its construction is not measured. After the timing, the rows pass
// once more through a SpyTable, whose swap manager tells whether the sort needed the swap device.
const size_t ROW_COUNT = 200000;

// SQLColumns' output columns: name, SQL type, column size.
struct ColumnShape
{
    const wchar_t* m_name;
    int16_t m_sqlType;
    // Becomes m_charOrBinaryLength of the column's metadata; the integer columns carry 0.
    uint32_t m_size;
};

// The position in this array is the column number everywhere else: the cells and NULL flags of
// MakeRows, the indexes in SPECS and ORDINAL_COLUMN all follow it, so a moved or added entry must
// be moved or added there too.
const ColumnShape SHAPE[] = {
    {L"TABLE_CAT", SQL_WVARCHAR, 128},      {L"TABLE_SCHEM", SQL_WVARCHAR, 128},
    {L"TABLE_NAME", SQL_WVARCHAR, 128},     {L"COLUMN_NAME", SQL_WVARCHAR, 128},
    {L"DATA_TYPE", SQL_SMALLINT, 0},        {L"TYPE_NAME", SQL_WVARCHAR, 128},
    {L"COLUMN_SIZE", SQL_INTEGER, 0},       {L"BUFFER_LENGTH", SQL_INTEGER, 0},
    {L"DECIMAL_DIGITS", SQL_SMALLINT, 0},   {L"NUM_PREC_RADIX", SQL_SMALLINT, 0},
    {L"NULLABLE", SQL_SMALLINT, 0},         {L"REMARKS", SQL_WVARCHAR, 254},
    {L"COLUMN_DEF", SQL_WVARCHAR, 254},     {L"SQL_DATA_TYPE", SQL_SMALLINT, 0},
    {L"SQL_DATETIME_SUB", SQL_SMALLINT, 0}, {L"CHAR_OCTET_LENGTH", SQL_INTEGER, 0},
    {L"ORDINAL_POSITION", SQL_INTEGER, 0},  {L"IS_NULLABLE", SQL_WVARCHAR, 254},
};
// Zero-based, so 16 is the seventeenth entry of SHAPE, ORDINAL_POSITION.
const uint16_t ORDINAL_COLUMN = 16;

// Widens each character with a zero high byte, which gives UTF-16LE for ASCII input only: "AB"
// becomes the four bytes 41 00 42 00.
std::string Utf16(const std::string& in_ascii)
{
    std::string bytes;
    for (const char c : in_ascii)
    {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

template <typename T>
std::string Bytes(T in_value)
{
    // The value's bytes in the machine's own order. RetrieveData copies them unchanged into the
    // cell's buffer, so T must have the width of the column's SQL type, such as int16_t for
    // SQL_SMALLINT.
    return std::string(reinterpret_cast<const char*>(&in_value), sizeof in_value);
}

// The sort keys of one row, and the row's cells (an empty optional: NULL).
struct CatalogRow
{
    // The four key members repeat cells 0, 1, 2 and 16, so that the reference can sort without
    // going through the cells.
    std::string m_catalog;
    std::string m_schema;
    std::string m_table;
    int32_t m_ordinal;
    // One entry per column of SHAPE, as raw bytes in the column's own format.
    std::vector<std::string> m_cells;
    // Runs parallel to m_cells and alone decides whether a cell is NULL; the bytes of a NULL cell
    // are not read.
    std::vector<bool> m_isNull;
};

// 2,000 tables of 100 columns in 20 schemas, in a scrambled order.
std::vector<CatalogRow> MakeRows()
{
    std::vector<CatalogRow> rows;
    rows.reserve(ROW_COUNT);
    for (size_t row = 0; row < ROW_COUNT; ++row)
    {
        // 7919 shares no factor with 200,000, so the product modulo ROW_COUNT takes each value
        // from 0 to 199,999 exactly once. Row 1 gives 7919, which is table 79 and ordinal 20. A
        // row count that is a multiple of 7919 would produce duplicates.
        const size_t scrambled = (row * 7919) % ROW_COUNT;
        const size_t table = scrambled / 100;
        const int32_t ordinal = static_cast<int32_t>(scrambled % 100) + 1;
        CatalogRow value;
        value.m_catalog = Utf16("SPARK");
        // The schema follows from the table number, so each of the 20 schemas holds 100 tables;
        // table 79 falls into schema_19.
        value.m_schema = Utf16("schema_" + std::to_string(table % 20));
        // The number is not padded, so names order as text: table_100 comes before table_20.
        value.m_table = Utf16("table_" + std::to_string(table));
        value.m_ordinal = ordinal;
        value.m_cells = {value.m_catalog,
                         value.m_schema,
                         value.m_table,
                         Utf16("column_" + std::to_string(ordinal)),
                         Bytes(int16_t{SQL_WVARCHAR}),
                         Utf16("STRING"),
                         Bytes(int32_t{255}),
                         Bytes(int32_t{510}),
                         std::string(),
                         std::string(),
                         Bytes(int16_t{1}),
                         Utf16("a column"),
                         std::string(),
                         Bytes(int16_t{SQL_WVARCHAR}),
                         std::string(),
                         Bytes(int32_t{510}),
                         Bytes(ordinal),
                         Utf16("YES")};
        // True at positions 8, 9, 12 and 14, the same places where m_cells has an empty string.
        value.m_isNull = {false, false, false, false, false, false, false, false, true,
                          true,  false, false, true,  false, true,  false, false, false};
        rows.push_back(std::move(value));
    }
    return rows;
}

// The rows as a forward-only driver table.
class RowsTable : public SQLEngine::DSIExtSimpleResultSet
{
public:
    // Keeps references only, so the columns and rows must outlive the table; here the fixture owns
    // both.
    RowsTable(DSI::IColumns& in_columns, const std::vector<CatalogRow>& in_rows)
        : m_columns(in_columns), m_rows(in_rows)
    {
    }

    // Copies the whole cell on each call, whatever offset and size the caller passes. The cursor
    // must stand on a row, because m_position indexes the rows unchecked.
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t, int64_t) override
    {
        const CatalogRow& row = m_rows[m_position];
        // Called for non-NULL cells as well, since the caller reuses one holder per column and a
        // NULL from an earlier row must be cleared.
        io_data->SetNull(row.m_isNull[in_column]);
        if (!row.m_isNull[in_column])
        {
            const std::string& cell = row.m_cells[in_column];
            // The length goes in before the buffer is asked for, so the holder knows the cell's
            // size before the bytes are copied.
            io_data->SetLength(static_cast<uint32_t>(cell.size()));
            std::memcpy(io_data->GetBuffer(), cell.data(), cell.size());
        }
        return false;
    }
    bool HasRowCount() override { return false; }
    DSI::IColumns* GetSelectColumns() override { return &m_columns; }
    void GetCatalogName(Support::tavro_wstring&) override {}
    void GetSchemaName(Support::tavro_wstring&) override {}
    void GetTableName(Support::tavro_wstring&) override {}

protected:
    void DoCloseCursor() override {}
    // SIZE_MAX stands for "before the first row"; the next MoveToNextRow turns it into row 0.
    void MoveToBeforeFirstRow() override { m_position = SIZE_MAX; }
    bool MoveToNextRow() override
    {
        m_position = (SIZE_MAX == m_position) ? 0 : m_position + 1;
        // After the last row the position equals the row count and the move reports false.
        return m_position < m_rows.size();
    }

private:
    DSI::IColumns& m_columns;
    const std::vector<CatalogRow>& m_rows;
    size_t m_position = SIZE_MAX;
};

// The process's driver at the default memory settings, typed-data factories
// and SQLColumns' columns.
struct Fixture
{
    // Members without a body assignment are constructed before this body runs. The typed-data
    // factories and the columns are held by pointer, so they come into being only after the
    // platform and the memory settings are in place, and the factories come before the loop that
    // asks for them.
    Fixture()
    {
        Support::Platform::InitializePlatform(false);
        FerrowBench::UseDefaultMemorySettings(m_driver);
        m_typedData.reset(new FerrowTest::TypedDataSingletons());
        m_columns.reset(new DSI::DSIResultSetColumns(true));
        for (const ColumnShape& shape : SHAPE)
        {
            AutoPtr<Support::SqlTypeMetadata> type =
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    shape.m_sqlType);
            AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
            metadata->m_name = Support::tavro_wstring(shape.m_name);
            metadata->m_charOrBinaryLength = shape.m_size;
            // The type and metadata move into the column, and the column into m_columns, so
            // nothing made in this loop is left to release here.
            m_columns->AddColumn(
                AutoPtr<DSI::IColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(metadata))));
        }
        m_rows = MakeRows();
    }

    FerrowTest::PropertyDriver m_driver;
    std::unique_ptr<FerrowTest::TypedDataSingletons> m_typedData;
    std::unique_ptr<DSI::DSIResultSetColumns> m_columns;
    std::vector<CatalogRow> m_rows;
    FerrowBench::MemoryContext m_context;
    FerrowTest::PropertyConnection m_connection;
    // Built from m_connection, so it must stay declared below it; it is then also destroyed first.
    FerrowTest::ChildStatement m_statement{m_connection};
};

// The sorted result's table at its sizing, telling whether it needed the
// swap device.
class SpyTable : public SQLEngine::ETSortedTemporaryTable
{
public:
    using ETSortedTemporaryTable::ETSortedTemporaryTable;

    // Deriving from the table is what gives access to its swap manager. Ask after Sort, so that
    // the memory taken by sorting is counted too.
    bool Swapped() const { return m_swapManager->HasSwapDevice(); }
};

// Major key first: catalog, schema, table, ordinal. StableSortOfKeys compares the same four in the
// same order, and both must change together.
const std::vector<SQLEngine::SESortSpec> SPECS = {{0, true}, {1, true}, {2, true}, {ORDINAL_COLUMN, true}};

// Fills and sorts the table as the sorted result does; whether it spilled.
bool Spills(Fixture& io_fixture)
{
    RowsTable source(*io_fixture.m_columns, io_fixture.m_rows);
    // Declared ahead of the table that receives it, as is the source, so both are destroyed after
    // it.
    std::atomic<bool> cancel(false);
    AutoPtr<DSI::TemporaryTableInfo> info(new SQLEngine::ETTemporaryTableInfo(
        io_fixture.m_statement, io_fixture.m_context, false, *io_fixture.m_columns, source));
    SpyTable table(io_fixture.m_context, SPECS, std::move(info), nullptr, 1048576, 8, cancel, nullptr, 1, false);
    std::vector<AutoPtr<Support::SqlData>> holders;
    for (uint16_t column = 0; column < io_fixture.m_columns->GetColumnCount(); ++column)
    {
        // The loop below reads each column of each row, so all are marked as needed before the
        // first Move.
        source.SetDataNeeded(column, true);
        holders.push_back(Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
            io_fixture.m_columns->GetColumn(column)->GetMetadata()));
    }
    while (source.Move(DSI::DSI_DIR_NEXT, 1))
    {
        // The row is appended first, then its cells are written one column at a time through
        // holders that are reused for all rows.
        table.AppendRow();
        for (uint16_t column = 0; column < holders.size(); ++column)
        {
            source.RetrieveData(column, holders[column].Get(), 0, -1);
            table.WriteData(column, holders[column].Get(), 0);
        }
    }
    table.Sort();
    return table.Swapped();
}

Fixture& GetFixture()
{
    // Constructed on the first call and kept until the process ends. The benchmark library may
    // call a benchmark function several times while it looks for an iteration count, and the rows
    // must not be made again each time.
    static Fixture fixture;
    return fixture;
}

void SortedResult(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<AutoPtr<Support::SqlData>> holders;
    for (uint16_t column = 0; column < fixture.m_columns->GetColumnCount(); ++column)
    {
        holders.push_back(Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
            fixture.m_columns->GetColumn(column)->GetMetadata()));
    }
    // Grows over all iterations, so three iterations report 600,000 items.
    uint64_t rows = 0;
    for (auto _ : state)
    {
        // Source and sorted result are new in each iteration, because reading uses up the
        // forward-only source. Construction, sorting, reading and destruction all fall inside the
        // timing.
        SQLEngine::DSIExtSortedResultSet sorted(
            fixture.m_statement, fixture.m_context,
            AutoPtr<DSI::IResult>(new RowsTable(*fixture.m_columns, fixture.m_rows)), SPECS, nullptr, 1, false);
        while (sorted.Move(DSI::DSI_DIR_NEXT, 1))
        {
            for (uint16_t column = 0; column < holders.size(); ++column)
            {
                sorted.RetrieveData(column, holders[column].Get(), 0, -1);
            }
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(static_cast<int64_t>(rows));
    // Runs on a table of its own after the timed loop, so it adds nothing to the measured time.
    state.counters["spilled"] = Spills(fixture) ? 1 : 0;
}

void StableSortOfKeys(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    struct Key
    {
        std::string m_catalog;
        std::string m_schema;
        std::string m_table;
        int32_t m_ordinal;
        // Not compared; it leads from a sorted key back to its row.
        size_t m_row;
    };
    uint64_t rows = 0;
    for (auto _ : state)
    {
        // Filled anew in each iteration, since sorting keys that are already in order would
        // measure a different case. The string copies are therefore part of the reference time.
        std::vector<Key> keys;
        keys.reserve(fixture.m_rows.size());
        for (size_t row = 0; row < fixture.m_rows.size(); ++row)
        {
            const CatalogRow& value = fixture.m_rows[row];
            keys.push_back(Key{value.m_catalog, value.m_schema, value.m_table, value.m_ordinal, row});
        }
        // Comparing UTF-16LE bytes gives text order here because the names are ASCII and the high
        // bytes are all zero. No two rows share all four keys, so ties do not arise.
        std::stable_sort(keys.begin(), keys.end(), [](const Key& in_left, const Key& in_right) {
            return std::tie(in_left.m_catalog, in_left.m_schema, in_left.m_table, in_left.m_ordinal) <
                   std::tie(in_right.m_catalog, in_right.m_schema, in_right.m_table, in_right.m_ordinal);
        });
        rows += keys.size();
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(rows));
}

// Registers the pair during static initialization; the returned value only gives the constant
// something to be initialized from. Both use milliseconds, so their figures compare directly.
const bool g_registered = [] {
    auto pair = FerrowBench::RegisterWithReference("BM_SortedCatalogResult/200000", SortedResult,
                                                   "std::stable_sort of the keys", StableSortOfKeys);
    pair.first->Unit(benchmark::kMillisecond);
    pair.second->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
