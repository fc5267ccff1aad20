// The decimal readers and writer under an application locale whose decimal
// point is a comma: results must not change.
#include "Tools/atod.h"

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

class CommaDecimalLocale : public testing::Test
{
protected:
    // An installed comma-decimal locale when there is one; otherwise one
    // compiled with localedef into a private directory named by LOCPATH.
    static void SetUpTestSuite()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        {
            if (locale_t probe = newlocale(LC_NUMERIC_MASK, name, nullptr))
            {
                freelocale(probe);
                s_name = name;
                return;
            }
        }
        char pattern[] = "/tmp/ferrow-locale-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        s_dir = pattern;
        const std::string command = "localedef -i de_DE -f UTF-8 " + s_dir + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) == -1 || !std::filesystem::exists(s_dir + "/de_DE.UTF-8"))
            return;
        setenv("LOCPATH", s_dir.c_str(), 1);
        s_name = "de_DE.UTF-8";
    }

    static void TearDownTestSuite()
    {
        if (!s_dir.empty())
        {
            unsetenv("LOCPATH");
            std::error_code ignored;
            std::filesystem::remove_all(s_dir, ignored);
        }
    }

    void SetUp() override
    {
        if (s_name.empty() || std::setlocale(LC_NUMERIC, s_name.c_str()) == nullptr)
            GTEST_SKIP() << "no comma-decimal locale is installed and localedef could not build de_DE.UTF-8";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        // The locale really changes the C library's own conversions.
        ASSERT_EQ(std::strtod("1.5", nullptr), 1.0);
    }

    void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }

    static std::string s_name;
    static std::string s_dir;
};

std::string CommaDecimalLocale::s_name;
std::string CommaDecimalLocale::s_dir;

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
