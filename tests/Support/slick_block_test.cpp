// The serialized block of the column compressor: golden bytes of each column
// type, the adaptive choices of the encoder, and what the decoder refuses.
#include "Support/Slick/Slick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "slick_testing.h"

using namespace Tavro::Support;
using namespace SlickTesting;

namespace
{
// Drives an encoder and a decoder, both created for the same column types and version, so that a
// test can encode a table, compare the bytes and decode them again. Encode and Decode report
// failures to the running test, while Loads only answers, which the refusal tests need. The
// encoder lives as long as the Codec and carries its adaptive choices from one block to the next,
// so the order of Encode calls matters and a test that needs a fresh encoder makes a new Codec.
// Encoder and Decoder lend the raw handles for direct calls.
class Codec
{
public:
    explicit Codec(std::vector<COLTYPE> types)
        : m_types(std::move(types)),
          m_encoder(enslick_create(static_cast<unsigned>(m_types.size()), m_types.data(), slick_version)),
          m_decoder(deslick_create(static_cast<unsigned>(m_types.size()), m_types.data(), slick_version))
    {
    }

    Bytes Encode(const Table& table)
    {
        size_t bound = 0;
        Bytes block = EncodeBlock(m_encoder.get(), table, &bound);
        // The size announced for a block is an upper limit: the saved block may be shorter but not
        // longer.
        EXPECT_LE(block.size(), bound);
        return block;
    }

    Table Decode(const Bytes& block)
    {
        Table table;
        // A block that fails to load marks the test as failed but does not stop it; the caller
        // then gets the table as DecodeBlock left it.
        EXPECT_TRUE(DecodeBlock(m_decoder.get(), block, m_types.size(), &table));
        return table;
    }

    bool Loads(const Bytes& block)
    {
        Table table;
        return DecodeBlock(m_decoder.get(), block, m_types.size(), &table);
    }

    ENSLICK* Encoder()
    {
        return m_encoder.get();
    }

    DESLICK* Decoder()
    {
        return m_decoder.get();
    }

private:
    // Declared first because members are initialised in declaration order and both handles are
    // created from m_types; the constructor's parameter has been moved from by then.
    std::vector<COLTYPE> m_types;
    EnslickPtr m_encoder;
    DeslickPtr m_decoder;
};

// Joins the binary head of a block and its value bytes, so that expected blocks can spell their
// text as a string.
Bytes Cat(Bytes head, const std::string& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The block of one DBL value: header, lengths vector of one count c, bytes.
Bytes OneDoubleBlock(const Bytes& valueBytes)
{
    const uint8_t count = static_cast<uint8_t>(valueBytes.size());
    // The fifth byte is the value's length as a saved number: 0 and 1 stand for themselves and
    // larger ones, up to 127, become 2n + 1, so eight bytes give 17. The last 0 is the bit width,
    // since a single length needs no differences.
    Bytes block = {1, 0xE5, 0x02, 1, static_cast<uint8_t>(count < 2 ? count : 2 * count + 1), 0};
    for (uint8_t byte : valueBytes)
    {
        block.push_back(byte);
    }
    return block;
}

// Gives the raw bits so that doubles can be compared exactly: with == a NaN differs from itself
// and -0.0 equals 0.0.
uint64_t Bits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
} // namespace

TEST(SlickBlockTest, AllNullColumnIsMarkerAndFlagsOnly)
{
    Codec codec({U32, ETC});
    const Bytes block = codec.Encode({{Null, Null, Null}, {Null, Null, Null}});
    // 7 is the row count 3 (2 * 3 + 1). Each column then has its marker, 0xE0 plus the type
    // number, and flags 1, which stand for NULLs without values. No NULL marks follow, because
    // every row is NULL.
    EXPECT_EQ(block, (Bytes{7, 0xE8, 0x01, 0xE0, 0x01}));
    const Table table = codec.Decode(block);
    EXPECT_EQ(table, (Table{{Null, Null, Null}, {Null, Null, Null}}));
}

// A block is the row count, then for each column a marker, flags and the parts the flags announce.
// In the first case 7 is three rows, 0xE8 the U32 marker and 2 the flag for values; 7, 1, 1, 6 are
// the bit lengths: count 3, minimum 1, width 1, and the differences 0, 1, 1 packed from the low
// bit as 0b110. The number stream leaves out each leading one bit, so 2 and 3 give the bits 0 and
// 1, packed as 0x02.
TEST(SlickBlockTest, NumberGoldenBytes)
{
    const struct
    {
        COLTYPE type;
        std::vector<Cell> cells;
        Bytes block;
    } cases[] = {
        // Lengths 1, 2, 2 and one stream byte: the low bits of 2 and 3.
        {U32, {Number<uint32_t>(1), Number<uint32_t>(2), Number<uint32_t>(3)}, {7, 0xE8, 0x02, 7, 1, 1, 6, 0x02}},
        // 1, -1, 2 zigzag to 1, 2, 3.
        {I32, {Number<int32_t>(1), Number<int32_t>(-1), Number<int32_t>(2)}, {7, 0xE3, 0x02, 7, 1, 1, 6, 0x02}},
        // -128 sign-extended: code 256, nine bits, eight stored.
        {I08, {Number<int8_t>(-128)}, {1, 0xE1, 0x02, 1, 19, 0, 0x00}},
        // Zero and one take no stream bits.
        {U16, {Number<uint16_t>(0), Number<uint16_t>(1)}, {5, 0xE7, 0x02, 5, 0, 1, 0x02}},
        // A NULL between values: the NULL marks come first.
        {U08, {Number<uint8_t>(5), Null, Number<uint8_t>(5)}, {7, 0xE6, 0x03, 1, 0x02, 5, 7, 0, 0x05}},
    };
    for (const auto& c : cases)
    {
        Codec codec({c.type});
        const Bytes block = codec.Encode({c.cells});
        EXPECT_EQ(block, c.block) << slick_type_names[c.type];
        EXPECT_EQ(codec.Decode(block), (Table{c.cells})) << slick_type_names[c.type];
    }
}

TEST(SlickBlockTest, ExtremeIntegersRoundTrip)
{
    // The all-ones 64-bit value stores 63 bits; the smallest signed values
    // need a code one bit wider than their type.
    const std::vector<std::pair<COLTYPE, Cell>> cases = {
        {U64, Number(std::numeric_limits<uint64_t>::max())}, {I64, Number(std::numeric_limits<int64_t>::min())},
        {I64, Number(std::numeric_limits<int64_t>::max())},  {I32, Number(std::numeric_limits<int32_t>::min())},
        {I16, Number(std::numeric_limits<int16_t>::min())},  {U32, Number(std::numeric_limits<uint32_t>::max())},
        {I64, Number<int64_t>(0)},
    };
    for (const auto& c : cases)
    {
        Codec codec({c.first});
        // The middle cell is a zero of the same type: the first bytes of an eight-byte zero, cut
        // to the width of the extreme value. Between two extremes it makes the bit lengths differ,
        // so they are packed with a width above 0.
        const std::vector<Cell> cells = {c.second, Number<int64_t>(0).value().substr(0, c.second->size()), c.second};
        EXPECT_EQ(codec.Decode(codec.Encode({cells})), (Table{cells})) << slick_type_names[c.first];
    }
    Codec codec({U64});
    // The length 64 is saved as 129. The leading one bit is implied, and the other 63 ones fill
    // seven bytes and the low seven bits of the eighth, hence 0x7F.
    EXPECT_EQ(codec.Encode({{Number(std::numeric_limits<uint64_t>::max())}}),
              (Bytes{1, 0xE9, 0x02, 1, 2 * 64 + 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
}

// Values with a short form take two or three bytes here, zero takes none, and the last value is
// stored whole as its IEEE bits 0x400921FB54442D18, highest byte first.
TEST(SlickBlockTest, DoubleGoldenBytes)
{
    const struct
    {
        double value;
        Bytes bytes;
    } cases[] = {
        {0.1, {0x3F, 0xE0}},
        {0.3, {0x3F, 0xF8, 0x00}},
        {1.0 / 3.0, {0x3F, 0xFA}},
        {0.0, {}},
        {3.141592653589793, {0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}},
    };
    for (const auto& c : cases)
    {
        Codec codec({DBL});
        const Bytes block = codec.Encode({{Number(c.value)}});
        EXPECT_EQ(block, OneDoubleBlock(c.bytes)) << c.value;
        EXPECT_EQ(codec.Decode(block), (Table{{Number(c.value)}})) << c.value;
    }
}

TEST(SlickBlockTest, DoublesReadBackBitForBitNegativeZeroIncluded)
{
    const double values[] = {-0.0,
                             1e300,
                             -1e-300,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::signaling_NaN(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             12.25,
                             -7.7,
                             0.2,
                             0.6,
                             0.7,
                             123456.789};
    std::vector<Cell> cells;
    for (double value : values)
    {
        cells.push_back(Number(value));
    }
    Codec codec({DBL});
    const Table decoded = codec.Decode(codec.Encode({cells}));
    // ASSERT ends the test here on a mismatch, because the loop indexes the decoded cells by the
    // positions of the input.
    ASSERT_EQ(decoded[0].size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
    {
        double back;
        std::memcpy(&back, decoded[0][i]->data(), sizeof back);
        EXPECT_EQ(Bits(back), Bits(values[i])) << values[i];
    }
    // Negative zero keeps its sign in the full eight-byte form.
    EXPECT_EQ(codec.Encode({{Number(-0.0)}}), OneDoubleBlock({0x80, 0, 0, 0, 0, 0, 0, 0}));
}

// Three of the sevens in the expected block mean different things: three rows, three references
// and a prefix of 3 bytes. The references 0, 1, 0 pack to 0b010 = 2, and 5, 1, 0 says that two
// stored values have one byte each after the prefix. The third row reads "abc1" through reference
// 0.
TEST(SlickBlockTest, ByteStringsWithPrefixAndReferences)
{
    Codec codec({ETC});
    const std::vector<Cell> cells = {Text("abc1"), Text("abc2"), Text("abc1")};
    const Bytes block = codec.Encode({cells});
    // Flags 14: values, references, prefix. References 0, 1, 0; prefix 3;
    // lengths 1, 1; the prefix once and the two remaining bytes.
    EXPECT_EQ(block, Cat({7, 0xE0, 0x0E, 7, 0, 1, 2, 7, 5, 1, 0}, "abc12"));
    EXPECT_EQ(codec.Decode(block), (Table{cells}));
}

// One encoder must serve all three blocks, since its choice for a block follows from how
// deduplication did in the block before.
TEST(SlickBlockTest, DeduplicationThatDidNotPayPausesForOneBlockThenReturns)
{
    Codec codec({ETC});
    const std::vector<Cell> cells = {Text("abc1"), Text("abc2"), Text("abc1")};
    // First block: duplicated size 6 is not above the unique size 11.
    EXPECT_EQ(codec.Encode({cells})[2], 0x0E);
    // Second block: deduplication off, every value stored.
    const Bytes second = codec.Encode({cells});
    // Without the reference flag 4 the flags fall from 0x0E to 0x0A. 7, 1, 0 now lists three
    // lengths of 1, and the last byte of the repeated value is written again.
    EXPECT_EQ(second, Cat({7, 0xE0, 0x0A, 7, 7, 1, 0}, "abc121"));
    EXPECT_EQ(codec.Decode(second), (Table{cells}));
    // Third block: on again.
    EXPECT_EQ(codec.Encode({cells})[2], 0x0E);
}

TEST(SlickBlockTest, DistinctValuesWriteNoReferencesAndSwitchDeduplicationOff)
{
    Codec codec({ETC});
    // The two values differ in their first byte, so there is no prefix and no flag 8; 5, 5, 0
    // stands for two lengths of 2.
    EXPECT_EQ(codec.Encode({{Text("x1"), Text("y2")}}), Cat({5, 0xE0, 0x02, 5, 5, 0}, "x1y2"));
    // Duplicates in the next block are stored as they come.
    const std::vector<Cell> repeated = {Text("same"), Text("same"), Text("same")};
    const Bytes second = codec.Encode({repeated});
    EXPECT_EQ(second[2] & 0x04, 0);
    EXPECT_EQ(codec.Decode(second), (Table{repeated}));
}

TEST(SlickBlockTest, DuplicatesAreFoundWhateverTheSharedPrefix)
{
    // Short values hash by continuing the hash of the shared prefix; the
    // prefix shrinks as values arrive, and long values hash whole.
    const std::vector<std::string> distinct = {"item-17", "item-170", "item-2", "itex", "i", "",
                                               std::string(40, 'i'), std::string(41, 'i'), "item-17x"};
    // The fixed seed makes the 400 draws the same on each run; the count of nine below relies on
    // every string turning up.
    std::mt19937 random(9);
    Codec codec({ETC});
    std::vector<Cell> cells;
    for (int i = 0; i < 400; ++i)
    {
        cells.push_back(Text(distinct[random() % distinct.size()]));
        // Cells are put in directly, not through Encode, so that the dump sees the column before
        // saving empties it.
        enslick_putval(codec.Encoder(), 0, cells.back()->data(), static_cast<int64_t>(cells.back()->size()));
    }
    char* text = nullptr;
    size_t length = 0;
    FILE* memory = open_memstream(&text, &length);
    ASSERT_NE(memory, nullptr);
    enslick_dump(codec.Encoder(), memory);
    // Closing the stream flushes it and settles text and length, so the dump can be read only
    // after this. The buffer then belongs to the test, which copies it before freeing it.
    std::fclose(memory);
    const std::string dump(text, length);
    std::free(text);
    // Every distinct value stored once: the lengths vector holds nine.
    EXPECT_NE(dump.find("\twidth\t[9 of 16]"), std::string::npos) << dump;
    // enslick_size gives enough room for the block, and the count returned by enslick_save cuts
    // the buffer to the bytes written.
    Bytes block(enslick_size(codec.Encoder()));
    block.resize(static_cast<size_t>(enslick_save(codec.Encoder(), block.data())));
    EXPECT_EQ(codec.Decode(block), (Table{cells}));
}

TEST(SlickBlockTest, PrefixComesFromTheFirstValueAfterLeadingNulls)
{
    Codec codec({ETC});
    const std::vector<Cell> cells = {Null, Null, Text("xyz1"), Null, Text("xyz22")};
    // 11 is five rows, and 5, 1, 1, 2 are the lengths 1 and 2 left after the prefix: count 2,
    // minimum 1, width 1, and the differences 0 and 1 packed as 0b10. NULLs have no entry among
    // the lengths.
    const Bytes block = codec.Encode({cells});
    // NULL marks 0b01011, no references (all distinct), prefix 3.
    EXPECT_EQ(block, Cat({11, 0xE0, 0x0B, 1, 0x0B, 7, 5, 1, 1, 0x02}, "xyz122"));
    EXPECT_EQ(codec.Decode(block), (Table{cells}));
}

TEST(SlickBlockTest, EmptyValueHasAnAddressAndNullHasNone)
{
    Codec codec({ETC, U32});
    ASSERT_EQ(codec.Encode({{Text(""), Null, Text("")}, {Null, Number<uint32_t>(9), Null}}).empty(), false);
    const Bytes block = codec.Encode({{Text(""), Null}, {Null, Number<uint32_t>(9)}});
    ASSERT_EQ(deslick_load(codec.Decoder(), block.data(), block.size()), 0);
    // Two columns of two rows, laid out column by column: cells 0 and 1 are the strings, 2 and 3
    // the numbers.
    std::vector<val_s> cells(4);
    deslick_map(codec.Decoder(), cells.data());
    // An empty string and a NULL differ in both fields: an address with length 0 against no
    // address with length -1.
    EXPECT_NE(cells[0].data, nullptr);
    EXPECT_EQ(cells[0].leng, 0);
    EXPECT_EQ(cells[1].data, nullptr);
    EXPECT_EQ(cells[1].leng, -1);
    EXPECT_EQ(cells[2].data, nullptr);
    // A U32 maps to its full four bytes, although the number 9 takes only three stored bits in the
    // block.
    EXPECT_EQ(cells[3].leng, 4);
}

TEST(SlickBlockTest, HuffmanTriedFromSixteenValueBytes)
{
    Codec codec({ETC});
    // Fifteen bytes: never coded. Sixteen: the single-symbol form pays.
    EXPECT_EQ(codec.Encode({{Text(std::string(15, 'a'))}})[2], 0x0A);
    // A new codec, so that nothing the encoder learned from the first block affects this one.
    Codec sixteen({ETC});
    const Bytes block = sixteen.Encode({{Text(std::string(16, 'a'))}});
    // A lone value is its own prefix, so 33 is a prefix of 16 and the remaining length is 0. Flags
    // 0x1A are values 2, prefix 8 and Huffman 0x10. The last five bytes, four zeros and the
    // symbol, stand for sixteen value bytes.
    EXPECT_EQ(block, (Bytes{1, 0xE0, 0x1A, 33, 1, 0, 0, 0, 0, 0, 0, 'a'}));
    EXPECT_EQ(sixteen.Decode(block), (Table{{Text(std::string(16, 'a'))}}));
}

TEST(SlickBlockTest, HuffmanThatDidNotPayStoresPlainBytes)
{
    Codec codec({ETC});
    std::string noise;
    // Each byte value occurs once, so an optimal code spends eight bits on each and saves nothing,
    // while the code table would still take room.
    for (int i = 0; i < 256; ++i)
    {
        noise += static_cast<char>(i);
    }
    const Bytes block = codec.Encode({{Text(noise)}, });
    EXPECT_EQ(block[2] & 0x10, 0);
    EXPECT_EQ(codec.Decode(block), (Table{{Text(noise)}}));
}

TEST(SlickBlockTest, SavingAgainWithoutCellsWritesAnEmptyBlockThatDoesNotLoad)
{
    Codec codec({I32, ETC});
    codec.Encode({{Number<int32_t>(4)}, {Text("z")}});
    // Saving must have emptied the columns, or the 4 and the "z" would appear again. What is left
    // is the row count 0 in one byte.
    const Bytes empty = codec.Encode({{}, {}});
    EXPECT_EQ(empty, (Bytes{0}));
    EXPECT_FALSE(codec.Loads(empty));
}

TEST(SlickBlockTest, SaveRefusesColumnsOfDifferentRowCounts)
{
    Codec codec({I32, I32});
    // A length of -1 puts a NULL, so column 0 has one row and column 1 none. The block has a
    // single row count for all columns, so saving fails.
    enslick_putval(codec.Encoder(), 0, nullptr, -1);
    Bytes out(enslick_size(codec.Encoder()));
    EXPECT_EQ(enslick_save(codec.Encoder(), out.data()), -1);
}

TEST(SlickBlockTest, CreateRefusesUnknownVersionsAndTypes)
{
    const COLTYPE good[] = {ETC, FLT};
    // Type numbers run from 0 to 10, so 11 is the first one refused.
    const COLTYPE bad[] = {ETC, static_cast<COLTYPE>(11)};
    // The results go into owning pointers, so a handle created against expectation is released
    // too.
    EXPECT_EQ(EnslickPtr(enslick_create(2, good, slick_version + 1)), nullptr);
    EXPECT_EQ(EnslickPtr(enslick_create(2, bad, slick_version)), nullptr);
    EXPECT_NE(EnslickPtr(enslick_create(2, good, -1)), nullptr);
    EXPECT_EQ(DeslickPtr(deslick_create(2, good, slick_version + 1)), nullptr);
    EXPECT_EQ(DeslickPtr(deslick_create(2, bad, slick_version)), nullptr);
    EXPECT_NE(DeslickPtr(deslick_create(2, good, slick_version)), nullptr);
}

TEST(SlickBlockTest, LoadRefusesBlocksThatDoNotAddUp)
{
    Codec codec({U32, ETC});
    const Bytes good = codec.Encode({{Number<uint32_t>(3), Null}, {Text("ab"), Text("abc")}});
    ASSERT_TRUE(codec.Loads(good));
    // The columns have to use up the block exactly, so a single byte after the last one is enough
    // to refuse it.
    Bytes extra = good;
    extra.push_back(0);
    EXPECT_FALSE(codec.Loads(extra));
    // Four bytes end inside column 0: row count, marker, flags and the size of the NULL marks,
    // whose one byte is cut off.
    EXPECT_FALSE(codec.Loads(Bytes(good.begin(), good.begin() + 4)));
    Bytes wrongMarker = good;
    // 0xE3 is the marker of I32. The decoder got its types when it was created and refuses a
    // column whose marker disagrees.
    wrongMarker[1] = 0xE3;
    EXPECT_FALSE(codec.Loads(wrongMarker));
    EXPECT_EQ(deslick_load(codec.Decoder(), nullptr, 10), 1);
    // A failed load leaves no rows, even though this decoder has loaded a block before.
    EXPECT_EQ(deslick_rows(codec.Decoder()), 0u);
    // More rows than the caller allows.
    EXPECT_EQ(deslick_load(codec.Decoder(), good.data(), good.size(), 1), 1);
    // The limit is inclusive: the block has two rows, so 1 refuses and 2 accepts the same bytes.
    EXPECT_EQ(deslick_load(codec.Decoder(), good.data(), good.size(), 2), 0);
}

TEST(SlickBlockTest, LoadRefusesInconsistentColumns)
{
    // Some sizes traced: 21 declares ten value bytes where one follows; 41 declares a 20-bit
    // number, whose 19 stored bits need three bytes where one follows; 19 declares nine bits,
    // which I08 needs for -128 but U08 never does. Marks for every row are refused because an
    // all-NULL column is written with flags 1 alone. The last row count starts with the group 16,
    // and 16 * 2^28 is 2^32.
    const struct
    {
        const char* what;
        COLTYPE type;
        Bytes block;
    } cases[] = {
        {"flags 0", ETC, {1, 0xE0, 0x00}},
        {"unknown flag", U32, {1, 0xE8, 0x22, 1, 0, 0}},
        {"references on a number column", U32, {1, 0xE8, 0x06, 1, 0, 0, 1, 0, 0}},
        {"bytes after an all-NULL column", ETC, {1, 0xE0, 0x01, 0}},
        {"NULL marks that mark every row", ETC, {1, 0xE0, 0x03, 1, 0x01, 1, 0, 0}},
        {"NULL marks that mark no row", ETC, {3, 0xE0, 0x03, 0, 1, 0, 0}},
        {"prefix 0", ETC, {1, 0xE0, 0x0A, 0, 1, 3, 0, 'q'}},
        {"reference past the stored values", ETC, {5, 0xE0, 0x06, 5, 0, 1, 0x02, 1, 3, 0, 'q'}},
        {"more references than rows", ETC, {1, 0xE0, 0x06, 5, 0, 0, 1, 3, 0, 'q'}},
        {"lengths that do not match the rows", ETC, {5, 0xE0, 0x02, 1, 3, 0, 'q'}},
        {"value bytes missing", ETC, {1, 0xE0, 0x02, 1, 21, 0, 'a'}},
        {"Huffman flag with empty values", ETC, {1, 0xE0, 0x12, 1, 0, 0, 0, 0, 0, 0, 'a'}},
        {"double of nine bytes", DBL, {1, 0xE5, 0x02, 1, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"double bytes missing", DBL, {1, 0xE5, 0x02, 1, 17, 0, 0x40}},
        {"eight-bit number of nine bits", U08, {1, 0xE6, 0x02, 1, 19, 0, 0x00}},
        {"number stream missing", I64, {1, 0xE4, 0x02, 1, 41, 0, 0xFF}},
        {"row count past 32 bits", U08, {0x20, 0, 0, 0, 1, 0xE6, 0x01}},
    };
    for (const auto& c : cases)
    {
        Codec codec({c.type});
        EXPECT_FALSE(codec.Loads(c.block)) << c.what;
    }
}

TEST(SlickBlockTest, DecoderReloadsAndMapsTwiceAlike)
{
    Codec codec({ETC});
    const std::vector<Cell> first = {Text("prefix-one"), Text("prefix-two"), Text("prefix-one")};
    const Bytes block = codec.Encode({first});
    ASSERT_EQ(deslick_load(codec.Decoder(), block.data(), block.size()), 0);
    std::vector<val_s> once(3);
    std::vector<val_s> twice(3);
    deslick_map(codec.Decoder(), once.data());
    deslick_map(codec.Decoder(), twice.data());
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(std::string(static_cast<const char*>(twice[i].data), static_cast<size_t>(twice[i].leng)), *first[i]);
        // A second mapping without a new load must give the same addresses, not just equal bytes.
        EXPECT_EQ(once[i].data, twice[i].data);
    }
    const std::vector<Cell> second = {Null, Text("z")};
    // The same decoder then takes a shorter block with a NULL; rows, references or a prefix left
    // from the first block would show up as wrong cells.
    EXPECT_EQ(codec.Decode(codec.Encode({second})), (Table{second}));
}

TEST(SlickBlockTest, MemoryEstimateAndDumpFollowTheEncoder)
{
    Codec codec({ETC, I16});
    const size_t empty = enslick_mem(codec.Encoder());
    // Without cells the estimate is exact: 24 bytes once and 200 for each of the two columns.
    EXPECT_EQ(empty, 24u + 2 * 200u);
    for (int i = 0; i < 100; ++i)
    {
        const int16_t number = static_cast<int16_t>(i);
        enslick_putval(codec.Encoder(), 0, "some text", 9);
        enslick_putval(codec.Encoder(), 1, &number, 2);
    }
    // With cells only a lower limit is checked: more than four bytes of growth for each of the 100
    // rows.
    EXPECT_GT(enslick_mem(codec.Encoder()), empty + 100 * 4);
    char* text = nullptr;
    size_t length = 0;
    FILE* memory = open_memstream(&text, &length);
    ASSERT_NE(memory, nullptr);
    enslick_dump(codec.Encoder(), memory);
    std::fclose(memory);
    const std::string dump(text, length);
    std::free(text);
    // rfind at position 0 matches only the start of the dump. The prefix is 9 because all values
    // of the column are the same nine bytes.
    EXPECT_EQ(dump.rfind("enslick {\n    col[0] { type=ETC(00) version=0 nrows=100 prefix=9", 0), 0u) << dump;
    EXPECT_NE(dump.find("type=I16(02)"), std::string::npos);
    EXPECT_EQ(dump.substr(dump.size() - 2), "}\n");
}
