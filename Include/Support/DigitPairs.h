// "00" to "99", two characters each: number and date-time text is written
// two digits per division by 100.
#pragma once

namespace Tavro {
namespace Support {

struct DigitPairs
{
    char text[200];

    constexpr DigitPairs() : text{}
    {
        for (int i = 0; i < 100; ++i)
        {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};

inline constexpr DigitPairs DIGIT_PAIRS;

} // namespace Support
} // namespace Tavro
