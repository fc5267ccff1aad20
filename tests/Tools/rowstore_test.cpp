// The row store: cell placement and alignment, overwriting, the saved image
// and its restoration, and the preconditions that end the process.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include "Tools/RowStore.h"

namespace
{
using Tavro::RowStore;
using Tavro::Val;

// The Val points at the caller's bytes, which must live until Put has returned. The NUL is not
// counted, so "" has length 0, which differs from the -1 of a NULL.
Val text(const char* bytes) { return Val{static_cast<int32_t>(std::strlen(bytes)), bytes}; }

// The two markers keep a missing entry and a NULL apart from an empty value, which comes back as
// "".
std::string cell(const RowStore& store, uint32_t col, uint32_t row)
{
    const RowStore::_Val* entry = store.Entry(col, row);
    if (entry == nullptr)
        return "<none>";
    if (entry->leng < 0)
        return "<null>";
    return std::string(store.Data().data() + entry->pos, static_cast<size_t>(entry->leng));
}

// SaveSize provides the room and Save reports what it wrote; the two must agree, or the image
// would be overrun or partly unfilled.
std::vector<char> saved(const RowStore& store)
{
    std::vector<char> image(store.SaveSize());
    EXPECT_EQ(image.size(), store.Save(image.data()));
    return image;
}

// Copying the four bytes out avoids a cast pointer, so the offset need not be aligned.
uint32_t u32_at(const std::vector<char>& image, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, image.data() + offset, sizeof value);
    return value;
}

// A 1 in front of a larger alignment stays, because it holds the place of its column: {1, 4} is
// kept whole, while {4, 1} shrinks to {4}.
TEST(RowStoreAlign, TrailingOnesAreDropped)
{
    const struct
    {
        std::vector<char> given;
        std::vector<uint8_t> kept;
    } cases[] = {
        {{1, 4}, {1, 4}}, {{4, 1}, {4}}, {{1, 1, 1}, {}}, {{}, {}}, {{8, 2, 1}, {8, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.kept, RowStore(3, c.given).Alignments());
}

// "abc" fills bytes 0 to 2, so the next free position, 3, is rounded up to 4. One filler byte plus
// the two values makes 8 bytes.
TEST(RowStoreAlign, AlignedColumnsStartOnTheirBoundary)
{
    RowStore store(2, {1, 4});
    store.Put(text("abc"), 0, 0);
    store.Put(text("defg"), 1, 0);
    ASSERT_EQ(4, store.Entry(1, 0)->pos);
    EXPECT_EQ(8u, store.Data().size());
    EXPECT_EQ('\0', store.Data()[3]); // filler
    EXPECT_EQ("abc", cell(store, 0, 0));
    EXPECT_EQ("defg", cell(store, 1, 0));

    // The second column of {4, 1} is not aligned.
    RowStore unaligned(2, {4, 1});
    unaligned.Put(text("abc"), 0, 0);
    unaligned.Put(text("defg"), 1, 0);
    // Without alignment the second value follows directly at 3, and 3 + 4 gives the 7 bytes below.
    EXPECT_EQ(3, unaligned.Entry(1, 0)->pos);
    EXPECT_EQ(7u, unaligned.Data().size());
}

TEST(RowStoreAlign, EightByteValuesCanBeReadInPlace)
{
    RowStore store(2, {1, 8});
    for (uint32_t row = 0; row < 20; ++row) {
        // Lengths run from 1 to 7 in turn, so each possible misalignment comes before a double. In
        // row 0 one byte is stored and the double moves from 1 to 8.
        const std::string odd(row % 7 + 1, 'x');
        store.Put(Val{static_cast<int32_t>(odd.size()), odd.data()}, 0, row);
        const double value = row * 1.5;
        store.Put(Val{sizeof value, &value}, 1, row);
    }
    // Values are read back only after the last Put, so the addresses checked are those of the
    // fully grown store.
    for (uint32_t row = 0; row < 20; ++row) {
        const RowStore::_Val* entry = store.Entry(1, row);
        ASSERT_NE(nullptr, entry);
        const char* bytes = store.Bytes(*entry);
        EXPECT_EQ(0, entry->pos % 8);
        // An aligned position is not enough for reading in place: the start of the buffer must be
        // aligned as well, so the address is checked too.
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(bytes) % alignof(double));
        EXPECT_EQ(row * 1.5, *reinterpret_cast<const double*>(bytes));
    }
}

// "hello" takes bytes 0 to 4 and "abc" 5 to 7. The shorter "HEY" reuses position 0, so the size
// stays 8; "longer" needs 6 bytes where 3 are held and goes to the end, making 14.
TEST(RowStorePut, ShorterValuesOverwriteLongerOnesAppend)
{
    RowStore store(1, {});
    store.Put(text("hello"), 0, 0);
    store.Put(text("abc"), 0, 1);
    store.Put(text("HEY"), 0, 0); // fits: in place
    EXPECT_EQ(0, store.Entry(0, 0)->pos);
    EXPECT_EQ("HEY", cell(store, 0, 0));
    EXPECT_EQ(8u, store.Data().size());

    store.Put(text("longer"), 0, 1); // does not fit: appended
    EXPECT_EQ(8, store.Entry(0, 1)->pos);
    EXPECT_EQ("longer", cell(store, 0, 1));
    EXPECT_EQ(14u, store.Data().size());
    EXPECT_EQ("abc", std::string(store.Data().data() + 5, 3)); // old bytes stay, unowned
    EXPECT_EQ("HEY", cell(store, 0, 0));
}

// "xy" lies at 0 and "abcd" at 2. Putting a NULL changes only the length to -1: the position stays
// 2 and the data stays 6 bytes long.
TEST(RowStorePut, NullKeepsThePositionAndNoBytesAreAdded)
{
    RowStore store(1, {});
    store.Put(text("xy"), 0, 0);
    store.Put(text("abcd"), 0, 1);
    store.Put(Val{-1, nullptr}, 0, 1);
    EXPECT_EQ(2, store.Entry(0, 1)->pos);
    EXPECT_EQ(-1, store.Entry(0, 1)->leng);
    EXPECT_EQ(nullptr, store.Bytes(*store.Entry(0, 1)));
    EXPECT_EQ(6u, store.Data().size());

    // A NULL put into a fresh cell has no bytes either.
    store.Put(Val{-1, nullptr}, 0, 2);
    EXPECT_EQ("<null>", cell(store, 0, 2));
    EXPECT_EQ(6u, store.Data().size());

    // A value after the NULL is longer than -1: it is appended.
    store.Put(text("q"), 0, 1);
    // The four bytes once held at 2 would have room for "q", but the entry knows only its current
    // length, so they are not reused.
    EXPECT_EQ(6, store.Entry(0, 1)->pos);
}

// Entries lie row by row: column 1 of row 5 has index 5 * 3 + 1 = 16, so 17 entries exist
// afterwards.
TEST(RowStorePut, AFarRowCreatesEmptyEntriesUpToIt)
{
    RowStore store(3, {});
    store.Put(text("z"), 1, 5);
    ASSERT_EQ(5u * 3 + 1 + 1, store.Entries().size());
    // Leaves out the last entry, the one that was put. Adding to i instead of subtracting from the
    // size avoids unsigned wraparound if the list were empty.
    for (size_t i = 0; i + 1 < store.Entries().size(); ++i) {
        EXPECT_EQ(0, store.Entries()[i].pos) << i;
        EXPECT_EQ(0, store.Entries()[i].leng) << i;
    }
    EXPECT_EQ("z", cell(store, 1, 5));
    // Index 17 is past the last entry. Column 3 of row 0 would give index 3, which does exist but
    // belongs to row 1, so the column itself has to be checked.
    EXPECT_EQ(nullptr, store.Entry(2, 5));
    EXPECT_EQ(nullptr, store.Entry(3, 0));
}

// The eight bytes are the two 32-bit counts, of entries and of data bytes, both zero.
TEST(RowStoreImage, EmptyStoreSavesEightZeroBytes)
{
    RowStore store(2, {});
    const std::vector<char> image = saved(store);
    EXPECT_EQ(std::vector<char>(8, '\0'), image);
    RowStore loaded(2, {});
    EXPECT_EQ(8u, loaded.Load(image.data(), image.size()));
    EXPECT_TRUE(loaded.Entries().empty());
    EXPECT_TRUE(loaded.Data().empty());
}

// An image is the entry count, 8 bytes per entry, the data length and then the data. With n
// entries the data length therefore lies at 4 + 8 * n.
TEST(RowStoreImage, SaveLoadRoundTripsEveryCell)
{
    RowStore store(3, {4, 1, 8});
    const int32_t number = 42;
    const double real = 2.25;
    for (uint32_t row = 0; row < 10; ++row) {
        store.Put(Val{sizeof number, &number}, 0, row);
        // Rows 0, 3, 6 and 9 hold a NULL; the others hold a letter repeated as many times as the
        // row number, so row 4 has "eeee" before it is overwritten.
        if (row % 3 == 0)
            store.Put(Val{-1, nullptr}, 1, row);
        else
            store.Put(text(std::string(row, 'a' + static_cast<char>(row)).c_str()), 1, row);
        store.Put(Val{sizeof real, &real}, 2, row);
    }
    store.Put(text("ab"), 1, 4); // an overwrite leaves unowned bytes, which are saved too

    const std::vector<char> image = saved(store);
    const size_t n = store.Entries().size();
    ASSERT_EQ(8 + 8 * n + store.Data().size(), image.size());
    EXPECT_EQ(n, u32_at(image, 0));
    EXPECT_EQ(store.Data().size(), u32_at(image, 4 + 8 * n));

    // The image sits at an odd address, as it does inside a swap buffer.
    std::vector<char> shifted(image.size() + 1);
    std::memcpy(shifted.data() + 1, image.data(), image.size());
    RowStore loaded(3, {4, 1, 8});
    // Fills the store up to row 30, beyond the ten rows of the image. Load must replace the old
    // content, not merge with it, so this entry has to be gone afterwards.
    loaded.Put(text("stale content"), 0, 30);
    ASSERT_EQ(image.size(), loaded.Load(shifted.data() + 1, image.size()));

    ASSERT_EQ(store.Entries().size(), loaded.Entries().size());
    EXPECT_EQ(store.Data(), loaded.Data());
    for (uint32_t row = 0; row < 10; ++row)
        for (uint32_t col = 0; col < 3; ++col)
            EXPECT_EQ(cell(store, col, row), cell(loaded, col, row)) << col << "," << row;
    EXPECT_EQ("ab", cell(loaded, 1, 4));
    EXPECT_EQ(nullptr, loaded.Entry(0, 30));

    // A loaded store goes on working: in place and appended puts.
    loaded.Put(text("x"), 1, 5);
    // The cell held five characters, so "x" fits in place; the longer text after it has to be
    // appended.
    EXPECT_EQ("x", cell(loaded, 1, 5));
    loaded.Put(text("a much longer value"), 1, 5);
    EXPECT_EQ("a much longer value", cell(loaded, 1, 5));
    EXPECT_EQ(image, saved(store)); // saving does not change the store
}

// The image takes 8 + 8 + 3 = 19 bytes. Load returns that size, not the buffer's, which tells a
// caller where the image ends.
TEST(RowStoreImage, LoadReadsOnlyTheImageFromALargerBuffer)
{
    RowStore store(1, {});
    store.Put(text("abc"), 0, 0);
    std::vector<char> image = saved(store);
    const size_t size = image.size();
    image.resize(size + 100, 'J');
    RowStore loaded(1, {});
    EXPECT_EQ(size, loaded.Load(image.data(), image.size()));
    EXPECT_EQ(3u, loaded.Data().size());
}

// ---------------------------------------------------------------------------
// Broken preconditions end the process with the tools assertion.

using RowStoreDeath = testing::Test;

// An alignment is accepted if its bit is set in the mask 0x116, that is for 1, 2, 4 and 8. For 3
// the shift gives 8, which is not in the mask.
TEST(RowStoreDeath, ConstructorRejectsBadShapes)
{
    EXPECT_DEATH(RowStore(0, {}), "failed: colCount > 0");
    EXPECT_DEATH(RowStore(1, {4, 4}), "failed: alignCount <= colCount");
    for (char bad : {char(0), char(3), char(16), char(-1), char(64)})
        EXPECT_DEATH(RowStore(2, {bad, 4}), "failed: 0x116 & \\(1 << aligned\\[i\\]\\)") << int(bad);
}

TEST(RowStoreDeath, PutRejectsBadCells)
{
    RowStore store(2, {});
    // A positive length needs bytes to copy; a null pointer goes only with a length of 0 or less.
    EXPECT_DEATH(store.Put(Val{3, nullptr}, 0, 0), "failed: val.leng <= 0 \\|\\| val.data != NULL");
    EXPECT_DEATH(store.Put(text("a"), 2, 0), "failed: col < _colCount");
}

TEST(RowStoreDeath, LoadRejectsImagesLongerThanTheirBuffer)
{
    RowStore store(1, {});
    store.Put(text("abcdef"), 0, 0);
    const std::vector<char> image = saved(store);
    RowStore loaded(1, {});
    // The image has 22 bytes. Cuts at 0 and 3 fall short of the entry count, 4 and 11 of the
    // single entry, 12 of the data length, and 21 of the last data byte.
    for (size_t cut : {size_t(0), size_t(3), size_t(4), size_t(11), size_t(12), image.size() - 1})
        EXPECT_DEATH(loaded.Load(image.data(), cut), "Load:[0-9]+: failed: inp <= inp_ \\+ len_") << cut;
}

// Bytes placed at the very end of a readable page, with an unreadable page
// after them: a read past their end faults instead of passing unnoticed.
class EdgeOfMapping
{
public:
    // The bytes must fit in one page, because they are placed backwards from its end. Both pages
    // come from one mapping, which guarantees that the unreadable one follows directly.
    explicit EdgeOfMapping(const std::vector<char>& in_bytes)
    {
        m_page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* area = mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(area, MAP_FAILED);
        m_area = static_cast<char*>(area);
        EXPECT_EQ(0, mprotect(m_area + m_page, m_page, PROT_NONE));
        m_bytes = m_area + m_page - in_bytes.size();
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!in_bytes.empty())
            std::memcpy(m_bytes, in_bytes.data(), in_bytes.size());
    }
    ~EdgeOfMapping() { munmap(m_area, 2 * m_page); }
    // The destructor unmaps the area, so a copy would unmap the same pages twice.
    EdgeOfMapping(const EdgeOfMapping&) = delete;
    EdgeOfMapping& operator=(const EdgeOfMapping&) = delete;

    const char* Bytes() const { return m_bytes; }

private:
    size_t m_page = 0;
    char* m_area = nullptr;
    char* m_bytes = nullptr;
};

// Each count is checked against the image before it is read, so that a short
// or lying image is refused by the assertion, never read beyond.
TEST(RowStoreDeath, LoadChecksEveryCountBeforeReadingIt)
{
    RowStore store(1, {});
    store.Put(text("abcdef"), 0, 0);
    const std::vector<char> image = saved(store);
    // Twelve bytes are the entry count and one entry; only the count is then falsified.
    std::vector<char> lying(image.begin(), image.begin() + 12);
    const uint32_t entries = 100; // the data count would lie 800 bytes on
    std::memcpy(lying.data(), &entries, sizeof entries);
    const struct
    {
        const char* name;
        std::vector<char> bytes;
    } cases[] = {
        {"first count cut", std::vector<char>(image.begin(), image.begin() + 2)},
        {"entries beyond the image", lying},
        {"data count cut", std::vector<char>(image.begin(), image.begin() + 14)},
    };
    for (const auto& c : cases)
    {
        RowStore loaded(1, {});
        // The statement runs in a child process, so the mapping is made and lost there. A read
        // into the unreadable page would also kill the child, but without this message, so
        // matching the text tells a refusal from a fault.
        EXPECT_DEATH(
            {
                EdgeOfMapping edge(c.bytes);
                loaded.Load(edge.Bytes(), c.bytes.size());
            },
            "Load:[0-9]+: failed: inp <= inp_ \\+ len_")
            << c.name;
    }
}

TEST(RowStoreDeath, LoadRejectsEntriesOutsideTheData)
{
    RowStore store(1, {});
    store.Put(text("abcdef"), 0, 0);
    std::vector<char> image = saved(store);
    RowStore loaded(1, {});
    // 4 + 6 bytes run past the 6 data bytes; -1 starts before them.
    for (const int32_t badPosition : {4, -1, INT32_MIN})
    {
        // Offset 4 is just past the entry count, where the position of the first entry is stored.
        // Each round overwrites the previous bad value, and the length stays 6.
        std::memcpy(image.data() + 4, &badPosition, sizeof badPosition);
        EXPECT_DEATH(loaded.Load(image.data(), image.size()), "failed: 0 == brokenEntries") << badPosition;
    }
}
} // namespace
