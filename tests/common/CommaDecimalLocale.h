// A test fixture that switches LC_NUMERIC to a locale whose decimal point is a
// comma for each test, and back to "C" afterwards. It uses an installed
// de_DE or fr_FR locale when there is one, else compiles de_DE.UTF-8 with
// localedef into a private directory named by LOCPATH; without either the
// tests are skipped. Tests using it change process-wide state: keep them in
// an executable of their own.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <locale.h>
#include <stdlib.h>

class CommaDecimalLocaleTest : public ::testing::Test
{
protected:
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
        {
            return;
        }
        s_dir = pattern;
        const std::string command = "localedef -i de_DE -f UTF-8 " + s_dir + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) == -1 || !std::filesystem::exists(s_dir + "/de_DE.UTF-8"))
        {
            return;
        }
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
            s_dir.clear();
        }
    }

    void SetUp() override
    {
        if (s_name.empty() || std::setlocale(LC_NUMERIC, s_name.c_str()) == nullptr)
        {
            GTEST_SKIP() << "no comma-decimal locale is installed and localedef could not build de_DE.UTF-8";
        }
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        // The locale really changes the C library's own conversions.
        ASSERT_EQ(std::strtod("1.5", nullptr), 1.0);
    }

    void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }

    static inline std::string s_name;
    static inline std::string s_dir;
};
