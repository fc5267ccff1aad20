// The bulk rows of GUID and the thirteen interval sources, switched on and
// checked cell by cell against the per-value converters: boundary values of
// every field, carries, fractions at every precision, seeded random values
// inside the leading precision and one digit past it, many buffer lengths,
// with and without zero-padded leading fields, in both wide encodings and
// both layouts; then the bytes the cross-check cannot pin.
#include "bulk_testing.h"

#include "interval_conversion_testing.h"

#include "DSI/SqlToCBulkRows.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/tavro_wstring.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::BulkCellSpec;
using FerrowTest::BulkCrossCheck;
using FerrowTest::BulkLayout;
using FerrowTest::BulkSourceValue;
using FerrowTest::ScopedDriverManagerEncoding;

namespace {

// The ODBC code of each SQL TDWType from TDW_SQL_INTERVAL_DAY on.
constexpr int16_t INTERVAL_GUID_CODES[] = {
    SQL_INTERVAL_DAY,    SQL_INTERVAL_DAY_TO_HOUR,   SQL_INTERVAL_DAY_TO_MINUTE,     SQL_INTERVAL_DAY_TO_SECOND,
    SQL_INTERVAL_HOUR,   SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND,   SQL_INTERVAL_MINUTE,
    SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_MONTH, SQL_INTERVAL_SECOND,          SQL_INTERVAL_YEAR,
    SQL_INTERVAL_YEAR_TO_MONTH, SQL_GUID};

BulkCellSpec SpecOf(int32_t in_sql, int32_t in_c)
{
    // The type is turned into an index by its distance from TDW_SQL_INTERVAL_DAY, so the table has
    // to keep the enum's order, and arguments outside the thirteen intervals and the GUID would
    // read past it.
    return FerrowTest::BulkSpec(INTERVAL_GUID_CODES[in_sql - TDW_SQL_INTERVAL_DAY], in_c);
}

// The value object's bytes: the kind's fields from the leading one, the
// fraction for kinds with seconds, the sign byte and zeroed padding.
BulkSourceValue IntervalValue(IntervalKind in_kind, const IntervalFields& in_fields)
{
    // Day to second has four fields and a fraction, five words, which makes 24 bytes with the sign
    // and its padding. A single day field makes 8.
    const size_t words = static_cast<size_t>(in_kind.FieldCount()) + (in_kind.HasSeconds() ? 1 : 0);
    BulkSourceValue value;
    value.m_bytes.assign(4 * words + 4, '\0');
    // One copy takes all the words. For kinds with seconds it runs on from the seconds field into
    // the fraction, so the fraction has to follow the units in memory.
    std::memcpy(&value.m_bytes[0], &in_fields.units[UnitIndex(in_kind.first)], 4 * words);
    value.m_bytes[4 * words] = in_fields.isNegative ? 1 : 0;
    return value;
}

int FractionDigitsFor(int16_t in_precision)
{
    // A negative precision means none was declared, and the fraction then has six digits. Zero is
    // a real precision and stays zero.
    return in_precision < 0 ? 6 : in_precision;
}

// Boundaries of the leading field with each sign, carries in the other
// fields, fractions of the precision's width, and NULLs among them.
std::vector<BulkSourceValue> Boundaries(IntervalKind in_kind, int in_digits)
{
    std::vector<BulkSourceValue> values{BulkSourceValue::Null()};
    // All nines at the given width: 999999 for six digits and 0 for none.
    const uint32_t fraction = static_cast<uint32_t>(FerrowTest::Pow10(in_digits) - 1);
    for (const uint32_t leading :
         {0u, 1u, 59u, 99u, 100u, 127u, 128u, 255u, 256u, 3599u, 49711u, 86400u, 999999999u, 4294967295u})
    {
        // The sign is crossed with a leading value of 0 too, so a negative zero is among the rows.
        // In all there are 14 * 2 * 2 = 56 values between the two NULLs.
        for (const bool negative : {false, true})
        {
            for (const bool carry : {false, true})
            {
                IntervalFields fields;
                fields.isNegative = negative;
                fields.units[UnitIndex(in_kind.first)] = leading;
                for (int unit = UnitIndex(in_kind.first) + 1; unit <= UnitIndex(in_kind.last); ++unit)
                {
                    // The largest value a field may hold when it does not lead, such as 59
                    // minutes, so that dropping or rounding lower fields works next to a carry.
                    // The other pass sets these fields to zero.
                    fields.units[unit] = carry ? NonLeadingRange(static_cast<IntervalUnit>(unit)) - 1 : 0;
                }
                if (in_kind.HasSeconds())
                {
                    // Without a carry the fraction is 5 in its last digit, 0.000005 at six digits.
                    // At zero digits there is no place for it, so it has to be 0.
                    fields.fraction = carry ? fraction : (0 == in_digits ? 0 : 5);
                }
                values.push_back(IntervalValue(in_kind, fields));
            }
        }
    }
    values.push_back(BulkSourceValue::Null());
    return values;
}

std::vector<BulkSourceValue> RandomValues(IntervalKind in_kind, int in_digits, uint64_t in_leadingPrecision,
                                          std::mt19937_64& io_random)
{
    std::vector<BulkSourceValue> values;
    for (int i = 0; i < 1000; ++i)
    {
        // The generator is passed on by reference and keeps its state, so the values a cell gets
        // depend on the cells checked before it.
        IntervalFields fields = FerrowTest::RandomInterval(in_kind, in_digits, io_random);
        // Inside the leading precision, or one digit past it.
        const uint64_t limit = static_cast<uint64_t>(FerrowTest::Pow10(static_cast<int>(in_leadingPrecision) + i % 2));
        // Only the leading field is reduced. With a leading precision of 6, even rounds stay below
        // 1000000 and odd rounds below 10000000, so part of the odd ones carry a seventh digit.
        fields.units[UnitIndex(in_kind.first)] =
            static_cast<uint32_t>(std::min<uint64_t>(fields.units[UnitIndex(in_kind.first)] % limit, 0xFFFFFFFFu));
        values.push_back(IntervalValue(in_kind, fields));
    }
    return values;
}

bool IsTextTarget(int32_t in_c)
{
    return TDW_C_CHAR == in_c || TDW_C_WCHAR == in_c;
}

// Every length a text of these values can need, with its terminator and one
// less (in code units of the wide encoding for WCHAR), and a large one;
// the binary images' sizes and one less; for fixed-size targets a few
// declared lengths, which their size overrides.
std::vector<int64_t> BufferLengths(int32_t in_c)
{
    if (IsTextTarget(in_c))
    {
        // The encoding is read at the moment of the call, so the fixture's scoped encoding must
        // already be in force.
        const int64_t unit =
            TDW_C_WCHAR == in_c ? EncodingInfo::GetNumBytesInCodeUnit(tavro_wstring::s_driverManagerEncoding.load()) : 1;
        return FerrowTest::TextBufferLengths(unit, 32, 4096);
    }
    if (TDW_C_BINARY == in_c)
    {
        // An image is four bytes for each word and four for the sign, with one to five words by
        // kind, hence 8, 12, 16, 20 and 24 with one less beside them.
        return {0, 1, 7, 8, 11, 12, 15, 16, 19, 20, 23, 24, 4096};
    }
    return {0, 3, 19, 28};
}

class BulkIntervalRowsTest : public ::testing::TestWithParam<EncodingType>
{
protected:
    BulkIntervalRowsTest() : m_wide(GetParam()) {}

    // Restoring in the destructor covers a test that stops early, at whatever point the loops of
    // CheckCell left the switch.
    ~BulkIntervalRowsTest() override { ConversionUtilities::s_padIntervalLeadingField = m_savedPadding; }

    // Every configuration of one cell with the boundaries; returns the rows
    // compared.
    size_t CheckCell(int32_t in_sql, int32_t in_c, std::mt19937_64& io_random)
    {
        const IntervalKind kind = GetIntervalKind(in_sql);
        size_t compared = 0;
        const std::vector<int64_t> lengths = BufferLengths(in_c);
        // Kinds without seconds have no fraction to declare, so a single pass with -1 replaces the
        // four precisions.
        const std::vector<int16_t> sqlPrecisions =
            kind.HasSeconds() ? std::vector<int16_t>{0, 3, 6, 9} : std::vector<int16_t>{-1};
        const bool cSeconds = IsCIntervalType(in_c) && GetIntervalKind(in_c).HasSeconds();
        const std::vector<int16_t> cPrecisions = cSeconds ? std::vector<int16_t>{0, 6, 9} : std::vector<int16_t>{-1};
        // Counts the checks done and spreads the remaining settings over them by remainder, which
        // varies precision, scale and layout without another nested loop.
        int configuration = 0;
        for (const int64_t leading : {2, 9})
        {
            for (const int16_t sqlPrecision : sqlPrecisions)
            {
                for (const int16_t cPrecision : cPrecisions)
                {
                    for (const int64_t length : lengths)
                    {
                        for (const bool padding : {false, true})
                        {
                            // The switch affects text alone, so for other targets a second pass
                            // would repeat the first.
                            if (padding && !IsTextTarget(in_c))
                            {
                                continue;
                            }
                            ConversionUtilities::s_padIntervalLeadingField = padding;
                            BulkCellSpec spec = SpecOf(in_sql, in_c);
                            spec.m_octetLength = length;
                            spec.m_sqlLeadingPrecision = leading;
                            spec.m_sqlPrecision = sqlPrecision;
                            spec.m_cPrecision = cPrecision;
                            spec.m_cLeadingPrecision = IsCIntervalType(in_c) ? 1 + configuration % 9 : -1;
                            // Has to come after the plain assignment, which it overrides for
                            // numeric targets. With the scale below, configuration 7 gives
                            // precision 12 and scale 2; the pairs leave either 5 or 10 digits
                            // before the point.
                            spec.m_cPrecision = TDW_C_NUMERIC == in_c ? static_cast<int16_t>(5 + configuration % 10)
                                                                      : spec.m_cPrecision;
                            spec.m_cScale = TDW_C_NUMERIC == in_c ? static_cast<int16_t>(configuration % 5)
                                                                  : BulkCellSpec::KEEP_SCALE;
                            // A text target uses two configurations for each length, so its
                            // unpadded pass is column-wise and its padded pass row-wise.
                            const BulkLayout layout =
                                0 == configuration % 2 ? BulkLayout::COLUMN_WISE : BulkLayout::ROW_WISE;
                            compared += m_check.Check(spec, Boundaries(kind, FractionDigitsFor(sqlPrecision)), layout);
                            ++configuration;
                        }
                    }
                }
            }
        }
        // The loops end with padding on for text targets, and the random rows are meant to run
        // without it.
        ConversionUtilities::s_padIntervalLeadingField = false;
        // The random values at the type defaults and a generous buffer.
        BulkCellSpec spec = SpecOf(in_sql, in_c);
        spec.m_octetLength = 64;
        // Equal to the leading precision given to RandomValues, so the values with a seventh digit
        // fall outside what the column declares.
        spec.m_sqlLeadingPrecision = 6;
        compared += m_check.Check(spec, RandomValues(kind, 6, 6, io_random), BulkLayout::COLUMN_WISE);
        return compared;
    }

    ScopedDriverManagerEncoding m_wide;
    // Taken while the fixture is being constructed, before CheckCell can change the switch.
    bool m_savedPadding = ConversionUtilities::s_padIntervalLeadingField;
    BulkCrossCheck m_check;
};

TEST_P(BulkIntervalRowsTest, EveryIntervalCellMatchesThePerValueConverter)
{
    // A fixed seed makes a failing value come back on the next run.
    std::mt19937_64 random(20261228);
    auto check = [&](int32_t in_sql, int32_t in_c) { return CheckCell(in_sql, in_c, random); };
    // Pinning the number of cells catches a cell that vanishes from the table, which comparing the
    // remaining ones would not show.
    EXPECT_EQ(219, FerrowTest::CheckEveryCell(TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_YEAR_TO_MONTH, check));
}

TEST_P(BulkIntervalRowsTest, EveryGuidCellMatchesThePerValueConverter)
{
    std::vector<BulkSourceValue> values{BulkSourceValue::Null()};
    for (const char* text : {"12345678-9ABC-DEF0-0123-456789ABCDEF", "00000000-0000-0000-0000-000000000000",
                             "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"})
    {
        values.push_back(BulkSourceValue::Of(TDWGuid(text, true)));
        values.push_back(BulkSourceValue::Null());
    }
    int cells = 0;
    for (int32_t c = 0; c <= TDW_C_GUID; ++c)
    {
        // A cell of shape NONE offers no conversion, so there is nothing to compare and it is not
        // counted.
        if (SqlToCShape::NONE == GetSqlToCCell(TDW_SQL_GUID, c).shape)
        {
            continue;
        }
        // The limits of the forms with one less beside them: 20 bytes for the binary image, 37 for
        // text, 74 and 148 for the two wide encodings.
        for (const int64_t length : {0, 1, 16, 19, 20, 35, 36, 37, 72, 73, 74, 147, 148, 4096})
        {
            BulkCellSpec spec = SpecOf(TDW_SQL_GUID, c);
            spec.m_octetLength = length;
            // Check returns the rows it compared, so this also proves that none of the seven,
            // three GUIDs and four NULLs, was skipped.
            EXPECT_EQ(values.size(), m_check.Check(spec, values, BulkLayout::COLUMN_WISE));
            EXPECT_EQ(values.size(), m_check.Check(spec, values, BulkLayout::ROW_WISE));
        }
        ++cells;
    }
    EXPECT_EQ(4, cells);
}

INSTANTIATE_TEST_SUITE_P(WideEncodings, BulkIntervalRowsTest, ::testing::Values(ENC_UTF_16LE, ENC_UTF_32LE),
                         [](const ::testing::TestParamInfo<EncodingType>& in_info) {
                             return ENC_UTF_16LE == in_info.param ? "Utf16" : "Utf32";
                         });

// The state each builder of these rows copies, by pattern: the members its
// cell must name.
struct StatePattern
{
    const char* m_name;
    // The bits that have to be present; a cell may name others besides.
    uint16_t m_members;
    int m_cells;
};

TEST(BulkIntervalGuidRowsTest, EveryBuilderCopiesTheStateOfItsPattern)
{
    using namespace SqlToCCells;
    // The branches below pick an entry by its position, so the order here, the numbers in the
    // branches and the counts at the end have to change together.
    StatePattern patterns[] = {
        {"B1", LEN, 0},      {"B2", DM | LEN, 0},       {"B3", SLP | CLP2, 0},     {"B4", SLP | CLP, 0},
        {"B5", SLP | LEN | DM, 0}, {"B6", SLP | LEN, 0}, {"B7", LEN, 0},            {"B8", CSC | CPR | SLP, 0},
        {"B9", SPR | CSC | CPR, 0}, {"B10", SLP | SPR | LEN | DM, 0}, {"B11", SLP | SPR | LEN, 0}};
    for (int32_t sql = TDW_SQL_INTERVAL_DAY; sql <= TDW_SQL_GUID; ++sql)
    {
        for (int32_t c = 0; c <= TDW_C_GUID; ++c)
        {
            const SqlToCCell cell = GetSqlToCCell(sql, c);
            if (SqlToCShape::NONE == cell.shape)
            {
                continue;
            }
            int pattern = 0;
            if (TDW_SQL_GUID == sql)
            {
                pattern = TDW_C_WCHAR == c ? 1 : 0;
            }
            else
            {
                const IntervalKind kind = GetIntervalKind(sql);
                const bool seconds = kind.HasSeconds();
                if (TDW_C_BINARY == c)
                {
                    pattern = 0;
                }
                else if (IsCIntervalType(c))
                {
                    // Equal distance from the DAY type on both sides means the same kind of
                    // interval, which holds as long as the two enums list the kinds in the same
                    // order.
                    pattern = sql - TDW_SQL_INTERVAL_DAY == c - TDW_C_INTERVAL_DAY ? 2 : 3;
                }
                else if (TDW_C_WCHAR == c)
                {
                    pattern = seconds ? 9 : 4;
                }
                else if (TDW_C_CHAR == c)
                {
                    pattern = seconds ? 10 : 5;
                }
                else if (TDW_C_NUMERIC == c)
                {
                    pattern = seconds ? 8 : 7;
                }
                else
                {
                    pattern = 6;
                }
            }
            StatePattern& expected = patterns[pattern];
            // The mask drops members outside the pattern, so an extra one passes and a lacking one
            // fails.
            EXPECT_EQ(expected.m_members, cell.members & expected.m_members)
                << expected.m_name << ": SQL " << sql << " to C " << c;
            ++expected.m_cells;
        }
    }
    // The counts add up to 223, the number of switched-on cells in the next test. The first, 16,
    // is three GUID cells and the thirteen binary images of the intervals.
    const int counts[] = {16, 1, 13, 96, 9, 9, 65, 5, 1, 4, 4};
    for (size_t pattern = 0; pattern < sizeof(counts) / sizeof(counts[0]); ++pattern)
    {
        EXPECT_EQ(counts[pattern], patterns[pattern].m_cells) << patterns[pattern].m_name;
    }
}

TEST(BulkIntervalGuidRowsTest, TheRowsAreSwitchedOn)
{
    EXPECT_EQ(223, FerrowTest::CountSwitchedOnCells(TDW_SQL_INTERVAL_DAY, TDW_SQL_GUID));
}

} // namespace
