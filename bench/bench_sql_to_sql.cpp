// SQL-to-SQL conversion per value through Convert, as the SQL engine runs it
// on every row, each beside the plain operation it wraps: a widening integer
// and a truncating double (targets: within 5 ns, beside a plain cast), a
// short decimal text into an integer (within 100 ns, beside std::from_chars),
// 64 KiB of UTF-8 into UTF-16LE (within 10% of the stream converter alone),
// a double as text (within 150 ns, beside std::to_chars), a BIGINT as text
// (within 30 ns) and a timestamp as text (within 80 ns).
#include "Support/ICU/WideStreamConverterFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "QuietWarningListener.h"
#include "bench_reference.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

using namespace Tavro::Support;

namespace
{

// Holders of two types and the converter between them.
class Pair
{
public:
    Pair(int16_t in_sourceType, int16_t in_targetType, EncodingType in_encoding = ENC_UTF_8,
         EncodingType in_targetEncoding = ENC_UTF_8)
    {
        // The factory gets its utilities before it makes the first metadata object.
        m_metadataFactory.SetSqlDataTypeUtilities(&m_utilities);
        m_sourceType = m_metadataFactory.CreateNewSqlTypeMetadata(in_sourceType);
        m_targetType = m_metadataFactory.CreateNewSqlTypeMetadata(in_targetType);
        // Both encodings are set before the holders and the converter are created from these
        // types. They default to UTF-8, and BM_Utf8ToUtf16 sets the target to UTF-16LE.
        m_sourceType->SetEncoding(in_encoding);
        m_targetType->SetEncoding(in_targetEncoding);
        m_source = m_dataFactory.CreateNewSqlData(m_sourceType.Get());
        m_target = m_dataFactory.CreateNewSqlData(m_targetType.Get());
        m_converter = Factory().CreateNewSqlToSqlConverter(*m_source, *m_target, &m_listener);
    }

    // Copies the value's bytes straight into the source buffer without setting a length, so T must
    // have exactly the layout of the source type: int32_t for SQL_INTEGER, int64_t for SQL_BIGINT,
    // TimestampFields for a timestamp.
    template <class T>
    void Put(T in_value)
    {
        std::memcpy(m_source->GetBuffer(), &in_value, sizeof(T));
    }

    // Sets the length first and then copies the bytes as they are; the text must already be in the
    // source type's encoding.
    void PutText(const std::string& in_text)
    {
        m_source->SetLength(static_cast<uint32_t>(in_text.size()));
        std::memcpy(m_source->GetBuffer(), in_text.data(), in_text.size());
    }

    void Convert(benchmark::State& io_state)
    {
        for (auto _ : io_state)
        {
            // The result is released at the end of each pass, so freeing one, if there is any,
            // counts as conversion time.
            AutoPtr<ConversionResult> result = m_converter->Convert(*m_source, *m_target);
            benchmark::DoNotOptimize(result);
            benchmark::ClobberMemory();
        }
        // One more conversion after the timed loop checks that the value converts without a
        // result. Checking here keeps the test out of the measurement, and a benchmark whose value
        // raises a warning is reported as an error instead of a time.
        if (!m_converter->Convert(*m_source, *m_target).IsNull())
        {
            io_state.SkipWithError("the conversion was not clean");
        }
    }

    SqlData& Target() { return *m_target; }
    // Lets a benchmark adjust the source type after construction, as the timestamp one does with
    // its precision.
    SqlTypeMetadata& SourceType() { return *m_sourceType; }

private:
    static SqlConverterFactory& Factory()
    {
        // One factory for all pairs, made on first use and kept until the process ends, so it
        // outlives the converters it hands out.
        static SqlConverterFactory factory;
        return factory;
    }

    // The metadata factory holds on to this object's address, so it stays declared first and is
    // destroyed last.
    SqlDataTypeUtilities m_utilities;
    SqlTypeMetadataFactory m_metadataFactory;
    SqlDataFactory m_dataFactory;
    FerrowTest::QuietWarningListener m_listener;
    AutoPtr<SqlTypeMetadata> m_sourceType;
    AutoPtr<SqlTypeMetadata> m_targetType;
    AutoPtr<SqlData> m_source;
    AutoPtr<SqlData> m_target;
    // Declared after the holders, types and listener, so it is destroyed before them.
    AutoPtr<ISqlToSqlConverter> m_converter;
};

void BM_IntegerToBigint(benchmark::State& state)
{
    Pair pair(SQL_INTEGER, SQL_BIGINT);
    pair.Put<int32_t>(123456789);
    pair.Convert(state);
}

void BM_Reference_IntegerCast(benchmark::State& state)
{
    int32_t source = 123456789;
    long long target = 0;
    for (auto _ : state)
    {
        // Makes the compiler assume that source may have changed; otherwise the cast would be
        // computed once at compile time and the loop would time nothing.
        benchmark::DoNotOptimize(source);
        target = static_cast<long long>(source);
        benchmark::DoNotOptimize(target);
    }
}

void BM_DoubleToInteger(benchmark::State& state)
{
    Pair pair(SQL_DOUBLE, SQL_INTEGER);
    // A whole number within the range of INTEGER, so no fraction is lost and the check in
    // Pair::Convert finds a clean conversion.
    pair.Put<double>(123456789.0);
    pair.Convert(state);
}

void BM_Reference_DoubleCast(benchmark::State& state)
{
    double source = 123456789.0;
    int target = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(source);
        target = static_cast<int>(source);
        benchmark::DoNotOptimize(target);
    }
}

void BM_VarcharToInteger(benchmark::State& state)
{
    Pair pair(SQL_VARCHAR, SQL_INTEGER);
    pair.PutText("12345");
    pair.Convert(state);
}

void BM_Reference_FromChars(benchmark::State& state)
{
    const std::string text = "12345";
    int target = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(text.data());
        // Takes the end of the text as a pointer and needs no terminator.
        std::from_chars(text.data(), text.data() + text.size(), target);
        benchmark::DoNotOptimize(target);
    }
}

// 64 KiB of UTF-8: mostly ASCII with some two-, three- and four-byte
// characters.
std::string Utf8Text()
{
    std::string text;
    // The appended piece is 32 bytes long, so the loop stops after 2,047 pieces at 65,504 bytes.
    // The text never passes 64 KiB and never ends inside a character. In UTF-16 each piece becomes
    // 26 units, or 52 bytes, the four-byte character taking two of them.
    while (text.size() < 64 * 1024 - 32)
    {
        text += "Lorem ipsum d\xC3\xA9j\xC3\xA0 vu \xE2\x82\xAC \xF0\x9F\x98\x80, ";
    }
    return text;
}

void BM_Utf8ToUtf16(benchmark::State& state)
{
    Pair pair(SQL_VARCHAR, SQL_WVARCHAR, ENC_UTF_8, ENC_UTF_16LE);
    const std::string text = Utf8Text();
    pair.PutText(text);
    pair.Convert(state);
    // Input bytes, as in the reference, so the two rates can be compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Reference_StreamConverter(benchmark::State& state)
{
    WideStreamConverterFactory factory;
    AutoPtr<IWStreamConverter> converter = factory.MakeNewWStreamConverter(ENC_UTF_8, ENC_UTF_16LE, false);
    const std::string text = Utf8Text();
    // More than enough, since UTF-16 needs at most two bytes for each byte of UTF-8.
    std::vector<uint8_t> target(text.size() * 4);
    for (auto _ : state)
    {
        // The former pass has consumed the source and filled the target, so the converter is reset
        // and given both again before each conversion. These calls are part of the reference time.
        converter->ReInitialize();
        converter->SetSource(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
        converter->SetTarget(target.data(), static_cast<int64_t>(target.size()));
        benchmark::DoNotOptimize(converter->Convert(true));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_DoubleToVarchar(benchmark::State& state)
{
    Pair pair(SQL_DOUBLE, SQL_VARCHAR);
    pair.Put<double>(123456.789);
    pair.Convert(state);
}

void BM_Reference_DoubleToChars(benchmark::State& state)
{
    double source = 123456.789;
    char text[32];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(source);
        // Fifteen significant digits are enough for this value, whose nine digits come out as
        // 123456.789.
        benchmark::DoNotOptimize(std::to_chars(text, text + sizeof(text), source, std::chars_format::general, 15));
        benchmark::ClobberMemory();
    }
}

void BM_BigintToVarchar(benchmark::State& state)
{
    Pair pair(SQL_BIGINT, SQL_VARCHAR);
    pair.Put<int64_t>(-1234567890123456789LL);
    pair.Convert(state);
}

void BM_Reference_BigintToChars(benchmark::State& state)
{
    int64_t source = -1234567890123456789LL;
    // The longest int64_t text is 20 characters, a minus sign and 19 digits, and this value has
    // that length. std::to_chars writes no terminator.
    char text[21];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(std::to_chars(text, text + sizeof(text), source));
        benchmark::ClobberMemory();
    }
}

// A timestamp's fields as they lie in the value: year, month, day, hour,
// minute, second, then the nanoseconds.
struct TimestampFields
{
    // Six two-byte fields fill 12 bytes, so the four-byte fraction follows without padding and the
    // struct is 16 bytes. Put copies it whole, so the order and widths of the fields must not
    // change.
    int16_t year;
    uint16_t month, day, hour, minute, second;
    uint32_t fraction;
};

void BM_TimestampToVarchar(benchmark::State& state)
{
    Pair pair(SQL_TYPE_TIMESTAMP, SQL_VARCHAR);
    // Six fractional digits hold 789012000 ns exactly as .789012, so no digit is dropped in the
    // text.
    pair.SourceType().SetPrecision(6);
    pair.Put(TimestampFields{2024, 5, 6, 12, 34, 56, 789012000});
    pair.Convert(state);
}

// Zero-padded digits of each field written with std::to_chars.
void BM_Reference_TimestampToChars(benchmark::State& state)
{
    TimestampFields source{2024, 5, 6, 12, 34, 56, 789012000};
    char text[32];
    // Fills the field from its last digit backwards, so short values get leading zeros: 5 in width
    // 2 becomes "05". Digits beyond the width would be lost.
    const auto put = [](char* out, unsigned value, int width) {
        for (int index = width - 1; index >= 0; --index)
        {
            out[index] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(source);
        // The fixed offsets lay out "2024-05-06 12:34:56.789012", 26 characters without a
        // terminator.
        put(text, static_cast<unsigned>(source.year), 4);
        text[4] = '-';
        put(text + 5, source.month, 2);
        text[7] = '-';
        put(text + 8, source.day, 2);
        text[10] = ' ';
        put(text + 11, source.hour, 2);
        text[13] = ':';
        put(text + 14, source.minute, 2);
        text[16] = ':';
        put(text + 17, source.second, 2);
        text[19] = '.';
        // Nanoseconds divided by 1000 leave the six digits of the microseconds, 789012, matching
        // the precision set in BM_TimestampToVarchar.
        put(text + 20, source.fraction / 1000, 6);
        benchmark::DoNotOptimize(text);
        benchmark::ClobberMemory();
    }
}

// Registers each conversion beside its reference. The registered names carry the prefix
// BM_SqlToSql_ and differ from the function names, so a benchmark filter has to use the names
// given here.
int RegisterWithReferences()
{
    FerrowBench::RegisterWithReference("BM_SqlToSql_DoubleToVarchar", &BM_DoubleToVarchar, "std::to_chars",
                                       &BM_Reference_DoubleToChars);
    FerrowBench::RegisterWithReference("BM_SqlToSql_BigintToVarchar", &BM_BigintToVarchar, "std::to_chars",
                                       &BM_Reference_BigintToChars);
    FerrowBench::RegisterWithReference("BM_SqlToSql_TimestampToVarchar", &BM_TimestampToVarchar,
                                       "digits written by hand", &BM_Reference_TimestampToChars);
    FerrowBench::RegisterWithReference("BM_SqlToSql_IntegerToBigint", &BM_IntegerToBigint, "plain cast",
                                       &BM_Reference_IntegerCast);
    FerrowBench::RegisterWithReference("BM_SqlToSql_DoubleToInteger", &BM_DoubleToInteger, "plain cast",
                                       &BM_Reference_DoubleCast);
    FerrowBench::RegisterWithReference("BM_SqlToSql_VarcharToInteger", &BM_VarcharToInteger, "std::from_chars",
                                       &BM_Reference_FromChars);
    FerrowBench::RegisterWithReference("BM_SqlToSql_Utf8ToUtf16_64KiB", &BM_Utf8ToUtf16, "stream converter alone",
                                       &BM_Reference_StreamConverter);
    return 0;
}

// Its initializer runs the registration during static initialization; the value itself carries no
// meaning.
const int registered = RegisterWithReferences();

} // namespace
