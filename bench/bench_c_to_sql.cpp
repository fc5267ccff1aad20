// One bound parameter value through the C-to-SQL converter the factory hands
// out, as SQLExecute runs it: a 20-byte UTF-8 SQL_C_CHAR value into a UTF-8
// VARCHAR (target: at most 50 ns, beside a plain 20-byte memcpy; no heap
// allocation once the value holder has grown), and ASCII-heavy UTF-16LE
// SQL_C_WCHAR text into a UTF-8 VARCHAR (300 MB/s or more, beside ICU's
// u_strToUTF8). Then the bulk listener: one outcome reported and its row
// recorded (at most 100 ns a row, beside the report alone). "allocs" counts
// heap allocations per value.
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/MultiRowsConversionListener.h"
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
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <unicode/ustring.h>

#include <sqlext.h>

#include "bench_conversion_loop.h"
#include "QuietWarningListener.h"

#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;

namespace {

// One bound parameter and the SQL value of a column, by default a VARCHAR in
// UTF-8.
class Parameter
{
public:
    // Sets up the whole conversion once, so the timed loop contains only Convert. The platform
    // comes first: m_platform is the first member, and members are initialised in declaration
    // order, so the factories and utilities are made after it. Keep it first.
    Parameter(const std::vector<unsigned char>& in_value, int16_t in_cType, EncodingType in_cEncoding,
              int16_t in_sqlType = SQL_VARCHAR)
        : m_platform(Platform::InitializePlatform()), m_value(in_value)
    {
        // The factories get their utilities, and the SQL side its encoding, before any metadata is
        // created from them.
        m_sqlFactory.SetSqlDataTypeUtilities(&m_utilities);
        m_cFactory.SetSqlCDataTypeUtilities(&m_cUtilities);
        m_sqlFactory.SetCharEncoding(ENC_UTF_8);
        m_metadata = m_sqlFactory.CreateNewSqlTypeMetadata(in_sqlType);
        // Makes the column as wide as the source is in bytes, which is enough for the texts used
        // here. The long text is 65,536 bytes as UTF-16 but 33,588 as UTF-8.
        m_metadata->SetLengthOrIntervalPrecision(in_value.size());
        m_column = m_dataFactory.CreateNewSqlData(m_metadata.Get());
        m_source.Attach(new SqlCData(m_cFactory, in_cType));
        m_source->GetMetadata()->SetEncoding(in_cEncoding);
        // Points the source at this object's own copy of the bytes, so the caller's vector need
        // not outlive the constructor.
        m_source->SetData(m_value.data());
        m_source->SetDataLength(m_value.size());
        // The info object is given the factory and then associated with it, and both steps come
        // before the factory is asked for a converter.
        m_info.Attach(new TypeConversionInfo(&m_cUtilities, &m_utilities, &m_factory));
        m_factory.AssociateTypeConversionInfo(*m_info);
        m_converter = m_factory.CreateNewCToSqlConverter(*m_source, *m_column, &m_listener);
        // Done here so that this growth does not appear in the timed loop or in its allocation
        // count.
        Convert(); // the holder grows once
    }

    ~Parameter() { Platform::UninitializePlatform(); }

    // A null result means the conversion had nothing to report, so true stands for a clean
    // conversion. Each call converts the same source into the same column again.
    bool Convert() { return m_converter->Convert(*m_source, *m_column).IsNull(); }

private:
    Platform* m_platform;
    std::vector<unsigned char> m_value;
    SqlDataTypeUtilities m_utilities;
    SqlCDataTypeUtilities m_cUtilities;
    SqlTypeMetadataFactory m_sqlFactory;
    SqlCTypeMetadataFactory m_cFactory;
    SqlDataFactory m_dataFactory;
    SqlConverterFactory m_factory;
    AutoPtr<TypeConversionInfo> m_info;
    FerrowTest::QuietWarningListener m_listener;
    AutoPtr<SqlTypeMetadata> m_metadata;
    AutoPtr<SqlData> m_column;
    AutoPtr<SqlCData> m_source;
    AutoPtr<ICToSqlConverter> m_converter;
};

// Exactly 20 characters, the size named in the benchmark and its reference.
const std::string SHORT_VALUE = "spark_catalog.orders";

// ASCII-heavy text: mostly ASCII with an accented letter now and then.
std::u16string AsciiHeavyText(size_t in_units)
{
    std::u16string text;
    for (size_t i = 0; text.size() < in_units; ++i)
    {
        // Every 40th unit, starting with the first, is an accented letter that takes two bytes in
        // UTF-8. A run of pure ASCII is thus never longer than 39 units. One unit is added per
        // turn, so i equals the current length.
        text.push_back(0 == i % 40 ? u'\u00E9' : static_cast<char16_t>('a' + i % 26));
    }
    return text;
}

// 32,768 units of two bytes make the 64 KiB in the benchmark names.
const std::u16string LONG_TEXT = AsciiHeavyText(32 * 1024);

// Writes the low byte first by arithmetic, so the result is UTF-16LE on a host of either byte
// order: U+00E9 becomes E9 00.
std::vector<unsigned char> Utf16LeBytes(const std::u16string& in_text)
{
    std::vector<unsigned char> bytes;
    for (char16_t unit : in_text)
    {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

// Builds the parameter outside the timed loop. Throughput is counted in source bytes, so for wide
// text it is the UTF-16 size, as in the ICU reference.
void RunParameter(benchmark::State& state, const std::vector<unsigned char>& in_value, int16_t in_cType,
                  EncodingType in_cEncoding, int16_t in_sqlType = SQL_VARCHAR)
{
    Parameter parameter(in_value, in_cType, in_cEncoding, in_sqlType);
    FerrowBench::RunConversionLoop(state, [&] { return parameter.Convert(); });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in_value.size()));
}

void BM_CharParameterToVarchar20(benchmark::State& state)
{
    RunParameter(state, std::vector<unsigned char>(SHORT_VALUE.begin(), SHORT_VALUE.end()), SQL_C_CHAR, ENC_UTF_8);
}

void BM_Reference_Memcpy20(benchmark::State& state)
{
    char target[24];
    for (auto _ : state)
    {
        // Together with the memory clobber below, this makes the compiler treat the source as
        // unknown and the target as read, so the copy is repeated in each iteration.
        benchmark::DoNotOptimize(SHORT_VALUE.data());
        std::memcpy(target, SHORT_VALUE.data(), SHORT_VALUE.size());
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(target);
}

void BM_WCharParameterToUtf8Varchar64KiB(benchmark::State& state)
{
    RunParameter(state, Utf16LeBytes(LONG_TEXT), SQL_C_WCHAR, ENC_UTF_16LE);
}

void BM_Reference_IcuToUtf8_64KiB(benchmark::State& state)
{
    // One UTF-16 unit needs at most three bytes in UTF-8, so this is enough for any text of that
    // length.
    std::vector<char> target(LONG_TEXT.size() * 3);
    for (auto _ : state)
    {
        // Set afresh for each call, because ICU functions return without doing anything when the
        // status passed in already holds an error.
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = 0;
        u_strToUTF8(target.data(), static_cast<int32_t>(target.size()), &length,
                    reinterpret_cast<const UChar*>(LONG_TEXT.data()), static_cast<int32_t>(LONG_TEXT.size()), &status);
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(LONG_TEXT.size() * 2));
}

// Value images of SQL_C_BINARY parameters, every field checked: a timestamp
// (16 bytes) and a decimal (68 bytes), each at most 20 ns beside a memcpy of
// its bytes.
template <class T>
void PutField(std::vector<unsigned char>& io_image, size_t in_offset, T in_value)
{
    // Copies rather than assigning through a cast pointer, since the vector holds bytes and the
    // offset need not suit T's alignment. The caller must keep in_offset + sizeof(T) within the
    // image.
    std::memcpy(io_image.data() + in_offset, &in_value, sizeof(T));
}

// Six 16-bit fields fill bytes 0 to 11 and the fraction bytes 12 to 15. The date is a leap day
// that exists in 2024, so a check of the day against month and year accepts it.
std::vector<unsigned char> TimestampImage()
{
    std::vector<unsigned char> image(16, 0);
    const uint16_t fields[] = {2024, 2, 29, 23, 59, 58};
    std::memcpy(image.data(), fields, sizeof(fields));
    PutField<uint32_t>(image, 12, 123456789);
    return image;
}

// Only the fields written below differ from zero. The bytes from 12 to 59, between the second
// 32-bit word and the 16-bit field, stay zero.
std::vector<unsigned char> DecimalImage()
{
    std::vector<unsigned char> image(68, 0);
    PutField<int32_t>(image, 0, -2);
    PutField<uint32_t>(image, 4, 12345);
    PutField<uint32_t>(image, 8, 678);
    PutField<uint16_t>(image, 60, 2);
    PutField<int8_t>(image, 64, 1);
    return image;
}

void BM_BinaryImageToTimestamp(benchmark::State& state)
{
    RunParameter(state, TimestampImage(), SQL_C_BINARY, ENC_UTF_8, SQL_TYPE_TIMESTAMP);
}

void BM_BinaryImageToDecimal(benchmark::State& state)
{
    RunParameter(state, DecimalImage(), SQL_C_BINARY, ENC_UTF_8, SQL_DECIMAL);
}

// N is a template argument so that the copy has a constant size. It has to equal the size of the
// image it is compared with, 16 for the timestamp and 68 for the decimal.
template <size_t N>
void BM_Reference_MemcpyImage(benchmark::State& state)
{
    const std::vector<unsigned char> image(N, 1);
    unsigned char target[N];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(image.data());
        std::memcpy(target, image.data(), N);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(target);
}

// Rows of a bulk fetch, each with one warning; the listener is reset once a
// rowset of 1,000 rows is done, as the bulk wrapper does.
constexpr uint64_t ROWSET = 1000;

// Times one Post per iteration. Post takes no row number: the loop advances the row variable that
// the listener was built with.
void BM_BulkListenerRecordedRow(benchmark::State& state)
{
    FerrowTest::QuietWarningListener warnings;
    uint64_t row = 1;
    MultiRowsConversionListener listener(0, row, warnings);
    const ConversionResult& warning = ConversionResult::MAKE_STRING_TRUNCATION();
    for (auto _ : state)
    {
        listener.Post(warning);
        // After the post for row 1000 the count becomes 1001, so it returns to 1 and the listener
        // is reset. This bounds the recorded rows, and the cost of the reset is spread over 1,000
        // posts.
        if (++row > ROWSET)
        {
            row = 1;
            listener.Reset();
        }
    }
    benchmark::DoNotOptimize(listener.GetWarningRows().size());
}

// Makes the report without a listener that records rows, so the difference from
// BM_BulkListenerRecordedRow is the price of recording.
void BM_Reference_ReportAlone(benchmark::State& state)
{
    FerrowTest::QuietWarningListener warnings;
    int64_t row = 1;
    const ConversionResult& warning = ConversionResult::MAKE_STRING_TRUNCATION();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(warning.Check(warnings, 1, row, false));
        // Cycles through 1 to 1000 like the loop above. The cast keeps the comparison between
        // signed values.
        row = row < static_cast<int64_t>(ROWSET) ? row + 1 : 1;
    }
}

// Runs during static initialisation, after the two text constants above it. Each image benchmark
// is paired with a memcpy of its own size.
const bool REGISTERED = [] {
    FerrowBench::RegisterWithReference("BM_CharParameterToVarchar20", BM_CharParameterToVarchar20, "memcpy",
                                       BM_Reference_Memcpy20);
    FerrowBench::RegisterWithReference("BM_WCharParameterToUtf8Varchar64KiB", BM_WCharParameterToUtf8Varchar64KiB,
                                       "ICU u_strToUTF8", BM_Reference_IcuToUtf8_64KiB);
    FerrowBench::RegisterWithReference("BM_BinaryImageToTimestamp", BM_BinaryImageToTimestamp, "memcpy",
                                       BM_Reference_MemcpyImage<16>);
    FerrowBench::RegisterWithReference("BM_BinaryImageToDecimal", BM_BinaryImageToDecimal, "memcpy",
                                       BM_Reference_MemcpyImage<68>);
    FerrowBench::RegisterWithReference("BM_BulkListenerRecordedRow", BM_BulkListenerRecordedRow,
                                       "ConversionResult::Check alone", BM_Reference_ReportAlone);
    return true;
}();

} // namespace
