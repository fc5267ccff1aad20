// The store rule of CHAR(n) and VARCHAR(n) columns over values given in
// pieces: what is written of each piece, or the right-truncation error.
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Statement/DML/ETStoreLengthRule.h"
#include "etree_testing.h"

#include "ExceptionTesting.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>
#include <vector>

using Tavro::SQLEngine::ETDataRequest;
using Tavro::SQLEngine::ETStoreLengthRule;
using Tavro::Support::EncodingType;

namespace {

struct StoreCase
{
    EncodingType m_encoding;
    uint64_t m_length;
    // The pieces of one value in the order they arrive; the rule sees them one at a time.
    std::vector<std::string> m_pieces;
    // What is written, or empty when the value is refused.
    std::string m_stored;
    // Kept apart from m_stored, because an empty text alone could also mean a value of which
    // nothing is written.
    bool m_isRefused;
};

// One character in two bytes, so four of them make the 8 bytes named below.
const std::string E_ACUTE = "\xC3\xA9";
const std::string SMILEY = "\xF0\x9F\x98\x80";
// Three characters in nine bytes; with SMILEY's four bytes that makes four characters in 13 bytes.
const std::string NIHONGO = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";

// Works for ASCII only: each character becomes its own byte followed by a zero byte, the low byte
// first as UTF-16LE wants it. "ab" gives 61 00 62 00.
std::string Utf16(const std::string& in_ascii)
{
    std::string units;
    for (const char c : in_ascii)
    {
        units += c;
        units += '\0';
    }
    return units;
}

// Must stay below the string constants: objects of one source file are initialized in the order of
// their definitions, and the cases copy those strings. Only blanks past the limit may be cut, so a
// tab or a letter there refuses the value.
const StoreCase CASES[] = {
    {Tavro::Support::ENC_UTF_8, 4, {"abcd"}, "abcd", false},
    {Tavro::Support::ENC_UTF_8, 4, {"ab"}, "ab", false},
    {Tavro::Support::ENC_UTF_8, 4, {"abcde"}, "", true},
    {Tavro::Support::ENC_UTF_8, 4, {"abcd   "}, "abcd", false},
    {Tavro::Support::ENC_UTF_8, 4, {"abcd  x"}, "", true},
    {Tavro::Support::ENC_UTF_8, 4, {"abcd\t"}, "", true},
    // Characters, not bytes: four of them in 8, 13 and 16 bytes.
    {Tavro::Support::ENC_UTF_8, 4, {E_ACUTE + E_ACUTE + E_ACUTE + E_ACUTE}, E_ACUTE + E_ACUTE + E_ACUTE + E_ACUTE,
     false},
    {Tavro::Support::ENC_UTF_8, 4, {NIHONGO + SMILEY}, NIHONGO + SMILEY, false},
    {Tavro::Support::ENC_UTF_8, 3, {NIHONGO + SMILEY}, "", true},
    {Tavro::Support::ENC_UTF_8, 4, {SMILEY + SMILEY + SMILEY + SMILEY + " "}, SMILEY + SMILEY + SMILEY + SMILEY,
     false},
    // Pieces: the limit is counted over the whole value, and a piece may end
    // inside a character.
    {Tavro::Support::ENC_UTF_8, 4, {"ab", "cd"}, "abcd", false},
    {Tavro::Support::ENC_UTF_8, 4, {"ab", "cd", "  "}, "abcd", false},
    {Tavro::Support::ENC_UTF_8, 4, {"ab", "cd", " x"}, "", true},
    {Tavro::Support::ENC_UTF_8, 2, {"\xC3", "\xA9\xC3", "\xA9"}, E_ACUTE + E_ACUTE, false},
    {Tavro::Support::ENC_UTF_8, 1, {"\xC3", "\xA9\xC3", "\xA9"}, "", true},
    {Tavro::Support::ENC_UTF_16LE, 2, {Utf16("ab  ")}, Utf16("ab"), false},
    {Tavro::Support::ENC_UTF_16LE, 2, {Utf16("abc")}, "", true},
    {Tavro::Support::ENC_LATIN1, 2, {"\xE9\xE9 "}, "\xE9\xE9", false},
    {Tavro::Support::ENC_LATIN1, 2, {"\xE9\xE9\xE9"}, "", true},
};

} // namespace

TEST(StoreLengthRuleTest, KeepsWhatFitsCutsBlanksAndRefusesTheRest)
{
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type = ETreeTesting::MetadataOf(SQL_VARCHAR);
    for (const StoreCase& c : CASES)
    {
        // The type object is shared by all cases, so its encoding has to be set anew for each one
        // before a request is made from it.
        type->SetEncoding(c.m_encoding);
        ETStoreLengthRule rule(c.m_encoding, c.m_length);
        rule.StartValue();
        std::string stored;
        // A refusing piece throws out of the loop, so the pieces after it are not checked. The key
        // stays empty when no piece is refused.
        const std::string key = FerrowTest::RaisedKey([&] {
            for (const std::string& piece : c.m_pieces)
            {
                ETDataRequest request(type.Get(), false);
                request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
                request.SatisfyWith(piece.data(), static_cast<uint32_t>(piece.size()));
                // The check shortens the piece in place. With limit 4, "ab", "cd" and two blanks
                // keep 2, 2 and 0 bytes.
                rule.CheckPiece(*request.GetSqlData());
                // Buffer and length are read after the check, so only the kept part is added. The
                // explicit length also carries the zero bytes of UTF-16.
                stored.append(static_cast<const char*>(request.GetSqlData()->GetBuffer()),
                              request.GetSqlData()->GetLength());
            }
        });
        const std::string value = c.m_pieces.empty() ? std::string() : c.m_pieces[0];
        if (c.m_isRefused)
        {
            // What was stored is not compared here: for "ab", "cd", " x" the first two pieces have
            // already been added when the third is refused.
            EXPECT_EQ("RightDataTruncation", key) << "length " << c.m_length << " first piece " << value;
        }
        else
        {
            EXPECT_EQ("", key) << "length " << c.m_length << " first piece " << value;
            EXPECT_EQ(c.m_stored, stored) << "length " << c.m_length << " first piece " << value;
        }
    }
}

// The count starts again with each value.
TEST(StoreLengthRuleTest, EachValueIsCountedFromItsStart)
{
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type = ETreeTesting::MetadataOf(SQL_VARCHAR);
    ETStoreLengthRule rule(Tavro::Support::ENC_UTF_8, 3);
    // One rule serves three values of exactly the allowed length. If the count ran on, the second
    // value would reach 6 characters against a limit of 3 and be refused.
    for (int value = 0; value < 3; ++value)
    {
        rule.StartValue();
        ETDataRequest request(type.Get(), false);
        request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
        request.SatisfyWith("abc", 3);
        rule.CheckPiece(*request.GetSqlData());
        EXPECT_EQ(3u, request.GetSqlData()->GetLength());
    }
}

TEST(StoreLengthRuleTest, AppliesToCharacterTypesOfAGivenLengthOnly)
{
    for (const int16_t sqlType : {SQL_CHAR, SQL_VARCHAR, SQL_WCHAR, SQL_WVARCHAR})
    {
        Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type = ETreeTesting::MetadataOf(sqlType);
        // Both loops set the same length, so the different answers come from the type alone.
        type->SetLengthOrIntervalPrecision(10);
        EXPECT_TRUE(ETStoreLengthRule::AppliesTo(*type)) << sqlType;
    }
    // Long character types are left out even with a length set, as are types that hold no
    // characters.
    for (const int16_t sqlType : {SQL_LONGVARCHAR, SQL_WLONGVARCHAR, SQL_INTEGER, SQL_VARBINARY})
    {
        Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type = ETreeTesting::MetadataOf(sqlType);
        type->SetLengthOrIntervalPrecision(10);
        EXPECT_FALSE(ETStoreLengthRule::AppliesTo(*type)) << sqlType;
    }
}
