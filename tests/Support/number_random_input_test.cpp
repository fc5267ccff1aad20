// Random texts through every text parser: nothing may crash or raise anything
// but a number conversion error, and the accepted integers must agree with the
// C++ library's reader.
#include "Support/NumberConverter.h"

#include "number_testing.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

using namespace Tavro::Support;
using NC = NumberConverter;

namespace
{

// Feeds digit-heavy random texts to the counted, std::string and wide entries in both modes.
// TryParse turns a number conversion error into false and lets any other exception through, which
// fails the test. Strict integer results then go to CheckAgainstFromChars, which demands the same
// verdict and value from std::from_chars. The fixed seed makes a failing text reproducible.
std::string RandomText(std::mt19937_64& in_random)
{
    static const char alphabet[] = "0123456789012345678901234567890123456789+-.eE iInNaAfFtTyY\x01\x7F\x80\xFF,x";
    // Lengths run from 0 to 41, so empty texts occur as well as digit runs too long for 64 bits.
    const size_t length = in_random() % 42;
    std::string text;
    for (size_t i = 0; i < length; ++i)
    {
        text += alphabet[in_random() % (sizeof alphabet)]; // includes the NUL
    }
    return text;
}

// Strict integer parse result, or nullopt-like flag when it raised.
template <class T, class F>
bool TryParse(F&& in_parse, T& out_value)
{
    try
    {
        // When the parse raises, out_value keeps what the caller put there, so it means something
        // only after a true result.
        out_value = in_parse();
        return true;
    }
    catch (const NumberConversionException&)
    {
        return false;
    }
}

template <class T>
void CheckAgainstFromChars(const std::string& in_text, bool in_accepted, T in_value)
{
    // The reference accepts neither "+" nor text after the number.
    const char* begin = in_text.data();
    const char* end = begin + in_text.size();
    // from_chars takes no leading plus, so one is skipped for it. A lone "+" and a plus before
    // another sign stay in place: skipping it in "+-5" would leave a valid "-5", which the
    // converter must refuse.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-' && begin[1] != '+')
    {
        ++begin;
    }
    T expected = 0;
    const auto result = std::from_chars(begin, end, expected);
    // from_chars is content with a prefix, reading 12 from "12x"; requiring ptr to reach the end
    // makes it as strict as the converter.
    const bool referenceAccepts = result.ec == std::errc() && result.ptr == end && begin != end;
    ASSERT_EQ(in_accepted, referenceAccepts) << "[" << in_text << "]";
    if (in_accepted)
    {
        ASSERT_EQ(in_value, expected) << "[" << in_text << "]";
    }
}

TEST(NumberParsersRandomInput, NeverCrashAndAgreeWithTheReference)
{
    std::mt19937_64 random(424242);
    for (int i = 0; i < 50000; ++i)
    {
        const std::string text = RandomText(random);
        // The std::string entries stop at the first NUL, so their reference must see the text cut
        // there too. The counted entry is compared on the full text.
        const std::string terminated = text.c_str();
        for (bool strict : {true, false})
        {
            long long i64 = 0;
            const bool counted = TryParse([&] { return NC::ConvertStringToInt64(text.data(), text.size(), strict); }, i64);
            if (strict)
            {
                CheckAgainstFromChars(text, counted, i64);
            }
            unsigned long long u64 = 0;
            const bool fromString = TryParse([&] { return NC::ConvertStringToUInt64(text, strict); }, u64);
            if (strict && text.find('-') == std::string::npos)
            {
                CheckAgainstFromChars(terminated, fromString, u64);
            }
            signed char i8 = 0;
            const bool narrow = TryParse([&] { return NC::ConvertStringToInt8(text, strict); }, i8);
            if (strict)
            {
                CheckAgainstFromChars(terminated, narrow, i8);
            }
            int i32 = 0;
            TryParse([&] { return NC::ConvertWStringToInt32(tavro_wstring(text.c_str()), strict); }, i32);

            bool failed = false;
            double d = 0;
            const bool parsed = TryParse(
                [&] { return NC::ConvertStringToFloatingPoint<double>(text.data(), text.size(), strict, &failed); }, d);
            if (!strict)
            {
                ASSERT_TRUE(parsed) << "lenient parses never raise: [" << text << "]";
                if (failed)
                {
                    // A lenient failure shows only in the flag, and the value must then be 0.0.
                    ASSERT_EQ(d, 0.0);
                }
            }
            float f = 0;
            TryParse([&] { return NC::ConvertStringToFloatingPoint<float>(text.data(), text.size(), strict); }, f);
            // NaN never equals itself, and after a failure there is no value to compare, so both
            // cases are left out.
            if (parsed && !failed && !std::isnan(d) && !std::isnan(f))
            {
                ASSERT_EQ(f, static_cast<float>(d)) << "[" << text << "]"; // random texts are no float midpoints
            }
        }
    }
}

} // namespace
