// Exact numeric hot paths: a 38-digit decimal (the widest ODBC numeric)
// parsed from text, written as text and converted to double. Targets: parse
// under 300 ns, format under 300 ns, GetDouble under 500 ns. References in
// the same run: std::from_chars and std::to_chars of a double, std::strtod
// of the same digits, the digits of the compiler's unsigned __int128 written
// with sign and point, and std::hash of the text.

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

using Tavro::Support::TDWExactNumericType;

namespace {

const char DECIMAL_38[] = "-1234567890123456789012345678.9012345678";
const size_t DECIMAL_38_LENGTH = sizeof(DECIMAL_38) - 1;

void BM_ExactNumericParse38(benchmark::State& state)
{
    TDWExactNumericType value;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(DECIMAL_38);
        value.Set(DECIMAL_38, DECIMAL_38_LENGTH, true);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ExactNumericParse38);

void BM_Reference_FromCharsDouble38(benchmark::State& state)
{
    double value = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(DECIMAL_38);
        std::from_chars(DECIMAL_38, DECIMAL_38 + DECIMAL_38_LENGTH, value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_Reference_FromCharsDouble38)
    ->Name(FerrowBench::ReferenceName("BM_ExactNumericParse38", "std::from_chars of a double"));

void BM_ExactNumericToString38(benchmark::State& state)
{
    const TDWExactNumericType value(DECIMAL_38, DECIMAL_38_LENGTH, true);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        std::string text = value.ToString(true);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ExactNumericToString38);

void BM_ExactNumericWritePlainText38(benchmark::State& state)
{
    const TDWExactNumericType value(DECIMAL_38, DECIMAL_38_LENGTH, true);
    char buffer[64];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(value.WritePlainText(buffer, true));
        benchmark::ClobberMemory();
    }
}
// __extension__: the type is the compiler's, which -Wpedantic would flag.
__extension__ typedef unsigned __int128 Wide;

// The same 38 digits from the cheapest exact integer that holds them, written
// from the end with the point ten digits in and the sign in front.
void BM_Reference_WideDigits38(benchmark::State& state)
{
    Wide start = 0;
    for (const char* digit = DECIMAL_38 + 1; *digit != '\0'; ++digit)
    {
        if (*digit != '.')
        {
            start = start * 10 + static_cast<unsigned>(*digit - '0');
        }
    }
    char buffer[64];
    for (auto _ : state)
    {
        Wide value = start;
        benchmark::DoNotOptimize(value);
        char* out = buffer + sizeof(buffer);
        int written = 0;
        do
        {
            if (written++ == 10)
            {
                *--out = '.';
            }
            *--out = static_cast<char>('0' + static_cast<unsigned>(value % 10));
            value /= 10;
        } while (value != 0);
        *--out = '-';
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

void BM_Reference_ToCharsDouble(benchmark::State& state)
{
    const double value = -1234567890123456789012345678.9012345678;
    char buffer[64];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 10));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Reference_ToCharsDouble)
    ->Name(FerrowBench::ReferenceName("BM_ExactNumericToString38", "std::to_chars of a double"));

void BM_ExactNumericGetDouble38(benchmark::State& state)
{
    const TDWExactNumericType value(DECIMAL_38, DECIMAL_38_LENGTH, true);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(value.GetDouble());
    }
}
BENCHMARK(BM_ExactNumericGetDouble38);

void BM_Reference_StrtodDouble38(benchmark::State& state)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(DECIMAL_38);
        benchmark::DoNotOptimize(std::strtod(DECIMAL_38, nullptr));
    }
}
BENCHMARK(BM_Reference_StrtodDouble38)
    ->Name(FerrowBench::ReferenceName("BM_ExactNumericGetDouble38", "strtod of the 38 digits"));

void BM_ExactNumericHash38(benchmark::State& state)
{
    const TDWExactNumericType value(DECIMAL_38, DECIMAL_38_LENGTH, true);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(value.Hash(0));
    }
}
// The standard library's hash of the value's text, the same 40 bytes.
void BM_Reference_StdHashText38(benchmark::State& state)
{
    const std::string_view text(DECIMAL_38, DECIMAL_38_LENGTH);
    const std::hash<std::string_view> hash;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(hash(text));
    }
}
int RegisterWithReferences()
{
    FerrowBench::RegisterWithReference("BM_ExactNumericWritePlainText38", &BM_ExactNumericWritePlainText38,
                                       "unsigned __int128 digits with sign and point", &BM_Reference_WideDigits38);
    FerrowBench::RegisterWithReference("BM_ExactNumericHash38", &BM_ExactNumericHash38, "std::hash of the 40-byte text",
                                       &BM_Reference_StdHashText38);
    return 0;
}

const int registered = RegisterWithReferences();

} // namespace
