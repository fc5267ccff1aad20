// The two process-wide switches of exact decimal text: a leading zero
// before the point, and zeros of a scaled zero kept. Tests change them, so
// this program runs apart from the other conversion tests; each test
// restores the defaults.

#include "numeric_conversion_testing.h"

#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/NumericTypesConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::Outcome;
using FerrowTest::OutcomeListener;
using FerrowTest::OutOfRange;
using FerrowTest::TextCut;

namespace {

// Drives ConvertExactNumericToChar through a table of switch settings, values and capacities. Set
// writes the two static switches before each row, and a listener collects the posted outcomes to
// compare with the expected ones. The destructor puts the defaults back even after a failed
// assertion, so no setting reaches the next test.
class NumericTextSwitchesTest : public ::testing::Test
{
protected:
    ~NumericTextSwitchesTest() override
    {
        ConversionUtilities::s_keepNumstringLeadingZero = true;
        ConversionUtilities::s_numstringTruncateZero = false;
    }

    void Set(bool in_leadingZero, bool in_truncateZero)
    {
        ConversionUtilities::s_keepNumstringLeadingZero = in_leadingZero;
        ConversionUtilities::s_numstringTruncateZero = in_truncateZero;
    }
};

struct SwitchCase
{
    bool leadingZero;
    bool truncateZero;
    const char* value;
    // Counts the terminator when one is asked for: ".00" with terminate needs 4.
    int64_t capacity;
    bool terminate;
    // Empty means that only the posted outcomes of the row are checked.
    std::string text;
    std::vector<Outcome> posted;
};

TEST_F(NumericTextSwitchesTest, EachCombinationOfTheSwitches)
{
    // A cut never leaves a bare point at the end: "0.00" into 2 gives "0", not "0.", and ".00"
    // into 1 gives "0". When not even one digit fits beside the terminator, the outcome is out of
    // range and not a text cut.
    const SwitchCase cases[] = {
        {false, true, "0.05", 10, false, ".05", {}},
        {true, true, "0.05", 10, false, "0.05", {}},
        {true, true, "-0.05", 10, true, "-0.05", {}},
        {true, true, "-0.05", 4, false, "-0.0", {TextCut()}},
        {false, true, "0.00", 10, false, "0", {}},
        {false, false, "0.00", 10, false, ".00", {}},
        {true, false, "0.00", 10, false, "0.00", {}},
        {true, false, "0.00", 3, false, "0.0", {TextCut()}},
        {true, false, "0.00", 2, false, "0", {TextCut()}},
        {false, false, "0.00", 2, false, ".0", {TextCut()}},
        {false, false, "0.00", 1, false, "0", {TextCut()}},
        {false, false, "0.00", 4, true, ".00", {}},
        {true, false, "0.00", 1, true, "", {OutOfRange(CONV_OVERFLOW_INVALID)}},
        // A zero without a fraction to show is "0", never empty.
        {false, false, "0", 10, false, "0", {}},
        {false, false, "0e3", 10, true, "0", {}},
        {true, false, "5", 10, false, "5", {}},
    };
    for (const SwitchCase& c : cases)
    {
        Set(c.leadingZero, c.truncateZero);
        const std::string source(c.value);
        const TDWExactNumericType value(source.data(), source.size(), true);
        // The extra '#' gives the last check a byte to look at when the text fills the whole
        // capacity; it must survive if no terminator was asked for.
        std::string buffer(static_cast<size_t>(c.capacity) + 1, '#');
        // Goes in as the capacity and comes back as the length of the text, without the
        // terminator.
        int64_t length = c.capacity;
        OutcomeListener listener;
        NumericTypesConversion::ConvertExactNumericToChar(&value, 0, &buffer[0], length, listener, c.terminate);
        SCOPED_TRACE(std::string(c.value) + " into " + std::to_string(c.capacity) + ", leading zero " +
                     std::to_string(c.leadingZero) + ", truncate zero " + std::to_string(c.truncateZero));
        EXPECT_EQ(c.posted, listener.m_posted);
        if (c.text.empty())
        {
            continue;
        }
        EXPECT_EQ(static_cast<int64_t>(c.text.size()), length);
        EXPECT_EQ(c.text, buffer.substr(0, c.text.size()));
        EXPECT_EQ(c.terminate ? '\0' : '#', buffer[c.text.size()]);
    }
}

} // namespace
