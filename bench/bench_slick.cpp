// The column compressor on a block of about 1 MB of mixed columns: integer
// keys, 64-bit amounts, prices as short decimals, flags, text with shared
// prefixes and repeats, and NULLs. Target: 200 MB/s or more each way, counted
// in the bytes of the cells. The reference beside it is memcpy of the same
// bytes, the least that keeping a block costs.
#include "Support/Slick/Slick.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Tavro::Support;

namespace
{
constexpr size_t BlockBytes = 1 << 20;

// The order and widths here have to match the cells that MixedBlock adds to each row. Encoder and
// decoder both get this array, so a block is read with the types it was written with.
const COLTYPE g_types[] = {I32, I64, DBL, U08, ETC, ETC, I16};
constexpr unsigned ColumnCount = sizeof g_types / sizeof g_types[0];

// A NULL has empty bytes as well, so the flag is what tells it from an empty text.
struct Cell
{
    std::string bytes;
    bool null = false;
};

// Copies the value's bytes as they lie in memory. The callers cast to a type of exactly the
// column's width, such as int16_t for I16.
template <class T>
Cell NumberCell(T value)
{
    Cell cell;
    cell.bytes.assign(reinterpret_cast<const char*>(&value), sizeof value);
    return cell;
}

// Rows in row order, cells in column order, until the cells hold 1 MB.
class MixedBlock
{
public:
    MixedBlock()
    {
        std::mt19937 random(42);
        static const char* const cities[] = {"Amsterdam", "Berlin", "Chicago", "Delhi", "Edinburgh", "Florence"};
        // The size is tested between rows, so the last row is complete and the block ends at or
        // slightly above 1 MB. The count includes neither NULLs nor any overhead of the cells.
        for (int32_t key = 0; m_bytes < BlockBytes; ++key)
        {
            Add(NumberCell(key));
            // The generator yields 32 bits, so the product is widened first; most amounts then
            // need more than 32 bits.
            Add(NumberCell(static_cast<int64_t>(random()) * 1000 - 5000));
            // Gives prices from 0.00 to 999.99 with at most two decimals.
            Add(NumberCell(static_cast<double>(random() % 100000) / 100.0));
            Add(NumberCell(static_cast<uint8_t>(random() % 2)));
            Add(Text("https://shop.example.org/item/" + std::to_string(random() % 5000)));
            // About one city in ten is NULL; the rest repeat six names.
            Add(random() % 10 == 0 ? Null() : Text(cities[random() % 6]));
            Add(NumberCell(static_cast<int16_t>(random() % 300)));
            ++m_rows;
        }
    }

    // As a row block writes them: row by row, column by column.
    void Put(ENSLICK* encoder) const
    {
        // The cells lie in one flat vector, so the pointer moves on with each column and row r
        // starts at cell 7 * r.
        const Cell* cell = m_cells.data();
        for (uint32_t row = 0; row < m_rows; ++row)
        {
            for (unsigned column = 0; column < ColumnCount; ++column, ++cell)
            {
                // A length of -1 marks a NULL; an empty text would pass 0.
                enslick_putval(encoder, column, cell->bytes.data(),
                               cell->null ? -1 : static_cast<int64_t>(cell->bytes.size()));
            }
        }
    }

    size_t Bytes() const
    {
        return m_bytes;
    }

    uint32_t Rows() const
    {
        return m_rows;
    }

private:
    static Cell Text(const std::string& text)
    {
        Cell cell;
        cell.bytes = text;
        return cell;
    }

    static Cell Null()
    {
        Cell cell;
        cell.null = true;
        return cell;
    }

    void Add(Cell cell)
    {
        m_bytes += cell.bytes.size();
        m_cells.push_back(std::move(cell));
    }

    std::vector<Cell> m_cells;
    size_t m_bytes = 0;
    uint32_t m_rows = 0;
};

const MixedBlock& Block()
{
    static const MixedBlock block;
    return block;
}

std::vector<uint8_t> Serialize(ENSLICK* encoder)
{
    // The first size is the room to reserve; enslick_save returns the bytes it really wrote, and
    // the vector is cut to that.
    std::vector<uint8_t> out(enslick_size(encoder));
    out.resize(static_cast<size_t>(enslick_save(encoder, out.data())));
    return out;
}

void BM_SlickCompress(benchmark::State& state)
{
    EnslickPtr encoder(enslick_create(ColumnCount, g_types, slick_version));
    std::vector<uint8_t> out;
    size_t compressed = 0;
    for (auto _ : state)
    {
        Block().Put(encoder.get());
        out.resize(enslick_size(encoder.get()));
        compressed = static_cast<size_t>(enslick_save(encoder.get(), out.data()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Block().Bytes()));
    // Compressed size over cell size: 0.25 would mean that the block shrank to a quarter.
    state.counters["ratio"] = static_cast<double>(compressed) / static_cast<double>(Block().Bytes());
}

void BM_SlickDecompress(benchmark::State& state)
{
    EnslickPtr encoder(enslick_create(ColumnCount, g_types, slick_version));
    Block().Put(encoder.get());
    const std::vector<uint8_t> bytes = Serialize(encoder.get());
    DeslickPtr decoder(deslick_create(ColumnCount, g_types, slick_version));
    // One entry per cell. The product is computed as size_t, so it cannot wrap in 32 bits.
    std::vector<val_s> cells(static_cast<size_t>(ColumnCount) * Block().Rows());
    for (auto _ : state)
    {
        // Any result but 0 is a failed load, and the cells are not mapped from it.
        if (deslick_load(decoder.get(), bytes.data(), bytes.size()) != 0)
        {
            state.SkipWithError("the block did not load");
            break;
        }
        deslick_map(decoder.get(), cells.data());
        benchmark::DoNotOptimize(cells.data());
    }
    // Counts the bytes of the cells, not of the compressed input, so that both directions and
    // memcpy share one scale.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Block().Bytes()));
}

void BM_MemcpyReference(benchmark::State& state)
{
    std::vector<char> source(Block().Bytes(), 'x');
    std::vector<char> target(Block().Bytes());
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as read, so the memcpy cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Block().Bytes()));
}
} // namespace

namespace
{
const bool g_registered = [] {
    FerrowBench::RegisterWithReference("SlickCompress/1MB", BM_SlickCompress, "memcpy", BM_MemcpyReference);
    FerrowBench::RegisterWithReference("SlickDecompress/1MB", BM_SlickDecompress, "memcpy", BM_MemcpyReference);
    return true;
}();
} // namespace
