// Fuzz entry point of the Arrow IPC reader, in the libFuzzer form: the input
// is read as a stream, and as one record-batch message against a schema of
// every supported type; every value of what decodes is read.
//
// Built as an ordinary program (the default), it runs the files named on its
// command line, or, without arguments, a built-in corpus: the streams the
// apache-arrow writer made (committed, FERROW_ARROW_STREAMS) and seeded random
// mutations of them (tests/common/FuzzCorpus.h).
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
#include "FuzzCorpus.h"

using FerrowFuzz::Mutated;
using FerrowFuzz::RunExact;

int main(int argc, char** argv)
{
    size_t runs = 0;
    for (int i = 1; i < argc; ++i)
    {
        RunExact(ArrowTesting::ReadFile(argv[i]));
        ++runs;
    }
    if (1 == argc)
    {
        std::mt19937 random(20261219);
        for (const auto& stream : ArrowTesting::WrittenStreams())
        {
            RunExact(stream.second);
            for (int i = 0; i < 3000; ++i)
            {
                RunExact(Mutated(stream.second, random));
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
