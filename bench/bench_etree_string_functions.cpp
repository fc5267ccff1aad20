// String-function nodes over values read from an in-memory leaf, each beside
// the plain work on the same bytes. Targets:
// - narrow SUBSTRING(x, 10, 50) over 10 million values of 100 bytes within
//   4 times a loop copying the same 50 bytes with memcpy;
// - wide UCASE over values of 100 code units within 2 times ICU's
//   u_strToUpper on the same text;
// - REPEAT of a 16-byte text to 1 MB, read in 4 KB pieces, within 3 times a
//   memcpy of the same megabyte: the cost follows the bytes fetched.
#include "bench_reference.h"

#include "ArrayColumnValue.h"
#include "scalar_string_testing.h"
#include "typed_data_singletons.h"

#include "SQLEngine/ETree/Value/ScalarFunctions/ETByteStringFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETStringFns.h"
#include "Support/Platform.h"

#include <unicode/locid.h>
#include <unicode/ustring.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;

constexpr size_t SUBSTRING_ROWS = 10 * 1000 * 1000;
constexpr size_t UCASE_ROWS = 100 * 1000;
// The rows cycle through this many distinct values, so that ten million
// rows do not hold a gigabyte.
constexpr size_t DISTINCT_VALUES = 4096;
constexpr size_t REPEAT_TOTAL = 1 << 20;
constexpr int64_t REPEAT_PIECE = 4096;

struct BenchEnvironment
{
    BenchEnvironment()
    {
        Tavro::Support::Platform::InitializePlatform();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale::getUS(), status);
    }
    ~BenchEnvironment() { Tavro::Support::Platform::UninitializePlatform(); }
};

void Environment()
{
    static const BenchEnvironment environment;
    static const FerrowTest::TypedDataSingletons singletons;
}

// Mixed-case letters, digits and blanks, one value differing from the next.
std::string Latin(size_t in_seed, size_t in_length)
{
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789";
    std::string text(in_length, ' ');
    for (size_t index = 0; index < in_length; ++index)
    {
        text[index] = LETTERS[(in_seed * 31 + index * 7) % (sizeof(LETTERS) - 1)];
    }
    return text;
}

const std::vector<std::string>& NarrowValues()
{
    static std::vector<std::string> values;
    if (values.empty())
    {
        for (size_t seed = 0; seed < DISTINCT_VALUES; ++seed)
        {
            values.push_back(Latin(seed, 100));
        }
    }
    return values;
}

// The same texts as UTF-16LE bytes.
const std::vector<std::string>& WideValues()
{
    static std::vector<std::string> values;
    if (values.empty())
    {
        for (const std::string& text : NarrowValues())
        {
            values.push_back(Encoded(text, Tavro::Support::ENC_UTF_16LE));
        }
    }
    return values;
}

// A node of class Fn over a column cycling through the values (in the form's
// text) and constant integer arguments, read row after row into one request
// of the form's text type.
template <class Fn>
void RunTextNode(benchmark::State& state, TextForm in_form, const std::vector<std::string>& in_values, size_t in_rows,
                 const std::vector<int>& in_integers)
{
    Environment();
    size_t distinct = 0;
    std::vector<Arg> args{Text("")};
    for (const int integer : in_integers)
    {
        args.push_back(Int(integer));
    }
    // The types of the arguments, over the leaves of the benchmark.
    CallArguments arguments(args, in_form);
    arguments.m_list.Attach(new ETValueList());
    arguments.m_list->AppendNode(Shared(new TextValue(in_values, distinct)));
    for (const int integer : in_integers)
    {
        arguments.m_list->AppendNode(Shared(new ConstantValue<int>(integer)));
    }
    AutoPtr<Fn> node = MakeFn<Fn>(arguments);
    AutoPtr<SqlTypeMetadata> type = TextType(in_form);
    ETDataRequest request(type.Get(), false);
    request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (size_t row = 0; row < in_rows; ++row)
        {
            distinct = row % DISTINCT_VALUES;
            request.GetSqlData()->SetNull(false);
            node->RetrieveData(request);
            sum += request.GetSqlData()->GetLength();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_rows));
}

void BM_NarrowSubstringNode(benchmark::State& state)
{
    RunTextNode<ETSubstring3Fn<std::string>>(state, TextForm::NARROW, NarrowValues(), SUBSTRING_ROWS, {10, 50});
}

void BM_PlainSubstringMemcpy(benchmark::State& state)
{
    const std::vector<std::string>& values = NarrowValues();
    char target[50];
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (size_t row = 0; row < SUBSTRING_ROWS; ++row)
        {
            std::memcpy(target, values[row % DISTINCT_VALUES].data() + 9, sizeof(target));
            benchmark::ClobberMemory();
            sum += static_cast<unsigned char>(target[0]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * SUBSTRING_ROWS));
}

void BM_WideUCaseNode(benchmark::State& state)
{
    RunTextNode<ETUCaseFn<Tavro::Support::tavro_wstring>>(state, TextForm::WIDE, WideValues(), UCASE_ROWS, {});
}

void BM_IcuStrToUpper(benchmark::State& state)
{
    Environment();
    const std::vector<std::string>& values = WideValues();
    std::vector<UChar> target(400);
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (size_t row = 0; row < UCASE_ROWS; ++row)
        {
            const std::string& value = values[row % DISTINCT_VALUES];
            UErrorCode status = U_ZERO_ERROR;
            sum += static_cast<uint64_t>(u_strToUpper(target.data(), static_cast<int32_t>(target.size()),
                                                      reinterpret_cast<const UChar*>(value.data()),
                                                      static_cast<int32_t>(value.size() / 2), nullptr, &status));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * UCASE_ROWS));
}

void BM_RepeatNodeInPieces(benchmark::State& state)
{
    Environment();
    const std::string text = "0123456789abcdef";
    CallArguments arguments({Text(text), Int(static_cast<int>(REPEAT_TOTAL / text.size()))}, TextForm::NARROW);
    AutoPtr<ETRepeatFn> node = MakeFn<ETRepeatFn>(arguments, uint64_t(REPEAT_TOTAL), Tavro::Support::ENC_UTF_8);
    AutoPtr<SqlTypeMetadata> type = TextType(TextForm::NARROW);
    ETDataRequest request(type.Get(), false);
    request.SetMaxSize(REPEAT_PIECE);
    for (auto _ : state)
    {
        uint64_t sum = 0;
        bool hasMore = true;
        for (int64_t offset = 0; hasMore; offset += REPEAT_PIECE)
        {
            request.SetOffset(offset);
            request.GetSqlData()->SetNull(false);
            hasMore = node->RetrieveData(request);
            sum += request.GetSqlData()->GetLength();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * REPEAT_TOTAL));
}

void BM_PlainMegabyteMemcpy(benchmark::State& state)
{
    const std::string text = "0123456789abcdef";
    std::string source;
    for (size_t copy = 0; copy < REPEAT_TOTAL / text.size(); ++copy)
    {
        source += text;
    }
    std::vector<char> target(REPEAT_TOTAL);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), REPEAT_TOTAL);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * REPEAT_TOTAL));
}

const auto g_substring = FerrowBench::RegisterWithReference("BM_NarrowSubstringNode", BM_NarrowSubstringNode, "memcpy",
                                                            BM_PlainSubstringMemcpy);
const auto g_ucase =
    FerrowBench::RegisterWithReference("BM_WideUCaseNode", BM_WideUCaseNode, "u_strToUpper", BM_IcuStrToUpper);
const auto g_repeat = FerrowBench::RegisterWithReference("BM_RepeatNodeInPieces", BM_RepeatNodeInPieces, "memcpy",
                                                         BM_PlainMegabyteMemcpy);

} // namespace
