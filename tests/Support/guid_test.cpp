// GUID values: text in and out, the invalid mark, order, hash and the
// hexadecimal helpers.

#include "Support/TypedDataWrapper/TDWGuid.h"

#include "Support/tavro_wstring.h"
#include "value_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using Tavro::Support::FromBinaryHex;
using Tavro::Support::tavro_wstring;
using Tavro::Support::TDWGuid;
using Tavro::Support::ToBinaryHex;
using ValueTesting::RaisedBy;

namespace {

// Checks the GUID value class and the hexadecimal helpers with fixed texts and with generated
// values. Most tests build their values through Parse, which asks Set to raise an error on bad
// text; the constructors called with false give an invalid value instead. The valid mark is part
// of a GUID's equality but not of its hash, so the tests compare data and mark separately where
// the two can differ.
TDWGuid Parse(const std::string& in_text)
{
    TDWGuid guid;
    guid.Set(in_text.data(), in_text.size(), true);
    return guid;
}

} // namespace

TEST(Guid, ParsesBracesBlanksAndEitherCase)
{
    const TDWGuid guid = Parse(" {01234567-89ab-CDEF-0123-456789ABCDEF} ");
    EXPECT_TRUE(guid.IsValid());
    EXPECT_EQ(0x01234567u, guid.Data1);
    EXPECT_EQ(0x89ABu, guid.Data2);
    EXPECT_EQ(0xCDEFu, guid.Data3);
    // Data4 holds the last two text groups, 0123 and 456789ABCDEF, byte by byte in text order,
    // while the first three groups are compared as integers.
    const unsigned char data4[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(0, std::memcmp(data4, guid.Data4, 8));
    // The output is upper case and without braces, whatever form the input had.
    EXPECT_EQ("01234567-89AB-CDEF-0123-456789ABCDEF", guid.ToString());

    EXPECT_EQ(guid, TDWGuid("01234567-89AB-CDEF-0123-456789abcdef", true));
    EXPECT_EQ(guid, TDWGuid(tavro_wstring(L"{01234567-89AB-CDEF-0123-456789ABCDEF}"), true));
}

TEST(Guid, RejectsBadTextWithTheTrimmedText)
{
    struct Case
    {
        const char* text;
        const char* parameter;
    };
    // The error parameter has the outer blanks removed but keeps the braces, so an unpaired brace
    // stays visible in it. The row ending in \xC3\x89 is 34 characters plus 2 bytes, exactly 36
    // bytes long, so a length check alone would let it through and the digit check has to reject
    // it.
    const Case cases[] = {
        {"01234567-89AB-CDEF-0123-456789ABCDEF}", "01234567-89AB-CDEF-0123-456789ABCDEF}"},
        {"  {01234567-89AB-CDEF-0123-456789ABCDEF  ", "{01234567-89AB-CDEF-0123-456789ABCDEF"},
        {"0123456789AB-CDEF-0123-456789ABCDEF", "0123456789AB-CDEF-0123-456789ABCDEF"},
        {"0123456g-89AB-CDEF-0123-456789ABCDEF", "0123456g-89AB-CDEF-0123-456789ABCDEF"},
        {"01234567-89AB-CDEF-0123-456789ABCDEG", "01234567-89AB-CDEF-0123-456789ABCDEG"},
        {"01234567-89AB-CDEF-0123-456789ABCD\xC3\x89", "01234567-89AB-CDEF-0123-456789ABCD\xC3\x89"},
        {"01234567-89AB-CDEF-0123-456789ABCDE", "01234567-89AB-CDEF-0123-456789ABCDE"},
        {"{}", "{}"},
        {"{", "{"},
        {"", ""},
        {"    ", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const ValueTesting::Raised raised = RaisedBy([&] { Parse(c.text); });
        EXPECT_EQ("InvalidGuidValue", raised.key);
        EXPECT_EQ(ValueTesting::Params({c.parameter}), raised.params);
        EXPECT_FALSE(TDWGuid(c.text, false).IsValid());
    }
    // A null pointer is handled like empty text: it raises the error with an empty parameter.
    EXPECT_EQ(ValueTesting::Params({""}), RaisedBy([] { TDWGuid(static_cast<const char*>(nullptr), true); }).params);
}

TEST(Guid, CopiesKeepTheValidMark)
{
    const TDWGuid empty;
    EXPECT_FALSE(empty.IsValid());
    const TDWGuid emptyCopy(empty);
    EXPECT_FALSE(emptyCopy.IsValid());
    EXPECT_EQ(empty, emptyCopy);

    // An all-zero text is a valid GUID, so validity cannot be worked out from the data and needs
    // its own mark.
    const TDWGuid parsed = Parse("00000000-0000-0000-0000-000000000000");
    const TDWGuid parsedCopy(parsed);
    EXPECT_TRUE(parsedCopy.IsValid());
    // Equal data, different marks.
    EXPECT_NE(empty, parsed);
    // Values with different marks are unequal, and <= does not hold between them even though their
    // data is the same.
    EXPECT_FALSE(empty <= parsed);
    EXPECT_FALSE(empty < parsed);
    EXPECT_TRUE(parsed >= parsedCopy);
}

TEST(Guid, OrdersByTheDataFields)
{
    // Neighbours differ so that an earlier field must outweigh the later ones: 00000000-FFFF...
    // comes before 00000001-0000.... The entries with 8000 and FFFFFFFF come late only if bytes
    // and integers are compared as unsigned.
    const char* ascending[] = {
        "00000000-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "00000001-0000-0000-0000-000000000000",
        "00000001-0001-0000-0000-000000000000", "00000001-0001-0001-0000-000000000000",
        "00000001-0001-0001-0000-000000000001", "00000001-0001-0001-0001-000000000000",
        "00000001-0001-0001-8000-000000000000", "FFFFFFFF-0000-0000-0000-000000000000",
    };
    // Runs all 64 ordered pairs, so each operator is checked in both directions and on equal
    // values.
    for (size_t i = 0; i < sizeof(ascending) / sizeof(ascending[0]); ++i)
    {
        for (size_t j = 0; j < sizeof(ascending) / sizeof(ascending[0]); ++j)
        {
            const TDWGuid left = Parse(ascending[i]);
            const TDWGuid right = Parse(ascending[j]);
            EXPECT_EQ(i < j, left < right) << ascending[i] << " " << ascending[j];
            EXPECT_EQ(i > j, left > right);
            EXPECT_EQ(i <= j, left <= right);
            EXPECT_EQ(i >= j, left >= right);
            EXPECT_EQ(i == j, left == right);
        }
    }
}

TEST(Guid, TextRoundTripsAndHashesTheStoredData)
{
    // The fixed seed gives the same 500 values on each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (int i = 0; i < 500; ++i)
    {
        TDWGuid guid;
        guid.Data1 = static_cast<uint32_t>(random());
        guid.Data2 = static_cast<uint16_t>(random());
        guid.Data3 = static_cast<uint16_t>(random());
        for (unsigned char& byte : guid.Data4)
        {
            byte = static_cast<unsigned char>(random());
        }
        // Filling the fields by hand does not set the mark, and without it the value would differ
        // from the parsed one.
        guid.Valid = true;
        const TDWGuid back = Parse(guid.ToString());
        EXPECT_EQ(guid, back) << guid.ToString();
        EXPECT_EQ(guid.Hash(reinterpret_cast<const unsigned char*>(&guid), 3),
                  back.Hash(reinterpret_cast<const unsigned char*>(&back), 3));
    }

    // The hash covers the stored data only: the mark does not count, and the
    // object called on plays no part.
    TDWGuid one = Parse("01234567-89AB-CDEF-0123-456789ABCDEF");
    TDWGuid other = one;
    other.Valid = false;
    const TDWGuid unrelated;
    EXPECT_EQ(unrelated.Hash(reinterpret_cast<const unsigned char*>(&one), 0),
              one.Hash(reinterpret_cast<const unsigned char*>(&other), 0));
    // Changes the very last byte from EF to EE, which shows that the hash reaches the end of
    // Data4.
    other.Data4[7] ^= 1;
    EXPECT_NE(one.Hash(reinterpret_cast<const unsigned char*>(&one), 0),
              one.Hash(reinterpret_cast<const unsigned char*>(&other), 0));
}

TEST(Guid, WritesExactly36CharactersUnlessTerminated)
{
    const TDWGuid guid = Parse("01234567-89AB-CDEF-0123-456789ABCDEF");
    char buffer[40];
    // The filler shows whether anything is written past the text: 32 digits and 4 dashes take
    // indexes 0 to 35, and only the terminated form needs a 37th byte.
    std::memset(buffer, '#', sizeof(buffer));
    guid.ToCharArray(buffer, false);
    EXPECT_EQ('#', buffer[36]);
    EXPECT_EQ("01234567-89AB-CDEF-0123-456789ABCDEF", std::string(buffer, 36));
    guid.ToCharArray(buffer, true);
    EXPECT_STREQ("01234567-89AB-CDEF-0123-456789ABCDEF", buffer);
}

TEST(Guid, HexadecimalHelpers)
{
    unsigned char bytes[4] = {};
    // The length counts characters, so 4 of them fill 2 bytes. With true the byte order is
    // reversed, FF before 0A, but the digits within a byte keep their order.
    EXPECT_TRUE(FromBinaryHex("0aFF", 4, bytes, true));
    EXPECT_EQ(0xFF, bytes[0]);
    EXPECT_EQ(0x0A, bytes[1]);
    EXPECT_TRUE(FromBinaryHex("0aFF", 4, bytes, false));
    EXPECT_EQ(0x0A, bytes[0]);
    EXPECT_EQ(0xFF, bytes[1]);
    EXPECT_FALSE(FromBinaryHex("0g", 2, bytes, false));
    bytes[0] = 0;
    // The first pair is stored before the bad one is met, so after a false result the target may
    // be partly overwritten.
    EXPECT_FALSE(FromBinaryHex("12zz", 4, bytes, false));
    EXPECT_EQ(0x12, bytes[0]);
    // These bytes lie outside ASCII and are negative where char is signed; they must still count
    // as non-digits.
    EXPECT_FALSE(FromBinaryHex("\xC1\x80", 2, bytes, false));

    const unsigned char value[3] = {0x01, 0xAB, 0xF0};
    // Three bytes give exactly 6 characters and there is no room for a terminator, hence the
    // explicit length below.
    char text[6];
    ToBinaryHex(value, 3, text, false);
    EXPECT_EQ("01ABF0", std::string(text, 6));
    ToBinaryHex(value, 3, text, true);
    EXPECT_EQ("F0AB01", std::string(text, 6));

    // An odd length breaks a precondition and ends the process instead of returning false. The
    // pattern is a regular expression, so the parentheses of the assertion text are escaped.
    EXPECT_DEATH(FromBinaryHex("123", 3, bytes, false), "0 == \\(in_sourceLength % 2\\)");
}
