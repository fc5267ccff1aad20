// A temporary table's data file as rows fill it: 1M lines of 10 cells, each
// escaped straight into HDFSFile's buffer and followed by its field
// delimiter (discarded unsent where a flush would go), beside the
// same cells appended unescaped to a std::string in the same run. The
// target: within 2x of the reference, and no allocation per cell (the
// "allocations" counter).
#include "bench_reference.h"

#include "driver/DataEngine/TemporaryTable/HDFSFile.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long> s_allocations{0};

} // namespace

void* operator new(std::size_t in_size)
{
    ++s_allocations;
    if (void* block = std::malloc(in_size == 0 ? 1 : in_size))
    {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* in_block) noexcept
{
    std::free(in_block);
}

void operator delete(void* in_block, std::size_t) noexcept
{
    std::free(in_block);
}

namespace {

const int LINES = 1000000;
const int CELLS = 10;
// Below the flush threshold: the buffer is discarded here instead of sent.
const size_t DISCARD_AT = Tavro::Drune::HDFSFile::FLUSH_THRESHOLD - 4096;

// Cells as rows carry them; one in ten holds a character the format escapes.
std::vector<std::string> Cells()
{
    std::vector<std::string> cells;
    for (int i = 0; i < 97; ++i)
    {
        std::string cell = "value-" + std::to_string(i * 7919);
        if (0 == i % 10)
        {
            cell += (0 == i % 20) ? "\ttab" : "back\\slash";
        }
        cells.push_back(cell);
    }
    return cells;
}

void FormattedIntoTheFile(benchmark::State& state)
{
    const std::vector<std::string> cells = Cells();
    Tavro::Drune::HDFSFile file("http://127.0.0.1:9/datanode", "/tmp/bench");
    long allocations = 0;
    for (auto _ : state)
    {
        const long before = s_allocations.load();
        size_t next = 0;
        for (int line = 0; line < LINES; ++line)
        {
            if (0 != line)
            {
                file.Insert("\n", 1);
            }
            for (int c = 0; c < CELLS; ++c)
            {
                const std::string& value = cells[next];
                next = (next + 1 == cells.size()) ? 0 : next + 1;
                file.InsertDataFileText(value.data(), value.size());
                file.Insert("\t", 1);
            }
            if (file.GetPendingSize() > DISCARD_AT)
            {
                file.DiscardBuffer();
            }
        }
        allocations += s_allocations.load() - before;
        benchmark::DoNotOptimize(file.GetPendingSize());
        file.DiscardBuffer();
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * LINES * CELLS);
}

void AppendedUnescaped(benchmark::State& state)
{
    const std::vector<std::string> cells = Cells();
    std::string buffer;
    buffer.reserve(Tavro::Drune::HDFSFile::FLUSH_THRESHOLD + 4096);
    long allocations = 0;
    for (auto _ : state)
    {
        const long before = s_allocations.load();
        size_t next = 0;
        for (int line = 0; line < LINES; ++line)
        {
            if (0 != line)
            {
                buffer.append("\n", 1);
            }
            for (int c = 0; c < CELLS; ++c)
            {
                buffer.append(cells[next]);
                next = (next + 1 == cells.size()) ? 0 : next + 1;
                buffer.append("\t", 1);
            }
            if (buffer.size() > DISCARD_AT)
            {
                buffer.clear();
            }
        }
        allocations += s_allocations.load() - before;
        benchmark::DoNotOptimize(buffer.data());
        buffer.clear();
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * LINES * CELLS);
}

const auto s_registered = [] {
    auto pair = FerrowBench::RegisterWithReference("TempTableDataFile/1MLinesOf10Cells", FormattedIntoTheFile,
                                                   "std::string append, unescaped", AppendedUnescaped);
    pair.first->Unit(benchmark::kMillisecond);
    pair.second->Unit(benchmark::kMillisecond);
    return pair;
}();

} // namespace
