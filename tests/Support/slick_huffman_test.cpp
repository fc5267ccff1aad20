// The canonical Huffman coder of the column compressor.
#include "Support/Slick/SlickCoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace Tavro::Support;

namespace
{
using Bytes = std::vector<uint8_t>;

// The coded form, or an empty vector when the coder declines.
Bytes Code(const Bytes& input, int huffiness = 80)
{
    Bytes out(std::max<size_t>(input.size(), 5));
    uint8_t* end = enhuff(out.data(), input.data(), input.size(), huffiness);
    const size_t length = static_cast<size_t>(end - out.data());
    if (length == input.size())
    {
        return Bytes();
    }
    out.resize(length);
    return out;
}

// Decodes from an exactly sized heap copy so that ASan catches overreads;
// null on failure, else the input position after the stream.
bool Decode(const Bytes& coded, size_t length, Bytes* out, size_t* used = nullptr)
{
    Bytes heap(coded);
    heap.shrink_to_fit();
    out->assign(length, 0xEE);
    const uint8_t* end = dehuff(out->data(), heap.data(), heap.data() + heap.size(), length);
    if (end != nullptr && used != nullptr)
    {
        *used = static_cast<size_t>(end - heap.data());
    }
    return end != nullptr;
}

Bytes WithFrequencies(const std::vector<std::pair<uint8_t, size_t>>& frequencies, unsigned seed = 5)
{
    Bytes input;
    for (const auto& entry : frequencies)
    {
        input.insert(input.end(), entry.second, entry.first);
    }
    std::shuffle(input.begin(), input.end(), std::mt19937(seed));
    return input;
}

// Code lengths from the table of a coded form whose symbols fit one mask group.
std::vector<unsigned> LengthsOfOneGroup(const Bytes& coded)
{
    const uint8_t present = coded[4];
    std::vector<unsigned> lengths;
    for (int bit = 0, next = 5; bit < 8; ++bit)
    {
        if ((present >> bit) & 1)
        {
            lengths.push_back(coded[static_cast<size_t>(next++)]);
        }
    }
    return lengths;
}

// Fibonacci frequencies make a tree of the given depth.
Bytes FibonacciInput(unsigned symbols)
{
    std::vector<std::pair<uint8_t, size_t>> frequencies;
    size_t a = 1;
    size_t b = 1;
    for (unsigned i = 0; i < symbols; ++i)
    {
        frequencies.emplace_back(static_cast<uint8_t>(i), a);
        const size_t next = a + b;
        a = b;
        b = next;
    }
    return WithFrequencies(frequencies);
}
} // namespace

TEST(SlickHuffmanTest, OneRepeatedByteTakesFiveBytesAndDecodesToAnyLength)
{
    const Bytes input(40, 'q');
    EXPECT_EQ(Code(input), (Bytes{0, 0, 0, 0, 'q'}));
    for (size_t length : {1, 7, 4096})
    {
        Bytes out;
        size_t used = 0;
        ASSERT_TRUE(Decode(Code(input), length, &out, &used));
        EXPECT_EQ(out, Bytes(length, 'q'));
        EXPECT_EQ(used, 5u);
    }
}

TEST(SlickHuffmanTest, SkewedFrequenciesGoldenForm)
{
    const Bytes input = WithFrequencies({{'a', 700}, {'b', 200}, {'c', 50}, {'d', 50}});
    const Bytes coded = Code(input);
    ASSERT_EQ(coded.size(), 9u + 175u);
    // Symbols 0x61 to 0x64 lie in mask group 12.
    EXPECT_EQ(Bytes(coded.begin(), coded.begin() + 5), (Bytes{0x00, 0x10, 0x00, 0x00, 0x1E}));
    EXPECT_EQ(LengthsOfOneGroup(coded), (std::vector<unsigned>{1, 2, 3, 3}));
    Bytes none(1);
    EXPECT_EQ(dehuff(none.data(), coded.data(), coded.data() + coded.size(), 0), coded.data() + 9);
    Bytes out;
    ASSERT_TRUE(Decode(coded, input.size(), &out));
    EXPECT_EQ(out, input);
}

TEST(SlickHuffmanTest, CodesFollowRfc1951BitOrder)
{
    // Canonical codes a=0, b=10, c=110, d=111 enter the stream most
    // significant bit first, from the low bit of each byte.
    const Bytes input = WithFrequencies({{'a', 700}, {'b', 200}, {'c', 50}, {'d', 50}});
    const Bytes coded = Code(input);
    uint32_t bits = coded[9] | (coded[10] << 8) | (coded[11] << 16);
    std::string decoded;
    while (decoded.size() < 6)
    {
        unsigned ones = 0;
        while (ones < 3 && ((bits >> ones) & 1) != 0)
        {
            ++ones;
        }
        decoded += "abcd"[ones == 3 ? 3 : ones];
        bits >>= ones == 3 ? 3 : ones + 1;
    }
    EXPECT_EQ(decoded, std::string(input.begin(), input.begin() + 6));
}

TEST(SlickHuffmanTest, DeclinesWhenCodingDoesNotPay)
{
    EXPECT_TRUE(Code(Bytes{'x', 'y', 'x'}).empty());
    // Every byte value equally often: eight bits each plus the table.
    Bytes flat;
    for (int round = 0; round < 4; ++round)
    {
        for (int value = 0; value < 256; ++value)
        {
            flat.push_back(static_cast<uint8_t>(value));
        }
    }
    EXPECT_TRUE(Code(flat).empty());
    EXPECT_TRUE(Code(WithFrequencies({{'a', 700}, {'b', 300}}), 0).empty());
}

TEST(SlickHuffmanTest, EqualFrequenciesGetEqualLengths)
{
    const Bytes input = WithFrequencies({{'x', 100}, {'y', 100}});
    const Bytes coded = Code(input);
    ASSERT_FALSE(coded.empty());
    EXPECT_EQ(LengthsOfOneGroup(coded), (std::vector<unsigned>{1, 1}));
    Bytes out;
    ASSERT_TRUE(Decode(coded, input.size(), &out));
    EXPECT_EQ(out, input);
}

TEST(SlickHuffmanTest, CodesUpToSeventeenBitsAndStoresLongerTreesUnchanged)
{
    // 18 Fibonacci frequencies give a deepest code of 17 bits, 19 give 18.
    const Bytes deepest = FibonacciInput(18);
    const Bytes coded = Code(deepest);
    ASSERT_FALSE(coded.empty());
    // Symbols 0 to 17: mask groups 0 to 2, then 18 code lengths.
    ASSERT_EQ(coded[0], 0x07);
    EXPECT_EQ(*std::max_element(coded.begin() + 7, coded.begin() + 25), 17);
    Bytes out;
    ASSERT_TRUE(Decode(coded, deepest.size(), &out));
    EXPECT_EQ(out, deepest);
    EXPECT_TRUE(Code(FibonacciInput(19)).empty());
}

TEST(SlickHuffmanTest, RandomInputsRoundTrip)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round)
    {
        // Geometric-like distributions of varying spread exercise code
        // lengths from 1 up to the limit.
        const size_t length = 1 + random() % 5000;
        const double spread = 0.05 + (random() % 100) / 100.0;
        std::geometric_distribution<int> symbol(spread);
        Bytes input(length);
        for (auto& byte : input)
        {
            byte = static_cast<uint8_t>(symbol(random) % 256);
        }
        const Bytes coded = Code(input);
        if (coded.empty())
        {
            continue;
        }
        EXPECT_LT(coded.size(), input.size());
        Bytes out;
        ASSERT_TRUE(Decode(coded, input.size(), &out)) << round;
        ASSERT_EQ(out, input) << round;
    }
}

TEST(SlickHuffmanTest, RefusesCorruptTablesAndStreams)
{
    const Bytes input = WithFrequencies({{'a', 700}, {'b', 200}, {'c', 50}, {'d', 50}});
    const Bytes good = Code(input);
    Bytes out;
    Bytes lengthTooLong = good;
    lengthTooLong[5] = 18;
    EXPECT_FALSE(Decode(lengthTooLong, input.size(), &out));
    Bytes zeroLength = good;
    zeroLength[5] = 0;
    EXPECT_FALSE(Decode(zeroLength, input.size(), &out));
    // Lengths 1, 1, 1, 3 promise more codes than exist.
    Bytes overSubscribed = good;
    overSubscribed[6] = 1;
    overSubscribed[7] = 1;
    EXPECT_FALSE(Decode(overSubscribed, input.size(), &out));
    Bytes noPresentSymbol = good;
    noPresentSymbol[4] = 0;
    EXPECT_FALSE(Decode(noPresentSymbol, input.size(), &out));
    // A stream cut anywhere cannot hold every symbol.
    for (size_t cut = 0; cut < good.size(); cut += 7)
    {
        EXPECT_FALSE(Decode(Bytes(good.begin(), good.begin() + static_cast<long>(cut)), input.size(), &out))
            << cut;
    }
    // Asking for more symbols than the stream holds.
    EXPECT_FALSE(Decode(good, input.size() + 100, &out));
}

TEST(SlickHuffmanTest, IncompleteCodeThatReachesAnUnusedPatternFails)
{
    // Symbols 'a' and 'b' with lengths 2 and 2 leave the codes 10 and 11
    // unused; a stream of ones hits them.
    const Bytes coded = {0x00, 0x10, 0x00, 0x00, 0x06, 2, 2, 0xFF, 0xFF};
    Bytes out;
    EXPECT_FALSE(Decode(coded, 4, &out));
    const Bytes zeros = {0x00, 0x10, 0x00, 0x00, 0x06, 2, 2, 0x00};
    ASSERT_TRUE(Decode(zeros, 4, &out));
    EXPECT_EQ(out, (Bytes{'a', 'a', 'a', 'a'}));
}
