/*
 * Exercises SafeRegex, a wrapper over ICU regular expressions: whole matches, searches,
 * replacement, error reports, the time limit and use from several threads. Tests that expect a
 * failure run the call through Catch, which turns the exception into a Caught record. They then
 * compare its parameters, the ICU function that failed followed by the ICU status name. Find takes
 * its start position in the same variable it returns the match in, so tests set that variable
 * again before an unrelated search.
 */
#include "Support/SafeRegex.h"

#include "Support/Exceptions/SupportException.h"

#include <gtest/gtest.h>

#include <unicode/uregex.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using Tavro::Support::ErrorException;
using Tavro::Support::SafeRegex;
using Tavro::Support::SupportException;
using Tavro::Support::tavro_wstring;

namespace {

// The three ICU bits are 2, 4 and 8, which add up to the 14 in the name.
const unsigned int FLAGS_14 = UREGEX_CASE_INSENSITIVE | UREGEX_COMMENTS | UREGEX_MULTILINE;

// With thrown false the other fields hold their empty defaults, so tests assert thrown before they
// look at the rest.
struct Caught
{
    bool thrown = false;
    bool isSupportException = false;
    std::string key;
    std::vector<std::string> params;
};

// Exceptions of other types are not caught here: they leave Catch and fail the running test.
Caught Catch(const std::function<void()>& in_action)
{
    Caught caught;
    try
    {
        in_action();
    }
    catch (const ErrorException& e)
    {
        caught.thrown = true;
        // The pointer form of dynamic_cast gives null for another type, where the reference form
        // would throw.
        caught.isSupportException = nullptr != dynamic_cast<const SupportException*>(&e);
        caught.key = e.GetMessageKeyOrText().GetAsUTF8();
        for (const tavro_wstring& param : e.GetMessageParams())
        {
            caught.params.push_back(param.GetAsUTF8());
        }
    }
    return caught;
}

// A subject on which nested repetition backtracks exponentially: the run of
// a's can be split between the inner and outer loops in 2^(n-1) ways, and the
// final character makes every split fail.
std::string CatastrophicSubject()
{
    // With n = 40 there are 2^39 splits, about 550 billion, far more than any run could try.
    return std::string(40, 'a') + "!";
}

} // namespace

TEST(SafeRegexTest, WholeMatchAndSearch)
{
    const SafeRegex number("[+-]?[0-9]+(\\.[0-9]+)?", 0);
    struct Case
    {
        const char* subject;
        // The whole subject has to match here, while found asks for a match anywhere. "x = +7;"
        // fails the first and passes the second, with "+7" at position 4, length 2.
        bool matches;
        bool found;
        int32_t start;
        int32_t length;
    };
    const Case cases[] = {
        {"42", true, true, 0, 2},
        {"-3.25", true, true, 0, 5},
        {"x = +7;", false, true, 4, 2},
        {"abc", false, false, 0, 0},
        {"", false, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        const tavro_wstring subject(c.subject);
        EXPECT_EQ(c.matches, number.Matches(subject)) << c.subject;
        int32_t start = 0;
        // No match has length -1, so a Find that returned true without setting the length would
        // fail the comparison below.
        int32_t length = -1;
        EXPECT_EQ(c.found, number.Find(subject, start, length)) << c.subject;
        if (c.found)
        {
            EXPECT_EQ(c.start, start) << c.subject;
            EXPECT_EQ(c.length, length) << c.subject;
        }
    }
}

// The calls on "one, two;three" return (0,3), (5,3) and (9,5). After the last one start is 14, the
// length of the subject, and the search from there finds nothing.
TEST(SafeRegexTest, FindFromAStartPositionWalksTheMatches)
{
    const SafeRegex word("[a-z]+", 0);
    const tavro_wstring subject("one, two;three");
    std::vector<std::string> words;
    int32_t start = 0;
    int32_t length = 0;
    while (word.Find(subject, start, length))
    {
        words.push_back(subject.Substr(start, length).GetAsUTF8());
        // Moves start past the match just found. The loop ends because the pattern needs at least
        // one letter: an empty match would leave start in place for good.
        start += length;
    }
    EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), words);
}

TEST(SafeRegexTest, FlagsArePassedToICU)
{
    // 14: case-insensitive, blanks and # comments in the pattern, ^ and $ at
    // line ends.
    const SafeRegex relaxed("^ step \\s+ ([0-9]+) $  # a step line", FLAGS_14);
    int32_t start = 0;
    int32_t length = 0;
    ASSERT_TRUE(relaxed.Find(tavro_wstring("header\nSTEP 12\nfooter"), start, length));
    // "header" and its line break take positions 0 to 6, so the line starts at 7, and "STEP 12" is
    // 7 characters long.
    EXPECT_EQ(7, start);
    EXPECT_EQ(7, length);

    // Without the flags the blanks in the pattern are literal. Between "step" and the number it
    // wants one blank, then \s+, then one more, so " step   12 " with its three blanks matches and
    // "step 12" does not.
    const SafeRegex strict("^ step \\s+ ([0-9]+) $", 0);
    start = 0;
    EXPECT_FALSE(strict.Find(tavro_wstring("header\nSTEP 12\nfooter"), start, length));
    EXPECT_FALSE(strict.Matches(tavro_wstring("step 12")));
    EXPECT_TRUE(strict.Matches(tavro_wstring(" step   12 ")));
}

// A null string behaves as the empty one and raises no error.
TEST(SafeRegexTest, NullSubjectIsEmpty)
{
    const SafeRegex empty("^$", 0);
    EXPECT_TRUE(empty.Matches(tavro_wstring()));
    EXPECT_TRUE(empty.Matches(tavro_wstring("")));
    EXPECT_FALSE(empty.Matches(tavro_wstring("x")));
}

TEST(SafeRegexTest, InvalidPatternsRaiseICUErrorWithTheStatusName)
{
    struct Case
    {
        const char* pattern;
        const char* status;
    };
    const Case cases[] = {
        {"(abc", "U_REGEX_MISMATCHED_PAREN"},
        {"abc)", "U_REGEX_MISMATCHED_PAREN"},
        {"[abc", "U_REGEX_MISSING_CLOSE_BRACKET"},
        {"[z-a]", "U_REGEX_INVALID_RANGE"},
        {"a{2,1}", "U_REGEX_MAX_LT_MIN"},
        {"*a", "U_REGEX_RULE_SYNTAX"},
        {"\\p{NoSuchProperty}", "U_REGEX_PROPERTY_SYNTAX"},
    };
    for (const Case& c : cases)
    {
        // The pattern is compiled in the constructor, so a bad one fails there and not at the
        // first match.
        const Caught caught = Catch([&] { SafeRegex regex(c.pattern, 0); });
        ASSERT_TRUE(caught.thrown) << c.pattern;
        EXPECT_TRUE(caught.isSupportException) << c.pattern;
        EXPECT_EQ("ICUError", caught.key) << c.pattern;
        EXPECT_EQ((std::vector<std::string>{"uregex_openC", c.status}), caught.params) << c.pattern;
    }
}

TEST(SafeRegexTest, InvalidFlagIsRefused)
{
    const Caught caught = Catch([] { SafeRegex regex("a", 0x40000000u); });
    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ("ICUError", caught.key);
    // Guards the index below. The status name is left open: the test asks just that opening the
    // expression is what failed.
    ASSERT_EQ(2u, caught.params.size());
    EXPECT_EQ("uregex_openC", caught.params[0]);
}

TEST(SafeRegexTest, CatastrophicBacktrackingTimesOutInsteadOfHanging)
{
    const SafeRegex nested("(a+)+$", 0);
    EXPECT_EQ(SafeRegex::DEFAULT_TIME_LIMIT, nested.GetTimeLimit());
    const tavro_wstring subject(CatastrophicSubject());

    int32_t start = 0;
    int32_t length = 0;
    const Caught found = Catch([&] { nested.Find(subject, start, length); });
    ASSERT_TRUE(found.thrown);
    EXPECT_TRUE(found.isSupportException);
    EXPECT_EQ("ICUError", found.key);
    EXPECT_EQ((std::vector<std::string>{"uregex_find", "U_REGEX_TIME_OUT"}), found.params);

    const Caught matched = Catch([&] { nested.Matches(subject); });
    ASSERT_TRUE(matched.thrown);
    // The first parameter tells which call ran out of time, uregex_matches here and uregex_find
    // above.
    EXPECT_EQ((std::vector<std::string>{"uregex_matches", "U_REGEX_TIME_OUT"}), matched.params);

    // The expression stays usable for well-behaved subjects.
    EXPECT_TRUE(nested.Matches(tavro_wstring("aaaa")));
    // start goes in as the search position, so it is set back to 0. The match in "xaaa" then
    // begins after the x.
    start = 0;
    ASSERT_TRUE(nested.Find(tavro_wstring("xaaa"), start, length));
    EXPECT_EQ(1, start);
    EXPECT_EQ(3, length);
}

TEST(SafeRegexTest, TimeLimitIsCountedInEngineStepsNotWallClock)
{
    // A linear match over a long subject needs many steps; a tight limit
    // refuses it and the default allows it, on any machine.
    const tavro_wstring longRun(std::string(100000, 'a') + "b");
    // The limit of 10 is far too small for a subject of 100001 characters, though the match itself
    // needs no backtracking.
    const SafeRegex tight("a*b", 0, 10);
    EXPECT_EQ(10, tight.GetTimeLimit());
    const Caught caught = Catch([&] { tight.Matches(longRun); });
    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ((std::vector<std::string>{"uregex_matches", "U_REGEX_TIME_OUT"}), caught.params);

    const SafeRegex normal("a*b", 0);
    EXPECT_TRUE(normal.Matches(longRun));
}

TEST(SafeRegexTest, BacktrackStackExhaustionRaises)
{
    // Every repetition of a* keeps a backtrack point; ICU's bounded stack
    // runs out before the time limit on a subject this long.
    const tavro_wstring hugeRun(std::string(2000000, 'a') + "b");
    const SafeRegex regex("a*b", 0);
    const Caught caught = Catch([&] { regex.Matches(hugeRun); });
    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ("ICUError", caught.key);
    ASSERT_EQ(2u, caught.params.size());
    EXPECT_EQ("uregex_matches", caught.params[0]);
    // Either limit may be reached first, so both status names are accepted.
    EXPECT_TRUE("U_REGEX_STACK_OVERFLOW" == caught.params[1] || "U_REGEX_TIME_OUT" == caught.params[1])
        << caught.params[1];
}

TEST(SafeRegexTest, StartOutsideTheSubjectRaises)
{
    const SafeRegex any(".", 0);
    const tavro_wstring subject("abc");
    // The subject has length 3, so -1 lies just below the legal range and 4 just above it.
    for (int32_t badStart : {-1, 4, 100})
    {
        int32_t start = badStart;
        int32_t length = 0;
        const Caught caught = Catch([&] { any.Find(subject, start, length); });
        ASSERT_TRUE(caught.thrown) << badStart;
        EXPECT_EQ((std::vector<std::string>{"uregex_find", "U_INDEX_OUTOFBOUNDS_ERROR"}), caught.params);
    }
    // A start equal to the length is legal: the search has nothing left to match and answers false
    // without an error.
    int32_t start = 3;
    int32_t length = 0;
    EXPECT_FALSE(any.Find(subject, start, length));
}

TEST(SafeRegexTest, ConcurrentMatchesOnOneExpression)
{
    // One expression serves all threads without a lock around it, so Matches must keep the state
    // of each call apart.
    static const SafeRegex shared("^([a-z]+)-([0-9]+)$", 0);
    const int threadCount = 8;
    std::atomic<int> waiting(threadCount);
    std::atomic<int> failures(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        // t is copied because the loop changes it. The other locals can be captured by reference,
        // as the threads are joined before the function returns.
        threads.emplace_back([&, t] {
            // Start together, to overlap the matches as much as possible.
            --waiting;
            while (waiting.load() > 0)
            {
                std::this_thread::yield();
            }
            for (int i = 0; i < 300; ++i)
            {
                // At the same i, threads with even and odd t expect opposite answers, so a result
                // leaking from one thread to another would show up as a failure.
                const bool good = (i + t) % 2 == 0;
                const tavro_wstring subject(good ? "item-" + std::to_string(i) : "item " + std::to_string(i));
                if (shared.Matches(subject) != good)
                {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, failures.load());
}

TEST(SafeRegexDeathTest, NonPositiveTimeLimitIsAProgrammingError)
{
    // The assertion ends the process, so the statement runs in a child process and the text is
    // looked for in what it wrote to standard error.
    EXPECT_DEATH(SafeRegex("a", 0, 0), "Assertion Failed: in_timeLimit > 0");
}

TEST(SafeRegexReplaceTest, EveryMatchIsReplacedAndARunawayMatchIsStopped)
{
    const SafeRegex digits("([0-9])+", 0);
    // A repeated group keeps its last repetition: the run 123 leaves 3 in $1 and 45 leaves 5,
    // hence "a<3>b<5>".
    EXPECT_EQ("a<3>b<5>", digits.ReplaceAll(tavro_wstring("a123b45"), tavro_wstring("<$1>")).GetAsUTF8());
    EXPECT_EQ("no digits", digits.ReplaceAll(tavro_wstring("no digits"), tavro_wstring("x")).GetAsUTF8());
    EXPECT_EQ("", digits.ReplaceAll(tavro_wstring(""), tavro_wstring("x")).GetAsUTF8());
    // A null replacement acts as empty text and deletes the matches.
    EXPECT_EQ("ab", digits.ReplaceAll(tavro_wstring("a1b"), tavro_wstring()).GetAsUTF8());

    const SafeRegex runaway("(a+)+$", 0);
    const Caught caught =
        Catch([&] { runaway.ReplaceAll(tavro_wstring(CatastrophicSubject()), tavro_wstring("x")); });
    EXPECT_TRUE(caught.thrown);
    EXPECT_EQ((std::vector<std::string>{"uregex_replaceAll", "U_REGEX_TIME_OUT"}), caught.params);
}
