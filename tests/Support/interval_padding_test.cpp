// The process-wide switch that pads the leading field of interval text with
// zeros up to its leading precision, in both directions. The switch is
// process-wide, so these tests run in a program of their own.

#include "conversion_testing.h"
#include "numeric_conversion_testing.h"

#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/IntervalCToSqlFunctors.h"
#include "Support/TypedDataWrapper/Conversions/IntervalToOtherTypesConversion.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tavro::Support;
using FerrowTest::OutcomeListener;

namespace {

// GoogleTest builds a new fixture for each test, so the switch is on only between the constructor
// and the destructor of the running test.
class IntervalPaddingTest : public ::testing::Test
{
protected:
    IntervalPaddingTest() { ConversionUtilities::s_padIntervalLeadingField = true; }
    ~IntervalPaddingTest() override { ConversionUtilities::s_padIntervalLeadingField = false; }

    // Formats 3 04:05:06.789 as a fetch with SQL leading precision 2. in_buffer is the room in
    // bytes; ConvertToChar replaces it with the length of the text, which is then compared with
    // the terminated string.
    static std::string Fetch(bool in_negative, int64_t in_buffer)
    {
        IntervalFields value;
        value[IntervalUnit::DAY] = 3;
        value[IntervalUnit::HOUR] = 4;
        value[IntervalUnit::MINUTE] = 5;
        value[IntervalUnit::SECOND] = 6;
        value.fraction = 789;
        value.isNegative = in_negative;
        char target[32] = {};
        int64_t length = in_buffer;
        OutcomeListener listener;
        IntervalToOtherTypesConversion::ConvertToChar(GetIntervalKind(TDW_SQL_INTERVAL_DAY_TO_SECOND), value, 2, 3,
                                                      target, length, listener);
        EXPECT_TRUE(listener.m_posted.empty());
        EXPECT_EQ(static_cast<int64_t>(std::string(target).size()), length);
        return target;
    }

    static std::string Bind(uint64_t in_leadingPrecision)
    {
        IntervalParameterState state;
        state.m_cLeadingPrecision = in_leadingPrecision;
        // For text columns this member carries the column's length, and 100 is wide enough not to
        // limit the text.
        state.m_sqlLeadingPrecision = 100;
        CToSqlFunctor<TDW_C_INTERVAL_DAY, TDW_SQL_VARCHAR> functor(state);
        SQL_INTERVAL_STRUCT value = {};
        value.interval_sign = 1;
        value.intval.day_second.day = 5;
        char target[32];
        int64_t length = 32;
        OutcomeListener listener;
        InvokeConversionFunctor(functor, &value, sizeof(value), target, length, listener);
        EXPECT_TRUE(listener.m_posted.empty());
        // No terminator is written for a parameter and target starts uninitialized, so the string
        // is cut by the returned length.
        return std::string(target, static_cast<size_t>(length));
    }
};

TEST_F(IntervalPaddingTest, ResultTextPadsToTheSqlLeadingPrecision)
{
    // The two texts have 15 and 16 characters, so 17 bytes hold the longer one and its terminator.
    EXPECT_EQ("03 04:05:06.789", Fetch(false, 17));
    EXPECT_EQ("-03 04:05:06.789", Fetch(true, 17));
}

TEST_F(IntervalPaddingTest, ParameterTextPadsToAtMostNineDigits)
{
    EXPECT_EQ("-0005", Bind(4));
    // A leading precision of 65535 counts as nine: a sign, eight zeros and the 5.
    EXPECT_EQ("-000000005", Bind(65535));
}

} // namespace
