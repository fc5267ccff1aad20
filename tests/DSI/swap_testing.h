// The pieces the tests of swapping share: a memory context of their own, the
// residency policy of the engine's temporary tables in small, and the
// process's driver and settings for one memory configuration, read from the
// environment so that one test program runs under every strategy:
//
//   FERROW_TEST_MEMORY_STRATEGY   1, 2 (default) or 3
//   FERROW_TEST_ENCRYPT_SWAP      1 encrypts the swap files
//
// The budget is 1 MiB with a low-memory threshold of 2 % (20,971 bytes), so
// that a few small blocks exhaust it (8 MiB under strategy 1, which cannot
// swap); swap files go to a temporary directory.
#pragma once

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IMemoryContext.h"
#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/ISwapAssistant.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "Support/AttributeData.h"
#include "Support/Platform.h"
#include "Support/TavroSettingReader.h"

#include "TempDirectory.h"
#include "memory_context_testing.h"
#include "dsi_test_doubles.h"
#include "storage_testing.h"
#include "typed_data_singletons.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace FerrowTest {

// At most m_cap resident blocks (0: no cap) while the budget has room; a
// block may leave memory once its writing or reading has finished, the one
// finished last first. Counts the calls the tests look at.
class CappedSwapAssistant : public Tavro::DSI::ISwapAssistant
{
public:
    explicit CappedSwapAssistant(uint64_t in_cap) : m_cap(in_cap) {}

    void AddBlock(Tavro::DSI::RowBlock* in_block) override
    {
        EXPECT_EQ(0u, m_resident.count(in_block->GetStartRowNum())) << "block resident twice";
        m_resident[in_block->GetStartRowNum()] = Entry{in_block, false};
    }

    bool CanAllocNewBlock(const Tavro::DSI::RowBlockProperties& in_properties) const override
    {
        return (0 == m_cap || m_resident.size() < m_cap) &&
               Tavro::DSI::MemoryManager::GetInstance()->IsMemoryAvailable(in_properties.GetBlockMemory());
    }

    Tavro::Support::AutoPtr<ISwapAssistant> Clone() const override
    {
        return Tavro::Support::AutoPtr<ISwapAssistant>(new CappedSwapAssistant(m_cap));
    }

    uint64_t GetResidentBlockCount() const override { return m_resident.size(); }

    Tavro::Support::AutoPtr<Tavro::DSI::IResidentBlockIterator> GetResidentBlocks() override
    {
        return Tavro::Support::AutoPtr<Tavro::DSI::IResidentBlockIterator>();
    }

    Tavro::DSI::RowBlock* GetResidentBlock(uint64_t in_rowNumber) override
    {
        ++m_lookups;
        auto after = m_resident.upper_bound(in_rowNumber);
        if (m_resident.begin() == after)
        {
            return nullptr;
        }
        --after;
        Tavro::DSI::RowBlock* block = after->second.m_block;
        if (in_rowNumber - after->first >= block->GetNumRows())
        {
            return nullptr;
        }
        after->second.m_swappable = false;
        if (m_mostRecent == after->first)
        {
            m_mostRecent = NONE;
        }
        return block;
    }

    void OnFinishAppending(Tavro::DSI::RowBlock* in_block) override { Finish(in_block); }
    void OnFinishRetrieving(Tavro::DSI::RowBlock* in_block) override { Finish(in_block); }

    Tavro::DSI::RowBlock* ReleaseBlock() override
    {
        auto chosen = m_resident.end();
        if (NONE != m_mostRecent)
        {
            chosen = m_resident.find(m_mostRecent);
        }
        else
        {
            for (chosen = m_resident.begin(); chosen != m_resident.end() && !chosen->second.m_swappable; ++chosen)
            {
            }
        }
        if (m_resident.end() == chosen)
        {
            return nullptr;
        }
        Tavro::DSI::RowBlock* block = chosen->second.m_block;
        m_resident.erase(chosen);
        m_mostRecent = NONE;
        ++m_releases;
        return block;
    }

    void RemoveBlock(Tavro::DSI::RowBlock* in_block) override
    {
        auto found = m_resident.find(in_block->GetStartRowNum());
        if (m_resident.end() != found && found->second.m_block == in_block)
        {
            if (m_mostRecent == found->first)
            {
                m_mostRecent = NONE;
            }
            m_resident.erase(found);
        }
    }

    void Reset() override
    {
        m_resident.clear();
        m_mostRecent = NONE;
    }

    uint64_t m_lookups = 0;
    uint64_t m_releases = 0;

private:
    static constexpr uint64_t NONE = UINT64_MAX;

    struct Entry
    {
        Tavro::DSI::RowBlock* m_block;
        bool m_swappable;
    };

    void Finish(Tavro::DSI::RowBlock* in_block)
    {
        auto found = m_resident.find(in_block->GetStartRowNum());
        if (m_resident.end() != found && found->second.m_block == in_block && !found->second.m_swappable)
        {
            found->second.m_swappable = true;
            m_mostRecent = found->first;
        }
    }

    uint64_t m_cap;
    std::map<uint64_t, Entry> m_resident;
    uint64_t m_mostRecent = NONE;
};

// The process's driver, settings and factories for the configuration the
// environment names.
class SwapEnvironment : public ::testing::Environment
{
public:
    static uint16_t Strategy()
    {
        const char* value = std::getenv("FERROW_TEST_MEMORY_STRATEGY");
        return (nullptr == value || '\0' == *value) ? 2 : static_cast<uint16_t>(std::atoi(value));
    }

    // The process's driver, whose properties a test may change and restore.
    static PropertyDriver& Driver() { return s_driver; }

    // The directory the swap files go to (empty before SetUp).
    static const std::string& SwapDirectory() { return s_swapPath; }

    // A number the run's environment sets, else the default (a budget of
    // megabytes for the tests that need one).
    static uint64_t NumberFromEnvironment(const char* in_name, uint64_t in_default)
    {
        const char* value = std::getenv(in_name);
        return (nullptr == value || '\0' == *value) ? in_default : std::strtoull(value, nullptr, 10);
    }

    static bool Encrypts()
    {
        const char* value = std::getenv("FERROW_TEST_ENCRYPT_SWAP");
        return nullptr != value && std::string("1") == value;
    }

    void SetUp() override
    {
        using namespace Tavro::DSI;
        using Tavro::Support::AttributeData;
        Tavro::Support::Platform::InitializePlatform(false);
        m_settingsDir.reset(new TempDirectory("swap-settings-"));
        m_swapDir.reset(new TempDirectory("swap-files-"));
        s_swapPath = m_swapDir->Path();
        const std::string path = *m_settingsDir / "swap.ini";
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(nullptr, file);
        std::fprintf(file, "[Driver]\nSWAPFILEPATH=%s\n", m_swapDir->Path().c_str());
        std::fclose(file);
        m_variable.reset(new ScopedEnvironment("TAVROINI"));
        setenv("TAVROINI", path.c_str(), 1);
        Tavro::Support::TavroSettingReader::Finalize();
        Tavro::Support::TavroSettingReader::InitializeInstance(Tavro::Support::tavro_wstring("swap.ini"),
                                                               Tavro::Support::tavro_wstring("TAVROINI"),
                                                               Tavro::Support::tavro_wstring("Driver"));

        s_driver.SetInt32Property(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE, 65532);
        s_driver.SetInt32Property(DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE, 65532);
        s_driver.SetInt32Property(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH, 65532);
        s_driver.SetProperty(DSI_DRIVER_MEMORY_MANAGER_STRATEGY, AttributeData::MakeNewUInt16AttributeData(Strategy()));
        // Memory only has no threshold and never swaps: it gets room for
        // the whole of every test.
        s_driver.SetProperty(DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT,
                             AttributeData::MakeNewUIntNativeAttributeData(
                                 NumberFromEnvironment("FERROW_TEST_MEMORY_LIMIT_MIB", 1 == Strategy() ? 8 : 1)));
        s_driver.SetProperty(DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT,
                             AttributeData::MakeNewUInt16AttributeData(static_cast<uint16_t>(
                                 NumberFromEnvironment("FERROW_TEST_MEMORY_THRESHOLD_PERCENT", 2))));
        s_driver.SetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILE,
                             AttributeData::MakeNewUInt32AttributeData(Encrypts() ? 1 : 0));
        DSIDriverSingleton::SetInstance(&s_driver, 1);

        m_typedData.reset(new TypedDataSingletons());
    }

    void TearDown() override
    {
        m_typedData.reset();
        Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0);
        Tavro::Support::TavroSettingReader::Finalize();
        m_variable.reset();
        m_swapDir.reset();
        m_settingsDir.reset();
        Tavro::Support::Platform::UninitializePlatform();
    }

private:
    static inline PropertyDriver s_driver;
    static inline std::string s_swapPath;
    std::unique_ptr<TypedDataSingletons> m_typedData;
    std::unique_ptr<TempDirectory> m_settingsDir;
    std::unique_ptr<TempDirectory> m_swapDir;
    std::unique_ptr<ScopedEnvironment> m_variable;
};

} // namespace FerrowTest
