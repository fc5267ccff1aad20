// Case-insensitive map lookups of short ASCII keys: every read of a
// connection-string or settings key does one. Target: under 150 ns per lookup.
#include "Support/tavro_wstring.h"

#include <benchmark/benchmark.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cwchar>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "bench_reference.h"

using Tavro::Support::tavro_wstring;

namespace
{

// These sixteen names are distinct even with case ignored, so each becomes its own entry in a map
// that folds case. Two names equal but for case would share one entry and make the tree smaller
// than the list suggests. They are plain ASCII, which keeps the lookups on the short path.
const wchar_t* const KEYS[] = {
    L"DRIVER", L"Host", L"Port", L"Schema", L"AuthMech", L"UID", L"PWD", L"SSL",
    L"ThriftTransport", L"HTTPPath", L"UseNativeQuery", L"RowsFetchedPerBlock",
    L"DefaultStringColumnLength", L"TrustedCerts", L"AllowSelfSignedServerCert", L"KrbRealm",
};

// The lower-casing is done once, before the timed loop, so a benchmark measures the find alone.
std::vector<tavro_wstring> LookupKeys()
{
    // Different case from the stored keys, as applications write them.
    std::vector<tavro_wstring> keys;
    for (const wchar_t* key : KEYS)
    {
        tavro_wstring text(key);
        // The locale is fixed, so the lower-case text does not depend on the machine's settings.
        keys.push_back(text.ToLower(tavro_wstring::LOCALE_US));
    }
    return keys;
}

void LookupCaseInsensitive(benchmark::State& state, tavro_wstring::CaseInsensitiveBehaviour behaviour)
{
    // The behaviour is a run-time value held in the comparator object, so the map must be given a
    // built comparator; a default-made one could not carry the caller's choice.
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
        // Walks the keys in turn, index 15 going back to 0, so the result is a mean over near and
        // deep tree nodes.
        i = (i + 1) % keys.size();
    }
    // One lookup per iteration, so the items rate reads as lookups per second.
    state.SetItemsProcessed(state.iterations());
}

// The same map keyed by std::wstring and ordered by the C library's wcscasecmp.
struct WcscasecmpLess
{
    bool operator()(const std::wstring& in_left, const std::wstring& in_right) const
    {
        // Strictly less, as std::map requires: keys equal but for case give false both ways and
        // count as one key.
        return wcscasecmp(in_left.c_str(), in_right.c_str()) < 0;
    }
};

void LookupWithWcscasecmp(benchmark::State& state)
{
    std::map<std::wstring, int, WcscasecmpLess> settings;
    int value = 0;
    std::vector<std::wstring> keys;
    for (const wchar_t* key : KEYS)
    {
        settings[key] = ++value;
        std::wstring lower(key);
        for (wchar_t& c : lower)
        {
            // Lowered character by character by the C library, so this reference needs nothing
            // from tavro_wstring.
            c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        }
        keys.push_back(lower);
    }
    size_t i = 0;
    for (auto _ : state)
    {
        auto it = settings.find(keys[i]);
        benchmark::DoNotOptimize(it);
        i = (i + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void CompareAsciiShortcut(benchmark::State& state)
{
    // The two texts differ only in case, so no early mismatch ends the comparison: all 15
    // characters are looked at.
    const tavro_wstring left(L"ThriftTransport");
    const tavro_wstring right(L"thrifttransport");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(left.Compare(right, false));
    }
}

void CompareAsciiThroughIcu(benchmark::State& state)
{
    // What the shortcut saves: ICU's folding comparison of the same keys.
    const icu::UnicodeString left(u"ThriftTransport");
    // ICU strings hold UTF-16, hence the u literals; both are built outside the loop so that
    // conversion is not timed.
    const icu::UnicodeString right(u"thrifttransport");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(left.caseCompare(right, U_FOLD_CASE_DEFAULT));
    }
}

void CompareNonAscii(benchmark::State& state)
{
    // The ICU path, for comparison with the ASCII shortcut above.
    const tavro_wstring left(L"Stra\u00DFenname");
    // Full case folding turns the sharp s into "ss", so 11 characters on the left equal 12 on the
    // right. A comparison by length or by single characters could not find that.
    const tavro_wstring right(L"STRASSENNAME");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(left.Compare(right, false));
    }
}

void CompareNonAsciiThroughIcu(benchmark::State& state)
{
    const icu::UnicodeString left(u"Stra\u00DFenname");
    const icu::UnicodeString right(u"STRASSENNAME");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(left.caseCompare(right, U_FOLD_CASE_DEFAULT));
    }
}

int RegisterWithReferences()
{
    // The lambda fixes the second argument, as a registered benchmark takes only the state.
    FerrowBench::RegisterWithReference(
        "LookupCaseInsensitive",
        [](benchmark::State& s) { LookupCaseInsensitive(s, tavro_wstring::CI_BEHAVIOUR_DEFAULT); },
        "std::map of std::wstring by wcscasecmp", &LookupWithWcscasecmp);
    FerrowBench::RegisterWithReference(
        "LookupCaseInsensitiveTurkishI",
        [](benchmark::State& s) { LookupCaseInsensitive(s, tavro_wstring::CI_BEHAVIOUR_TURKISH_I); },
        "std::map of std::wstring by wcscasecmp", &LookupWithWcscasecmp);
    FerrowBench::RegisterWithReference("CompareAscii", &CompareAsciiShortcut, "ICU UnicodeString::caseCompare",
                                       &CompareAsciiThroughIcu);
    FerrowBench::RegisterWithReference("CompareNonAscii", &CompareNonAscii, "ICU UnicodeString::caseCompare",
                                       &CompareNonAsciiThroughIcu);
    // The value has no meaning; it lets the call stand as an initializer below.
    return 0;
}

// Initializing this constant runs the registration during static initialization, before the
// benchmarks are started.
const int registered = RegisterWithReferences();

} // namespace
