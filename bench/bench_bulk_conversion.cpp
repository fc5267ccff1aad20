// Bulk SQL-to-C conversion over 1,024-row segments, in cells per second.
//
// The loop: a trivial 4-byte copy functor in the bulk template. Target:
// within 2x of memcpy of the same bytes.
//
// INTEGER into SQL_C_SLONG, INTERVAL DAY into SQL_INTERVAL_STRUCT and into
// SQL_C_SLONG: 3x or more the per-value converter's loop over the same
// values. DAY TO SECOND into SQL_C_CHAR: 1.5x (the text dominates). GUID
// into SQL_C_CHAR: 2x. Compare the INTEGER figure with bench_data_transfer's
// bulk case (the test driver's hand-written converter).
//
// DOUBLE into SQL_C_DOUBLE and TIMESTAMP into SQL_C_TYPE_TIMESTAMP: 3x the
// per-value loop and within 3x of memcpy of the same bytes; DOUBLE into
// SQL_C_SLONG: 3x; DOUBLE into SQL_C_CHAR, plain and exponent forms, and
// TIMESTAMP into SQL_C_CHAR and SQL_C_WCHAR: 1.5x. BIGINT into SQL_C_SLONG:
// 4x; BIGINT into SQL_C_CHAR and INTEGER into SQL_C_NUMERIC: 2x; INTEGER
// into SQL_C_SLONG: 5x and within 2x of memcpy.
//
// SMALLINT into SQL_C_SSHORT: 5x and within 2x of memcpy; SMALLINT into
// SQL_C_STINYINT and TINYINT into SQL_C_SLONG: 4x; unsigned SMALLINT into
// SQL_C_CHAR: 2x. DECIMAL(18,4) into SQL_C_CHAR, values of scale 2 written
// at the column's 4 and values of scale 4, a quarter of them below 1: 1.5x;
// the figure to compare across changes in instructions a cell.
#include "DSI/DSISqlToCBulkConverterFactory.h"
#include "DSI/SqlToCBulkRows.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"
#include "bulk/bulk_testing.h"

#include <sqlext.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::BulkCellSpec;
using FerrowTest::BulkSourceValue;

namespace {

// Rows in a segment and cells in one pass of a timed loop. The value builders loop up to it, the
// buffers are sized by it, and items processed are counted as iterations times this number, so the
// figures read as cells per second.
constexpr int64_t ROWS = 1024;

// The least work a cell can need. It ignores the source length and the listener, so the time
// TrivialLoop measures beyond memcpy is what the bulk template itself spends on a row.
struct CopyFunctor
{
    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length, IConversionListener&)
    {
        // The constant size lets the compiler turn the call into one load and one store, with no
        // alignment demanded of either pointer.
        std::memcpy(in_target, in_source, 4);
        io_length = 4;
    }
};

// One column of values both ways: its segment and bulk converter, and the
// value holders and buffer of the per-value converter.
class Column
{
public:
    // Builds both converters from one spec and one set of values, so that the two timed loops do
    // the same work. in_values must not be empty, since the per-value converter is made from the
    // first row. The targets have room for 64 bytes a row, so a spec whose cell is wider than 64
    // bytes would write past the buffer.
    Column(const BulkCellSpec& in_spec, const std::vector<BulkSourceValue>& in_values)
        : m_values(in_values), m_targets(static_cast<size_t>(ROWS * 64)), m_lengths(ROWS)
    {
        // One byte is enough here, as this holder is asked only for its C metadata. The real
        // target buffer is bound at the end of the constructor.
        std::vector<unsigned char> unused(1);
        const SqlCTypeMetadata& cMeta = *m_check.Buffer(in_spec, unused).GetMetadata();
        SqlTypeMetadata& sqlMeta = m_check.SqlMeta(in_spec);
        Tavro::DSI::DSISqlToCBulkConverterFactory factory(m_connection, FerrowTest::EveryBulkRowTable());
        m_bulk = factory.Create(sqlMeta, cMeta, m_warnings);
        // Serves as both the cell size and the distance between cells, so the bulk and the
        // per-value loop place a row at the same offset.
        m_bufferLength = GetSqlToCTargetLength(cMeta);
        for (const BulkSourceValue& value : m_values)
        {
            // The pair points into the string kept in m_values and copies nothing. m_values must
            // therefore not be resized or changed once the pairs are made.
            m_pairs.push_back({value.m_bytes.data(), static_cast<int64_t>(value.m_bytes.size())});
            AutoPtr<SqlData> data = m_check.Holders().m_dataFactory.CreateNewSqlData(&sqlMeta);
            // The length goes in before the buffer is fetched, since the copy below writes that
            // many bytes into it.
            data->SetLength(static_cast<uint32_t>(value.m_bytes.size()));
            std::memcpy(data->GetBuffer(), value.m_bytes.data(), value.m_bytes.size());
            m_data.push_back(std::move(data));
        }
        m_target = &m_check.Buffer(in_spec, m_targets);
        // One converter serves all rows: it is made from row 0 and then used with the other
        // holders, which share the same SQL metadata.
        m_single = m_converters.CreateNewSqlToCConverter(*m_data[0], *m_target, &m_warnings);
    }

    // Converts the whole column in one call, through a segment that gives a pointer and a length
    // for each row. The segment only refers to m_pairs, so setting it up costs the same for any
    // number of rows.
    void Bulk()
    {
        AbstractColumnSegment segment{};
        segment.m_kind = AbstractColumnSegment::PAIR;
        segment.m_rowCount = static_cast<uint64_t>(ROWS);
        segment.m_pairs = m_pairs.data();
        // A new listener for each pass starts again at row 1 and carries no outcomes over from the
        // pass before. Its construction is timed too, but is spread over 1,024 cells.
        FerrowTest::RecordingBulkListener listener(1);
        // The cell size is passed twice, as the room in a cell and as the step to the next. The 8
        // is the step between the int64_t entries of m_lengths.
        m_bulk->Convert(segment, m_targets.data(), m_bufferLength, m_bufferLength, m_lengths.data(), 8, listener);
        benchmark::DoNotOptimize(m_targets.data());
    }

    // Converts the same values with a call for each row, reusing one target holder that is pointed
    // at the next cell every time. It leaves m_lengths alone, which only the bulk call fills.
    void OneByOne()
    {
        for (int64_t row = 0; row < ROWS; ++row)
        {
            // The same layout as the bulk call: with 4-byte cells, row 3 lands at byte 12.
            m_target->SetData(m_targets.data() + row * m_bufferLength);
            AutoPtr<ConversionResult> result = m_single->Convert(*m_data[static_cast<size_t>(row)], *m_target);
            // Keeps the compiler from discarding the outcome. The AutoPtr releases it at the end
            // of the turn, so that cost belongs to the per-value figure.
            benchmark::DoNotOptimize(result.Get());
        }
        benchmark::DoNotOptimize(m_targets.data());
    }

private:
    // Source of the metadata and holders used by both converters. Declared first, it is destroyed
    // last, after the converters built from what it handed out.
    FerrowTest::BulkCrossCheck m_check;
    FerrowTest::SilentListener m_warnings;
    FerrowTest::TypeInfoConnection m_connection;
    SqlConverterFactory m_converters;
    // Owns the bytes that m_pairs points at, so it has to live as long as the pairs are in use.
    std::vector<BulkSourceValue> m_values;
    std::vector<AbstractColumnSegment::ValuePair> m_pairs;
    std::vector<AutoPtr<SqlData>> m_data;
    // Shared by both loops, which overwrite each other's results. Neither reads what is there, so
    // their order does not matter.
    std::vector<unsigned char> m_targets;
    std::vector<int64_t> m_lengths;
    AutoPtr<ISqlToCBulkConverter> m_bulk;
    AutoPtr<ISqlToCConverter> m_single;
    // Not owned: it refers to the holder that m_check returned for m_targets.
    SqlCData* m_target = nullptr;
    int64_t m_bufferLength = 0;
};

// Spreads the values over different digit counts, from 0 up to 1023 * 7919 = 8,101,137, well
// within an int32_t.
std::vector<BulkSourceValue> Integers()
{
    std::vector<BulkSourceValue> values;
    for (int32_t row = 0; row < ROWS; ++row)
    {
        values.push_back(BulkSourceValue::Of(row * 7919));
    }
    return values;
}

// Builds interval images of in_words 32-bit fields, at most the five in the array below, followed
// by a flag byte and three zero bytes. One word gives 8 bytes and five words give 24.
std::vector<BulkSourceValue> Intervals(size_t in_words, uint32_t in_leadingLimit)
{
    std::vector<BulkSourceValue> values;
    for (uint32_t row = 0; row < ROWS; ++row)
    {
        BulkSourceValue value;
        value.m_bytes.assign(4 * in_words + 4, '\0');
        // The last word stays below 1,000,000, so six fraction digits hold it: row 1023 gives
        // 1,023,000 % 1,000,000 = 23,000.
        const uint32_t words[] = {row % in_leadingLimit, row % 24, row % 60, row % 60, row * 1000 % 1000000};
        std::memcpy(&value.m_bytes[0], words, 4 * in_words);
        // The flag sits right after the fields, at byte 4 for one word and byte 20 for five, and
        // alternates between 0 and 1 from row to row.
        value.m_bytes[4 * in_words] = static_cast<char>(row % 2);
        values.push_back(value);
    }
    return values;
}

std::vector<BulkSourceValue> Guids()
{
    std::vector<BulkSourceValue> values;
    for (uint32_t row = 0; row < ROWS; ++row)
    {
        TDWGuid guid("12345678-9ABC-DEF0-0123-456789ABCDEF", true);
        BulkSourceValue value = BulkSourceValue::Of(guid);
        // Overwrites the first four bytes with the row number, so that no two rows hold the same
        // GUID while the text length stays the same.
        std::memcpy(&value.m_bytes[0], &row, sizeof(row));
        values.push_back(value);
    }
    return values;
}

// T is named by the caller and Make is deduced. in_make gets a 64-bit row, so its arithmetic is
// not done in a narrow type. The cast to T comes last, and the caller must keep the results in T's
// range.
template <class T, class Make>
std::vector<BulkSourceValue> ValuesOf(Make in_make)
{
    std::vector<BulkSourceValue> values;
    for (int64_t row = 0; row < ROWS; ++row)
    {
        values.push_back(BulkSourceValue::Of(static_cast<T>(in_make(row))));
    }
    return values;
}

std::vector<BulkSourceValue> Timestamps()
{
    std::vector<BulkSourceValue> values;
    for (int64_t row = 0; row < ROWS; ++row)
    {
        TDWTimestamp timestamp;
        timestamp.Year = static_cast<short>(1970 + row % 100);
        timestamp.Month = static_cast<unsigned short>(1 + row % 12);
        // Stops at 28, so the day exists in whatever month the line above picks, February
        // included.
        timestamp.Day = static_cast<unsigned short>(1 + row % 28);
        timestamp.Hour = static_cast<unsigned short>(row % 24);
        timestamp.Minute = static_cast<unsigned short>(row % 60);
        timestamp.Second = static_cast<unsigned short>(row % 60);
        // A multiple of 1,000 ends in three zeros, so six of nine fraction digits are enough, in
        // line with the precision of 6 the timestamp spec sets.
        timestamp.Fraction = static_cast<unsigned int>(row * 1000);
        values.push_back(BulkSourceValue::Of(timestamp));
    }
    return values;
}

/// The bytes the bulk pair writes, copied with memcpy: the cells' reference
/// where a pair is near a plain copy.
void RegisterMemcpyReference(const std::string& in_name, size_t in_cellBytes)
{
    // in_name must be the name given to RegisterPair, so that ReferenceName ties this figure to
    // that pair. The size is captured by value because the lambda runs long after this function
    // has returned.
    benchmark::RegisterBenchmark(
        FerrowBench::ReferenceName(in_name, "memcpy of the same bytes").c_str(),
        [in_cellBytes](benchmark::State& io_state) {
            std::vector<unsigned char> values(in_cellBytes * ROWS, 7);
            std::vector<unsigned char> targets(in_cellBytes * ROWS);
            for (auto _ : io_state)
            {
                // One copy of the whole block rather than one per cell: 16-byte cells make it
                // 16,384 bytes a pass, still counted as 1,024 items.
                std::memcpy(targets.data(), values.data(), values.size());
                benchmark::DoNotOptimize(targets.data());
            }
            io_state.SetItemsProcessed(io_state.iterations() * ROWS);
        });
}

// Registers the bulk loop with the per-value loop as its reference. in_values is a plain function
// pointer, so a lambda passed here may not capture anything. That is why callers write digits,
// scales and limits as literals inside it.
void RegisterPair(const std::string& in_name, const BulkCellSpec& in_spec, std::vector<BulkSourceValue> (*in_values)())
{
    // The outer pointer is shared because get is copied into both benchmarks, and the copies must
    // see the same slot. It stays empty until one of them runs, so a benchmark that is filtered
    // out never builds its values. The slot is filled without a lock, which relies on the pair
    // running on one thread.
    auto column = std::make_shared<std::unique_ptr<Column>>();
    auto get = [column, in_spec, in_values]() -> Column& {
        if (!*column)
        {
            column->reset(new Column(in_spec, in_values()));
        }
        return **column;
    };
    auto pair = FerrowBench::RegisterWithReference(
        in_name,
        [get](benchmark::State& io_state) {
            // Fetched ahead of the loop, where the timer is not yet running, so building the
            // column on the first call is not measured. Later calls return the same column.
            Column& cells = get();
            for (auto _ : io_state)
            {
                cells.Bulk();
            }
            io_state.SetItemsProcessed(io_state.iterations() * ROWS);
        },
        "the per-value converter's loop",
        [get](benchmark::State& io_state) {
            Column& cells = get();
            for (auto _ : io_state)
            {
                cells.OneByOne();
            }
            io_state.SetItemsProcessed(io_state.iterations() * ROWS);
        });
    (void)pair;
}

// Runs the bulk template over a strided segment with CopyFunctor, for comparison with
// MemcpyOfTheSameBytes, which moves the same 4,096 bytes.
void TrivialLoop(benchmark::State& io_state)
{
    std::vector<int32_t> values(ROWS, 7);
    std::vector<int32_t> targets(ROWS);
    std::vector<int64_t> lengths(ROWS);
    AbstractColumnSegment segment{};
    segment.m_kind = AbstractColumnSegment::STRIDED;
    segment.m_rowCount = static_cast<uint64_t>(ROWS);
    std::vector<int64_t> valueLengths(ROWS, 4);
    // Values lie 4 bytes apart and their lengths 8 bytes apart, matching the int32_t and int64_t
    // vectors. Changing an element type means changing its step here too.
    segment.m_strided = {values.data(), 4, valueLengths.data(), 8};
    SqlToCBulkConverter<CopyFunctor, false> converter;
    FerrowTest::RecordingBulkListener listener(1);
    for (auto _ : io_state)
    {
        // This listener outlives the passes, unlike the one in Column::Bulk, so its counter is put
        // back to the value it was built with before each pass.
        listener.m_counter = 1;
        converter.Convert(segment, targets.data(), 4, 4, lengths.data(), 8, listener);
        benchmark::DoNotOptimize(targets.data());
    }
    io_state.SetItemsProcessed(io_state.iterations() * ROWS);
}

void MemcpyOfTheSameBytes(benchmark::State& io_state)
{
    std::vector<int32_t> values(ROWS, 7);
    std::vector<int32_t> targets(ROWS);
    for (auto _ : io_state)
    {
        std::memcpy(targets.data(), values.data(), sizeof(int32_t) * ROWS);
        benchmark::DoNotOptimize(targets.data());
    }
    io_state.SetItemsProcessed(io_state.iterations() * ROWS);
}

// The lambda runs while the program's statics are initialised, which registers the benchmarks
// without a call from elsewhere. The specs open with the SQL type, the C type and the bytes of a
// target cell.
const bool REGISTERED = [] {
    FerrowBench::RegisterWithReference("Bulk loop, identity functor, 1,024 cells", TrivialLoop,
                                       "memcpy of the same bytes", MemcpyOfTheSameBytes);
    RegisterPair("Bulk INTEGER to SLONG, 1,024 cells", {SQL_INTEGER, SQL_C_SLONG, 4}, Integers);
    // 28 bytes is the size of SQL_INTERVAL_STRUCT: 4 for the type, 2 for the sign, 2 of padding
    // and 20 for the five fields. The limit of 1,000,000 exceeds the row count, so the day is
    // simply the row.
    RegisterPair("Bulk INTERVAL DAY to SQL_INTERVAL_STRUCT, 1,024 cells",
                 {SQL_INTERVAL_DAY, SQL_C_INTERVAL_DAY, 28, 9, -1, 9}, [] { return Intervals(1, 1000000); });
    RegisterPair("Bulk INTERVAL DAY to SLONG, 1,024 cells", {SQL_INTERVAL_DAY, SQL_C_SLONG, 4, 9},
                 [] { return Intervals(1, 1000000); });
    RegisterPair("Bulk DAY TO SECOND to CHAR, 1,024 cells", {SQL_INTERVAL_DAY_TO_SECOND, SQL_C_CHAR, 40, 6, 6},
                 [] { return Intervals(5, 100000); });
    // GUID text is 36 characters, so 40 bytes leave room for the terminator.
    RegisterPair("Bulk GUID to CHAR, 1,024 cells", {SQL_GUID, SQL_C_CHAR, 40}, Guids);
    RegisterMemcpyReference("Bulk INTEGER to SLONG, 1,024 cells", 4);

    // Runs from 1 to 379.51. Used for both the plain copy and the text conversion, so those two
    // figures are about the same values.
    auto plainDoubles = [] { return ValuesOf<double>([](int64_t in_row) { return 0.37 * in_row + 1; }); };
    RegisterPair("Bulk DOUBLE to DOUBLE, 1,024 cells", {SQL_DOUBLE, SQL_C_DOUBLE, 8}, plainDoubles);
    RegisterMemcpyReference("Bulk DOUBLE to DOUBLE, 1,024 cells", 8);
    // Whole values: a fraction would post for every row.
    RegisterPair("Bulk DOUBLE to SLONG, 1,024 cells", {SQL_DOUBLE, SQL_C_SLONG, 4},
                 [] { return ValuesOf<double>([](int64_t in_row) { return 3.0 * in_row - 1000; }); });
    RegisterPair("Bulk DOUBLE to CHAR, plain, 1,024 cells", {SQL_DOUBLE, SQL_C_CHAR, 32}, plainDoubles);
    // From 1.5e20 to 1.536e23, magnitudes for which the exponent form is the shorter one.
    RegisterPair("Bulk DOUBLE to CHAR, exponent, 1,024 cells", {SQL_DOUBLE, SQL_C_CHAR, 32},
                 [] { return ValuesOf<double>([](int64_t in_row) { return 1.5e20 * (in_row + 1); }); });
    // The spec is changed and passed on again below. RegisterPair keeps its own copy, so the later
    // edits do not reach pairs already registered.
    BulkCellSpec timestamp{SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP, 16};
    timestamp.m_sqlPrecision = 6;
    RegisterPair("Bulk TIMESTAMP to TYPE_TIMESTAMP, 1,024 cells", timestamp, Timestamps);
    RegisterMemcpyReference("Bulk TIMESTAMP to TYPE_TIMESTAMP, 1,024 cells", 16);
    timestamp.m_cType = SQL_C_CHAR;
    timestamp.m_octetLength = 32;
    RegisterPair("Bulk TIMESTAMP to CHAR, 1,024 cells", timestamp, Timestamps);
    timestamp.m_cType = SQL_C_WCHAR;
    // A timestamp with six fraction digits takes 26 characters and a terminator, 54 bytes in
    // two-byte units. 64 is also the widest cell that Column has room for.
    timestamp.m_octetLength = 64;
    RegisterPair("Bulk TIMESTAMP to WCHAR, 1,024 cells", timestamp, Timestamps);

    // Stays within 32 bits, so no row overflows: from -600,000,000 up to 662,962,041.
    RegisterPair("Bulk BIGINT to SLONG, 1,024 cells", {SQL_BIGINT, SQL_C_SLONG, 4},
                 [] { return ValuesOf<int64_t>([](int64_t in_row) { return in_row * 1234567 - 600000000; }); });
    // Up to 18 digits, which fit 24 bytes with the terminator. Only row 0, at -1, is negative.
    RegisterPair("Bulk BIGINT to CHAR, 1,024 cells", {SQL_BIGINT, SQL_C_CHAR, 24},
                 [] { return ValuesOf<int64_t>([](int64_t in_row) { return in_row * 123456789012345 - 1; }); });
    // 19 bytes is the size of SQL_NUMERIC_STRUCT: precision, scale and sign at one byte each, and
    // a 16-byte value.
    BulkCellSpec numeric{SQL_INTEGER, SQL_C_NUMERIC, 19};
    numeric.m_cPrecision = 38;
    numeric.m_cScale = 0;
    RegisterPair("Bulk INTEGER to NUMERIC, 1,024 cells", numeric, Integers);

    // From -16,000 to 15,713, so both signs occur and the cast to int16_t loses nothing.
    auto smallints = [] { return ValuesOf<int16_t>([](int64_t in_row) { return in_row * 31 - 16000; }); };
    RegisterPair("Bulk SMALLINT to SSHORT, 1,024 cells", {SQL_SMALLINT, SQL_C_SSHORT, 2}, smallints);
    RegisterMemcpyReference("Bulk SMALLINT to SSHORT, 1,024 cells", 2);
    // Values that fit: an overflow would post for every row.
    RegisterPair("Bulk SMALLINT to STINYINT, 1,024 cells", {SQL_SMALLINT, SQL_C_STINYINT, 1},
                 [] { return ValuesOf<int16_t>([](int64_t in_row) { return in_row % 256 - 128; }); });
    RegisterPair("Bulk TINYINT to SLONG, 1,024 cells", {SQL_TINYINT, SQL_C_SLONG, 4},
                 [] { return ValuesOf<int8_t>([](int64_t in_row) { return in_row % 256 - 128; }); });
    BulkCellSpec decimalText{SQL_DECIMAL, SQL_C_CHAR, 24};
    decimalText.m_sqlPrecision = 18;
    decimalText.m_sqlScale = 4;
    // Even rows have scale 2, which must be padded to the column's 4, and odd rows have scale 4.
    // Every third row is negative. Row 3 has magnitude 3 * 1234567 + 89 = 3,703,790 at scale 4, so
    // it stands for -370.3790.
    RegisterPair("Bulk DECIMAL(18,4) to CHAR, 1,024 cells", decimalText, [] {
        return ValuesOf<TDWExactNumericType>([](int64_t in_row) {
            const long long magnitude = (0 == in_row % 4) ? in_row : in_row * 1234567 + 89;
            return TDWExactNumericType(static_cast<unsigned long long>(magnitude), (0 == in_row % 2) ? 2 : 4,
                                       static_cast<short>((0 == in_row % 3) ? -1 : 1));
        });
    });
    // The values reach 1023 * 63 = 64,449. From row 521 on they are above 32,767, so the column
    // must be marked unsigned for them to be read correctly.
    BulkCellSpec unsignedText{SQL_SMALLINT, SQL_C_CHAR, 8};
    unsignedText.m_sqlUnsigned = true;
    RegisterPair("Bulk USMALLINT to CHAR, 1,024 cells", unsignedText,
                 [] { return ValuesOf<uint16_t>([](int64_t in_row) { return in_row * 63; }); });
    return true;
}();

// Character sources: a text of one shape per row, narrow or as UTF-16.
std::vector<BulkSourceValue> Texts(std::string (*in_text)(int), EncodingType in_encoding)
{
    std::vector<BulkSourceValue> values;
    for (int row = 0; row < ROWS; ++row)
    {
        BulkSourceValue value;
        for (const char c : in_text(row))
        {
            value.m_bytes += c;
            // Adds the zero high byte of a UTF-16LE unit, or nothing for narrow text. This works
            // only because the text builders below return ASCII: "42" becomes 34 00 32 00.
            value.m_bytes.append(ENC_UTF_16LE == in_encoding ? 1 : 0, '\0');
        }
        values.push_back(value);
    }
    return values;
}

// Mixes signs and lengths within -500,000 to 499,999. Row 0 gives -500000 and row 1 gives -492081.
std::string Number(int in_row)
{
    return std::to_string(in_row * 7919 % 1000000 - 500000);
}

// Each text is a valid timestamp of 26 characters, as February days stop at 28. Row 5 gives
// "2024-02-06 05:05:35.039595".
std::string Timestamp(int in_row)
{
    char text[40];
    std::snprintf(text, sizeof(text), "2024-02-%02d %02d:%02d:%02d.%06d", in_row % 28 + 1, in_row % 24, in_row % 60,
                  in_row * 7 % 60, in_row * 7919 % 1000000);
    return text;
}

// Days, hours, minutes and seconds are not padded, so the parser meets fields of varying width.
// Row 5 gives "5 5:5:35.039595".
std::string DaySecond(int in_row)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%d %d:%d:%d.%06d", in_row % 1000, in_row % 24, in_row % 60, in_row * 7 % 60,
                  in_row * 7919 % 1000000);
    return text;
}

// Zero padding makes every text exactly 32 characters, so the 33-byte cells registered below hold
// it and its terminator without truncation.
std::string ThirtyTwoCharacters(int in_row)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%032d", in_row * 7919);
    return text;
}

// Character sources into SLONG (1.3x or more), TIMESTAMP and DAY TO SECOND
// (never slower), a 32-byte copy (1.3x or more) and 32 characters of UTF-16
// into UTF-8 (never slower), each beside the per-value converter.
const bool CHARACTER_REGISTERED = [] {
    RegisterPair("Bulk VARCHAR to SLONG, 1,024 cells", {SQL_VARCHAR, SQL_C_SLONG, 4},
                 [] { return Texts(Number, ENC_UTF_8); });
    // The same numbers as the pair above in two-byte units, so the two figures differ by the
    // source encoding alone.
    RegisterPair("Bulk WVARCHAR to SLONG, 1,024 cells", {SQL_WVARCHAR, SQL_C_SLONG, 4},
                 [] { return Texts(Number, ENC_UTF_16LE); });
    RegisterPair("Bulk VARCHAR to TIMESTAMP, 1,024 cells", {SQL_VARCHAR, SQL_C_TYPE_TIMESTAMP, 16},
                 [] { return Texts(Timestamp, ENC_UTF_8); });
    RegisterPair("Bulk VARCHAR to DAY TO SECOND, 1,024 cells", {SQL_VARCHAR, SQL_C_INTERVAL_DAY_TO_SECOND, 28, -1,
                                                                 -1, 9, 6},
                 [] { return Texts(DaySecond, ENC_UTF_8); });
    RegisterPair("Bulk VARCHAR to CHAR, 32-byte copies, 1,024 cells", {SQL_VARCHAR, SQL_C_CHAR, 33},
                 [] { return Texts(ThirtyTwoCharacters, ENC_UTF_8); });
    RegisterPair("Bulk WVARCHAR to CHAR, 32 characters UTF-16 to UTF-8, 1,024 cells", {SQL_WVARCHAR, SQL_C_CHAR, 33},
                 [] { return Texts(ThirtyTwoCharacters, ENC_UTF_16LE); });
    return true;
}();

// DECIMAL values of the precision's digits at the scale, one per row.
std::vector<BulkSourceValue> Decimals(int in_digits, int16_t in_scale)
{
    std::vector<BulkSourceValue> values;
    for (int64_t row = 0; row < ROWS; ++row)
    {
        // From 1,000,003 to 9,101,140, so there are always seven digits and the first is never
        // zero. The value therefore has the full number of digits asked for.
        std::string digits = std::to_string(row * 7919 + 1000003);
        while (static_cast<int>(digits.size()) < in_digits)
        {
            // Doubles the text until it is long enough: 7, 14, 28 for 18 digits and on to 56 for
            // 38. The resize below cuts off the excess.
            digits += digits;
        }
        digits.resize(static_cast<size_t>(in_digits));
        // The exponent places the point. With 18 digits and scale 2, row 0 becomes
        // "-100000310000031000E-2", which is -1000003100000310.00.
        const std::string text = (0 == row % 3 ? "-" : "") + digits + "E" + std::to_string(-in_scale);
        TDWExactNumericType value(text.data(), text.size(), true);
        bool overflow = false;
        // Fixes the scale at in_scale even when the digits end in zeros, as they do in row 0. The
        // text already has that many decimals, so no digit is rounded away.
        value.SetScale(in_scale, overflow);
        values.push_back(BulkSourceValue::Of(value));
    }
    return values;
}

std::vector<BulkSourceValue> SixteenBytes()
{
    std::vector<BulkSourceValue> values;
    for (int64_t row = 0; row < ROWS; ++row)
    {
        BulkSourceValue value;
        // Fills the value with the low byte of the row number, so the contents repeat every 256
        // rows.
        value.m_bytes.assign(16, static_cast<char>(row));
        values.push_back(value);
    }
    return values;
}

// DECIMAL(18,2) into CHAR and NUMERIC and DECIMAL(38,0) into DOUBLE (2x or
// more), BIT into BIT (4x or more, within 3x of memcpy) and VARBINARY(16)
// into BINARY (3x or more, within 3x of memcpy), each beside the per-value
// converter.
const bool EXACT_BINARY_BIT_REGISTERED = [] {
    // 18 digits, a sign, a point and the terminator make 21 bytes, within the 24 of a cell.
    BulkCellSpec decimal{SQL_DECIMAL, SQL_C_CHAR, 24};
    decimal.m_sqlPrecision = 18;
    RegisterPair("Bulk DECIMAL(18,2) to CHAR, 1,024 cells", decimal, [] { return Decimals(18, 2); });
    // Turns the same spec to SQL_C_NUMERIC. The cell size, precision and scale have to change
    // along with the type, since the text cell's size does not apply to the 19-byte struct.
    decimal.m_cType = SQL_C_NUMERIC;
    decimal.m_octetLength = 19;
    decimal.m_cPrecision = 18;
    decimal.m_cScale = 2;
    RegisterPair("Bulk DECIMAL(18,2) to NUMERIC, 1,024 cells", decimal, [] { return Decimals(18, 2); });
    // 38 digits are more than a double can represent exactly, so this pair includes the cost of
    // rounding.
    BulkCellSpec wide{SQL_DECIMAL, SQL_C_DOUBLE, 8};
    wide.m_sqlPrecision = 38;
    RegisterPair("Bulk DECIMAL(38,0) to DOUBLE, 1,024 cells", wide, [] { return Decimals(38, 0); });
    RegisterPair("Bulk BIT to BIT, 1,024 cells", {SQL_BIT, SQL_C_BIT, 1},
                 [] { return ValuesOf<uint8_t>([](int64_t in_row) { return in_row % 2; }); });
    RegisterMemcpyReference("Bulk BIT to BIT, 1,024 cells", 1);
    BulkCellSpec binary{SQL_VARBINARY, SQL_C_BINARY, 16};
    // The 16 of VARBINARY(16) is given through this field. The cell is 16 bytes as well, because
    // binary data takes no terminator.
    binary.m_sqlLeadingPrecision = 16;
    RegisterPair("Bulk VARBINARY(16) to BINARY, 1,024 cells", binary, SixteenBytes);
    RegisterMemcpyReference("Bulk VARBINARY(16) to BINARY, 1,024 cells", 16);
    return true;
}();

} // namespace
