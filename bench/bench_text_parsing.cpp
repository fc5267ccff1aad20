// Character columns parsed into application buffers through the converter
// the table's builder makes, as SQLFetch runs it: "12345" in VARCHAR into
// SQL_C_SLONG (target: under 60 ns, beside std::from_chars), the timestamp
// "2024-01-15 10:20:30.123" into SQL_C_TYPE_TIMESTAMP (under 80 ns, beside
// std::from_chars over its seven fields), and the same values in a UTF-16LE
// WVARCHAR column. "allocs" counts heap allocations per value: short values,
// wide ones included, make none.
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <sqlext.h>

#include "bench_conversion_loop.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;

namespace {

// One column value and one application buffer, with the converter the
// table's builder makes for them.
class Cell
{
public:
    // Builds the chain in dependency order: the factories are configured, the metadata comes from
    // the SQL factory, the value from that metadata, then the target, and last the converter,
    // which needs the metadata of both sides.
    Cell(int16_t in_sqlType, const std::string& in_bytes, int16_t in_cType) : m_platform(Platform::InitializePlatform())
    {
        // Both factories receive the address of a member declared ahead of them, so the utilities
        // are destroyed only after the factories.
        m_sqlFactory.SetSqlDataTypeUtilities(&m_utilities);
        m_cFactory.SetSqlCDataTypeUtilities(&m_cUtilities);
        m_sqlFactory.SetCharEncoding(ENC_UTF_8);
        // Must agree with Utf16(), which writes the low byte first.
        m_sqlFactory.SetWCharEncoding(ENC_UTF_16LE);
        m_cFactory.SetCCharEncoding(ENC_UTF_8);
        m_metadata = m_sqlFactory.CreateNewSqlTypeMetadata(in_sqlType);
        m_value = m_dataFactory.CreateNewSqlData(m_metadata.Get());
        // The length counts bytes, not characters: "12345" gives 5 in the narrow column and 10 in
        // the wide one. memcpy checks no bounds, so the value's buffer has to hold that many
        // bytes.
        m_value->SetLength(static_cast<uint32_t>(in_bytes.size()));
        std::memcpy(m_value->GetBuffer(), in_bytes.data(), in_bytes.size());
        // Larger than any C type used here, the interval structure included. The resize has to
        // precede data() below, since a later reallocation would leave the target pointing at
        // freed memory.
        m_buffer.resize(64);
        m_target.Attach(new SqlCData(m_cFactory, in_cType));
        m_target->GetMetadata()->SetOctetLength(m_buffer.size());
        m_target->SetData(m_buffer.data());
        m_target->SetBufferPresent(true);
        InitializeSqlToCConverterTable(m_table);
        // The source type picks the row and the C type the column. The entry is called unchecked,
        // so a new benchmark must use a pair that the table fills in.
        m_converter = m_table[m_metadata->GetTDWType()][m_target->GetMetadata()->GetTDWType()](
            *m_metadata, *m_target->GetMetadata());
    }

    ~Cell() { Platform::UninitializePlatform(); }

    // True when the converter hands back a null result. Repeated calls reuse the same value and
    // overwrite the same buffer.
    bool Convert() { return m_converter->Convert(*m_value, *m_target).IsNull(); }

private:
    // Declared first, so the platform is initialised before any other member is constructed.
    Platform* m_platform;
    SqlDataTypeUtilities m_utilities;
    SqlCDataTypeUtilities m_cUtilities;
    SqlTypeMetadataFactory m_sqlFactory;
    SqlCTypeMetadataFactory m_cFactory;
    SqlDataFactory m_dataFactory;
    SqlToCConverterTable m_table = {};
    // Declared ahead of the value and the converter made from it, so it is destroyed after both.
    AutoPtr<SqlTypeMetadata> m_metadata;
    AutoPtr<SqlData> m_value;
    AutoPtr<SqlCData> m_target;
    AutoPtr<ISqlToCConverter> m_converter;
    std::vector<unsigned char> m_buffer;
};

const std::string INTEGER_TEXT = "12345";
const std::string TIMESTAMP_TEXT = "2024-01-15 10:20:30.123";

// Follows each character with a zero byte, so "12" becomes 31 00 32 00 in hex. This is valid
// UTF-16LE for ASCII input only.
std::string Utf16(const std::string& in_ascii)
{
    std::string wide;
    for (char c : in_ascii)
    {
        wide += c;
        wide += '\0';
    }
    return wide;
}

// The cell is built once, outside the lambda, so the repeated call contains the conversion alone.
void RunCell(benchmark::State& state, int16_t in_sqlType, const std::string& in_bytes, int16_t in_cType)
{
    Cell cell(in_sqlType, in_bytes, in_cType);
    FerrowBench::RunConversionLoop(state, [&] { return cell.Convert(); });
}

void BM_VarcharToSlong(benchmark::State& state)
{
    RunCell(state, SQL_VARCHAR, INTEGER_TEXT, SQL_C_SLONG);
}

void BM_WvarcharToSlong(benchmark::State& state)
{
    RunCell(state, SQL_WVARCHAR, Utf16(INTEGER_TEXT), SQL_C_SLONG);
}

void BM_IntegerFromChars(benchmark::State& state)
{
    int32_t value = 0;
    for (auto _ : state)
    {
        const char* text = INTEGER_TEXT.data();
        // The pointer and the parsed value both go through DoNotOptimize, so the compiler cannot
        // discard the parse as unused.
        benchmark::DoNotOptimize(text);
        std::from_chars(text, text + INTEGER_TEXT.size(), value);
        benchmark::DoNotOptimize(value);
    }
}

void BM_VarcharToTimestamp(benchmark::State& state)
{
    RunCell(state, SQL_VARCHAR, TIMESTAMP_TEXT, SQL_C_TYPE_TIMESTAMP);
}

void BM_WvarcharToTimestamp(benchmark::State& state)
{
    RunCell(state, SQL_WVARCHAR, Utf16(TIMESTAMP_TEXT), SQL_C_TYPE_TIMESTAMP);
}

// The seven fields read with std::from_chars at their known places: the
// least any parser of this text has to do.
void BM_TimestampFieldsFromChars(benchmark::State& state)
{
    // Offsets into TIMESTAMP_TEXT, which must change together with it. The last field starts at 20
    // and runs 3 characters to the end of the text at 23.
    static const int starts[] = {0, 5, 8, 11, 14, 17, 20};
    static const int lengths[] = {4, 2, 2, 2, 2, 2, 3};
    int fields[7] = {};
    for (auto _ : state)
    {
        const char* text = TIMESTAMP_TEXT.data();
        benchmark::DoNotOptimize(text);
        for (int i = 0; i < 7; ++i)
        {
            // Separators are skipped unchecked and the fraction stays 123, whereas the ODBC
            // structure holds it in billionths, as 123000000.
            std::from_chars(text + starts[i], text + starts[i] + lengths[i], fields[i]);
        }
        benchmark::DoNotOptimize(fields);
    }
}

void BM_VarcharToDate(benchmark::State& state)
{
    RunCell(state, SQL_VARCHAR, "2024-01-15", SQL_C_TYPE_DATE);
}

void BM_VarcharToDouble(benchmark::State& state)
{
    RunCell(state, SQL_VARCHAR, "1234.5678", SQL_C_DOUBLE);
}

void BM_DoubleFromStrtod(benchmark::State& state)
{
    const std::string text = "1234.5678";
    for (auto _ : state)
    {
        // strtod takes no length and stops at the terminating null, which c_str() guarantees.
        const char* begin = text.c_str();
        benchmark::DoNotOptimize(begin);
        benchmark::DoNotOptimize(std::strtod(begin, nullptr));
    }
}

void BM_VarcharToIntervalDayToSecond(benchmark::State& state)
{
    // One day, 2 hours, 3 minutes and 4.5 seconds.
    RunCell(state, SQL_VARCHAR, "1 02:03:04.5", SQL_C_INTERVAL_DAY_TO_SECOND);
}

// Initialising this constant runs the registrations during static initialisation; its value
// carries no information.
const bool REGISTERED = [] {
    FerrowBench::RegisterWithReference("VarcharToSlong", BM_VarcharToSlong, "std::from_chars", BM_IntegerFromChars);
    // The reference reads the narrow text, so the wide figure also includes the cost of handling
    // two bytes per character.
    FerrowBench::RegisterWithReference("WvarcharToSlong", BM_WvarcharToSlong, "std::from_chars", BM_IntegerFromChars);
    FerrowBench::RegisterWithReference("VarcharToTimestamp", BM_VarcharToTimestamp, "std::from_chars x7",
                                       BM_TimestampFieldsFromChars);
    FerrowBench::RegisterWithReference("WvarcharToTimestamp", BM_WvarcharToTimestamp, "std::from_chars x7",
                                       BM_TimestampFieldsFromChars);
    // The reference parses seven fields against the three of a date.
    FerrowBench::RegisterWithReference("VarcharToDate", BM_VarcharToDate, "std::from_chars x7",
                                       BM_TimestampFieldsFromChars);
    FerrowBench::RegisterWithReference("VarcharToDouble", BM_VarcharToDouble, "strtod", BM_DoubleFromStrtod);
    FerrowBench::RegisterWithReference("VarcharToIntervalDayToSecond", BM_VarcharToIntervalDayToSecond,
                                       "std::from_chars x7", BM_TimestampFieldsFromChars);
    return true;
}();

} // namespace
