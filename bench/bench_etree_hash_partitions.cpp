// The hash join's spill file beside its reference in the same run:
//
// - 100 MB of pages (blocks of BIGINT rows filling the usable page) written
//   to one partition of a PartitionFile and read back page by page, beside
//   the same number of 8 KiB pages written to and read from the IFile of
//   the same factory directly: target at least 0.8x of its MB/s.
// - A slave partition state of 1,000,000 rows on a BIGINT key loaded from
//   the spill file and indexed, then probed with every key once through a
//   master state, beside std::unordered_multimap insertion and lookup of the
//   same keys: target within 3x of its time.
#include "bench_memory_settings.h"
#include "bench_reference.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/FileFactory.h"
#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/ETRowComparator.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHFileDataSource.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHRelationalDataSource.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MasterPartitionState.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/SlavePartitionState.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"
#include "Support/FileOpenMode.h"
#include "Support/Platform.h"
#include "Support/SharedObject.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TavroSettingReader.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "typed_data_singletons.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <sqlext.h>

namespace {

using namespace Tavro;
using Support::AutoPtr;

// Decimal megabytes, not binary ones. PageCount rounds down to whole pages: 100,000,000 / 8192
// gives 12,207 pages, or 99,999,744 bytes.
const uint64_t TOTAL_BYTES = 100ull * 1000 * 1000;
// Also the row count of the master partition and of the multimap reference, so both sides do the
// same work. KeyOf takes its range from it as well.
const int64_t SLAVE_ROWS = 1000000;

// Swap files in a directory of their own, removed at exit.
struct Fixture
{
    // The order matters: the ini file must be complete and the environment variable set before
    // InitializeInstance is given their names, and the settings come before the typed data
    // singletons.
    Fixture()
    {
        Support::Platform::InitializePlatform(false);
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/ferrow-bench-hash-partitions-XXXXXX";
        m_directory = mkdtemp(pattern);
        const std::string ini = m_directory + "/bench.ini";
        const std::string swap = m_directory + "/swap";
        std::filesystem::create_directory(swap);
        FILE* file = std::fopen(ini.c_str(), "w");
        std::fprintf(file, "[Driver]\nSWAPFILEPATH=%s\n", swap.c_str());
        // Closing flushes the buffered text, so the settings are on disk before the reader is
        // initialised.
        std::fclose(file);
        // The last argument makes this value replace one inherited from the shell.
        setenv("FERROW_BENCH_HASH_PARTITIONS_INI", ini.c_str(), 1);
        Support::TavroSettingReader::InitializeInstance(Support::tavro_wstring("bench.ini"),
                                                        Support::tavro_wstring("FERROW_BENCH_HASH_PARTITIONS_INI"),
                                                        Support::tavro_wstring("Driver"));
        FerrowBench::UseDefaultMemorySettings(m_driver);
        m_typedData.reset(new FerrowTest::TypedDataSingletons());
    }

    ~Fixture()
    {
        // With an error_code, remove_all reports a filesystem failure through it instead of
        // throwing out of a destructor. The members are destroyed after this body, m_typedData
        // first.
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    std::string m_directory;
    FerrowTest::PropertyDriver m_driver;
    std::unique_ptr<FerrowTest::TypedDataSingletons> m_typedData;
};

// A function-local static is built on the first call, so a run that selects neither file benchmark
// nor the partition state creates no directory. Callers that ignore the result want only this
// setup.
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
        // A new file for each iteration keeps the partition from growing between iterations. Its
        // creation and removal are inside the measured time, as they are in the reference.
        Support::SharedPtr<SQLEngine::PartitionFile> file(new SQLEngine::PartitionFile());
        // A row takes its 8 bytes and its 8-byte cell entry in the image.
        SQLEngine::MemBlock block(1, 16);
        // The limit is raised before the fill loop, which runs until CanAppendRow refuses another
        // row at that limit.
        block.IncreaseMemLimit(file->GetBlockSize(false));
        for (int64_t row = 0; block.CanAppendRow(true); ++row)
        {
            // With one column, one WriteData call completes one row; the row number itself serves
            // as the value.
            block.WriteData(reinterpret_cast<const unsigned char*>(&row), sizeof row);
        }
        const uint64_t serial = file->GetNextPartitionSerialNum();
        for (uint64_t page = 0; page < PageCount(); ++page)
        {
            // The same full block is written every time and is not cleared in between, so filling
            // it costs one pass per iteration against 12,207 writes.
            file->WriteBlock(serial, &block);
        }
        SQLEngine::MemBlock read(1, 16);
        uint64_t rows = 0;
        // The loop ends when LoadPartition finds no further page for this serial number. The row
        // sum exists only to give the reads a visible result.
        while (file->LoadPartition(serial, &read))
        {
            rows += read.GetNumRows();
        }
        benchmark::DoNotOptimize(rows);
    }
    // The factor 2 counts each page once written and once read: 2 * 12,207 * 8192 = 199,999,488
    // bytes per iteration. The reference must use the same formula, or the two MB/s figures can't
    // be compared.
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
        // Set before the first transfer, because the loops below check no return value and rely on
        // exceptions to stop a failed run.
        file->SetErrorMode(Support::IFile::ERRORMODE_EXCEPTIONS);
        for (uint64_t index = 0; index < PageCount(); ++index)
        {
            file->Write(page.data(), pageSize);
        }
        // Writing leaves the position at the end of the data, so reading has to start with a move
        // back to the beginning.
        file->Seek(0, Support::IFile::DIRECTION_FROM_START);
        for (uint64_t index = 0; index < PageCount(); ++index)
        {
            // Reading into the buffer that was written restores the same bytes, so the next
            // iteration writes identical pages.
            file->ReadFully(page.data(), pageSize);
        }
        benchmark::DoNotOptimize(page.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * PageCount() * pageSize));
}

// The columns a spilled partition is described by; it yields no rows.
class DescribedInput : public SQLEngine::ETRelationalExpr
{
public:
    // Builds the single BIGINT column. GetColumnCount returns a fixed 1 and has to change together
    // with the columns added here.
    DescribedInput() : m_columns(new DSI::DSIResultSetColumns())
    {
        m_columns->AddColumn(AutoPtr<DSI::IColumn>(new DSI::DSIResultSetColumn(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                SQL_BIGINT),
            AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
    }

    void AcceptVisitor(SQLEngine::ETNodeVisitor*) override {}
    // A nominal value: GetChildCount is 0 and AcceptVisitor does nothing, so no join stands behind
    // it.
    SQLEngine::ETNodeType GetNodeType() const override { return SQLEngine::ET_NT_RX_CROSS_JOIN; }
    size_t GetChildCount() const override { return 0; }
    SQLEngine::ETNode* GetChild(size_t) override { return nullptr; }
    Support::tavro_wstring GetLogString() const override { return Support::tavro_wstring(L"DescribedInput"); }
    void Close() override {}
    bool IsOpen() override { return true; }
    void Reset() override {}
    void Open(const Context&) override {}
    // The pointer belongs to m_columns, so the input has to outlive whatever keeps the column or
    // its metadata.
    DSI::IColumn* GetColumn(uint16_t in_column) override { return m_columns->GetColumn(in_column); }
    DSI::IColumns* GetColumns() override { return m_columns.Get(); }
    uint16_t GetColumnCount() override { return 1; }
    // False means the count is unknown; the output argument is left untouched.
    bool GetRowCount(uint64_t&) override { return false; }
    bool IsOffsetSupported() override { return false; }
    bool RetrieveData(uint16_t, SQLEngine::ETDataRequest&) override { return false; }
    bool MarkCell(uint16_t) override { return false; }
    bool DoMove(const SQLEngine::ETMoveRequest&) override { return false; }
    uint32_t GetBookmarkSize() override { return 0; }
    void GetBookmark(unsigned char*) override {}
    bool GotoBookmark(const unsigned char*) override { return false; }

private:
    AutoPtr<DSI::DSIResultSetColumns> m_columns;
};

// Each step can be undone (an addition, shifts with exclusive or, multiplications by odd numbers),
// so distinct inputs give distinct results. Unsigned overflow wraps and is intended.
uint64_t Mix(uint64_t in_value)
{
    uint64_t value = in_value + 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// Depends on the row number alone, so slave, master and multimap see identical keys. The modulo is
// unsigned and yields 0 to 499,999, about two rows per key. Duplicates come from the modulo, not
// from Mix.
int64_t KeyOf(int64_t in_row)
{
    return static_cast<int64_t>(Mix(static_cast<uint64_t>(in_row)) % (SLAVE_ROWS / 2));
}

// The keys with their stored hash values, as a repartitioning leaves them,
// in a partition of the file; its page count goes to out_pages.
AutoPtr<SQLEngine::Partition> SpillKeys(const Support::SharedPtr<SQLEngine::PartitionFile>& in_file,
                                        SQLEngine::IHHDataSource& in_layout, const std::vector<uint16_t>& in_keys,
                                        uint64_t& out_pages)
{
    const uint64_t serial = in_file->GetNextPartitionSerialNum();
    // The serial number must come from the same PartitionFile that in_layout was built with, since
    // the pages are written through this source.
    AutoPtr<SQLEngine::IHHDataSource> source(new SQLEngine::HHFileDataSource(&in_layout, serial));
    // Two values per row, each with 8 bytes of data and an 8-byte cell entry, make 32. The
    // Partition below is given the same row size.
    SQLEngine::MemBlock page(2, 32);
    page.IncreaseMemLimit(in_file->GetBlockSize(false));
    out_pages = 0;
    for (int64_t row = 0; row < SLAVE_ROWS; ++row)
    {
        // Tested before a row is begun, so a row's key and hash land on the same page. The full
        // page is written and cleared, and the current row opens the next one.
        if (!page.CanAppendRow(true))
        {
            source->WriteBlock(&page);
            page.Clear();
            ++out_pages;
        }
        const int64_t key = KeyOf(row);
        // Computed from the key and not from the row, so equal keys in master and slave carry
        // equal hashes; otherwise the probe would miss matches.
        const uint64_t hash = Mix(static_cast<uint64_t>(key) ^ 0x5555);
        page.WriteData(reinterpret_cast<const unsigned char*>(&key), sizeof key);
        page.WriteData(reinterpret_cast<const unsigned char*>(&hash), sizeof hash);
    }
    // The loop writes out a page only when another row follows, so the last page is still pending
    // here and holds at least one row.
    source->WriteBlock(&page);
    ++out_pages;
    // The partition takes over the source, which must not be used after the move.
    AutoPtr<SQLEngine::Partition> partition(
        new SQLEngine::Partition(serial, std::move(source), in_keys, 32, in_file->GetBlockSize(false)));
    // The rows already carry their hash as the second value.
    partition->SetNeedsHash(false);
    partition->SetBitsLeft(60);
    return partition;
}

void BM_SlaveStateBuildAndProbe(benchmark::State& state)
{
    GetFixture();
    Support::SharedPtr<SQLEngine::PartitionFile> file(new SQLEngine::PartitionFile());
    DescribedInput input;
    const std::vector<int16_t> dataNeeded = {0, 1};
    const std::vector<uint16_t> keys = {0};
    SQLEngine::HHRelationalDataSource layout(&input, nullptr, dataNeeded, 2, file);
    uint64_t pages = 0;
    // Spilling happens once, outside the timed loop; each iteration reads the pages again. Both
    // calls write the same rows under different serial numbers, so pages holds the right count for
    // either partition.
    AutoPtr<SQLEngine::Partition> slave = SpillKeys(file, layout, keys, pages);
    AutoPtr<SQLEngine::Partition> master = SpillKeys(file, layout, keys, pages);
    DSI::IColumn* column = input.GetColumn(0);
    SQLEngine::ETKeySet keySet({SQLEngine::ETColumnKeyInfo{0, column->GetMetadata(), column->GetCollation(), true}},
                               nullptr, 0);
    SQLEngine::ETRowComparator comparator(keySet);
    uint64_t matches = 0;
    for (auto _ : state)
    {
        // The page count from SpillKeys sets this argument, so it follows SLAVE_ROWS. At 32 bytes
        // a row an 8 KiB page holds at most 256 rows, so 1,000,000 rows need at least 3,907 pages.
        SQLEngine::SlavePartitionState slaveState(*slave, master.Get(), &comparator, pages + 2, false);
        // Takes a pointer to slaveState, so it is declared second and destroyed first.
        SQLEngine::MasterPartitionState masterState(*master, &slaveState, 1, false);
        // Reset per iteration, so the counter reports one full probe and not a sum over
        // iterations.
        matches = 0;
        while (masterState.MoveToNextRow())
        {
            // Seek places the slave on the rows matching the current master row, and the inner
            // loop walks them. A key held by 3 rows on both sides adds 3 * 3 = 9 matches.
            slaveState.Seek(masterState.GetRow());
            while (slaveState.MoveToNextRow())
            {
                ++matches;
            }
        }
        masterState.Close();
        slaveState.RecycleMemoryBlocks();
    }
    // Should equal the counter of the multimap benchmark, since both join the same keys; a
    // difference means the two did not do the same work.
    state.counters["matches"] = static_cast<double>(matches);
}

void BM_UnorderedMultimapBuildAndProbe(benchmark::State& state)
{
    uint64_t matches = 0;
    for (auto _ : state)
    {
        std::unordered_multimap<int64_t, int64_t> table;
        for (int64_t row = 0; row < SLAVE_ROWS; ++row)
        {
            // The keys are computed inside the timed loops, once for insertion and once for
            // lookup, whereas the partition benchmark reads stored ones.
            table.emplace(KeyOf(row), row);
        }
        matches = 0;
        for (int64_t row = 0; row < SLAVE_ROWS; ++row)
        {
            const auto range = table.equal_range(KeyOf(row));
            for (auto it = range.first; it != range.second; ++it)
            {
                ++matches;
            }
        }
    }
    state.counters["matches"] = static_cast<double>(matches);
}

// The initialiser runs before main, so the benchmarks are registered by the time the library
// starts them. The lambda allows several statements in one initialiser.
const bool g_registered = [] {
    const auto pages = FerrowBench::RegisterWithReference("BM_PartitionFileWriteRead/100MB", BM_PartitionFileWriteRead,
                                                          "the same pages through the IFile", BM_IFileWriteRead);
    // The first of the pair is the measured benchmark and the second its reference; both get the
    // same unit so the lines compare directly.
    pages.first->Unit(benchmark::kMillisecond);
    pages.second->Unit(benchmark::kMillisecond);
    const auto states = FerrowBench::RegisterWithReference(
        "BM_SlaveStateBuildAndProbe/1000000", BM_SlaveStateBuildAndProbe,
        "std::unordered_multimap insert and lookup of the keys", BM_UnorderedMultimapBuildAndProbe);
    states.first->Unit(benchmark::kMillisecond);
    states.second->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
