// One number or timestamp parameter value through the converter its cell's
// builder makes, as SQLExecute runs it, into a real SQL value holder, beside
// the plain work it stands for:
//   SLONG into INTEGER, DOUBLE into DOUBLE, TIMESTAMP into TIMESTAMP (under
//   30 ns each) beside a memcpy of the value;
//   SBIGINT into VARCHAR (under 150 ns) beside std::to_chars of the integer;
//   DOUBLE into VARCHAR (under 150 ns) beside std::to_chars at 15
//   significant digits;
//   TIMESTAMP into VARCHAR (under 150 ns) beside snprintf of the same text.
// "allocs" counts heap allocations per value: none is made.
#include "Support/TypedDataWrapper/Conversions/ApproxNumCToSqlFunctors.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/DateTimeCToSqlFunctors.h"
#include "Support/TypedDataWrapper/Conversions/IntegerCToSqlFunctors.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <benchmark/benchmark.h>

#include "bench_conversion_loop.h"
#include "bench_reference.h"

#include <sqlext.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Tavro::Support;

namespace {

// One application buffer of type C and an SQL value holder of type S,
// joined by the converter of their cell.
template <TDWType C, TDWType S>
class ParameterCell
{
public:
    // Copies the bytes of the value, so V must be trivially copyable and have the memory layout
    // that the C type C stands for. The precision goes to both sides, the column length to the SQL
    // side only.
    template <class V>
    ParameterCell(const V& in_value, uint64_t in_columnLength, int16_t in_precision)
        : m_buffer(reinterpret_cast<const unsigned char*>(&in_value),
                   reinterpret_cast<const unsigned char*>(&in_value) + sizeof in_value)
    {
        // Both factories get their utilities before they are asked to create anything.
        m_sqlFactory.SetSqlDataTypeUtilities(&m_utilities);
        m_cFactory.SetSqlCDataTypeUtilities(&m_cUtilities);
        m_metadata = m_sqlFactory.CreateNewSqlTypeMetadata(TypeConversionInfo::GetSqlTypeForTDWType(S));
        m_metadata->SetLengthOrIntervalPrecision(in_columnLength);
        m_metadata->SetPrecision(in_precision);
        // Created after length and precision are set, so that the holder is made from the finished
        // description of the column.
        m_value = m_dataFactory.CreateNewSqlData(m_metadata.Get());
        m_source.Attach(new SqlCData(m_cFactory, TypeConversionInfo::GetSqlTypeForTDWType(C)));
        m_source->GetMetadata()->SetOctetLength(m_buffer.size());
        m_source->GetMetadata()->SetPrecision(in_precision);
        // The vector is not resized after its construction, so this address stays valid for the
        // life of the cell.
        m_source->SetData(m_buffer.data());
        m_source->SetDataLength(m_buffer.size());
        m_source->SetBufferPresent(true);
        // Comes last because the builder is handed both descriptions and must see their final
        // lengths and precisions.
        m_converter = QenCToSqlDefaultBuilder<C, S>::Builder(*m_source->GetMetadata(), *m_metadata);
    }

    // True when the converter returns a null result. Repeated calls read the same source and write
    // into the same m_value, so the loop needs no setup between them.
    bool Convert() { return m_converter->Convert(*m_source, *m_value).IsNull(); }

private:
    // The declaration order matters: members are destroyed in reverse, so the converter, the
    // holders and the factories go before the utilities whose addresses the factories were given.
    SqlDataTypeUtilities m_utilities;
    SqlCDataTypeUtilities m_cUtilities;
    SqlTypeMetadataFactory m_sqlFactory;
    SqlCTypeMetadataFactory m_cFactory;
    SqlDataFactory m_dataFactory;
    std::vector<unsigned char> m_buffer;
    AutoPtr<SqlTypeMetadata> m_metadata;
    AutoPtr<SqlData> m_value;
    AutoPtr<SqlCData> m_source;
    AutoPtr<ICToSqlConverter> m_converter;
};

const SQLINTEGER SLONG_VALUE = -123456789;
// One above the smallest 64-bit value, which cannot be written as a plain negated literal. Its
// text has a sign and 19 digits, 20 characters in all.
const SQLBIGINT SBIGINT_VALUE = -9223372036854775807LL;
// Has exactly 15 significant digits, 4 before the point and 11 after it, so the reference's
// 15-digit format prints it in full.
const SQLDOUBLE DOUBLE_VALUE = 1234.56789012345;
// The last field counts nanoseconds: 123456000 is .123456 s, which 6 fractional digits show
// without loss.
const SQL_TIMESTAMP_STRUCT TIMESTAMP_VALUE{2024, 1, 15, 10, 20, 30, 123456000};

// Builds the cell once before the loop, so creating metadata and choosing the converter stay out
// of the figure. The last argument is a first conversion, finished before RunConversionLoop is
// entered.
template <TDWType C, TDWType S, class V>
void RunCell(benchmark::State& state, const V& in_value, uint64_t in_columnLength, int16_t in_precision)
{
    ParameterCell<C, S> cell(in_value, in_columnLength, in_precision);
    FerrowBench::RunConversionLoop(
        state, [&] { return cell.Convert(); }, cell.Convert());
}

// The size is known at compile time, 4, 8 or 16 bytes for the registered types, so the copy may
// shrink to a few moves: a floor for the conversions that keep the type.
template <class V>
void CopyReference(benchmark::State& state, const V& in_value)
{
    unsigned char target[sizeof(V)];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&in_value);
        std::memcpy(target, &in_value, sizeof(V));
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(target);
}

void IntegerToCharsReference(benchmark::State& state)
{
    char text[24];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&SBIGINT_VALUE);
        // to_chars writes no terminator and returns the end of the text, so 24 bytes are enough
        // for the 20 characters.
        benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, SBIGINT_VALUE).ptr);
        benchmark::ClobberMemory();
    }
}

void DoubleToCharsReference(benchmark::State& state)
{
    char text[32];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&DOUBLE_VALUE);
        benchmark::DoNotOptimize(
            std::to_chars(text, text + sizeof text, DOUBLE_VALUE, std::chars_format::general, 15).ptr);
        // Makes the compiler treat the buffer as read here, so it cannot drop the writes to it.
        benchmark::ClobberMemory();
    }
}

void SnprintfTimestampReference(benchmark::State& state)
{
    char text[40];
    const SQL_TIMESTAMP_STRUCT& v = TIMESTAMP_VALUE;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&v);
        // Dividing the nanoseconds by 1000 gives the six digits of microseconds: the text is
        // 2024-01-15 10:20:30.123456, 26 characters and a terminator in the 40 bytes.
        benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u.%06u", v.year,
                                               v.month, v.day, v.hour, v.minute, v.second, v.fraction / 1000));
        benchmark::ClobberMemory();
    }
}

// Runs before main, while the benchmark list is still being built. The lambdas need no captures,
// as the values they use have static storage.
const bool REGISTERED = [] {
    FerrowBench::RegisterWithReference(
        "BM_SlongToInteger",
        [](benchmark::State& state) { RunCell<TDW_C_SLONG, TDW_SQL_SINTEGER>(state, SLONG_VALUE, 0, 0); },
        "memcpy 4 bytes", [](benchmark::State& state) { CopyReference(state, SLONG_VALUE); });
    FerrowBench::RegisterWithReference(
        "BM_DoubleToDouble",
        [](benchmark::State& state) { RunCell<TDW_C_DOUBLE, TDW_SQL_DOUBLE>(state, DOUBLE_VALUE, 0, 0); },
        "memcpy 8 bytes", [](benchmark::State& state) { CopyReference(state, DOUBLE_VALUE); });
    FerrowBench::RegisterWithReference(
        "BM_TimestampToTimestamp",
        [](benchmark::State& state) {
            // Precision 6 matches the microseconds in the value; the column length is 0, as the
            // target is not a character type.
            RunCell<TDW_C_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP>(state, TIMESTAMP_VALUE, 0, 6);
        },
        "memcpy 16 bytes", [](benchmark::State& state) { CopyReference(state, TIMESTAMP_VALUE); });
    FerrowBench::RegisterWithReference(
        "BM_SbigintToVarchar",
        [](benchmark::State& state) { RunCell<TDW_C_SBIGINT, TDW_SQL_VARCHAR>(state, SBIGINT_VALUE, 100, 0); },
        "std::to_chars int64", IntegerToCharsReference);
    FerrowBench::RegisterWithReference(
        "BM_DoubleToVarchar",
        [](benchmark::State& state) { RunCell<TDW_C_DOUBLE, TDW_SQL_VARCHAR>(state, DOUBLE_VALUE, 100, 0); },
        "std::to_chars %.15g", DoubleToCharsReference);
    FerrowBench::RegisterWithReference(
        "BM_TimestampToVarchar",
        [](benchmark::State& state) {
            RunCell<TDW_C_TYPE_TIMESTAMP, TDW_SQL_VARCHAR>(state, TIMESTAMP_VALUE, 100, 6);
        },
        "snprintf", SnprintfTimestampReference);
    return true;
}();

} // namespace
