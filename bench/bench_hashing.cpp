// Hashers of column values (once per row and key column in joins and
// grouping) beside their reference, the plain MurmurHash3 of the same bytes:
// the trimmed character hasher adds a backward scan over the trailing
// blanks, the fixed-size hashers a length check (and, for floating point,
// the canonical form of zeros and NaNs); none allocates.
#include "DSI/DSIBinaryHasher.h"
#include "DSI/DSITypeHashers.h"
#include "Support/MurmurHashUtility.h"
#include "Support/TypedDataWrapper/TDWDate.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <cstring>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;

namespace {

// A UTF-16LE value of 24 characters followed by 8 blanks.
std::vector<unsigned char> PaddedWideValue()
{
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 32; ++i)
    {
        bytes.push_back(static_cast<unsigned char>((i < 24) ? ('a' + i % 26) : ' '));
        bytes.push_back(0);
    }
    return bytes;
}

template <class T>
std::vector<unsigned char> BytesOf(const T& in_value)
{
    std::vector<unsigned char> bytes(sizeof(T));
    std::memcpy(bytes.data(), &in_value, sizeof(T));
    return bytes;
}

void Run(benchmark::State& state, IHasher& in_hasher, const std::vector<unsigned char>& in_bytes)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(in_hasher.Hash(in_bytes.data(), static_cast<unsigned int>(in_bytes.size())));
    }
}

void RunReference(benchmark::State& state, const std::vector<unsigned char>& in_bytes)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            MurmurHashUtility::Hash(in_bytes.data(), static_cast<unsigned int>(in_bytes.size()), 7));
    }
}

void BM_TrimmedWideValue(benchmark::State& state)
{
    DSIBinaryHasherWithRightTrimmer hasher(ENC_UTF_16LE);
    hasher.Seed(7);
    Run(state, hasher, PaddedWideValue());
}

void BM_Reference_MurmurOfTheTrimmedBytes(benchmark::State& state)
{
    std::vector<unsigned char> bytes = PaddedWideValue();
    bytes.resize(48);
    RunReference(state, bytes);
}

void BM_BigInt(benchmark::State& state)
{
    IntegerTypeHasher<8> hasher;
    hasher.Seed(7);
    Run(state, hasher, BytesOf<int64_t>(123456789));
}

void BM_Double(benchmark::State& state)
{
    FloatingPointTypeHasher<double> hasher;
    hasher.Seed(7);
    Run(state, hasher, BytesOf(3.25));
}

void BM_Reference_MurmurOf8Bytes(benchmark::State& state)
{
    RunReference(state, BytesOf<int64_t>(123456789));
}

void BM_Date(benchmark::State& state)
{
    FixedLenTypeHasher<TDWDate> hasher;
    hasher.Seed(7);
    TDWDate date;
    Run(state, hasher, BytesOf(date));
}

void BM_Reference_MurmurOf6Bytes(benchmark::State& state)
{
    RunReference(state, std::vector<unsigned char>(6, 1));
}

} // namespace

BENCHMARK(BM_TrimmedWideValue);
BENCHMARK(BM_Reference_MurmurOfTheTrimmedBytes)
    ->Name(FerrowBench::ReferenceName("BM_TrimmedWideValue", "Murmur of the trimmed bytes"));
BENCHMARK(BM_BigInt);
BENCHMARK(BM_Double);
BENCHMARK(BM_Reference_MurmurOf8Bytes)
    ->Name(FerrowBench::ReferenceName("BM_Double", "Murmur of 8 bytes"));
BENCHMARK(BM_Reference_MurmurOf8Bytes)
    ->Name(FerrowBench::ReferenceName("BM_BigInt", "Murmur of 8 bytes"));
BENCHMARK(BM_Date);
BENCHMARK(BM_Reference_MurmurOf6Bytes)
    ->Name(FerrowBench::ReferenceName("BM_Date", "Murmur of 6 bytes"));
