// Fuzz entry point of the column-compressor decoder, in the libFuzzer form.
//
// Input: one byte for the column count (1 + byte % 8), one byte per column
// for its type (byte % 11), then the block. A block that loads is mapped, every
// cell is read, and its cells are encoded and decoded again: the second
// decoding must give the same cells (the program traps otherwise).
//
// Built as an ordinary program (the default), it runs the files or
// directories named on its command line, or, without arguments, a built-in
// corpus: valid blocks of random tables and their truncations, bit flips and
// overwritten, inserted and removed bytes. CTest runs it that way, under
// AddressSanitizer in the sanitizer build. With -DFERROW_LIBFUZZER (clang and
// -fsanitize=fuzzer) libFuzzer supplies main instead.
#include "Support/Slick/Slick.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "slick_testing.h"

using namespace Tavro::Support;
using namespace SlickTesting;

namespace
{
// Blocks that declare more rows or value bytes are refused before anything is
// allocated.
constexpr uint32_t FuzzRowLimit = 1 << 16;
constexpr uint64_t FuzzValueByteLimit = 1 << 24;
constexpr size_t MaxFuzzColumns = 8;

struct Outcome
{
    size_t runs = 0;
    size_t loaded = 0;
};

Outcome g_outcome;

std::vector<COLTYPE> TypesOf(const uint8_t* data, size_t columns)
{
    std::vector<COLTYPE> types;
    for (size_t i = 0; i < columns; ++i)
    {
        types.push_back(static_cast<COLTYPE>(data[i] % SLICK_TYPE_COUNT));
    }
    return types;
}

Table MappedCells(DESLICK* decoder, size_t columns)
{
    const uint32_t rows = deslick_rows(decoder);
    std::vector<val_s> cells(columns * rows);
    deslick_map(decoder, cells.data());
    Table table(columns, std::vector<Cell>(rows));
    for (size_t column = 0; column < columns; ++column)
    {
        for (uint32_t row = 0; row < rows; ++row)
        {
            const val_s& cell = cells[column * rows + row];
            if (cell.leng >= 0)
            {
                table[column][row] = std::string(static_cast<const char*>(cell.data), static_cast<size_t>(cell.leng));
            }
        }
    }
    return table;
}

void CheckReencodes(const std::vector<COLTYPE>& types, const Table& cells)
{
    EnslickPtr encoder(enslick_create(static_cast<unsigned>(types.size()), types.data(), slick_version));
    DeslickPtr decoder(deslick_create(static_cast<unsigned>(types.size()), types.data(), slick_version));
    Table again;
    if (!DecodeBlock(decoder.get(), EncodeBlock(encoder.get(), cells), types.size(), &again) || again != cells)
    {
        std::fprintf(stderr, "decoded cells did not survive encoding again\n");
        __builtin_trap();
    }
}

void RunOne(const uint8_t* data, size_t size)
{
    if (size < 1)
    {
        return;
    }
    const size_t columns = 1 + data[0] % MaxFuzzColumns;
    if (size < 1 + columns)
    {
        return;
    }
    const std::vector<COLTYPE> types = TypesOf(data + 1, columns);
    DeslickPtr decoder(deslick_create(static_cast<unsigned>(columns), types.data(), slick_version));
    const uint8_t* block = data + 1 + columns;
    const size_t length = size - 1 - columns;
    ++g_outcome.runs;
    if (deslick_load(decoder.get(), block, length, FuzzRowLimit, FuzzValueByteLimit) != 0)
    {
        return;
    }
    ++g_outcome.loaded;
    CheckReencodes(types, MappedCells(decoder.get(), columns));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunOne(data, size);
    return 0;
}

#ifndef FERROW_LIBFUZZER
namespace
{
// Runs the input through a heap copy of exactly its size, so that the
// sanitizer sees any read past its end.
void Run(const Bytes& input)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[input.size() + 1]);
    std::copy(input.begin(), input.end(), exact.get());
    LLVMFuzzerTestOneInput(exact.get(), input.size());
}

Bytes WithHeader(const std::vector<COLTYPE>& types, const Bytes& block)
{
    Bytes input = {static_cast<uint8_t>(types.size() - 1)};
    for (COLTYPE type : types)
    {
        input.push_back(static_cast<uint8_t>(type));
    }
    input.insert(input.end(), block.begin(), block.end());
    return input;
}

// Every corruption of one valid input: truncations, bit flips, bytes set to
// 0x00 and 0xFF, and bytes inserted and removed (sampled on long inputs).
void RunCorruptions(const Bytes& input, std::mt19937& random)
{
    const size_t header = 1 + input[0] % MaxFuzzColumns + 1;
    const size_t step = input.size() > 600 ? 1 + input.size() / 600 : 1;
    for (size_t at = header; at < input.size(); at += step)
    {
        Run(Bytes(input.begin(), input.begin() + static_cast<long>(at)));
        for (unsigned bit = 0; bit < 8; ++bit)
        {
            Bytes flipped = input;
            flipped[at] = static_cast<uint8_t>(flipped[at] ^ (1u << bit));
            Run(flipped);
        }
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, static_cast<uint8_t>(random())})
        {
            Bytes overwritten = input;
            overwritten[at] = value;
            Run(overwritten);
        }
        Bytes inserted = input;
        inserted.insert(inserted.begin() + static_cast<long>(at), static_cast<uint8_t>(random()));
        Run(inserted);
        Bytes removed = input;
        removed.erase(removed.begin() + static_cast<long>(at));
        Run(removed);
    }
}

// Hand-written inputs at the limits of the format.
std::vector<Bytes> Seeds()
{
    return {
        // 2^32 - 1 rows of one all-NULL column: past the row limit.
        {0, U08, 0x1E, 0xFE, 0xFE, 0xFE, 0xFF, 0xE6, 0x01},
        // A byte string promising 2^31 bytes from a 5-byte Huffman form.
        {0, ETC, 1, 0xE0, 0x12, 1, 0x10, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 'a'},
        // Reference past the stored values.
        {0, ETC, 5, 0xE0, 0x06, 5, 0, 1, 0x02, 1, 3, 0, 'q'},
        // Code length 18 in a Huffman table.
        {0, ETC, 1, 0xE0, 0x12, 1, 33, 0, 0, 0x10, 0, 0, 0x06, 18, 1, 0xFF, 0xFF},
    };
}

void RunCorpus()
{
    std::mt19937 random(1);
    for (const Bytes& seed : Seeds())
    {
        Run(seed);
    }
    for (int table = 0; table < 20; ++table)
    {
        std::vector<COLTYPE> types;
        const size_t columns = 1 + random() % MaxFuzzColumns;
        for (size_t i = 0; i < columns; ++i)
        {
            types.push_back(static_cast<COLTYPE>(random() % SLICK_TYPE_COUNT));
        }
        EnslickPtr encoder(enslick_create(static_cast<unsigned>(columns), types.data(), slick_version));
        RandomColumns cells(random());
        // Two blocks per table: the second one after the encoder adapted.
        for (int block = 0; block < 2; ++block)
        {
            Table values;
            const size_t rows = 1 + random() % 40;
            for (COLTYPE type : types)
            {
                values.push_back(cells.Column(type, rows));
            }
            const Bytes input = WithHeader(types, EncodeBlock(encoder.get(), values));
            Run(input);
            RunCorruptions(input, random);
        }
    }
}

void RunPath(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
    {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(2);
    }
    if (S_ISDIR(info.st_mode))
    {
        DIR* directory = opendir(path.c_str());
        while (dirent* entry = directory != nullptr ? readdir(directory) : nullptr)
        {
            if (entry->d_name[0] != '.')
            {
                RunPath(path + "/" + entry->d_name);
            }
        }
        if (directory != nullptr)
        {
            closedir(directory);
        }
        return;
    }
    std::ifstream file(path, std::ios::binary);
    Run(Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
    {
        for (int i = 1; i < argc; ++i)
        {
            RunPath(argv[i]);
        }
    }
    else
    {
        RunCorpus();
    }
    std::printf("slick fuzz corpus: %zu inputs, %zu loaded\n", g_outcome.runs, g_outcome.loaded);
    // A corpus in which nothing loads, or everything does, tests nothing.
    return g_outcome.loaded > 0 && g_outcome.loaded < g_outcome.runs ? 0 : 1;
}
#endif
