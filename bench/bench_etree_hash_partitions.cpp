// The hash join's spill file beside its reference in the same run:
//
// - 100 MB of pages (blocks of BIGINT rows filling the usable page) written
//   to one partition of a PartitionFile and read back page by page, beside
//   the same number of 8 KiB pages written to and read from the IFile of
//   the same factory directly: target at least 0.8x of its MB/s.
#include "bench_memory_settings.h"
#include "bench_reference.h"

#include "DSI/FileFactory.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"
#include "Support/FileOpenMode.h"
#include "Support/Platform.h"
#include "Support/SharedObject.h"
#include "Support/TavroSettingReader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tavro;
using Support::AutoPtr;

const uint64_t TOTAL_BYTES = 100ull * 1000 * 1000;

// Swap files in a directory of their own, removed at exit.
struct Fixture
{
    Fixture()
    {
        Support::Platform::InitializePlatform(false);
        char pattern[] = "/tmp/ferrow-bench-hash-partitions-XXXXXX";
        m_directory = mkdtemp(pattern);
        const std::string ini = m_directory + "/bench.ini";
        const std::string swap = m_directory + "/swap";
        std::filesystem::create_directory(swap);
        FILE* file = std::fopen(ini.c_str(), "w");
        std::fprintf(file, "[Driver]\nSWAPFILEPATH=%s\n", swap.c_str());
        std::fclose(file);
        setenv("FERROW_BENCH_HASH_PARTITIONS_INI", ini.c_str(), 1);
        Support::TavroSettingReader::InitializeInstance(Support::tavro_wstring("bench.ini"),
                                                        Support::tavro_wstring("FERROW_BENCH_HASH_PARTITIONS_INI"),
                                                        Support::tavro_wstring("Driver"));
        FerrowBench::UseDefaultMemorySettings(m_driver);
    }

    ~Fixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    std::string m_directory;
    FerrowTest::PropertyDriver m_driver;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

uint64_t PageCount()
{
    return TOTAL_BYTES / SQLEngine::PartitionFile::DEFAULT_BLOCK_SIZE;
}

void BM_PartitionFileWriteRead(benchmark::State& state)
{
    GetFixture();
    for (auto _ : state)
    {
        Support::SharedPtr<SQLEngine::PartitionFile> file(new SQLEngine::PartitionFile());
        // A row takes its 8 bytes and its 8-byte cell entry in the image.
        SQLEngine::MemBlock block(1, 16);
        block.IncreaseMemLimit(file->GetBlockSize(false));
        for (int64_t row = 0; block.CanAppendRow(true); ++row)
        {
            block.WriteData(reinterpret_cast<const unsigned char*>(&row), sizeof row);
        }
        const uint64_t serial = file->GetNextPartitionSerialNum();
        for (uint64_t page = 0; page < PageCount(); ++page)
        {
            file->WriteBlock(serial, &block);
        }
        SQLEngine::MemBlock read(1, 16);
        uint64_t rows = 0;
        while (file->LoadPartition(serial, &read))
        {
            rows += read.GetNumRows();
        }
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * PageCount() *
                                                 SQLEngine::PartitionFile::DEFAULT_BLOCK_SIZE));
}

void BM_IFileWriteRead(benchmark::State& state)
{
    GetFixture();
    const uint32_t pageSize = SQLEngine::PartitionFile::DEFAULT_BLOCK_SIZE;
    std::vector<unsigned char> page(pageSize, 7);
    for (auto _ : state)
    {
        AutoPtr<Support::IFile> file =
            DSI::FileFactory::Create(Support::tavro_wstring(), Support::OPENMODE_READWRITE_NEW, nullptr);
        file->SetErrorMode(Support::IFile::ERRORMODE_EXCEPTIONS);
        for (uint64_t index = 0; index < PageCount(); ++index)
        {
            file->Write(page.data(), pageSize);
        }
        file->Seek(0, Support::IFile::DIRECTION_FROM_START);
        for (uint64_t index = 0; index < PageCount(); ++index)
        {
            file->ReadFully(page.data(), pageSize);
        }
        benchmark::DoNotOptimize(page.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * PageCount() * pageSize));
}

const bool g_registered = [] {
    const auto pages = FerrowBench::RegisterWithReference("BM_PartitionFileWriteRead/100MB", BM_PartitionFileWriteRead,
                                                          "the same pages through the IFile", BM_IFileWriteRead);
    pages.first->Unit(benchmark::kMillisecond);
    pages.second->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
