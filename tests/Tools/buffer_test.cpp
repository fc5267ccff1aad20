// Tools buffer: growth, packing, formatting, and its failure behaviour.
#include <cstring>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "Tools/tools.h"

// Lets the sanitizer build see malloc return null for absurd sizes, as the
// normal build does, instead of reporting them.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace
{
// The content of a buffer is the span from get up to put; bytes before get have been consumed.
// Building the string by length lets it hold any byte, NUL included.
std::string unread(const BUF* buf) { return std::string(buf->data + buf->get, buf_leng(buf)); }

// Writes straight past put and only then lets buf_gain advance it, so the caller must already have
// n bytes of room: the check inside buf_gain comes after the writes.
void fill(BUF* buf, size_t n, char first)
{
    for (size_t i = 0; i < n; ++i)
        buf->data[buf->put + i] = static_cast<char>(first + static_cast<char>(i % 26));
    buf_gain(buf, n);
}

// Uses the same formula as fill, counting from 0 on every call, so one fill into an empty buffer
// equals pattern with the same arguments.
std::string pattern(size_t n, char first)
{
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text += static_cast<char>(first + static_cast<char>(i % 26));
    return text;
}

// Releases the storage on scope exit, also when a failed ASSERT leaves the test early.
struct HeapBuffer
{
    BUF buf;
    HeapBuffer() { buf_init_heap(&buf); }
    ~HeapBuffer() { buf_release(&buf); }
};
} // namespace

TEST(ToolsBuffer, LocalBufferMovesToHeapWhenOutgrown)
{
    LocalBUF<4096> local;
    char* const area = local->data;
    fill(local.get(), 4000, 'a');

    // 4000 bytes in use plus 200 is 4200, more than 4096, so the size doubles to 8192 and the
    // content has to be copied out of the local area.
    _buf_fit(local.get(), 200);

    EXPECT_EQ(local->size, 8192u);
    EXPECT_EQ(local->flags & BUF_LOCAL, 0u);
    EXPECT_NE(local->data, area);
    EXPECT_EQ(unread(local.get()), pattern(4000, 'a'));
}

TEST(ToolsBuffer, ConsumedBytesAreDroppedBeforeSizing)
{
    struct Case
    {
        size_t need;
        size_t expectedSize;
    } cases[] = {
        {150, 4096}, // fits once the 100 consumed bytes are gone: no growth
        {300, 8192}, // 3900 + 300 > 4096
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.need);
        HeapBuffer heap;
        // The exact size matters: fill needs the room, and the expected sizes below are worked out
        // from 4096.
        _buf_fit(&heap.buf, 4096);
        ASSERT_EQ(heap.buf.size, 4096u);
        fill(&heap.buf, 4000, 'a');
        buf_lose(&heap.buf, 100);

        // With 100 bytes consumed, 3900 remain. 3900 + 150 = 4050 fits, whereas counting the
        // consumed bytes would give 4150 and force growth.
        _buf_fit(&heap.buf, c.need);

        EXPECT_EQ(heap.buf.get, 0u);
        EXPECT_EQ(heap.buf.put, 3900u);
        EXPECT_EQ(heap.buf.size, c.expectedSize);
        EXPECT_EQ(unread(&heap.buf), pattern(4000, 'a').substr(100));
    }
}

TEST(ToolsBuffer, HeapSizesArePowersOfTwoFromEight)
{
    HeapBuffer heap;
    _buf_fit(&heap.buf, 1);
    EXPECT_EQ(heap.buf.size, 8u);
    fill(&heap.buf, 8, 'a');
    _buf_fit(&heap.buf, 1);
    EXPECT_EQ(heap.buf.size, 16u);
    // 8 bytes held plus 100 is 108, rounded up to 128 in one call.
    _buf_fit(&heap.buf, 100);
    EXPECT_EQ(heap.buf.size, 128u);
    EXPECT_EQ(unread(&heap.buf), pattern(8, 'a'));
}

TEST(ToolsBuffer, FailedGrowthKeepsTheOldStorageAndThrows)
{
    const size_t absurd = size_t(1) << 60;

    LocalBUF<64> local;
    char* const area = local->data;
    fill(local.get(), 10, 'k');
    EXPECT_THROW(_buf_fit(local.get(), absurd), std::bad_alloc);
    EXPECT_EQ(local->data, area);
    EXPECT_NE(local->flags & BUF_LOCAL, 0u);
    EXPECT_EQ(local->size, 64u);
    EXPECT_EQ(unread(local.get()), pattern(10, 'k'));

    HeapBuffer heap;
    _buf_fit(&heap.buf, 16);
    fill(&heap.buf, 16, 'h');
    char* const block = heap.buf.data;
    EXPECT_THROW(_buf_fit(&heap.buf, absurd), std::bad_alloc);
    // With 16 bytes held, a plain 64-bit sum would wrap: 16 + (SIZE_MAX - 4) is 11, which would
    // seem to fit the 16-byte block.
    EXPECT_THROW(_buf_fit(&heap.buf, SIZE_MAX - 4), std::bad_alloc);
    EXPECT_EQ(heap.buf.data, block);
    EXPECT_EQ(heap.buf.size, 16u);
    EXPECT_EQ(unread(&heap.buf), pattern(16, 'h'));
}

TEST(ToolsBuffer, PackMovesUnreadBytesToTheStart)
{
    LocalBUF<64> local;
    std::memcpy(local->data, "consumed|unread", 15);
    buf_gain(local.get(), 15);
    // Drops "consumed|", 9 of the 15 bytes. Packing then leaves 6 at the start and 64 - 6 = 58
    // free.
    buf_lose(local.get(), 9);
    EXPECT_EQ(buf_pack(local.get()), local.get());
    EXPECT_EQ(local->get, 0u);
    EXPECT_EQ(local->put, 6u);
    EXPECT_EQ(std::string(local->data, 6), "unread");
    EXPECT_EQ(buf_left(local.get()), 58u);
}

TEST(ToolsBuffer, GetConsumesOneByteAtATime)
{
    char storage[] = {'\x01', '\xFF'};
    BUF mapped;
    buf_init_mapped(&mapped, storage, sizeof storage);
    // Mapped storage starts out with no content, so its two bytes must be gained before they can
    // be read.
    buf_gain(&mapped, 2);
    EXPECT_EQ(buf_get(&mapped), 1);
    // Bytes come back unsigned: 0xFF is 255, not -1, even where char is signed.
    EXPECT_EQ(buf_get(&mapped), 255);
    EXPECT_EQ(buf_leng(&mapped), 0u);
}

TEST(ToolsBuffer, PrintfAppendsLongTextBeyondTheLocalArea)
{
    LocalBUF<4096> local;
    buf_printf(local.get(), "%s", "head:");
    const std::string body(5000, 'x');
    // 5 + 5000 + 3 = 5008 bytes exceed the local 4096, so "head:" must survive the move to the
    // heap.
    buf_printf(local.get(), "%s|%d", body.c_str(), 42);

    EXPECT_EQ(unread(local.get()), "head:" + body + "|42");
    EXPECT_EQ(local->flags & BUF_LOCAL, 0u);
    // The NUL is written but not part of the content.
    EXPECT_EQ(local->data[local->put], '\0');
}

TEST(ToolsBuffer, PrintfIntoMappedStorageWithRoom)
{
    // Mapped storage can't grow, so it must have room for the text and its NUL from the start.
    char storage[2048];
    BUF mapped;
    buf_init_mapped(&mapped, storage, sizeof storage);
    buf_printf(&mapped, "%d-%s", 7, "seven");
    EXPECT_EQ(unread(&mapped), "7-seven");
}

TEST(ToolsBufferDeath, BrokenPreconditionsAbortWithTheCondition)
{
    char storage[16];
    BUF mapped;
    buf_init_mapped(&mapped, storage, sizeof storage);
    // EXPECT_DEATH runs its statement in a child process, so each line starts from the same empty
    // 16-byte buffer. The pattern leaves the line number open.
    EXPECT_DEATH(buf_gain(&mapped, 17), "buf_gain:[0-9]+: failed: my->put \\+ n <= my->size");
    EXPECT_DEATH(buf_lose(&mapped, 1), "buf_lose:[0-9]+: failed: my->get \\+ n <= my->put");
    EXPECT_DEATH(buf_get(&mapped), "buf_get:[0-9]+: failed: buf_leng\\(my\\)");
    EXPECT_DEATH(_buf_fit(&mapped, 32), "_buf_fit:[0-9]+: failed: !buf_mapped\\(my\\)");
}

TEST(ToolsScratch, AreasRecordWhereTheyCameFrom)
{
    void* small = _malloca(100);
    void* large = _malloca(5000);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    // The byte just before the area holds its mark, which _freea checks; filling the whole area
    // below must leave it intact.
    EXPECT_EQ(static_cast<char*>(small)[-1], 'A');
    EXPECT_EQ(static_cast<char*>(large)[-1], 'M');
    std::memset(small, 's', 100);
    std::memset(large, 'l', 5000);
    _freea(large);
    _freea(small);
    EXPECT_EQ(static_cast<char*>(small)[-1], 'Z');
    // The first _freea changed the mark to 'Z', so a second one matches neither letter and aborts.
    EXPECT_DEATH(_freea(small), "_freea:[0-9]+: failed: type == 'A' \\|\\| type == 'M'");
}
