// Text conversion on the per-value path: a 1 KB cell into an ODBC wide buffer
// (target: under 1 us), the same from 16 threads at once (must scale, not
// queue on one lock), and the wide-string converter's common directions.
#include "Support/ICU/ODBCStringConverter.h"
#include "Support/ICU/WideStreamConverterFactory.h"
#include "Support/ICU/WideStringConverter.h"

#include <benchmark/benchmark.h>

#include <unicode/unistr.h>

#include <string>
#include <vector>

using namespace Tavro::Support;

namespace
{

WideStringConverter& Wide()
{
    static WideStringConverter converter;
    return converter;
}

/// 1 KB of UTF-8 text: mostly ASCII with some accented letters.
std::string CellUtf8()
{
    std::string text;
    while (text.size() < 1024)
    {
        text += "Lorem ipsum d\xC3\xA9j\xC3\xA0 vu, ";
    }
    text.resize(1024);
    while ((static_cast<unsigned char>(text.back()) & 0xC0) == 0x80 || static_cast<unsigned char>(text.back()) >= 0xC0)
    {
        text.pop_back();
    }
    return text;
}

tavro_wstring Cell()
{
    const std::string utf8 = CellUtf8();
    return tavro_wstring(utf8.data(), static_cast<int32_t>(utf8.size()), ENC_UTF_8);
}

void OdbcCell(benchmark::State& state, EncodingType in_encoding)
{
    // One converter per encoding shared by all threads, as the platform's is.
    static ODBCStringConverter utf16(Wide(), ENC_UTF_16LE);
    static ODBCStringConverter utf32(Wide(), ENC_UTF_32LE);
    static ODBCStringConverter utf8(Wide(), ENC_UTF_8);
    ODBCStringConverter& converter =
        (ENC_UTF_16LE == in_encoding) ? utf16 : (ENC_UTF_32LE == in_encoding) ? utf32 : utf8;
    const tavro_wstring cell = Cell();
    std::vector<uint8_t> buffer(8192);
    bool truncated = false;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(converter.ConvertWStringToSQLWCHARString(
            cell, buffer.data(), static_cast<int32_t>(buffer.size()), true, truncated));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}

} // namespace

static void BM_OdbcCellUtf16(benchmark::State& state) { OdbcCell(state, ENC_UTF_16LE); }
static void BM_OdbcCellUtf32(benchmark::State& state) { OdbcCell(state, ENC_UTF_32LE); }
static void BM_OdbcCellUtf8ViaIcu(benchmark::State& state) { OdbcCell(state, ENC_UTF_8); }
BENCHMARK(BM_OdbcCellUtf16)->ThreadRange(1, 16)->UseRealTime();
BENCHMARK(BM_OdbcCellUtf32)->ThreadRange(1, 16)->UseRealTime();
BENCHMARK(BM_OdbcCellUtf8ViaIcu)->ThreadRange(1, 16)->UseRealTime();

static void BM_WideToUtf8(benchmark::State& state)
{
    const tavro_wstring cell = Cell();
    std::vector<uint8_t> buffer(4096);
    bool truncated = false;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            Wide().ConvertFromWString(cell, buffer.data(), static_cast<int32_t>(buffer.size()), ENC_UTF_8, truncated));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_WideToUtf8);

static void BM_Utf8ToWide(benchmark::State& state)
{
    const std::string cell = CellUtf8();
    tavro_wstring out;
    for (auto _ : state)
    {
        Wide().ConvertToWString(reinterpret_cast<const uint8_t*>(cell.data()), static_cast<int32_t>(cell.size()),
                                ENC_UTF_8, out);
        benchmark::DoNotOptimize(out.GetConstBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_Utf8ToWide);

static void BM_ShiftJisToWidePooled(benchmark::State& state)
{
    const std::string cell(1024, 'k');
    tavro_wstring out;
    for (auto _ : state)
    {
        Wide().ConvertToWString(reinterpret_cast<const uint8_t*>(cell.data()), static_cast<int32_t>(cell.size()),
                                ENC_SHIFT_JIS, out);
        benchmark::DoNotOptimize(out.GetConstBuffer());
    }
}
BENCHMARK(BM_ShiftJisToWidePooled)->ThreadRange(1, 16)->UseRealTime();

static void BM_StreamUtf8ToUtf16(benchmark::State& state)
{
    WideStreamConverterFactory factory(state.range(0) != 0);
    AutoPtr<IWStreamConverter> converter = factory.MakeNewWStreamConverter(ENC_UTF_8, ENC_UTF_16LE, true);
    const std::string cell = CellUtf8();
    std::vector<uint8_t> target(4096);
    for (auto _ : state)
    {
        converter->ReInitialize();
        converter->SetSource(reinterpret_cast<const uint8_t*>(cell.data()), static_cast<int64_t>(cell.size()));
        converter->SetTarget(target.data(), static_cast<int64_t>(target.size()));
        benchmark::DoNotOptimize(converter->Convert(true));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_StreamUtf8ToUtf16)->Arg(1)->Arg(0);
