// The listener of one column of a bulk conversion: outcomes reported against
// the current row and column, and the warning and error rows recorded.

#include "warning_listener_testing.h"

#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/MultiRowsConversionListener.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::Posted;
using FerrowTest::RecordingWarningListener;

namespace {

// The bulk wrapper's diagnostic listener holds warnings back and records
// their rows itself.
class HoldingListener : public MultiRowsConversionListener
{
public:
    using MultiRowsConversionListener::MultiRowsConversionListener;
    using MultiRowsConversionListener::OnWarning;
};

// A set sorts the rows and keeps one of each, so an expected value does not depend on the order in
// which the rows were posted.
typedef std::set<uint64_t> Rows;

// Flattens a recorded call into one line, such as "warning 01004 StrRightTrunc row 1 column 5", so
// that a failed comparison prints readable text.
std::string Describe(const Posted& in_posted)
{
    return in_posted.m_kind + " " + in_posted.m_state + " " + in_posted.m_keyOrText + " row " +
           std::to_string(in_posted.m_row) + " column " + std::to_string(in_posted.m_column);
}

std::vector<std::string> Describe(const std::vector<Posted>& in_calls)
{
    std::vector<std::string> texts;
    for (const Posted& posted : in_calls)
    {
        texts.push_back(Describe(posted));
    }
    return texts;
}

class BulkListenerTest : public ::testing::Test
{
protected:
    // Declared before m_listener, which is bound to this variable by reference: a test moves to
    // another row by assigning here, without telling the listener.
    uint64_t m_row = 1;
    RecordingWarningListener m_warnings;
    // The first argument is a column index counted from zero, so index 4 is reported as column 5
    // throughout these tests.
    HoldingListener m_listener{4, m_row, m_warnings};
};

TEST_F(BulkListenerTest, OutcomesAreReportedAgainstTheirRowAndRecorded)
{
    m_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
    m_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
    m_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION_ERR());
    m_row = 2;
    m_listener.Post(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
    m_row = 7;
    m_listener.Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_TRUNCATION_ROUNDED_DOWN));
    m_row = 5; // rows out of order still come out in order
    m_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());

    EXPECT_EQ((std::vector<std::string>{
                  "warning 01004 StrRightTrunc row 1 column 5",
                  "warning 01004 StrRightTrunc row 1 column 5",
                  "error 22001 StrRightTruncErr row 1 column 5",
                  "error 22008 DatetimeFieldOverflow row 2 column 5",
                  "warning 01S07 FractionalTrunc row 7 column 5",
                  "warning 01004 StrRightTrunc row 5 column 5",
              }),
              Describe(m_warnings.m_calls));
    // The sets are filled by the same Post that forwards the outcome. Row 1 was posted three
    // times, twice as a warning and once as an error, so it stands once in each set.
    EXPECT_EQ((Rows{1, 5, 7}), m_listener.GetWarningRows()) << "a row warned twice is recorded once";
    EXPECT_EQ((Rows{1, 2}), m_listener.GetErrorRows()) << "row 1 is in both sets";
}

TEST_F(BulkListenerTest, HeldWarningsRecordTheRowWithoutAReport)
{
    m_row = 3;
    // Calls the hook directly instead of going through Post, so the row goes into the set while
    // nothing reaches m_warnings.
    m_listener.OnWarning();
    m_listener.OnWarning();
    EXPECT_EQ(Rows{3}, m_listener.GetWarningRows());
    EXPECT_TRUE(m_listener.GetErrorRows().empty());
    EXPECT_TRUE(m_warnings.m_calls.empty());
}

TEST_F(BulkListenerTest, ResetForgetsTheRowsAndKeepsTheRest)
{
    m_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
    m_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION_ERR());
    m_listener.Reset();
    EXPECT_TRUE(m_listener.GetWarningRows().empty());
    EXPECT_TRUE(m_listener.GetErrorRows().empty());

    // A post after the reset shows what survives it: the column is still 5 and the row is still
    // read from m_row, now 9.
    m_row = 9;
    m_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION_ERR());
    EXPECT_EQ(Rows{9}, m_listener.GetErrorRows());
    EXPECT_EQ(5, m_warnings.m_calls.back().m_column);
    EXPECT_EQ(&m_row, &m_listener.GetRowNumberSource());
}

TEST_F(BulkListenerTest, ColumnsCountFromOneAndWrapAtSixteenBits)
{
    const struct
    {
        // The number is the index plus one, kept in 16 bits: 65534 gives 65535, and 65535 gives
        // 65536, which wraps to 0.
        uint16_t index;
        uint16_t number;
    } cases[] = {{0, 1}, {1, 2}, {65534, 65535}, {65535, 0}};
    for (const auto& c : cases)
    {
        // A new recorder for each case, so that m_calls[0] belongs to the listener under test.
        RecordingWarningListener warnings;
        MultiRowsConversionListener listener(c.index, m_row, warnings);
        EXPECT_EQ(c.number, listener.GetColumnNumber());
        listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
        ASSERT_EQ(1u, warnings.m_calls.size());
        EXPECT_EQ(c.number, warnings.m_calls[0].m_column) << c.index;
    }
}

TEST_F(BulkListenerTest, RegisteringACounterCopiesItsValue)
{
    uint64_t other = 42;
    // Registering writes 42 into m_row and leaves the listener bound to m_row. That is why the
    // address compared below is still that of m_row, and why setting other to 50 afterwards
    // changes nothing.
    m_listener.RegisterRowNumberSource(other);
    EXPECT_EQ(42u, m_row) << "the listener's own counter takes the value";
    EXPECT_EQ(&m_row, &m_listener.GetRowNumberSource());

    other = 50;
    m_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
    EXPECT_EQ(Rows{42}, m_listener.GetWarningRows()) << "later changes of the other counter are not seen";

    ++m_listener.GetRowNumberSource(); // the bulk converter's step to the next row
    m_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
    EXPECT_EQ((Rows{42, 43}), m_listener.GetWarningRows());
}

} // namespace
