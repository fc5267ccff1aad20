// The bulk converter template around a trivial functor: both segment
// layouts with column- and row-wise buffers, NULL rows, the length rules,
// the row counter, a null value buffer, and the kinds it refuses.
#include "bulk_testing.h"

#include "ExceptionTesting.h"
#include "sql_to_c_testing.h"

#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::BulkPost;
using FerrowTest::ParametersOf;
using FerrowTest::RaisedKey;
using FerrowTest::RecordingBulkListener;

namespace {

// The functor echoes this value as the length too, so a posting row still gets its value and an
// entry of 1000.
constexpr int64_t POSTING_VALUE = 1000;
constexpr int64_t RAISING_VALUE = 666;

// Writes the source's 8 bytes into the target without testing it, and
// reports the value itself as the length; 1000 posts an out-of-range and
// 666 raises. Counts its calls.
class EchoFunctor
{
public:
    // The functor keeps only the pointer, so the counter has to outlive the converter built from
    // it. That lets a test read the count from outside the converter.
    explicit EchoFunctor(int* io_calls) : m_calls(io_calls) {}

    void operator()(const void* in_source, int64_t, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        // Counted before anything can raise, so a call that ends in an exception is included.
        ++*m_calls;
        int64_t value = 0;
        std::memcpy(&value, in_source, sizeof(value));
        if (RAISING_VALUE == value)
        {
            throw std::runtime_error("raised by the functor");
        }
        // The copy has no null test on purpose of the tests: a run without a value buffer works
        // only if the converter supplies a target of its own.
        std::memcpy(in_target, &value, sizeof(value));
        io_length = value;
        if (POSTING_VALUE == value)
        {
            in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID));
        }
    }

private:
    int* m_calls;
};

// With false as the second argument the template refuses custom kinds; RawLengthConverter below
// passes true and overrides ConvertCustom.
typedef SqlToCBulkConverter<EchoFunctor, false> EchoConverter;

// One test parameter: m_pairs picks how the source segment is laid out, m_rowWise how the C
// buffers are. The two are independent, which gives four combinations.
struct Layout
{
    const char* m_name;
    bool m_pairs;
    bool m_rowWise;
};

// Lets gtest print the layout's name for the parameter instead of its raw bytes.
std::ostream& operator<<(std::ostream& io_stream, const Layout& in_layout)
{
    return io_stream << in_layout.m_name;
}

// Bytes per value slot, twice the 8 the functor writes.
constexpr int64_t SLOT = 16;
// Fill byte of the output area. The small values used here never produce it, so a byte that still
// holds it was not written.
constexpr unsigned char UNTOUCHED = 0xEE;

// Values and buffers of one segment in a layout: values of rows at 8-byte
// strides (strided) or as pairs; C buffers of 16 bytes per row, column-wise
// with a separate length array or row-wise with the entry after the slot.
class BulkConverterTest : public ::testing::TestWithParam<Layout>
{
protected:
    // Loads the rows and resets the output area. in_nulls may be shorter than in_values; rows
    // beyond its end are not NULL. Every call invalidates segments and buffer pointers obtained
    // earlier, because the vectors are refilled.
    void SetRows(const std::vector<int64_t>& in_values, const std::vector<bool>& in_nulls = {})
    {
        m_values = in_values;
        m_lengths.assign(in_values.size(), sizeof(int64_t));
        m_pairs.clear();
        for (size_t row = 0; row < in_values.size(); ++row)
        {
            if (row < in_nulls.size() && in_nulls[row])
            {
                m_lengths[row] = AbstractColumnSegment::NULL_LENGTH;
            }
        }
        // The pairs hold addresses into m_values and the lengths as they stand now, so this runs
        // only after the values are in place and the NULL lengths are set.
        for (size_t row = 0; row < in_values.size(); ++row)
        {
            m_pairs.push_back({&m_values[row], m_lengths[row]});
        }
        // Four words, 32 bytes, per row cover the 24 that either layout needs: 16 for the slot and
        // 8 for the entry. The extra word keeps the area from being empty when there are no rows.
        // Using int64_t words also aligns the entries.
        m_arena.assign(in_values.size() * 4 + 1, 0);
        std::memset(m_arena.data(), UNTOUCHED, m_arena.size() * sizeof(int64_t));
    }

    // Describes the current rows in the parameter's source layout. The segment owns nothing; it
    // points into the fixture's vectors and is good until the next SetRows.
    AbstractColumnSegment Segment() const
    {
        AbstractColumnSegment segment{};
        segment.m_rowCount = m_values.size();
        if (GetParam().m_pairs)
        {
            segment.m_kind = AbstractColumnSegment::PAIR;
            segment.m_pairs = m_pairs.data();
        }
        else
        {
            segment.m_kind = AbstractColumnSegment::STRIDED;
            // Both strides are in bytes, and the NULL rows are known only by their entry in
            // m_lengths.
            segment.m_strided = {m_values.data(), sizeof(int64_t), m_lengths.data(), sizeof(int64_t)};
        }
        return segment;
    }

    // Row-wise rows are 24 bytes: the slot, then the entry.
    int64_t ValueStride() const { return GetParam().m_rowWise ? SLOT + 8 : SLOT; }
    int64_t LengthStride() const { return GetParam().m_rowWise ? SLOT + 8 : 8; }
    unsigned char* Values() { return reinterpret_cast<unsigned char*>(m_arena.data()); }
    // First length entry. With three rows it is at byte 16 row-wise, right after the first slot,
    // and at byte 48 column-wise, after all three slots.
    int64_t* Lengths()
    {
        unsigned char* base = Values();
        return reinterpret_cast<int64_t*>(GetParam().m_rowWise ? base + SLOT
                                                               : base + SLOT * static_cast<int64_t>(m_values.size()));
    }
    // Steps in bytes from the first entry. For the second of three rows that is byte 16 + 24 = 40
    // row-wise and 48 + 8 = 56 column-wise.
    int64_t LengthOf(size_t in_row) { return *reinterpret_cast<int64_t*>(
        reinterpret_cast<unsigned char*>(Lengths()) + static_cast<int64_t>(in_row) * LengthStride()); }
    int64_t ValueOf(size_t in_row)
    {
        int64_t value = 0;
        std::memcpy(&value, Values() + static_cast<int64_t>(in_row) * ValueStride(), sizeof(value));
        return value;
    }

    // The value buffer is a parameter so that a test can pass null while the lengths still go to
    // the arena.
    uint64_t Convert(EchoConverter& in_converter, void* in_values, RecordingBulkListener& io_listener)
    {
        return in_converter.Convert(Segment(), in_values, SLOT, ValueStride(), Lengths(), LengthStride(),
                                    io_listener);
    }

    std::vector<int64_t> Entries()
    {
        std::vector<int64_t> entries;
        for (size_t row = 0; row < m_values.size(); ++row)
        {
            entries.push_back(LengthOf(row));
        }
        return entries;
    }

    std::vector<int64_t> m_values;
    std::vector<int64_t> m_lengths;
    std::vector<AbstractColumnSegment::ValuePair> m_pairs;
    std::vector<int64_t> m_arena;
    // gtest builds a new fixture for each test, so the count starts at zero every time.
    int m_calls = 0;
};

TEST_P(BulkConverterTest, ANullRowIsMarkedWithoutACallAndItsBufferStaysUntouched)
{
    SetRows({5, 0, 7}, {false, true, false});
    EchoConverter converter(&m_calls);
    RecordingBulkListener listener(11);
    EXPECT_EQ(3u, Convert(converter, Values(), listener));
    EXPECT_EQ((std::vector<int64_t>{5, -1, 7}), Entries());
    EXPECT_EQ(5, ValueOf(0));
    EXPECT_EQ(7, ValueOf(2));
    // The NULL row's slot starts at byte 16 column-wise and 24 row-wise; all 16 bytes of it are
    // checked.
    const unsigned char* middle = Values() + ValueStride();
    for (int64_t byte = 0; byte < SLOT; ++byte)
    {
        ASSERT_EQ(UNTOUCHED, middle[byte]) << "byte " << byte << " of the NULL row";
    }
    // The listener started at 11, and 11 + 3 = 14.
    EXPECT_EQ(14u, listener.m_counter) << "three rows counted, the NULL one too";
    EXPECT_EQ(2, m_calls);
    EXPECT_TRUE(converter.UsesODBCConventionsForOutputLengths());
}

TEST_P(BulkConverterTest, NegativeLengthsBecomeNoTotalAndPostsGoToTheirRow)
{
    SetRows({-1, -7, 0, POSTING_VALUE});
    EchoConverter converter(&m_calls);
    RecordingBulkListener listener(1);
    EXPECT_EQ(4u, Convert(converter, Values(), listener));
    // The functor reports -1 and -7 as lengths and both come out as -4, ODBC's SQL_NO_TOTAL. A -1
    // passed through would read as SQL_NULL_DATA and turn a converted row into a NULL one. Zero
    // and positive lengths are kept.
    EXPECT_EQ((std::vector<int64_t>{-4, -4, 0, POSTING_VALUE}), Entries());
    ASSERT_EQ(1u, listener.m_posts.size());
    // Counting started at 1, so the posting value in the last place belongs to row 4.
    EXPECT_EQ(4u, listener.m_posts[0].m_row);
    EXPECT_EQ("NumericValOutOfRange", listener.m_posts[0].m_key);
}

TEST_P(BulkConverterTest, WithoutValueBufferTheLengthsAndPostsAreThoseOfABuffer)
{
    SetRows({3, 0, POSTING_VALUE, -2}, {false, true, false, false});
    EchoConverter withBuffer(&m_calls);
    RecordingBulkListener bufferListener(1);
    Convert(withBuffer, Values(), bufferListener);
    // Copied out before the second run; the entries are 3, -1, 1000 and -4.
    const std::vector<int64_t> expected = Entries();

    // Refills the arena with the marker, so entries left by the first run cannot satisfy the
    // comparison.
    SetRows({3, 0, POSTING_VALUE, -2}, {false, true, false, false});
    EchoConverter withoutBuffer(&m_calls);
    RecordingBulkListener listener(1);
    // The functor writes without testing its target: scratch takes it.
    EXPECT_EQ(4u, Convert(withoutBuffer, nullptr, listener));
    EXPECT_EQ(expected, Entries());
    EXPECT_EQ(bufferListener.m_posts, listener.m_posts);
    EXPECT_EQ(5u, listener.m_counter);
    // A written value would have put part of the 3 from the first row here.
    EXPECT_EQ(UNTOUCHED, Values()[0]) << "nothing reaches the bound area";
}

TEST_P(BulkConverterTest, AFunctorsExceptionLeavesTheRowsBeforeItAndTheCounterOnItsRow)
{
    SetRows({1, RAISING_VALUE, 3});
    EchoConverter converter(&m_calls);
    RecordingBulkListener listener(1);
    EXPECT_THROW(Convert(converter, Values(), listener), std::runtime_error);
    EXPECT_EQ(1, ValueOf(0));
    EXPECT_EQ(1, LengthOf(0));
    // The counter moved once, after the first row, and stays at 2, so it names the row that
    // raised.
    EXPECT_EQ(2u, listener.m_counter);
    // The third slot starts at byte 32 column-wise and 48 row-wise.
    EXPECT_EQ(UNTOUCHED, Values()[2 * ValueStride()]) << "the row after it is not reached";
}

TEST_P(BulkConverterTest, AnEmptySegmentWritesNothing)
{
    SetRows({});
    EchoConverter converter(&m_calls);
    RecordingBulkListener listener(9);
    // Replaces the one-word arena SetRows leaves for no rows. Values would go to its start and
    // lengths to word 4, so the comparison of all eight words catches a write to either.
    m_arena.assign(8, -99);
    EXPECT_EQ(0u, converter.Convert(Segment(), m_arena.data(), SLOT, SLOT, m_arena.data() + 4, 8, listener));
    EXPECT_EQ(9u, listener.m_counter);
    EXPECT_EQ(std::vector<int64_t>(8, -99), m_arena);
}

// The name generator's result becomes part of the test name, so layout names may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, BulkConverterTest,
                         ::testing::Values(Layout{"PairsColumnWise", true, false}, Layout{"PairsRowWise", true, true},
                                           Layout{"StridedColumnWise", false, false},
                                           Layout{"StridedRowWise", false, true}),
                         [](const ::testing::TestParamInfo<Layout>& in_info) { return in_info.param.m_name; });

// A stride of zero never advances, so all four rows read the same value and length and write the
// same slot and entry. The functor still runs once per row and the counter goes from 1 to 5.
TEST(BulkConverterStridesTest, StridesOfZeroRepeatOneValueIntoOneSlot)
{
    int calls = 0;
    EchoConverter converter(&calls);
    const int64_t value = 42;
    const int64_t length = 8;
    AbstractColumnSegment segment{};
    segment.m_kind = AbstractColumnSegment::STRIDED;
    segment.m_rowCount = 4;
    segment.m_strided = {&value, 0, &length, 0};
    int64_t slot = 0;
    int64_t entries[2] = {0, -99};
    RecordingBulkListener listener(1);
    EXPECT_EQ(4u, converter.Convert(segment, &slot, 8, 0, entries, 0, listener));
    EXPECT_EQ(4, calls);
    EXPECT_EQ(42, slot);
    EXPECT_EQ(42, entries[0]);
    EXPECT_EQ(-99, entries[1]) << "one entry, written four times";
    EXPECT_EQ(5u, listener.m_counter);
}

TEST(BulkConverterKindsTest, InvalidKindsRaiseAndWriteNothing)
{
    int calls = 0;
    EchoConverter converter(&calls);
    const int64_t value = 1;
    // The pair is valid and holds 1, so a converter that treated a bad kind as pairs would
    // overwrite the -99 markers below.
    AbstractColumnSegment::ValuePair pair{&value, 8};
    for (const uint32_t kind : {0u, 3u, 32767u})
    {
        SCOPED_TRACE(kind);
        AbstractColumnSegment segment{};
        segment.m_kind = kind;
        segment.m_rowCount = 1;
        segment.m_pairs = &pair;
        int64_t slot = -99;
        int64_t entry = -99;
        RecordingBulkListener listener(1);
        // A try block rather than EXPECT_THROW, because the message key and parameters of the
        // exception are checked too.
        try
        {
            converter.Convert(segment, &slot, 8, 8, &entry, 8, listener);
            ADD_FAILURE() << "no exception";
        }
        catch (const InvalidArgumentException& in_error)
        {
            EXPECT_EQ("InvalidArgument", in_error.GetMessageKeyOrText().GetAsUTF8());
            // Zero from find means the parameters begin with this text; what follows it is left
            // open.
            EXPECT_EQ(0u, ParametersOf(in_error).find("SqlToCBulkConverter|")) << ParametersOf(in_error);
        }
        EXPECT_EQ(-99, slot);
        EXPECT_EQ(-99, entry);
        EXPECT_EQ(1u, listener.m_counter);
    }
    EXPECT_EQ(0, calls);
}

// A custom kind is a valid kind that this instantiation cannot handle, so it raises
// InvalidOperation, unlike the InvalidArgument for unknown kinds above.
TEST(BulkConverterKindsTest, CustomKindsAreRefusedByTheTemplate)
{
    int calls = 0;
    EchoConverter converter(&calls);
    AbstractColumnSegment segment{};
    segment.m_kind = AbstractColumnSegment::FIRST_CUSTOM_KIND;
    segment.m_rowCount = 1;
    int64_t entry = -99;
    RecordingBulkListener listener(1);
    try
    {
        converter.Convert(segment, nullptr, 8, 8, &entry, 8, listener);
        ADD_FAILURE() << "no exception";
    }
    catch (const InvalidOperationException& in_error)
    {
        EXPECT_EQ("InvalidOperation", in_error.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(0u, ParametersOf(in_error).find("SqlToCBulkConverter::ConvertCustom|SqlToCBulkConverter|"))
            << ParametersOf(in_error);
    }
    EXPECT_EQ(-99, entry);
    EXPECT_EQ(0, calls);
}

// Converts a custom segment by writing the raw lengths it is handed.
class RawLengthConverter : public SqlToCBulkConverter<EchoFunctor, true>
{
public:
    explicit RawLengthConverter(int* io_calls) : SqlToCBulkConverter<EchoFunctor, true>(io_calls) {}

    // Takes m_custom as an array of at least m_rowCount lengths and never calls the functor. The
    // entries are stored untranslated; the caller, Convert, brings them into ODBC's conventions
    // afterwards.
    uint64_t ConvertCustom(const AbstractColumnSegment& in_segment, void*, int64_t, int64_t, int64_t* io_lengths,
                           int64_t in_lengthStride, IBulkConversionListener& in_listener) override
    {
        const int64_t* raw = static_cast<const int64_t*>(in_segment.m_custom);
        for (uint64_t row = 0; row < in_segment.m_rowCount; ++row)
        {
            *reinterpret_cast<int64_t*>(reinterpret_cast<unsigned char*>(io_lengths) +
                                        static_cast<int64_t>(row) * in_lengthStride) = raw[row];
            // An override has to advance the row counter itself, once per row.
            ++in_listener.GetRowNumberSource();
        }
        return in_segment.m_rowCount;
    }
};

// Traces each raw length to its entry: NULL_LENGTH becomes -1, the lengths 1 and 4 above it become
// 0, the one 5 above it becomes -4, -9 becomes 9, and 12 and 0 stay as they are.
TEST(BulkConverterKindsTest, ACustomConvertersRawLengthsAreReadInODBCsConventions)
{
    const int64_t raw[] = {AbstractColumnSegment::NULL_LENGTH,
                           AbstractColumnSegment::NULL_LENGTH + 1,
                           AbstractColumnSegment::NULL_LENGTH + 4,
                           AbstractColumnSegment::NULL_LENGTH + 5,
                           -9,
                           12,
                           0};
    constexpr size_t ROWS = sizeof(raw) / sizeof(raw[0]);
    int calls = 0;
    RawLengthConverter converter(&calls);
    AbstractColumnSegment segment{};
    // Not the first custom kind, to show that higher ones reach ConvertCustom as well.
    segment.m_kind = AbstractColumnSegment::FIRST_CUSTOM_KIND + 7;
    segment.m_rowCount = ROWS;
    segment.m_custom = raw;
    // Row-wise entries: every other word.
    int64_t entries[2 * ROWS] = {};
    RecordingBulkListener listener(1);
    // The length stride of 16 bytes is two words, so row n's entry is word 2 * n, counting from
    // zero.
    EXPECT_EQ(ROWS, converter.Convert(segment, nullptr, 8, 16, entries, 16, listener));
    const std::vector<int64_t> expected = {-1, 0, 0, -4, 9, 12, 0};
    for (size_t row = 0; row < ROWS; ++row)
    {
        EXPECT_EQ(expected[row], entries[2 * row]) << "row " << row + 1;
        // The words between the entries keep their zero, so both the override's writes and the
        // translation after it followed the stride.
        EXPECT_EQ(0, entries[2 * row + 1]);
    }
    EXPECT_EQ(ROWS + 1, listener.m_counter);
}

} // namespace
