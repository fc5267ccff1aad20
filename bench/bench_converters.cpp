// Text conversion on the per-value path: a 1 KB cell into an ODBC wide buffer
// (target: under 1 us), the same from 16 threads at once (must scale, not
// queue on one lock), and the wide-string converter's common directions.
#include "Support/ICU/ODBCStringConverter.h"
#include "Support/ICU/WideStreamConverterFactory.h"
#include "Support/ICU/WideStringConverter.h"

#include "bench_reference.h"

#include <benchmark/benchmark.h>

#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Tavro::Support;

namespace
{

// The single converter that the benchmarks below share. As a function-local static it is built on
// first use, with the language guarding that step when several threads arrive together. The
// statics in OdbcCell take it as a constructor argument, so it is complete before them and
// destroyed after them.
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
    // The loop overshoots to 45 phrases, 1035 bytes, and this cuts at a byte position that knows
    // nothing of character boundaries.
    text.resize(1024);
    // Drops trailing continuation and lead bytes until the text ends in ASCII, so no half
    // character is left for the converters to reject. With the present phrase the cut falls after
    // a space and nothing is removed; a changed phrase or size may need it.
    while ((static_cast<unsigned char>(text.back()) & 0xC0) == 0x80 || static_cast<unsigned char>(text.back()) >= 0xC0)
    {
        text.pop_back();
    }
    return text;
}

// The same text as CellUtf8, decoded once by each caller before its loop so that the decoding is
// not timed. All its characters lie in the BMP, giving 936 UTF-16 units.
tavro_wstring Cell()
{
    const std::string utf8 = CellUtf8();
    return tavro_wstring(utf8.data(), static_cast<int32_t>(utf8.size()), ENC_UTF_8);
}

void OdbcCell(benchmark::State& state, EncodingType in_encoding)
{
    // One converter per encoding shared by all threads, as the platform's is.
    static ODBCStringConverter utf16(Wide(), ENC_UTF_16LE);
    // All three converters are built on the first call, whichever encoding it asks for.
    static ODBCStringConverter utf32(Wide(), ENC_UTF_32LE);
    static ODBCStringConverter utf8(Wide(), ENC_UTF_8);
    // Any encoding other than the two named falls through to the UTF-8 converter.
    ODBCStringConverter& converter =
        (ENC_UTF_16LE == in_encoding) ? utf16 : (ENC_UTF_32LE == in_encoding) ? utf32 : utf8;
    const tavro_wstring cell = Cell();
    // The cell, the buffer and the flag belong to the calling thread, so the converter is what the
    // threads contend for. The widest output, UTF-32, takes 936 * 4 = 3744 bytes, well within
    // 8192.
    std::vector<uint8_t> buffer(8192);
    bool truncated = false;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(converter.ConvertWStringToSQLWCHARString(
            cell, buffer.data(), static_cast<int32_t>(buffer.size()), true, truncated));
        benchmark::ClobberMemory();
    }
    // Counts the 1024 UTF-8 bytes of the cell, not the bytes written, so rates for different
    // target encodings are comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}

} // namespace


// The input is 1024 ASCII letters, so this times the single-byte path of Shift_JIS. The output
// string lives outside the loop and is reused by every iteration. No byte count is set here or in
// the ICU counterpart, so the pair compares by time alone.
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

// The flag goes to the factory and selects between the two registered variants. Factory and
// converter are made before the loop, leaving their construction out of the figure.
static void BM_StreamUtf8ToUtf16(benchmark::State& state, bool in_useSiconv)
{
    WideStreamConverterFactory factory(in_useSiconv);
    AutoPtr<IWStreamConverter> converter = factory.MakeNewWStreamConverter(ENC_UTF_8, ENC_UTF_16LE, true);
    const std::string cell = CellUtf8();
    std::vector<uint8_t> target(4096);
    for (auto _ : state)
    {
        // The converter is reused, so each iteration resets it and hands it the full source and
        // target again before converting; otherwise a later pass would not start from the
        // beginning of the cell.
        converter->ReInitialize();
        converter->SetSource(reinterpret_cast<const uint8_t*>(cell.data()), static_cast<int64_t>(cell.size()));
        converter->SetTarget(target.data(), static_cast<int64_t>(target.size()));
        benchmark::DoNotOptimize(converter->Convert(true));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}

// ---------------------------------------------------------------------------
// Beside their references (scripts/bench.sh prints the ratio).

namespace
{

// Lets unique_ptr release the converter through ICU's own close function.
struct IcuConverterCloser
{
    void operator()(UConverter* in_converter) const { ucnv_close(in_converter); }
};

// Gives each caller its own converter, since a UConverter carries conversion state and must not be
// used by two threads at once. If ICU cannot open the name the pointer is empty, and the status
// stays in here.
std::unique_ptr<UConverter, IcuConverterCloser> OpenIcu(const char* in_name)
{
    UErrorCode status = U_ZERO_ERROR;
    return std::unique_ptr<UConverter, IcuConverterCloser>(ucnv_open(in_name, &status));
}

// Uses the same nominal 1024 bytes as OdbcCell, so both sides of a pair report throughput on one
// scale.
void CountCell(benchmark::State& state) { state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024); }

// Into a unixODBC wide buffer: a copy at best.
void MemcpyCell(benchmark::State& state)
{
    const tavro_wstring cell = Cell();
    std::vector<uint8_t> buffer(8192);
    for (auto _ : state)
    {
        // GetLength counts UTF-16 units, hence the factor of two: 936 units are 1872 bytes. No
        // terminator is copied.
        std::memcpy(buffer.data(), cell.GetConstBuffer(), 2 * static_cast<size_t>(cell.GetLength()));
        benchmark::ClobberMemory();
    }
    CountCell(state);
}

// Into an iODBC wide buffer, with a converter of the thread's own.
void IcuCellToUtf32(benchmark::State& state)
{
    const tavro_wstring cell = Cell();
    auto converter = OpenIcu("UTF-32LE");
    std::vector<char> buffer(8192);
    for (auto _ : state)
    {
        // ICU functions return at once when handed a failed status, so a fresh one per iteration
        // keeps one failure from turning the remaining iterations into empty calls.
        UErrorCode status = U_ZERO_ERROR;
        benchmark::DoNotOptimize(ucnv_fromUChars(converter.get(), buffer.data(), static_cast<int32_t>(buffer.size()),
                                                 cell.GetConstBuffer(), cell.GetLength(), &status));
    }
    CountCell(state);
}

void IcuCellToUtf8(benchmark::State& state)
{
    const tavro_wstring cell = Cell();
    std::vector<char> buffer(4096);
    for (auto _ : state)
    {
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        // Needs no converter object: this ICU function goes straight from UTF-16 to UTF-8. A
        // UTF-16 unit yields at most three bytes, so 936 units need no more than 2808 of the 4096.
        u_strToUTF8(buffer.data(), static_cast<int32_t>(buffer.size()), &length, cell.GetConstBuffer(),
                    cell.GetLength(), &status);
        benchmark::DoNotOptimize(length);
    }
    CountCell(state);
}

void IcuShiftJisToUChars(benchmark::State& state)
{
    const std::string cell(1024, 'k');
    auto converter = OpenIcu("Shift_JIS");
    // Each input byte becomes one unit here, so 1024 of the 2048 are filled.
    std::vector<UChar> out(2048);
    for (auto _ : state)
    {
        UErrorCode status = U_ZERO_ERROR;
        benchmark::DoNotOptimize(ucnv_toUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()),
                                               cell.data(), static_cast<int32_t>(cell.size()), &status));
    }
}

// The whole cell at once into UTF-16, which a stream converter can at best match.
void IcuStreamUtf8ToUtf16(benchmark::State& state)
{
    const std::string cell = CellUtf8();
    std::vector<UChar> target(2048);
    for (auto _ : state)
    {
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        // The capacity is in UTF-16 units, not bytes. UTF-8 never decodes to more units than it
        // has bytes, so 2048 suffices for the 1024-byte cell.
        u_strFromUTF8(target.data(), static_cast<int32_t>(target.size()), &length, cell.data(),
                      static_cast<int32_t>(cell.size()), &status);
        benchmark::DoNotOptimize(length);
    }
    CountCell(state);
}

// Runs both sides at 1, 2, 4, 8 and 16 threads, so the ratio can be read at equal thread counts.
// Real time is needed because a thread waiting on a lock uses little CPU time, and queueing would
// hardly show in a CPU figure.
void ThreadedBothWays(std::pair<benchmark::internal::Benchmark*, benchmark::internal::Benchmark*> in_pair)
{
    in_pair.first->ThreadRange(1, 16)->UseRealTime();
    in_pair.second->ThreadRange(1, 16)->UseRealTime();
}

int RegisterWithReferences()
{
    // One converter shared by all threads against ICU or memcpy in each
    // thread: sharing must scale, not queue on one lock.
    ThreadedBothWays(FerrowBench::RegisterWithReference(
        "OdbcCellUtf16", [](benchmark::State& state) { OdbcCell(state, ENC_UTF_16LE); }, "memcpy", &MemcpyCell));
    ThreadedBothWays(FerrowBench::RegisterWithReference(
        "OdbcCellUtf32", [](benchmark::State& state) { OdbcCell(state, ENC_UTF_32LE); },
        "ICU ucnv_fromUChars UTF-32LE", &IcuCellToUtf32));
    ThreadedBothWays(FerrowBench::RegisterWithReference(
        "OdbcCellUtf8ViaIcu", [](benchmark::State& state) { OdbcCell(state, ENC_UTF_8); }, "ICU u_strToUTF8",
        &IcuCellToUtf8));
    ThreadedBothWays(FerrowBench::RegisterWithReference("ShiftJisToWidePooled", &BM_ShiftJisToWidePooled,
                                                        "ICU ucnv_toUChars Shift_JIS", &IcuShiftJisToUChars));
    // The stream variants and those after them keep the default single thread. Both stream
    // variants share one reference, so their ratios can be compared directly.
    FerrowBench::RegisterWithReference(
        "StreamUtf8ToUtf16Siconv", [](benchmark::State& state) { BM_StreamUtf8ToUtf16(state, true); },
        "ICU u_strFromUTF8", &IcuStreamUtf8ToUtf16);
    FerrowBench::RegisterWithReference(
        "StreamUtf8ToUtf16Icu", [](benchmark::State& state) { BM_StreamUtf8ToUtf16(state, false); },
        "ICU u_strFromUTF8", &IcuStreamUtf8ToUtf16);
    FerrowBench::RegisterWithReference(
        "WideToUtf8", [](benchmark::State& state) {
            const tavro_wstring cell = Cell();
            std::vector<uint8_t> buffer(4096);
            bool truncated = false;
            for (auto _ : state)
            {
                benchmark::DoNotOptimize(Wide().ConvertFromWString(cell, buffer.data(), static_cast<int32_t>(buffer.size()),
                                                                   ENC_UTF_8, truncated));
            }
            CountCell(state);
        },
        "ICU u_strToUTF8", [](benchmark::State& state) {
            const tavro_wstring cell = Cell();
            std::vector<char> buffer(4096);
            for (auto _ : state)
            {
                int32_t length = 0;
                UErrorCode status = U_ZERO_ERROR;
                u_strToUTF8(buffer.data(), static_cast<int32_t>(buffer.size()), &length, cell.GetConstBuffer(),
                            cell.GetLength(), &status);
                benchmark::DoNotOptimize(length);
            }
            CountCell(state);
        });
    FerrowBench::RegisterWithReference(
        "Utf8ToWide", [](benchmark::State& state) {
            const std::string cell = CellUtf8();
            tavro_wstring out;
            for (auto _ : state)
            {
                Wide().ConvertToWString(reinterpret_cast<const uint8_t*>(cell.data()), static_cast<int32_t>(cell.size()),
                                        ENC_UTF_8, out);
                benchmark::DoNotOptimize(out.GetConstBuffer());
            }
            CountCell(state);
        },
        "ICU u_strFromUTF8", [](benchmark::State& state) {
            const std::string cell = CellUtf8();
            std::vector<UChar> out(2048);
            for (auto _ : state)
            {
                int32_t length = 0;
                UErrorCode status = U_ZERO_ERROR;
                u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, cell.data(),
                              static_cast<int32_t>(cell.size()), &status);
                benchmark::DoNotOptimize(length);
            }
            CountCell(state);
        });
    // iODBC wide input into the program's text.
    FerrowBench::RegisterWithReference(
        "Utf32ToWide", [](benchmark::State& state) {
            const tavro_wstring cell = Cell();
            std::vector<uint8_t> utf32(8192);
            bool truncated = false;
            // The UTF-32 input is prepared once, untimed, and the returned count becomes the
            // source length for every iteration.
            const int32_t bytes = Wide().ConvertFromWString(cell, utf32.data(), static_cast<int32_t>(utf32.size()),
                                                            ENC_UTF_32LE, truncated);
            tavro_wstring out;
            for (auto _ : state)
            {
                Wide().ConvertToWString(utf32.data(), bytes, ENC_UTF_32LE, out);
                benchmark::DoNotOptimize(out.GetConstBuffer());
            }
            CountCell(state);
        },
        "ICU UnicodeString from UTF-32LE", [](benchmark::State& state) {
            const tavro_wstring cell = Cell();
            std::vector<uint8_t> utf32(8192);
            bool truncated = false;
            // Made by the same call as on the measured side, so both decode identical input.
            const int32_t bytes = Wide().ConvertFromWString(cell, utf32.data(), static_cast<int32_t>(utf32.size()),
                                                            ENC_UTF_32LE, truncated);
            auto converter = OpenIcu("UTF-32LE");
            for (auto _ : state)
            {
                UErrorCode status = U_ZERO_ERROR;
                // Builds a new string each time, so its storage is part of the reference's cost,
                // while the measured side reuses one output string.
                icu::UnicodeString text(reinterpret_cast<const char*>(utf32.data()), bytes, converter.get(), status);
                benchmark::DoNotOptimize(text.getBuffer());
            }
            CountCell(state);
        });
    return 0;
}

// Exists for its initialiser, which registers the benchmarks during static initialisation, before
// main runs; the returned zero only gives it a value.
const int registered = RegisterWithReferences();

} // namespace
