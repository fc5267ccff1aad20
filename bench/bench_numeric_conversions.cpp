// Numeric result cells through the SQL-to-C converter the factory hands out,
// as SQLFetch runs them, each beside the plain work it cannot beat:
//   INTEGER into SQL_C_SLONG            under 10 ns   (ref: a 4-byte copy)
//   BIGINT into SQL_C_CHAR              under 40 ns   (ref: std::to_chars)
//   DECIMAL(18,4) into SQL_C_CHAR       under 250 ns  (ref: std::to_chars and the point)
//   DECIMAL(18,4) into SQL_C_NUMERIC    under 200 ns  (ref: the unscaled value into 16 bytes)
// "allocs" counts heap allocations per value: a clean value makes none.
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include "bench_conversion_loop.h"
#include "sql_to_c_testing.h"

#include <sqlext.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;

namespace {

// One column value and one application buffer with their converter.
class NumericCell
{
public:
    // Builds everything a conversion needs up front, so that a timed round runs only Convert(). A
    // zero in_cPrecision leaves the target's metadata as the holder made it, and in_cScale is then
    // ignored.
    NumericCell(int16_t in_sqlType, const std::string& in_valueBytes, int16_t in_cType, int16_t in_cPrecision = 0,
                int16_t in_cScale = 0)
        : m_platform(Platform::InitializePlatform()),
          m_info(&m_holders.m_cUtilities, &m_holders.m_utilities, &m_factory),
          m_buffer(64)
    {
        // The factory and m_info refer to each other. m_info got the factory's address when it was
        // constructed, and this closes the circle before a converter is requested.
        m_factory.AssociateTypeConversionInfo(m_info);
        m_value = &m_holders.Value(in_sqlType, in_valueBytes);
        m_target = &m_holders.Buffer(in_cType, m_buffer);
        if (0 != in_cPrecision)
        {
            m_target->GetMetadata()->SetPrecision(in_cPrecision);
            m_target->GetMetadata()->SetScale(in_cScale);
        }
        // Comes last because the converter is requested for this value and target, with the
        // target's precision and scale already set.
        m_converter = m_factory.CreateNewSqlToCConverter(*m_value, *m_target, &m_listener);
    }

    ~NumericCell() { Platform::UninitializePlatform(); }

    // True when the converter returns a null result. Each call converts the same value into the
    // same buffer, overwriting the previous output.
    bool Convert() { return m_converter->Convert(*m_value, *m_target).IsNull(); }

private:
    // Member order matters: the platform is initialized before the members below are constructed,
    // m_info follows the holders and factory whose addresses it takes, and m_converter, being
    // last, is destroyed first.
    Platform* m_platform;
    FerrowTest::SqlToCHolders m_holders;
    FerrowTest::SilentListener m_listener;
    SqlConverterFactory m_factory;
    TypeConversionInfo m_info;
    // The longest text here is 20 characters and a terminator, so 64 bytes hold every result
    // untruncated.
    std::vector<unsigned char> m_buffer;
    SqlData* m_value;
    SqlCData* m_target;
    AutoPtr<ISqlToCConverter> m_converter;
};

// The object's own bytes in host order, with the length taken from sizeof, so embedded zero bytes
// survive. Pointers are not followed, so T must hold its value inline.
template <class T>
std::string Bytes(const T& in_value)
{
    return std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value));
}

const int64_t BIGINT_VALUE = -9123456789012345678;
// 14 digits before the point and 4 after it fill DECIMAL(18,4). The decimal references spell the
// same digits as -123456789012345678, so change them together.
const char* const DECIMAL_TEXT = "-12345678901234.5678";

std::string DecimalBytes()
{
    const std::string text(DECIMAL_TEXT);
    return Bytes(TDWExactNumericType(text.data(), text.size(), true));
}

void RunCell(benchmark::State& state, NumericCell& io_cell)
{
    FerrowBench::RunConversionLoop(state, [&] { return io_cell.Convert(); });
}

void BM_IntegerToSlong(benchmark::State& state)
{
    NumericCell cell(SQL_INTEGER, Bytes(int32_t{-123456789}), SQL_C_SLONG);
    RunCell(state, cell);
}

void BM_Reference_IntegerCopy(benchmark::State& state)
{
    const int32_t source = -123456789;
    int32_t target = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(source);
        std::memcpy(&target, &source, sizeof(target));
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(target);
}

void BM_BigintToChar(benchmark::State& state)
{
    NumericCell cell(SQL_BIGINT, Bytes(BIGINT_VALUE), SQL_C_CHAR);
    RunCell(state, cell);
}

void BM_Reference_BigintToChars(benchmark::State& state)
{
    // The value takes 20 characters, which leaves room for the terminator that std::to_chars does
    // not write.
    char target[24];
    int64_t value = BIGINT_VALUE;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        *std::to_chars(target, target + sizeof(target), value).ptr = '\0';
        benchmark::ClobberMemory();
    }
}

void BM_DecimalToChar(benchmark::State& state)
{
    NumericCell cell(SQL_DECIMAL, DecimalBytes(), SQL_C_CHAR);
    RunCell(state, cell);
}

// The same digits from a native integer, with the point moved in.
void BM_Reference_DecimalToChars(benchmark::State& state)
{
    char target[32];
    int64_t unscaled = -123456789012345678;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(unscaled);
        // Holding back two bytes keeps room for the point and the terminator.
        char* end = std::to_chars(target, target + sizeof(target) - 2, unscaled).ptr;
        // The last four digits, 5678, move one place right over themselves, hence memmove. The
        // point takes the freed place, giving -12345678901234.5678. This needs more than four
        // digits, as no leading zeros are added.
        std::memmove(end - 3, end - 4, 4);
        end[-4] = '.';
        end[1] = '\0';
        benchmark::ClobberMemory();
    }
}

void BM_DecimalToNumeric(benchmark::State& state)
{
    NumericCell cell(SQL_DECIMAL, DecimalBytes(), SQL_C_NUMERIC, 18, 4);
    RunCell(state, cell);
}

void BM_Reference_DecimalToNumericBytes(benchmark::State& state)
{
    SQL_NUMERIC_STRUCT target;
    int64_t unscaled = -123456789012345678;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(unscaled);
        // Negating as unsigned avoids signed overflow, even for the smallest int64_t: -5 becomes 0
        // - (2^64 - 5) = 5.
        const uint64_t magnitude = unscaled < 0 ? 0 - static_cast<uint64_t>(unscaled) : unscaled;
        // The magnitude fills only the first 8 of the 16 bytes, so the rest must be zero. ODBC
        // wants the lowest byte first, which the plain copy gives on a little-endian host.
        std::memset(target.val, 0, sizeof(target.val));
        std::memcpy(target.val, &magnitude, sizeof(magnitude));
        target.sign = unscaled < 0 ? 0 : 1;
        target.precision = 18;
        target.scale = 4;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(target);
}

// The lambda runs while the program's statics are initialized, so the benchmarks are registered
// without a call from main.
const bool REGISTERED = [] {
    FerrowBench::RegisterWithReference("BM_IntegerToSlong", BM_IntegerToSlong, "4-byte copy",
                                       BM_Reference_IntegerCopy);
    FerrowBench::RegisterWithReference("BM_BigintToChar", BM_BigintToChar, "std::to_chars",
                                       BM_Reference_BigintToChars);
    FerrowBench::RegisterWithReference("BM_DecimalToChar", BM_DecimalToChar, "std::to_chars and the point",
                                       BM_Reference_DecimalToChars);
    FerrowBench::RegisterWithReference("BM_DecimalToNumeric", BM_DecimalToNumeric, "unscaled value into 16 bytes",
                                       BM_Reference_DecimalToNumericBytes);
    return true;
}();

} // namespace
