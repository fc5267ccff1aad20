// The bulk rows of SINTEGER, UINTEGER, SBIGINT and UBIGINT, switched on and
// checked cell by cell against the per-value converters: each type's
// bounds, every narrower target's bounds and one past them, powers of ten,
// the interval field limit, seeded random values uniform in bits and near
// the boundaries, text lengths at the limit and one less, numeric
// precisions and scales, interval leading precisions, three wide
// encodings and both layouts; then the bytes the cross-check cannot pin.
#include "bulk_testing.h"

#include "DSI/SqlToCBulkRows.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/tavro_wstring.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::BufferOf;
using FerrowTest::BulkCellSpec;
using FerrowTest::BulkCrossCheck;
using FerrowTest::BulkLayout;
using FerrowTest::BulkRowOutcome;
using FerrowTest::BulkSourceValue;
using FerrowTest::ExpectOutOfRangeUntouched;
using FerrowTest::ScopedDriverManagerEncoding;
using FerrowTest::Untouched;

namespace {

constexpr int64_t GUARD = BulkCrossCheck::GUARD;

// One integer source type as the tests need it: the TDWType that indexes the tables, the ODBC code
// that creates the column, the width of its value in bytes and its sign.
struct WideIntegerSource
{
    int32_t m_sql;
    int16_t m_code;
    int m_bytes;
    bool m_signed;
};

// SINTEGER and UINTEGER share SQL_INTEGER, SBIGINT and UBIGINT SQL_BIGINT:
// the column's metadata is made unsigned afterwards.
constexpr WideIntegerSource SOURCES[] = {{TDW_SQL_SINTEGER, SQL_INTEGER, 4, true},
                                         {TDW_SQL_UINTEGER, SQL_INTEGER, 4, false},
                                         {TDW_SQL_SBIGINT, SQL_BIGINT, 8, true},
                                         {TDW_SQL_UBIGINT, SQL_BIGINT, 8, false}};

// Indexes by distance from TDW_SQL_SINTEGER, so SOURCES must stay in the order of the TDWType
// values, without a gap. There is no range check: a type outside the four reads beyond the array.
const WideIntegerSource& SourceOf(int32_t in_sql)
{
    return SOURCES[in_sql - TDW_SQL_SINTEGER];
}

// The source's value of the bits' low bytes.
BulkSourceValue ValueOf(const WideIntegerSource& in_source, uint64_t in_bits)
{
    BulkSourceValue value;
    // Takes the first m_bytes bytes in memory, which are the low ones on a little-endian host. For
    // SINTEGER, -42 widened to 64 bits gives D6 FF FF FF, again -42 in four bytes.
    value.m_bytes.assign(reinterpret_cast<const char*>(&in_bits), static_cast<size_t>(in_source.m_bytes));
    return value;
}

// Bit patterns shared by all four sources; a four-byte source keeps just the low half of each, so
// 4294967296 reaches it as 0. Duplicates arise and do no harm, since each is simply another row.
std::vector<uint64_t> Boundaries()
{
    // 999999999 and 1000000000 stand on both sides of the interval field limit, and 2^53 + 1 is
    // the first whole number a double cannot hold exactly.
    std::vector<uint64_t> values{0, 1, static_cast<uint64_t>(-1), 999999999, 1000000000, (uint64_t{1} << 53) + 1};
    for (const uint64_t bound : {uint64_t{127}, uint64_t{255}, uint64_t{32767}, uint64_t{65535}, uint64_t{2147483647},
                                 uint64_t{4294967295}, uint64_t{INT64_MAX}, uint64_t{UINT64_MAX}})
    {
        // Unsigned arithmetic wraps by design: UINT64_MAX + 1 is 0, and INT64_MAX + 1 is the
        // pattern of INT64_MIN. Subtracting from 0 gives the negative of each value for the signed
        // sources.
        for (const uint64_t near : {bound - 1, bound, bound + 1})
        {
            values.push_back(near);
            values.push_back(0 - near);
        }
    }
    uint64_t power = 1;
    // Twenty rounds cover 10^0 to 10^19, the largest power of ten that fits 64 bits. The last
    // multiplication wraps, but its result is not used.
    for (int digits = 0; digits < 20; ++digits)
    {
        values.push_back(power);
        values.push_back(power - 1);
        values.push_back(0 - power);
        power *= 10;
    }
    return values;
}

// Puts NULL at both ends and after each run of 16 values, so that a segment starts and ends with
// one and conversion has to resume after others in the middle.
std::vector<BulkSourceValue> WithNulls(const WideIntegerSource& in_source, const std::vector<uint64_t>& in_values)
{
    std::vector<BulkSourceValue> values{BulkSourceValue::Null()};
    for (const uint64_t bits : in_values)
    {
        values.push_back(ValueOf(in_source, bits));
        // The leading NULL counts: 16 values bring the size to 17, the inserted NULL makes it 18,
        // and 16 further values reach 34.
        if (values.size() % 17 == 0)
        {
            values.push_back(BulkSourceValue::Null());
        }
    }
    values.push_back(BulkSourceValue::Null());
    return values;
}

// Half uniform in bits, half within 300 of a boundary.
std::vector<uint64_t> RandomValues(std::mt19937_64& io_random)
{
    const std::vector<uint64_t> boundaries = Boundaries();
    std::vector<uint64_t> values;
    for (int i = 0; i < 5000; ++i)
    {
        const uint64_t bits = io_random();
        // The offset runs from -300 to 300, and unsigned wrap carries it past 0 or UINT64_MAX. The
        // index uses all the bits and the offset the upper half, so one draw serves both.
        values.push_back(0 == i % 2 ? bits : boundaries[bits % boundaries.size()] + (bits >> 32) % 601 - 300);
    }
    return values;
}

bool IsTextTarget(int32_t in_c)
{
    return TDW_C_CHAR == in_c || TDW_C_WCHAR == in_c;
}

// Every text length with its terminator and one less, in code units of the
// buffer's encoding for WCHAR, with odd byte counts between; the binary
// images' sizes and one less; a few declared lengths for fixed-size targets.
std::vector<int64_t> BufferLengths(int32_t in_c, int64_t in_unit)
{
    if (IsTextTarget(in_c))
    {
        // The longest texts, -9223372036854775808 and 18446744073709551615, have 20 characters and
        // need 21 units with the terminator, so 22 units go one past the longest.
        return FerrowTest::TextBufferLengths(TDW_C_WCHAR == in_c ? in_unit : 1, 22, 64);
    }
    if (TDW_C_BINARY == in_c)
    {
        return {0, 1, 3, 4, 5, 7, 8, 9, 64};
    }
    return {0, 1, 64};
}

// What the application declares for the buffer. A leading precision or precision of -1 and a scale
// of KEEP_SCALE leave the type's default, while a scale of -1 would be a real scale.
struct Declared
{
    int64_t m_leading;
    int16_t m_precision;
    int16_t m_scale;
};

// The order matters to CheckCell, which runs the random values at the first and last entries only.
// The list must not be empty, or the cell would compare no rows.
std::vector<Declared> DeclaredFor(int32_t in_c)
{
    constexpr int16_t KEEP = BulkCellSpec::KEEP_SCALE;
    if (TDW_C_NUMERIC == in_c)
    {
        // With precision 5, scale 2 multiplies by 100, so 123 becomes the five digits 12300 and
        // still fits, while scale -2 divides by 100. The others cover a scale above the precision
        // and precisions of 200 and 0.
        return {{-1, 38, 0}, {-1, 5, 2}, {-1, 5, -2}, {-1, 2, 3}, {-1, 200, 0}, {-1, 0, 0}};
    }
    if (IsCIntervalType(in_c))
    {
        return {{0, 6, KEEP}, {1, 6, KEEP}, {2, 6, KEEP}, {9, 0, KEEP}, {10, 9, KEEP}, {19, 6, KEEP}, {20, 6, KEEP}};
    }
    return {{-1, -1, KEEP}};
}

// Runs the cross-check for one pair of wide encodings. Its bulk side goes through
// EveryBulkRowTable, whereas the exact tests below use the table of the rows switched on.
class BulkWideIntegerRowsTest : public ::testing::TestWithParam<FerrowTest::BulkWideForm>
{
protected:
    BulkWideIntegerRowsTest() : m_wide(GetParam().m_driverManager) {}

    BulkCellSpec Spec(int32_t in_sql, int32_t in_c)
    {
        BulkCellSpec spec = FerrowTest::BulkSpec(SourceOf(in_sql).m_code, in_c);
        spec.m_sqlUnsigned = !SourceOf(in_sql).m_signed;
        spec.m_cEncoding = TDW_C_WCHAR == in_c ? GetParam().m_buffer : -1;
        return spec;
    }

    // Compares one cell over all its declarations and buffer lengths and returns the rows
    // compared, which CheckEveryCell requires to be more than none.
    size_t CheckCell(int32_t in_sql, int32_t in_c, std::mt19937_64& io_random)
    {
        const WideIntegerSource& source = SourceOf(in_sql);
        const std::vector<BulkSourceValue> boundaries = WithNulls(source, Boundaries());
        const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(GetParam().m_buffer);
        // SINTEGER and UINTEGER differ only by the sign set on the metadata. Without this check, a
        // lost sign would test the signed row twice and still pass.
        EXPECT_EQ(in_sql, m_check.SqlMeta(Spec(in_sql, in_c)).GetTDWType());
        size_t compared = 0;
        int configuration = 0;
        const std::vector<Declared> declarations = DeclaredFor(in_c);
        for (const Declared& declared : declarations)
        {
            for (const int64_t length : BufferLengths(in_c, unit))
            {
                BulkCellSpec spec = Spec(in_sql, in_c);
                spec.m_octetLength = length;
                spec.m_cLeadingPrecision = declared.m_leading;
                spec.m_cPrecision = declared.m_precision;
                spec.m_cScale = declared.m_scale;
                // One counter runs through the boundary and random passes, so successive passes
                // alternate layouts. For BINARY the nine lengths take 0 to 8, and the random pass
                // takes 9, which is row-wise.
                compared += Check(spec, boundaries, configuration++);
            }
            // The random values at the smallest and largest declarations.
            if (&declared != &declarations.front() && &declared != &declarations.back())
            {
                // Position is told by address, so the loop must take the entries by reference. A
                // list of one entry is both first and last and gets a single random pass.
                continue;
            }
            BulkCellSpec spec = Spec(in_sql, in_c);
            spec.m_cLeadingPrecision = declared.m_leading;
            spec.m_cPrecision = declared.m_precision;
            spec.m_cScale = declared.m_scale;
            // The buffer length stays at the default 64 bytes here, and each call draws new values
            // from the generator.
            compared += Check(spec, WithNulls(source, RandomValues(io_random)), configuration++);
        }
        return compared;
    }

    size_t Check(const BulkCellSpec& in_spec, const std::vector<BulkSourceValue>& in_values, int in_configuration)
    {
        return m_check.Check(in_spec, in_values, FerrowTest::AlternateLayout(in_configuration));
    }

    // Declared before m_check so that the encoding is in force while the cross-check is built and
    // used, and is restored only after it is destroyed.
    ScopedDriverManagerEncoding m_wide;
    BulkCrossCheck m_check;
};

TEST_P(BulkWideIntegerRowsTest, EveryCellMatchesThePerValueConverter)
{
    // A fixed seed makes failures repeatable. The generator is shared by reference, so each cell
    // draws different values, while every encoding starts again from the same sequence.
    std::mt19937_64 random(20261228);
    // The count catches a cell that drops out of the table, which the loop would otherwise skip in
    // silence.
    EXPECT_EQ(123, FerrowTest::CheckEveryCell(TDW_SQL_SINTEGER, TDW_SQL_UBIGINT, [&](int32_t in_sql, int32_t in_c) {
                  return CheckCell(in_sql, in_c, random);
              }));
}

INSTANTIATE_TEST_SUITE_P(WideEncodings, BulkWideIntegerRowsTest, FerrowTest::BulkWideForms(),
                         FerrowTest::BulkWideFormName);


// Pins exact bytes, lengths and states that a comparison of two converters cannot prove, because
// both could be wrong in the same way.
class BulkWideIntegerExactTest : public ::testing::Test
{
protected:
    // Converts a single value row-wise under the declarations held in the members. A state of -1
    // in the result means that nothing was posted.
    BulkRowOutcome One(int32_t in_sql, int32_t in_c, int64_t in_length, uint64_t in_bits, int32_t in_cEncoding = -1)
    {
        BulkCellSpec spec = FerrowTest::BulkSpec(SourceOf(in_sql).m_code, in_c);
        spec.m_sqlUnsigned = !SourceOf(in_sql).m_signed;
        spec.m_octetLength = in_length;
        spec.m_cEncoding = in_cEncoding;
        spec.m_cLeadingPrecision = m_leading;
        spec.m_cPrecision = m_precision;
        spec.m_cScale = m_scale;
        return m_check.OneInSwitchedOnRows(spec, ValueOf(SourceOf(in_sql), in_bits));
    }

    SQL_INTERVAL_STRUCT Interval(const BulkRowOutcome& in_row)
    {
        // The slot is raw bytes with a guard in front, so the structure is copied out from behind
        // the guard instead of being read in place.
        SQL_INTERVAL_STRUCT interval;
        std::memcpy(&interval, in_row.m_slot.data() + GUARD, sizeof(interval));
        return interval;
    }

    // Tests set these before calling One, and they hold until changed. Each test gets a new
    // fixture, so nothing carries over to the next.
    int64_t m_leading = -1;
    int16_t m_precision = -1;
    int16_t m_scale = BulkCellSpec::KEEP_SCALE;
    BulkCrossCheck m_check;
};

// A number cut to its buffer would read as another number: a text without
// room for its terminator is not written at all.
TEST_F(BulkWideIntegerExactTest, NarrowTextIsWholeOrNotWrittenWithItsLength)
{
    const uint64_t minimum = static_cast<uint64_t>(INT64_MIN);
    // 20 characters and the terminator fill the 21 bytes exactly; the reported length leaves the
    // terminator out.
    const BulkRowOutcome whole = One(TDW_SQL_SBIGINT, TDW_C_CHAR, 21, minimum);
    EXPECT_EQ(20, whole.m_length);
    EXPECT_EQ(-1, whole.m_state);
    EXPECT_EQ(std::string("-9223372036854775808") + '\0', BufferOf(whole, 21));

    ExpectOutOfRangeUntouched(One(TDW_SQL_SBIGINT, TDW_C_CHAR, 20, minimum), 20);
    ExpectOutOfRangeUntouched(One(TDW_SQL_SINTEGER, TDW_C_CHAR, 3, static_cast<uint64_t>(-42)), 3);
    ExpectOutOfRangeUntouched(One(TDW_SQL_UINTEGER, TDW_C_CHAR, 5, 12345), 5);
    ExpectOutOfRangeUntouched(One(TDW_SQL_UBIGINT, TDW_C_CHAR, 20, UINT64_MAX), 20);
    ExpectOutOfRangeUntouched(One(TDW_SQL_SINTEGER, TDW_C_CHAR, 0, 7), 0);
}

TEST_F(BulkWideIntegerExactTest, WideTextInTheBuffersEncoding)
{
    const BulkRowOutcome little = One(TDW_SQL_UINTEGER, TDW_C_WCHAR, 8, 123, ENC_UTF_16LE);
    EXPECT_EQ(6, little.m_length);
    // The explicit size is needed because the string holds zero bytes, at which a plain literal
    // would end.
    EXPECT_EQ(std::string("\x31\0\x32\0\x33\0\0\0", 8), BufferOf(little, 8));

    // One byte short of the terminator. Unlike narrow text, the wide buffer is cleared to its last
    // odd byte, and the length is still the 6 bytes of the text.
    const BulkRowOutcome cleared = One(TDW_SQL_UINTEGER, TDW_C_WCHAR, 7, 123, ENC_UTF_16LE);
    EXPECT_EQ(6, cleared.m_length);
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, cleared.m_state);
    EXPECT_EQ(std::string(7, '\0'), BufferOf(cleared, 7));

    ScopedDriverManagerEncoding driverManager(ENC_UTF_16LE);
    // All bits set are -1 in SBIGINT, so the text is a minus sign and a 1. With the terminator
    // that is three units of four bytes, high byte first, although the driver manager's encoding
    // is little-endian.
    const BulkRowOutcome big = One(TDW_SQL_SBIGINT, TDW_C_WCHAR, 12, UINT64_MAX, ENC_UTF_32BE);
    EXPECT_EQ(8, big.m_length);
    EXPECT_EQ(std::string("\0\0\0\x2D\0\0\0\x31\0\0\0\0", 12), BufferOf(big, 12));
}

TEST_F(BulkWideIntegerExactTest, BinaryImagesAndNumericStructures)
{
    const BulkRowOutcome image = One(TDW_SQL_SBIGINT, TDW_C_BINARY, 8, static_cast<uint64_t>(-2));
    EXPECT_EQ(8, image.m_length);
    EXPECT_EQ(std::string("\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8), BufferOf(image, 8));
    // Seven bytes cannot hold the eight-byte image, so nothing is written rather than a part of
    // it.
    ExpectOutOfRangeUntouched(One(TDW_SQL_SBIGINT, TDW_C_BINARY, 7, static_cast<uint64_t>(-2)), 7);

    m_precision = 5;
    m_scale = 2;
    const BulkRowOutcome numeric = One(TDW_SQL_UINTEGER, TDW_C_NUMERIC, 19, 123);
    EXPECT_EQ(-1, numeric.m_state);
    SQL_NUMERIC_STRUCT structure;
    std::memcpy(&structure, numeric.m_slot.data() + GUARD, sizeof(structure));
    EXPECT_EQ(5, structure.precision);
    EXPECT_EQ(2, structure.scale);
    EXPECT_EQ(1, structure.sign);
    // At scale 2, 123 is stored as 12300, which is 0x300C, low byte first. 1234 would become
    // 123400, six digits against a precision of 5.
    EXPECT_EQ(std::string("\x0C\x30") + std::string(14, '\0'),
              std::string(reinterpret_cast<const char*>(structure.val), sizeof(structure.val)));
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, One(TDW_SQL_UINTEGER, TDW_C_NUMERIC, 19, 1234).m_state);

    // Digits lost to a negative scale are out of range, not truncated.
    m_scale = -2;
    // 1200 is stored as 12 and loses nothing, while 1234 would lose its 34.
    EXPECT_EQ(-1, One(TDW_SQL_SINTEGER, TDW_C_NUMERIC, 19, 1200).m_state);
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, One(TDW_SQL_SINTEGER, TDW_C_NUMERIC, 19, 1234).m_state);
}

TEST_F(BulkWideIntegerExactTest, SingleFieldIntervalsAtTheirLeadingPrecision)
{
    m_leading = 2;
    const BulkRowOutcome day = One(TDW_SQL_UBIGINT, TDW_C_INTERVAL_DAY, 28, 99);
    EXPECT_EQ(-1, day.m_state);
    EXPECT_EQ(SQL_IS_DAY, Interval(day).interval_type);
    EXPECT_EQ(99u, Interval(day).intval.day_second.day);

    const BulkRowOutcome over = One(TDW_SQL_UBIGINT, TDW_C_INTERVAL_DAY, 28, 100);
    EXPECT_EQ(CONV_INTERVAL_FIELD_OVERFLOW, over.m_state);
    EXPECT_EQ(28, over.m_length);
    // The slot starts out filled with UNWRITTEN, so a 0 here shows that the structure was written
    // with its field cleared, unlike the multi-field targets, which leave the buffer alone.
    EXPECT_EQ(0u, Interval(over).intval.day_second.day);

    const BulkRowOutcome hour = One(TDW_SQL_SINTEGER, TDW_C_INTERVAL_HOUR, 28, static_cast<uint64_t>(-100));
    EXPECT_EQ(CONV_INTERVAL_FIELD_OVERFLOW, hour.m_state);
    EXPECT_EQ(SQL_TRUE, Interval(hour).interval_sign);
    EXPECT_EQ(0u, Interval(hour).intval.day_second.hour);

    // Past the field limit of 999,999,999 the row is an error and the
    // field is left 0, whatever the leading precision allows.
    m_leading = 10;
    // The magnitude 2147483648 has ten digits and so fits the leading precision; only the field
    // limit refuses it. The sign is still stored.
    const BulkRowOutcome minimum = One(TDW_SQL_SINTEGER, TDW_C_INTERVAL_DAY, 28, static_cast<uint64_t>(INT32_MIN));
    EXPECT_EQ(CONV_INTERVAL_FIELD_OVERFLOW, minimum.m_state);
    EXPECT_EQ(SQL_TRUE, Interval(minimum).interval_sign);
    EXPECT_EQ(0u, Interval(minimum).intval.day_second.day);
    EXPECT_EQ(-1, One(TDW_SQL_SINTEGER, TDW_C_INTERVAL_DAY, 28, 999999999).m_state);
}

// Every pair of these sources into a multi-field interval refuses every
// non-null row, on that row, and leaves its buffer as it was.
TEST_F(BulkWideIntegerExactTest, MultiFieldIntervalsRefuseEveryValueOnItsRow)
{
    int converters = 0;
    for (int32_t sql = TDW_SQL_SINTEGER; sql <= TDW_SQL_UBIGINT; ++sql)
    {
        for (int32_t c = TDW_C_INTERVAL_DAY; c <= TDW_C_INTERVAL_YEAR_TO_MONTH; ++c)
        {
            // Leaves out the single-field intervals, which do take integers, and pairs that have
            // no conversion at all.
            if (!IsCIntervalType(c) || 1 == GetIntervalKind(c).FieldCount() ||
                SqlToCShape::NONE == GetSqlToCCell(sql, c).shape)
            {
                continue;
            }
            SCOPED_TRACE(::testing::Message() << "SQL " << sql << " to C " << c);
            BulkCellSpec spec = FerrowTest::BulkSpec(SourceOf(sql).m_code, c);
            spec.m_sqlUnsigned = !SourceOf(sql).m_signed;
            const WideIntegerSource& source = SourceOf(sql);
            // The NULL between the values shows that the second refusal is posted on row 3, not on
            // the second value's count, and the 0 shows that even an empty amount is refused.
            const std::vector<BulkRowOutcome> rows = m_check.ConvertInSwitchedOnRows(
                spec, {ValueOf(source, 5), BulkSourceValue::Null(), ValueOf(source, 0)}, BulkLayout::COLUMN_WISE);
            FerrowTest::ExpectRefusedAroundANull(rows);
            ++converters;
        }
    }
    // Seven multi-field intervals for four sources make 28 pairs, less SINTEGER to
    // MINUTE_TO_SECOND, which has no cell.
    EXPECT_EQ(27, converters);
}

TEST(BulkWideIntegerRowsSwitchTest, TheRowsAreSwitchedOnWithTheirCellsOnly)
{
    EXPECT_EQ(123, FerrowTest::CountSwitchedOnCells(TDW_SQL_SINTEGER, TDW_SQL_UBIGINT));
    const Tavro::DSI::SqlToCBulkBuilderTable& table = Tavro::DSI::GetSqlToCBulkBuilderTable();
    // The two integer rows differ in this cell, so the pair of checks would notice if one row
    // stood in the other's place.
    EXPECT_EQ(nullptr, table[TDW_SQL_SINTEGER][TDW_C_INTERVAL_MINUTE_TO_SECOND]);
    EXPECT_NE(nullptr, table[TDW_SQL_UINTEGER][TDW_C_INTERVAL_MINUTE_TO_SECOND]);
}

} // namespace
