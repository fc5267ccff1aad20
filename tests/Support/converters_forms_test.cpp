// The converters' own Unicode paths against ICU on random valid and invalid
// input cut at random places: decoding UTF-16BE and UTF-32 (and UTF-8,
// Latin-1 and CP1252 through the byte converters), encoding and measuring
// every form with unpaired surrogates about, and the ODBC converter's direct
// forms with buffers that end anywhere. The texts run long enough for the
// vector paths, with the odd unit at every lane.
#include "converters_testing.h"

#include "Support/ICU/ODBCStringConverter.h"
#include "Support/ICU/WideStringConverter.h"

#include <unicode/utf16.h>

#include <gtest/gtest.h>

using namespace Tavro::Support;
using namespace ConvertersTesting;

namespace
{

WideStringConverter& Wide()
{
    static WideStringConverter converter;
    return converter;
}

// Code points of one script per run, as text in tables comes; every so often
// a unit that is not a character on its own.
std::u16string RandomUnits(std::mt19937& io_random, size_t in_maxUnits, bool in_loneSurrogates)
{
    static const std::pair<UChar32, UChar32> scripts[] = {
        {0x20, 0x7E}, {0xA0, 0xFF}, {0x391, 0x3C9}, {0x410, 0x44F}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3},
        {0xE000, 0xFFFD}, {0x1F300, 0x1F64F}, {0x10000, 0x10FFFF}};
    icu::UnicodeString text;
    const size_t target = std::uniform_int_distribution<size_t>(0, in_maxUnits)(io_random);
    while (static_cast<size_t>(text.length()) < target)
    {
        const auto& script = scripts[io_random() % (sizeof scripts / sizeof scripts[0])];
        for (size_t n = std::uniform_int_distribution<size_t>(1, 24)(io_random); n > 0; --n)
        {
            text.append(std::uniform_int_distribution<UChar32>(script.first, script.second)(io_random));
        }
        if (in_loneSurrogates && io_random() % 3 == 0)
        {
            text.append(static_cast<UChar>(0xD800 + io_random() % 0x800));
        }
    }
    return std::u16string(text.getBuffer(), text.getBuffer() + text.length());
}

// Bytes of the encoding, damaged: stray bytes, values that are no code point,
// lone surrogates in its own units; then cut anywhere.
Bytes DamagedBytes(std::mt19937& io_random, EncodingType in_encoding)
{
    Bytes bytes = IcuEncode(RandomUnits(io_random, 120, false), in_encoding);
    static const Bytes nasty[] = {{0x00, 0xD8}, {0xD8, 0x00}, {0x00, 0xDC, 0x00, 0x00}, {0x00, 0x00, 0xDC, 0x00},
                                  {0x00, 0x00, 0x11, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF}, {0x41}, {0xFF}};
    for (size_t n = io_random() % 4; n > 0 && !bytes.empty(); --n)
    {
        const size_t at = io_random() % bytes.size();
        if (io_random() % 2)
        {
            bytes[at] = static_cast<uint8_t>(io_random());
        }
        else
        {
            const Bytes& insert = nasty[io_random() % (sizeof nasty / sizeof nasty[0])];
            bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(at), insert.begin(), insert.end());
        }
    }
    bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size())(io_random));
    return bytes;
}

std::u16string Decode(const Bytes& in_bytes, EncodingType in_encoding)
{
    tavro_wstring out;
    Wide().ConvertToWString(in_bytes.data(), static_cast<int32_t>(in_bytes.size()), in_encoding, out);
    return Units(out);
}

} // namespace

// The forms decoded here, whatever the bytes, exactly as ICU decodes them.
TEST(FormsDifferential, DirectDecodingMatchesIcuOnAnyBytes)
{
    std::mt19937 random(2111);
    for (EncodingType encoding : {ENC_UTF_16BE, ENC_UTF_32LE, ENC_UTF_32BE})
    {
        SCOPED_TRACE(ICUUtils::GetEncoding(encoding));
        for (int round = 0; round < 300; ++round)
        {
            const Bytes bytes = DamagedBytes(random, encoding);
            if (bytes.empty())
            {
                continue;
            }
            ASSERT_EQ(IcuDecode(bytes, encoding), Decode(bytes, encoding)) << "round " << round;
        }
    }
}

// Through the byte converters: valid text cut at any byte decodes as ICU
// decodes it (their rules for broken sequences are pinned by the tools tests).
TEST(FormsDifferential, ByteConverterDecodingMatchesIcuOnCutText)
{
    std::mt19937 random(1163);
    for (EncodingType encoding : {ENC_UTF_8, ENC_LATIN1, ENC_CP1252})
    {
        SCOPED_TRACE(ICUUtils::GetEncoding(encoding));
        const std::vector<UChar32> repertoire = Repertoire(encoding);
        for (int round = 0; round < 300; ++round)
        {
            std::u16string text = RandomUnits(random, 150, false);
            if (encoding != ENC_UTF_8)
            {
                text = RandomText(random, repertoire, 150);
            }
            Bytes bytes = IcuEncode(text, encoding);
            bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size())(random));
            if (bytes.empty())
            {
                continue;
            }
            ASSERT_EQ(IcuDecode(bytes, encoding), Decode(bytes, encoding)) << "round " << round;
        }
    }
}

// Encoding and measuring with unpaired surrogates about, into buffers of the
// exact length and of the upper bound. UTF-16LE is the text's own form and
// copied as it is, unpaired units included, so it is compared on whole
// characters only.
TEST(FormsDifferential, EncodingAndLengthsMatchIcu)
{
    std::mt19937 random(2113);
    for (EncodingType encoding : {ENC_UTF_8, ENC_UTF_16LE, ENC_UTF_16BE, ENC_UTF_32LE, ENC_UTF_32BE})
    {
        SCOPED_TRACE(ICUUtils::GetEncoding(encoding));
        for (int round = 0; round < 300; ++round)
        {
            const std::u16string text = RandomUnits(random, 150, ENC_UTF_16LE != encoding);
            const Bytes expected = IcuEncode(text, encoding);
            const tavro_wstring wide = WString(text);
            ASSERT_EQ(static_cast<int32_t>(expected.size()), Wide().GetLengthAsEncoding(wide, encoding));
            for (int32_t size : {static_cast<int32_t>(expected.size()), Wide().GetUpperBoundLengthAsEncoding(wide, encoding)})
            {
                Bytes out(static_cast<size_t>(size) + 4, 0xEE);
                bool truncated = true;
                const int32_t length = Wide().ConvertFromWString(wide, out.data(), size, encoding, truncated);
                EXPECT_FALSE(truncated);
                ASSERT_EQ(static_cast<int32_t>(expected.size()), length);
                ASSERT_EQ(expected, Bytes(out.begin(), out.begin() + length));
                ASSERT_EQ(0xEE, out[static_cast<size_t>(size)]) << "wrote past the buffer";
            }
        }
    }
}

// The ODBC converter's direct forms: the longest prefix of whole code points
// (as ICU encodes each) that leaves room for the terminator.
TEST(FormsDifferential, OdbcOutputIsTheWholeCodePointsThatFit)
{
    std::mt19937 random(2114);
    for (EncodingType encoding : {ENC_UTF_16LE, ENC_UTF_16BE, ENC_UTF_32LE, ENC_UTF_32BE})
    {
        SCOPED_TRACE(ICUUtils::GetEncoding(encoding));
        ODBCStringConverter converter(Wide(), encoding);
        const int32_t unit = EncodingInfo::GetNumBytesInCodeUnit(encoding);
        for (int round = 0; round < 200; ++round)
        {
            const std::u16string text = RandomUnits(random, 100, true);
            std::vector<Bytes> points;
            for (size_t i = 0; i < text.size();)
            {
                const size_t units = (U16_IS_LEAD(text[i]) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) ? 2 : 1;
                points.push_back(IcuEncode(text.substr(i, units), encoding));
                i += units;
            }
            const int32_t capacity = std::uniform_int_distribution<int32_t>(unit, 500)(random);
            Bytes expected;
            bool expectTruncated = false;
            for (const Bytes& point : points)
            {
                if (static_cast<int32_t>(expected.size() + point.size()) > capacity - unit)
                {
                    expectTruncated = true;
                    break;
                }
                expected.insert(expected.end(), point.begin(), point.end());
            }
            Bytes buffer(static_cast<size_t>(capacity) + 4, 0xEE);
            bool truncated = !expectTruncated;
            const int32_t written =
                converter.ConvertWStringToSQLWCHARString(WString(text), buffer.data(), capacity, true, truncated);
            SCOPED_TRACE(testing::Message() << "round " << round << ", capacity " << capacity);
            EXPECT_EQ(expectTruncated, truncated);
            ASSERT_EQ(static_cast<int32_t>(expected.size()), written);
            ASSERT_EQ(expected, Bytes(buffer.begin(), buffer.begin() + written));
            ASSERT_EQ(0xEE, buffer[static_cast<size_t>(capacity)]) << "wrote past the buffer";
        }
    }
}
