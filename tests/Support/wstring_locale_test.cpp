// tavro_wstring under a chosen process locale: names compare the same under
// every one. ICU reads its default locale and converter from the environment
// once, so each case runs in a process of its own (see wstring.cmake for the
// environments).
#include "Support/tavro_wstring.h"

#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

using namespace Tavro::Support;
using S = tavro_wstring;

namespace
{

int IcuDefaultCompare(const char* in_left, const char* in_right)
{
    const int result = icu::UnicodeString::fromUTF8(in_left).caseCompare(icu::UnicodeString::fromUTF8(in_right),
                                                                          U_FOLD_CASE_DEFAULT);
    return (result > 0) - (result < 0);
}

} // namespace

// LC_ALL=tr_TR.* or az_AZ.*: names compare as under any other locale.
TEST(TurkicLocale, DefaultRuleFoldsIToIAsEverywhere)
{
    EXPECT_EQ(0, S(L"ID").Compare(S(L"id"), S::CI_BEHAVIOUR_DEFAULT));
    EXPECT_TRUE(S(L"ID").IsEqual(S(L"id"), false));
    EXPECT_FALSE(S(L"ID").IsEqual(S(L"\u0131d"), false)) << "I does not fold to dotless i";
    EXPECT_FALSE(S(L"\u0130D").IsEqual(S(L"id"), false)) << "dotted I folds to i and a dot";

    // The explicit Turkish rule is unaffected by the locale.
    EXPECT_EQ(0, S(L"ID").Compare(S(L"id"), S::CI_BEHAVIOUR_TURKISH_I));
    EXPECT_EQ(0, S(L"\u0130D").Compare(S(L"id"), S::CI_BEHAVIOUR_TURKISH_I));
    EXPECT_NE(0, S(L"\u0131D").Compare(S(L"id"), S::CI_BEHAVIOUR_TURKISH_I));

    // A default map keeps one "UID" here too.
    std::map<S, int, S::CaseInsensitiveComparator> plain;
    plain[L"UID"] = 1;
    plain[L"uid"] = 2;
    EXPECT_EQ(1u, plain.size());
}

TEST(TurkicLocale, AsciiShortcutAgreesWithIcuDefaultFolding)
{
    const char* words[] = {"", "i", "I", "id", "ID", "Id", "h", "H", "j", "J", "Z", "_", "ii", "IZ", "iz", "uid", "UID"};
    for (const char* l : words)
    {
        for (const char* r : words)
        {
            EXPECT_EQ(IcuDefaultCompare(l, r), S(l).Compare(S(r), false)) << l << " vs " << r;
        }
    }
}

// Run alone, so that these calls are the first comparisons of the process.
TEST(TurkicLocale, ConcurrentFirstUseAgrees)
{
    constexpr int THREADS = 8;
    std::atomic<int> ready{0};
    std::vector<int> results(THREADS, 99);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < THREADS)
            {
                std::this_thread::yield();
            }
            results[t] = S(L"ID").Compare(S(L"id"), false);
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int result : results)
    {
        EXPECT_EQ(0, result) << "'I' folds to 'i' under this locale too";
    }
}

// LC_ALL=en_US.UTF-8
TEST(OtherLocale, DefaultRuleFoldsIToI)
{
    EXPECT_EQ(0, S(L"ID").Compare(S(L"id"), S::CI_BEHAVIOUR_DEFAULT));
    EXPECT_NE(0, S(L"\u0131D").Compare(S(L"id"), S::CI_BEHAVIOUR_DEFAULT));
    std::map<S, int, S::CaseInsensitiveComparator> plain;
    plain[L"UID"] = 1;
    plain[L"uid"] = 2;
    EXPECT_EQ(1u, plain.size());
}

