#include "DSI/DSITypeUtilities.h"
#include "TypeUtilities/OutputPart.h"

#include "ExceptionTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tavro::DSI::ComputeOutputPart;
using Tavro::DSI::DSITypeUtilities;
using Tavro::DSI::MAX_OUTPUT_PART;
using Tavro::DSI::OutputPart;
using Tavro::DSI::RETRIEVE_ALL_DATA;

namespace {

TEST(DSITypeUtilitiesHex, BinaryToHexWritesUpperCaseDigitsHighNibbleFirst)
{
    const unsigned char bytes[] = {0x0A, 0xFF, 0x00, 0x7B};
    char text[9] = "########";
    DSITypeUtilities::BinaryToHexString(bytes, 2, text);
    EXPECT_EQ("0AFF####", std::string(text));
    DSITypeUtilities::BinaryToHexString(bytes, 4, text);
    EXPECT_EQ("0AFF007B", std::string(text));
}

TEST(DSITypeUtilitiesHex, HexToBinaryReadsEitherCaseAndRoundTrips)
{
    unsigned char bytes[2] = {0, 0};
    DSITypeUtilities::HexStringToBinary("0aFf", 4, bytes);
    EXPECT_EQ(0x0A, bytes[0]);
    EXPECT_EQ(0xFF, bytes[1]);

    std::vector<unsigned char> all(256);
    for (size_t i = 0; i < all.size(); ++i)
    {
        all[i] = static_cast<unsigned char>(i);
    }
    std::string hex(512, '\0');
    DSITypeUtilities::BinaryToHexString(all.data(), all.size(), &hex[0]);
    std::vector<unsigned char> back(256, 0xEE);
    DSITypeUtilities::HexStringToBinary(hex.data(), hex.size(), back.data());
    EXPECT_EQ(all, back);
}

TEST(DSITypeUtilitiesHex, HexToBinaryRejectsOddLengthAndNonDigits)
{
    unsigned char bytes[3] = {0x11, 0x11, 0x11};
    EXPECT_EQ("DSIHexToBinaryConversionOddLengthError",
              FerrowTest::RaisedKey([&] { DSITypeUtilities::HexStringToBinary("0A1", 3, bytes); }));

    try
    {
        DSITypeUtilities::HexStringToBinary("0A0G", 4, bytes);
        FAIL() << "a non-digit was accepted";
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        EXPECT_EQ("DSIHexToBinaryConversionInvalidCharacterError", e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(Tavro::Support::DIAG_GENERAL_ERROR, e.GetStateKey());
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ("G", e.GetMessageParams()[0].GetAsUTF8());
    }
    EXPECT_EQ(0x0A, bytes[0]) << "bytes before the bad character stay written";
    EXPECT_EQ(0x11, bytes[1]);
}

// The lengths of the parts a caller receives when it asks again from the end
// of each part until no data remain.
std::vector<uint32_t> PartLengths(uint64_t in_total, int64_t in_maxSize, uint8_t in_codeUnit)
{
    std::vector<uint32_t> lengths;
    uint64_t offset = 0;
    for (;;)
    {
        const OutputPart part = ComputeOutputPart(offset, in_total - offset, in_maxSize, in_codeUnit);
        lengths.push_back(part.m_length);
        offset += part.m_length;
        if (!part.m_hasMore || (lengths.size() > in_total + 1))
        {
            break;
        }
    }
    return lengths;
}

TEST(DSITypeUtilitiesOutputPart, PartsEndOnCodeUnitBoundaries)
{
    EXPECT_EQ((std::vector<uint32_t>{4, 4, 4, 2}), PartLengths(14, 5, 2));
    EXPECT_EQ((std::vector<uint32_t>{8, 4}), PartLengths(12, 10, 4));
    EXPECT_EQ((std::vector<uint32_t>{5, 5, 2}), PartLengths(12, 5, 1));
    EXPECT_EQ((std::vector<uint32_t>{12}), PartLengths(12, 12, 2));
    EXPECT_EQ((std::vector<uint32_t>{12}), PartLengths(12, RETRIEVE_ALL_DATA, 4));
    EXPECT_EQ((std::vector<uint32_t>{0}), PartLengths(0, 3, 2));
}

// A part size below one code unit used to deliver nothing while reporting
// more data, so a caller looping until the end never finished.
TEST(DSITypeUtilitiesOutputPart, PartBelowOneCodeUnitStillDeliversOne)
{
    EXPECT_EQ((std::vector<uint32_t>{2, 2, 2}), PartLengths(6, 1, 2));
    EXPECT_EQ((std::vector<uint32_t>{4, 4}), PartLengths(8, 3, 4));
    EXPECT_EQ((std::vector<uint32_t>{4, 4}), PartLengths(8, 1, 4));

    // An offset off the boundary (a caller's choice) moves up to the next one.
    const OutputPart part = ComputeOutputPart(1, 7, 1, 4);
    EXPECT_EQ(3u, part.m_length);
    EXPECT_TRUE(part.m_hasMore);
}

// Lengths of 4 GiB and more do not fit a holder's 32-bit length: each call
// takes at most the cap and reports that more data remain.
TEST(DSITypeUtilitiesOutputPart, ValuesOfFourGigabytesAndMoreArriveInCappedParts)
{
    const uint64_t fiveGiB = 5ull << 30;
    for (int64_t maxSize : {RETRIEVE_ALL_DATA, static_cast<int64_t>(fiveGiB)})
    {
        const OutputPart first = ComputeOutputPart(0, fiveGiB, maxSize, 2);
        EXPECT_EQ(MAX_OUTPUT_PART, first.m_length);
        EXPECT_TRUE(first.m_hasMore);

        const OutputPart second = ComputeOutputPart(first.m_length, fiveGiB - first.m_length, maxSize, 2);
        EXPECT_EQ(fiveGiB - MAX_OUTPUT_PART, second.m_length);
        EXPECT_FALSE(second.m_hasMore);
    }

    const OutputPart exact = ComputeOutputPart(0, 1ull << 32, RETRIEVE_ALL_DATA, 1);
    EXPECT_EQ(MAX_OUTPUT_PART, exact.m_length);
    EXPECT_TRUE(exact.m_hasMore);
}

} // namespace
