// The encrypted random-access file and its one-block cache, over a recording
// file (to see what reaches the disk) and over a swap file, with the system's
// crypto library.
#include "DSI/EncryptedBlockIOSingleCache.h"
#include "DSI/EncryptedRandomAccessFile.h"
#include "DSI/SwapFile.h"
#include "Support/BlockEncryptionFactory.h"
#include "Support/Platform.h"

#include "recording_file.h"
#include "storage_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using FerrowTest::RaisedErrorOf;
using FerrowTest::RecordingFile;
using Tavro::Support::AutoPtr;
using Tavro::Support::EncryptedBlockIOSingleCache;
using Tavro::Support::EncryptedRandomAccessFile;
using Tavro::Support::IFile;
using Tavro::Support::Platform;
using Tavro::Support::SwapFile;
using Tavro::Support::tavro_wstring;

namespace {

// The writes that reached the recording file, in order, as pairs of position and length. {4096,
// 4096} is block 1 written whole.
typedef std::vector<std::pair<int64_t, int64_t>> Writes;

// Builds repeatable content that differs by seed. The 13 steps alone repeat every 256 bytes, which
// would make all 4096-byte blocks equal; i / 251 breaks that. Byte 4096 is 16 higher than byte 0,
// since 4096 / 251 is 16, so a mixed-up block shows in a comparison.
std::vector<unsigned char> Pattern(size_t in_length, unsigned char in_seed)
{
    std::vector<unsigned char> bytes(in_length);
    for (size_t i = 0; i < in_length; ++i)
    {
        bytes[i] = static_cast<unsigned char>(in_seed + i * 13 + i / 251);
    }
    return bytes;
}

class EncryptedFileTest : public ::testing::Test
{
protected:
    EncryptedFileTest()
    {
        // The platform has to be ready before the file is built, because the file sets up its
        // encryption on it.
        Platform::InitializePlatform(false);
        // The plain pointer is kept because the AutoPtr takes ownership in the next statement. It
        // is valid only as long as m_file holds the file.
        m_recording = new RecordingFile();
        m_file.reset(new EncryptedRandomAccessFile(AutoPtr<IFile>(m_recording), nullptr));
    }

    ~EncryptedFileTest() override
    {
        // Members are destroyed after this body, which would be after the platform is shut down.
        // Resetting here lets the file finish its work while the platform is still up.
        m_file.reset();
        Platform::UninitializePlatform();
    }

    // ASSERT leaves this helper, not the test that called it, so after a failed write the test
    // goes on and reports further mismatches.
    void WriteAll(const std::vector<unsigned char>& in_bytes)
    {
        ASSERT_EQ(static_cast<int64_t>(in_bytes.size()),
                  m_file->Write(in_bytes.data(), static_cast<int64_t>(in_bytes.size())));
    }

    // Seeks and reads, then shrinks the result to the bytes really read; an error code of -1
    // counts as 0 and gives an empty vector. On a file of 5100 bytes, ReadBack(0, 6000) returns
    // 5100. The seek can itself write a modified cached block to disk.
    std::vector<unsigned char> ReadBack(int64_t in_position, int64_t in_size)
    {
        std::vector<unsigned char> bytes(static_cast<size_t>(in_size));
        EXPECT_EQ(in_position, m_file->Seek(in_position, IFile::DIRECTION_FROM_START));
        bytes.resize(static_cast<size_t>(std::max<int64_t>(0, m_file->Read(bytes.data(), in_size))));
        return bytes;
    }

    RecordingFile* m_recording; // owned by m_file
    std::unique_ptr<EncryptedRandomAccessFile> m_file;
};

TEST_F(EncryptedFileTest, PartialNewBlockStaysCachedUntilFlush)
{
    // A null buffer is accepted when the length is zero, and neither size nor cache changes.
    EXPECT_EQ(0, m_file->Write(nullptr, 0));
    EXPECT_EQ(0, m_file->GetLogicalSize());
    WriteAll(Pattern(10, 1));
    // The logical size and position count bytes that are still in the cache, ahead of what the
    // disk holds.
    EXPECT_EQ(10, m_file->GetLogicalSize());
    EXPECT_EQ(10, m_file->GetPosition());
    EXPECT_TRUE(m_recording->m_writes.empty());
    m_file->Flush();
    // The disk sees whole blocks, so 10 bytes of content become one write of 4096 while the
    // logical size stays 10.
    EXPECT_EQ((Writes{{0, 4096}}), m_recording->m_writes);
    EXPECT_EQ(1, m_recording->m_flushes);
}

TEST_F(EncryptedFileTest, WholeBlocksGoStraightToDiskAndTheTailIsCached)
{
    // 5000 bytes are one full block and 904 more. The full block is written at once, and the 904
    // wait in the cache as the start of block 1.
    WriteAll(Pattern(5000, 2));
    EXPECT_EQ((Writes{{0, 4096}}), m_recording->m_writes);

    // Appending 100 bytes updates the cached block 1 in memory.
    WriteAll(Pattern(100, 3));
    // 904 + 100 = 1004 bytes still fit in block 1, so the append causes no disk write.
    EXPECT_EQ(5100, m_file->GetLogicalSize());
    EXPECT_EQ((Writes{{0, 4096}}), m_recording->m_writes);

    std::vector<unsigned char> expected = Pattern(5000, 2);
    const std::vector<unsigned char> tail = Pattern(100, 3);
    expected.insert(expected.end(), tail.begin(), tail.end());
    // The seek writes block 1 back; the read then takes both from disk.
    EXPECT_EQ(expected, ReadBack(0, 6000));
    EXPECT_EQ((Writes{{0, 4096}, {4096, 4096}}), m_recording->m_writes);
}

TEST_F(EncryptedFileTest, PiecewiseWritesReadBackFromCacheAndDisk)
{
    const std::vector<unsigned char> content = Pattern(3 * 4096 + 123, 4);
    // The pieces end at 1, 4096, 8193, 8210 and 12411. They cover a start inside a block, an exact
    // fill, a whole block plus one byte, a small append, and a run through the end of block 2 into
    // block 3.
    const size_t pieces[] = {1, 4095, 4097, 17, 4201};
    size_t written = 0;
    for (size_t piece : pieces)
    {
        ASSERT_EQ(static_cast<int64_t>(piece), m_file->Write(content.data() + written, static_cast<int64_t>(piece)));
        written += piece;
    }
    // Guards the table itself: the pieces must add up to 3 * 4096 + 123 = 12411, or the comparison
    // below would mean nothing.
    ASSERT_EQ(content.size(), written);
    EXPECT_EQ(content, ReadBack(0, static_cast<int64_t>(content.size())));

    // Overwrite across a block boundary, then read a window around it.
    const std::vector<unsigned char> patch = Pattern(300, 99);
    // The patch covers bytes 4000 to 4299, 96 of them in block 0 and 204 in block 1, so both
    // blocks must be changed without losing their other bytes.
    ASSERT_EQ(4000, m_file->Seek(4000, IFile::DIRECTION_FROM_START));
    WriteAll(patch);
    std::vector<unsigned char> expected(content);
    std::copy(patch.begin(), patch.end(), expected.begin() + 4000);
    // The window from 3900 to 4499 takes in 100 untouched bytes before the patch and 200 after it.
    EXPECT_EQ(std::vector<unsigned char>(expected.begin() + 3900, expected.begin() + 4500), ReadBack(3900, 600));
    EXPECT_EQ(expected, ReadBack(0, static_cast<int64_t>(expected.size())));
}

TEST_F(EncryptedFileTest, ReadsStopAtTheLogicalEnd)
{
    // 4100 bytes leave 4 in block 1, so the read from 4090 joins 6 bytes of block 0 and 4 of block
    // 1 and then stops, although block 1 is stored in full size.
    WriteAll(Pattern(4100, 5));
    std::vector<unsigned char> buffer(100);
    ASSERT_EQ(4090, m_file->Seek(4090, IFile::DIRECTION_FROM_START));
    EXPECT_EQ(10, m_file->Read(buffer.data(), 100));
    // Reading at the end gives 0, which is not an error.
    EXPECT_EQ(0, m_file->Read(buffer.data(), 100));
    // Distances are positive and the direction gives the sign: 4100 - 10 = 4090 from the end, then
    // 10 back to 4080, then 5 forward to 4085.
    EXPECT_EQ(4090, m_file->Seek(10, IFile::DIRECTION_FROM_END));
    EXPECT_EQ(4080, m_file->Seek(10, IFile::DIRECTION_BACKWARD));
    EXPECT_EQ(4085, m_file->Seek(5, IFile::DIRECTION_FORWARD));
}

TEST_F(EncryptedFileTest, SameTextInTwoBlocksIsTwoCipherTexts)
{
    const std::vector<unsigned char> block = Pattern(4096, 6);
    WriteAll(block);
    WriteAll(block);
    // Two blocks of content take exactly two blocks on disk, so encryption adds no bytes and a
    // block's position follows from its index.
    ASSERT_EQ(8192u, m_recording->m_bytes.size());
    const std::vector<unsigned char> first(m_recording->m_bytes.begin(), m_recording->m_bytes.begin() + 4096);
    const std::vector<unsigned char> second(m_recording->m_bytes.begin() + 4096, m_recording->m_bytes.end());
    // Equal content must not look equal on disk, so the cipher text has to depend on more than the
    // block's content.
    EXPECT_NE(first, second);
    EXPECT_NE(block, first);
    // Block 1 is read by itself, which shows that it can be decrypted without reading block 0
    // first.
    EXPECT_EQ(block, ReadBack(4096, 4096));
}

TEST_F(EncryptedFileTest, ExtendWritesOnlyTheFinalByte)
{
    EXPECT_EQ(0, m_file->Extend(0));
    // Extend returns the new size and leaves the position at the new end, with the changed block
    // still in the cache.
    EXPECT_EQ(3000, m_file->Extend(3000));
    EXPECT_EQ(3000, m_file->GetLogicalSize());
    EXPECT_EQ(3000, m_file->GetPosition());
    EXPECT_TRUE(m_recording->m_writes.empty());
    // Only the last byte is checked for zero. The test makes no claim about the bytes before it.
    const std::vector<unsigned char> last = ReadBack(2999, 1);
    EXPECT_EQ(std::vector<unsigned char>{0}, last);

    // The current size is accepted and changes nothing, but a smaller one is refused: Extend does
    // not shrink a file.
    EXPECT_EQ(3000, m_file->Extend(3000));
    EXPECT_EQ("BinaryFileExtendTooSmall", RaisedErrorOf([&] { m_file->Extend(2999); }).m_key);
    EXPECT_EQ("BinaryFileNegSize", RaisedErrorOf([&] { m_file->Extend(-1); }).m_key);
    // The error mode decides how the same two failures are reported, first as exceptions with
    // their own keys and now both as -1.
    m_file->SetErrorMode(IFile::ERRORMODE_RETURN_CODES);
    EXPECT_EQ(-1, m_file->Extend(2999));
    EXPECT_EQ(-1, m_file->Extend(-1));
}

TEST_F(EncryptedFileTest, ClearDropsTheCacheAndCloseWritesItBack)
{
    WriteAll(Pattern(10, 7));
    // Clear throws the cached bytes away instead of writing them back, so no write is recorded,
    // and it passes the clear on to the file below.
    m_file->Clear();
    EXPECT_EQ(0, m_file->GetLogicalSize());
    EXPECT_EQ(0, m_file->GetPosition());
    EXPECT_TRUE(m_recording->m_writes.empty());
    EXPECT_EQ(1, m_recording->m_clears);

    WriteAll(Pattern(10, 8));
    // Close does write the cached block back, unlike Clear, and the logical size can still be
    // asked for afterwards.
    m_file->Close();
    EXPECT_EQ((Writes{{0, 4096}}), m_recording->m_writes);
    EXPECT_FALSE(m_file->IsOpen());
    EXPECT_EQ(10, m_file->GetLogicalSize());
}

TEST_F(EncryptedFileTest, BlockIOChecksIndexesAndBounds)
{
    AutoPtr<Tavro::Support::IBlockEncryption> cipher =
        Tavro::Support::BlockEncryptionFactory::CreateDefaultBlockEncryption(nullptr);
    RecordingFile file;
    // Declared after the file and the cipher it works on, so it is destroyed before them.
    EncryptedBlockIOSingleCache blocks(file, *cipher);
    const std::vector<unsigned char> block = Pattern(4096, 9);
    std::vector<unsigned char> out(4096);

    // 4000 + 100 = 4100 is past the 4096 bytes of a block. Offset and size are each in range, so
    // it is their sum that must be checked.
    const FerrowTest::RaisedError pastEnd = RaisedErrorOf([&] { blocks.UpdateBlock(0, block.data(), 4000, 100); });
    EXPECT_EQ("SwapFileEncryptErr", pastEnd.m_key);
    // All these failures carry two parameters, the method that found the problem and the reason.
    EXPECT_EQ((std::vector<std::string>{"EncryptedBlockIOSingleCache::UpdateBlock",
                                        "Invalid offset or size or trying to update past a block boundaries"}),
              pastEnd.m_parameters);
    EXPECT_EQ((std::vector<std::string>{"EncryptedBlockIOSingleCache::WriteBlock", "Invalid negative block index"}),
              RaisedErrorOf([&] { blocks.WriteBlock(-1, block.data(), true); }).m_parameters);
    EXPECT_EQ((std::vector<std::string>{"EncryptedBlockIOSingleCache::ReadBlock", "Invalid negative block index"}),
              RaisedErrorOf([&] { blocks.ReadBlock(-1, out.data()); }).m_parameters);
    // The file is still empty, so block 3 cannot be read. The error names DoReadBlock because the
    // index itself is acceptable and the failure comes from the disk read.
    EXPECT_EQ((std::vector<std::string>{"EncryptedBlockIOSingleCache::DoReadBlock", "Disk read error"}),
              RaisedErrorOf([&] { blocks.ReadBlock(3, out.data()); }).m_parameters);

    // A cached write replaces the cached block after writing it back; reads
    // never touch the cache.
    blocks.WriteBlock(0, block.data(), true);
    EXPECT_EQ(0, blocks.GetCachedBlockIndex());
    EXPECT_TRUE(file.m_writes.empty());
    // An uncached write goes straight to disk and leaves block 0 waiting in the cache.
    blocks.WriteBlock(1, block.data(), false);
    EXPECT_EQ((Writes{{4096, 4096}}), file.m_writes);
    blocks.WriteBlock(2, block.data(), true);
    // Caching block 2 pushes block 0 out. Its write goes to its own position 0 and comes after
    // block 1's, so the order on disk is not the order of the calls.
    EXPECT_EQ((Writes{{4096, 4096}, {0, 4096}}), file.m_writes);
    blocks.ReadBlock(0, out.data());
    EXPECT_EQ(block, out);
    EXPECT_EQ(2, blocks.GetCachedBlockIndex());
    EXPECT_TRUE(blocks.IsCachedBlockModified());
    blocks.Flush();
    // Flush writes the block but keeps it cached; only the modified mark goes.
    EXPECT_FALSE(blocks.IsCachedBlockModified());
    EXPECT_EQ(2, blocks.GetCachedBlockIndex());
}

// Over a swap file whose quota is full ---------------------------------------------------------------

class EncryptedSwapFileTest : public ::testing::Test
{
protected:
    EncryptedSwapFileTest() { Platform::InitializePlatform(false); }

    ~EncryptedSwapFileTest() override
    {
        // The limit is a static setting shared by all swap files, so it would otherwise carry over
        // into later tests. Zero lifts it.
        SwapFile::SetSwapFileLimit(0);
        Platform::UninitializePlatform();
    }

    FerrowTest::ScratchDirectory m_dir;
};

TEST_F(EncryptedSwapFileTest, FullQuotaFailsTheBlockWriteByTheErrorMode)
{
    AutoPtr<IFile> swap(new SwapFile(tavro_wstring(m_dir.Prefix()), nullptr));
    swap->SetErrorMode(IFile::ERRORMODE_EXCEPTIONS);
    EncryptedRandomAccessFile file(std::move(swap), nullptr);
    const std::vector<unsigned char> block = Pattern(4096, 10);
    ASSERT_EQ(4096, file.Write(block.data(), 4096));
    // The first block already uses the 4096 bytes, so the quota is full but not exceeded, and the
    // next block is the first to fail.
    SwapFile::SetSwapFileLimit(4096);

    EXPECT_EQ("SwapLimitErr", RaisedErrorOf([&] { file.Write(block.data(), 4096); }).m_key);
    file.SetErrorMode(IFile::ERRORMODE_RETURN_CODES);
    EXPECT_EQ(-1, file.Write(block.data(), 4096));

    // A cached block whose write-back fails makes the seek fail too.
    ASSERT_EQ(10, file.Write(block.data(), 10));
    EXPECT_EQ(-1, file.Seek(0, IFile::DIRECTION_FROM_START));
    SwapFile::SetSwapFileLimit(0);
    // The same seek works once there is room, so a failed write-back does not make the file
    // unusable.
    EXPECT_EQ(0, file.Seek(0, IFile::DIRECTION_FROM_START));
    std::vector<unsigned char> back(4096);
    EXPECT_EQ(4096, file.Read(back.data(), 4096));
    // The first block comes back unchanged, so the failed writes did not damage what was stored
    // before.
    EXPECT_EQ(block, back);
}

TEST_F(EncryptedSwapFileTest, WithoutAFileItMakesASwapFileInTheWorkingDirectory)
{
    // An empty AutoPtr tells the file to make its own swap file.
    EncryptedRandomAccessFile file(AutoPtr<IFile>(), nullptr);
    EXPECT_TRUE(file.IsOpen());
    // The name has to begin with ".swp", with no directory in front of it.
    EXPECT_EQ(0u, file.GetName().GetAsUTF8().find(".swp"));
    EXPECT_FALSE(file.ReOpen(Tavro::Support::OPENMODE_READWRITE));
}

} // namespace
