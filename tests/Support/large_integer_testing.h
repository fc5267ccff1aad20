// Shared helpers of the LargeInteger tests: conversion to and from the
// Boost.Multiprecision oracle, random operands, and error checks.
#pragma once

#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/LargeInteger.h"

#include <boost/multiprecision/cpp_int.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace LargeIntegerTesting {

using boost::multiprecision::cpp_int;
using Tavro::Support::LargeInteger;

// The capacity in 32-bit words. The tests expect 14, the 448 bits of Limit().
constexpr int WORDS = LargeInteger::WORD_ARRAY_SIZE;

// 2^448, the first value that does not fit. As a static inside the function it is built on first
// use, so it can be used while other globals are still being initialised.
inline const cpp_int& Limit()
{
    static const cpp_int limit = cpp_int(1) << 448;
    return limit;
}

// in_exponent must not be negative: the cast would turn -1 into 4294967295. The result is an
// oracle number and may be far above Limit().
inline cpp_int Pow(unsigned int in_base, int in_exponent)
{
    return boost::multiprecision::pow(cpp_int(in_base), static_cast<unsigned int>(in_exponent));
}

// Goes from the top word down, shifting by 32 bits each time: the words {1, 2} give 2 * 2^32 + 1 =
// 8589934593. The count is used as it stands, so it must be in range; Matches checks this first.
inline cpp_int ToBig(const LargeInteger& in_value)
{
    cpp_int result = 0;
    for (int i = in_value.GetWordCount() - 1; i >= 0; --i)
    {
        result = (result << 32) | in_value.GetWords()[i];
    }
    return result;
}

// in_value must be from 0 to Limit() - 1, as the local array has room for just 14 words. Zero
// skips the loop and gives a count of 0, which is how zero is represented.
inline LargeInteger FromBig(const cpp_int& in_value)
{
    unsigned int words[WORDS] = {};
    unsigned short count = 0;
    cpp_int rest = in_value;
    while (rest != 0)
    {
        words[count++] = static_cast<unsigned int>(rest & 0xFFFFFFFFu);
        rest >>= 32;
    }
    return LargeInteger(words, count);
}

// The invariants every operation keeps: count in range, normalised, and zero
// words above the count.
inline ::testing::AssertionResult WellFormed(const LargeInteger& in_value)
{
    const unsigned short count = in_value.GetWordCount();
    // Must come first, because the checks below use the count as an index.
    if (count > WORDS)
    {
        return ::testing::AssertionFailure() << "word count " << count;
    }
    if ((count > 0) && (0 == in_value.GetWords()[count - 1]))
    {
        return ::testing::AssertionFailure() << "top word zero at count " << count;
    }
    // Leftovers of a longer earlier value show up here, although they do not change what ToBig
    // returns.
    for (int i = count; i < WORDS; ++i)
    {
        if (0 != in_value.GetWords()[i])
        {
            return ::testing::AssertionFailure() << "word " << i << " above count " << count << " is not zero";
        }
    }
    return ::testing::AssertionSuccess();
}

// Equal to the oracle and well formed.
inline ::testing::AssertionResult Matches(const LargeInteger& in_value, const cpp_int& in_expected)
{
    ::testing::AssertionResult wellFormed = WellFormed(in_value);
    // ToBig reads as many words as the count says, so the value is converted only after the count
    // has been checked.
    if (!wellFormed)
    {
        return wellFormed;
    }
    if (ToBig(in_value) != in_expected)
    {
        return ::testing::AssertionFailure() << ToBig(in_value) << " != expected " << in_expected;
    }
    return ::testing::AssertionSuccess();
}

// Random operands that favour the words where carries and borrows happen.
class Operands
{
public:
    // The same seed gives the same sequence of operands, so a failing run can be repeated.
    explicit Operands(unsigned int in_seed) : m_rng(in_seed) {}

    unsigned int Word()
    {
        // Half of the draws are edge words: 0 passes a borrow on, 0xFFFFFFFF passes a carry on,
        // and 0x80000000 and 1 have one bit at either end. The other half are any 32-bit value.
        switch (m_rng() % 8)
        {
            case 0: return 0;
            case 1: return 0xFFFFFFFFu;
            case 2: return 0x80000000u;
            case 3: return 1;
            default: return static_cast<unsigned int>(m_rng());
        }
    }

    // A value of exactly in_wordCount significant words.
    cpp_int WithWords(int in_wordCount)
    {
        cpp_int result = 0;
        for (int i = 0; i < in_wordCount; ++i)
        {
            unsigned int word = Word();
            // The first word drawn ends up on top, so it must not be zero, or the value would have
            // fewer words than asked for. The replacement is from 1 to 0xFFFFFFFE.
            if ((0 == i) && (0 == word))
            {
                word = 1 + static_cast<unsigned int>(m_rng() % 0xFFFFFFFEu);
            }
            result = (result << 32) | word;
        }
        return result;
    }

    // A value of a random bit length from 0 to 448.
    cpp_int AnyValue()
    {
        const int bits = static_cast<int>(m_rng() % 449);
        // Without bits there is no top bit to set below, and bits - 1 would be a negative shift.
        if (0 == bits)
        {
            return 0;
        }
        // The shift binds before the |. For 40 bits, two words are drawn and shifted right by 24,
        // which leaves at most 40 bits; then bit 39 is set so that the length is exactly 40. For a
        // multiple of 32 the outer % 32 makes the shift 0 instead of 32.
        return WithWords((bits + 31) / 32) >> ((32 - bits % 32) % 32) | (cpp_int(1) << (bits - 1));
    }

    // Both ends are included: Between(-3, 3) adds 0 to 6 to -3. in_low must not be above in_high.
    int Between(int in_low, int in_high)
    {
        return in_low + static_cast<int>(m_rng() % static_cast<unsigned int>(in_high - in_low + 1));
    }

    // Hands out the generator itself, so draws made by the caller move the same sequence on.
    std::mt19937& Engine() { return m_rng; }

private:
    std::mt19937 m_rng;
};

inline std::string Text(const Tavro::Support::tavro_wstring& in_text)
{
    return in_text.GetAsUTF8();
}

// Runs in_action and checks that it raises an ErrorException of the given key
// whose first parameter is in_firstParameter.
inline ::testing::AssertionResult RaisesKey(const std::function<void()>& in_action,
                                            const std::string& in_key,
                                            const std::string& in_firstParameter)
{
    // Exceptions of other types are not caught and reach the test framework, which reports them as
    // a failure.
    try
    {
        in_action();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        const std::string key = Text(e.GetMessageKeyOrText());
        if (key != in_key)
        {
            return ::testing::AssertionFailure() << "raised key " << key << ", expected " << in_key;
        }
        const std::vector<Tavro::Support::tavro_wstring>& parameters = e.GetMessageParams();
        // front() must not be called on an empty vector, so an error without parameters is
        // compared as empty text.
        const std::string first = parameters.empty() ? std::string() : Text(parameters.front());
        if (first != in_firstParameter)
        {
            return ::testing::AssertionFailure() << "first parameter " << first << ", expected " << in_firstParameter;
        }
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "nothing raised, expected " << in_key;
}

} // namespace LargeIntegerTesting
