// The number converter under an application locale whose decimal point is a
// comma: nothing it reads or writes may change.
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"

#include "CommaDecimalLocale.h"
#include "number_testing.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>

using namespace Tavro::Support;
using NC = NumberConverter;

namespace
{

// Runs reading and writing through NumberConverter while the fixture's base class keeps a
// comma-decimal locale active. The reading test switches s_UseStdlibStrtod so that both
// floating-point readers see the same texts. That flag is static and would leak into later tests,
// so TearDown clears it before handing over to the base class, even when an assertion has failed.
class NumbersUnderCommaLocale : public CommaDecimalLocaleTest
{
protected:
    void TearDown() override
    {
        ConversionUtilities::s_UseStdlibStrtod = false;
        CommaDecimalLocaleTest::TearDown();
    }
};

double ToDouble(const std::string& in_text, bool in_strict)
{
    return NC::ConvertStringToFloatingPoint<double>(in_text.data(), in_text.size(), in_strict);
}

TEST_F(NumbersUnderCommaLocale, ReadingUsesThePoint)
{
    for (bool useStrtod : {false, true})
    {
        SCOPED_TRACE(useStrtod ? "tavro_strtod" : "atod");
        ConversionUtilities::s_UseStdlibStrtod = useStrtod;
        EXPECT_EQ(ToDouble("1.5", true), 1.5);
        EXPECT_EQ(ToDouble("-2.25e-3", true), -2.25e-3);
        EXPECT_EQ(ToDouble("0.1", true), 0.1);
        // The text lies just below the midpoint between the largest subnormal double (about
        // 2.2250738585072009e-308) and the smallest normal one (about 2.2250738585072014e-308), so
        // correct rounding goes down to the subnormal.
        EXPECT_EQ(ToDouble("2.2250738585072011e-308", true), 2.2250738585072009e-308);
        EXPECT_EQ(NC::ConvertStringToFloatingPoint<float>("3.5", 3, true), 3.5f);
        EXPECT_EQ(NC::ConvertWStringToDouble(L"12.75", true), 12.75);
        // The comma is no decimal point here.
        EXPECT_TRUE(NumberTesting::Raises([] { ToDouble("1,5", true); }, "StrToNumConvFailed", "1,5"));
        // Lenient floating-point reading drops the whole text and gives 0.0, not the leading 1;
        // the lenient integer reader does keep its prefix.
        EXPECT_EQ(ToDouble("1,5", false), 0.0);
    }
}

TEST_F(NumbersUnderCommaLocale, WritingUsesThePoint)
{
    EXPECT_EQ(NC::ConvertDouble64ToString(0.5), "0.5");
    EXPECT_EQ(NC::ConvertDouble64ToString(-1234.5678), "-1234.5678");
    EXPECT_EQ(NC::ConvertDouble64ToString(1.5e20), "1.5e+020");
    EXPECT_EQ(NC::ConvertDouble32ToString(3.25f), "3.25");
    EXPECT_EQ(NC::ConvertToWString<double>(2.5).GetAsUTF8(), "2.5");

    // And every written text reads back.
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> exponent(-20, 20);
    for (int i = 0; i < 20000; ++i)
    {
        const double value = std::pow(10.0, exponent(random)) * ((random() & 1) ? 1 : -1);
        const std::string text = NC::ConvertDouble64ToString(value);
        ASSERT_EQ(text.find(','), std::string::npos) << text;
        const double back = ToDouble(text, true);
        // The written text may lose the last digits, so equality would be too strict. The relative
        // part governs large values; below a magnitude of 0.1 the absolute 1e-15 is the larger
        // part.
        ASSERT_NEAR(back, value, std::fabs(value) * 1e-14 + 1e-15) << text;
    }
}

TEST_F(NumbersUnderCommaLocale, IntegersAreUnaffected)
{
    EXPECT_EQ(NC::ConvertInt64ToString(-1234567), "-1234567");
    EXPECT_EQ(NC::ConvertStringToInt32("1234567", true), 1234567);
    // Were the point taken as a digit-group separator, this would give 1234; the reader stops at
    // it and keeps 1.
    EXPECT_EQ(NC::ConvertStringToInt32("1.234", false), 1);
}

} // namespace
