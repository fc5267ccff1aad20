// Swap devices: block images appended back to back, found again by row,
// written once, forgotten on reset; failures of the backing file reported
// with the file and the step; and the factory's choice by memory strategy.
#include "DSI/TemporaryTable/DiskSwapDevice.h"

#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/TavroThrow.h"

#include "ExceptionTesting.h"
#include "recording_file.h"
#include "swap_store_testing.h"

#include <gtest/gtest.h>


using namespace FerrowTest;
using Tavro::DSI::DiskSwapDevice;
using Tavro::DSI::RowBlock;
using Tavro::DSI::SwapDeviceFactory;
using Tavro::DSI::SwapManager;
using Tavro::Support::AutoPtr;
using Tavro::Support::IFile;

namespace {

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new SwapEnvironment());

// A recording file whose writes fail once armed.
class FailingFile : public RecordingFile
{
public:
    // Raises before the base class is called, so an armed failure leaves nothing in the recording.
    int64_t Write(const void* in_buffer, int64_t in_size) override
    {
        if (m_failWrites)
        {
            TAVROTHROW(Tavro::Support::ErrorException(Tavro::Support::DIAG_GENERAL_ERROR,
                                                      Tavro::Support::SUPPORT_ERROR,
                                                      Tavro::Support::tavro_wstring(L"SwapLimitErr")));
        }
        return RecordingFile::Write(in_buffer, in_size);
    }

    // Off at first, so blocks can be stored normally; a test switches it through m_file while the
    // device is in use.
    bool m_failWrites = false;
};

// Runs each test twice, with plain blocks (false) and compressed ones (true). The store supplies
// the expected rows, the manager the block properties, and the recording file shows where the
// device wrote each image.
class SwapDeviceTest : public ::testing::TestWithParam<bool>
{
protected:
    // The device takes ownership of the file through the AutoPtr. The raw m_file stays valid only
    // as long as the device does.
    SwapDeviceTest()
        : m_manager(m_context, 200, m_store.Columns(), nullptr, 0, 1,
                    AutoPtr<Tavro::DSI::ISwapAssistant>(new CappedSwapAssistant(0)), GetParam()),
          m_file(new FailingFile()),
          m_device(m_manager, AutoPtr<IFile>(m_file))
    {
    }

    // A finished block of count rows from first on.
    std::unique_ptr<RowBlock> Block(uint64_t in_first, uint32_t in_count)
    {
        std::unique_ptr<RowBlock> block(new RowBlock(m_manager.GetBlockProperties()));
        if (GetParam())
        {
            // The first compressed block decides its capacity itself.
            RowBlock encoderHolder(m_manager.GetBlockProperties());
            // The holder is prepared first and then gives its encoder to the real block, which is
            // therefore prepared with an encoder passed on to it, like a later block in a
            // sequence.
            encoderHolder.PrepareWrite();
            block->TransferSlick(encoderHolder);
        }
        block->PrepareWrite();
        // The block starts at in_first with no rows, and each AppendRow makes room for the row
        // written next. Block(3, 2) thus holds rows 3 and 4.
        block->Update(in_first, 0);
        for (uint64_t row = in_first; row < in_first + in_count; ++row)
        {
            EXPECT_TRUE(block->AppendRow());
            m_store.Write(*block, m_store.RowFor(row));
        }
        if (GetParam())
        {
            // Finished as the manager finishes blocks: serialized, the
            // encoder passed on.
            block->Serialize();
            // Serialize has to come first, while the block still has its encoder. The receiving
            // block is needed only for the handover and ends with this scope.
            RowBlock next(m_manager.GetBlockProperties());
            next.TransferSlick(*block);
        }
        return block;
    }

    // Asks for one row and expects the whole block around it. ExpectReadBack(4, 3, 2) looks up row
    // 4, expects a block of 2 rows starting at 3, and then compares rows 3 and 4 with the store.
    void ExpectReadBack(uint64_t in_row, uint64_t in_first, uint32_t in_count)
    {
        RowBlock target(m_manager.GetBlockProperties());
        uint64_t start = 0;
        uint32_t count = 0;
        m_device.ReadBlock(in_row, target, start, count);
        EXPECT_EQ(in_first, start);
        EXPECT_EQ(in_count, count);
        // ReadBlock reports the range through start and count. The target must be told that range
        // before PrepareRead, or its rows could not be addressed by their numbers.
        target.Update(start, count);
        target.PrepareRead();
        for (uint64_t row = start; row < start + count; ++row)
        {
            EXPECT_EQ(m_store.RowFor(row), m_store.Read(target, row));
        }
    }

    // Members are built in this order, and the order matters: the manager uses the context and the
    // store, and the device uses the manager and the file. Destruction runs backwards, so the
    // device goes before the manager it refers to.
    TestMemoryContext m_context;
    SwapStore m_store;
    SwapManager m_manager;
    FailingFile* m_file; // owned by the device
    DiskSwapDevice m_device;
};

} // namespace

TEST_P(SwapDeviceTest, ImagesGoBackToBackAndReadBackByAnyRowOfTheirRange)
{
    EXPECT_EQ(IFile::ERRORMODE_EXCEPTIONS, m_file->GetErrorMode());
    std::unique_ptr<RowBlock> first = Block(0, 3);
    std::unique_ptr<RowBlock> second = Block(3, 2);
    m_device.FlushBlock(*first);
    m_device.FlushBlock(*second);
    ASSERT_EQ(2u, m_file->m_writes.size());
    // Each recorded write is a pair of position and length. With lengths of 30 and 20, say, the
    // images would start at 0 and 30 and the next write position would be 50.
    const int64_t firstLength = m_file->m_writes[0].second;
    EXPECT_EQ(0, m_file->m_writes[0].first);
    EXPECT_EQ(firstLength, m_file->m_writes[1].first);
    EXPECT_EQ(firstLength + m_file->m_writes[1].second, m_device.GetNextWritePosition());
    for (uint64_t row : {0, 1, 2})
    {
        ExpectReadBack(row, 0, 3);
    }
    ExpectReadBack(4, 3, 2);
}

TEST_P(SwapDeviceTest, AStoredBlockIsNeverWrittenAgain)
{
    std::unique_ptr<RowBlock> block = Block(6, 3);
    m_device.FlushBlock(*block);
    const int64_t end = m_device.GetNextWritePosition();
    m_device.FlushBlock(*block);
    // Another block starting at a stored row counts as stored.
    std::unique_ptr<RowBlock> same = Block(6, 1);
    // Stored blocks are recognized by their first row alone. This one has 1 row and the stored one
    // 3, yet nothing is written and row 8 can still be read. A changed block therefore cannot
    // replace its image before a Reset.
    m_device.FlushBlock(*same);
    EXPECT_EQ(1u, m_file->m_writes.size());
    EXPECT_EQ(end, m_device.GetNextWritePosition());
    ExpectReadBack(8, 6, 3);
}

TEST_P(SwapDeviceTest, RowsNeverFlushedAreAnInvalidOperation)
{
    std::unique_ptr<RowBlock> block = Block(3, 2);
    m_device.FlushBlock(*block);
    RowBlock target(m_manager.GetBlockProperties());
    uint64_t start = 0;
    uint32_t count = 0;
    // The stored block covers rows 3 and 4. Row 5 is the telling case: the nearest block starting
    // at or below it is the one at 3, so the lookup must check the row count as well.
    for (uint64_t row : {0, 2, 5, 100})
    {
        RaisedError raised = RaisedErrorOf([&] { m_device.ReadBlock(row, target, start, count); });
        EXPECT_EQ("InvalidOperation", raised.m_key) << row;
        ASSERT_FALSE(raised.m_parameters.empty());
        EXPECT_EQ("DiskSwapDevice::ReadBlock", raised.m_parameters[0]);
    }
}

TEST_P(SwapDeviceTest, ResetEmptiesTheFileAndTheNextImageStartsAtZero)
{
    std::unique_ptr<RowBlock> block = Block(0, 3);
    m_device.FlushBlock(*block);
    m_device.Reset();
    EXPECT_EQ(1, m_file->m_clears);
    EXPECT_TRUE(m_file->m_bytes.empty());
    EXPECT_EQ(0, m_device.GetNextWritePosition());
    RowBlock target(m_manager.GetBlockProperties());
    uint64_t start = 0;
    uint32_t count = 0;
    // Reset must drop the index along with the bytes. The error is therefore the one for unknown
    // rows, not a file error from reading an emptied file.
    EXPECT_EQ("InvalidOperation", RaisedKey([&] { m_device.ReadBlock(0, target, start, count); }));
    // Starts at row 0 like the block before the reset, so a leftover index entry would make the
    // device skip this write.
    std::unique_ptr<RowBlock> next = Block(0, 2);
    m_device.FlushBlock(*next);
    EXPECT_EQ(0, m_file->m_writes.back().first);
    ExpectReadBack(1, 0, 2);
}

TEST_P(SwapDeviceTest, AFailedWriteIsReportedAndRecordsNothing)
{
    std::unique_ptr<RowBlock> block = Block(0, 3);
    m_file->m_failWrites = true;
    RaisedError raised = RaisedErrorOf([&] { m_device.FlushBlock(*block); });
    EXPECT_EQ("SwapFileErr", raised.m_key);
    // The three parameters are the file name, the failing step and the text of the original error,
    // which keeps the inner message key findable.
    ASSERT_EQ(3u, raised.m_parameters.size());
    EXPECT_EQ("recording", raised.m_parameters[0]);
    EXPECT_EQ("Tavro::DSI::DiskSwapDevice::DoFlushBlock", raised.m_parameters[1]);
    EXPECT_NE(std::string::npos, raised.m_parameters[2].find("MessageKey=\"SwapLimitErr\""));
    // Position and index may change only after the write has succeeded. Otherwise the retry below
    // would leave a gap, or be skipped as already stored.
    EXPECT_EQ(0, m_device.GetNextWritePosition());
    EXPECT_EQ(0u, m_device.GetStoredBlockCount());
    // Once the file takes writes again, the block is stored in full.
    m_file->m_failWrites = false;
    m_device.FlushBlock(*block);
    ExpectReadBack(2, 0, 3);
}

TEST_P(SwapDeviceTest, ADamagedImageIsReportedWhenReadBack)
{
    if (GetParam())
    {
        GTEST_SKIP() << "plain rows are validated on reading; compressed ones when decoded";
    }
    std::unique_ptr<RowBlock> block = Block(0, 3);
    m_device.FlushBlock(*block);
    m_file->m_bytes[0] = 7; // the first cell's null indicator
    RowBlock target(m_manager.GetBlockProperties());
    uint64_t start = 0;
    uint32_t count = 0;
    // The packed rows are checked as they are unpacked.
    RaisedError damaged = RaisedErrorOf([&] { m_device.ReadBlock(0, target, start, count); });
    EXPECT_EQ("SwapFileErr", damaged.m_key);
    ASSERT_EQ(3u, damaged.m_parameters.size());
    EXPECT_NE(std::string::npos, damaged.m_parameters[2].find("InvalidTemporaryTableData")) << damaged.m_parameters[2];
    m_file->m_bytes.resize(10);
    RaisedError raised = RaisedErrorOf([&] { m_device.ReadBlock(0, target, start, count); });
    EXPECT_EQ("SwapFileErr", raised.m_key);
    ASSERT_EQ(3u, raised.m_parameters.size());
    EXPECT_EQ("Tavro::DSI::DiskSwapDevice::ReadBlock", raised.m_parameters[1]);
}

TEST_P(SwapDeviceTest, FactoryGivesADeviceOnlyWhereSwappingIsAllowed)
{
    EXPECT_EQ("InvalidNullParam", RaisedKey([] { SwapDeviceFactory::CreateSwapDevice(nullptr); }));
    AutoPtr<Tavro::DSI::SwapDevice> device = SwapDeviceFactory::CreateSwapDevice(&m_manager);
    // The outcome depends on the process-wide memory strategy: under strategy 1 the factory
    // returns a null device and raises nothing, so callers must check for null.
    if (1 == Tavro::DSI::MemoryManager::GetInstance()->GetMemoryStrategy())
    {
        EXPECT_TRUE(device.IsNull());
        return;
    }
    ASSERT_NE(nullptr, dynamic_cast<DiskSwapDevice*>(device.Get()));
    // This device has a file from the factory, not the recording one, so only a round trip can
    // show that it works. Asking for row 1 must find the block of 3 rows.
    std::unique_ptr<RowBlock> block = Block(0, 3);
    device->FlushBlock(*block);
    RowBlock target(m_manager.GetBlockProperties());
    uint64_t start = 0;
    uint32_t count = 0;
    device->ReadBlock(1, target, start, count);
    EXPECT_EQ(3u, count);
}

// The lambda turns the bool into the test name suffix, so a failure shows at once which kind of
// block was in use.
INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, SwapDeviceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& in_info)
                         { return in_info.param ? "Compressed" : "Plain"; });
