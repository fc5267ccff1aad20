// Byte-wise narrow-string helpers.
#include <cstdarg>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/NarrowStringUtilities.h"

using namespace Tavro::Support;

TEST(NarrowStrings, BeginsWithIgnoringCase)
{
    struct Case
    {
        std::string text;
        std::string prefix;
        bool expected;
    } cases[] = {
        {"DriverManager", "driver", true}, {"Driver", "DRIVER", true},  {"Drive", "Driver", false},
        {"anything", "", true},            {"", "", true},              {"", "a", false},
        {"Driver", "Drivel", false},       {"ab\0cd", "AB", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.prefix);
        // The three overloads have to agree: two strings, a counted pointer with a string prefix,
        // and two counted pointers.
        EXPECT_EQ(DoesStringBeginWithCI(c.text, c.prefix), c.expected);
        EXPECT_EQ(DoesStringBeginWithCI(c.text.c_str(), c.text.size(), c.prefix), c.expected);
        EXPECT_EQ(DoesStringBeginWithCI(c.text.c_str(), c.text.size(), c.prefix.c_str(), c.prefix.size()),
                  c.expected);
    }
    // Only the stated lengths count.
    EXPECT_TRUE(DoesStringBeginWithCI("abXYZ", 2, "ABC", 2));
    // The bytes in memory match "ABC" to the end, but the stated text length of 2 is shorter than
    // the prefix, so the answer is false.
    EXPECT_FALSE(DoesStringBeginWithCI("abc", 2, "ABC", 3));
}

TEST(NarrowStrings, EqualIgnoringCase)
{
    EXPECT_TRUE(IsEqualCI("Key", "KEY"));
    // The longer string stands once on each side, because a comparison that stops at the end of
    // either argument would accept one of these two pairs.
    EXPECT_FALSE(IsEqualCI("Key", "Keys"));
    EXPECT_FALSE(IsEqualCI("Keys", "Key"));
    EXPECT_TRUE(IsEqualCI("", ""));
    EXPECT_FALSE(IsEqualCI("Key", "Kez"));
}

TEST(NarrowStrings, Trims)
{
    struct Case
    {
        std::string text;
        std::string left;
        std::string right;
    } cases[] = {
        {" \v\n\t\r\f", "", ""},
        {"", "", ""},
        {"  a b \t", "a b \t", "  a b"},
        {"x", "x", "x"},
        {"\na\n", "a\n", "\na"},
        {std::string("\0a", 2), std::string("\0a", 2), std::string("\0a", 2)}, // NUL is no blank
    };
    for (const Case& c : cases) {
        // Both trims change their argument in place, so each gets its own copy. They return a
        // reference to that same argument, which the address checks prove.
        std::string left = c.text;
        std::string right = c.text;
        EXPECT_EQ(&LTrim(left), &left);
        EXPECT_EQ(&RTrim(right), &right);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

TEST(NarrowStrings, RemoveAll)
{
    std::string text = "a,b,,c,";
    RemoveAll(text, ',');
    EXPECT_EQ(text, "abc");
    text = ",,,";
    RemoveAll(text, ',');
    EXPECT_EQ(text, "");
}

TEST(NarrowStrings, ReplaceAllNeverSearchesInsertedText)
{
    struct Case
    {
        std::string text;
        const char* from;
        const char* to;
        std::string expected;
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},       // no endless growth
        {"abab", "ab", "b", "bb"},          // "bb" from the first insertion is not rescanned
        {"aab", "ab", "a", "aa"},           // an occurrence across the boundary stays
        {"x.y.z", ".", "::", "x::y::z"},
        {"x.y", ".", nullptr, "xy"},        // null replacement counts as empty
        {"x.y", nullptr, "!", "x.y"},       // empty "from" replaces nothing
        {"x.y", "", "!", "x.y"},
        {"", "a", "b", ""},
        {"no match", "zz", "y", "no match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // ReplaceAll works in place, so every overload starts from a fresh copy of the text.
        std::string viaPointers = c.text;
        ReplaceAll(viaPointers, c.from, c.to);
        EXPECT_EQ(viaPointers, c.expected);
        // A std::string cannot be built from a null pointer, so the null "from" case runs through
        // the pointer overload alone.
        if (c.from != nullptr) {
            std::string viaString = c.text;
            ReplaceAll(viaString, std::string(c.from), c.to);
            EXPECT_EQ(viaString, c.expected);
        }
    }
    std::string text = "a\0b\0c";
    // The length of 5 keeps both NULs; without it the text would end after "a".
    text.assign("a\0b\0c", 5);
    // With explicit lengths a NUL can be searched for. Read as a C string, the same "from" would
    // be empty and would replace nothing.
    ReplaceAll(text, "\0", 1, "--", 2);
    EXPECT_EQ(text, "a--b--c");

    text = "a-b-c";
    ReplaceAll(text, '-', "+=");
    EXPECT_EQ(text, "a+=b+=c");
    // A null replacement deletes the character in this overload too: "a+=b+=c" becomes "a+b+c".
    ReplaceAll(text, '=', nullptr);
    EXPECT_EQ(text, "a+b+c");
}

TEST(NarrowStrings, CaseMappingIsByteWise)
{
    // The last two bytes are one capital letter with an umlaut in UTF-8. Mapping either byte alone
    // would break the sequence.
    std::string text = "MiXeD 123 \xC3\x84";
    StrToLower(text);
    EXPECT_EQ(text, "mixed 123 \xC3\x84"); // bytes above 0x7F unchanged in the C locale
    StrToUpper(text);
    EXPECT_EQ(text, "MIXED 123 \xC3\x84");
}

TEST(NarrowStrings, SplitKeepsEmptyPieces)
{
    using Pieces = std::vector<std::string>;
    struct Case
    {
        std::string text;
        Pieces expected;
    } cases[] = {
        {"a,b", {"a", "b"}},  {"a,,b", {"a", "", "b"}}, {"a,", {"a", ""}},
        {",a", {"", "a"}},    {",", {"", ""}},          {"abc", {"abc"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Split appends to the vector and does not clear it, so the piece already there has to
        // stay in front of the new ones. An empty text adds nothing, whereas a lone comma adds two
        // empty pieces.
        Pieces pieces{"kept"};
        Split(c.text, ',', pieces);
        Pieces expected{"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(pieces, expected);
    }
}

TEST(NarrowStrings, CaseInsensitiveComparatorMergesKeys)
{
    std::map<std::string, int, TavroStringCaseInsensitiveComparator> headers;
    headers["Content-Type"] = 1;
    // This key equals the first one under the comparator, so the assignment overwrites the 1 and
    // adds no entry.
    headers["content-type"] = 2;
    headers["Accept"] = 3;
    // The size is checked before the next lookup, since operator[] would itself insert a missing
    // key.
    EXPECT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers["CONTENT-TYPE"], 2);
    EXPECT_EQ(headers.begin()->first, "Accept");
}

namespace {

// The attribute stands on a declaration of its own because GCC does not accept it in this position
// on a definition. It makes the compiler check the arguments from the second on against the
// format.
std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// FormatText takes a va_list, so this variadic wrapper is what lets the test pass plain arguments.
// The text is held in a string before va_end closes the list.
std::string Formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    return text;
}

} // namespace

TEST(NarrowStrings, FormatTextHoldsTheWholeText)
{
    // The last number is the largest unsigned 64-bit value, 20 digits long.
    EXPECT_EQ(Formatted("%s=%d of %llu", "block", -7, 18446744073709551615ULL), "block=-7 of 18446744073709551615");
    EXPECT_EQ(Formatted("%s", ""), "");
    // Longer than any small buffer a formatter might start with.
    const std::string longText(5000, 'x');
    EXPECT_EQ(Formatted("[%s]", longText.c_str()), "[" + longText + "]");
}
