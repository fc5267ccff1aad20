// Date, time and timestamp text both ways. Targets: parse under 50 ns and
// format under 100 ns, without heap allocation (the buffer forms). The
// references in the same run read and write the same fields with
// std::from_chars and std::to_chars (no checks, no padding): the plain cost
// of the digits.

#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <charconv>

using Tavro::Support::TDWDate;
using Tavro::Support::TDWTime;
using Tavro::Support::TDWTimestamp;

namespace {

// The arrays include the terminating zero, so the parsers are given sizeof - 1: 10, 18 and 29
// characters. The day exists only in leap years and 2024 is one, which keeps the text a valid
// date.
const char DATE_TEXT[] = "2024-02-29";
const char TIME_TEXT[] = "12:30:45.123456789";
const char TIMESTAMP_TEXT[] = "2024-02-29 12:30:45.123456789";

// The fields of the timestamp text as std::from_chars reads them: the plain
// cost of turning seven digit runs into numbers.
void BM_Reference_FromCharsTimestampFields(benchmark::State& state)
{
    // Start and end positions, the end excluded. The gaps at 4, 7, 10, 13, 16 and 19 are the
    // separators, and {20, 29} takes the nine digits of the fraction.
    static const int offsets[][2] = {{0, 4}, {5, 7}, {8, 10}, {11, 13}, {14, 16}, {17, 19}, {20, 29}};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(TIMESTAMP_TEXT);
        // Left without initial values, since from_chars writes each one when it finds digits. The
        // largest, 123456789, fits a 32-bit unsigned int.
        unsigned int fields[7];
        for (int i = 0; i < 7; ++i)
        {
            std::from_chars(TIMESTAMP_TEXT + offsets[i][0], TIMESTAMP_TEXT + offsets[i][1], fields[i]);
        }
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_Reference_FromCharsTimestampFields)
    ->Name(FerrowBench::ReferenceName("BM_TimestampParse", "std::from_chars of the seven fields"));

// Has no BENCHMARK line of its own: RegisterWithReferences registers it beside its reference, as
// it does the time parse and the two matching formats.
void BM_DateParse(benchmark::State& state)
{
    TDWDate date;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(DATE_TEXT);
        // The same object is set again in every iteration, so its construction is not timed.
        date.Set(DATE_TEXT, sizeof(DATE_TEXT) - 1, true);
        benchmark::DoNotOptimize(date);
    }
}

void BM_TimeParse(benchmark::State& state)
{
    TDWTime time;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(TIME_TEXT);
        time.Set(TIME_TEXT, sizeof(TIME_TEXT) - 1, true);
        benchmark::DoNotOptimize(time);
    }
}

void BM_TimestampParse(benchmark::State& state)
{
    TDWTimestamp timestamp;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(TIMESTAMP_TEXT);
        timestamp.Set(TIMESTAMP_TEXT, sizeof(TIMESTAMP_TEXT) - 1, true);
        benchmark::DoNotOptimize(timestamp);
    }
}
BENCHMARK(BM_TimestampParse);

// The same seven fields written with std::to_chars, without padding.
void BM_Reference_ToCharsTimestampFields(benchmark::State& state)
{
    const unsigned int fields[7] = {2024, 2, 29, 12, 30, 45, 123456789};
    char buffer[64];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(fields);
        // Each to_chars call returns the position after its last digit, where the next field
        // starts. The seven fields run together as 22 characters, without separators or a
        // terminating zero.
        char* out = buffer;
        for (unsigned int field : fields)
        {
            out = std::to_chars(out, buffer + sizeof(buffer), field).ptr;
        }
        benchmark::DoNotOptimize(out);
        // Only the end pointer is handed to DoNotOptimize; the clobber makes the compiler treat
        // the buffer's contents as read, so the digit writes cannot be dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Reference_ToCharsTimestampFields)
    ->Name(FerrowBench::ReferenceName("BM_TimestampFormat", "std::to_chars of the seven fields"));

void BM_DateFormat(benchmark::State& state)
{
    const TDWDate date(2024, 2, 29);
    char buffer[TDWDate::TEXT_LENGTH + 2];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(date);
        benchmark::DoNotOptimize(date.ToCharArray(buffer));
        benchmark::ClobberMemory();
    }
}

void BM_TimeFormat(benchmark::State& state)
{
    const TDWTime time(12, 30, 45, 123456789);
    char buffer[TDWTime::TEXT_BUFFER_SIZE];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(time);
        benchmark::DoNotOptimize(time.ToCharArray(buffer, 9, false));
        benchmark::ClobberMemory();
    }
}

void BM_TimestampFormat(benchmark::State& state)
{
    const TDWTimestamp timestamp(2024, 2, 29, 12, 30, 45, 123456789);
    // The 9 here and the one passed to ToCharArray belong together: asking for more digits means
    // sizing the buffer for them too.
    char buffer[TDWTimestamp::TextBufferSize(9)];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(timestamp);
        benchmark::DoNotOptimize(timestamp.ToCharArray(buffer, 9, false));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TimestampFormat);

// The fields of a date or time text as std::from_chars reads them.
template <size_t N>
void ReferenceFromCharsFields(benchmark::State& state, const char* in_text, const int (&in_offsets)[N][2])
{
    // N is deduced from the offset table, so the loop and the field array follow its length.
    // Nothing checks the offsets against the text, so each pair must lie inside it.
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(in_text);
        unsigned int fields[N];
        for (size_t i = 0; i < N; ++i)
        {
            std::from_chars(in_text + in_offsets[i][0], in_text + in_offsets[i][1], fields[i]);
        }
        benchmark::DoNotOptimize(fields);
    }
}

// The fields written with std::to_chars, without padding.
template <size_t N>
void ReferenceToCharsFields(benchmark::State& state, const unsigned int (&in_fields)[N])
{
    // Room for the longest set of fields in use: the time's 12, 30, 45 and 123456789 need 15
    // characters.
    char buffer[64];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(in_fields);
        char* out = buffer;
        for (unsigned int field : in_fields)
        {
            out = std::to_chars(out, buffer + sizeof(buffer), field).ptr;
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

int RegisterWithReferences()
{
    // These tables must be static. The lambdas below use them without a capture, which lets them
    // convert to plain function pointers, and the benchmarks run after this function has returned.
    static const int dateFields[][2] = {{0, 4}, {5, 7}, {8, 10}};
    // The point stands at index 8, so the fraction is read from 9 up to 18, the end of the text.
    static const int timeFields[][2] = {{0, 2}, {3, 5}, {6, 8}, {9, 18}};
    static const unsigned int date[] = {2024, 2, 29};
    static const unsigned int time[] = {12, 30, 45, 123456789};
    // The lambda fixes the text and its table, giving the template the single-argument form that a
    // benchmark function has.
    FerrowBench::RegisterWithReference("BM_DateParse", &BM_DateParse, "std::from_chars of the three fields",
                                       [](benchmark::State& s) { ReferenceFromCharsFields(s, DATE_TEXT, dateFields); });
    FerrowBench::RegisterWithReference("BM_TimeParse", &BM_TimeParse, "std::from_chars of the four fields",
                                       [](benchmark::State& s) { ReferenceFromCharsFields(s, TIME_TEXT, timeFields); });
    FerrowBench::RegisterWithReference("BM_DateFormat", &BM_DateFormat, "std::to_chars of the three fields",
                                       [](benchmark::State& s) { ReferenceToCharsFields(s, date); });
    FerrowBench::RegisterWithReference("BM_TimeFormat", &BM_TimeFormat, "std::to_chars of the four fields",
                                       [](benchmark::State& s) { ReferenceToCharsFields(s, time); });
    return 0;
}

// Its initializer is what calls the function; without this constant the date and time benchmarks
// would not be registered, while the timestamp ones come from their BENCHMARK lines.
const int registered = RegisterWithReferences();

} // namespace
