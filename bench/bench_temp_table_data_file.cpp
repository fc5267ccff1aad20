// A temporary table's data file as rows fill it: 1M lines of 10 cells, each
// escaped straight into HDFSFile's buffer and followed by its field
// delimiter (discarded unsent where a flush would go), beside the
// same cells appended unescaped to a std::string in the same run. The
// target: within 2x of the reference, and no allocation per cell (the
// "allocations" counter).
#include "bench_reference.h"

#include "driver/DataEngine/TemporaryTable/HDFSFile.h"

#include "AllocationCounting.h"

#include <string>
#include <vector>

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

// The lines of one iteration into a buffer: Cell(text) writes a cell,
// Delimiter(bytes) a delimiter, Pending() answers the bytes held, and
// Discard() drops them where a flush would go.
template <class Buffer>
void FillLines(benchmark::State& state, Buffer& io_buffer)
{
    const std::vector<std::string> cells = Cells();
    long allocations = 0;
    for (auto _ : state)
    {
        const FerrowTest::AllocationProbe probe;
        size_t next = 0;
        for (int line = 0; line < LINES; ++line)
        {
            if (0 != line)
            {
                io_buffer.Delimiter("\n");
            }
            for (int c = 0; c < CELLS; ++c)
            {
                io_buffer.Cell(cells[next]);
                next = (next + 1 == cells.size()) ? 0 : next + 1;
                io_buffer.Delimiter("\t");
            }
            if (io_buffer.Pending() > DISCARD_AT)
            {
                io_buffer.Discard();
            }
        }
        allocations += probe.Count();
        benchmark::DoNotOptimize(io_buffer.Pending());
        io_buffer.Discard();
    }
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * LINES * CELLS);
}

// The driver's path: escaped straight into the WebHDFS file's buffer.
struct FileBuffer
{
    Tavro::Drune::HDFSFile file{"http://127.0.0.1:9/datanode", "/tmp/bench"};
    void Cell(const std::string& in_text) { file.InsertDataFileText(in_text.data(), in_text.size()); }
    void Delimiter(const char* in_byte) { file.Insert(in_byte, 1); }
    size_t Pending() const { return file.GetPendingSize(); }
    void Discard() { file.DiscardBuffer(); }
};

// The reference: the same cells appended unescaped.
struct PlainBuffer
{
    PlainBuffer() { text.reserve(Tavro::Drune::HDFSFile::FLUSH_THRESHOLD + 4096); }
    std::string text;
    void Cell(const std::string& in_text) { text.append(in_text); }
    void Delimiter(const char* in_byte) { text.append(in_byte, 1); }
    size_t Pending() const { return text.size(); }
    void Discard() { text.clear(); }
};

void FormattedIntoTheFile(benchmark::State& state)
{
    FileBuffer buffer;
    FillLines(state, buffer);
}

void AppendedUnescaped(benchmark::State& state)
{
    PlainBuffer buffer;
    FillLines(state, buffer);
}

const auto s_registered = [] {
    auto pair = FerrowBench::RegisterWithReference("TempTableDataFile/1MLinesOf10Cells", FormattedIntoTheFile,
                                                   "std::string append, unescaped", AppendedUnescaped);
    pair.first->Unit(benchmark::kMillisecond);
    pair.second->Unit(benchmark::kMillisecond);
    return pair;
}();

} // namespace
