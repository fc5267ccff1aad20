// Case-insensitive map lookups of short ASCII keys: every read of a
// connection-string or settings key does one. Target: under 150 ns per lookup.
#include "Support/tavro_wstring.h"

#include <benchmark/benchmark.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <map>
#include <vector>

using Tavro::Support::tavro_wstring;

namespace
{

const wchar_t* const KEYS[] = {
    L"DRIVER", L"Host", L"Port", L"Schema", L"AuthMech", L"UID", L"PWD", L"SSL",
    L"ThriftTransport", L"HTTPPath", L"UseNativeQuery", L"RowsFetchedPerBlock",
    L"DefaultStringColumnLength", L"TrustedCerts", L"AllowSelfSignedServerCert", L"KrbRealm",
};

std::vector<tavro_wstring> LookupKeys()
{
    // Different case from the stored keys, as applications write them.
    std::vector<tavro_wstring> keys;
    for (const wchar_t* key : KEYS)
    {
        tavro_wstring text(key);
        keys.push_back(text.ToLower(tavro_wstring::LOCALE_US));
    }
    return keys;
}

void LookupCaseInsensitive(benchmark::State& state)
{
    const auto behaviour = static_cast<tavro_wstring::CaseInsensitiveBehaviour>(state.range(0));
    std::map<tavro_wstring, int, tavro_wstring::CaseInsensitiveComparator> settings{
        tavro_wstring::CaseInsensitiveComparator(behaviour)};
    int value = 0;
    for (const wchar_t* key : KEYS)
    {
        settings[key] = ++value;
    }
    const std::vector<tavro_wstring> keys = LookupKeys();
    size_t i = 0;
    for (auto _ : state)
    {
        auto it = settings.find(keys[i]);
        benchmark::DoNotOptimize(it);
        i = (i + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LookupCaseInsensitive)->Arg(tavro_wstring::CI_BEHAVIOUR_DEFAULT)->Arg(tavro_wstring::CI_BEHAVIOUR_TURKISH_I);

void CompareAsciiShortcut(benchmark::State& state)
{
    const tavro_wstring left(L"ThriftTransport");
    const tavro_wstring right(L"thrifttransport");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(left.Compare(right, false));
    }
}
BENCHMARK(CompareAsciiShortcut);

void CompareAsciiThroughIcu(benchmark::State& state)
{
    // What the shortcut saves: ICU's folding comparison of the same keys.
    const icu::UnicodeString left(u"ThriftTransport");
    const icu::UnicodeString right(u"thrifttransport");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(left.caseCompare(right, U_FOLD_CASE_DEFAULT));
    }
}
BENCHMARK(CompareAsciiThroughIcu);

void CompareNonAscii(benchmark::State& state)
{
    // The ICU path, for comparison with the ASCII shortcut above.
    const tavro_wstring left(L"Stra\u00DFenname");
    const tavro_wstring right(L"STRASSENNAME");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(left.Compare(right, false));
    }
}
BENCHMARK(CompareNonAscii);

} // namespace
