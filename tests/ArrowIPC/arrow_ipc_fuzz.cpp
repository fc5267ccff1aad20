// Fuzz entry point of the Arrow IPC reader, in the libFuzzer form: the input
// is read as a stream, and as one record-batch message against a schema of
// every supported type; every value of what decodes is read.
//
// Built as an ordinary program (the default), it runs the files named on its
// command line, or, without arguments, a built-in corpus: the streams the
// apache-arrow writer makes (FERROW_ARROW_WRITER) and seeded random
// mutations of them (overwritten, inserted and removed runs of bytes, cuts).
// CTest runs it that way, under AddressSanitizer in the sanitizer build. With
// -DFERROW_LIBFUZZER (clang and -fsanitize=fuzzer) libFuzzer supplies main.
#include "ArrowIPC/ArrowMessage.h"
#include "ArrowIPC/ArrowStreamReader.h"

#include <cstdio>
#include <random>
#include <string>

#include "arrow_testing.h"

using namespace Tavro::ArrowIPC;

namespace {

const ArrowSchema& EveryType()
{
    static const ArrowSchema schema{{{"b", ArrowType::BOOLEAN, true},
                                     {"i8", ArrowType::INT8, true},
                                     {"i16", ArrowType::INT16, true},
                                     {"i32", ArrowType::INT32, true},
                                     {"i64", ArrowType::INT64, true},
                                     {"f32", ArrowType::FLOAT32, true},
                                     {"f64", ArrowType::FLOAT64, true},
                                     {"s", ArrowType::UTF8, true},
                                     {"bin", ArrowType::BINARY, true},
                                     {"d", ArrowType::DATE32, true},
                                     {"t", ArrowType::TIME64_MICRO, true}}};
    return schema;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArrowStreamReader reader;
    if (reader.Open(data, size).IsOK())
    {
        for (int guard = 0; guard < 10000; ++guard)
        {
            ArrowRecordBatch batch;
            bool end = false;
            if (!reader.ReadNext(batch, end).IsOK() || end)
            {
                break;
            }
            ArrowTesting::TouchAll(batch);
        }
    }
    ArrowRecordBatch batch;
    if (ReadArrowRecordBatchMessage(data, size, EveryType(), batch).IsOK())
    {
        ArrowTesting::TouchAll(batch);
    }
    return 0;
}

#ifndef FERROW_LIBFUZZER
namespace {

void Run(const std::string& in_bytes)
{
    // An exact heap copy, so that a read past the input is caught.
    std::vector<uint8_t> copy(in_bytes.begin(), in_bytes.end());
    LLVMFuzzerTestOneInput(copy.data(), copy.size());
}

std::string Mutated(const std::string& in_bytes, std::mt19937& io_random)
{
    std::string bytes = in_bytes;
    const int steps = 1 + static_cast<int>(io_random() % 4);
    for (int step = 0; step < steps && !bytes.empty(); ++step)
    {
        const size_t at = io_random() % bytes.size();
        const size_t run = 1 + io_random() % 8;
        switch (io_random() % 4)
        {
        case 0:
            for (size_t i = at; i < bytes.size() && i < at + run; ++i)
            {
                bytes[i] = static_cast<char>(io_random());
            }
            break;
        case 1:
            bytes.insert(at, run, static_cast<char>(io_random()));
            break;
        case 2:
            bytes.erase(at, run);
            break;
        default:
            bytes.resize(at);
            break;
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    size_t runs = 0;
    for (int i = 1; i < argc; ++i)
    {
        Run(ArrowTesting::ReadFile(argv[i]));
        ++runs;
    }
    if (1 == argc)
    {
        std::mt19937 random(20261219);
        for (const auto& stream : ArrowTesting::WrittenStreams())
        {
            Run(stream.second);
            for (int i = 0; i < 3000; ++i)
            {
                Run(Mutated(stream.second, random));
            }
            runs += 3001;
        }
        if (ArrowTesting::WrittenStreams().empty())
        {
            std::fprintf(stderr, "no streams to mutate\n");
            return 1;
        }
    }
    std::printf("%zu inputs read\n", runs);
    return 0;
}
#endif
