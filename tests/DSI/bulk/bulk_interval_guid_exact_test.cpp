// What the cross-check cannot pin, as exact bytes through the rows switched
// on: the GUID's text, wide text and binary form at their limits, year-month
// text with and without padding, numeric structures (the single-field count
// at the application's precision and scale), NULLs in every position, and a
// text that raises in the middle of a segment.
#include "bulk_testing.h"

#include "ExceptionTesting.h"

#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::BulkCellSpec;
using FerrowTest::BulkCrossCheck;
using FerrowTest::BulkLayout;
using FerrowTest::BulkRowOutcome;
using FerrowTest::BulkSourceValue;
using FerrowTest::BufferOf;
using FerrowTest::Untouched;
using FerrowTest::ScopedDriverManagerEncoding;

namespace {

// Pushes chosen values through the bulk converters and compares the raw results (error key, length
// entry and slot bytes) with literals. Most tests hand a cell spec and a value to One, which
// converts a single row; Numeric and Magnitude then decode a slot holding a numeric structure. The
// last test builds its converter from the factory itself, because it must look at the listener and
// the output arrays after the conversion has thrown. The padding switch is a static shared by the
// whole process, so the test that changes it puts the old value back.
constexpr const char* GUID_TEXT = "12345678-9ABC-DEF0-0123-456789ABCDEF";
// The converted value starts this many bytes into a row's slot, so Numeric has to skip them before
// it reads the structure.
constexpr int64_t GUARD = BulkCrossCheck::GUARD;



// 22003 for a buffer too small for any form of the value: nothing written,
// the length entry as given.
void ExpectRefused(const BulkRowOutcome& in_row, int64_t in_length)
{
    EXPECT_EQ("NumericValOutOfRange", in_row.m_key);
    // Callers pass the buffer length their spec declared, for example 36 for a 36-byte text
    // buffer, because a refused row leaves that number in its entry.
    EXPECT_EQ(in_length, in_row.m_length);
    EXPECT_TRUE(Untouched(in_row));
}

// A single-field or two-field interval value of the kind's words.
BulkSourceValue Interval(std::vector<uint32_t> in_words, bool in_negative = false)
{
    BulkSourceValue value;
    // Four bytes for each word, then the sign byte and three zero bytes: {5, 3} negative becomes
    // twelve bytes, the words 5 and 3 followed by 01 00 00 00.
    value.m_bytes.assign(4 * in_words.size() + 4, '\0');
    std::memcpy(&value.m_bytes[0], in_words.data(), 4 * in_words.size());
    value.m_bytes[4 * in_words.size()] = in_negative ? 1 : 0;
    return value;
}

class BulkExactTest : public ::testing::Test
{
protected:
    BulkRowOutcome One(const BulkCellSpec& in_spec, const BulkSourceValue& in_value)
    {
        std::vector<BulkRowOutcome> rows = m_check.ConvertInSwitchedOnRows(in_spec, {in_value}, BulkLayout::ROW_WISE);
        // This check does not stop the test, so the return below still has to cope with an empty
        // vector instead of indexing it.
        EXPECT_EQ(1u, rows.size());
        return rows.empty() ? BulkRowOutcome() : rows[0];
    }

    SQL_NUMERIC_STRUCT Numeric(const BulkRowOutcome& in_row)
    {
        SQL_NUMERIC_STRUCT numeric;
        // Copied out because the slot is a plain byte buffer with no promised alignment. The slot
        // must hold the full 19-byte structure after the guard.
        std::memcpy(&numeric, in_row.m_slot.data() + GUARD, sizeof(numeric));
        return numeric;
    }

    static uint64_t Magnitude(const SQL_NUMERIC_STRUCT& in_numeric)
    {
        uint64_t magnitude = 0;
        // Reads the low eight of the sixteen little-endian value bytes, so it suits magnitudes
        // below 2^64 on a little-endian host: E2 04 followed by zeros gives 1250. The upper eight
        // bytes are ignored.
        std::memcpy(&magnitude, in_numeric.val, sizeof(magnitude));
        return magnitude;
    }

    BulkCrossCheck m_check;
    BulkSourceValue m_guid = BulkSourceValue::Of(TDWGuid(GUID_TEXT, true));
};

TEST_F(BulkExactTest, GuidTextNeedsRoomForItsTerminator)
{
    // The text is 32 hex digits and 4 hyphens. A buffer of 36 bytes holds those but not the
    // terminator, and the row is refused whole instead of being cut short.
    ExpectRefused(One({SQL_GUID, SQL_C_CHAR, 36}, m_guid), 36);

    const BulkRowOutcome whole = One({SQL_GUID, SQL_C_CHAR, 37}, m_guid);
    EXPECT_EQ("", whole.m_key);
    // The length entry leaves out the terminator, although 37 bytes are written.
    EXPECT_EQ(36, whole.m_length);
    EXPECT_EQ(std::string(GUID_TEXT) + '\0', BufferOf(whole, 37));
}

TEST_F(BulkExactTest, GuidWideTextInEachCodeUnitSize)
{
    for (const EncodingType encoding : {ENC_UTF_16LE, ENC_UTF_32LE})
    {
        // Has to be in place before One runs, because the number of bytes per character expected
        // below follows from it.
        ScopedDriverManagerEncoding wide(encoding);
        const int64_t unit = ENC_UTF_16LE == encoding ? 2 : 4;
        SCOPED_TRACE(unit);
        // One byte short of 37 code units: 73 bytes in UTF-16 and 147 in UTF-32.
        ExpectRefused(One({SQL_GUID, SQL_C_WCHAR, 37 * unit - 1}, m_guid), 37 * unit - 1);

        const BulkRowOutcome whole = One({SQL_GUID, SQL_C_WCHAR, 37 * unit}, m_guid);
        EXPECT_EQ("", whole.m_key);
        EXPECT_EQ(36 * unit, whole.m_length);
        std::string expected;
        for (const char c : std::string(GUID_TEXT) + '\0')
        {
            // The text is plain ASCII, so its little-endian wide form is the character followed by
            // zero bytes: '1' becomes 31 00 or 31 00 00 00.
            expected += c;
            expected.append(static_cast<size_t>(unit - 1), '\0');
        }
        EXPECT_EQ(expected, BufferOf(whole, static_cast<size_t>(37 * unit)));
    }
}

TEST_F(BulkExactTest, GuidBinaryFormIsTwentyBytes)
{
    ExpectRefused(One({SQL_GUID, SQL_C_BINARY, 19}, m_guid), 19);

    const BulkRowOutcome whole = One({SQL_GUID, SQL_C_BINARY, 20}, m_guid);
    EXPECT_EQ(20, whole.m_length);
    const std::string image = BufferOf(whole, 20);
    EXPECT_EQ(m_guid.m_bytes.substr(0, 16), image.substr(0, 16));
    // The explicit count of 4 is needed, since a string built from the bare literal would end at
    // the first zero byte.
    EXPECT_EQ(std::string("\x01\0\0\0", 4), image.substr(16)) << "valid, then zeroed padding";

    // A fixed-size target does not look at the declared length: 0 is given here and all 16 bytes
    // still arrive.
    const BulkRowOutcome structure = One({SQL_GUID, SQL_C_GUID, 0}, m_guid);
    EXPECT_EQ(16, structure.m_length);
    EXPECT_EQ(m_guid.m_bytes.substr(0, 16), BufferOf(structure, 16));
}

TEST_F(BulkExactTest, YearToMonthText)
{
    // EXPECT carries on after a mismatch, so the restoring line at the end is reached. An ASSERT
    // placed in between would return early and leave the switch set for later tests.
    const bool saved = ConversionUtilities::s_padIntervalLeadingField;
    BulkCellSpec spec{SQL_INTERVAL_YEAR_TO_MONTH, SQL_C_CHAR, 16, 2};
    // The month has two digits in either mode; the switch changes the leading field alone. The
    // compared lengths count the terminator, so 5-03 takes 5 bytes and the minus sign makes it 6.
    EXPECT_EQ(std::string("5-03") + '\0', BufferOf(One(spec, Interval({5, 3})), 5));
    EXPECT_EQ(std::string("-5-03") + '\0', BufferOf(One(spec, Interval({5, 3}, true)), 6));
    ConversionUtilities::s_padIntervalLeadingField = true;
    EXPECT_EQ(std::string("05-03") + '\0', BufferOf(One(spec, Interval({5, 3})), 6));
    ConversionUtilities::s_padIntervalLeadingField = saved;
}

TEST_F(BulkExactTest, NumericStructuresAtTheApplicationsPrecisionAndScale)
{
    // 12.5 s, one fraction digit, at precision 5 and scale 2.
    BulkCellSpec seconds{SQL_INTERVAL_SECOND, SQL_C_NUMERIC, 19, 2, 1, -1, 5, 2};
    const SQL_NUMERIC_STRUCT half = Numeric(One(seconds, Interval({12, 5})));
    // 12.5 at scale 2 is stored as the integer 12.5 * 100 = 1250, with four digits inside the
    // precision of 5.
    EXPECT_EQ(1250u, Magnitude(half));
    EXPECT_EQ(5, half.precision);
    EXPECT_EQ(2, half.scale);

    BulkCellSpec days{SQL_INTERVAL_DAY, SQL_C_NUMERIC, 19, 5, -1, -1, 10, 2};
    const BulkRowOutcome count = One(days, Interval({12345}));
    EXPECT_EQ("", count.m_key);
    EXPECT_EQ(19, count.m_length);
    // 12345 days at scale 2 become 1234500, seven digits of the ten allowed.
    EXPECT_EQ(1234500u, Magnitude(Numeric(count)));
    EXPECT_EQ(10, Numeric(count).precision);
    EXPECT_EQ(2, Numeric(count).scale);
    // In SQL_NUMERIC_STRUCT a sign of 1 means positive and 0 means negative.
    EXPECT_EQ(1, Numeric(count).sign);

    // Precision 5 with scale 5 leaves no digit before the point. One day would already need
    // 100000, six digits, so zero is the one count that fits.
    BulkCellSpec allScale{SQL_INTERVAL_DAY, SQL_C_NUMERIC, 19, 5, -1, -1, 5, 5};
    const BulkRowOutcome zero = One(allScale, Interval({0}));
    EXPECT_EQ("", zero.m_key) << "zero needs no digit";
    EXPECT_EQ(0u, Magnitude(Numeric(zero)));
    EXPECT_EQ(5, Numeric(zero).scale);

    // 123 months at scale 2 are 12300, five digits where the precision allows four, so the row is
    // refused.
    BulkCellSpec narrow{SQL_INTERVAL_MONTH, SQL_C_NUMERIC, 19, 5, -1, -1, 4, 2};
    ExpectRefused(One(narrow, Interval({123})), 19);
}

TEST_F(BulkExactTest, NullsInEveryPositionInBothLayouts)
{
    const BulkSourceValue value = Interval({42}, true);
    // The lone converted row is the reference for both layouts below. Whole slots are compared, so
    // a stray write into the guard bytes shows up as well.
    const BulkRowOutcome expected = One({SQL_INTERVAL_DAY, SQL_C_INTERVAL_DAY, 28, 2}, value);
    const std::vector<std::vector<bool>> patterns = {
        {true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
    for (const BulkLayout layout : {BulkLayout::COLUMN_WISE, BulkLayout::ROW_WISE})
    {
        for (const std::vector<bool>& nulls : patterns)
        {
            std::vector<BulkSourceValue> values;
            for (const bool null : nulls)
            {
                values.push_back(null ? BulkSourceValue::Null() : value);
            }
            const std::vector<BulkRowOutcome> rows =
                m_check.ConvertInSwitchedOnRows({SQL_INTERVAL_DAY, SQL_C_INTERVAL_DAY, 28, 2}, values, layout);
            // Must stop the test on a mismatch, because the loop uses the row number to index
            // nulls.
            ASSERT_EQ(nulls.size(), rows.size());
            for (size_t row = 0; row < rows.size(); ++row)
            {
                SCOPED_TRACE(row);
                if (nulls[row])
                {
                    // -1 is SQL_NULL_DATA. A NULL row reports itself through the length entry
                    // alone, and its slot keeps the bytes it had.
                    EXPECT_EQ(-1, rows[row].m_length);
                    EXPECT_TRUE(Untouched(rows[row]));
                    EXPECT_EQ("", rows[row].m_key);
                }
                else
                {
                    EXPECT_EQ(expected.m_slot, rows[row].m_slot);
                    EXPECT_EQ(28, rows[row].m_length);
                }
            }
        }
    }
}

TEST_F(BulkExactTest, ATextThatCannotBeWrittenEndsTheSegmentOnItsRow)
{
    BulkCellSpec spec{SQL_INTERVAL_DAY, SQL_C_CHAR, 16, 2};
    // Serves only to obtain the column's metadata; the conversion below writes into texts.
    std::vector<unsigned char> unused(1);
    const SqlCTypeMetadata& cMeta = *m_check.Buffer(spec, unused).GetMetadata();
    FerrowTest::TypeInfoConnection connection;
    Tavro::DSI::DSISqlToCBulkConverterFactory factory(connection);
    FerrowTest::SilentListener warnings;
    AutoPtr<ISqlToCBulkConverter> converter = factory.Create(m_check.SqlMeta(spec), cMeta, warnings);
    ASSERT_FALSE(converter.IsNull());

    // Days of four digits need more than the leading precision 2 allows.
    const std::vector<BulkSourceValue> values = {Interval({1}), Interval({22}), Interval({4444}), Interval({3}),
                                                 Interval({5})};
    std::vector<AbstractColumnSegment::ValuePair> pairs;
    for (const BulkSourceValue& value : values)
    {
        // The pairs point into the bytes held by values, which therefore has to stay alive and
        // unchanged until Convert is done.
        pairs.push_back({value.m_bytes.data(), static_cast<int64_t>(value.m_bytes.size())});
    }
    AbstractColumnSegment segment{};
    segment.m_kind = AbstractColumnSegment::PAIR;
    segment.m_rowCount = pairs.size();
    segment.m_pairs = pairs.data();
    // Five slots of 16 bytes filled with '#', and five lengths of -99, so that a row nobody wrote
    // can be told from a written one.
    std::vector<char> texts(16 * 5, '#');
    std::vector<int64_t> lengths(5, -99);
    FerrowTest::RecordingBulkListener listener(1);
    EXPECT_EQ("NumToStrConvFailed", FerrowTest::RaisedKey([&] {
                  converter->Convert(segment, texts.data(), 16, 16, lengths.data(), 8, listener);
              }));
    // 4444 is the third value, so the counter names the failing row counted from one.
    EXPECT_EQ(3u, listener.m_counter) << "on the failing row";
    EXPECT_EQ((std::vector<int64_t>{1, 2}), std::vector<int64_t>(lengths.begin(), lengths.begin() + 2));
    EXPECT_STREQ("22", &texts[16]);
    // Offset 48 is where the fourth slot starts, 3 * 16. The failing row's own slot and length are
    // not compared, so nothing is pinned about them.
    EXPECT_EQ(std::string(16 * 2, '#'), std::string(texts.begin() + 48, texts.end())) << "rows 4 and 5 untouched";
    EXPECT_EQ(-99, lengths[3]);
}

} // namespace
