// Random blocks of every column type through one encoder, block after block,
// read back bit for bit; and corrupted blocks refused or read without
// touching memory outside them (run under AddressSanitizer).
#include "Support/Slick/Slick.h"

#include <gtest/gtest.h>

#include "slick_testing.h"

using namespace Tavro::Support;
using namespace SlickTesting;

namespace
{
// Starts from AllTypes so that every type occurs at least once, then adds 0 to 5 repeats. The
// shuffle moves a type to different column positions from table to table.
std::vector<COLTYPE> RandomTypes(std::mt19937& random)
{
    std::vector<COLTYPE> types = AllTypes();
    const size_t extra = random() % 6;
    for (size_t i = 0; i < extra; ++i)
    {
        types.push_back(static_cast<COLTYPE>(random() % SLICK_TYPE_COUNT));
    }
    std::shuffle(types.begin(), types.end(), random);
    return types;
}

// One generator serves the columns in order, so the content of a column depends on the seed and on
// the types and row count of the columns before it.
Table RandomTable(const std::vector<COLTYPE>& types, size_t rows, unsigned seed)
{
    RandomColumns columns(seed);
    Table table;
    for (COLTYPE type : types)
    {
        table.push_back(columns.Column(type, rows));
    }
    return table;
}

// Reads every byte of every mapped cell.
unsigned TouchCells(DESLICK* decoder, size_t columns)
{
    const uint32_t rows = deslick_rows(decoder);
    std::vector<val_s> cells(columns * rows);
    deslick_map(decoder, cells.data());
    unsigned sum = 0;
    for (const val_s& cell : cells)
    {
        // A NULL cell has a negative length, so the loop body does not run and its data pointer is
        // never read.
        for (int64_t i = 0; i < cell.leng; ++i)
        {
            sum += static_cast<const uint8_t*>(cell.data)[i];
        }
    }
    return sum;
}

// deslick_load returns 0 for a block it accepts; the comparison turns that into true for loaded
// and false for refused.
bool LoadsExact(DESLICK* decoder, const Bytes& block)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[block.size() + 1]);
    std::copy(block.begin(), block.end(), exact.get());
    return deslick_load(decoder, exact.get(), block.size()) == 0;
}
} // namespace

TEST(SlickRoundTripTest, RandomBlocksOfEveryTypeReadBackBitForBit)
{
    std::mt19937 random(2024);
    for (int table = 0; table < 12; ++table)
    {
        const std::vector<COLTYPE> types = RandomTypes(random);
        // The column types are fixed when encoder and decoder are created, so each table with its
        // own type list needs a new pair.
        EnslickPtr encoder(enslick_create(static_cast<unsigned>(types.size()), types.data(), slick_version));
        DeslickPtr decoder(deslick_create(static_cast<unsigned>(types.size()), types.data(), slick_version));
        // Several blocks through the same encoder: deduplication and Huffman
        // coding switch off and on between them.
        for (int block = 0; block < 8; ++block)
        {
            // Blocks 0, 3 and 6 get 1 to 3000 rows and the others 1 to 60, so one encoder goes
            // from large blocks to small ones and back. A block never has zero rows here.
            const size_t rows = 1 + random() % (block % 3 == 0 ? 3000 : 60);
            const Table cells = RandomTable(types, rows, random());
            size_t bound = 0;
            const Bytes bytes = EncodeBlock(encoder.get(), cells, &bound);
            ASSERT_FALSE(bytes.empty());
            // EncodeBlock takes the bound from enslick_size before saving and allocates exactly
            // that much, so a larger written length would mean that the save overran its buffer.
            EXPECT_LE(bytes.size(), bound);
            Table decoded;
            ASSERT_TRUE(DecodeBlock(decoder.get(), bytes, types.size(), &decoded)) << table << "/" << block;
            for (size_t column = 0; column < types.size(); ++column)
            {
                // Cells compare as byte strings, not as numbers: a NaN equals itself, 0.0 differs
                // from -0.0, and a NULL differs from an empty string.
                ASSERT_EQ(decoded[column], cells[column])
                    << "table " << table << " block " << block << " column " << column << " "
                    << slick_type_names[types[column]];
            }
        }
    }
}

TEST(SlickRoundTripTest, RepetitiveByteStringsCompressAndReadBack)
{
    // Duplicates, long shared prefixes and a small alphabet: every byte-string
    // feature pays here.
    const COLTYPE types[] = {ETC};
    EnslickPtr encoder(enslick_create(1, types, slick_version));
    DeslickPtr decoder(deslick_create(1, types, slick_version));
    std::mt19937 random(3);
    for (int block = 0; block < 5; ++block)
    {
        std::vector<Cell> cells;
        size_t plain = 0;
        // 5000 rows draw from 300 different strings, so each string occurs about 17 times in a
        // block.
        for (int row = 0; row < 5000; ++row)
        {
            cells.push_back(Text("https://example.org/items/" + std::to_string(random() % 300)));
            plain += cells.back()->size();
        }
        const Bytes bytes = EncodeBlock(encoder.get(), {cells});
        // Each text has 27 to 29 bytes, so plain lies between 135,000 and 145,000 and the block
        // must stay below roughly 7 bytes a row. Lengths and NULL marks are not counted in plain.
        EXPECT_LT(bytes.size(), plain / 4) << block;
        Table decoded;
        ASSERT_TRUE(DecodeBlock(decoder.get(), bytes, 1, &decoded));
        EXPECT_EQ(decoded[0], cells);
    }
}

TEST(SlickRoundTripTest, EveryTruncationIsRefused)
{
    std::mt19937 random(11);
    const std::vector<COLTYPE> types = AllTypes();
    EnslickPtr encoder(enslick_create(static_cast<unsigned>(types.size()), types.data(), slick_version));
    DeslickPtr decoder(deslick_create(static_cast<unsigned>(types.size()), types.data(), slick_version));
    for (int round = 0; round < 3; ++round)
    {
        const Bytes bytes = EncodeBlock(encoder.get(), RandomTable(types, 40 + round * 100, random()));
        // The whole block must load first; otherwise the refusals below would prove nothing about
        // the cut.
        ASSERT_TRUE(LoadsExact(decoder.get(), bytes));
        // Runs from the empty block up to one byte short of the full length, which is the only
        // length that may load.
        for (size_t length = 0; length < bytes.size(); ++length)
        {
            EXPECT_FALSE(LoadsExact(decoder.get(), Bytes(bytes.begin(), bytes.begin() + static_cast<long>(length))))
                << length;
        }
    }
}

TEST(SlickRoundTripTest, FlippedBitsAreRefusedOrReadInsideTheBlock)
{
    std::mt19937 random(12);
    const std::vector<COLTYPE> types = AllTypes();
    EnslickPtr encoder(enslick_create(static_cast<unsigned>(types.size()), types.data(), slick_version));
    DeslickPtr decoder(deslick_create(static_cast<unsigned>(types.size()), types.data(), slick_version));
    size_t refused = 0;
    size_t flips = 0;
    for (int round = 0; round < 3; ++round)
    {
        const Bytes bytes = EncodeBlock(encoder.get(), RandomTable(types, 30, random()));
        // Flips each bit of the block once, always in a fresh copy, so no two flips add up. Bit
        // 13, for example, is bit 5 of byte 1.
        for (size_t bit = 0; bit < 8 * bytes.size(); ++bit)
        {
            Bytes corrupt = bytes;
            corrupt[bit / 8] = static_cast<uint8_t>(corrupt[bit / 8] ^ (1u << (bit % 8)));
            ++flips;
            if (LoadsExact(decoder.get(), corrupt))
            {
                // A flip the decoder accepts may change values, so the cells are only read and not
                // compared with the input.
                TouchCells(decoder.get(), types.size());
            }
            else
            {
                ++refused;
            }
        }
    }
    // Flips in the structure are refused, flips in value bytes change values.
    EXPECT_GT(refused, 0u);
    // At least one flip must load, or TouchCells would never have run and the test would have
    // covered refusals only.
    EXPECT_LT(refused, flips);
}
