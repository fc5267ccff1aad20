// The bulk rows of NUMERIC, DECIMAL, the three binary types and BIT,
// switched on and checked cell by cell against the per-value converters:
// seven precision and scale pairs with their edge values and seeded random
// digit strings, binary values of every length class, the three BIT bytes,
// buffer lengths around each text's size and across the scratch's switch
// from stack to heap, two wide encodings and both layouts with NULLs
// between; then the bytes the Parts state and the incomplete binary values
// only a segment can carry.
#include "bulk_testing.h"

#include "DSI/SqlToCBulkRows.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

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
using FerrowTest::BulkRowOutcome;
using FerrowTest::BulkSourceValue;
using FerrowTest::ScopedDriverManagerEncoding;

namespace {

// Generates values and buffer lengths for the exact numeric, binary and BIT sources and checks
// them in two ways. The parameterised fixture goes from CheckCell through CheckValues to
// BulkCrossCheck::Check and adds up the compared cells on the way back. The other fixtures convert
// one value at a time and state the exact bytes, length and posted state, reading the output GUARD
// bytes into the slot, where the buffer begins. BulkIncompleteBinaryTest builds its segment by
// hand, because it needs negative source lengths.
constexpr int64_t GUARD = BulkCrossCheck::GUARD;

// A type without a case of its own comes out as SQL_DECIMAL. CheckCell compares the resulting
// metadata's type with the one asked for, so a source type added without a case here fails there.
int16_t CodeOf(int32_t in_sql)
{
    switch (in_sql)
    {
    case TDW_SQL_BIT:
        return SQL_BIT;
    case TDW_SQL_BINARY:
        return SQL_BINARY;
    case TDW_SQL_VARBINARY:
        return SQL_VARBINARY;
    case TDW_SQL_LONGVARBINARY:
        return SQL_LONGVARBINARY;
    case TDW_SQL_NUMERIC:
        return SQL_NUMERIC;
    default:
        return SQL_DECIMAL;
    }
}

bool IsExact(int32_t in_sql)
{
    return TDW_SQL_NUMERIC == in_sql || TDW_SQL_DECIMAL == in_sql;
}

// A range test: it relies on the three binary types being neighbours in the TDW numbering.
bool IsBinary(int32_t in_sql)
{
    return TDW_SQL_BINARY <= in_sql && in_sql <= TDW_SQL_LONGVARBINARY;
}

// Parses the text first and then moves the value to the column's scale, so a test value has the
// scale its column declares: "12E3" at scale -3 stays 12 with exponent 3.
BulkSourceValue Decimal(const std::string& in_text, int16_t in_scale)
{
    TDWExactNumericType value(in_text.data(), in_text.size(), true);
    bool overflow = false;
    value.SetScale(in_scale, overflow);
    return BulkSourceValue::Of(value);
}

struct PrecisionScale
{
    int m_precision;
    int16_t m_scale;
};

// 18 nines fit a signed 64-bit integer and 19 do not. {38, 38} leaves no integer digits, and {3,
// -2} holds multiples of 100.
constexpr PrecisionScale PAIRS[] = {{1, 0}, {5, 2}, {18, 0}, {19, 0}, {38, 0}, {38, 38}, {3, -2}};

// The precision's largest value at the scale: p nines, s of them after the
// point (a negative scale adds zeros).
std::string LargestOf(const PrecisionScale& in_pair)
{
    std::string digits(static_cast<size_t>(in_pair.m_precision), '9');
    if (in_pair.m_scale <= 0)
    {
        // {3, -2} gives "999" and two zeros, "99900".
        return digits + std::string(static_cast<size_t>(-in_pair.m_scale), '0');
    }
    // The scale must not exceed the precision, or this unsigned count would wrap. {5, 2} leaves 3
    // integer digits, "999.99"; {38, 38} leaves 0, so a "0" is put before the point.
    const size_t integer = static_cast<size_t>(in_pair.m_precision - in_pair.m_scale);
    return (0 == integer ? "0" : digits.substr(0, integer)) + "." + digits.substr(integer);
}

// Text of up to p random digits placed at the scale, with a random sign.
std::string RandomDigits(const PrecisionScale& in_pair, std::mt19937_64& io_random)
{
    // Draws 1 to p digits, and leading zeros can occur. For {5, 2}, the digits 407 with a minus
    // sign become "-407E-2", which is -4.07. The generator comes by reference, so that successive
    // calls go on with the sequence instead of repeating it.
    const int count = 1 + static_cast<int>(io_random() % static_cast<uint64_t>(in_pair.m_precision));
    std::string digits;
    for (int i = 0; i < count; ++i)
    {
        digits += static_cast<char>('0' + io_random() % 10);
    }
    const std::string sign = 0 == io_random() % 2 ? "-" : "";
    return sign + digits + "E" + std::to_string(-in_pair.m_scale);
}

// NULL first, every 11th and last.
std::vector<BulkSourceValue> DecimalValues(const PrecisionScale& in_pair, int in_random, std::mt19937_64& io_random)
{
    // The values with .99 sit at the limits of a signed byte: the whole parts of 127.99 and
    // -128.99 still fit, that of 128.99 does not.
    std::vector<std::string> texts{"0", "1", "-1", "0.5", "-0.5", "127.99", "-127.99", "128.99", "-128.99", "12E3"};
    texts.push_back(LargestOf(in_pair));
    texts.push_back("-" + LargestOf(in_pair));
    for (int i = 0; i < in_random; ++i)
    {
        texts.push_back(RandomDigits(in_pair, io_random));
    }
    std::vector<BulkSourceValue> values{BulkSourceValue::Null()};
    for (const std::string& text : texts)
    {
        values.push_back(Decimal(text, in_pair.m_scale));
        // The size counts the NULLs as well, so they land at indexes 0, 11, 22 and so on. Without
        // random strings the 12 texts give 15 entries, with NULLs at 0, 11 and 14.
        if (values.size() % 11 == 0)
        {
            values.push_back(BulkSourceValue::Null());
        }
    }
    values.push_back(BulkSourceValue::Null());
    return values;
}

// The seed is fixed, so each run sees the same bytes. Length 0 yields an empty value that is not
// NULL, and with a NULL after each value the list has 15 entries.
std::vector<BulkSourceValue> BinaryValues()
{
    std::mt19937_64 random(187);
    std::vector<BulkSourceValue> values{BulkSourceValue::Null()};
    for (const size_t length : {0, 1, 2, 15, 16, 17, 4096})
    {
        BulkSourceValue value;
        for (size_t byte = 0; byte < length; ++byte)
        {
            value.m_bytes += static_cast<char>(random() & 0xFF);
        }
        values.push_back(value);
        values.push_back(BulkSourceValue::Null());
    }
    return values;
}

std::vector<BulkSourceValue> BitValues()
{
    std::vector<BulkSourceValue> values{BulkSourceValue::Null()};
    // The element type stays one byte wide, as a BIT cell is; 255 stands for a stored byte that is
    // neither 0 nor 1.
    for (const unsigned char bit : {0, 1, 255})
    {
        values.push_back(BulkSourceValue::Of(bit));
        values.push_back(BulkSourceValue::Null());
    }
    return values;
}

bool IsTextTarget(int32_t in_c)
{
    return TDW_C_CHAR == in_c || TDW_C_WCHAR == in_c;
}

// Around each text's size, odd sizes, the 68-byte binary image and one
// past the 4,096-byte stack scratch.
std::vector<int64_t> BufferLengths(int32_t in_sql, int32_t in_c, int64_t in_unit)
{
    if (IsTextTarget(in_c))
    {
        const int64_t unit = TDW_C_WCHAR == in_c ? in_unit : 1;
        std::vector<int64_t> lengths;
        // Counted in code units, terminator included. The longest decimal text, "-0." and 38
        // nines, has 41 characters and so needs 42 units.
        for (const int64_t units : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 20, 21, 22, 23, 39, 40, 41, 42, 67, 68})
        {
            lengths.push_back(units * unit);
            if (1 < unit && 0 < units)
            {
                // One byte short of a whole number of units: 3 units of 2 bytes add both 6 and 5.
                // Zero units are left out because they would give -1.
                lengths.push_back(units * unit - 1);
            }
        }
        // The 4,096-byte binary value becomes 8,192 hex digits, so 8,193 units is its exact fit
        // with the terminator and 8,192 cuts it.
        for (const int64_t bytes : {4095, 4096, 4097, 8192, 8193, 8194})
        {
            lengths.push_back(bytes * unit);
        }
        return lengths;
    }
    if (TDW_C_BINARY == in_c)
    {
        if (IsBinary(in_sql))
        {
            // These lie around the sizes in BinaryValues; a binary target has no terminator, so 16
            // bytes hold the 16-byte value whole.
            return {0, 1, 2, 15, 16, 17, 4095, 4096, 4097};
        }
        // BIT shares this list with the exact types.
        return {0, 1, 2, 66, 67, 68, 69};
    }
    // Targets of fixed size need one length, and 64 is more than the 19-byte numeric and 28-byte
    // interval structures.
    return {64};
}

// The C-side precision and scale settings that Spec copies into the cell.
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
        // The forms range from room for any integer part up to 38 digits down to a single digit,
        // and the scale of -1 counts in tens.
        return {{-1, 38, 0}, {-1, 18, 4}, {-1, 5, 2}, {-1, 3, -1}, {-1, 1, 0}};
    }
    if (IsCIntervalType(in_c))
    {
        // The leading precision limits the digits of the first field: 123 days need 3. The second
        // number is the precision of the fractional seconds.
        return {{0, 6, KEEP}, {1, 2, KEEP}, {3, 0, KEEP}, {9, 6, KEEP}};
    }
    return {{-1, -1, KEEP}};
}

class BulkExactBinaryBitRowsTest : public ::testing::TestWithParam<FerrowTest::BulkWideForm>
{
protected:
    BulkExactBinaryBitRowsTest() : m_wide(GetParam().m_driverManager) {}

    BulkCellSpec Spec(int32_t in_sql, int32_t in_c, const Declared& in_declared, int64_t in_length)
    {
        BulkCellSpec spec = FerrowTest::BulkSpec(CodeOf(in_sql), in_c);
        // The buffer's encoding is set apart from the driver manager's, which the constructor
        // installs, so a test parameter can make the two differ.
        spec.m_cEncoding = TDW_C_WCHAR == in_c ? GetParam().m_buffer : -1;
        spec.m_octetLength = in_length;
        spec.m_cLeadingPrecision = in_declared.m_leading;
        spec.m_cPrecision = in_declared.m_precision;
        spec.m_cScale = in_declared.m_scale;
        // A column size large enough for the longest binary value, 4,096 bytes.
        spec.m_sqlLeadingPrecision = IsBinary(in_sql) ? 8000 : -1;
        return spec;
    }

    // Every declared form and buffer length over the values.
    size_t CheckValues(int32_t in_sql, int32_t in_c, const std::vector<BulkSourceValue>& in_values,
                       const std::vector<int64_t>& in_lengths, int16_t in_precision, int& io_configuration)
    {
        size_t compared = 0;
        for (const Declared& declared : DeclaredFor(in_c))
        {
            for (const int64_t length : in_lengths)
            {
                BulkCellSpec spec = Spec(in_sql, in_c, declared, length);
                spec.m_sqlPrecision = in_precision;
                // The counter comes by reference and runs on across calls, so the choice of layout
                // does not start over with each precision and scale pair.
                compared += m_check.Check(spec, in_values, FerrowTest::AlternateLayout(io_configuration++));
            }
        }
        return compared;
    }

    size_t CheckCell(int32_t in_sql, int32_t in_c, std::mt19937_64& io_random)
    {
        const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(GetParam().m_buffer);
        const std::vector<int64_t> lengths = BufferLengths(in_sql, in_c, unit);
        // Without this check, a wrong type code would quietly test the cell of another row.
        EXPECT_EQ(in_sql, m_check.SqlMeta(Spec(in_sql, in_c, DeclaredFor(in_c).front(), 64)).GetTDWType());
        int configuration = 0;
        if (!IsExact(in_sql))
        {
            return CheckValues(in_sql, in_c, TDW_SQL_BIT == in_sql ? BitValues() : BinaryValues(), lengths, -1,
                               configuration);
        }
        size_t compared = 0;
        // Each pair runs twice: the edge values over the full list of lengths, then the same edge
        // values with 2,000 random strings. Text targets get a short list in the second run, which
        // keeps the number of comparisons down.
        for (const PrecisionScale& pair : PAIRS)
        {
            const int16_t precision = static_cast<int16_t>(pair.m_precision);
            compared += CheckValues(in_sql, in_c, DecimalValues(pair, 0, io_random), lengths, precision,
                                    configuration);
            // The random strings at a few lengths: whole, cut and refused.
            const std::vector<int64_t> randomLengths =
                IsTextTarget(in_c) ? std::vector<int64_t>{3 * unit, 21 * unit, 4097 * unit} : lengths;
            compared += CheckValues(in_sql, in_c, DecimalValues(pair, 2000, io_random), randomLengths, precision,
                                    configuration);
        }
        return compared;
    }

    // Must stay ahead of m_check: members are built in this order, so the encoding is set before
    // the checker exists and outlives it.
    ScopedDriverManagerEncoding m_wide;
    BulkCrossCheck m_check;
};

TEST_P(BulkExactBinaryBitRowsTest, EveryCellMatchesThePerValueConverter)
{
    // One generator serves the cells in turn, so the random digits of an exact numeric cell depend
    // on the cells visited before it. A failing value may not come up again if that order changes.
    std::mt19937_64 random(20261228);
    EXPECT_EQ(100, FerrowTest::CheckEveryCell(TDW_SQL_BIT, TDW_SQL_DECIMAL, [&](int32_t in_sql, int32_t in_c) {
                  return CheckCell(in_sql, in_c, random);
              }));
}

INSTANTIATE_TEST_SUITE_P(WideEncodings, BulkExactBinaryBitRowsTest, FerrowTest::BulkWideForms(),
                         FerrowTest::BulkWideFormName);

TEST(BulkExactBinaryBitRowsSwitchTest, TheRowsHoldOneHundredCells)
{
    EXPECT_EQ(31, FerrowTest::CountSwitchedOnCells(TDW_SQL_BIT, TDW_SQL_BIT));
    EXPECT_EQ(9, FerrowTest::CountSwitchedOnCells(TDW_SQL_BINARY, TDW_SQL_LONGVARBINARY));
    EXPECT_EQ(60, FerrowTest::CountSwitchedOnCells(TDW_SQL_NUMERIC, TDW_SQL_DECIMAL));
    const Tavro::DSI::SqlToCBulkBuilderTable& table = Tavro::DSI::GetSqlToCBulkBuilderTable();
    // The per-value table has a cell for this target, as the last line shows for DECIMAL, but the
    // bulk table holds no builder. Adding one would also change the count of 60 above.
    EXPECT_EQ(nullptr, table[TDW_SQL_NUMERIC][TDW_C_LONG]);
    EXPECT_EQ(nullptr, table[TDW_SQL_DECIMAL][TDW_C_LONG]);
    EXPECT_NE(SqlToCShape::NONE, GetSqlToCCell(TDW_SQL_DECIMAL, TDW_C_LONG).shape);
}

TEST(BulkRowsCountTest, EveryLiveRowHoldsItsCells)
{
    int cells = 0;
    for (int32_t sql = TDW_SQL_CHAR; sql <= TDW_SQL_GUID; ++sql)
    {
        // One row per call, both ends included. The total is the 887 per-value cells less the
        // three TDW_C_LONG targets, those of CHAR, NUMERIC and DECIMAL.
        cells += FerrowTest::CountSwitchedOnCells(sql, sql);
    }
    // 884 once the character rows hold every one of theirs.
    EXPECT_EQ(884, cells);
}

class BulkExactBinaryBitExactTest : public ::testing::Test
{
protected:
    // Takes the C precision and scale from the members, so a test must set them before the call;
    // they keep their values for later calls in the same test.
    BulkRowOutcome One(int32_t in_sql, int32_t in_c, int64_t in_length, const BulkSourceValue& in_value)
    {
        BulkCellSpec spec = FerrowTest::BulkSpec(CodeOf(in_sql), in_c);
        spec.m_octetLength = in_length;
        spec.m_cLeadingPrecision = m_leading;
        spec.m_cPrecision = m_precision;
        spec.m_cScale = m_scale;
        return m_check.OneInSwitchedOnRows(spec, in_value);
    }

    int64_t m_leading = -1;
    int16_t m_precision = -1;
    int16_t m_scale = BulkCellSpec::KEEP_SCALE;
    BulkCrossCheck m_check;
};

// 123.45 into CHAR buffers of 7 down to 3 bytes: the cut keeps whole
// integer digits, never ends on the point, and refuses what loses one.
TEST_F(BulkExactBinaryBitExactTest, DecimalTextIsCutAfterTheIntegerDigits)
{
    struct Case
    {
        int64_t m_buffer;
        std::string m_text;
        int32_t m_state;
    };
    // A state of -1 means that nothing was posted. Five bytes leave room for "123." and the
    // terminator, but the point is dropped, so the result is the same text as with four bytes.
    const Case cases[] = {{7, "123.45", -1},
                          {6, "123.4", CONV_STRING_TRUNCATION},
                          {5, "123", CONV_STRING_TRUNCATION},
                          {4, "123", CONV_STRING_TRUNCATION}};
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.m_buffer);
        const BulkRowOutcome row = One(TDW_SQL_DECIMAL, TDW_C_CHAR, one.m_buffer, Decimal("123.45", 2));
        EXPECT_EQ(one.m_state, row.m_state);
        // The length is that of the text delivered, not of the whole value: the 6-byte buffer
        // reports 5, not 6. Binary text, tested below, reports the whole length when it is cut.
        EXPECT_EQ(static_cast<int64_t>(one.m_text.size()), row.m_length);
        EXPECT_EQ(one.m_text + '\0', BufferOf(row, one.m_text.size() + 1));
    }
    const BulkRowOutcome refused = One(TDW_SQL_DECIMAL, TDW_C_CHAR, 3, Decimal("123.45", 2));
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, refused.m_state);
    // A refusal reports the size of the buffer, here 3 and in the binary test 67.
    EXPECT_EQ(3, refused.m_length);
    // One byte has room for the terminator alone, so even "0" would lose its integer digit.
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, One(TDW_SQL_DECIMAL, TDW_C_CHAR, 1, Decimal("0", 0)).m_state);
    // Every integer digit of a positive exponent counts: 12000 needs 6 bytes.
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, One(TDW_SQL_NUMERIC, TDW_C_CHAR, 4, Decimal("12E3", -3)).m_state);
}

// DECIMAL into BINARY is the 68-byte image or nothing.
TEST_F(BulkExactBinaryBitExactTest, DecimalBinaryImageNeedsSixtyEightBytes)
{
    const BulkRowOutcome refused = One(TDW_SQL_DECIMAL, TDW_C_BINARY, 67, Decimal("123.45", 2));
    EXPECT_EQ(CONV_NUMERIC_OUT_OF_RANGE, refused.m_state);
    EXPECT_EQ(67, refused.m_length);
    // Nothing is written, although 67 of the 68 bytes would have fitted.
    EXPECT_TRUE(FerrowTest::Untouched(refused));
    const BulkRowOutcome image = One(TDW_SQL_DECIMAL, TDW_C_BINARY, 68, Decimal("123.45", 2));
    EXPECT_EQ(-1, image.m_state);
    EXPECT_EQ(68, image.m_length);
    // The first byte after the image must still hold the guard's fill.
    EXPECT_EQ(BulkCrossCheck::GUARD_BYTE, image.m_slot[GUARD + 68]);
}

TEST_F(BulkExactBinaryBitExactTest, DecimalIntervalsTruncateTheFraction)
{
    // Three digits are just enough for 123 days.
    m_leading = 3;
    const BulkRowOutcome day = One(TDW_SQL_DECIMAL, TDW_C_INTERVAL_DAY, 28, Decimal("123.45", 2));
    EXPECT_EQ(CONV_FRACTIONAL_TRUNCATION, day.m_state);
    SQL_INTERVAL_STRUCT interval;
    // Copied out because the slot is a plain byte array that need not be aligned for the
    // structure.
    std::memcpy(&interval, day.m_slot.data() + GUARD, sizeof(interval));
    EXPECT_EQ(SQL_IS_DAY, interval.interval_type);
    EXPECT_EQ(123u, interval.intval.day_second.day);

    m_leading = 2;
    m_precision = 2;
    const BulkRowOutcome second = One(TDW_SQL_DECIMAL, TDW_C_INTERVAL_SECOND, 28, Decimal("1.2345", 4));
    EXPECT_EQ(CONV_FRACTIONAL_TRUNCATION, second.m_state);
    std::memcpy(&interval, second.m_slot.data() + GUARD, sizeof(interval));
    EXPECT_EQ(1u, interval.intval.day_second.second);
    // The fraction is in units of the declared precision: two digits of .2345 give 23 hundredths,
    // and the dropped 45 is what posts the truncation.
    EXPECT_EQ(23u, interval.intval.day_second.fraction);
}

TEST_F(BulkExactBinaryBitExactTest, BinaryTextIsUpperCaseHighNibbleFirst)
{
    BulkSourceValue value;
    value.m_bytes = std::string("\x01\xFE\xab", 3);
    const BulkRowOutcome whole = One(TDW_SQL_VARBINARY, TDW_C_CHAR, 7, value);
    EXPECT_EQ(-1, whole.m_state);
    EXPECT_EQ(6, whole.m_length);
    EXPECT_EQ(std::string("01FEAB") + '\0', BufferOf(whole, 7));
    // Six bytes hold two whole bytes and the NUL; the last stays unwritten.
    const BulkRowOutcome cut = One(TDW_SQL_VARBINARY, TDW_C_CHAR, 6, value);
    EXPECT_EQ(CONV_STRING_TRUNCATION, cut.m_state);
    // The length of the whole text, 6 digits, although 4 were written.
    EXPECT_EQ(6, cut.m_length);
    EXPECT_EQ(std::string("01FE") + '\0' + static_cast<char>(BulkCrossCheck::UNWRITTEN), BufferOf(cut, 6));
}

TEST_F(BulkExactBinaryBitExactTest, BitIntoNumericAndTinyIntegers)
{
    m_precision = 1;
    m_scale = 0;
    // The 19 bytes are the structure's size: precision, scale and sign of one byte each and a
    // 16-byte value, least significant byte first.
    const BulkRowOutcome numeric = One(TDW_SQL_BIT, TDW_C_NUMERIC, 19, BulkSourceValue::Of(uint8_t{1}));
    EXPECT_EQ(-1, numeric.m_state);
    SQL_NUMERIC_STRUCT structure;
    std::memcpy(&structure, numeric.m_slot.data() + GUARD, sizeof(structure));
    EXPECT_EQ(1, structure.precision);
    EXPECT_EQ(0, structure.scale);
    EXPECT_EQ(1, structure.sign);
    EXPECT_EQ(1, structure.val[0]);
    // The byte is copied as it is: 255 reads -1.
    const BulkRowOutcome tiny = One(TDW_SQL_BIT, TDW_C_STINYINT, 1, BulkSourceValue::Of(uint8_t{255}));
    EXPECT_EQ(static_cast<unsigned char>(0xFF), tiny.m_slot[GUARD]);
}

// The driver manager's encoding when the converter is built, not the
// buffer's own.
TEST_F(BulkExactBinaryBitExactTest, BitIntoWideTextTakesTheDriverManagerEncoding)
{
    ScopedDriverManagerEncoding wide(ENC_UTF_32LE);
    BulkCellSpec spec = FerrowTest::BulkSpec(SQL_BIT, TDW_C_WCHAR);
    spec.m_octetLength = 8;
    // Differs from the encoding installed above on purpose: in UTF-16 the length below would be 2,
    // not 4.
    spec.m_cEncoding = ENC_UTF_16LE;
    const BulkRowOutcome row = m_check.OneInSwitchedOnRows(spec, BulkSourceValue::Of(uint8_t{1}));
    EXPECT_EQ(4, row.m_length);
    // The explicit size keeps the zero bytes; a plain literal would end after the "1".
    EXPECT_EQ(std::string("1\0\0\0\0\0\0\0", 8), BufferOf(row, 8));
}

// A segment's incomplete binary value: its negative length counts the bytes
// present; the five lengths just above the null marker carry none.
class BulkIncompleteBinaryTest : public ::testing::Test
{
protected:
    struct Outcome
    {
        std::vector<unsigned char> m_slot;
        int64_t m_length;
        std::vector<FerrowTest::BulkPost> m_posts;
    };

    // Runs one row through a converter from the factory. A negative source length must not claim
    // more than the four bytes supplied here, so the delivering tests stay between -1 and -3.
    Outcome Convert(int32_t in_c, int64_t in_buffer, int64_t in_sourceLength)
    {
        ScopedDriverManagerEncoding wide(ENC_UTF_16LE);
        BulkCellSpec spec = FerrowTest::BulkSpec(SQL_VARBINARY, in_c);
        spec.m_octetLength = in_buffer;
        // Serves to obtain the buffer's metadata; the output goes to m_slot.
        std::vector<unsigned char> probe(1);
        Tavro::DSI::DSISqlToCBulkConverterFactory factory(m_connection);
        FerrowTest::SilentListener warnings;
        AutoPtr<ISqlToCBulkConverter> converter =
            factory.Create(m_check.SqlMeta(spec), *m_check.Buffer(spec, probe).GetMetadata(), warnings);
        EXPECT_FALSE(converter.IsNull());
        const std::string bytes("\x12\x34\x56\x78", 4);
        AbstractColumnSegment::ValuePair pair{bytes.data(), in_sourceLength};
        AbstractColumnSegment segment{};
        segment.m_kind = AbstractColumnSegment::PAIR;
        segment.m_rowCount = 1;
        segment.m_pairs = &pair;
        Outcome outcome;
        // The whole slot gets one fill, guards included, so OnlyGuardsAround can look for a single
        // byte value.
        outcome.m_slot.assign(static_cast<size_t>(in_buffer + 2 * GUARD), BulkCrossCheck::UNWRITTEN);
        // A length no test expects, so that an expected 0 proves the converter wrote it.
        outcome.m_length = -99;
        FerrowTest::RecordingBulkListener listener(1);
        // EXPECT_FALSE does not stop the function, and an ASSERT cannot be used where a value is
        // returned, so a missing converter has to be skipped here.
        if (!converter.IsNull())
        {
            converter->Convert(segment, outcome.m_slot.data() + GUARD, in_buffer, in_buffer, &outcome.m_length, 8,
                               listener);
        }
        outcome.m_posts = listener.m_posts;
        return outcome;
    }

    static std::string Written(const Outcome& in_outcome, size_t in_bytes)
    {
        return std::string(reinterpret_cast<const char*>(in_outcome.m_slot.data() + GUARD), in_bytes);
    }

    // Also covers the unused end of the buffer: with 3 bytes written into 8, the other 5 must
    // still hold the fill.
    static bool OnlyGuardsAround(const Outcome& in_outcome, size_t in_written)
    {
        for (size_t byte = 0; byte < in_outcome.m_slot.size(); ++byte)
        {
            const bool inside = GUARD <= static_cast<int64_t>(byte) && byte < GUARD + in_written;
            if (!inside && BulkCrossCheck::UNWRITTEN != in_outcome.m_slot[byte])
            {
                return false;
            }
        }
        return true;
    }

    BulkCrossCheck m_check;
    FerrowTest::TypeInfoConnection m_connection;
};

TEST_F(BulkIncompleteBinaryTest, PresentBytesAreDeliveredWithATruncation)
{
    const Outcome binary = Convert(TDW_C_BINARY, 8, -3);
    // The 8-byte buffer has room to spare, yet a truncation is posted, because the value itself is
    // incomplete.
    EXPECT_EQ(3, binary.m_length);
    EXPECT_EQ(std::string("\x12\x34\x56", 3), Written(binary, 3));
    EXPECT_TRUE(OnlyGuardsAround(binary, 3));
    // ASSERT rather than EXPECT, since the next line reads the first post.
    ASSERT_EQ(1u, binary.m_posts.size());
    EXPECT_EQ(CONV_STRING_TRUNCATION, binary.m_posts[0].m_state);

    const Outcome cut = Convert(TDW_C_BINARY, 2, -3);
    // Still the 3 bytes present, not the 2 that fit. Being both incomplete and cut gives one post,
    // not two.
    EXPECT_EQ(3, cut.m_length);
    EXPECT_TRUE(OnlyGuardsAround(cut, 2));
    EXPECT_EQ(1u, cut.m_posts.size());

    const Outcome text = Convert(TDW_C_CHAR, 16, -2);
    EXPECT_EQ(4, text.m_length);
    EXPECT_EQ(std::string("1234") + '\0', Written(text, 5));
    EXPECT_TRUE(OnlyGuardsAround(text, 5));
    EXPECT_EQ(1u, text.m_posts.size());

    const Outcome wide = Convert(TDW_C_WCHAR, 16, -1);
    EXPECT_EQ(4, wide.m_length);
    // The literal is split because "\02" would be read as one octal escape. One source byte gives
    // two digits of 2 bytes and a 2-byte terminator, 6 bytes in all, while the length of 4 leaves
    // the terminator out.
    EXPECT_EQ(std::string("1\0" "2\0\0\0", 6), Written(wide, 6));
    EXPECT_TRUE(OnlyGuardsAround(wide, 6));
    EXPECT_EQ(1u, wide.m_posts.size());
}

TEST_F(BulkIncompleteBinaryTest, LengthsJustAboveTheNullMarkerDeliverNothing)
{
    for (const int32_t c : {TDW_C_BINARY, TDW_C_CHAR, TDW_C_WCHAR})
    {
        for (int64_t above = 1; above <= 5; ++above)
        {
            SCOPED_TRACE(::testing::Message() << "C " << c << ", null marker + " << above);
            const Outcome outcome = Convert(c, 8, AbstractColumnSegment::NULL_LENGTH + above);
            EXPECT_EQ(0, outcome.m_length);
            // Not even a terminator is written for the two text targets, and the length is 0
            // rather than a NULL indicator.
            EXPECT_TRUE(OnlyGuardsAround(outcome, 0));
            EXPECT_TRUE(outcome.m_posts.empty());
        }
    }
}

} // namespace
