// MurmurHash3 (x64, 128-bit, first half): published digests, the null rule
// and independence from alignment.

#include "Support/MurmurHashUtility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Tavro::Support::MurmurHashUtility;

namespace {

// The length comes from size(), so a NUL inside the text would be hashed like any other byte.
uint64_t HashText(const std::string& in_text, unsigned int in_seed)
{
    return MurmurHashUtility::Hash(reinterpret_cast<const unsigned char*>(in_text.data()),
                                   static_cast<unsigned int>(in_text.size()), in_seed);
}

} // namespace

TEST(MurmurHash, MatchesPublishedDigests)
{
    // First halves of the reference implementation's 128-bit digests.
    EXPECT_EQ(0u, HashText("", 0));
    // These 43 bytes make two whole 16-byte blocks and an 11-byte tail, while "foo" below is tail
    // only.
    EXPECT_EQ(0xe34bbc7bbc071b6cULL, HashText("The quick brown fox jumps over the lazy dog", 0));
    EXPECT_EQ(16316970633193145697ULL, HashText("foo", 0));
}

TEST(MurmurHash, NullDataGivesTheSeed)
{
    // The length of 10 must not lead to a read through the null pointer.
    EXPECT_EQ(0u, MurmurHashUtility::Hash(nullptr, 10, 0));
    EXPECT_EQ(77u, MurmurHashUtility::Hash(nullptr, 0, 77));
}

TEST(MurmurHash, SeedAndEveryByteOfEveryTailLengthMatter)
{
    std::string text;
    // Lengths 0 to 15 have no whole block, 16 to 31 have one and 32 to 40 have two, so each tail
    // length from 0 to 15 occurs.
    for (int length = 0; length <= 40; ++length)
    {
        EXPECT_NE(HashText(text, 0), HashText(text, 1)) << length;
        for (int i = 0; i < length; ++i)
        {
            std::string changed = text;
            // A single flipped bit is enough: a tail byte left out of the hash would make both
            // results equal.
            changed[i] = static_cast<char>(changed[i] ^ 0x01);
            EXPECT_NE(HashText(text, 3), HashText(changed, 3)) << length << " byte " << i;
        }
        text.push_back(static_cast<char>('a' + length % 26));
    }
}

TEST(MurmurHash, UnalignedDataHashesAlike)
{
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
    // The 8 spare bytes leave room for the copy at the largest offset, 7.
    std::vector<unsigned char> storage(text.size() + 8);
    for (size_t offset = 0; offset < 8; ++offset)
    {
        std::memcpy(storage.data() + offset, text.data(), text.size());
        EXPECT_EQ(HashText(text, 9),
                  MurmurHashUtility::Hash(storage.data() + offset, static_cast<unsigned int>(text.size()), 9));
    }
}
