// Row hashing: the bucket is a bit field of the 64-bit value; one hasher
// gives equal values for equal keys of both inputs while two hashers differ
// (random seeds); two keys are combined by MurmurHash3 with seed 0 over their
// 16 bytes; a stale stored hash is read from the row.
#include "relational_testing.h"

#include "DSI/DSIBinaryHasher.h"
#include "DSI/IColumn.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashRowView.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/IndexRowView.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RowHasher.h"
#include "Support/DriverRandom.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace RelationalTesting;
using Tavro::Support::DriverRandom;

// Rows of (BIGINT key, VARCHAR key, stored hash).
class RowHashingTest : public RelationalOperatorTest
{
protected:
    // Writes one row as three cells in column order; the block has three columns, so a call left
    // out would shift every later cell. The stored hash defaults to 0 because the tests that hash
    // afresh don't depend on it.
    void WriteRow(MemBlock& io_block, int64_t in_number, const std::string& in_text, uint64_t in_hash = 0)
    {
        io_block.WriteData(reinterpret_cast<const unsigned char*>(&in_number), sizeof in_number);
        io_block.WriteData(reinterpret_cast<const unsigned char*>(in_text.data()),
                           static_cast<int32_t>(in_text.size()));
        io_block.WriteData(reinterpret_cast<const unsigned char*>(&in_hash), sizeof in_hash);
    }

    // The full hash of each row of the block through the hasher.
    std::vector<uint64_t> HashAll(RowHasher& io_hasher, MemBlock& io_block, const std::vector<uint16_t>& in_keys)
    {
        // One view and one row wrapper serve the whole block: the wrapper reads its keys through
        // the view, so moving the view is enough to hash the next row.
        IndexRowView view(&io_block, m_columns.Get(), m_dataNeeded, 3);
        HashRowView row(&view, in_keys);
        std::vector<uint64_t> values;
        for (uint32_t i = 0; i < io_block.GetNumRows(); ++i)
        {
            view.SetRowNum(0, i);
            uint64_t full = 0;
            const uint32_t bucket = io_hasher.Hash(row, &full);
            // The mask comes from the hasher's own width, which fits a modulus of 2 or more. With
            // modulus 16 at offset 0 it is 15, so the bucket is the low four bits of the full
            // value.
            EXPECT_EQ((full >> io_hasher.GetOffset()) & ((1u << io_hasher.GetBitsToUse()) - 1), bucket);
            values.push_back(full);
        }
        return values;
    }

    // Describes just the two key columns; the third cell, the stored hash, has no entry here.
    AutoPtr<Tavro::DSI::IColumns> m_columns = ColumnsOf({SQL_BIGINT, SQL_VARCHAR});
    const std::vector<int16_t> m_dataNeeded = {0, 1, 2};
    const std::vector<uint16_t> m_numberKey = {0};
    const std::vector<uint16_t> m_bothKeys = {0, 1};
};

// Does not go through HashAll: for a modulus of 1 the hasher still reports one bit, and HashAll's
// mask of 1 would expect bucket 1 for an odd hash where the bucket is 0.
TEST_F(RowHashingTest, TheModulusChoosesTheWidthOfTheBucketField)
{
    struct Case
    {
        uint32_t m_modulus;
        uint8_t m_offset;
        uint8_t m_bits;
    };
    MemBlock block(3, 64);
    // The numbers must be distinct, since the number is the one key hashed here and the text is
    // the same in each row. Even at 16 buckets that leaves about 12 rows for each.
    for (int64_t i = 0; i < 200; ++i)
    {
        WriteRow(block, i, "x");
    }
    for (const Case& testCase : std::vector<Case>{{16, 0, 4}, {16, 4, 4}, {4, 8, 2}, {2, 0, 1}, {1, 0, 1}})
    {
        SCOPED_TRACE(std::to_string(testCase.m_modulus) + " at " + std::to_string(testCase.m_offset));
        RowHasher hasher(testCase.m_modulus, testCase.m_offset, true);
        EXPECT_EQ(testCase.m_bits, hasher.GetBitsToUse());
        IndexRowView view(&block, m_columns.Get(), m_dataNeeded, 3);
        HashRowView row(&view, m_numberKey);
        std::set<uint32_t> buckets;
        for (uint32_t i = 0; i < block.GetNumRows(); ++i)
        {
            view.SetRowNum(0, i);
            uint64_t full = 0;
            const uint32_t bucket = hasher.Hash(row, &full);
            // Masks with the modulus less one. For modulus 4 at offset 8 this takes bits 8 and 9;
            // for modulus 1 the mask is 0 and the bucket is 0 whatever the hash.
            EXPECT_EQ(static_cast<uint32_t>((full >> testCase.m_offset) & (testCase.m_modulus - 1)), bucket);
            buckets.insert(bucket);
        }
        // 200 rows fill every bucket; a modulus of 1 only bucket 0.
        EXPECT_EQ(testCase.m_modulus, buckets.size());
        EXPECT_EQ(0u, *buckets.begin());
    }
}

TEST_F(RowHashingTest, OneHasherAgreesForBothInputsAndTwoHashersDiffer)
{
    MemBlock left(3, 64);
    MemBlock right(3, 64);
    for (int64_t i = 0; i < 20; ++i)
    {
        WriteRow(left, i, "k" + std::to_string(i));
        // The right texts end in two extra spaces, so the equality below also requires that
        // trailing spaces do not change a VARCHAR key's hash.
        WriteRow(right, i, "k" + std::to_string(i) + "  ");
    }
    RowHasher shared(16, 0, true);
    EXPECT_EQ(HashAll(shared, left, m_bothKeys), HashAll(shared, right, m_bothKeys));
    RowHasher other(16, 0, true);
    // Compares the 20 values as a whole: one differing row is enough, so a chance collision in a
    // single row does not fail the test.
    EXPECT_NE(HashAll(shared, left, m_bothKeys), HashAll(other, left, m_bothKeys));
    // New seeds after the hashers are cleared.
    const std::vector<uint64_t> before = HashAll(shared, left, m_bothKeys);
    shared.ClearHashers();
    EXPECT_NE(before, HashAll(shared, left, m_bothKeys));
}

TEST_F(RowHashingTest, OneKeyIsItsColumnsHashAndTwoAreCombinedOverSixteenBytes)
{
    MemBlock block(3, 64);
    const int64_t number = 123456789;
    const std::string text = "key";
    WriteRow(block, number, text);

    // The seeds come from the driver's own generator, started again here.
    DriverRandom::Seed(7);
    // Built after the generator is seeded and used before it is seeded again, so the column's seed
    // is the first number drawn, whether the draw happens on construction or at the first hash.
    RowHasher single(16, 0, true);
    const uint64_t singleValue = HashAll(single, block, m_numberKey).front();
    DriverRandom::Seed(7);
    const unsigned int numberSeed = DriverRandom::Next();
    // A single key's value is the column hasher's result as it stands, with no combining step over
    // it.
    EXPECT_EQ(m_columns->GetColumn(0)->CreateHasher(numberSeed)->Hash(
                  reinterpret_cast<const unsigned char*>(&number), sizeof number),
              singleValue);

    DriverRandom::Seed(8);
    RowHasher pair(16, 0, true);
    const uint64_t pairValue = HashAll(pair, block, m_bothKeys).front();
    DriverRandom::Seed(8);
    // The order of the two draws matters: the first number seeds the first key's hasher and the
    // second number the second's. Swapped, the expected value would differ.
    const unsigned int firstSeed = DriverRandom::Next();
    const unsigned int secondSeed = DriverRandom::Next();
    // The two 64-bit column hashes lie side by side in key order, 2 * 8 = 16 bytes.
    const uint64_t parts[2] = {
        m_columns->GetColumn(0)->CreateHasher(firstSeed)->Hash(reinterpret_cast<const unsigned char*>(&number),
                                                               sizeof number),
        m_columns->GetColumn(1)->CreateHasher(secondSeed)->Hash(reinterpret_cast<const unsigned char*>(text.data()),
                                                                static_cast<unsigned int>(text.size()))};
    Tavro::DSI::DSIBinaryHasher combining;
    EXPECT_EQ(combining.Hash(reinterpret_cast<const unsigned char*>(parts), sizeof parts), pairValue);
}

TEST_F(RowHashingTest, WithoutRehashingAStaleRowGivesItsStoredHash)
{
    MemBlock block(3, 64);
    WriteRow(block, 1, "a", 0xABCDEF0123456789ULL);
    IndexRowView view(&block, m_columns.Get(), m_dataNeeded, 3);
    HashRowView row(&view, m_numberKey);
    view.SetRowNum(0, 0);
    // Being stale is what makes the hasher below take the value from the stored column.
    view.SetIsInfoStale(true);
    RowHasher stored(16, 4, false);
    uint64_t full = 0;
    // The stored value ends in hex 89. Shifted right by 4 its last digit is 8, and the four-bit
    // mask keeps just that digit.
    EXPECT_EQ(0x8u, stored.Hash(row, &full));
    EXPECT_EQ(0xABCDEF0123456789ULL, full);
    // The row now answers the value without reading its column.
    EXPECT_FALSE(view.GetIsInfoStale());
    EXPECT_EQ(0xABCDEF0123456789ULL, row.GetHashValue());

    // Computing afresh leaves the stored column as it was.
    RowHasher fresh(16, 0, true);
    fresh.Hash(row, &full);
    EXPECT_NE(0xABCDEF0123456789ULL, full);
    // Marked stale once more so that the check concerns the cell in the block, not the value the
    // fresh hash left with the row.
    view.SetIsInfoStale(true);
    EXPECT_EQ(0xABCDEF0123456789ULL, view.ReadInfoColumn());
}

TEST_F(RowHashingTest, TheHashColumnIsOneUnsignedBigintMetadata)
{
    Tavro::Support::SqlTypeMetadata* metadata = HashRowView::GetMetadata();
    EXPECT_EQ(SQL_BIGINT, metadata->GetSqlType());
    EXPECT_TRUE(metadata->IsUnsigned());
    // Both calls return the same pointer: the metadata is shared, so a caller must not delete it.
    EXPECT_EQ(metadata, HashRowView::GetMetadata());
    // The block stays empty, as the checks below need no current row.
    MemBlock block(3, 64);
    IndexRowView view(&block, m_columns.Get(), m_dataNeeded, 3);
    HashRowView row(&view, m_bothKeys);
    EXPECT_EQ(std::vector<uint16_t>({0, 1}), row.GetHashColumns());
    EXPECT_EQ(&view, row.GetWrapped());
    EXPECT_EQ(m_columns->GetColumn(1), row.GetColumn(static_cast<uint16_t>(1)));
}

} // namespace
