// One result cell through the SQL-to-C converter the factory hands out, as
// SQLFetch runs it: a 20-byte UTF-8 VARCHAR into SQL_C_CHAR (target: under
// 20 ns, beside a plain 20-byte memcpy) and into UTF-16LE SQL_C_WCHAR
// (under 80 ns, beside ICU's u_strFromUTF8), and a 64 KiB ASCII value
// transcoded (1 GB/s or more, beside memcpy and ICU). "allocs" counts heap
// allocations per value: a clean value makes none.
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/tavro_wstring.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <unicode/ustring.h>

#include <sqlext.h>

#include "AllocationCounting.h"
#include "QuietWarningListener.h"

#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;

namespace {

// One column of UTF-8 VARCHAR values and one application buffer.
class Cell
{
public:
    Cell(const std::string& in_value, int16_t in_cType, EncodingType in_wideEncoding)
        : m_platform(Platform::InitializePlatform()), m_savedEncoding(tavro_wstring::s_driverManagerEncoding.load())
    {
        tavro_wstring::s_driverManagerEncoding = in_wideEncoding;
        m_sqlFactory.SetSqlDataTypeUtilities(&m_utilities);
        m_cFactory.SetSqlCDataTypeUtilities(&m_cUtilities);
        m_sqlFactory.SetCharEncoding(ENC_UTF_8);
        m_cFactory.SetCCharEncoding(ENC_UTF_8);
        m_metadata = m_sqlFactory.CreateNewSqlTypeMetadata(SQL_VARCHAR);
        m_value = m_dataFactory.CreateNewSqlData(m_metadata.Get());
        m_value->SetLength(static_cast<uint32_t>(in_value.size()));
        std::memcpy(m_value->GetBuffer(), in_value.data(), in_value.size());
        m_buffer.resize(in_value.size() * 4 + 4);
        m_target.Attach(new SqlCData(m_cFactory, in_cType));
        m_target->GetMetadata()->SetOctetLength(m_buffer.size());
        m_target->SetData(m_buffer.data());
        m_target->SetBufferPresent(true);
        m_info.Attach(new TypeConversionInfo(&m_cUtilities, &m_utilities, &m_factory));
        m_factory.AssociateTypeConversionInfo(*m_info);
        m_converter = m_factory.CreateNewSqlToCConverter(*m_value, *m_target, &m_listener);
    }

    ~Cell()
    {
        tavro_wstring::s_driverManagerEncoding = m_savedEncoding;
        Platform::UninitializePlatform();
    }

    bool Convert() { return m_converter->Convert(*m_value, *m_target).IsNull(); }

private:
    Platform* m_platform;
    EncodingType m_savedEncoding;
    SqlDataTypeUtilities m_utilities;
    SqlCDataTypeUtilities m_cUtilities;
    SqlTypeMetadataFactory m_sqlFactory;
    SqlCTypeMetadataFactory m_cFactory;
    SqlDataFactory m_dataFactory;
    SqlConverterFactory m_factory;
    AutoPtr<TypeConversionInfo> m_info;
    FerrowTest::QuietWarningListener m_listener;
    AutoPtr<SqlTypeMetadata> m_metadata;
    AutoPtr<SqlData> m_value;
    AutoPtr<SqlCData> m_target;
    AutoPtr<ISqlToCConverter> m_converter;
    std::vector<unsigned char> m_buffer;
};

const std::string SHORT_VALUE = "spark_catalog.orders";
const std::string LONG_VALUE(64 * 1024, 'a');

void RunCell(benchmark::State& state, const std::string& in_value, int16_t in_cType)
{
    Cell cell(in_value, in_cType, ENC_UTF_16LE);
    bool clean = true;
    const FerrowTest::AllocationProbe allocations;
    for (auto _ : state)
    {
        clean &= cell.Convert();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations.Count()), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in_value.size()));
    if (!clean)
    {
        state.SkipWithError("the value did not convert cleanly");
    }
}

void BM_VarcharToChar20(benchmark::State& state)
{
    RunCell(state, SHORT_VALUE, SQL_C_CHAR);
}
BENCHMARK(BM_VarcharToChar20);

void BM_Reference_Memcpy20(benchmark::State& state)
{
    char target[24];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(SHORT_VALUE.data());
        std::memcpy(target, SHORT_VALUE.data(), SHORT_VALUE.size());
        target[SHORT_VALUE.size()] = 0;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(target);
}
BENCHMARK(BM_Reference_Memcpy20)->Name(FerrowBench::ReferenceName("BM_VarcharToChar20", "memcpy"));

void BM_VarcharToWChar20(benchmark::State& state)
{
    RunCell(state, SHORT_VALUE, SQL_C_WCHAR);
}
BENCHMARK(BM_VarcharToWChar20);

void IcuFromUtf8(benchmark::State& state, const std::string& in_value)
{
    std::vector<UChar> target(in_value.size() + 1);
    for (auto _ : state)
    {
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
