// tavro_wstring: null and empty, comparison, search, editing, tokens, joins,
// repeats, regular expressions and conversions.
#include "Support/Exceptions/ErrorException.h"
#include "Support/ICU/ICUUtils.h"
#include "Support/KeyName.h"
#include "Support/Platform.h"
#include "Support/tavro_wstring.h"

#include "ExceptionTesting.h"

#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <sys/resource.h>

#include <climits>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::Support;
using S = tavro_wstring;

namespace
{

// Tests compare against these two with ==, which tells null from empty, so an expected EMPTY also
// proves that a result isn't null.
const S NUL;          // the null string
// A count of zero makes a string without characters that is still not null; the space itself
// doesn't appear in it.
const S EMPTY(' ', 0); // the empty string

using FerrowTest::RaisedKey;

std::string U8(const S& in_text)
{
    return in_text.GetAsUTF8();
}

} // namespace

// Null and empty -------------------------------------------------------------

TEST(WStringNull, NullAndEmptyShareLengthButNotIdentity)
{
    // Length, byte count, IsEmpty and both conversions agree for the two strings. Code that must
    // tell them apart has to ask IsNull, or compare with ==.
    for (const S* s : {&NUL, &EMPTY})
    {
        EXPECT_EQ(0, s->GetLength());
        EXPECT_EQ(0, s->GetLengthInBytes());
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_EQ("", s->GetAsAnsiString(ENC_UTF_8));
        EXPECT_EQ(std::wstring(), s->GetAsPlatformWString());
    }
    EXPECT_TRUE(NUL.IsNull());
    EXPECT_FALSE(EMPTY.IsNull());
    EXPECT_EQ(nullptr, NUL.GetConstBuffer());
    EXPECT_FALSE(EMPTY_WSTR.IsNull());
    EXPECT_TRUE(EMPTY_WSTR.IsEmpty());
}

// The pointer decides, not the length: a null pointer with length 4 is still null, while a real
// source with no characters gives the empty string. The casts choose the constructor, as a bare
// nullptr would fit several.
TEST(WStringNull, NullSourcesGiveNullStrings)
{
    EXPECT_TRUE(S(static_cast<const char*>(nullptr)).IsNull());
    EXPECT_TRUE(S(static_cast<const char*>(nullptr), 4).IsNull());
    EXPECT_TRUE(S(static_cast<const wchar_t*>(nullptr)).IsNull());
    EXPECT_TRUE(S(static_cast<const wchar_t*>(nullptr), 3).IsNull());
    EXPECT_TRUE(S(static_cast<const unsigned char*>(nullptr), 3, ENC_LATIN1).IsNull());
    EXPECT_TRUE(S(NUL).IsNull());
    EXPECT_FALSE(S(std::string()).IsNull());
    EXPECT_FALSE(S(std::wstring()).IsNull());
    EXPECT_FALSE(S("").IsNull());
    EXPECT_FALSE(S(L"", 0).IsNull());

    S target(L"text");
    // Assigning a null pointer makes a string that held text null, and so does Clear; neither
    // leaves it empty.
    target = static_cast<const char*>(nullptr);
    EXPECT_TRUE(target.IsNull());
    target = L"x";
    target.Clear();
    EXPECT_TRUE(target.IsNull());
}

// Each row: left, right, ==, <, Compare (case-sensitive and not), IsEqual.
TEST(WStringNull, ComparisonMatrix)
{
    // The rows fix one order: null before empty, and empty before any text. 'A' (0x41) sorts
    // before 'a' (0x61) when case counts, hence -1, and equals it when case is ignored, hence 0.
    const S a(L"a");
    const S upperA(L"A");
    const S b(L"b");
    const struct
    {
        const S* left;
        const S* right;
        bool equal;
        bool less;
        int compare;
        int compareCaseInsensitive;
    } rows[] = {
        {&NUL, &NUL, true, false, 0, 0},
        {&NUL, &EMPTY, false, true, -1, -1},
        {&EMPTY, &NUL, false, false, 1, 1},
        {&EMPTY, &EMPTY, true, false, 0, 0},
        {&NUL, &a, false, true, -1, -1},
        {&a, &NUL, false, false, 1, 1},
        {&EMPTY, &a, false, true, -1, -1},
        {&a, &b, false, true, -1, -1},
        {&b, &a, false, false, 1, 1},
        {&upperA, &a, false, true, -1, 0},
        {&a, &upperA, false, false, 1, 0},
    };
    for (const auto& r : rows)
    {
        // Null and empty both print as nothing, so the label marks the null side.
        const std::string label = "'" + U8(*r.left) + (r.left->IsNull() ? "'(null)" : "'") + " vs '" +
                                  U8(*r.right) + (r.right->IsNull() ? "'(null)" : "'");
        EXPECT_EQ(r.equal, *r.left == *r.right) << label;
        EXPECT_EQ(!r.equal, *r.left != *r.right) << label;
        EXPECT_EQ(r.less, *r.left < *r.right) << label;
        EXPECT_EQ(r.compare, r.left->Compare(*r.right)) << label;
        // The flag says whether case counts: true must answer as the plain Compare does, and false
        // as the folding rules do.
        EXPECT_EQ(r.compare, r.left->Compare(*r.right, true)) << label;
        EXPECT_EQ(r.compareCaseInsensitive, r.left->Compare(*r.right, false)) << label;
        EXPECT_EQ(r.compareCaseInsensitive, r.left->Compare(*r.right, S::CI_BEHAVIOUR_TURKISH_I)) << label;
        EXPECT_EQ(r.equal, r.left->IsEqual(*r.right)) << label;
        // IsEqual and Compare have to agree under every rule tried here, or a lookup by equality
        // and one by order would find different keys.
        EXPECT_EQ(0 == r.compareCaseInsensitive, r.left->IsEqual(*r.right, false)) << label;
        EXPECT_EQ(0 == r.compareCaseInsensitive, r.left->IsEqual(*r.right, S::CI_BEHAVIOUR_DEFAULT)) << label;
    }
}

// Empty is a prefix of every non-null string, but Find doesn't report it: an empty needle gives
// -1, not 0. A null prefix matches nothing, and a null string has no prefix, not even the empty
// one.
TEST(WStringNull, StartsWithAndFindWithNullAndEmpty)
{
    const S text(L"abc");
    EXPECT_FALSE(text.StartsWith(NUL));
    EXPECT_FALSE(NUL.StartsWith(EMPTY));
    EXPECT_TRUE(text.StartsWith(EMPTY));
    EXPECT_TRUE(EMPTY.StartsWith(EMPTY));
    EXPECT_TRUE(text.StartsWith(L"ab"));
    EXPECT_FALSE(text.StartsWith(L"abcd"));
    EXPECT_FALSE(text.StartsWith(L"AB"));

    EXPECT_EQ(-1, text.Find(EMPTY));
    EXPECT_EQ(-1, text.Find(NUL));
    EXPECT_EQ(-1, NUL.Find(L"a"));
    EXPECT_EQ(-1, EMPTY.Find(L"a"));
    EXPECT_EQ(-1, text.FindLast(EMPTY));
}

// The result is exactly -1, 0 or 1, not a difference of units or lengths, so callers may compare
// it with those values. A string that is a prefix of the other sorts first.
TEST(WStringCompare, ThreeWayResultsAreUnitAndCodeUnitOrdered)
{
    EXPECT_EQ(-1, S(L"a").Compare(S(L"zzzz")));
    EXPECT_EQ(1, S(L"zzzz").Compare(S(L"a")));
    EXPECT_EQ(-1, S(L"ab").Compare(S(L"abc")));
    // Code-unit order: a supplementary character (surrogates D8xx) sorts
    // below U+FFFD.
    EXPECT_EQ(-1, S(L"\U0001F600").Compare(S(L"\uFFFD")));
    // 'Z' (0x5A) lies below 'a' (0x61), so "Zebra" comes first when case counts; folded to 'z' it
    // comes last.
    EXPECT_EQ(1, S(L"Zebra").Compare(S(L"apple"), false));
    EXPECT_EQ(-1, S(L"Zebra").Compare(S(L"apple"), true));
}

// The numbers are a start and a length within this string only; the other string always takes part
// whole. Clamping a start of -3 to 0 doesn't shorten the length, so 5 units are still compared. A
// start past the end gives an empty range, equal to EMPTY.
TEST(WStringCompare, CompareARangeWithTheWholeOther)
{
    const S text(L"hello world");
    EXPECT_EQ(0, text.Compare(S(L"world"), 6, 5));
    EXPECT_EQ(0, text.Compare(S(L"world"), 6, 100)); // length clamped
    EXPECT_EQ(0, text.Compare(S(L"hello"), -3, 5));  // start clamped
    EXPECT_EQ(0, text.Compare(EMPTY, 50, 2));
    // The range "world" is a proper prefix of "worlds", so it sorts first.
    EXPECT_EQ(-1, text.Compare(S(L"worlds"), 6, 5));
    EXPECT_EQ(1, text.Compare(S(L"hell"), 0, 5));
    EXPECT_EQ(-1, NUL.Compare(S(L"x"), 0, 1));
}

TEST(WStringCompare, CaseInsensitiveFoldsFullyAndMatchesIcuOnMixedText)
{
    // Full case folding: sharp s equals "SS"; non-ASCII letters fold.
    EXPECT_EQ(0, S(L"STRASSE").Compare(S(L"stra\u00DFe"), false));
    // In the line above, the 7 units of "STRASSE" equal the 6 of the other side, so unequal
    // lengths alone can't be taken as unequal text.
    EXPECT_EQ(0, S(L"\u00C9t\u00E9").Compare(S(L"\u00E9T\u00C9"), false));
    // The Kelvin sign folds to an ASCII 'k': mixed text must not take the ASCII shortcut.
    EXPECT_EQ(0, S(L"\u212Aey").Compare(S(L"KEY"), false));
    EXPECT_EQ(0, S(L"KEY").Compare(S(L"\u212Aey"), S::CI_BEHAVIOUR_TURKISH_I));

    // The ASCII shortcut answers exactly as ICU does, including the sign for
    // characters between the cases ('_' lies between 'Z' and 'a').
    const char* words[] = {"", "a", "A", "_", "Z", "z", "ab", "aB_", "[", "`", "{", "Driver", "DRIVER", "drive", "UID", "Uid1"};
    // Runs each word against each, itself included, so both signs and equality are covered. The
    // fold has to go to lower case: '_' (0x5F) is below 'z' (0x7A) but above 'Z' (0x5A), and
    // folding to upper case would turn the sign round.
    for (const char* l : words)
    {
        for (const char* r : words)
        {
            const icu::UnicodeString left = icu::UnicodeString::fromUTF8(l);
            const icu::UnicodeString right = icu::UnicodeString::fromUTF8(r);
            const int icu = left.caseCompare(right, U_FOLD_CASE_DEFAULT);
            // ICU promises only the sign of its result, so it is reduced to -1, 0 or 1 before
            // comparing.
            const int expected = (icu > 0) - (icu < 0);
            EXPECT_EQ(expected, S(l).Compare(S(r), false)) << l << " vs " << r;
            EXPECT_EQ(expected, S(l).Compare(S(r), S::CI_BEHAVIOUR_TURKISH_I)) << l << " vs " << r;
        }
    }
}

TEST(WStringCompareDeathTest, UnknownRulesAreProgrammingErrors)
{
    // In this style the child runs the test binary afresh up to the death statement instead of
    // going on from a fork, which matters once other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const S a(L"a");
    EXPECT_DEATH(a.Compare(a, static_cast<S::CaseInsensitiveBehaviour>(7)), "Invalid enum value 7");
    S b(L"b");
    EXPECT_DEATH(b.ToUpper(static_cast<S::Locale>(2)), "Invalid enum value 2");
}

// Under this rule 'I', 'i' and U+0130 are one letter, while dotless U+0131 stays apart from all
// three.
TEST(WStringCompare, TurkishRuleEqualsAllIsUnderAnyLocale)
{
    const S id(L"id");
    EXPECT_TRUE(S(L"ID").IsEqual(id, S::CI_BEHAVIOUR_TURKISH_I));
    EXPECT_TRUE(S(L"\u0130D").IsEqual(id, S::CI_BEHAVIOUR_TURKISH_I));
    EXPECT_TRUE(S(L"\u0130d").IsEqual(S(L"ID"), S::CI_BEHAVIOUR_TURKISH_I));
    EXPECT_FALSE(S(L"\u0131d").IsEqual(id, S::CI_BEHAVIOUR_TURKISH_I));
    EXPECT_FALSE(S(L"\u0131D").IsEqual(S(L"ID"), S::CI_BEHAVIOUR_TURKISH_I));
    // The combining dot may be the only unit past an ASCII common part: it
    // still merges with the 'i' before it.
    EXPECT_TRUE(S(L"I").IsEqual(S(L"i\u0307"), S::CI_BEHAVIOUR_TURKISH_I));
    // The dot merges with the 'i', leaving "i" against "id": a prefix, so -1. Compared unit by
    // unit, U+0307 against 'd' would give 1.
    EXPECT_EQ(-1, S(L"i\u0307").Compare(S(L"id"), S::CI_BEHAVIOUR_TURKISH_I));
    EXPECT_EQ(0, S(L"xi").Compare(S(L"XI\u0307"), S::CI_BEHAVIOUR_TURKISH_I));
}

// operator[] finds the key already there under the other spelling and overwrites its value, so
// "driver" reads 2 and the map holds two keys.
TEST(WStringCompare, ComparatorMapHoldsOneKeyRegardlessOfCase)
{
    std::map<S, int, S::CaseInsensitiveComparator> settings;
    settings[L"Driver"] = 1;
    settings[L"DRIVER"] = 2;
    settings[L"uid"] = 3;
    EXPECT_EQ(2u, settings.size());
    EXPECT_EQ(2, settings.at(L"driver"));
    EXPECT_EQ(3, settings.at(L"UID"));
    EXPECT_EQ(settings.end(), settings.find(L"pwd"));

    // The comparator carries its rule, so it has to be passed when the map is made; a default one
    // would keep U+0130 and 'I' apart. Here both land on one key, and the later value 4 replaces
    // 3.
    std::map<S, int, S::CaseInsensitiveComparator> turkish{S::CaseInsensitiveComparator(S::CI_BEHAVIOUR_TURKISH_I)};
    turkish[L"PWD"] = 1;
    turkish[L"pwd"] = 2;
    turkish[L"\u0130d"] = 3;
    turkish[L"ID"] = 4;
    EXPECT_EQ(2u, turkish.size());
    EXPECT_EQ(4, turkish.at(L"id"));
}

// Search ---------------------------------------------------------------------

TEST(WStringSearch, FindAndFindLastClampTheirStarts)
{
    // A negative start counts as 0. A start at the length (3) or beyond it finds nothing and is no
    // error.
    const S text(L"aXa");
    const S a(L"a");
    EXPECT_EQ(0, text.Find(a));
    EXPECT_EQ(2, text.Find(a, 1));
    EXPECT_EQ(0, text.Find(a, -5));
    EXPECT_EQ(-1, text.Find(a, 3));
    EXPECT_EQ(-1, text.Find(a, 99));
    EXPECT_EQ(-1, text.Find(S(L"aa")));

    // The start given to FindLast is a lower bound, not a point to search back from: from 1 the
    // last 'a' is still at 2. The match must begin at or after it, so "aX" at 0 isn't found from
    // 1.
    EXPECT_EQ(2, text.FindLast(a, 0));
    EXPECT_EQ(2, text.FindLast(a, 1));
    EXPECT_EQ(-1, text.FindLast(a, 3));
    EXPECT_EQ(2, text.FindLast(a, -1));
    EXPECT_EQ(0, text.FindLast(S(L"aX"), 0));
    EXPECT_EQ(-1, text.FindLast(S(L"aX"), 1));
}

TEST(WStringSearch, FindFirstNotOf)
{
    // The blanks fill 0 to 2, the letters 3 to 5, and a last blank is at 6. With an empty set
    // nothing is excluded, so the start itself comes back if it lies inside the text. A null set
    // gives -1 instead.
    const S text(L"  \tabc ");
    const S blanks(L" \t");
    EXPECT_EQ(3, text.FindFirstNotOf(blanks));
    EXPECT_EQ(4, text.FindFirstNotOf(blanks, 4));
    EXPECT_EQ(-1, text.FindFirstNotOf(blanks, 6));
    EXPECT_EQ(-1, S(L"   ").FindFirstNotOf(blanks));
    EXPECT_EQ(2, text.FindFirstNotOf(EMPTY, 2));
    EXPECT_EQ(-1, text.FindFirstNotOf(EMPTY, 7));
    EXPECT_EQ(-1, text.FindFirstNotOf(NUL));
    EXPECT_EQ(-1, NUL.FindFirstNotOf(blanks));
}

TEST(WStringSearch, ShrinkToNullChar)
{
    // The count of 7 keeps the inner zeros at 2 and 5. Searching from 3 skips the first one and
    // cuts at 5; the second call starts at 0 and cuts at 2. Without a zero the text stays whole.
    S text(L"ab\0cd\0e", 7);
    ASSERT_EQ(7, text.GetLength());
    text.ShrinkToNullChar(3);
    EXPECT_EQ(5, text.GetLength());
    text.ShrinkToNullChar();
    EXPECT_EQ(S(L"ab"), text);
    S none(L"abc");
    none.ShrinkToNullChar();
    EXPECT_EQ(S(L"abc"), none);
}

// Editing --------------------------------------------------------------------

TEST(WStringEdit, TrimsDifferInWhatTheyRemove)
{
    // Trim also removes line ends and the ideographic space U+3000, but leaves the blank between
    // the letters.
    S both(L"\n \t x y \u3000\n");
    both.Trim();
    EXPECT_EQ(S(L"x y"), both);

    // The newline stands first and isn't in LTrim's set, so the blanks behind it stay too.
    S left(L"\n \tx ");
    left.LTrim();
    EXPECT_EQ(S(L"\n \tx "), left) << "LTrim removes only spaces and tabs";
    S left2(L" \t x \t");
    EXPECT_EQ(S(L"x \t"), left2.LTrim());
    S right(L" \t x \t ");
    EXPECT_EQ(S(L" \t x"), right.RTrim());
    S allBlank(L" \t ");
    // Text that is blank throughout becomes empty, not null, while a null string stays null
    // through all three trims.
    EXPECT_EQ(EMPTY, allBlank.RTrim());
    S nul;
    EXPECT_TRUE(nul.Trim().LTrim().RTrim().IsNull());
}

TEST(WStringEdit, ReplaceIsLeftToRightWithoutOverlap)
{
    // The search goes on after each replaced stretch: four letters hold two separate pairs, so the
    // result has two letters, not three.
    S text(L"aaaa");
    text.Replace(L"aa", L"b");
    EXPECT_EQ(S(L"bb"), text);
    S text2(L"a.b.c");
    text2.Replace(L".", L"::");
    EXPECT_EQ(S(L"a::b::c"), text2);
    S text3(L"abc");
    // Null on either side makes Replace do nothing. Deleting a substring therefore needs an empty
    // replacement, as below.
    text3.Replace(NUL, L"x").Replace(L"b", NUL);
    EXPECT_EQ(S(L"abc"), text3);
    S text4(L"abc");
    text4.Replace(L"b", EMPTY);
    EXPECT_EQ(S(L"ac"), text4);
}

TEST(WStringEdit, CaseMappingMayChangeTheLength)
{
    S sharp(L"stra\u00DFe");
    // One sharp s becomes "SS", so 6 units grow to 7. Don't rely on an index or length taken
    // before the call.
    EXPECT_EQ(S(L"STRASSE"), sharp.ToUpper(S::LOCALE_US));
    S mixed(L"MiXeD");
    EXPECT_EQ(S(L"mixed"), mixed.ToLower(S::LOCALE_US));
    S nul;
    EXPECT_TRUE(nul.ToUpper().IsNull());
}

TEST(WStringEdit, RegexReplace)
{
    S text(L"a1b22c333");
    text.RegexReplace(L"[0-9]+", L"#");
    EXPECT_EQ(S(L"a#b#c#"), text);

    S first(L"a1b22c333");
    first.RegexReplace(L"[0-9]+", L"#", TAVRO_REGEX_REPLACE_FIRST_ONLY);
    EXPECT_EQ(S(L"a#b22c333"), first);

    S groups(L"key=value");
    // $1 and $2 in the replacement stand for the captured groups; they are not literal text.
    groups.RegexReplace(L"(\\w+)=(\\w+)", L"$2=$1");
    EXPECT_EQ(S(L"value=key"), groups);

    S folded(L"ABC abc");
    folded.RegexReplace(L"abc", L"x", TAVRO_REGEX_CASE_INSENSITIVE | 0x100000);
    EXPECT_EQ(S(L"x x"), folded) << "flags outside the valid set are ignored";

    // The pattern is refused before the text is touched. A try block is used rather than RaisedKey
    // because the message parameter, which carries the pattern, is checked as well.
    S unchanged(L"keep me");
    try
    {
        unchanged.RegexReplace(L"(unclosed", L"x");
        ADD_FAILURE() << "an invalid pattern must raise";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("ICURegexError", e.GetMessageKeyOrText().GetAsUTF8());
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ(S(L"(unclosed"), e.GetMessageParams()[0]);
    }
    EXPECT_EQ(S(L"keep me"), unchanged);
}

TEST(WStringEdit, RegexMatch)
{
    const S text(L"abc 123 def 45");
    // start goes both ways: it says where to search from and receives the position of the match.
    // To go on to the next match, add length to it: 4 + 3 = 7 leads to the one at 12.
    int32_t start = 0;
    int32_t length = -7;
    ASSERT_TRUE(text.RegexMatch(L"[0-9]+", start, length));
    EXPECT_EQ(4, start);
    EXPECT_EQ(3, length);
    start = 7;
    ASSERT_TRUE(text.RegexMatch(L"[0-9]+", start, length));
    EXPECT_EQ(12, start);
    EXPECT_EQ(2, length);

    start = 0;
    // -7 is a value no match could give. Without a match both arguments keep what they held, so
    // the caller must look at the return value first.
    length = -7;
    EXPECT_FALSE(text.RegexMatch(L"xyz", start, length));
    EXPECT_EQ(0, start);
    EXPECT_EQ(-7, length);

    start = 0;
    EXPECT_TRUE(text.RegexMatch(L"DEF", start, length, TAVRO_REGEX_CASE_INSENSITIVE));
    EXPECT_EQ(8, start);

    start = 0;
    EXPECT_EQ("ICURegexError", RaisedKey([&] { text.RegexMatch(L"[", start, length); }));
    // A start beyond the text raises here, where Find would return -1.
    start = 99;
    EXPECT_EQ("ICURegexError", RaisedKey([&] { text.RegexMatch(L"a", start, length); }));
}

// A catastrophic pattern on a hostile subject fails with the regex error
// instead of holding the thread.
TEST(WStringEdit, RegexWorkIsTimeLimited)
{
    // The "!" keeps $ from matching after the letters, and the nested + lets 40 letters be split
    // in 2^39 ways, all of which plain backtracking would try before giving up.
    const tavro_wstring subject(std::string(40, 'a') + "!");
    int32_t start = 0;
    int32_t length = 0;
    EXPECT_EQ("ICURegexError", RaisedKey([&] { subject.RegexMatch(L"(a+)+$", start, length); }));
    // RegexReplace edits in place, so it needs a string that isn't const.
    tavro_wstring copy(subject);
    EXPECT_EQ("ICURegexError", RaisedKey([&] { copy.RegexReplace(L"(a+)+$", L"x"); }));
}

TEST(WStringEditDeathTest, RegexMatchRejectsUnknownFlags)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const S text(L"abc");
    int32_t start = 0;
    int32_t length = 0;
    // RegexMatch stops the process on a flag it doesn't know, while RegexReplace drops such bits.
    // Flags accepted by one can't simply be passed to the other.
    EXPECT_DEATH(text.RegexMatch(L"a", start, length, 1), "in_flags");
}

// New strings ----------------------------------------------------------------

TEST(WStringNew, Substr)
{
    // A start of -3 becomes 0 and the length stays 2, giving "ab". A negative length or a start
    // past the end gives the empty string; only a null source gives null.
    const S text(L"abcdef");
    EXPECT_EQ(S(L"cde"), text.Substr(2, 3));
    EXPECT_EQ(S(L"cdef"), text.Substr(2));
    EXPECT_EQ(S(L"ef"), text.Substr(4, 100));
    EXPECT_EQ(S(L"ab"), text.Substr(-3, 2));
    EXPECT_EQ(EMPTY, text.Substr(2, -1));
    EXPECT_EQ(EMPTY, text.Substr(99));
    EXPECT_TRUE(NUL.Substr(0, 1).IsNull());
}

TEST(WStringNew, Repeat)
{
    EXPECT_EQ(S(L"ababab"), S(L"ab").Repeat(3));
    EXPECT_EQ(EMPTY, S(L"ab").Repeat(0));
    EXPECT_FALSE(S(L"ab").Repeat(0).IsNull());
    EXPECT_EQ(EMPTY, EMPTY.Repeat(3));
    EXPECT_FALSE(EMPTY.Repeat(3).IsNull());
    EXPECT_TRUE(NUL.Repeat(3).IsNull());
    // The result needs no room, so the limit has to be applied to the total size and not to the
    // count alone.
    EXPECT_EQ(EMPTY, EMPTY.Repeat(ULONG_MAX)) << "an empty string repeats to nothing whatever the count";
}

TEST(WStringNew, RepeatBeyondTheStringLimitRaises)
{
    const S text(L"abcd");
    // 4 units = 8 bytes per copy: 2^28 copies are 2^31 bytes, one too many.
    EXPECT_EQ("OutOfMemoryError", RaisedKey([&] { text.Repeat(1ul << 28); }));
    EXPECT_EQ("OutOfMemoryError", RaisedKey([&] { text.Repeat(ULONG_MAX); }));
    // The count is the top bit of unsigned long. Multiplied by 4 units it wraps to 0, so a limit
    // checked after the multiplication would let it through.
    EXPECT_EQ("OutOfMemoryError", RaisedKey([&] { text.Repeat(ULONG_MAX / 2 + 1); }));
}

TEST(WStringNew, TokenizeEdgeCases)
{
    const S comma(L",");
    // Empty tokens count at the front and in the middle but not at the end: "a," gives one token,
    // ",a" gives two. A backslash before the delimiter keeps it in the token and is itself
    // dropped, so "a\\,b,c" gives "a,b" and "c".
    const struct
    {
        const wchar_t* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {L"a,b", {"a", "b"}},
        {L"a,,b", {"a", "", "b"}},
        {L"a,", {"a"}},
        {L",a", {"", "a"}},
        {L"", {}},
        {L"abc", {"abc"}},
        {L"a\\,b,c", {"a,b", "c"}},
        {L"a\\,b\\,c", {"a,b,c"}},
        {L"a\\,", {"a,"}},
    };
    for (const auto& c : cases)
    {
        const S text(c.text);
        std::vector<std::string> tokens;
        int32_t position = 0;
        // A null token means that nothing is left, while an empty one is a real token. That is why
        // the loop tests IsNull and not IsEmpty.
        for (S token = text.Tokenize(position, comma); !token.IsNull(); token = text.Tokenize(position, comma))
        {
            tokens.push_back(U8(token));
            // Ends the test if the position should stop advancing, which would otherwise loop
            // without end.
            ASSERT_LT(tokens.size(), 10u);
            // The last token comes back together with position -1. The loop leaves here so that
            // the call with -1 can be checked on its own below.
            if (-1 == position)
            {
                break;
            }
        }
        EXPECT_EQ(c.tokens, tokens) << U8(text);
        EXPECT_EQ(-1, position) << U8(text);
        EXPECT_TRUE(text.Tokenize(position, comma).IsNull());
    }
}

TEST(WStringNew, TokenizeWithMultiUnitAndEmptyDelimiters)
{
    // The position moves past the whole delimiter: "one" ends at 3, "::" takes two units, so the
    // next search starts at 5.
    const S text(L"one::two::three");
    int32_t position = 0;
    EXPECT_EQ(S(L"one"), text.Tokenize(position, L"::"));
    EXPECT_EQ(5, position);
    EXPECT_EQ(S(L"two"), text.Tokenize(position, L"::"));
    EXPECT_EQ(S(L"three"), text.Tokenize(position, L"::"));
    EXPECT_EQ(-1, position);

    // An empty delimiter splits nothing. The rest of the text from the position is one token,
    // beginning with the second colon at 4.
    position = 4;
    EXPECT_EQ(S(L":two::three"), text.Tokenize(position, EMPTY));
    EXPECT_EQ(-1, position);

    position = -5;
    EXPECT_EQ(S(L"one"), text.Tokenize(position, L"::")) << "a negative start searches from 0";

    position = 0;
    // A null text also sets the position to -1, so a loop that watches only the position ends as
    // well.
    EXPECT_TRUE(NUL.Tokenize(position, L",").IsNull());
    EXPECT_EQ(-1, position);
}

TEST(WStringNew, Join)
{
    const S sep(L", ");
    std::vector<S> none;
    // An empty range gives null, whereas a range of null elements gives the empty string further
    // down.
    EXPECT_TRUE(S::Join(none.begin(), none.end(), sep).IsNull());

    std::vector<S> one{S(L"only")};
    EXPECT_EQ(S(L"only"), S::Join(one.begin(), one.end(), sep));

    // Null and empty elements add no text but keep their separators, so four elements have three.
    // A null separator joins like an empty one.
    std::list<S> several{S(L"a"), NUL, EMPTY, S(L"d")};
    EXPECT_EQ(S(L"a, , , d"), S::Join(several.begin(), several.end(), sep));
    EXPECT_EQ(S(L"ad"), S::Join(several.begin(), several.end(), NUL));

    std::vector<S> nulls{NUL, NUL};
    const S joined = S::Join(nulls.begin(), nulls.end(), EMPTY);
    EXPECT_FALSE(joined.IsNull());
    EXPECT_TRUE(joined.IsEmpty());

    // The size counts the units of the elements without separators, 1 + 0 + 0 + 1 = 2. The number
    // of elements comes back through the last argument, nulls included.
    size_t count = 0;
    EXPECT_EQ(2u, S::GetCombinedSize(several.begin(), several.end(), count));
    EXPECT_EQ(4u, count);
}

namespace
{

// One string seen many times, so that huge ranges cost no memory.
class RepeatIterator
{
public:
    // Keeps a pointer, so the text must outlive the iterator. Equality looks at the index only;
    // two iterators make a range of as many elements as their indexes differ.
    RepeatIterator(const S& in_text, size_t in_index) : m_text(&in_text), m_index(in_index) {}
    const S& operator*() const { return *m_text; }
    const S* operator->() const { return m_text; }
    RepeatIterator& operator++()
    {
        ++m_index;
        return *this;
    }
    bool operator==(const RepeatIterator& in_other) const { return m_index == in_other.m_index; }
    bool operator!=(const RepeatIterator& in_other) const { return m_index != in_other.m_index; }

private:
    const S* m_text;
    size_t m_index;
};

} // namespace

TEST(WStringNew, JoinBeyondTheStringLimitRaises)
{
    // 2^20 elements of 2^10 units are 2^30 units: 2^31 bytes, one too many.
    const S piece('x', 1 << 10);
    EXPECT_EQ("OutOfMemoryError",
              RaisedKey([&] { S::Join(RepeatIterator(piece, 0), RepeatIterator(piece, 1 << 20), EMPTY); }));

    // The separators alone overflow.
    const S a(L"a");
    // 2^10 + 1 elements have 2^10 separators of 2^20 units: 2^30 units, or 2^31 bytes. The
    // elements add only 1025 units, so a check of their size alone would miss this.
    const S bigSeparator('-', 1 << 20);
    EXPECT_EQ("OutOfMemoryError", RaisedKey([&] {
                  S::Join(RepeatIterator(a, 0), RepeatIterator(a, (1 << 10) + 1), bigSeparator);
              }));

}

// An allocation that fails gives the null string rather than a crash. The
// child process limits its address space; sanitizers reserve too much of it
// for that, so they skip the case.
TEST(WStringNewDeathTest, FailedAllocationsGiveTheNullString)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers cannot run under an address-space limit";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Meant to run only inside EXPECT_EXIT, where the child takes the limit and the test process
    // keeps its own. _Exit ends the child without destructors or exit handlers, and the exit code
    // carries the answer: 0 for null.
    const auto underLimit = [](const auto& in_build) {
        // 512 << 20 is 2^29 bytes, for the soft and the hard limit. Each text asked for is as
        // large as that, so it can't fit beside the program, yet it is below the 2^31 bytes at
        // which OutOfMemoryError is raised.
        const rlimit limit{rlim_t(512) << 20, rlim_t(512) << 20};
        setrlimit(RLIMIT_AS, &limit);
        std::_Exit(in_build().IsNull() ? 0 : 1);
    };
    // 2^26 copies of 8 bytes, and 2^18 elements of 2 KiB: 512 MiB each.
    EXPECT_EXIT(underLimit([] { return S(L"abcd").Repeat(1ul << 26); }), ::testing::ExitedWithCode(0), "");
    const S piece('x', 1 << 10);
    EXPECT_EXIT(underLimit([&] { return S::Join(RepeatIterator(piece, 0), RepeatIterator(piece, 1 << 18), EMPTY); }),
                ::testing::ExitedWithCode(0), "");
#endif
}

// Buffers and characters -----------------------------------------------------

TEST(WStringBuffer, WritableBufferRoundTrip)
{
    S text;
    // Sizes here are in bytes, not units: the four units copied below take 8. Asking for a buffer
    // also turns the null string into one that isn't null.
    UChar* out = text.GetWritableBuffer(9);
    ASSERT_NE(nullptr, out);
    EXPECT_FALSE(text.IsNull());
    const UChar units[] = {u'a', u'b', 0, u'c'};
    std::memcpy(out, units, sizeof(units));
    // -3 means up to the first zero, so the text ends before index 2. The count of 8 further down
    // is taken as given: four units, inner zero kept.
    text.ReleaseWritableBuffer(-3);
    EXPECT_EQ(S(L"ab"), text);

    out = text.GetWritableBuffer(8);
    std::memcpy(out, units, sizeof(units));
    text.ReleaseWritableBuffer(8);
    EXPECT_EQ(4, text.GetLength());
    EXPECT_EQ(S(L"ab\0c", 4), text);

    S nul;
    // Without a buffer asked for first, the release changes nothing and the string stays null.
    nul.ReleaseWritableBuffer(4);
    EXPECT_TRUE(nul.IsNull());

    // A negative count other than -3 gives no text and leaves the string usable.
    for (const int32_t count : {-1, -2, -4})
    {
        S released;
        std::memcpy(released.GetWritableBuffer(8), units, sizeof(units));
        released.ReleaseWritableBuffer(count);
        // Equal to EMPTY and not to NUL, because GetWritableBuffer had already ended the null
        // state.
        EXPECT_EQ(EMPTY, released) << count;
        released += S(L"x");
        EXPECT_EQ(S(L"x"), released) << count;
    }
}

TEST(WStringBuffer, CharAtReturnsCodePoints)
{
    // The index counts UTF-16 units while the result is a code point. The emoji takes units 1 and
    // 2, so the length is 4 and 'b' is at 3. A loop over characters must step by 2 after such a
    // pair.
    const S text(L"a\U0001F600b");
    ASSERT_EQ(4, text.GetLength());
    EXPECT_EQ(U'a', text.CharAt(0));
    EXPECT_EQ(0x1F600, text.CharAt(1));
    EXPECT_EQ(0x1F600, text.Char32At(1));
    EXPECT_EQ(U'b', text.CharAt(3));
}

TEST(WStringBufferDeathTest, CharAtOutOfRangeIsAProgrammingError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const S text(L"ab");
    // The valid indexes are 0 and 1; one equal to the length is refused too. A null string fails
    // on having no text, whatever the index.
    EXPECT_DEATH(text.CharAt(2), "in_index");
    EXPECT_DEATH(NUL.CharAt(0), "m_string");
}

// Concatenation ---------------------------------------------------------------

TEST(WStringConcat, NullSidesAreSkipped)
{
    // Only null with null stays null; one side that isn't null, even an empty one, makes the
    // result not null.
    EXPECT_TRUE((NUL + NUL).IsNull());
    EXPECT_EQ(S(L"a"), NUL + S(L"a"));
    EXPECT_EQ(S(L"a"), S(L"a") + NUL);
    EXPECT_FALSE((NUL + EMPTY).IsNull());
    EXPECT_EQ(S(L"xy"), "x" + S(L"y"));
    EXPECT_EQ(S(L"xy"), std::string("x") + S(L"y"));
    EXPECT_EQ(S(L"xy"), L"x" + S(L"y"));

    S target;
    target += NUL;
    EXPECT_TRUE(target.IsNull());
    target += S(L"a");
    target += S(L"b");
    EXPECT_EQ(S(L"ab"), target);
}

TEST(WStringConcat, CopyMoveAndSwap)
{
    S original(L"value");
    S copy(original);
    // Appending to the copy must not reach the original, which is compared right after.
    copy += S(L"!");
    EXPECT_EQ(S(L"value"), original);
    S moved(std::move(copy));
    EXPECT_EQ(S(L"value!"), moved);
    S other;
    moved.Swap(other);
    EXPECT_TRUE(moved.IsNull());
    EXPECT_EQ(S(L"value!"), other);
    // Since assignment reuses the string the target holds, assigning a string to itself must not
    // clear it first.
    other = other;
    EXPECT_EQ(S(L"value!"), other);
    // The new UnicodeString is handed over to the string; the test doesn't delete it.
    other.SetImpl(new icu::UnicodeString(u"impl"));
    EXPECT_EQ(S(L"impl"), other);
}

// Copy assignment reuses the string the target holds; every pairing of null,
// empty, short and long (beyond ICU's inline buffer) text must give an equal,
// independent copy.
TEST(WStringConcat, CopyAssignmentBetweenAnyValues)
{
    // Each value serves as target and as source, which makes 25 pairings, each with an equal value
    // among them.
    const S values[] = {S(), S(L""), S(L"id"), S(std::wstring(100, L'x')), S(L"\u00DF\u212A")};
    for (const S& target : values)
    {
        for (const S& source : values)
        {
            // Both sides are fresh copies in each round, so the values in the table stay as they
            // are for the next one.
            S assigned(target);
            S from(source);
            assigned = from;
            EXPECT_EQ(source.IsNull(), assigned.IsNull());
            EXPECT_TRUE(source.IsEqual(assigned)) << source.GetAsUTF8() << " into " << target.GetAsUTF8();
            // Changing the source after the assignment would show through in the copy if the two
            // still wrote to one text.
            from += S(L"!");
            EXPECT_TRUE(source.IsEqual(assigned)) << "the copy is independent of its source";
        }
    }
}

// Copies share their text until one of them writes: every edit in place
// changes the edited string only, whether its text is short or long (beyond
// ICU's inline buffer), and a string made empty from an empty initial value
// (one text shared by all of them) leaves the other empty strings empty.
TEST(WStringConcat, EditsInPlaceLeaveTheCopiesAlone)
{
    const UChar units[] = {u'z', u'z'};
    // Replaces the whole text with "zz": the buffer is released with 4 bytes, which is two units.
    const auto writeUnits = [&units](S& io_text) {
        std::memcpy(io_text.GetWritableBuffer(sizeof(units)), units, sizeof(units));
        io_text.ReleaseWritableBuffer(sizeof(units));
    };
    const std::vector<std::pair<const char*, std::function<void(S&)>>> edits = {
        {"append", [](S& io_text) { io_text += S(L"!"); }},
        {"trim", [](S& io_text) { io_text.Trim(); }},
        {"ltrim", [](S& io_text) { io_text.LTrim(); }},
        {"rtrim", [](S& io_text) { io_text.RTrim(); }},
        {"replace", [](S& io_text) { io_text.Replace(S(L"a"), S(L"b")); }},
        {"upper", [](S& io_text) { io_text.ToUpper(); }},
        {"regex", [](S& io_text) { io_text.RegexReplace(S(L"^"), S(L"#")); }},
        {"shrink", [](S& io_text) { io_text.ShrinkToNullChar(); }},
        {"buffer", writeUnits},
    };
    const std::wstring longText = L" a" + std::wstring(100, L'a') + std::wstring(1, L'\0') + L"a ";
    // Both texts have blanks at the ends, an 'a' and an inner zero, so that each edit has
    // something to change: the trims drop a blank, "shrink" cuts at the zero. The explicit lengths
    // are needed to carry the zero. A new edit must alter both texts too.
    const S values[] = {S(L" a\0a ", 5), S(longText.c_str(), static_cast<int32_t>(longText.size()))};
    for (const auto& edit : edits)
    {
        for (const S& value : values)
        {
            // Three strings hold the text at this point. Both the direct source of the edited copy
            // and the value behind it are checked afterwards.
            const S original(value);
            S edited(original);
            edit.second(edited);
            // Proves that the edit did something; without this the next check would pass for an
            // edit that had no effect.
            EXPECT_FALSE(original.IsEqual(edited)) << edit.first << " on " << original.GetLength() << " units";
            EXPECT_TRUE(original.IsEqual(value)) << edit.first << " on " << original.GetLength() << " units";
        }
    }
    // edits.front() is the append row, so that row has to stay first in the table: an edit such as
    // a trim would leave the empty text empty and fail the check below.
    for (const auto& edit : {edits.front().second, std::function<void(S&)>(writeUnits)})
    {
        S edited(L"");
        const S alsoEmpty(L"");
        edit(edited);
        EXPECT_FALSE(edited.IsEmpty());
        EXPECT_TRUE(alsoEmpty.IsEqual(EMPTY));
        // One empty string was made before the edit; these are made after it, so a change to the
        // shared initial text itself would show as well.
        EXPECT_TRUE(S(L"").IsEqual(EMPTY));
        EXPECT_TRUE(S("").IsEqual(EMPTY));
    }
}

// Conversions -----------------------------------------------------------------

TEST(WStringConvert, RoundTripsThroughEncodings)
{
    const S text(L"Gr\u00FC\u00DFe \u20AC \U0001F600 \u65E5\u672C");
    EXPECT_EQ(text, S(text.GetAsUTF8()));
    // The literal is split after \x9F because the 'e' that follows is a hexadecimal digit and
    // would be read as part of the escape.
    EXPECT_EQ(std::string("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80 \xE6\x97\xA5\xE6\x9C\xAC"),
              text.GetAsUTF8());
    EXPECT_EQ(text, S(text.GetAsPlatformWString()));

    const struct
    {
        EncodingType encoding;
        const wchar_t* text;
    } cases[] = {
        {ENC_LATIN1, L"Gr\u00FC\u00DFe"},
        {ENC_CP1252, L"\u20AC 5"},
        {ENC_SHIFT_JIS, L"\u65E5\u672C\u8A9E"},
        {ENC_EUC_KR, L"\uD55C\uAD6D"},
        {ENC_GBK, L"\u4E2D\u6587"},
        {ENC_CESU_8, L"\U0001F600"},
        {ENC_ISO_2022_JP, L"\u65E5\u672C"},
        {ENC_IBM037, L"EBCDIC"},
    };
    // Each text uses only characters its encoding has, as others would be substituted and not come
    // back equal.
    for (const auto& c : cases)
    {
        const S original(c.text);
        const std::string bytes = original.GetAsAnsiString(c.encoding);
        EXPECT_FALSE(bytes.empty()) << c.encoding;
        const S back(bytes.data(), static_cast<int32_t>(bytes.size()), c.encoding);
        EXPECT_EQ(original, back) << c.encoding;
    }
    // Fixed bytes are needed as well: a round trip alone would also succeed if both directions
    // used the same wrong table.
    EXPECT_EQ(std::string("\xC1\xC2", 2), S(L"AB").GetAsAnsiString(ENC_IBM037));
    EXPECT_EQ(std::string("\x80", 1), S(L"\u20AC").GetAsAnsiString(ENC_CP1252));
}

// Once the platform object exists, text converts through its wide-string
// converter; the results must not change.
TEST(WStringConvert, ThePlatformsConverterGivesTheSameResults)
{
    // Conversions up to UninitializePlatform run with the platform object in place. The expected
    // values are built after it, so the two ways are compared with each other.
    ASSERT_NE(nullptr, Platform::InitializePlatform(false));
    const unsigned char utf16le[] = {'h', 0, 'i', 0, 0, 0};
    const unsigned char latin1[] = {'G', 'r', 0xFC, 0xDF, 'e', 0};
    const S viaPlatform[] = {S("\xC3\xA9t\xC3\xA9"), S(std::string()), S(""), S(L"\U0001F600x"),
                             S(std::wstring(L"ok")), S(utf16le, -3, ENC_UTF_16LE), S(latin1, 5, ENC_LATIN1),
                             S(latin1, -3, ENC_LATIN1)};
    const std::string shiftJis = S(L"\u65E5\u672C").GetAsAnsiString(ENC_SHIFT_JIS);
    const std::string nothing = EMPTY.GetAsAnsiString(ENC_CP1252);
    const std::string euro = S(L"\u20AC").GetAsAnsiString(ENC_CP1252);
    Platform::UninitializePlatform();

    const S expected[] = {S(L"\u00E9t\u00E9"), EMPTY, EMPTY, S(L"\U0001F600x"), S(L"ok"), S(L"hi"),
                          S(L"Gr\u00FC\u00DFe"), S(L"Gr\u00FC\u00DFe")};
    // Entries are paired by index, so a case added to one array must be added at the same place in
    // the other.
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
    {
        EXPECT_EQ(expected[i], viaPlatform[i]) << i;
        EXPECT_FALSE(viaPlatform[i].IsNull()) << i;
    }
    EXPECT_EQ(S(L"\u65E5\u672C").GetAsAnsiString(ENC_SHIFT_JIS), shiftJis);
    EXPECT_EQ("", nothing);
    EXPECT_EQ(std::string("\x80", 1), euro);
}

TEST(WStringConvert, WideEncodingsFromBytes)
{
    // The bytes 3D D8 00 DE are the units D83D DE00, the surrogate pair for U+1F600. A count of 8
    // covers the four units without the terminator.
    const unsigned char utf16le[] = {'h', 0, 'i', 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0};
    EXPECT_EQ(S(L"hi\U0001F600"), S(utf16le, 8, ENC_UTF_16LE));
    EXPECT_EQ(S(L"hi\U0001F600"), S(utf16le, -3, ENC_UTF_16LE)) << "negative length: up to the terminator";
    const unsigned char utf16be[] = {0, 'h', 0, 'i', 0, 0};
    EXPECT_EQ(S(L"hi"), S(utf16be, -3, ENC_UTF_16BE));
    const unsigned char utf32be[] = {0, 0, 0, 'h', 0, 1, 0xF6, 0};
    EXPECT_EQ(S(L"h\U0001F600"), S(utf32be, 8, ENC_UTF_32BE));
    // Unaligned UTF-32LE bytes take the converter path and give the same text.
    unsigned char unaligned[9] = {0, 'o', 0, 0, 0, 'k', 0, 0, 0};
    EXPECT_EQ(S(L"ok"), S(unaligned + 1, 8, ENC_UTF_32LE));
}

TEST(WStringConvert, NarrowTextDefaultsToTheApplicationEncoding)
{
    // Depends on each test that changes this process-wide value setting it back to UTF-8 before it
    // ends.
    ASSERT_EQ(ENC_UTF_8, tavro_wstring::s_appCharEncoding.load()) << "UTF-8 until start-up sets it";
    EXPECT_EQ(S(L"\u00E9t\u00E9"), S("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(S(L"ab"), S("abcd", 2));
    EXPECT_EQ(S(L"abcd"), S("abcd", -3));
    EXPECT_EQ(S(L"a\0b", 3), S(std::string("a\0b", 3)));
    EXPECT_EQ(S(L"\uFFFD"), S("\xFF")) << "malformed input is substituted, never raised";
    EXPECT_EQ(S(L"xxx"), S('x', 3));
    // This constructor doesn't decode: under UTF-8 a lone E9 byte would be malformed and become
    // U+FFFD.
    EXPECT_EQ(S(L"\u00E9\u00E9"), S('\xE9', 2)) << "bytes above 0x7F are Latin-1 characters";
    EXPECT_EQ("\xC3\xA9", S(L"\u00E9").GetAsPlatformString());
}

TEST(WStringConvert, VendorEncodingsFailWhenAConverterIsOpened)
{
    const char bytes[] = "abc";
    // The encoding has a name but no converter that ICU can open. The error therefore comes with
    // the first conversion, in either direction, while GetEncodingName still answers.
    EXPECT_EQ("ICUCreateUConverterErr", RaisedKey([&] { S(bytes, 3, ENC_TD_LATIN1_0A); }));
    EXPECT_EQ("ICUCreateUConverterErr", RaisedKey([&] { S(L"abc").GetAsAnsiString(ENC_TD_EBCDIC); }));
    EXPECT_STREQ("td_ebcdic", S::GetEncodingName(ENC_TD_EBCDIC));
}

TEST(WStringConvertDeathTest, NarrowTextNeedsAOneByteEncoding)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The result is a string of single bytes, and a UTF-16 code unit takes two, so this encoding
    // is refused rather than converted.
    EXPECT_DEATH(S(L"a").GetAsAnsiString(ENC_UTF_16LE), "GetNumBytesInCodeUnit");
}

TEST(WStringEncodings, NarrowTextFollowsTheApplicationEncoding)
{
    // ICU's default converter is the platform's ANSI encoding.
    tavro_wstring::InitializeAppCharEncoding();
    EXPECT_EQ(ICUUtils::GetDefaultAnsiEncoding(), tavro_wstring::s_appCharEncoding.load());

    // A configured application encoding takes precedence.
    setenv("TAVRO_APP_ANSI_ENCODING", "iso-8859-9", 1);
    tavro_wstring::InitializeAppCharEncoding();
    // Removed at once, since later calls of InitializeAppCharEncoding in this process would read
    // it too.
    unsetenv("TAVRO_APP_ANSI_ENCODING");
    EXPECT_EQ(ENC_ISO_8859_9, tavro_wstring::s_appCharEncoding.load());

    tavro_wstring::s_appCharEncoding = ENC_ISO_8859_9;
    // In ISO-8859-9 byte DD is U+0130 and FD is U+0131. GetAsPlatformString follows the
    // application encoding, while GetAsUTF8 gives C4 B1 whatever that is.
    EXPECT_EQ(S(L"\u0130stanbul"), S("\xDDstanbul"));
    EXPECT_EQ(S(L"\u0130"), S(std::string("\xDD")));
    EXPECT_EQ(std::string("\xFD"), S(L"\u0131").GetAsPlatformString());
    EXPECT_EQ(std::string("\xC4\xB1"), S(L"\u0131").GetAsUTF8());
    tavro_wstring::s_appCharEncoding = ENC_UTF_8;
}

// Start-up notes go to the platform's standard-error log, which copies them
// to standard error when asked to.
TEST(WStringEncodings, StartUpSettersWriteTheirNotesToTheStartUpLog)
{
    Platform::SetLogToStdErr(true);
    ::testing::internal::CaptureStderr();
    tavro_wstring::SetDriverManagerEncoding(ENC_UTF_8);
    tavro_wstring::InitializeAppCharEncoding();
    // Fetched before logging is switched off and before any check, so nothing that comes later
    // ends up in the captured text.
    const std::string written = ::testing::internal::GetCapturedStderr();
    Platform::SetLogToStdErr(false);
    // InitializeAppCharEncoding has just set the encoding from the environment, and the other
    // tests expect UTF-8.
    tavro_wstring::s_appCharEncoding = ENC_UTF_8;
    // The settings reader may add notes of its own after these.
    EXPECT_EQ(0u, written.find("tavro_wstring::SetDriverManagerEncoding()\ntavro_wstring::InitializeAnsiEncoding()\n"))
        << written;
}

TEST(WStringEncodings, SettersChangeTheProcessWideEncodings)
{
    // Three different values, so a setter that wrote to another's variable would be noticed. All
    // three are left at UTF-8 for the tests that follow.
    tavro_wstring::SetDriverManagerEncoding(ENC_UTF_16LE);
    tavro_wstring::SetDatabaseWCharEncoding(ENC_UTF_32LE);
    tavro_wstring::SetDatabaseCharEncoding(ENC_LATIN1);
    EXPECT_EQ(ENC_UTF_16LE, tavro_wstring::s_driverManagerEncoding.load());
    EXPECT_EQ(ENC_UTF_32LE, tavro_wstring::s_databaseWCharEncoding.load());
    EXPECT_EQ(ENC_LATIN1, tavro_wstring::s_databaseCharEncoding.load());
    tavro_wstring::SetDriverManagerEncoding(ENC_UTF_8);
    tavro_wstring::SetDatabaseWCharEncoding(ENC_UTF_8);
    tavro_wstring::SetDatabaseCharEncoding(ENC_UTF_8);
}

// A kept name is the text the conversion gives, whatever buffer the name
// comes in and whatever a buffer held before, and under the encoding of the
// moment: a name kept under UTF-8 is not handed out under ISO-8859-9.
TEST(WStringKeyName, GivesTheConversionsTextUnderTheEncodingOfTheMoment)
{
    ASSERT_EQ(ENC_UTF_8, tavro_wstring::s_appCharEncoding.load());
    // Plain, empty, well-formed and malformed UTF-8. The malformed name has to give the same
    // substituted text as the conversion does.
    for (const char* name : {"UseNativeQuery", "", "Schl\xC3\xBCssel", "\xDDstanbul"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(S(name), KeyName(name));
        // The buffer belongs to a temporary that is gone after this statement, so a kept name
        // can't be tied to the address it came from.
        EXPECT_EQ(S(name), KeyName(std::string(name).c_str())) << "again, from another buffer";
    }
    char buffer[] = "FirstName";
    EXPECT_EQ(S("FirstName"), KeyName(buffer));
    // Fits exactly: both names have nine letters and a terminator. The address is the same as
    // before, so only the characters can tell the names apart.
    std::strcpy(buffer, "OtherName");
    EXPECT_EQ(S("OtherName"), KeyName(buffer)) << "the same buffer holding another text";
    tavro_wstring::s_appCharEncoding = ENC_ISO_8859_9;
    EXPECT_EQ(S(L"\u0130stanbul"), KeyName("\xDDstanbul"));
    // The same two bytes that were one letter under UTF-8 are two characters here. Going back to
    // UTF-8 below must give the first text again.
    EXPECT_EQ(S(L"Schl\u00C3\u00BCssel"), KeyName("Schl\xC3\xBCssel"));
    tavro_wstring::s_appCharEncoding = ENC_UTF_8;
    EXPECT_EQ(S(L"\uFFFDstanbul"), KeyName("\xDDstanbul"));
    EXPECT_EQ(S(L"Schl\u00FCssel"), KeyName("Schl\xC3\xBCssel"));
}

// Threads that ask for the same new names at once all get their text.
TEST(WStringKeyName, ThreadsAskingAtOnceGetTheSameText)
{
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
    {
        names.push_back("ThreadKey" + std::to_string(i));
    }
    // One list for each thread, so the threads share only the names, which they read. The outer
    // vector keeps its size, so the references they hold stay valid.
    std::vector<std::vector<S>> seen(4);
    std::vector<std::thread> threads;
    for (std::vector<S>& mine : seen)
    {
        threads.emplace_back([&names, &mine] {
            for (const std::string& name : names)
            {
                mine.push_back(KeyName(name.c_str()));
            }
        });
    }
    for (std::thread& thread : threads)
    {
        // The lists may be read only after every thread has ended.
        thread.join();
    }
    for (const std::vector<S>& mine : seen)
    {
        // Stops the test when a list is short, as the loop below indexes it by the number of
        // names.
        ASSERT_EQ(names.size(), mine.size());
        for (size_t i = 0; i < names.size(); ++i)
        {
            EXPECT_EQ(S(names[i]), mine[i]);
        }
    }
}
