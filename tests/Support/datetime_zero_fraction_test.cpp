// The driver-wide switches that keep a zero fraction in time and timestamp
// text. They are process-wide, so they are turned on in this program only.

#include "sql_to_c_cell_testing.h"

#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/DateTimeCToSqlFunctors.h"
#include "Support/TypedDataWrapper/Conversions/DateTimeSqlToCFunctors.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tavro::Support;
using namespace FerrowTest;

namespace {

// Checks that a zero fraction is written out in time and timestamp text while both switches are
// on, for results and for parameters. The fixture turns the switches on before each test and off
// after it, so the converters in a test run with them set. The number of zeros follows the
// precision, and missing room takes zeros away without a diagnostic for a result.
class ZeroFractionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConversionUtilities::s_keepZeroTimeFraction = true;
        ConversionUtilities::s_keepZeroTimestampFraction = true;
    }

    // The test framework calls this after a failed expectation too, so the shared switches do not
    // stay on.
    void TearDown() override
    {
        ConversionUtilities::s_keepZeroTimeFraction = false;
        ConversionUtilities::s_keepZeroTimestampFraction = false;
    }
};

std::function<void(CellMetadata&)> SqlPrecision(int16_t in_precision)
{
    return [in_precision](CellMetadata& io_meta) { io_meta.Sql().SetPrecision(in_precision); };
}

TEST_F(ZeroFractionTest, ResultsShowZeroDigits)
{
    const TDWTime time = DateTimeTypesConversion::MakeTime(12, 34, 56, 0);
    CellRunner<TDW_SQL_TYPE_TIME, TDW_C_CHAR> times(SqlPrecision(6));
    const CellOutcome full = times.Run(time, 32, 32);
    EXPECT_EQ("12:34:56.000000", full.Text());
    // 8 characters, the point and six zeros make 15.
    EXPECT_EQ(15, full.length);
    EXPECT_EQ("", full.outcome);
    // 12 bytes leave 11 characters beside the terminator, enough for two of the six zeros.
    const CellOutcome cut = times.Run(time, 12, 12);
    EXPECT_EQ("12:34:56.00", cut.Text());
    EXPECT_EQ("", cut.outcome) << "only zeros were dropped";
    // Nine characters would end in a bare point, so the point is dropped as well.
    EXPECT_EQ("12:34:56", times.Run(time, 10, 10).Text());
    EXPECT_EQ("12:34:56", (CellRunner<TDW_SQL_TYPE_TIME, TDW_C_CHAR>(SqlPrecision(0)).Run(time, 32, 32).Text()))
        << "no digits at precision 0";

    const TDWTimestamp stamp(DateTimeTypesConversion::MakeDate(2024, 1, 2), time);
    const CellOutcome stampText = CellRunner<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR>(SqlPrecision(3)).Run(stamp, 32, 32);
    EXPECT_EQ("2024-01-02 12:34:56.000", stampText.Text());
    EXPECT_EQ(23, stampText.length);
}

TEST_F(ZeroFractionTest, ParametersShowZeroDigits)
{
    // A time parameter takes its digit count from this length field, while the timestamp case
    // below uses SetPrecision.
    const auto timePrecision = [](uint64_t in_digits) {
        return [in_digits](CellMetadata& io_meta) { io_meta.C().SetLengthOrIntervalPrecision(in_digits); };
    };
    const SQL_TIME_STRUCT time{1, 2, 3};
    const CellOutcome full = RunCToSql<TDW_C_TYPE_TIME, TDW_SQL_VARCHAR>(time, 20, timePrecision(3));
    EXPECT_EQ("01:02:03.000", full.Text());
    EXPECT_EQ(12, full.length);
    // Ten characters hold the point and one zero. The length is that of the shortened text,
    // whereas a result reports the uncut one.
    const CellOutcome cut = RunCToSql<TDW_C_TYPE_TIME, TDW_SQL_VARCHAR>(time, 10, timePrecision(3));
    EXPECT_EQ("01:02:03.0", cut.Text());
    EXPECT_EQ(10, cut.length);
    // Without room for one digit the point goes too.
    const CellOutcome noDigit = RunCToSql<TDW_C_TYPE_TIME, TDW_SQL_VARCHAR>(time, 9, timePrecision(3));
    EXPECT_EQ("01:02:03", noDigit.Text());
    EXPECT_EQ(8, noDigit.length);
    // With digits asked for, the place of the point is required: 9 is accepted above, and 8 is
    // refused although the bare time has 8 characters.
    EXPECT_EQ("22003 invalid", (RunCToSql<TDW_C_TYPE_TIME, TDW_SQL_VARCHAR>(time, 8, timePrecision(3)).outcome));
    EXPECT_EQ("01:02:03.000000000",
              (RunCToSql<TDW_C_TYPE_TIME, TDW_SQL_VARCHAR>(time, 20, timePrecision(9)).Text()))
        << "nine digits are the most";

    const auto stampPrecision = [](CellMetadata& io_meta) { io_meta.C().SetPrecision(2); };
    const CellOutcome stamp =
        RunCToSql<TDW_C_TYPE_TIMESTAMP, TDW_SQL_VARCHAR>(SQL_TIMESTAMP_STRUCT{2024, 1, 2, 3, 4, 5, 0}, 30, stampPrecision);
    EXPECT_EQ("2024-01-02 03:04:05.00", stamp.Text());
    // 19 characters up to the seconds, the point and two zeros.
    EXPECT_EQ(22, stamp.length);
}

} // namespace
