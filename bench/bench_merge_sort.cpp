// The external merge sort of the engine's temporary tables over rows of
// (BIGINT, VARCHAR(20)), beside std::sort of the same keys in plain structs:
//
// - 2,000,000 rows in memory (no block cap): target within 4x.
// - 10,000,000 rows under the sort operator's cap of 256 resident blocks of
//   64 KiB, spilled to swap files: target within 10x, with the predicted
//   number of merge passes (counters "passes" and "predicted").
//
// Filling the rows and copying the keys are outside the timing. Swap files go
// to a temporary directory removed at exit.
#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/IMemoryContext.h"
#include "DSI/MemoryManager.h"
#include "DSI/TemporaryTable/RowBlock.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "SQLEngine/ETKeySet.h"
#include "SQLEngine/ETMSSwapAssistant.h"
#include "SQLEngine/ETMergeSort.h"
#include "SQLEngine/ETRowComparator.h"
#include "Support/AttributeData.h"
#include "Support/Platform.h"
#include "Support/TavroSettingReader.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "bench_memory_settings.h"
#include "bench_reference.h"
#include "typed_data_singletons.h"

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace Tavro;
using Support::AutoPtr;

// Fills a row store from pseudo-random keys, sorts it with the engine and times only the sort,
// then times std::sort on a copy of the same keys. A static initializer registers both sizes
// before main. At run time KeysOf supplies the keys that engine and reference share, and the
// fixture, built on the first engine run, supplies the driver, columns and key set. The order of
// work in an iteration matters: fill, read the block count, sort, read the results, release.
const size_t BLOCK_SIZE = 65536;
// Given both to the sort and to PredictedPasses; the two counters can be compared only while both
// use the same value.
const unsigned long FAN_IN = 256;

struct Key
{
    int64_t m_big;
    std::string m_name;

    // Compares the number first and the name only on a tie, both ascending, which mirrors the
    // column order 0, 1 of the fixture's key set.
    bool operator<(const Key& in_other) const
    {
        return std::tie(m_big, m_name) < std::tie(in_other.m_big, in_other.m_name);
    }
};

std::vector<Key> MakeKeys(size_t in_count)
{
    // The fixed seed repeats the same keys in each run of the program, so timings of different
    // runs can be compared.
    std::mt19937_64 random(20261219);
    std::vector<Key> keys;
    keys.reserve(in_count);
    for (size_t row = 0; row < in_count; ++row)
    {
        // Many duplicates of the first key, so that the second decides often.
        keys.push_back(Key{static_cast<int64_t>(random() % (in_count / 8 + 1)),
                           "name" + std::to_string(random() % 100000000)});
    }
    return keys;
}

// The process's driver with a 2048 MB budget, swap files in a directory of
// their own, the typed-data factories, the two columns and their key set.
struct Fixture
{
    // The steps build on each other: the ini file needs the directory, the environment variable
    // needs the ini path, and the setting reader is given that variable's name.
    Fixture()
    {
        Support::Platform::InitializePlatform(false);
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/ferrow-bench-merge-sort-XXXXXX";
        m_directory = mkdtemp(pattern);
        const std::string ini = m_directory + "/bench.ini";
        m_swapDirectory = m_directory + "/swap";
        std::filesystem::create_directory(m_swapDirectory);
        FILE* file = std::fopen(ini.c_str(), "w");
        std::fprintf(file, "[Driver]\nSWAPFILEPATH=%s\n", m_swapDirectory.c_str());
        std::fclose(file);
        setenv("FERROW_BENCH_MERGE_SORT_INI", ini.c_str(), 1);
        Support::TavroSettingReader::InitializeInstance(Support::tavro_wstring("bench.ini"),
                                                        Support::tavro_wstring("FERROW_BENCH_MERGE_SORT_INI"),
                                                        Support::tavro_wstring("Driver"));
        FerrowBench::UseDefaultMemorySettings(m_driver);
        m_typedData.reset(new FerrowTest::TypedDataSingletons());
        m_columns.reset(new DSI::DSIResultSetColumns(true));
        for (const auto& shape : {std::make_pair(SQL_BIGINT, 0), std::make_pair(SQL_VARCHAR, 20)})
        {
            AutoPtr<Support::SqlTypeMetadata> type =
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    static_cast<int16_t>(shape.first));
            AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
            // 0 for the BIGINT, which has no character length, and 20 for the VARCHAR. The names
            // hold at most 4 + 8 = 12 characters, so none is cut.
            metadata->m_charOrBinaryLength = static_cast<uint32_t>(shape.second);
            m_columns->AddColumn(
                AutoPtr<DSI::IColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(metadata))));
        }
        std::vector<SQLEngine::ETColumnKeyInfo> keys;
        for (uint16_t column = 0; column < 2; ++column)
        {
            DSI::IColumn* described = m_columns->GetColumn(column);
            keys.push_back(
                SQLEngine::ETColumnKeyInfo{column, described->GetMetadata(), described->GetCollation(), true});
        }
        m_keySet.reset(new SQLEngine::ETKeySet(keys, nullptr, 1));
    }

    // Runs at process exit, since the fixture is a function's static. The error_code overload
    // reports a failed removal through its argument; an exception leaving a destructor would end
    // the process.
    ~Fixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    // A sort operator's store of the keys' rows: minimum 3 owned blocks of
    // 64 KiB, at most in_cap resident (0: no cap).
    AutoPtr<DSI::SwapManager> Fill(const std::vector<Key>& in_keys, uint64_t in_cap)
    {
        AutoPtr<DSI::SwapManager> manager(new DSI::SwapManager(
            m_context, BLOCK_SIZE, m_columns.get(), nullptr, 256, 3,
            AutoPtr<DSI::ISwapAssistant>(new SQLEngine::ETMSSwapAssistant(in_cap)), false));
        for (const Key& key : in_keys)
        {
            // Asked for again for each row, because a full block makes the store go on in another
            // one.
            DSI::RowBlock* block = manager->AppendRow();
            block->WriteData(0, &key.m_big, sizeof key.m_big);
            block->WriteData(1, key.m_name.data(), static_cast<uint32_t>(key.m_name.size()));
        }
        return manager;
    }

    std::string m_directory;
    std::string m_swapDirectory;
    // Installed as the driver singleton by address, so it must live as long as anything still asks
    // for the driver.
    FerrowTest::PropertyDriver m_driver;
    std::unique_ptr<FerrowTest::TypedDataSingletons> m_typedData;
    std::unique_ptr<DSI::DSIResultSetColumns> m_columns;
    std::unique_ptr<SQLEngine::ETKeySet> m_keySet;
    FerrowBench::MemoryContext m_context;
};

// Built on the first call and not at registration, so a run that selects only the std::sort
// benchmarks creates no directory and installs no driver.
Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

const std::vector<Key>& KeysOf(size_t in_count)
{
    // Holds one key set at a time: a call with another count overwrites the vector that earlier
    // references point to. Engine and reference runs of one size follow each other, so each size
    // is normally generated once.
    static std::vector<Key> keys;
    if (keys.size() != in_count)
    {
        keys = MakeKeys(in_count);
    }
    return keys;
}

// Takes each block as one starting run and divides by the fan-in, rounding up, until one run is
// left. With a fan-in of 256, 256 blocks give 1 pass, and 257 blocks give 2 runs and then 1, so 2
// passes. Zero or one block needs none. The fan-in must be at least 2, or the loop would not end.
uint64_t PredictedPasses(uint64_t in_blocks, uint64_t in_fanIn)
{
    uint64_t passes = 0;
    for (uint64_t runs = in_blocks; runs > 1; runs = (runs + in_fanIn - 1) / in_fanIn)
    {
        ++passes;
    }
    return passes;
}

void MergeSort(benchmark::State& state, size_t in_rows, uint64_t in_cap)
{
    Fixture& fixture = GetFixture();
    const std::vector<Key>& keys = KeysOf(in_rows);
    std::atomic<bool> cancel(false);
    uint64_t passes = 0;
    uint64_t blocks = 0;
    bool spilled = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        AutoPtr<DSI::SwapManager> manager = fixture.Fill(keys, in_cap);
        // Read before the sort, because the prediction starts from the blocks of the unsorted
        // input.
        blocks = manager->GetBlockCount();
        SQLEngine::ETRowComparator comparator(*fixture.m_keySet);
        SQLEngine::ETMergeSort sort(FAN_IN, comparator);
        state.ResumeTiming();
        sort.Sort(manager, cancel);
        state.PauseTiming();
        passes = sort.GetPassCount();
        spilled = manager->HasSwapDevice();
        // Releases the store while the clock is stopped; left to the end of the loop body, its
        // destruction would fall into the timed part.
        manager.Attach(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_rows));
    state.counters["passes"] = static_cast<double>(passes);
    state.counters["predicted"] = static_cast<double>(PredictedPasses(blocks, FAN_IN));
    state.counters["spilled"] = spilled ? 1 : 0;
}

void SortOfKeys(benchmark::State& state, size_t in_rows)
{
    const std::vector<Key>& keys = KeysOf(in_rows);
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new copy for each iteration, as std::sort works in place and would otherwise get
        // sorted input from the second iteration on.
        std::vector<Key> copy(keys);
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
        state.PauseTiming();
        // Move assignment from an empty vector gives the memory back inside the pause; clear()
        // would keep the capacity and leave its release to the timed part.
        copy = std::vector<Key>();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_rows));
}

void Register(const std::string& in_name, size_t in_rows, uint64_t in_cap)
{
    // The lambdas capture by value because they run long after this function has returned.
    auto pair = FerrowBench::RegisterWithReference(
        in_name, [=](benchmark::State& state) { MergeSort(state, in_rows, in_cap); }, "std::sort of the keys",
        [=](benchmark::State& state) { SortOfKeys(state, in_rows); });
    for (benchmark::internal::Benchmark* benchmark : {pair.first, pair.second})
    {
        // A fixed count spares the library's search for a suitable one, which would repeat the
        // long untimed filling.
        benchmark->Unit(benchmark::kMillisecond)->Iterations(3);
    }
}

// The initializer exists for its side effect of registering before main. A cap of 256 blocks of 64
// KiB leaves 16 MiB resident for the 10,000,000 rows.
const bool g_registered = [] {
    Register("BM_MergeSortInMemory/2000000", 2000000, 0);
    Register("BM_MergeSortSpilled/10000000", 10000000, 256);
    return true;
}();

} // namespace
