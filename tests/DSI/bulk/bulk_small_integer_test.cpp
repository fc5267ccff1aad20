// The bulk rows of STINYINT, UTINYINT, SSMALLINT and USMALLINT, switched on
// and checked cell by cell against the per-value converters: every 8-bit
// value, the 16-bit values around zero, each narrower target's bounds and
// one past them, powers of ten, seeded random values, text lengths at the
// limit and one less, numeric precisions and scales, interval leading
// precisions, three wide encodings and both layouts, NULLs first, between
// and last and an all-NULL segment; then the bytes the cross-check cannot pin.
#include "bulk_testing.h"

#include "DSI/SqlToCBulkRows.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/tavro_wstring.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>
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

// Runs the small integer sources through the bulk converters in two ways. The parameterized suite
// builds boundary, random and NULL rows and lets the cross-check compare them with the per-value
// path, once for each wide form; the other tests state the expected bytes, states and errors
// themselves. Both start from SpecOf and ValueOf, which turn a source type and a plain number into
// a column spec and its stored bytes. The exact tests set the declared precision, scale and
// leading precision in fixture members, and this must happen before One is called.
constexpr int64_t GUARD = BulkCrossCheck::GUARD;

// Ties a source type to the ODBC code its column is declared with, its stored width in bytes and
// its signedness. The code alone cannot tell a signed source from its unsigned twin, which is why
// the last member exists.
struct SmallIntegerSource
{
    int32_t m_sql;
    int16_t m_code;
    int m_bytes;
    bool m_signed;
};

// STINYINT and UTINYINT share SQL_TINYINT, SSMALLINT and USMALLINT
// SQL_SMALLINT: the column's metadata is made unsigned afterwards.
constexpr SmallIntegerSource SOURCES[] = {{TDW_SQL_STINYINT, SQL_TINYINT, 1, true},
                                          {TDW_SQL_UTINYINT, SQL_TINYINT, 1, false},
                                          {TDW_SQL_SSMALLINT, SQL_SMALLINT, 2, true},
                                          {TDW_SQL_USMALLINT, SQL_SMALLINT, 2, false}};

const SmallIntegerSource& SourceOf(int32_t in_sql)
{
    // Indexes by distance from the first type, so the table must follow the enum's order and the
    // argument must be one of the four sources.
    return SOURCES[in_sql - TDW_SQL_STINYINT];
}

// The source's value of the low bytes of the bits.
BulkSourceValue ValueOf(const SmallIntegerSource& in_source, int64_t in_bits)
{
    const uint64_t bits = static_cast<uint64_t>(in_bits);
    BulkSourceValue value;
    // Takes the low bytes of a little-endian host's integer: 258 in two bytes is stored as 02 01.
    // The same bits serve both signs, so -1 and 65535 give the same two bytes, read differently by
    // each source.
    value.m_bytes.assign(reinterpret_cast<const char*>(&bits), static_cast<size_t>(in_source.m_bytes));
    return value;
}

// Every 8-bit value; for 16 bits the values around zero, the narrower
// targets' bounds and one past them, and powers of ten and one either side.
std::vector<int64_t> Boundaries(const SmallIntegerSource& in_source)
{
    std::vector<int64_t> values;
    if (1 == in_source.m_bytes)
    {
        // The bits from 128 to 255 are -128 to -1 for the signed source, so one loop covers both
        // 8-bit types.
        for (int64_t bits = 0; bits < 256; ++bits)
        {
            values.push_back(bits);
        }
        return values;
    }
    for (int64_t value = -1024; value <= 1024; ++value)
    {
        values.push_back(value);
    }
    // Numbers beyond 16 bits are allowed, because ValueOf keeps the low two bytes: -32769 arrives
    // as 32767.
    for (const int64_t bound : {127, 128, 255, 256, 32767, 32768, 65535})
    {
        values.push_back(bound);
        values.push_back(-bound);
        values.push_back(-bound - 1);
    }
    for (int64_t power = 10; power <= 100000; power *= 10)
    {
        values.push_back(power - 1);
        values.push_back(power + 1);
        values.push_back(-power);
    }
    return values;
}

std::vector<int64_t> RandomValues(std::mt19937_64& io_random)
{
    std::vector<int64_t> values;
    for (int i = 0; i < 4096; ++i)
    {
        values.push_back(static_cast<int64_t>(io_random() & 0xFFFF));
    }
    return values;
}

// NULL first, every 17th and last.
std::vector<BulkSourceValue> WithNulls(const SmallIntegerSource& in_source, const std::vector<int64_t>& in_values)
{
    std::vector<BulkSourceValue> values{BulkSourceValue::Null()};
    for (const int64_t bits : in_values)
    {
        values.push_back(ValueOf(in_source, bits));
        // The size includes the NULLs already added, so sixteen values lie between two of them.
        // The 256 values of an 8-bit source fill the last group exactly, which puts two NULLs side
        // by side at the end, 274 rows in all.
        if (values.size() % 17 == 0)
        {
            values.push_back(BulkSourceValue::Null());
        }
    }
    values.push_back(BulkSourceValue::Null());
    return values;
}

bool IsTextTarget(int32_t in_c)
{
    return TDW_C_CHAR == in_c || TDW_C_WCHAR == in_c;
}

std::vector<int64_t> BufferLengths(int32_t in_c, int64_t in_unit)
{
    if (IsTextTarget(in_c))
    {
        return FerrowTest::TextBufferLengths(TDW_C_WCHAR == in_c ? in_unit : 1, 8, 64);
    }
    if (TDW_C_BINARY == in_c)
    {
        // The images are one or two bytes long, so 0 and 1 are the lengths that can be too small.
        return {0, 1, 2, 3, 5, 7, 64};
    }
    return {0, 1, 64};
}

// The application's side of a column: the leading precision for intervals and the precision and
// scale for numerics. Spec copies the three into the cell.
struct Declared
{
    int64_t m_leading;
    int16_t m_precision;
    int16_t m_scale;
};

std::vector<Declared> DeclaredFor(int32_t in_c)
{
    constexpr int16_t KEEP = BulkCellSpec::KEEP_SCALE;
    if (TDW_C_NUMERIC == in_c)
    {
        // At precision 5 and scale 2, 999 becomes 99900 and fits while 1000 becomes 100000 and
        // does not. Scale -1 drops a final zero, and precision 1 takes a single digit.
        return {{-1, 38, 0}, {-1, 5, 2}, {-1, 3, -1}, {-1, 1, 0}};
    }
    if (IsCIntervalType(in_c))
    {
        // The leading precision decides which values fit: 10 is too long for precision 1 and fits
        // precision 2.
        return {{0, 6, KEEP}, {1, 6, KEEP}, {2, 6, KEEP}, {9, 6, KEEP}};
    }
    return {{-1, -1, KEEP}};
}

BulkCellSpec SpecOf(int32_t in_sql, int32_t in_c)
{
    BulkCellSpec spec = FerrowTest::BulkSpec(SourceOf(in_sql).m_code, in_c);
    // The signed and unsigned types share an ODBC code, so this flag is what selects the row under
    // test.
    spec.m_sqlUnsigned = !SourceOf(in_sql).m_signed;
    return spec;
}

class BulkSmallIntegerRowsTest : public ::testing::TestWithParam<FerrowTest::BulkWideForm>
{
protected:
    BulkSmallIntegerRowsTest() : m_wide(GetParam().m_driverManager) {}

    BulkCellSpec Spec(int32_t in_sql, int32_t in_c, const Declared& in_declared, int64_t in_length)
    {
        BulkCellSpec spec = SpecOf(in_sql, in_c);
        // The encoding is given for wide text alone; -1 leaves it undeclared for the other
        // targets.
        spec.m_cEncoding = TDW_C_WCHAR == in_c ? GetParam().m_buffer : -1;
        spec.m_octetLength = in_length;
        spec.m_cLeadingPrecision = in_declared.m_leading;
        spec.m_cPrecision = in_declared.m_precision;
        spec.m_cScale = in_declared.m_scale;
        return spec;
    }

    size_t CheckCell(int32_t in_sql, int32_t in_c, std::mt19937_64& io_random)
    {
        const SmallIntegerSource& source = SourceOf(in_sql);
        const std::vector<BulkSourceValue> boundaries = WithNulls(source, Boundaries(source));
        // The width comes from the buffer's own encoding and not from the driver manager's, since
        // a wide form names the two separately.
        const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(GetParam().m_buffer);
        // Confirms that the metadata really has the intended type. If the unsigned flag had no
        // effect, the checks below would pass while testing the signed row.
        EXPECT_EQ(in_sql, m_check.SqlMeta(SpecOf(in_sql, in_c)).GetTDWType());
        size_t compared = 0;
        int configuration = 0;
        for (const Declared& declared : DeclaredFor(in_c))
        {
            for (const int64_t length : BufferLengths(in_c, unit))
            {
                // The counter advances with each check, so neighbouring lengths run in different
                // layouts.
                compared += m_check.Check(Spec(in_sql, in_c, declared, length), boundaries,
                                          FerrowTest::AlternateLayout(configuration++));
            }
            // The boundaries of an 8-bit source are already all of its values, so random ones
            // would add nothing.
            if (2 == source.m_bytes)
            {
                compared += m_check.Check(Spec(in_sql, in_c, declared, 64), WithNulls(source, RandomValues(io_random)),
                                          FerrowTest::AlternateLayout(configuration++));
            }
        }
        // A segment without a single value, where a converter never gets a source to read.
        const std::vector<BulkSourceValue> allNull(5, BulkSourceValue::Null());
        compared += m_check.Check(Spec(in_sql, in_c, DeclaredFor(in_c).front(), 64), allNull,
                                  FerrowTest::AlternateLayout(configuration));
        return compared;
    }

    ScopedDriverManagerEncoding m_wide;
    BulkCrossCheck m_check;
};

TEST_P(BulkSmallIntegerRowsTest, EveryCellMatchesThePerValueConverter)
{
    std::mt19937_64 random(20261228);
    EXPECT_EQ(124, FerrowTest::CheckEveryCell(TDW_SQL_STINYINT, TDW_SQL_USMALLINT, [&](int32_t in_sql, int32_t in_c) {
                  return CheckCell(in_sql, in_c, random);
              }));
}

INSTANTIATE_TEST_SUITE_P(WideEncodings, BulkSmallIntegerRowsTest, FerrowTest::BulkWideForms(),
                         FerrowTest::BulkWideFormName);

class BulkSmallIntegerExactTest : public ::testing::Test
{
protected:
    BulkRowOutcome One(int32_t in_sql, int32_t in_c, int64_t in_length, int64_t in_bits)
    {
        // The members below supply the rest of the spec. GoogleTest builds a new fixture for each
        // test, so a value set in one test does not reach another.
        BulkCellSpec spec = SpecOf(in_sql, in_c);
        spec.m_octetLength = in_length;
        spec.m_cLeadingPrecision = m_leading;
        spec.m_cPrecision = m_precision;
        spec.m_cScale = m_scale;
        return m_check.OneInSwitchedOnRows(spec, ValueOf(SourceOf(in_sql), in_bits));
    }

    int64_t m_leading = -1;
    int16_t m_precision = -1;
    int16_t m_scale = BulkCellSpec::KEEP_SCALE;
    BulkCrossCheck m_check;
};

TEST_F(BulkSmallIntegerExactTest, TextIsWholeOrNotWrittenWithItsLength)
{
    const BulkRowOutcome whole = One(TDW_SQL_USMALLINT, TDW_C_CHAR, 6, 65535);
    // -1 is the state of a row that converted with nothing to report; the refused rows further
    // down have another.
    EXPECT_EQ(-1, whole.m_state);
    EXPECT_EQ(5, whole.m_length);
    EXPECT_EQ(std::string("65535") + '\0', BufferOf(whole, 6));
    ExpectOutOfRangeUntouched(One(TDW_SQL_USMALLINT, TDW_C_CHAR, 5, 65535), 5);

    // The longest text of a signed 16-bit value: six characters and the terminator need 7 bytes,
    // so 6 are refused.
    EXPECT_EQ(std::string("-32768") + '\0', BufferOf(One(TDW_SQL_SSMALLINT, TDW_C_CHAR, 7, -32768), 7));
    ExpectOutOfRangeUntouched(One(TDW_SQL_SSMALLINT, TDW_C_CHAR, 6, -32768), 6);
    EXPECT_EQ(std::string("-128") + '\0', BufferOf(One(TDW_SQL_STINYINT, TDW_C_CHAR, 5, -128), 5));
    ExpectOutOfRangeUntouched(One(TDW_SQL_STINYINT, TDW_C_CHAR, 4, -128), 4);
}

TEST_F(BulkSmallIntegerExactTest, BinaryImagesAndNumericStructures)
{
    const BulkRowOutcome image = One(TDW_SQL_USMALLINT, TDW_C_BINARY, 2, 258);
    EXPECT_EQ(2, image.m_length);
    // 258 is 0x0102, and the image keeps the source's little-endian order.
    EXPECT_EQ(std::string("\x02\x01", 2), BufferOf(image, 2));
    ExpectOutOfRangeUntouched(One(TDW_SQL_USMALLINT, TDW_C_BINARY, 1, 258), 1);

    m_precision = 38;
    m_scale = 0;
    const BulkRowOutcome numeric = One(TDW_SQL_SSMALLINT, TDW_C_NUMERIC, 19, -32768);
    EXPECT_EQ(-1, numeric.m_state);
    SQL_NUMERIC_STRUCT structure;
    std::memcpy(&structure, numeric.m_slot.data() + GUARD, sizeof(structure));
    // The sign has its own byte, 0 for negative, and the value bytes hold the plain magnitude:
    // 32768 is 0x8000, stored as 00 80, with fourteen zero bytes after it.
    EXPECT_EQ(0, structure.sign);
    EXPECT_EQ(std::string("\x00\x80", 2) + std::string(14, '\0'),
              std::string(reinterpret_cast<const char*>(structure.val), sizeof(structure.val)));

    // A negative scale drops trailing zeros; any other lost digit is out
    // of range, never a fractional truncation.
    m_precision = 3;
    m_scale = -1;
    // 250 at scale -1 is stored as 25, while 255 would lose its 5.
    const BulkRowOutcome scaled = One(TDW_SQL_UTINYINT, TDW_C_NUMERIC, 19, 250);
    EXPECT_EQ(-1, scaled.m_state);
    std::memcpy(&structure, scaled.m_slot.data() + GUARD, sizeof(structure));
    EXPECT_EQ(25, structure.val[0]);
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, One(TDW_SQL_UTINYINT, TDW_C_NUMERIC, 19, 255).m_state);
}

TEST_F(BulkSmallIntegerExactTest, SingleFieldIntervalsKeepTheSign)
{
    // Has to be set before One, which copies it into the spec.
    m_leading = 2;
    const BulkRowOutcome hour = One(TDW_SQL_STINYINT, TDW_C_INTERVAL_HOUR, 28, -5);
    EXPECT_EQ(-1, hour.m_state);
    SQL_INTERVAL_STRUCT interval;
    std::memcpy(&interval, hour.m_slot.data() + GUARD, sizeof(interval));
    EXPECT_EQ(SQL_IS_HOUR, interval.interval_type);
    // The sign lives in interval_sign alone, so the hour field holds 5 and not -5.
    EXPECT_EQ(SQL_TRUE, interval.interval_sign);
    EXPECT_EQ(5u, interval.intval.day_second.hour);
}

// Each pair below is refused on its side of the target's range, writing
// nothing, exactly as the per-value path refuses it.
TEST_F(BulkSmallIntegerExactTest, RangeFailuresOnTheirSide)
{
    struct Case
    {
        int32_t m_sql;
        int32_t m_c;
        int64_t m_value;
    };
    // Values are the first ones outside the target where the bound is a power of two: 128, 256 and
    // 32768. The 200 to TDW_C_TINYINT shows that this target is read as signed, since it would fit
    // an unsigned byte.
    std::vector<Case> cases{{TDW_SQL_USMALLINT, TDW_C_STINYINT, 128}, {TDW_SQL_USMALLINT, TDW_C_UTINYINT, 256},
                            {TDW_SQL_USMALLINT, TDW_C_SSHORT, 32768}, {TDW_SQL_SSMALLINT, TDW_C_USHORT, -1},
                            {TDW_SQL_SSMALLINT, TDW_C_ULONG, -1},     {TDW_SQL_SSMALLINT, TDW_C_UBIGINT, -1},
                            {TDW_SQL_UTINYINT, TDW_C_TINYINT, 200},   {TDW_SQL_SSMALLINT, TDW_C_BIT, 2},
                            {TDW_SQL_SSMALLINT, TDW_C_BIT, -1}};
    for (const int32_t c : {TDW_C_UTINYINT, TDW_C_USHORT, TDW_C_ULONG, TDW_C_UBIGINT})
    {
        cases.push_back({TDW_SQL_STINYINT, c, -1});
    }
    for (const Case& one : cases)
    {
        SCOPED_TRACE(::testing::Message() << "SQL " << one.m_sql << " to C " << one.m_c << ": " << one.m_value);
        const BulkRowOutcome row = One(one.m_sql, one.m_c, 8, one.m_value);
        // The test asks merely for some failure state; which one it is gets compared with the
        // per-value path by the check below.
        EXPECT_NE(-1, row.m_state);
        EXPECT_TRUE(Untouched(row));
        BulkCellSpec spec = SpecOf(one.m_sql, one.m_c);
        spec.m_octetLength = 8;
        // Fails if no row was compared, so an empty check cannot pass for agreement.
        EXPECT_LT(0u, m_check.Check(spec, {ValueOf(SourceOf(one.m_sql), one.m_value)}, BulkLayout::COLUMN_WISE));
    }
}

TEST_F(BulkSmallIntegerExactTest, MultiFieldIntervalsRefuseEveryValueOnItsRow)
{
    int converters = 0;
    for (int32_t sql = TDW_SQL_STINYINT; sql <= TDW_SQL_USMALLINT; ++sql)
    {
        for (int32_t c = TDW_C_INTERVAL_DAY; c <= TDW_C_INTERVAL_YEAR_TO_MONTH; ++c)
        {
            // Single-field intervals accept an integer and are covered elsewhere, so they are left
            // out here.
            if (!IsCIntervalType(c) || 1 == GetIntervalKind(c).FieldCount())
            {
                continue;
            }
            SCOPED_TRACE(::testing::Message() << "SQL " << sql << " to C " << c);
            const SmallIntegerSource& source = SourceOf(sql);
            // Zero is refused like 5, although no digits would be lost, and the NULL between them
            // must not disturb the rows on either side.
            const std::vector<BulkRowOutcome> rows = m_check.ConvertInSwitchedOnRows(
                SpecOf(sql, c), {ValueOf(source, 5), BulkSourceValue::Null(), ValueOf(source, 0)},
                BulkLayout::COLUMN_WISE);
            FerrowTest::ExpectRefusedAroundANull(rows);
            ++converters;
        }
    }
    // Four sources by the seven intervals that have more than one field.
    EXPECT_EQ(28, converters);
}

// A segment kind the template does not know is refused before anything is
// written, on one converter of each row built by the real factory.
TEST(BulkSmallIntegerKindsTest, UnknownAndCustomKindsRaiseAndWriteNothing)
{
    BulkCrossCheck check;
    FerrowTest::TypeInfoConnection connection;
    Tavro::DSI::DSISqlToCBulkConverterFactory factory(connection);
    FerrowTest::SilentListener warnings;
    const int64_t value = 1;
    AbstractColumnSegment::ValuePair pair{&value, 2};
    for (int32_t sql = TDW_SQL_STINYINT; sql <= TDW_SQL_USMALLINT; ++sql)
    {
        SCOPED_TRACE(::testing::Message() << "SQL " << sql);
        const BulkCellSpec spec = SpecOf(sql, TDW_C_SSHORT);
        std::vector<unsigned char> bytes(8, 0xEE);
        AutoPtr<ISqlToCBulkConverter> converter =
            factory.Create(check.SqlMeta(spec), *check.Buffer(spec, bytes).GetMetadata(), warnings);
        ASSERT_FALSE(converter.IsNull());
        const uint32_t customKind = AbstractColumnSegment::FIRST_CUSTOM_KIND;
        // Kinds at or past FIRST_CUSTOM_KIND belong to a converter's own extension and fail with a
        // different key than the unknown ones before it.
        for (const uint32_t kind : {0u, 3u, 32767u, customKind})
        {
            SCOPED_TRACE(kind);
            AbstractColumnSegment segment{};
            segment.m_kind = kind;
            segment.m_rowCount = 1;
            segment.m_pairs = &pair;
            // Both outputs start at -99, a number the conversion of 1 would replace, so a write
            // made before the refusal would show.
            int16_t slot = -99;
            int64_t entry = -99;
            FerrowTest::RecordingBulkListener listener(1);
            const bool custom = customKind == kind;
            try
            {
                converter->Convert(segment, &slot, 2, 2, &entry, 8, listener);
                // Reached only when Convert returns normally. It records a failure without leaving
                // the test, so the checks on the outputs still run.
                ADD_FAILURE() << "no exception";
            }
            catch (const ErrorException& in_error)
            {
                EXPECT_EQ(custom ? "InvalidOperation" : "InvalidArgument", in_error.GetMessageKeyOrText().GetAsUTF8());
                if (custom)
                {
                    // Position 0 means the parameters begin with this method name, so the error
                    // has to come from the custom hook itself.
                    EXPECT_EQ(0u, FerrowTest::ParametersOf(in_error).find("SqlToCBulkConverter::ConvertCustom|"))
                        << FerrowTest::ParametersOf(in_error);
                }
            }
            EXPECT_EQ(-99, slot);
            EXPECT_EQ(-99, entry);
            EXPECT_TRUE(listener.m_posts.empty());
        }
    }
}

TEST(BulkSmallIntegerRowsSwitchTest, TheRowsAreSwitchedOnWithTheirCellsOnly)
{
    EXPECT_EQ(124, FerrowTest::CountSwitchedOnCells(TDW_SQL_STINYINT, TDW_SQL_USMALLINT));
    const Tavro::DSI::SqlToCBulkBuilderTable& table = Tavro::DSI::GetSqlToCBulkBuilderTable();
    for (int32_t sql = TDW_SQL_STINYINT; sql <= TDW_SQL_USMALLINT; ++sql)
    {
        for (const int32_t c : {TDW_C_TYPE_DATE, TDW_C_TYPE_TIME, TDW_C_TYPE_TIMESTAMP, TDW_C_GUID})
        {
            // A null entry means the pair has no builder. The total above could stay right with
            // the wrong cells switched on, so the pairs that must be empty are checked by name.
            EXPECT_EQ(nullptr, table[sql][c]) << "SQL " << sql << " to C " << c;
        }
    }
}

} // namespace
