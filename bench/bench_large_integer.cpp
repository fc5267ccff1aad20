// LargeInteger hot paths: decimal text of 38 digits (the widest ODBC numeric)
// both ways, and scaling by powers of ten as exact-numeric rescaling does.
// Targets: FromString under 100 ns, ToString under 150 ns, ScaleByPow10 by up
// to 18 under 40 ns; none of them touches the heap.
//
// Each is read against the same work on the compiler's unsigned __int128,
// the cheapest exact integer wide enough for 38 digits.

#include "Support/TypedDataWrapper/LargeInteger.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>

#include "bench_reference.h"

using Tavro::Support::LargeInteger;

namespace {

const char DIGITS_38[] = "12345678901234567890123456789012345678";

LargeInteger Value38()
{
    LargeInteger value;
    value.FromString(DIGITS_38, 38);
    return value;
}

void BM_FromString38(benchmark::State& state)
{
    LargeInteger value;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(DIGITS_38);
        value.FromString(DIGITS_38, 38);
        benchmark::DoNotOptimize(value);
    }
}

void BM_ToString38(benchmark::State& state, int fraction)
{
    const LargeInteger value = Value38();
    char buffer[64];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(value.ToString(buffer, fraction));
        benchmark::ClobberMemory();
    }
}

void BM_ScaleByPow10Up(benchmark::State& state, int exponent)
{
    const LargeInteger start = Value38();
    for (auto _ : state)
    {
        LargeInteger value = start;
        benchmark::DoNotOptimize(value.ScaleByPow10(exponent));
        benchmark::DoNotOptimize(value);
    }
}

void BM_ScaleByPow10Down(benchmark::State& state, int exponent)
{
    const LargeInteger start = Value38();
    for (auto _ : state)
    {
        LargeInteger value = start;
        benchmark::DoNotOptimize(value.ScaleByPow10(-exponent));
        benchmark::DoNotOptimize(value);
    }
}

void BM_ScaleByPow10DownWithRemainder(benchmark::State& state, int exponent)
{
    const LargeInteger start = Value38();
    for (auto _ : state)
    {
        LargeInteger value = start;
        LargeInteger remainder;
        benchmark::DoNotOptimize(value.ScaleByPow10(-exponent, &remainder));
        benchmark::DoNotOptimize(remainder);
    }
}

void BM_GetTop24Bits(benchmark::State& state)
{
    const LargeInteger value = Value38();
    const int scale = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        short exponent = 0;
        benchmark::DoNotOptimize(value.GetTop24Bits(scale, exponent));
        benchmark::DoNotOptimize(exponent);
    }
}

void BM_Divide(benchmark::State& state)
{
    const LargeInteger dividend = Value38() * Value38();
    const LargeInteger divisor = Value38();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(dividend / divisor);
    }
}

// __extension__: the type is the compiler's, which -Wpedantic would flag.
__extension__ typedef unsigned __int128 Wide;

Wide WideFromDigits(const char* in_digits, size_t in_length)
{
    Wide value = 0;
    for (size_t i = 0; i < in_length; ++i)
    {
        value = value * 10 + static_cast<unsigned>(in_digits[i] - '0');
    }
    return value;
}

Wide WidePow10(int in_exponent)
{
    Wide value = 1;
    for (int i = 0; i < in_exponent; ++i)
    {
        value *= 10;
    }
    return value;
}

void Ref_FromString38(benchmark::State& state)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(DIGITS_38);
        benchmark::DoNotOptimize(WideFromDigits(DIGITS_38, 38));
    }
}

// Digits written from the end, as a plain conversion of a 128-bit value does.
void Ref_ToString38(benchmark::State& state)
{
    const Wide start = WideFromDigits(DIGITS_38, 38);
    char buffer[64];
    for (auto _ : state)
    {
        Wide value = start;
        benchmark::DoNotOptimize(value);
        char* out = buffer + sizeof(buffer);
        do
        {
            *--out = static_cast<char>('0' + static_cast<unsigned>(value % 10));
            value /= 10;
        } while (value != 0);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

// The power is looked up beforehand, as LargeInteger's own table does.
void Ref_Scale(benchmark::State& state, int in_exponent)
{
    const Wide start = WideFromDigits(DIGITS_38, 38);
    const Wide factor = WidePow10(in_exponent < 0 ? -in_exponent : in_exponent);
    for (auto _ : state)
    {
        Wide value = start;
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(in_exponent < 0 ? value / factor : value * factor);
    }
}

void Ref_ScaleDownWithRemainder(benchmark::State& state, int in_exponent)
{
    const Wide start = WideFromDigits(DIGITS_38, 38);
    const Wide factor = WidePow10(in_exponent);
    for (auto _ : state)
    {
        Wide value = start;
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(value / factor);
        benchmark::DoNotOptimize(value % factor);
    }
}

// The compiler's conversion of the 128-bit value to double, scaled by the
// power of ten and split into significand and exponent: what a plain
// conversion costs (it rounds twice where the scale is not zero, which
// GetTop24Bits does not).
void Ref_Top24Bits(benchmark::State& state)
{
    const Wide value = WideFromDigits(DIGITS_38, 38);
    const double factor = std::pow(10.0, static_cast<double>(state.range(0)));
    for (auto _ : state)
    {
        Wide copy = value;
        benchmark::DoNotOptimize(copy);
        int exponent = 0;
        const float significand = std::frexp(static_cast<float>(static_cast<double>(copy) * factor), &exponent);
        benchmark::DoNotOptimize(significand);
        benchmark::DoNotOptimize(exponent);
    }
}

// 128 bits do not hold the 76-digit dividend: the reference divides the
// 38-digit value by a 19-digit one, the widest division the type has.
void Ref_Divide(benchmark::State& state)
{
    const Wide dividend = WideFromDigits(DIGITS_38, 38);
    const Wide divisor = WideFromDigits(DIGITS_38, 19);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(dividend);
        benchmark::DoNotOptimize(dividend / divisor);
    }
}

int RegisterWithReferences()
{
    const std::string reference = "unsigned __int128";
    FerrowBench::RegisterWithReference("FromString38", &BM_FromString38, reference, &Ref_FromString38);
    FerrowBench::RegisterWithReference("ToString38", [](benchmark::State& s) { BM_ToString38(s, 0); }, reference,
                                       &Ref_ToString38);
    // With a decimal point placed: the reference writes no point.
    FerrowBench::RegisterWithReference(
        "ToString38Fraction10", [](benchmark::State& s) { BM_ToString38(s, 10); }, reference + " without the point",
        &Ref_ToString38);
    for (const int exponent : {1, 9, 18})
    {
        const std::string suffix = std::to_string(exponent);
        FerrowBench::RegisterWithReference(
            "ScaleByPow10Up" + suffix, [exponent](benchmark::State& s) { BM_ScaleByPow10Up(s, exponent); },
            reference + " (wraps past 38 digits)", [exponent](benchmark::State& s) { Ref_Scale(s, exponent); });
        FerrowBench::RegisterWithReference(
            "ScaleByPow10Down" + suffix, [exponent](benchmark::State& s) { BM_ScaleByPow10Down(s, exponent); },
            reference, [exponent](benchmark::State& s) { Ref_Scale(s, -exponent); });
    }
    FerrowBench::RegisterWithReference(
        "ScaleByPow10DownWithRemainder18", [](benchmark::State& s) { BM_ScaleByPow10DownWithRemainder(s, 18); },
        reference + " quotient and remainder", [](benchmark::State& s) { Ref_ScaleDownWithRemainder(s, 18); });
    FerrowBench::RegisterWithReference("Divide76By38Digits", &BM_Divide, reference + " 38 by 19 digits",
                                       &Ref_Divide);
    const auto top24 = FerrowBench::RegisterWithReference("BM_GetTop24Bits", &BM_GetTop24Bits,
                                                          reference + " to float through double", &Ref_Top24Bits);
    top24.first->Arg(0)->Arg(-20);
    top24.second->Arg(0)->Arg(-20);
    return 0;
}

const int registered = RegisterWithReferences();

} // namespace
