// One DOUBLE or TIMESTAMP result cell through the converter its cell's
// builder makes, as SQLFetch runs it, beside the plain work it stands for:
//   DOUBLE into SQL_C_DOUBLE (under 10 ns) beside an 8-byte memcpy;
//   DOUBLE into SQL_C_CHAR (under 150 ns) beside std::to_chars at 15
//   significant digits;
//   TIMESTAMP into SQL_C_TYPE_TIMESTAMP (under 15 ns) beside a 16-byte
//   memcpy;
//   TIMESTAMP into SQL_C_CHAR (under 100 ns) beside snprintf of the same
//   text.
// "allocs" counts heap allocations per value: none is made.
#include "Support/TypedDataWrapper/Conversions/ApproxNumSqlToCFunctors.h"
#include "Support/TypedDataWrapper/Conversions/DateTimeSqlToCFunctors.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <benchmark/benchmark.h>

#include "bench_conversion_loop.h"
#include "bench_reference.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Tavro::Support;

namespace {

// One SQL value of type S and an application buffer of type C, joined by
// the converter of their cell.
template <TDWType S, TDWType C>
class FixedCell
{
public:
    template <class V>
    FixedCell(const V& in_value, int16_t in_sqlPrecision) : m_buffer(64, 0)
    {
        m_sqlFactory.SetSqlDataTypeUtilities(&m_utilities);
        m_cFactory.SetSqlCDataTypeUtilities(&m_cUtilities);
        m_metadata = m_sqlFactory.CreateNewSqlTypeMetadata(TypeConversionInfo::GetSqlTypeForTDWType(S));
        m_metadata->SetPrecision(in_sqlPrecision);
        m_value = m_dataFactory.CreateNewSqlData(m_metadata.Get());
        std::memcpy(m_value->GetBuffer(), &in_value, sizeof in_value);
        m_target.Attach(new SqlCData(m_cFactory, TypeConversionInfo::GetSqlTypeForTDWType(C)));
        m_target->GetMetadata()->SetOctetLength(m_buffer.size());
        m_target->SetData(m_buffer.data());
        m_target->SetBufferPresent(true);
        m_converter = QenSqlToCDefaultBuilder<S, C>::Builder(*m_metadata, *m_target->GetMetadata());
    }

    bool Convert() { return m_converter->Convert(*m_value, *m_target).IsNull(); }

private:
    SqlDataTypeUtilities m_utilities;
    SqlCDataTypeUtilities m_cUtilities;
    SqlTypeMetadataFactory m_sqlFactory;
    SqlCTypeMetadataFactory m_cFactory;
    SqlDataFactory m_dataFactory;
    AutoPtr<SqlTypeMetadata> m_metadata;
    AutoPtr<SqlData> m_value;
    AutoPtr<SqlCData> m_target;
    AutoPtr<ISqlToCConverter> m_converter;
    std::vector<unsigned char> m_buffer;
};

const double DOUBLE_VALUE = 1234.56789012345;
const TDWTimestamp TIMESTAMP_VALUE(TDWDate(2024, 1, 15), TDWTime(10, 20, 30, 123456000));

template <TDWType S, TDWType C, class V>
void RunCell(benchmark::State& state, const V& in_value, int16_t in_sqlPrecision)
{
    FixedCell<S, C> cell(in_value, in_sqlPrecision);
    FerrowBench::RunConversionLoop(state, [&] { return cell.Convert(); });
}

template <size_t N, class V>
void CopyReference(benchmark::State& state, const V& in_value)
{
    unsigned char target[N];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&in_value);
        std::memcpy(target, &in_value, N);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(target);
}

void BM_DoubleToDouble(benchmark::State& state)
{
    RunCell<TDW_SQL_DOUBLE, TDW_C_DOUBLE>(state, DOUBLE_VALUE, 0);
}

void BM_DoubleToChar(benchmark::State& state)
{
    RunCell<TDW_SQL_DOUBLE, TDW_C_CHAR>(state, DOUBLE_VALUE, 0);
}

void BM_TimestampToTimestamp(benchmark::State& state)
{
    RunCell<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP>(state, TIMESTAMP_VALUE, 6);
}

void BM_TimestampToChar(benchmark::State& state)
{
    RunCell<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR>(state, TIMESTAMP_VALUE, 6);
}

void ToCharsReference(benchmark::State& state)
{
    char text[32];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&DOUBLE_VALUE);
        const std::to_chars_result result =
            std::to_chars(text, text + sizeof text - 1, DOUBLE_VALUE, std::chars_format::general, 15);
        *result.ptr = '\0';
        benchmark::ClobberMemory();
    }
}

void SnprintfTimestampReference(benchmark::State& state)
{
    char text[40];
    const TDWTimestamp& v = TIMESTAMP_VALUE;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&v);
        benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u.%06u", v.Year,
                                               v.Month, v.Day, v.Hour, v.Minute, v.Second, v.Fraction / 1000));
        benchmark::ClobberMemory();
    }
}

const bool REGISTERED = [] {
    FerrowBench::RegisterWithReference("BM_DoubleToDouble", BM_DoubleToDouble, "memcpy 8 bytes",
                                       [](benchmark::State& state) { CopyReference<8>(state, DOUBLE_VALUE); });
    FerrowBench::RegisterWithReference("BM_DoubleToChar", BM_DoubleToChar, "std::to_chars %.15g",
                                       ToCharsReference);
    FerrowBench::RegisterWithReference("BM_TimestampToTimestamp", BM_TimestampToTimestamp, "memcpy 16 bytes",
                                       [](benchmark::State& state) { CopyReference<16>(state, TIMESTAMP_VALUE); });
    FerrowBench::RegisterWithReference("BM_TimestampToChar", BM_TimestampToChar, "snprintf", SnprintfTimestampReference);
    return true;
}();

} // namespace
