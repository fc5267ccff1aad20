// Swap files: anonymous owner-only creation and the process-wide disk quota.
// The quota is process-wide, so these tests have an executable of their own.
#include "DSI/SwapFile.h"

#include "storage_testing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using FerrowTest::RaisedErrorOf;
using FerrowTest::ScratchDirectory;
using Tavro::Support::IFile;
using Tavro::Support::SwapFile;
using Tavro::Support::tavro_wstring;

namespace {

// Limit and usage belong to the process, not to one file, so each test has to leave both as it
// found them: no limit and nothing in use.
class SwapFileTest : public ::testing::Test
{
protected:
    // Runs after the test body has ended and its local files are destroyed, so usage still above 0
    // means some path did not give its share back. Setting the limit to 0 lifts it for the next
    // test.
    void TearDown() override
    {
        SwapFile::SetSwapFileLimit(0);
        EXPECT_EQ(0u, SwapFile::GetUsedSwapDiskSize());
    }

    // A new SwapFile reports failures by return code, so the helper switches it to exceptions
    // unless a test asks otherwise.
    std::unique_ptr<SwapFile> MakeFile(IFile::ErrorMode in_mode = IFile::ERRORMODE_EXCEPTIONS)
    {
        std::unique_ptr<SwapFile> file(new SwapFile(tavro_wstring(m_dir.Prefix()), nullptr));
        file->SetErrorMode(in_mode);
        return file;
    }

    // The counter value in a generated name.
    unsigned long NameIndex(const SwapFile& in_file)
    {
        // For process 4711 and counter 12 the name ends in swp4711-12.tmp, and the captured part
        // gives 12.
        const std::regex pattern(m_dir.Prefix() + "swp" + std::to_string(getpid()) + "-([0-9]+)\\.tmp");
        std::smatch match;
        const std::string name = in_file.GetName().GetAsUTF8();
        EXPECT_TRUE(std::regex_match(name, match, pattern)) << name;
        // A failed match leaves the match empty, so the result is 0 and the EXPECT above has
        // already reported the name.
        return match.size() > 1 ? std::stoul(match[1].str()) : 0;
    }

    // Callers pass data() of the returned temporary straight to Write, which is valid because the
    // vector lives until the end of that statement.
    std::vector<char> Bytes(size_t in_count, char in_value = 'x') { return std::vector<char>(in_count, in_value); }

    // Outlives the files a test creates, since those are locals of the test body.
    ScratchDirectory m_dir;
};

TEST_F(SwapFileTest, IsCreatedOwnerOnlyUnderACountedNameAndUnlinkedAtOnce)
{
    std::unique_ptr<SwapFile> first = MakeFile();
    std::unique_ptr<SwapFile> second = MakeFile();
    EXPECT_EQ(NameIndex(*first) + 1, NameIndex(*second));
    // Both files are still open here, yet the directory is empty: the name is removed on creation.
    // The link count of 0 below shows the same from the descriptor's side, and the system frees
    // the space once the last descriptor is closed.
    EXPECT_EQ(0u, m_dir.EntryCount());

    struct stat status;
    ASSERT_EQ(0, fstat(first->GetFD(), &status));
    EXPECT_EQ(0600u, status.st_mode & 0777u);
    EXPECT_EQ(0u, status.st_nlink);
    EXPECT_EQ(0, status.st_size);
    // Close-on-exec keeps the descriptor from passing to a program started by this process.
    EXPECT_NE(0, fcntl(first->GetFD(), F_GETFD) & FD_CLOEXEC);
    EXPECT_EQ(IFile::ERRORMODE_RETURN_CODES, SwapFile(tavro_wstring(m_dir.Prefix()), nullptr).GetErrorMode());
}

TEST_F(SwapFileTest, ExistingFilesAreSkippedNotOpened)
{
    // The file is destroyed at the end of this statement; only its counter value is kept, to
    // predict the names that come next.
    const unsigned long last = NameIndex(*MakeFile());
    const std::string stem = m_dir.Prefix() + "swp" + std::to_string(getpid()) + "-";
    for (unsigned long index = last + 1; index <= last + 2; ++index)
    {
        // The temporary stream is closed at the end of the statement, so the content is in place
        // before the swap file is made. If last is 7, names 8 and 9 are taken and the new file
        // must get 10.
        std::ofstream(stem + std::to_string(index) + ".tmp") << "keep";
    }
    std::unique_ptr<SwapFile> file = MakeFile();
    EXPECT_EQ(last + 3, NameIndex(*file));
    file->Write("data", 4);
    file->Flush();
    for (unsigned long index = last + 1; index <= last + 2; ++index)
    {
        std::ifstream kept(stem + std::to_string(index) + ".tmp");
        std::string content;
        kept >> content;
        EXPECT_EQ("keep", content);
    }
}

TEST_F(SwapFileTest, MissingDirectoryCannotGenerateAName)
{
    // The constructor itself raises, so no object comes into being and no quota is taken.
    const FerrowTest::RaisedError raised =
        RaisedErrorOf([&] { SwapFile(tavro_wstring(m_dir.Prefix() + "missing/"), nullptr); });
    EXPECT_EQ("CannotGenerateTempFileName", raised.m_key);
    ASSERT_EQ(2u, raised.m_parameters.size());
    EXPECT_EQ(m_dir.Prefix() + "missing/", raised.m_parameters[0]);
}

TEST_F(SwapFileTest, QuotaIsSharedByAllFiles)
{
    SwapFile::SetSwapFileLimit(10000);
    std::unique_ptr<SwapFile> first = MakeFile();
    std::unique_ptr<SwapFile> second = MakeFile();
    EXPECT_EQ(6000, first->Write(Bytes(6000).data(), 6000));

    // 6000 are in use, so 5000 more would make 11000 against a limit of 10000. The refusal must
    // come before anything changes: usage, recorded size and position all stay as they were.
    EXPECT_EQ("SwapLimitErr", RaisedErrorOf([&] { second->Write(Bytes(5000).data(), 5000); }).m_key);
    second->SetErrorMode(IFile::ERRORMODE_RETURN_CODES);
    EXPECT_EQ(-1, second->Write(Bytes(5000).data(), 5000));
    EXPECT_EQ(6000u, SwapFile::GetUsedSwapDiskSize());
    EXPECT_EQ(0u, second->GetRecordedSize());
    EXPECT_EQ(0, second->GetPosition());

    first->Close();
    EXPECT_EQ(0u, SwapFile::GetUsedSwapDiskSize());
    // Closing the first file returned its 6000, so the very write refused before now fits, still
    // at position 0.
    EXPECT_EQ(5000, second->Write(Bytes(5000).data(), 5000));
    EXPECT_EQ(5000u, SwapFile::GetUsedSwapDiskSize());
}

TEST_F(SwapFileTest, WritesReserveOnlyWhatPassesTheRecordedSize)
{
    std::unique_ptr<SwapFile> file = MakeFile();
    ASSERT_EQ(120, file->Write(Bytes(120).data(), 120));
    ASSERT_EQ(50, file->Seek(50, IFile::DIRECTION_FROM_START));
    // Writing 100 bytes at 50 ends at 150, and 120 are already counted, so only 30 more are
    // reserved: 120 + 30 = 150.
    EXPECT_EQ(100, file->Write(Bytes(100, 'y').data(), 100));
    EXPECT_EQ(150u, file->GetRecordedSize());
    EXPECT_EQ(150u, SwapFile::GetUsedSwapDiskSize());

    // Overwriting inside the recorded size needs no quota at all.
    SwapFile::SetSwapFileLimit(150);
    ASSERT_EQ(0, file->Seek(0, IFile::DIRECTION_FROM_START));
    EXPECT_EQ(150, file->Write(Bytes(150, 'z').data(), 150));
    EXPECT_EQ(150u, SwapFile::GetUsedSwapDiskSize());

    std::vector<char> back(150);
    ASSERT_EQ(0, file->Seek(0, IFile::DIRECTION_FROM_START));
    file->ReadFully(back.data(), 150);
    EXPECT_EQ(Bytes(150, 'z'), back);
}

TEST_F(SwapFileTest, EmptyWriteWritesNothing)
{
    std::unique_ptr<SwapFile> file = MakeFile();
    // A null buffer is accepted when the size is 0.
    EXPECT_EQ(0, file->Write(nullptr, 0));
    EXPECT_EQ(0, file->Write("x", 0));
    EXPECT_EQ(0u, file->GetRecordedSize());
    EXPECT_EQ(0, file->GetPosition());
}

TEST_F(SwapFileTest, WriteBeyondTheEndCountsTheGap)
{
    std::unique_ptr<SwapFile> file = MakeFile();
    ASSERT_EQ(100, file->Seek(100, IFile::DIRECTION_FROM_START));
    // The write ends at 100 + 10 = 110, and all 110 count against the quota, though the first 100
    // bytes were never written.
    EXPECT_EQ(10, file->Write(Bytes(10).data(), 10));
    EXPECT_EQ(110u, file->GetRecordedSize());
    file->Flush();
    EXPECT_EQ(110, file->GetSize());
}

TEST_F(SwapFileTest, ReadPastTheEndNeedsRoomForTheExcessButKeepsTheSize)
{
    std::unique_ptr<SwapFile> file = MakeFile();
    ASSERT_EQ(40, file->Write(Bytes(40).data(), 40));
    ASSERT_EQ(0, file->Seek(0, IFile::DIRECTION_FROM_START));
    std::vector<char> buffer(100);
    EXPECT_EQ(40, file->Read(buffer.data(), 100));
    EXPECT_EQ(40u, file->GetRecordedSize());
    EXPECT_EQ(40u, SwapFile::GetUsedSwapDiskSize());

    // Reading 100 bytes from a file of 40 passes its end by 60. The limit leaves room for 59, one
    // too few, so the read fails. The read above, made without a limit, returned the 40 bytes
    // there were and left the usage at 40.
    SwapFile::SetSwapFileLimit(40 + 59);
    ASSERT_EQ(0, file->Seek(0, IFile::DIRECTION_FROM_START));
    EXPECT_EQ("SwapLimitErr", RaisedErrorOf([&] { file->Read(buffer.data(), 100); }).m_key);
    file->SetErrorMode(IFile::ERRORMODE_RETURN_CODES);
    EXPECT_EQ(-1, file->Read(buffer.data(), 100));
    EXPECT_EQ(40u, SwapFile::GetUsedSwapDiskSize());
}

TEST_F(SwapFileTest, ExtendReservesTheGrowthAndNeverShrinks)
{
    std::unique_ptr<SwapFile> file = MakeFile();
    ASSERT_EQ(100, file->Write(Bytes(100).data(), 100));
    // Extending to the current size is allowed and reserves nothing; going on to 4096 reserves
    // only the 3996 bytes of growth.
    EXPECT_EQ(100, file->Extend(100));
    EXPECT_EQ(100u, SwapFile::GetUsedSwapDiskSize());
    EXPECT_EQ(4096, file->Extend(4096));
    EXPECT_EQ(4096u, file->GetRecordedSize());
    EXPECT_EQ(4096u, SwapFile::GetUsedSwapDiskSize());
    EXPECT_EQ(4096, file->GetSize());
    // The position is 0 after extending, although the write had ended at 100, so a caller that
    // wants to go on writing there has to seek first.
    EXPECT_EQ(0, file->GetPosition());

    const FerrowTest::RaisedError tooSmall = RaisedErrorOf([&] { file->Extend(4095); });
    EXPECT_EQ("BinaryFileExtendTooSmall", tooSmall.m_key);
    // The parameters are the class, the size asked for, the file name and the current size, in
    // that order.
    EXPECT_EQ((std::vector<std::string>{"Tavro::Support::SwapFile", "4095", file->GetName().GetAsUTF8(), "4096"}),
              tooSmall.m_parameters);
    EXPECT_EQ("BinaryFileNegSize", RaisedErrorOf([&] { file->Extend(-1); }).m_key);

    SwapFile::SetSwapFileLimit(5000);
    // Growing from 4096 to 5001 needs 905 bytes, and 5000 - 4096 leaves 904.
    EXPECT_EQ("SwapLimitErr", RaisedErrorOf([&] { file->Extend(5001); }).m_key);
    file->SetErrorMode(IFile::ERRORMODE_RETURN_CODES);
    EXPECT_EQ(-1, file->Extend(4095));
    EXPECT_EQ(-1, file->Extend(-1));
    EXPECT_EQ(-1, file->Extend(5001));
    EXPECT_EQ(4096u, SwapFile::GetUsedSwapDiskSize());
}

TEST_F(SwapFileTest, QuotaBelowTheUsageIsRefusedAndZeroAlwaysPasses)
{
    std::unique_ptr<SwapFile> file = MakeFile();
    ASSERT_EQ(500, file->Write(Bytes(500).data(), 500));
    SwapFile::SetSwapFileLimit(1000);
    // A limit under the 500 bytes in use is refused and the old limit of 1000 stays. A limit equal
    // to the usage is accepted, and 0 passes because it means no limit.
    EXPECT_EQ("InvalidArgument", RaisedErrorOf([] { SwapFile::SetSwapFileLimit(499); }).m_key);
    EXPECT_EQ(1000u, SwapFile::GetSwapFileLimit());
    SwapFile::SetSwapFileLimit(500);
    EXPECT_EQ(500u, SwapFile::GetSwapFileLimit());
    SwapFile::SetSwapFileLimit(0);
    EXPECT_EQ(0u, SwapFile::GetSwapFileLimit());
}

TEST_F(SwapFileTest, ClosingClearingAndDestroyingGiveTheQuotaBack)
{
    std::unique_ptr<SwapFile> cleared = MakeFile();
    std::unique_ptr<SwapFile> destroyed = MakeFile();
    ASSERT_EQ(300, cleared->Write(Bytes(300).data(), 300));
    ASSERT_EQ(200, destroyed->Write(Bytes(200).data(), 200));
    EXPECT_EQ(500u, SwapFile::GetUsedSwapDiskSize());

    // Clear returns only this file's 300, so usage falls from 500 to 200; the destructor of the
    // other file returns the rest.
    cleared->Clear();
    EXPECT_EQ(0u, cleared->GetRecordedSize());
    EXPECT_EQ(0, cleared->GetPosition());
    EXPECT_EQ(0, cleared->GetSize());
    EXPECT_EQ(200u, SwapFile::GetUsedSwapDiskSize());

    destroyed.reset();
    EXPECT_EQ(0u, SwapFile::GetUsedSwapDiskSize());
}

TEST_F(SwapFileTest, ClosedFileRefusesReadsAndWritesAndNoneReopens)
{
    std::unique_ptr<SwapFile> file = MakeFile();
    // ReOpen is refused even while the file is still open, so a swap file cannot be used again
    // once it is closed.
    EXPECT_EQ("CannotReopenSwapFile", RaisedErrorOf([&] { file->ReOpen(Tavro::Support::OPENMODE_READWRITE); }).m_key);
    file->Delete();
    EXPECT_FALSE(file->IsOpen());
    char byte = 0;
    EXPECT_EQ("BinaryFileNotOpen", RaisedErrorOf([&] { file->Write(&byte, 1); }).m_key);
    EXPECT_EQ("BinaryFileNotOpen", RaisedErrorOf([&] { file->Read(&byte, 1); }).m_key);

    // In this mode the same refusals come back as values: -1 from Write and Read, false from
    // ReOpen.
    file->SetErrorMode(IFile::ERRORMODE_RETURN_CODES);
    EXPECT_EQ(-1, file->Write(&byte, 1));
    EXPECT_EQ(-1, file->Read(&byte, 1));
    EXPECT_FALSE(file->ReOpen(Tavro::Support::OPENMODE_READWRITE));
}

} // namespace
