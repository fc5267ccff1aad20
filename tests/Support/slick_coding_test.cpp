// The coders the column compressor is built from: their byte forms, and
// corrupt input refused without reading past the end.
#include "Support/Slick/SlickCoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace Tavro::Support;

namespace
{
using Bytes = std::vector<uint8_t>;

// Checks the coders one at a time: single numbers, bit vectors and length vectors. The Save
// helpers turn plain values into the bytes a coder writes, and the tests compare these with known
// forms, load them back and feed damaged forms to the loaders. Savers return the position after
// the last byte written; loaders take the start and end of the input and return the position after
// what they read, or nullptr when they refuse it. Here the buffer starts at the largest size of a
// number and is cut to the bytes written.
Bytes SaveNumber(uint32_t value)
{
    Bytes out(SLICK_NUM_MAX_BYTES);
    out.resize(static_cast<size_t>(slick_num_save(out.data(), value) - out.data()));
    return out;
}

Bytes SaveLengths(const std::vector<uint32_t>& values)
{
    ULENVEC vector;
    ulenvec_fit(&vector, values.size());
    for (uint32_t value : values)
    {
        ulenvec_put(&vector, value);
    }
    Bytes out(ulenvec_save_size(&vector));
    // ulenvec_save_size is exact, not an upper limit: saving must end at the last byte of the
    // buffer.
    EXPECT_EQ(ulenvec_save(&vector, out.data()), out.data() + out.size());
    return out;
}

Bytes SaveBits(const std::vector<uint32_t>& setRows, uint32_t rows)
{
    BITVEC vector;
    for (uint32_t row : setRows)
    {
        bitvec_set(&vector, row);
    }
    // This size is only an upper limit, because trailing zero bytes are not written; the end
    // returned by bitvec_save gives the real one.
    Bytes out(bitvec_save_bound(rows));
    out.resize(static_cast<size_t>(bitvec_save(&vector, out.data(), rows) - out.data()));
    return out;
}

// The bytes copied to the heap at their exact size, so that ASan sees any
// read past the end.
const uint8_t* Exact(std::vector<uint8_t>& heap)
{
    // Spare capacity could hide a read past the end. Shrinking may move the bytes, so the address
    // is taken afterwards.
    heap.shrink_to_fit();
    return heap.data();
}
} // namespace

// Numbers above 1 are split into groups of seven bits, highest first, each shifted left by one;
// only the last byte has its low bit set. 200 is 1 * 128 + 72, which gives 2 and 145. The numbers
// 0 and 1 are saved as the bytes 0 and 1.
TEST(SlickNumberTest, GoldenBytes)
{
    const struct
    {
        uint32_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0}},
        {1, {1}},
        {2, {5}},
        {127, {255}},
        {128, {2, 1}},
        {200, {2, 145}},
        {16383, {254, 255}},
        {16384, {2, 0, 1}},
        {UINT32_MAX, {0x1E, 0xFE, 0xFE, 0xFE, 0xFF}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SaveNumber(c.value), c.bytes) << c.value;
        EXPECT_EQ(slick_num_size(c.value), c.bytes.size()) << c.value;
        // Starts at a number that no case uses, so a load that leaves it untouched is noticed.
        uint32_t read = 12345;
        EXPECT_EQ(slick_num_load(c.bytes.data(), c.bytes.data() + c.bytes.size(), &read),
                  c.bytes.data() + c.bytes.size());
        EXPECT_EQ(read, c.value);
    }
}

TEST(SlickNumberTest, RoundTripsEveryBitLength)
{
    for (unsigned bits = 0; bits <= 32; ++bits)
    {
        // The largest and the smallest number of each bit length, such as 255 and 128 for 8 bits.
        // The shift is done in 64 bits because 2^32 does not fit in 32.
        for (uint32_t value : {bits == 0 ? 0u : (uint32_t)(((uint64_t{1} << bits) - 1)),
                               bits == 0 ? 0u : (uint32_t)(uint64_t{1} << (bits - 1))})
        {
            Bytes bytes = SaveNumber(value);
            uint32_t read = 0;
            ASSERT_EQ(slick_num_load(bytes.data(), bytes.data() + bytes.size(), &read), bytes.data() + bytes.size());
            EXPECT_EQ(read, value);
        }
    }
}

TEST(SlickNumberTest, RefusesTruncatedAndOverlongNumbers)
{
    uint32_t value = 0;
    // The low bit of 2 is clear, so it promises another byte.
    Bytes truncated = {2};
    EXPECT_EQ(slick_num_load(truncated.data(), truncated.data() + truncated.size(), &value), nullptr);
    Bytes empty;
    EXPECT_EQ(slick_num_load(empty.data(), empty.data(), &value), nullptr);
    // Six groups, or five whose value needs more than 32 bits.
    Bytes tooMany = {2, 2, 2, 2, 2, 1};
    EXPECT_EQ(slick_num_load(tooMany.data(), tooMany.data() + tooMany.size(), &value), nullptr);
    // 0x20 is the group 16, and 16 * 2^28 is 2^32, one more than fits. With 0x1E, the group 15,
    // five bytes still fit.
    Bytes tooLarge = {0x20, 0, 0, 0, 1};
    EXPECT_EQ(slick_num_load(tooLarge.data(), tooLarge.data() + tooLarge.size(), &value), nullptr);
}

TEST(SlickBitVectorTest, SavesOnlyUpToTheLastNonZeroByte)
{
    EXPECT_EQ(SaveBits({}, 100), (Bytes{0}));
    // Row r is bit r % 8 of byte r / 8, so rows 0, 3 and 7 give 1 + 8 + 128 = 0x89. The leading
    // number counts the bytes kept.
    EXPECT_EQ(SaveBits({0, 3, 7}, 100), (Bytes{1, 0x89}));
    EXPECT_EQ(SaveBits({9}, 100), (Bytes{5, 0x00, 0x02}));
}

TEST(SlickBitVectorTest, LoadsWhatWasSavedAndCounts)
{
    const std::vector<uint32_t> rows = {1, 2, 17, 63, 64, 99};
    Bytes saved = SaveBits(rows, 100);
    BITVEC loaded;
    ASSERT_EQ(bitvec_load(&loaded, saved.data(), saved.data() + saved.size(), 100), saved.data() + saved.size());
    EXPECT_EQ(bitvec_count(&loaded, 100), rows.size());
    for (uint32_t row = 0; row < 100; ++row)
    {
        // Clear rows are compared as well, so a stray bit is noticed.
        EXPECT_EQ(bitvec_get(&loaded, row), std::find(rows.begin(), rows.end(), row) != rows.end()) << row;
    }
    EXPECT_GE(loaded.bytes.size(), 13u);
}

TEST(SlickBitVectorTest, LoadClearsBytesAnEarlierLoadSet)
{
    // Row 60 lies in byte 7, while the second vector saves only byte 0. If the load left byte 7
    // alone, the count would be 2.
    Bytes full = SaveBits({60}, 64);
    Bytes shorter = SaveBits({1}, 64);
    BITVEC vector;
    ASSERT_NE(bitvec_load(&vector, full.data(), full.data() + full.size(), 64), nullptr);
    ASSERT_NE(bitvec_load(&vector, shorter.data(), shorter.data() + shorter.size(), 64), nullptr);
    EXPECT_EQ(bitvec_count(&vector, 64), 1u);
}

TEST(SlickBitVectorTest, RefusesCorruptVectors)
{
    BITVEC vector;
    // More bytes than 10 rows take; a bit set past the last row; too short.
    Bytes tooLong = {7, 1, 1, 1};
    // 0x04 in byte 1 is row 10, while the last of ten rows is 9.
    Bytes pastLastRow = {5, 0, 0x04};
    Bytes truncated = {5, 1};
    EXPECT_EQ(bitvec_load(&vector, tooLong.data(), tooLong.data() + tooLong.size(), 10), nullptr);
    EXPECT_EQ(bitvec_load(&vector, pastLastRow.data(), pastLastRow.data() + pastLastRow.size(), 10), nullptr);
    EXPECT_EQ(bitvec_load(&vector, truncated.data(), truncated.data() + truncated.size(), 10), nullptr);
}

TEST(SlickLengthVectorTest, GoldenBytes)
{
    // Count 3, minimum 5 and width 2, then the differences 0, 1, 2 packed from the low bit: 1 * 4
    // + 2 * 16 = 36. Count and minimum are saved numbers, the width is a plain byte. Equal values
    // have width 0 and no stream.
    EXPECT_EQ(SaveLengths({5, 6, 7}), (Bytes{7, 11, 2, 36}));
    EXPECT_EQ(SaveLengths({9, 9, 9, 9}), (Bytes{9, 19, 0}));
    EXPECT_EQ(SaveLengths({}), (Bytes{0}));
    // Values crossing word boundaries: 0 and 2^32 - 1 in 32 bits each.
    EXPECT_EQ(SaveLengths({0, UINT32_MAX, 0}),
              (Bytes{7, 0, 32, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

TEST(SlickLengthVectorTest, RoundTripsEveryWidth)
{
    std::mt19937 random(21);
    for (unsigned width = 0; width <= 32; ++width)
    {
        // At width 32 the differences already reach 2^32 - 1, so any minimum above 0 would
        // overflow the values.
        const uint32_t minimum = width == 32 ? 0 : random() % 1000;
        std::vector<uint32_t> values;
        for (int i = 0; i < 77; ++i)
        {
            const uint64_t span = width == 0 ? 0 : (uint64_t{1} << width) - 1;
            values.push_back(static_cast<uint32_t>(minimum + (span == 0 ? 0 : random() % (span + 1))));
        }
        if (width > 0)
        {
            // Forces the largest difference, and values[5] below forces the minimum, so the vector
            // needs exactly this width whatever the random values are.
            values[3] = static_cast<uint32_t>(minimum + ((uint64_t{1} << width) - 1));
        }
        values[5] = minimum;
        std::vector<uint8_t> saved = SaveLengths(values);
        ULENVEC loaded;
        const uint8_t* bytes = Exact(saved);
        ASSERT_EQ(ulenvec_load(&loaded, bytes, bytes + saved.size(), 1000), bytes + saved.size()) << width;
        ASSERT_EQ(loaded.count, values.size());
        // The vector's storage may be longer than its count, so only the first count entries are
        // compared.
        EXPECT_EQ(std::vector<uint32_t>(loaded.values.begin(), loaded.values.begin() + loaded.count), values)
            << width;
    }
}

TEST(SlickLengthVectorTest, RefusesCorruptVectors)
{
    // A count of 0 is refused on loading although saving an empty vector writes it. The short
    // stream has two bytes where three 8-bit values need three. In the last case the minimum is
    // 2^32 - 1 and the difference 1, so the sum overflows.
    const struct
    {
        const char* what;
        Bytes bytes;
        uint32_t maxCount;
    } cases[] = {
        {"count 0", {0}, 100},
        {"count above the limit", {9, 3, 0}, 3},
        {"width 33", {7, 1, 33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 100},
        {"stream cut short", {7, 1, 8, 1, 2}, 100},
        {"no width byte", {7, 1}, 100},
        {"value above 32 bits", {3, 0x1E, 0xFE, 0xFE, 0xFE, 0xFF, 1, 1}, 100},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> heap = c.bytes;
        ULENVEC vector;
        const uint8_t* bytes = Exact(heap);
        EXPECT_EQ(ulenvec_load(&vector, bytes, bytes + heap.size(), c.maxCount), nullptr) << c.what;
    }
}

TEST(SlickLengthVectorTest, GrowsToPowersOfTwoOfAtLeastEight)
{
    ULENVEC vector;
    ulenvec_fit(&vector, 1);
    EXPECT_EQ(vector.values.size(), 8u);
    ulenvec_fit(&vector, 9);
    EXPECT_EQ(vector.values.size(), 16u);
    // Asking for less room than there is does not shrink the vector.
    ulenvec_fit(&vector, 3);
    EXPECT_EQ(vector.values.size(), 16u);
    BITVEC bits;
    bitvec_fit_(&bits, 33);
    EXPECT_EQ(bits.bytes.size(), 64u);
}
