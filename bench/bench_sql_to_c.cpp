// One result cell through the SQL-to-C converter the factory hands out, as
// SQLFetch runs it: a 20-byte UTF-8 VARCHAR into SQL_C_CHAR (target: under
// 20 ns, beside a plain 20-byte memcpy) and into UTF-16LE SQL_C_WCHAR
// (under 80 ns, beside ICU's u_strFromUTF8), and a 64 KiB ASCII value
// transcoded (1 GB/s or more, beside memcpy and ICU). "allocs" counts heap
// allocations per value: a clean value makes none.
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/tavro_wstring.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <unicode/ustring.h>

#include <sqlext.h>

#include "bench_conversion_loop.h"
#include "sql_to_c_testing.h"

#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;

namespace {

// One column of UTF-8 VARCHAR values and one application buffer.
class Cell
{
public:
    // The current encoding is saved in the initializer list, before the body overwrites it. The
    // body then goes in dependency order: encoding, value, buffer, conversion info, and last the
    // converter, so that the timed loop runs Convert alone.
    Cell(const std::string& in_value, int16_t in_cType, EncodingType in_wideEncoding)
        : m_platform(Platform::InitializePlatform()), m_savedEncoding(tavro_wstring::s_driverManagerEncoding.load())
    {
        // A process-wide setting, which is why the destructor puts the saved value back.
        tavro_wstring::s_driverManagerEncoding = in_wideEncoding;
        m_value = &m_holders.Value(SQL_VARCHAR, in_value);
        // For 20 bytes this gives 84. UTF-16 takes at most two bytes per UTF-8 byte plus a
        // two-byte terminator, 42 here, so the value cannot be truncated. The size must be final
        // before m_buffer is handed to the target holder.
        m_buffer.resize(in_value.size() * 4 + 4);
        m_target = &m_holders.Buffer(in_cType, m_buffer);
        m_info.Attach(new TypeConversionInfo(&m_holders.m_cUtilities, &m_holders.m_utilities, &m_factory));
        m_factory.AssociateTypeConversionInfo(*m_info);
        m_converter = m_factory.CreateNewSqlToCConverter(*m_value, *m_target, &m_listener);
    }

    ~Cell()
    {
        tavro_wstring::s_driverManagerEncoding = m_savedEncoding;
        Platform::UninitializePlatform();
    }

    // True when the converter returned no ConversionResult, which is the outcome for a clean
    // value.
    bool Convert() { return m_converter->Convert(*m_value, *m_target).IsNull(); }

private:
    // Declared first so that the platform is initialized before the holders and the factory are
    // constructed.
    Platform* m_platform;
    EncodingType m_savedEncoding;
    FerrowTest::SqlToCHolders m_holders;
    SqlConverterFactory m_factory;
    AutoPtr<TypeConversionInfo> m_info;
    FerrowTest::QuietWarningListener m_listener;
    std::vector<unsigned char> m_buffer;
    // Points, like m_target, at an object obtained from m_holders; this class does not delete
    // either.
    SqlData* m_value;
    SqlCData* m_target;
    AutoPtr<ISqlToCConverter> m_converter;
};

// Exactly 20 bytes, all ASCII.
const std::string SHORT_VALUE = "spark_catalog.orders";
const std::string LONG_VALUE(64 * 1024, 'a');

void RunCell(benchmark::State& state, const std::string& in_value, int16_t in_cType)
{
    Cell cell(in_value, in_cType, ENC_UTF_16LE);
    FerrowBench::RunConversionLoop(state, [&] { return cell.Convert(); });
    // Counts source bytes, not output: the 64 KiB value counts as 65,536 per iteration even when
    // it becomes 128 KiB of UTF-16.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in_value.size()));
}

void BM_VarcharToChar20(benchmark::State& state)
{
    RunCell(state, SHORT_VALUE, SQL_C_CHAR);
}
BENCHMARK(BM_VarcharToChar20);

void BM_Reference_Memcpy20(benchmark::State& state)
{
    // Room for the 20 bytes and the terminator that the loop writes.
    char target[24];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(SHORT_VALUE.data());
        std::memcpy(target, SHORT_VALUE.data(), SHORT_VALUE.size());
        target[SHORT_VALUE.size()] = 0;
        // Makes the compiler treat the copied bytes as read, so the memcpy cannot be dropped.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(target);
}
// The first argument repeats the name of the measured benchmark and must be changed with it.
BENCHMARK(BM_Reference_Memcpy20)->Name(FerrowBench::ReferenceName("BM_VarcharToChar20", "memcpy"));

void BM_VarcharToWChar20(benchmark::State& state)
{
    RunCell(state, SHORT_VALUE, SQL_C_WCHAR);
}
BENCHMARK(BM_VarcharToWChar20);

void IcuFromUtf8(benchmark::State& state, const std::string& in_value)
{
    // A UTF-8 byte yields at most one UTF-16 unit, so one unit per byte plus a terminator is
    // enough.
    std::vector<UChar> target(in_value.size() + 1);
    for (auto _ : state)
    {
        // Reset in each iteration because ICU functions return at once when the status passed in
        // already holds a failure.
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = 0;
        u_strFromUTF8(target.data(), static_cast<int32_t>(target.size()), &length, in_value.data(),
                      static_cast<int32_t>(in_value.size()), &status);
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in_value.size()));
}

void BM_Reference_IcuFromUtf8_20(benchmark::State& state)
{
    IcuFromUtf8(state, SHORT_VALUE);
}
BENCHMARK(BM_Reference_IcuFromUtf8_20)->Name(FerrowBench::ReferenceName("BM_VarcharToWChar20", "ICU u_strFromUTF8"));

void BM_VarcharToWChar64KiB(benchmark::State& state)
{
    RunCell(state, LONG_VALUE, SQL_C_WCHAR);
}
BENCHMARK(BM_VarcharToWChar64KiB);

void BM_VarcharToChar64KiB(benchmark::State& state)
{
    RunCell(state, LONG_VALUE, SQL_C_CHAR);
}
BENCHMARK(BM_VarcharToChar64KiB);

void BM_Reference_IcuFromUtf8_64KiB(benchmark::State& state)
{
    IcuFromUtf8(state, LONG_VALUE);
}
BENCHMARK(BM_Reference_IcuFromUtf8_64KiB)
    ->Name(FerrowBench::ReferenceName("BM_VarcharToWChar64KiB", "ICU u_strFromUTF8"));

void BM_Reference_Memcpy64KiB(benchmark::State& state)
{
    // No room for a terminator, unlike the 20-byte reference: only the copy itself is timed.
    std::vector<char> target(LONG_VALUE.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), LONG_VALUE.data(), LONG_VALUE.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(LONG_VALUE.size()));
}
BENCHMARK(BM_Reference_Memcpy64KiB)->Name(FerrowBench::ReferenceName("BM_VarcharToChar64KiB", "memcpy"));

} // namespace
