// Memory strategy 1: everything stays in memory, whatever the swap settings
// say. The memory manager is made once per process, so this configuration
// has an executable of its own.
#include "DSI/DSIDriverSingleton.h"
#include "DSI/FileFactory.h"
#include "DSI/MemoryFile.h"
#include "DSI/MemoryManager.h"
#include "DSI/SwapFile.h"
#include "Support/AttributeData.h"

#include "dsi_test_doubles.h"

#include <gtest/gtest.h>

using Tavro::DSI::MemoryManager;
using Tavro::Support::AttributeData;

namespace {

// Checks that memory strategy 1 keeps data in memory even when a swap threshold, a swap disk limit
// and swap file encryption are configured. The fixture fills a driver double with those properties
// and installs it as the driver singleton. The test then fetches the memory manager, compares its
// limits, and writes through a file made by the factory. The properties must be in place before
// the manager is first fetched, because it is made once per process.
class MemoryOnlyTest : public ::testing::Test
{
protected:
    MemoryOnlyTest()
    {
        using namespace Tavro::DSI;
        m_driver.SetInt32Property(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE, 0);
        m_driver.SetInt32Property(DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE, 0);
        m_driver.SetInt32Property(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH, 0);
        m_driver.SetProperty(DSI_DRIVER_MEMORY_MANAGER_STRATEGY, AttributeData::MakeNewUInt16AttributeData(1));
        m_driver.SetProperty(DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT,
                             AttributeData::MakeNewUInt16AttributeData(10));
        m_driver.SetProperty(DSI_DRIVER_MEMORY_MANAGER_SWAP_DISK_LIMIT,
                             AttributeData::MakeNewUIntNativeAttributeData(3));
        m_driver.SetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILE, AttributeData::MakeNewUInt32AttributeData(1));
        DSIDriverSingleton::SetInstance(&m_driver, 1);
    }

    // The singleton holds a pointer to m_driver, so it is cleared here, before that member is
    // destroyed.
    ~MemoryOnlyTest() override { Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0); }

    FerrowTest::PropertyDriver m_driver;
};

TEST_F(MemoryOnlyTest, FilesAreInMemoryAndNothingSwaps)
{
    MemoryManager* manager = MemoryManager::GetInstance();
    EXPECT_EQ(1, manager->GetMemoryStrategy());
    EXPECT_FALSE(manager->CanSwap());
    EXPECT_EQ(0u, manager->ChooseBlockCount(5));
    EXPECT_EQ(2147483648u, manager->GetMaximumMemorySize());
    EXPECT_EQ(manager->GetMaximumMemorySize(), manager->GetLowMemoryThreshold());
    // The fixture set a swap disk limit of 3, yet the effective limit is 0 under this strategy.
    EXPECT_EQ(0u, Tavro::Support::SwapFile::GetSwapFileLimit());

    // Encryption is asked for, but an in-memory file has nothing to encrypt.
    Tavro::Support::AutoPtr<Tavro::Support::IFile> file = Tavro::DSI::FileFactory::Create(nullptr);
    ASSERT_NE(nullptr, dynamic_cast<Tavro::DSI::MemoryFile*>(file.Get()));
    EXPECT_EQ(5, file->Write("12345", 5));
    // Accounting is by allocation, not by bytes written: 5 bytes raise the total to 16416.
    EXPECT_EQ(16416u, manager->GetAllocatedMemorySize());
}

} // namespace
