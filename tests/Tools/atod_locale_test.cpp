// The decimal readers and writer under an application locale whose decimal
// point is a comma: results must not change.
#include "Tools/atod.h"

#include "CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include <locale.h>

namespace
{

using CommaDecimalLocale = CommaDecimalLocaleTest;

TEST_F(CommaDecimalLocale, ReadersUseThePoint)
{
    uint32_t length = 3;
    EXPECT_EQ(atod("1.5", &length), 1.5);
    EXPECT_EQ(length, 3u);
    length = 3;
    EXPECT_EQ(atod("1,5", &length), 1.0);
    EXPECT_EQ(length, 1u);

    // Both the exact path and the correctly rounded one.
    for (const char* text : {"2.25", "0.1", "12345678901234567.5e-3", "1.7976931348623157e308", "4.9e-324"})
    {
        SCOPED_TRACE(text);
        char* end = nullptr;
        const double value = tavro_strtod(text, &end);
        EXPECT_EQ(end, text + std::strlen(text));
        locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
        EXPECT_EQ(value, strtod_l(text, nullptr, c));
        freelocale(c);
        length = static_cast<uint32_t>(std::strlen(text));
        EXPECT_EQ(atod(text, &length), value);
        EXPECT_EQ(length, std::strlen(text));
    }
    char* end = nullptr;
    EXPECT_EQ(tavro_strtod("2,25", &end), 2.0);
}

TEST_F(CommaDecimalLocale, WriterUsesThePoint)
{
    char buffer[32];
    modp_dtoa3(buffer, 7, 123.456789);
    EXPECT_STREQ(buffer, "123.4568");
    modp_dtoa3(buffer, 7, 1.5e20); // the %g form
    EXPECT_STREQ(buffer, "1.5e+20");
    modp_dtoa3(buffer, 7, -1.25e-10);
    EXPECT_STREQ(buffer, "-1.25e-10");

    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> exponent(-30, 30);
    for (int i = 0; i < 10000; ++i)
    {
        const double value = std::pow(10.0, exponent(rng)) * (rng() % 2 ? 1 : -1);
        modp_dtoa3(buffer, 15, value);
        ASSERT_EQ(std::strchr(buffer, ','), nullptr) << buffer;
        // And it reads back with the locale-free reader: fixed notation
        // keeps 15 digits after the point at most, the %g form 15
        // significant digits.
        uint32_t length = static_cast<uint32_t>(std::strlen(buffer));
        const double back = atod(buffer, &length);
        ASSERT_EQ(length, std::strlen(buffer)) << buffer;
        ASSERT_NEAR(back, value, std::max(std::fabs(value) * 1e-14, 1e-15)) << buffer;
    }
}

} // namespace
