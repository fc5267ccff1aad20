// Float and double text under an application locale whose decimal point is
// a comma: the text keeps its point and the fit rules are unchanged.

#include "approx_num_text_testing.h"

#include "CommaDecimalLocale.h"

#include <cfloat>
#include <random>

using namespace Tavro::Support;
using namespace FerrowTest;

namespace {

class ApproxNumTextUnderCommaLocale : public CommaDecimalLocaleTest
{
protected:
    PlatformForConversions m_platform;
};

TEST_F(ApproxNumTextUnderCommaLocale, TextKeepsThePoint)
{
    EXPECT_EQ("1234.5", Narrow(1234.5, 32, true).text);
    EXPECT_EQ("0.0001234568", Narrow(0.000123456789f, 32, true).text);
    EXPECT_EQ("1.5e+300", Narrow(1.5e300, 32, true).text);
    EXPECT_EQ("-3.402823e+038", Narrow(-FLT_MAX, 32, false).text);
    // Without a terminator all 10 characters go to text, and -3.40e+038 fills them exactly: the
    // mantissa gives up decimals while the exponent stays whole.
    EXPECT_EQ("-3.40e+038", Narrow(-FLT_MAX, 10, false).text);
    // Twelve bytes hold six UTF-16 units, one of them the terminator. The five left would end in a
    // bare point, so the text stops at 1234.
    EXPECT_EQ("1234", Wide(1234.5678, 12, true, ENC_UTF_16LE).text);
}

TEST_F(ApproxNumTextUnderCommaLocale, EveryCapacityObeysTheFitRules)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 100; ++i)
    {
        const double value = mantissa(random) * std::pow(10.0, exponent(random)) * ((i % 2) ? -1 : 1);
        const std::string full = Narrow(value, 64, false).text;
        SCOPED_TRACE(full);
        EXPECT_EQ(std::string::npos, full.find(','));
        // The capacity includes the terminator, so the room for text is capacity - 1. It runs from
        // -1, where not even the terminator fits, up to the full length.
        for (int64_t capacity = 0; capacity <= static_cast<int64_t>(full.size()) + 1; ++capacity)
        {
            ExpectFitRules(full, capacity - 1, value, Narrow(value, capacity, true));
        }
    }
}

} // namespace
