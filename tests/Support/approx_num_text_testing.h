// Runs the float and double text writers into a buffer of a given capacity
// filled with a marker byte, and reads back what they wrote; the checks of
// the fit rules shared by the text tests.
#pragma once

#include "conversion_testing.h"
#include "posted_outcomes_testing.h"

#include "Support/TypedDataWrapper/Conversions/ApproxNumTypesConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace FerrowTest {

/// What a writer left in a buffer it did not touch at all.
constexpr const char* UNTOUCHED = "<untouched>";

struct TextOutcome
{
    std::string text;
    int64_t length;
    std::string outcome;
};

constexpr unsigned char MARKER = 0xA5;

/// The text in a narrow buffer: up to the terminator (which must be there)
/// or, without one, up to the first marker byte.
inline std::string ReadNarrow(const std::vector<unsigned char>& in_buffer, int64_t in_capacity, bool in_terminate)
{
    for (size_t i = static_cast<size_t>(in_capacity); i < in_buffer.size(); ++i)
    {
        EXPECT_EQ(MARKER, in_buffer[i]) << "written past the capacity at " << i;
    }
    bool touched = false;
    for (int64_t i = 0; i < in_capacity; ++i)
    {
        touched = touched || MARKER != in_buffer[static_cast<size_t>(i)];
    }
    if (!touched)
    {
        return UNTOUCHED;
    }
    std::string text;
    for (int64_t i = 0; i < in_capacity; ++i)
    {
        const unsigned char byte = in_buffer[static_cast<size_t>(i)];
        if ((in_terminate && 0 == byte) || (!in_terminate && MARKER == byte))
        {
            return text;
        }
        text.push_back(static_cast<char>(byte));
    }
    EXPECT_FALSE(in_terminate) << "no terminator";
    return text;
}

/// The same for wide text: one character per code unit, held in its first
/// byte (little-endian encodings), the other bytes zero.
inline std::string ReadWide(const std::vector<unsigned char>& in_buffer, int64_t in_capacity, bool in_terminate,
                            int64_t in_unit)
{
    const std::string bytes = ReadNarrow(in_buffer, in_capacity, false);
    if (UNTOUCHED == bytes)
    {
        return bytes;
    }
    std::string text;
    for (size_t unit = 0; (unit + 1) * in_unit <= bytes.size(); ++unit)
    {
        const char low = bytes[unit * in_unit];
        for (int64_t b = 1; b < in_unit; ++b)
        {
            EXPECT_EQ('\0', bytes[unit * in_unit + b]);
        }
        if ('\0' == low)
        {
            EXPECT_TRUE(in_terminate) << "a zero unit without a terminator asked for";
            return text;
        }
        text.push_back(low);
    }
    EXPECT_FALSE(in_terminate) << "no terminator";
    return text;
}

/// Terminated text as results get it (the SQL source types), unterminated as
/// parameters get it (the C source types).
template <class T>
TextOutcome Narrow(T in_value, int64_t in_capacity, bool in_terminate)
{
    using namespace Tavro::Support;
    std::vector<unsigned char> buffer(static_cast<size_t>(in_capacity) + 8, MARKER);
    NamingConversionListener listener;
    int64_t length = in_capacity;
    constexpr bool isFloat = std::is_same<T, float>::value;
    if (in_terminate)
    {
        ApproxNumTypesConversion::ConvertToChar<isFloat ? TDW_SQL_REAL : TDW_SQL_DOUBLE, true>(
            &in_value, sizeof in_value, buffer.data(), length, listener);
    }
    else
    {
        ApproxNumTypesConversion::ConvertToChar<isFloat ? TDW_C_FLOAT : TDW_C_DOUBLE, false>(
            &in_value, sizeof in_value, buffer.data(), length, listener);
    }
    return TextOutcome{ReadNarrow(buffer, in_capacity, in_terminate), length, listener.Outcome()};
}

template <class T>
TextOutcome Wide(T in_value, int64_t in_capacity, bool in_terminate, Tavro::Support::EncodingType in_encoding)
{
    using namespace Tavro::Support;
    std::vector<unsigned char> buffer(static_cast<size_t>(in_capacity) + 8, MARKER);
    NamingConversionListener listener;
    int64_t length = in_capacity;
    constexpr bool isFloat = std::is_same<T, float>::value;
    if (in_terminate)
    {
        ApproxNumTypesConversion::ConvertToWChar<isFloat ? TDW_SQL_REAL : TDW_SQL_FLOAT, true>(
            &in_value, sizeof in_value, buffer.data(), length, in_encoding, listener);
    }
    else
    {
        ApproxNumTypesConversion::ConvertToWChar<isFloat ? TDW_C_FLOAT : TDW_C_DOUBLE, false>(
            &in_value, sizeof in_value, buffer.data(), length, in_encoding, listener);
    }
    const int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    return TextOutcome{ReadWide(buffer, in_capacity, in_terminate, unit), length, listener.Outcome()};
}

/// No text ends in "." or has an exponent of other than three digits.
inline void ExpectWellFormed(const std::string& in_text)
{
    ASSERT_FALSE(in_text.empty());
    EXPECT_NE('.', in_text.back()) << in_text;
    const size_t e = in_text.find('e');
    if (std::string::npos != e)
    {
        ASSERT_EQ(e + 5, in_text.size()) << in_text;
        EXPECT_TRUE('+' == in_text[e + 1] || '-' == in_text[e + 1]) << in_text;
        EXPECT_EQ(std::string::npos, in_text.find_first_not_of("0123456789", e + 2)) << in_text;
        EXPECT_NE('.', in_text[e - 1]) << in_text;
    }
}

/// What a writer must have done with the full text for a room of in_room
/// characters (the terminator's unit already taken off).
inline void ExpectFitRules(const std::string& in_full, int64_t in_room, double in_value, const TextOutcome& in_out)
{
    EXPECT_EQ(static_cast<int64_t>(in_full.size()), in_out.length);
    if (in_room >= static_cast<int64_t>(in_full.size()))
    {
        EXPECT_EQ(in_full, in_out.text);
        EXPECT_EQ("", in_out.outcome);
        return;
    }
    const size_t e = std::min(in_full.find('e'), in_full.size());
    const std::string exponent = in_full.substr(e);
    const size_t whole = std::min(in_full.find('.'), e);
    const int64_t needed = static_cast<int64_t>(whole + exponent.size());
    if (in_room < needed)
    {
        EXPECT_EQ(UNTOUCHED, in_out.text) << "room " << in_room;
        EXPECT_EQ("22003 invalid", in_out.outcome);
        return;
    }
    EXPECT_EQ(in_value < 0 ? "01S07 up" : "01S07 down", in_out.outcome) << "room " << in_room;
    ExpectWellFormed(in_out.text);
    EXPECT_LE(static_cast<int64_t>(in_out.text.size()), in_room);
    EXPECT_GE(static_cast<int64_t>(in_out.text.size()), in_room - 1) << "as many digits as fit";
    const std::string mantissa = in_out.text.substr(0, in_out.text.size() - exponent.size());
    EXPECT_EQ(exponent, in_out.text.substr(mantissa.size()));
    EXPECT_EQ(0u, in_full.find(mantissa)) << in_out.text << " is not a cut of " << in_full;
}

} // namespace FerrowTest
