// In-memory files, statement memory contexts and the file factory against
// the process's memory manager, made from a test driver's properties: memory
// strategy 2, a 1 MiB limit and a 4 % threshold (41,943 bytes: three blocks of
// 16,384 bytes with their overhead fit, a fourth does not). The manager is
// made once per process, so this configuration has an executable of its own.
#include "DSI/DSIDriverSingleton.h"
#include "DSI/EncryptedRandomAccessFile.h"
#include "DSI/FileFactory.h"
#include "DSI/IDataEngine.h"
#include "DSI/IStatement.h"
#include "DSI/MemoryFile.h"
#include "DSI/MemoryManager.h"
#include "DSI/StatementMemoryContext.h"
#include "DSI/SwapFile.h"
#include "Support/AttributeData.h"
#include "Support/Platform.h"
#include "Support/TavroSettingReader.h"

#include "dsi_test_doubles.h"
#include "storage_testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using FerrowTest::RaisedErrorOf;
using Tavro::DSI::DSIDriverSingleton;
using Tavro::DSI::FileFactory;
using Tavro::DSI::MemoryFile;
using Tavro::DSI::MemoryManager;
using Tavro::DSI::StatementMemoryContext;
using Tavro::Support::AttributeData;
using Tavro::Support::AutoPtr;
using Tavro::Support::IFile;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

namespace {

// Tests in-memory files, the memory contexts of statements and the file factory against one real
// memory manager. A global environment installs a driver whose properties configure that manager
// before the first test runs. The manager's books are shared by all tests, so each file test must
// end with nothing booked, or the next one would meet the threshold too early. The factory tests
// change the driver's encryption flag and the settings file, and their fixture puts the flag back
// and drops the settings reader afterwards.
const int64_t BLOCK = 16384;
// What the manager books for one block: 16,384 bytes of data and 32 of overhead. Two blocks make
// 32,832, below the threshold of 41,943, and three make 49,248, above it.
const uint64_t BOOKED_BLOCK = 16416;

// The process's driver, installed before anything asks for the manager.
class MemoryEnvironment : public ::testing::Environment
{
public:
    // Runs before the first test. The properties have to be complete before anything asks for the
    // manager, since it is made once and later changes wouldn't reach it.
    void SetUp() override
    {
        using namespace Tavro::DSI;
        m_driver.SetInt32Property(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE, 0);
        m_driver.SetInt32Property(DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE, 0);
        m_driver.SetInt32Property(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH, 0);
        m_driver.SetProperty(DSI_DRIVER_MEMORY_MANAGER_STRATEGY, AttributeData::MakeNewUInt16AttributeData(2));
        // The limit is given in MiB: 1 becomes the 1,048,576 bytes that the singleton test
        // expects. The swap disk limit below uses the same unit.
        m_driver.SetProperty(DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT, AttributeData::MakeNewUIntNativeAttributeData(1));
        m_driver.SetProperty(DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT, AttributeData::MakeNewUInt16AttributeData(4));
        m_driver.SetProperty(DSI_DRIVER_MEMORY_MANAGER_SWAP_DISK_LIMIT,
                             AttributeData::MakeNewUIntNativeAttributeData(3));
        SetEncryption(0);
        DSIDriverSingleton::SetInstance(&m_driver, 1);
    }

    // Takes the driver out of the singleton while the static object behind it still exists.
    void TearDown() override { DSIDriverSingleton::SetInstance(nullptr, 0); }

    // Static, so that the factory tests can switch the flag while the driver is installed. It
    // takes effect for files created afterwards.
    static void SetEncryption(uint32_t in_flag)
    {
        m_driver.SetProperty(Tavro::DSI::DSI_DRIVER_ENCRYPT_SWAP_FILE,
                             AttributeData::MakeNewUInt32AttributeData(in_flag));
    }

    // Static because SetEncryption has no environment object to work on, and because the singleton
    // holds its address until TearDown.
    static FerrowTest::PropertyDriver m_driver;
};

FerrowTest::PropertyDriver MemoryEnvironment::m_driver;

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new MemoryEnvironment());

// The total of the whole process, not of one file: every live MemoryFile with blocks counts.
uint64_t Booked()
{
    return MemoryManager::GetInstance()->GetAllocatedMemorySize();
}

// The term i / 509 keeps the bytes from repeating every 256. Without it, byte 16,384 would equal
// byte 0 and blocks in the wrong order would go unnoticed; with it, byte 16,384 is the seed plus
// 32.
std::vector<unsigned char> Pattern(size_t in_length, unsigned char in_seed)
{
    std::vector<unsigned char> bytes(in_length);
    for (size_t i = 0; i < in_length; ++i)
    {
        bytes[i] = static_cast<unsigned char>(in_seed + i * 31 + i / 509);
    }
    return bytes;
}

// The manager ---------------------------------------------------------------------------------------

TEST(MemoryManagerSingletonTest, IsMadeFromTheDriverProperties)
{
    MemoryManager* manager = MemoryManager::GetInstance();
    EXPECT_EQ(manager, MemoryManager::GetInstance());
    EXPECT_EQ(2, manager->GetMemoryStrategy());
    EXPECT_EQ(1048576u, manager->GetMaximumMemorySize());
    // 4 % of 1,048,576 is 41,943.04, and the fraction is dropped.
    EXPECT_EQ(41943u, manager->GetLowMemoryThreshold());
    EXPECT_EQ(3u * 1048576u, Tavro::Support::SwapFile::GetSwapFileLimit());
}

// In-memory files -----------------------------------------------------------------------------------

class MemoryFileTest : public ::testing::Test
{
protected:
    // The files are locals of the test body and are already destroyed here, so a total of 0 shows
    // that their destructors gave back every block.
    void TearDown() override { EXPECT_EQ(0u, Booked()); }
};

// Starts in return code mode, where a bad argument gives -1. In exception mode the same argument
// raises "InvalidArgument".
TEST_F(MemoryFileTest, NewFile)
{
    MemoryFile file(BLOCK);
    EXPECT_EQ("MemoryFile", file.GetName().GetAsUTF8());
    EXPECT_TRUE(file.IsOpen());
    char buffer[4];
    // Reading at the end of the file is no error and returns 0, unlike reading a hole inside it.
    EXPECT_EQ(0, file.Read(buffer, 4));
    // An empty write is no error on any file kind: empty long values are written so.
    EXPECT_EQ(0, file.Write(buffer, 0));
    file.SetErrorMode(IFile::ERRORMODE_EXCEPTIONS);
    EXPECT_EQ(0, file.Write(buffer, 0));
    // The empty writes haven't even made an entry in the block table.
    EXPECT_EQ(0u, file.GetBlockEntryCount());
    EXPECT_EQ("InvalidArgument", RaisedErrorOf([&] { file.Write(buffer, -1); }).m_key);
    EXPECT_EQ("InvalidArgument", RaisedErrorOf([&] { file.Read(nullptr, 1); }).m_key);
    EXPECT_EQ("InvalidArgument", RaisedErrorOf([&] { file.SetErrorMode(static_cast<IFile::ErrorMode>(2)); }).m_key);
    file.SetErrorMode(IFile::ERRORMODE_RETURN_CODES);
    EXPECT_EQ(-1, file.Write(buffer, -1));
}

// 20,000 bytes fill block 0 and 3,616 bytes of block 1, so two whole blocks are booked, 32,832
// bytes.
TEST_F(MemoryFileTest, BlocksAreTakenByTheFirstWriteAndBookedWithOverhead)
{
    MemoryFile file(BLOCK);
    const std::vector<unsigned char> data = Pattern(20000, 1);
    EXPECT_EQ(20000, file.Write(data.data(), 20000));
    EXPECT_EQ(20000, file.GetPosition());
    EXPECT_TRUE(file.HasBlock(0));
    EXPECT_TRUE(file.HasBlock(1));
    EXPECT_EQ(2 * BOOKED_BLOCK, Booked());

    // Rewriting reuses the blocks.
    ASSERT_EQ(0, file.Seek(0, IFile::DIRECTION_FROM_START));
    EXPECT_EQ(20000, file.Write(data.data(), 20000));
    EXPECT_EQ(2 * BOOKED_BLOCK, Booked());

    // Reads back across the boundary at 16,384, so both blocks and their order are checked.
    std::vector<unsigned char> back(20000);
    ASSERT_EQ(0, file.Seek(0, IFile::DIRECTION_FROM_START));
    file.ReadFully(back.data(), 20000);
    EXPECT_EQ(data, back);
}

// A seek past the end moves the position without taking memory for the bytes it skips.
TEST_F(MemoryFileTest, SeekingPastTheEndMakesASparseFile)
{
    MemoryFile file(BLOCK);
    ASSERT_EQ(BLOCK, file.Seek(BLOCK, IFile::DIRECTION_FROM_START));
    const std::vector<unsigned char> data = Pattern(BLOCK, 2);
    EXPECT_EQ(BLOCK, file.Write(data.data(), BLOCK));
    // The write ends at 32,768, which is the first byte of block 2. The table has an entry for
    // that block, but no memory stands behind it yet.
    EXPECT_EQ(3u, file.GetBlockEntryCount());
    EXPECT_FALSE(file.HasBlock(0));
    EXPECT_TRUE(file.HasBlock(1));
    EXPECT_FALSE(file.HasBlock(2));

    // A read that runs from written into unwritten bytes stops at the hole.
    ASSERT_EQ(BLOCK + 100, file.Seek(BLOCK + 100, IFile::DIRECTION_FROM_START));
    // Extend leaves the position alone: the read below still starts at 16,484.
    ASSERT_EQ(3 * BLOCK, file.Extend(3 * BLOCK));
    std::vector<unsigned char> back(2 * BLOCK);
    // From 16,484 to the end of block 1 at 32,768 there are 16,284 bytes. The read returns that
    // short count rather than failing, because it got some data first.
    EXPECT_EQ(BLOCK - 100, file.Read(back.data(), 2 * BLOCK));
}

// A read whose very first byte was never written has nothing to return, so it fails, with -1 or an
// exception depending on the mode.
TEST_F(MemoryFileTest, ReadingNeverWrittenBytesFails)
{
    MemoryFile file(BLOCK);
    EXPECT_EQ(100, file.Seek(100, IFile::DIRECTION_FROM_START));
    // The seek alone has made the file 100 bytes long, though nothing was written. That is why the
    // read below meets a hole and not the end of the file.
    EXPECT_EQ(100, file.Seek(0, IFile::DIRECTION_FROM_END));
    ASSERT_EQ(0, file.Seek(0, IFile::DIRECTION_FROM_START));
    char buffer[10];
    EXPECT_EQ(-1, file.Read(buffer, 10));
    file.SetErrorMode(IFile::ERRORMODE_EXCEPTIONS);
    EXPECT_EQ("SwapReadError", RaisedErrorOf([&] { file.Read(buffer, 10); }).m_key);
}

// Offsets are distances and the direction gives the sign: BACKWARD and FROM_END subtract. A
// refused seek leaves the position where it was.
TEST_F(MemoryFileTest, SeeksThatLeaveTheFileAreRefused)
{
    MemoryFile file(BLOCK);
    const std::vector<unsigned char> data = Pattern(50, 3);
    ASSERT_EQ(50, file.Write(data.data(), 50));
    ASSERT_EQ(5, file.Seek(5, IFile::DIRECTION_FROM_START));
    // 5 - 10 would lie before the start, as would 50 - 51 from the end two lines on.
    EXPECT_EQ(-1, file.Seek(10, IFile::DIRECTION_BACKWARD));
    EXPECT_EQ(5, file.GetPosition());
    EXPECT_EQ(-1, file.Seek(51, IFile::DIRECTION_FROM_END));
    // 5 + INT64_MAX doesn't fit into 64 bits. It must be refused before the sum is formed, since
    // signed overflow is undefined.
    EXPECT_EQ(-1, file.Seek(INT64_MAX, IFile::DIRECTION_FORWARD));
    EXPECT_EQ(50, file.Seek(0, IFile::DIRECTION_FROM_END));
    EXPECT_EQ(40, file.Seek(10, IFile::DIRECTION_BACKWARD));
    EXPECT_EQ(45, file.Seek(5, IFile::DIRECTION_FORWARD));

    file.SetErrorMode(IFile::ERRORMODE_EXCEPTIONS);
    const FerrowTest::RaisedError backward = RaisedErrorOf([&] { file.Seek(46, IFile::DIRECTION_BACKWARD); });
    EXPECT_EQ("MemFileSeekError", backward.m_key);
    // The parameters are the offset asked for, the name of the direction and the position before
    // the seek.
    EXPECT_EQ((std::vector<std::string>{"46", "DIRECTION_BACKWARD", "45"}), backward.m_parameters);
    EXPECT_EQ((std::vector<std::string>{"9223372036854775807", "DIRECTION_FORWARD", "45"}),
              RaisedErrorOf([&] { file.Seek(INT64_MAX, IFile::DIRECTION_FORWARD); }).m_parameters);
    EXPECT_EQ(45, file.GetPosition());
}

// Extending to the present length succeeds and changes nothing, while a smaller length is refused.
// Only the length grows: no block is taken, so the books stay at 0.
TEST_F(MemoryFileTest, ExtendNeverShrinks)
{
    MemoryFile file(BLOCK);
    EXPECT_EQ(100, file.Extend(100));
    EXPECT_EQ(100, file.Extend(100));
    EXPECT_EQ(-1, file.Extend(99));
    EXPECT_EQ(-1, file.Extend(-1));
    EXPECT_EQ(0u, Booked());
    file.SetErrorMode(IFile::ERRORMODE_EXCEPTIONS);
    const FerrowTest::RaisedError tooSmall = RaisedErrorOf([&] { file.Extend(99); });
    EXPECT_EQ("BinaryFileExtendTooSmall", tooSmall.m_key);
    // The parameters are the class, the length asked for, the file's name and its present length.
    EXPECT_EQ((std::vector<std::string>{"Tavro::DSI::MemoryFile", "99", "MemoryFile", "100"}), tooSmall.m_parameters);
    // A negative length is also smaller than 100, but it is reported under a key of its own.
    EXPECT_EQ("BinaryFileNegSize", RaisedErrorOf([&] { file.Extend(-1); }).m_key);
}

// Reopening with READWRITE keeps the data, the booked block and even the position. READWRITE_NEW
// gives back the block and resets both position and length to 0.
TEST_F(MemoryFileTest, TruncatingReopenEmptiesTheFile)
{
    MemoryFile file(BLOCK);
    const std::vector<unsigned char> data = Pattern(100, 4);
    ASSERT_EQ(100, file.Write(data.data(), 100));
    EXPECT_TRUE(file.ReOpen(Tavro::Support::OPENMODE_READWRITE));
    EXPECT_EQ(BOOKED_BLOCK, Booked());
    EXPECT_EQ(100, file.GetPosition());
    EXPECT_TRUE(file.ReOpen(Tavro::Support::OPENMODE_READWRITE_NEW));
    EXPECT_EQ(0u, Booked());
    EXPECT_EQ(0, file.GetPosition());
    EXPECT_EQ(0, file.Seek(0, IFile::DIRECTION_FROM_END));
}

// ReadFully raises even in return code mode, because it has no result to report a short read with.
TEST_F(MemoryFileTest, ReadFullyShortOfDataRaisesAndKeepsTheMode)
{
    MemoryFile file(BLOCK);
    const std::vector<unsigned char> data = Pattern(10, 5);
    ASSERT_EQ(10, file.Write(data.data(), 10));
    ASSERT_EQ(6, file.Seek(6, IFile::DIRECTION_FROM_START));
    std::vector<unsigned char> back(10);
    const FerrowTest::RaisedError raised = RaisedErrorOf([&] { file.ReadFully(back.data(), 10); });
    EXPECT_EQ("ReadFullyEOF", raised.m_key);
    // The parameters are the bytes asked for, the file's name, the start position and the bytes
    // found: from 6 to the end at 10 there are only 4.
    EXPECT_EQ((std::vector<std::string>{"10", "MemoryFile", "6", "4"}), raised.m_parameters);
    // The caller's mode must survive the exception, or later calls on the file would start to
    // raise.
    EXPECT_EQ(IFile::ERRORMODE_RETURN_CODES, file.GetErrorMode());
    // The 4 bytes that were there have been consumed, so the position isn't put back to 6.
    EXPECT_EQ(10, file.GetPosition());
    // Asking for 0 bytes at the end of the file is satisfied at once and must not raise.
    file.ReadFully(back.data(), 0);
}

// The manager can refuse a block in the middle of a write. What was stored before the refusal
// counts, and the write fails only if nothing was stored or exceptions are on.
TEST_F(MemoryFileTest, RefusedBlockEndsTheWrite)
{
    // Holds two of the three blocks that can be had, and keeps them until the test ends.
    MemoryFile holder(BLOCK);
    const std::vector<unsigned char> data = Pattern(2 * BLOCK, 6);
    ASSERT_EQ(2 * BLOCK, holder.Write(data.data(), 2 * BLOCK));

    // The third block passes the threshold, the fourth does not.
    MemoryFile file(BLOCK);
    // The first 16,384 bytes fit into the third block. The remaining 3,616 need a fourth, so the
    // write returns a short count.
    EXPECT_EQ(BLOCK, file.Write(data.data(), 20000));
    EXPECT_EQ(BLOCK, file.GetPosition());
    EXPECT_EQ(BLOCK, file.Seek(0, IFile::DIRECTION_FROM_END));
    // The position is at the block's end, so not a single byte can be stored, and the result is -1
    // instead of a short count.
    EXPECT_EQ(-1, file.Write(data.data(), 10));
    EXPECT_EQ(BLOCK, file.GetPosition());

    file.SetErrorMode(IFile::ERRORMODE_EXCEPTIONS);
    EXPECT_EQ("DSIMemAllocErr", RaisedErrorOf([&] { file.Write(data.data(), 10); }).m_key);
    // Only 5 bytes are left in the block that the file already has. The write of 10 copies those 5
    // and then raises at the next block.
    ASSERT_EQ(BLOCK - 5, file.Seek(BLOCK - 5, IFile::DIRECTION_FROM_START));
    EXPECT_EQ("DSIMemAllocErr", RaisedErrorOf([&] { file.Write(data.data(), 10); }).m_key);
    // The bytes copied before the refusal stay, and the length covers them.
    EXPECT_EQ(BLOCK, file.GetPosition());
    EXPECT_EQ(BLOCK, file.Seek(0, IFile::DIRECTION_FROM_END));
}

// Statement memory contexts -------------------------------------------------------------------------

class TimedStatement : public Tavro::DSI::IStatement
{
public:
    // A statement reduced to its query time-out in seconds. The other members are stubs, there
    // because the interface demands them.
    explicit TimedStatement(uint64_t in_seconds) : m_timeOut(AttributeData::MakeNewUIntNativeAttributeData(in_seconds))
    {
    }

    SharedPtr<Tavro::Support::IMessageSource> GetMessageSource() override { return nullptr; }
    Tavro::Support::IWarningListener* GetWarningListener() override { return nullptr; }
    void RegisterWarningListener(Tavro::Support::IWarningListener*) override {}
    void ClonePropertyMap(Tavro::DSI::DSIStmtPropertyMap&) override {}
    AutoPtr<Tavro::DSI::IDataEngine> CreateDataEngine() override { return AutoPtr<Tavro::DSI::IDataEngine>(); }
    AttributeData* GetCustomProperty(int32_t) override { return nullptr; }
    Tavro::Support::AttributeType GetCustomPropertyType(int32_t) override { return Tavro::Support::ATTR_INT32; }
    Tavro::Support::ILogger* GetLog() override { return nullptr; }
    AutoPtr<AttributeData> GetNewSimilarValue(Tavro::DSI::DSIStmtPropertyKey, AttributeData*) override
    {
        return AutoPtr<AttributeData>();
    }
    Tavro::DSI::IConnection* GetParentConnection() override { return nullptr; }
    AttributeData* GetProperty(Tavro::DSI::DSIStmtPropertyKey in_key) override
    {
        // Hands out a plain pointer to a value the statement still owns. Every other key gives
        // null.
        return Tavro::DSI::DSI_STMT_QUERY_TIMEOUT == in_key ? m_timeOut.Get() : nullptr;
    }
    bool IsCustomProperty(int32_t) override { return false; }
    bool IsValueSupported(Tavro::DSI::DSIStmtPropertyKey, AttributeData*) override { return true; }
    void NotifyCursorNameChange(const tavro_wstring&) override {}
    void SetCustomProperty(int32_t, AutoPtr<AttributeData>) override {}
    void SetProperty(Tavro::DSI::DSIStmtPropertyKey, AutoPtr<AttributeData>) override {}
    void OnCancel() override {}
    void ClearCancel() override {}

private:
    AutoPtr<AttributeData> m_timeOut;
};

// Create returns the same context for as long as one is alive for the statement, so a cancel flag
// set through one holder is seen by all others.
TEST(StatementMemoryContextTest, OneSharedContextPerStatement)
{
    TimedStatement statement(5);
    TimedStatement other(0);
    SharedPtr<StatementMemoryContext> first = StatementMemoryContext::Create(&statement);
    SharedPtr<StatementMemoryContext> second = StatementMemoryContext::Create(&statement);
    EXPECT_EQ(first.Get(), second.Get());
    // The context's own address identifies the query, so two live statements can't share an ID.
    EXPECT_EQ(first.Get(), first->GetQuerySpecificID());
    EXPECT_NE(first.Get(), StatementMemoryContext::Create(&other).Get());
    // The statement's property is in seconds, the context's value in milliseconds.
    EXPECT_EQ(5000u, first->GetQueryTimeOut());
    EXPECT_FALSE(first->IsCanceled().load());
    first->SetCancelFlag(true);
    EXPECT_TRUE(second->IsCanceled().load());
    first->SetCancelFlag(false);
    EXPECT_FALSE(second->IsCanceled().load());
}

// 2^40 seconds are about 1.1 * 10^15 milliseconds. Cutting that to 32 bits would leave 0, so the
// value has to stop at UINT32_MAX instead.
TEST(StatementMemoryContextTest, TimeOutBeyond32BitsOfMillisecondsSaturates)
{
    TimedStatement statement(uint64_t(1) << 40);
    EXPECT_EQ(UINT32_MAX, StatementMemoryContext::Create(&statement)->GetQueryTimeOut());
}

TEST(StatementMemoryContextTest, TheLastReleaseRemovesTheQueryBooks)
{
    TimedStatement statement(0);
    MemoryManager* manager = MemoryManager::GetInstance();
    const void* queryID = nullptr;
    {
        // The only holder of the context. The end of this scope is the last release.
        SharedPtr<StatementMemoryContext> context = StatementMemoryContext::Create(&statement);
        queryID = context->GetQuerySpecificID();
        const void* token = manager->GetUniqueMemoryToken();
        ASSERT_TRUE(manager->AllocateUnreservedBlock(*context, token, 100));
        // Giving back the token doesn't end the query: its books are still found below, while the
        // context lives.
        manager->ReleaseMemoryToken(token);
        MemoryManager::Status status;
        EXPECT_TRUE(manager->GetQueryStatus(queryID, status));
    }
    MemoryManager::Status status;
    // The context is gone, and queryID is just a key to look up here. It must not be dereferenced
    // any more.
    EXPECT_FALSE(manager->GetQueryStatus(queryID, status));
    // A new context for the same statement is a new query.
    SharedPtr<StatementMemoryContext> again = StatementMemoryContext::Create(&statement);
    EXPECT_TRUE(nullptr != again.Get());
}

// A holder's last release and another thread's Create of the same statement's
// context can cross: the context is taken back from a count of 0 while the
// final release is on its way, and both falls to 0 reach the registry. Only the
// last may delete it (AddressSanitizer reports the use after free otherwise).
TEST(StatementMemoryContextTest, CreateCrossingTheLastReleaseNeverFreesTwice)
{
    TimedStatement statement(0);
    // Lets both threads start their loops together, so that their Create calls and releases
    // overlap as often as possible.
    std::atomic<bool> go(false);
    auto churn = [&]()
    {
        while (!go.load())
        {
        }
        for (int i = 0; i < 20000; ++i)
        {
            // Dropped at the end of each pass. Unless the other thread holds the context at that
            // moment, the count falls to 0 and the next Create has to race with the removal.
            SharedPtr<StatementMemoryContext> context = StatementMemoryContext::Create(&statement);
            ASSERT_EQ(context.Get(), context->GetQuerySpecificID());
        }
    };
    std::thread first(churn);
    std::thread second(churn);
    go.store(true);
    // Both threads use the flag and the statement by reference, so they must end before these
    // locals do.
    first.join();
    second.join();
    // The registry is consistent afterwards: a new context can be made and is shared.
    SharedPtr<StatementMemoryContext> a = StatementMemoryContext::Create(&statement);
    SharedPtr<StatementMemoryContext> b = StatementMemoryContext::Create(&statement);
    EXPECT_EQ(a.Get(), b.Get());
}

// The file factory ----------------------------------------------------------------------------------

class FileFactoryTest : public ::testing::Test
{
protected:
    // UseSettings writes into m_settingsDir. It runs in the body, when all members have been
    // constructed.
    FileFactoryTest() : m_variable("TAVROINI") { UseSettings(""); }

    ~FileFactoryTest() override
    {
        // The driver outlives the test, so the flag must go back to 0, or later tests would get
        // encrypted files.
        MemoryEnvironment::SetEncryption(0);
        Tavro::Support::TavroSettingReader::Finalize();
    }

    // Can be called again within a test: the file is overwritten and the reader is finalized and
    // set up anew. Without Finalize, the settings read before could stay in force.
    void UseSettings(const std::string& in_lines)
    {
        const std::string path = m_settingsDir.Path() + "/memory.ini";
        FILE* file = std::fopen(path.c_str(), "w");
        // Returns only from this helper if it fails, so the calling test goes on after the
        // recorded failure.
        ASSERT_NE(nullptr, file);
        std::fputs(("[Driver]\n" + in_lines).c_str(), file);
        std::fclose(file);
        setenv("TAVROINI", path.c_str(), 1);
        Tavro::Support::TavroSettingReader::Finalize();
        Tavro::Support::TavroSettingReader::InitializeInstance(tavro_wstring("memory.ini"), tavro_wstring("TAVROINI"),
                                                               tavro_wstring("Driver"));
    }

    FerrowTest::ScratchDirectory m_settingsDir;
    FerrowTest::ScratchDirectory m_swapDir;
    FerrowTest::ScopedEnvironment m_variable;
};

TEST_F(FileFactoryTest, SwapFileGoesToTheTmpDirectoryByDefault)
{
    AutoPtr<IFile> file = FileFactory::Create(nullptr);
    ASSERT_NE(nullptr, dynamic_cast<Tavro::Support::SwapFile*>(file.Get()));
    // find returning 0 means that the name begins with this text. The rest of the name isn't
    // checked.
    EXPECT_EQ(0u, file->GetName().GetAsUTF8().find("/tmp/swp"));
}

TEST_F(FileFactoryTest, SwapFileGoesToTheConfiguredDirectory)
{
    // Must come before Create, which takes the directory from the settings.
    UseSettings("SWAPFILEPATH=" + m_swapDir.Path() + "\n");
    // The name and the read-only mode passed in don't decide what is made: the file still gets a
    // "swp" name and accepts the write below.
    AutoPtr<IFile> file =
        FileFactory::Create(tavro_wstring(m_swapDir.Path() + "/named.dat"), Tavro::Support::OPENMODE_READONLY, nullptr);
    ASSERT_NE(nullptr, dynamic_cast<Tavro::Support::SwapFile*>(file.Get()));
    EXPECT_EQ(0u, file->GetName().GetAsUTF8().find(m_swapDir.Path() + "/swp"));
    // Creating the object alone leaves the directory empty. The check therefore has to stand
    // before the write.
    EXPECT_EQ(0u, m_swapDir.EntryCount());
    EXPECT_EQ(4, file->Write("data", 4));
}

TEST_F(FileFactoryTest, EncryptionFlagWrapsTheSwapFile)
{
    // The platform is set up before the encrypted file exists and shut down after it. The inner
    // scope makes sure that the file is destroyed first.
    Tavro::Support::Platform::InitializePlatform(false);
    MemoryEnvironment::SetEncryption(1);
    {
        AutoPtr<IFile> file = FileFactory::Create(nullptr);
        ASSERT_NE(nullptr, dynamic_cast<Tavro::Support::EncryptedRandomAccessFile*>(file.Get()));
        // A round trip through the wrapper: 5,000 bytes written in one call must come back
        // unchanged after a seek to the start.
        const std::vector<unsigned char> data = Pattern(5000, 7);
        EXPECT_EQ(5000, file->Write(data.data(), 5000));
        std::vector<unsigned char> back(5000);
        ASSERT_EQ(0, file->Seek(0, IFile::DIRECTION_FROM_START));
        file->ReadFully(back.data(), 5000);
        EXPECT_EQ(data, back);
    }
    Tavro::Support::Platform::UninitializePlatform();
}

} // namespace
