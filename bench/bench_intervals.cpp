// Interval values and value holders on the fetch path: a DAY TO SECOND text
// parsed and written, an interval multiplied, and an owned holder resized
// for each value. References in the same run: std::from_chars of the same
// five fields, std::to_chars of them, the product on a plain count of
// microseconds, and std::vector::resize.

#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlVarLengthType.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <sqlext.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;

namespace
{

const char DAY_SECOND[] = "-123 04:05:06.789000";
const size_t DAY_SECOND_LENGTH = sizeof(DAY_SECOND) - 1;

void BM_DaySecondParse(benchmark::State& state)
{
    TDWDaySecondInterval value;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(DAY_SECOND);
        value.Set(DAY_SECOND, DAY_SECOND_LENGTH, 9, 6, true);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_DaySecondParse);

void BM_Reference_FromCharsFiveFields(benchmark::State& state)
{
    uint32_t fields[5];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(DAY_SECOND);
        const char* text = DAY_SECOND + 1;
        const char* end = DAY_SECOND + DAY_SECOND_LENGTH;
        for (uint32_t& field : fields)
        {
            text = std::from_chars(text, end, field).ptr + 1;
        }
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_Reference_FromCharsFiveFields)
    ->Name(FerrowBench::ReferenceName("BM_DaySecondParse", "std::from_chars of the five fields"));

void BM_DaySecondToString(benchmark::State& state)
{
    const TDWDaySecondInterval value(123, 4, 5, 6, 789000, true);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        std::string text = value.ToString(6);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_DaySecondToString);

void BM_Reference_ToCharsFiveFieldsIntoString(benchmark::State& state)
{
    const uint32_t fields[5] = {123, 4, 5, 6, 789000};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(fields);
        char buffer[64];
        char* out = buffer;
        for (uint32_t field : fields)
        {
            out = std::to_chars(out, buffer + sizeof(buffer), field).ptr;
            *out++ = ':';
        }
        std::string text(buffer, out);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_Reference_ToCharsFiveFieldsIntoString)
    ->Name(FerrowBench::ReferenceName("BM_DaySecondToString", "std::to_chars of the five fields"));

void BM_DaySecondMultiply(benchmark::State& state)
{
    const TDWDaySecondInterval value(123, 4, 5, 6, 789000, true);
    long long factor = 3;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(factor);
        TDWDaySecondInterval product = value.Multiply(factor, 6);
        benchmark::DoNotOptimize(product);
    }
}

// The interval as one signed count of microseconds, multiplied and split
// back into its five fields: the plain arithmetic without range checks.
void BM_Reference_MicrosecondsMultiply(benchmark::State& state)
{
    const int64_t micros = -((((123LL * 24 + 4) * 60 + 5) * 60 + 6) * 1000000 + 789000);
    long long factor = 3;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(factor);
        const int64_t product = micros * factor;
        const uint64_t magnitude = static_cast<uint64_t>(product < 0 ? -product : product);
        const uint64_t seconds = magnitude / 1000000;
        const uint32_t fields[5] = {static_cast<uint32_t>(seconds / 86400), static_cast<uint32_t>(seconds / 3600 % 24),
                                    static_cast<uint32_t>(seconds / 60 % 60), static_cast<uint32_t>(seconds % 60),
                                    static_cast<uint32_t>(magnitude % 1000000)};
        benchmark::DoNotOptimize(fields);
    }
}

// Values of varying length through one holder, as a column is fetched.
void BM_OwnedHolderSetLength(benchmark::State& state)
{
    SqlDataTypeUtilities utilities;
    SqlTypeMetadataFactory factory;
    factory.SetSqlDataTypeUtilities(&utilities);
    AutoPtr<SqlTypeMetadata> metadata = factory.CreateNewSqlTypeMetadata(SQL_VARCHAR);
    metadata->SetLengthOrIntervalPrecision(1000);
    SqlVarLengthOwnedType holder(metadata.Get());
    uint32_t length = 0;
    for (auto _ : state)
    {
        length = (length + 37) % 600;
        holder.SetLength(length);
        benchmark::DoNotOptimize(holder.GetBuffer());
    }
}
BENCHMARK(BM_OwnedHolderSetLength);

void BM_Reference_VectorResize(benchmark::State& state)
{
    std::vector<unsigned char> buffer(256);
    uint32_t length = 0;
    for (auto _ : state)
    {
        length = (length + 37) % 600;
        buffer.resize(length);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_Reference_VectorResize)
    ->Name(FerrowBench::ReferenceName("BM_OwnedHolderSetLength", "std::vector resize"));

int RegisterWithReferences()
{
    FerrowBench::RegisterWithReference("BM_DaySecondMultiply", &BM_DaySecondMultiply,
                                       "int64 microseconds multiplied and split", &BM_Reference_MicrosecondsMultiply);
    return 0;
}

const int registered = RegisterWithReferences();

} // namespace
