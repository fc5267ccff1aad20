// The string functions against their ODBC definitions, in narrow and wide
// text: one table per function, each row naming where the forms differ on
// purpose. Also the piecewise delivery of CONCAT and REPEAT, the cap on their
// length, and results in UTF-8, UTF-16LE and Latin-1.
#include "scalar_string_testing.h"

#include "ExceptionTesting.h"

#include "SQLEngine/ETree/Value/ScalarFunctions/ETByteStringFns.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETStringFns.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"

#include <unicode/locid.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace ETreeTesting;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::ENC_LATIN1;
using Tavro::Support::ENC_UTF_16LE;
using Tavro::Support::ENC_UTF_8;
using Tavro::Support::EncodingType;
using Tavro::Support::SqlTypeMetadata;
using TextRow = FormRow<std::string>;
using IntRow = FormRow<int>;

namespace {

// Case mapping follows ICU's default locale, which ICU takes from the
// environment: pinned here, so that a Turkish LANG cannot change UCASE('i').
class PinnedLocaleEnvironment : public ::testing::Environment
{
public:
    // GoogleTest calls SetUp once before the first test of a run, and because the environment is
    // registered from a static initialiser, it is in place before main starts the tests. The
    // default locale is process-wide, so the case mapping tests depend on no later code changing
    // it.
    void SetUp() override
    {
        // ICU functions return at once when the status passed in already holds a failure, so it
        // has to start as U_ZERO_ERROR or setDefault would do nothing.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale::getUS(), status);
        // U_SUCCESS also accepts ICU's warning codes, so the set-up fails only on a real error.
        ASSERT_TRUE(U_SUCCESS(status));
    }
};

::testing::Environment* const g_locale = ::testing::AddGlobalTestEnvironment(new PinnedLocaleEnvironment());

// A nullopt converts to an empty std::optional of any value type, so this one constant serves the
// int rows as well as the text rows.
const std::nullopt_t NULL_RESULT = std::nullopt;

// Whether the call raises the engine error with that message key and state.
template <class Call>
::testing::AssertionResult RaisesSqlError(const char* in_key, Tavro::Support::DiagState in_state, Call in_call)
{
    // The handler takes only ErrorException. An exception of another type leaves this function and
    // fails the test through GoogleTest itself, instead of being reported as a mismatch here.
    try
    {
        in_call();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        // Both the key and the state have to match. The failure text prints just the key, so a
        // report that shows the expected key means that the state was the part that differed.
        if ((e.GetMessageKeyOrText().GetAsUTF8() == in_key) && (e.GetStateKey() == in_state))
        {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "raised " << e.GetMessageKeyOrText().GetAsUTF8();
    }
    // This line is reached only when the call returned normally, which counts as a failure too.
    return ::testing::AssertionFailure() << "raised nothing";
}

// A node of class Fn over narrow text arguments of one encoding (or
// integers), with its constructor's own further parameters.
template <class Fn, class... Extra>
struct ByteCall
{
    // The extra parameters are passed on to MakeFn after the arguments. With an empty Extra pack,
    // as for ETCharFn, the node is built from the arguments alone.
    ByteCall(const std::vector<Arg>& in_args, TextForm in_form, Extra... in_extra)
        : m_arguments(in_args, in_form), m_node(MakeFn<Fn>(m_arguments, in_extra...))
    {
    }

    // Members are initialised in the order of their declaration, not of the initialiser list, and
    // m_node is built from m_arguments. This order has to stay: swapped, MakeFn would read an
    // object that is not constructed yet. It also means the node is destroyed before its
    // arguments.
    CallArguments m_arguments;
    AutoPtr<Fn> m_node;
};

// One retrieval from the offset, at most the maximum size.
struct Piece
{
    std::string m_bytes;
    // The answer of RetrieveData: true while bytes of the result remain after this piece.
    bool m_hasMore;
};

// Each call builds a fresh request, so nothing but the node itself could carry a position from one
// piece to the next. A maximum of -1 sets no limit: the tests expect the rest of the result from
// the offset on.
Piece ReadPiece(ETValueExpr& io_node, SqlTypeMetadata& in_type, int64_t in_offset, int64_t in_maxSize)
{
    ETDataRequest request(&in_type, false);
    request.SetOffset(in_offset);
    request.SetMaxSize(in_maxSize);
    // The flag is cleared before the retrieval, so a NULL found afterwards was set by the node.
    request.GetSqlData()->SetNull(false);
    const bool hasMore = io_node.RetrieveData(request);
    // A non-fatal check is needed here: GoogleTest's ASSERT macros return without a value and do
    // not compile in a function that returns a Piece.
    EXPECT_FALSE(request.GetSqlData()->IsNull());
    const auto* bytes = static_cast<const char*>(request.GetSqlData()->GetBuffer());
    // The bytes are copied with their explicit length, because they may contain NUL bytes, as
    // UTF-16 text does, and because the buffer belongs to the request, which ends with this
    // function.
    return Piece{std::string(bytes, request.GetSqlData()->GetLength()), hasMore};
}

std::string Repeated(const std::string& in_text, size_t in_count)
{
    std::string text;
    for (size_t copy = 0; copy < in_count; ++copy)
    {
        text += in_text;
    }
    return text;
}

// A declared result length that no test reaches.
constexpr uint64_t LONG_RESULT = 1u << 30;

// Rows of a function on raw bytes, over arguments of both forms: the bytes
// of the form's encoding come back as they went in.
template <class Fn>
void ExpectByteRows(const std::vector<std::pair<std::vector<Arg>, std::optional<std::string>>>& in_rows)
{
    // The node is told the same encoding that its arguments use in the current form, so joined or
    // repeated bytes need no conversion. The large declared length keeps these rows away from the
    // length cap, which has a test of its own.
    for (const TextForm form : {TextForm::NARROW, TextForm::WIDE})
    {
        for (const auto& row : in_rows)
        {
            ByteCall<Fn, uint64_t, EncodingType> call(row.first, form, LONG_RESULT, TextType(form)->GetEncoding());
            EXPECT_EQ(row.second, ReadResult(*call.m_node, form)) << NameOf(form) << " " << Describe(row.first);
        }
    }
}

} // namespace

TEST(ScalarStringTest, AsciiGivesTheFirstCodeAndNullForEmptyText)
{
    // For 'é' the two bytes C3 A9 decode to 3 * 64 + 41 = 233 = 0xE9, while reading just the first
    // byte would give 195. Characters above 255 have no single-byte code and are answered with 63,
    // the code of '?'.
    ExpectRows<ETAsciiFn, int>({
        Same<int>({Text("")}, NULL_RESULT, "empty text"),
        Same<int>({Text("A")}, 65),
        Same<int>({Text("ABC")}, 65),
        // Both forms read the first character, not its first byte.
        Same<int>({Text("\xC3\xA9")}, 0xE9, "UTF-8 'é'"),
        Same<int>({Text("\xC3\xA9x")}, 0xE9, "UTF-8 'é' before ASCII"),
        Same<int>({Text("a\xC3\xA9")}, 97, "ASCII before 'é'"),
        Same<int>({Text("\xE2\x82\xAC")}, 63, "U+20AC is above 255"),
        Same<int>({Text("\xF0\x9F\x98\x80")}, 63, "a surrogate pair is one code point"),
    });
    ExpectNullForEachNullArgument<ETAsciiFn, int>({Text("A")});
}

TEST(ScalarStringTest, AsciiOfNarrowLatin1TextIsItsFirstByte)
{
    CallArguments arguments({Text("x")}, TextForm::NARROW);
    // The encoding has to be changed before MakeFn builds the node. In UTF-8 the byte E9 would
    // open a three-byte sequence, but the 't' after it cannot continue one. In Latin-1 it is a
    // character by itself, with code 233.
    arguments.m_types[0]->SetEncoding(ENC_LATIN1);
    arguments.m_list.Attach(new ETValueList());
    arguments.m_list->AppendNode(Shared(new ProbeValue({TestCell::Text("\xE9t\xE9")})));
    AutoPtr<ETAsciiFn<std::string>> node = MakeFn<ETAsciiFn<std::string>>(arguments);
    EXPECT_EQ(233, ReadInteger(*node));
}

TEST(ScalarStringTest, CharGivesTheLatin1CharacterInTheResultEncoding)
{
    struct EncodingCase
    {
        int16_t m_sqlType;
        EncodingType m_encoding;
        // The expected bytes of character 233. It lies above 127, so its bytes differ in the three
        // encodings, which 'A' could not show for UTF-8 against Latin-1.
        std::string m_e9;
    };
    const EncodingCase encodings[] = {
        {SQL_VARCHAR, ENC_UTF_8, "\xC3\xA9"},
        {SQL_WVARCHAR, ENC_UTF_16LE, std::string("\xE9\x00", 2)},
        {SQL_VARCHAR, ENC_LATIN1, "\xE9"},
    };
    for (const EncodingCase& encoding : encodings)
    {
        AutoPtr<SqlTypeMetadata> result = TextType(encoding.m_sqlType, encoding.m_encoding);
        const std::string a = Encoded("A", encoding.m_encoding);
        // The NUL character is built with a count, because a plain literal converted to
        // std::string would end at the NUL and give empty text.
        const std::string nul = Encoded(std::string(1, '\0'), encoding.m_encoding);
        // The codes run from 0 to 255. The rows take 0 as a valid character and the neighbours -1
        // and 256 just outside, which give NULL and not a wrapped code: 256 cut to one byte would
        // pass for 0.
        const std::vector<std::pair<Arg, std::optional<std::string>>> rows = {
            {Int(65), a},           {Int(233), encoding.m_e9},      {Int(0), nul}, {Int(256), NULL_RESULT},
            {Int(-1), NULL_RESULT}, {Int(0).AsNull(), NULL_RESULT},
        };
        for (const auto& row : rows)
        {
            ByteCall<ETCharFn> call({row.first}, TextForm::NARROW);
            EXPECT_EQ(row.second, ReadText(*call.m_node, *result))
                << "CHAR" << Describe({row.first}) << " in encoding " << encoding.m_encoding;
        }
    }
    // This checks the expectation itself: if Encoded dropped the NUL, the row for CHAR(0) would
    // compare with empty text and could no longer tell one NUL character from no character.
    EXPECT_EQ(1u, Encoded(std::string(1, '\0'), ENC_UTF_8).size()) << "CHAR(0) is one NUL character";
}

TEST(ScalarStringTest, ConcatJoinsTheBytesOfBothArguments)
{
    // Empty and NULL are kept apart: an empty argument adds no bytes, whereas a NULL on either
    // side makes the whole result NULL, even when the text behind it is empty.
    const std::vector<std::pair<std::vector<Arg>, std::optional<std::string>>> rows = {
        {{Text("ab"), Text("cd")}, "abcd"},
        {{Text(""), Text("")}, ""},
        {{Text(""), Text("x")}, "x"},
        {{Text("\xC3\xA9"), Text("\xE2\x82\xAC")}, "\xC3\xA9\xE2\x82\xAC"},
        {{Text("ab").AsNull(), Text("cd")}, NULL_RESULT},
        {{Text("ab"), Text("").AsNull()}, NULL_RESULT},
    };
    ExpectByteRows<ETConcatFn>(rows);
}

TEST(ScalarStringTest, ConcatDeliversTheRequestedPartOnly)
{
    ByteCall<ETConcatFn, uint64_t, EncodingType> call({Text("abc"), Text("def")}, TextForm::NARROW, LONG_RESULT,
                                                      ENC_UTF_8);
    AutoPtr<SqlTypeMetadata> type = TextType(TextForm::NARROW);
    // The full result is "abcdef", with the seam between the arguments at offset 3. Offset 2 with
    // maximum 2 crosses the seam and gives "cd", and offset 1 with maximum 1 stays inside the
    // first argument. Offsets 6 and 9, at and beyond the end, give nothing and report no more. A
    // maximum of 0 at offset 0 delivers nothing but still reports that more follows.
    const struct
    {
        int64_t m_offset;
        int64_t m_maxSize;
        const char* m_bytes;
        bool m_hasMore;
    } pieces[] = {
        {0, 4, "abcd", true}, {4, 4, "ef", false}, {6, 4, "", false},     {9, -1, "", false},
        {1, 1, "b", true},    {2, 2, "cd", true},  {3, -1, "def", false}, {0, 0, "", true},
    };
    // One node serves all the pieces, and their offsets go back as well as forward. The answer
    // must therefore follow from the offset in the request and not from the piece read before.
    for (const auto& piece : pieces)
    {
        const Piece read = ReadPiece(*call.m_node, *type, piece.m_offset, piece.m_maxSize);
        EXPECT_EQ(piece.m_bytes, read.m_bytes) << "offset " << piece.m_offset << " maximum " << piece.m_maxSize;
        EXPECT_EQ(piece.m_hasMore, read.m_hasMore) << "offset " << piece.m_offset << " maximum " << piece.m_maxSize;
    }
}

TEST(ScalarStringTest, InsertDeletesLengthUnitsAtStartAndInserts)
{
    // In the limits row the start INT_MIN counts as 1 and the length INT_MAX then covers the whole
    // text. Adding 1 + INT_MAX would not fit a 32-bit int. Literals such as "\xC3\xA9" "a" are
    // split on purpose: 'a' is a hexadecimal digit and would otherwise become part of the escape
    // before it.
    ExpectRows<ETInsertFn, std::string>({
        Same<std::string>({Text("abcdef"), Int(3), Int(2), Text("XY")}, "abXYef"),
        Same<std::string>({Text("abc"), Int(0), Int(1), Text("X")}, "Xbc", "a start below 1 counts as 1"),
        Same<std::string>({Text("abc"), Int(10), Int(5), Text("X")}, "abcX", "a start beyond the end appends"),
        Same<std::string>({Text("abc"), Int(2), Int(-1), Text("X")}, "aXbc", "a negative length deletes nothing"),
        Same<std::string>({Text("abc"), Int(4), Int(0), Text("")}, "abc"),
        Same<std::string>({Text("abc"), Int(INT_MIN), Int(INT_MAX), Text("X")}, "X", "no overflow at the limits"),
        Same<std::string>({Text(""), Int(1), Int(1), Text("X")}, "X"),
        Same<std::string>({Text("\xC3\xA9"
                                "a"),
                           Int(2), Int(1), Text("X")},
                          "\xC3\xA9X", "UTF-8 counts characters and keeps 'é' whole"),
    });
    ExpectNullForEachNullArgument<ETInsertFn, std::string>({Text("abc"), Int(1), Int(1), Text("X")});
}

TEST(ScalarStringTest, InsertReusesItsNarrowBufferAndGrowsItToTheNeededSize)
{
    AutoPtr<SqlTypeMetadata> type = TextType(TextForm::NARROW);
    CallArguments arguments({Text("x"), Int(2), Int(0), Text("x")}, TextForm::NARROW);
    // The text grows, shrinks, then grows again within what the buffer holds.
    std::vector<TestCell> texts = {TestCell::Text("abc"), TestCell::Text(std::string(100, 'a')), TestCell::Text("ab"),
                                   TestCell::Text(std::string(50, 'b'))};
    // The prepared list is replaced by probes so that one node sees a different text at each read.
    // The first probe moves through its four cells, while the probes with one cell keep giving the
    // same start, length and inserted text.
    arguments.m_list.Attach(new ETValueList());
    arguments.m_list->AppendNode(Shared(new ProbeValue(texts)));
    arguments.m_list->AppendNode(Shared(new ProbeValue({TestCell::Int32(2)})));
    arguments.m_list->AppendNode(Shared(new ProbeValue({TestCell::Int32(0)})));
    arguments.m_list->AppendNode(Shared(new ProbeValue({TestCell::Text("XY")})));
    AutoPtr<ETInsertFn<std::string>> node = MakeFn<ETInsertFn<std::string>>(arguments);
    // No buffer exists before the first row is evaluated.
    EXPECT_EQ(0u, node->GetScratchCapacity());

    EXPECT_EQ(std::string("aXYbc"), ReadText(*node, *type));
    // The capacity is exactly the needed size, with no rounding up: 3 bytes of text plus 2
    // inserted make 5. An allocation policy that keeps spare room would have to change these
    // numbers.
    EXPECT_EQ(5u, node->GetScratchCapacity());
    EXPECT_EQ("a" + std::string("XY") + std::string(99, 'a'), ReadText(*node, *type));
    // 100 bytes of text plus 2 inserted need 102, so the buffer of 5 has to grow.
    EXPECT_EQ(102u, node->GetScratchCapacity());
    EXPECT_EQ(std::string("aXYb"), ReadText(*node, *type));
    // This result needs 50 + 2 = 52 bytes and fits in the 102 already held. The shorter row before
    // it, with 4 bytes, must not have given the buffer back.
    EXPECT_EQ("bXY" + std::string(49, 'b'), ReadText(*node, *type));
    EXPECT_EQ(102u, node->GetScratchCapacity()) << "reused, not shrunk";
}

TEST(ScalarStringTest, CaseMappingIsFullUnicodeInBothForms)
{
    // Upper-casing can lengthen text: 40 'ß' become 80 letters. In UTF-8 both take 80 bytes, but
    // in UTF-16 the result needs 80 units where the text had 40, so a buffer sized from the wide
    // argument would be too small.
    ExpectRows<ETUCaseFn, std::string>({
        Same<std::string>({Text("stra\xC3\x9F"
                                "e")},
                          "STRASSE", "'ß' upper-cases to two letters"),
        Same<std::string>({Text("abc 1")}, "ABC 1"),
        Same<std::string>({Text(Repeated("\xC3\x9F", 40))}, std::string(80, 'S'), "twice as long as the text"),
        Same<std::string>({Text("i")}, "I", "not Turkish: the locale is pinned"),
        Same<std::string>({Text("")}, ""),
    });
    // The first character is 'À', two bytes in UTF-8. Lowering byte by byte in the ASCII range
    // would change just the 'B' after it, so this row shows that the mapping works on decoded
    // characters.
    ExpectRows<ETLCaseFn, std::string>({
        Same<std::string>({Text("\xC3\x80"
                                "B")},
                          "\xC3\xA0"
                          "b",
                          "narrow text is decoded too"),
        Same<std::string>({Text("I")}, "i", "not Turkish: the locale is pinned"),
        Same<std::string>({Text("")}, ""),
    });
    ExpectNullForEachNullArgument<ETUCaseFn, std::string>({Text("a")});
    ExpectNullForEachNullArgument<ETLCaseFn, std::string>({Text("a")});
}

TEST(ScalarStringTest, CaseMappingWritesTheResultEncoding)
{
    AutoPtr<SqlTypeMetadata> latin1 = TextType(SQL_VARCHAR, ENC_LATIN1);
    CallArguments arguments({Text("\xC3\xA0"
                                  "b")},
                            TextForm::WIDE);
    // The node holds wide text while the request asks for Latin-1, so the mapped 'À' has to arrive
    // as the single byte C0. The argument form does not decide the encoding of the output.
    AutoPtr<ETUCaseFn<Tavro::Support::tavro_wstring>> node =
        MakeFn<ETUCaseFn<Tavro::Support::tavro_wstring>>(arguments);
    EXPECT_EQ(std::string("\xC0"
                          "B"),
              ReadText(*node, *latin1));
}

TEST(ScalarStringTest, LeftAndRightTakeCountUnits)
{
    // Counts beyond the text are cut to its length and negative ones count as 0. For 'é' a count
    // of 1 has to take both bytes; cutting after one byte would leave a lone C3, which is not
    // valid UTF-8.
    ExpectRows<ETLeftFn, std::string>({
        Same<std::string>({Text("abc"), Int(5)}, "abc"),
        Same<std::string>({Text("abc"), Int(2)}, "ab"),
        Same<std::string>({Text("abc"), Int(-1)}, ""),
        Same<std::string>({Text("abc"), Int(INT_MIN)}, ""),
        Same<std::string>({Text(""), Int(3)}, ""),
        Same<std::string>({Text("\xC3\xA9"), Int(1)}, "\xC3\xA9", "UTF-8 counts characters and keeps 'é' whole"),
    });
    // Counting from the end needs the same care: the last byte of "a\xC3\xA9" is A9, a
    // continuation byte, so the result has to begin one byte earlier to hold the whole character.
    ExpectRows<ETRightFn, std::string>({
        Same<std::string>({Text("abc"), Int(2)}, "bc"),
        Same<std::string>({Text("abc"), Int(9)}, "abc"),
        Same<std::string>({Text("abc"), Int(-1)}, ""),
        Same<std::string>({Text("a\xC3\xA9"), Int(1)}, "\xC3\xA9", "UTF-8 counts characters"),
    });
    ExpectNullForEachNullArgument<ETLeftFn, std::string>({Text("abc"), Int(1)});
    ExpectNullForEachNullArgument<ETRightFn, std::string>({Text("abc"), Int(1)});
}

TEST(ScalarStringTest, LengthCountsUnitsWithoutTrailingBlanks)
{
    // Rows made with Same expect one answer from both forms. A row in plain braces gives the
    // narrow answer first and the wide one second, as for the trailing tab: 3 narrow, 2 wide.
    ExpectRows<ETLengthFn, int>({
        Same<int>({Text("ab  ")}, 2),
        Same<int>({Text("")}, 0),
        Same<int>({Text("   ")}, 0),
        Same<int>({Text("  a")}, 3, "leading blanks count"),
        {{Text("ab\t")}, 3, 2, "narrow keeps a trailing tab, wide drops it"},
        Same<int>({Text("\xC3\xA9")}, 1, "UTF-8 counts characters"),
        Same<int>({Text("\xF0\x9F\x98\x80")}, 1, "a surrogate pair is one character"),
    });
    ExpectNullForEachNullArgument<ETLengthFn, int>({Text("a")});
}

TEST(ScalarStringTest, LocateAnswersTheFirstPositionOrZero)
{
    // The search text comes first and the searched text second. The empty search text differs
    // between the forms only while there is text to search: in an empty text both forms answer 0.
    ExpectRows<ETLocate2Fn, int>({
        Same<int>({Text("b"), Text("abcb")}, 2),
        Same<int>({Text("B"), Text("abc")}, 0, "case-sensitive"),
        Same<int>({Text("cd"), Text("abc")}, 0),
        Same<int>({Text("abc"), Text("abc")}, 1),
        {{Text(""), Text("abc")}, 1, 0, "an empty search text: 1 narrow, 0 wide"},
        Same<int>({Text(""), Text("")}, 0),
        {{Text("b"), Text("\xC3\xA9"
                          "b")},
         2,
         2,
         "UTF-8 positions are characters"},
    });
    // The start only skips earlier matches. The answer still counts from the beginning of the
    // text: searching "abcb" for "b" from 3 gives 4, not 2. For the empty search text in "abc",
    // start 3 is the last one that is found in narrow form; start 4, just past the end, gives 0.
    ExpectRows<ETLocate3Fn, int>({
        Same<int>({Text("b"), Text("abcb"), Int(3)}, 4),
        Same<int>({Text("b"), Text("abc"), Int(0)}, 2, "a start below 1 counts as 1"),
        Same<int>({Text("b"), Text("abc"), Int(INT_MIN)}, 2),
        Same<int>({Text("b"), Text("abc"), Int(3)}, 0, "occurrences before the start are not found"),
        Same<int>({Text("c"), Text("abc"), Int(INT_MAX)}, 0),
        {{Text(""), Text("abc"), Int(3)}, 3, 0, "an empty search text: found at the start narrow"},
        Same<int>({Text(""), Text("abc"), Int(4)}, 0, "an empty search text at the end"),
    });
    ExpectNullForEachNullArgument<ETLocate2Fn, int>({Text("a"), Text("abc")});
    ExpectNullForEachNullArgument<ETLocate3Fn, int>({Text("a"), Text("abc"), Int(1)});
}

TEST(ScalarStringTest, TrimsRemoveTheirFormsWhiteSpace)
{
    // Both forms remove blanks and tabs. Line feed, carriage return, vertical tab and form feed
    // are removed in narrow text only, so those rows carry two different expectations.
    ExpectRows<ETLTrimFn, std::string>({
        {{Text("\nx")}, std::string("x"), std::string("\nx"), "narrow trims a line feed, wide does not"},
        Same<std::string>({Text(" \t x ")}, "x "),
        {{Text("\r\v\fx")}, std::string("x"), std::string("\r\v\fx"), "narrow trims six bytes"},
        Same<std::string>({Text("   ")}, "", "all blank gives empty, not NULL"),
        Same<std::string>({Text("")}, ""),
    });
    ExpectRows<ETRTrimFn, std::string>({
        Same<std::string>({Text("x\t ")}, "x"),
        Same<std::string>({Text(" x")}, " x"),
        {{Text("x\r\n")}, std::string("x"), std::string("x\r\n"), "narrow trims control white space"},
        Same<std::string>({Text("  ")}, "", "all blank gives empty, not NULL"),
    });
    ExpectNullForEachNullArgument<ETLTrimFn, std::string>({Text("a")});
    ExpectNullForEachNullArgument<ETRTrimFn, std::string>({Text("a")});
}

TEST(ScalarStringTest, RepeatRepeatsTheBytesCountTimes)
{
    // A count of 0 gives empty text, but a negative count gives NULL. This differs from LEFT and
    // SPACE, where a negative count also gives empty text.
    const std::vector<std::pair<std::vector<Arg>, std::optional<std::string>>> rows = {
        {{Text("ab"), Int(3)}, "ababab"},
        {{Text("ab"), Int(0)}, ""},
        {{Text(""), Int(5)}, ""},
        {{Text("\xC3\xA9"), Int(2)}, "\xC3\xA9\xC3\xA9"},
        {{Text("ab"), Int(-1)}, NULL_RESULT},
        {{Text("ab").AsNull(), Int(2)}, NULL_RESULT},
        {{Text("ab"), Int(2).AsNull()}, NULL_RESULT},
    };
    ExpectByteRows<ETRepeatFn>(rows);
}

TEST(ScalarStringTest, RepeatDeliversTheRequestedPartOnly)
{
    AutoPtr<SqlTypeMetadata> type = TextType(TextForm::NARROW);
    ByteCall<ETRepeatFn, uint64_t, EncodingType> call({Text("abc"), Int(2)}, TextForm::NARROW, LONG_RESULT, ENC_UTF_8);
    const Piece fromFour = ReadPiece(*call.m_node, *type, 4, -1);
    EXPECT_EQ("bc", fromFour.m_bytes);
    EXPECT_FALSE(fromFour.m_hasMore);
    // In "abcabc" the bytes from offset 2 are "cab", which runs across the seam between the two
    // copies. One byte is left after offset 5, so more is reported.
    const Piece middle = ReadPiece(*call.m_node, *type, 2, 3);
    EXPECT_EQ("cab", middle.m_bytes);
    EXPECT_TRUE(middle.m_hasMore);
    EXPECT_EQ("", ReadPiece(*call.m_node, *type, 6, 10).m_bytes);

    // A megabyte in 4 KB pieces, each checked against the repetition, with
    // a text whose length does not divide the piece size.
    const std::string text = "0123456789abcdefg";
    // 1048576 / 17 is 61680 in whole numbers, plus one gives 61681 copies, or 1048577 bytes. That
    // is 256 pieces of 4096 and a last piece of a single byte, so the end of the result is tested
    // as well.
    const int count = (1 << 20) / 17 + 1;
    ByteCall<ETRepeatFn, uint64_t, EncodingType> mega({Text(text), Int(count)}, TextForm::NARROW, LONG_RESULT,
                                                      ENC_UTF_8);
    const uint64_t total = text.size() * static_cast<uint64_t>(count);
    uint64_t offset = 0;
    bool hasMore = true;
    while (hasMore)
    {
        const Piece piece = ReadPiece(*mega.m_node, *type, static_cast<int64_t>(offset), 4096);
        // A short piece is accepted only at the end of the result. The assertion is fatal, so a
        // wrong size stops the test before the bytes are compared at shifted offsets.
        ASSERT_EQ(std::min<uint64_t>(4096, total - offset), piece.m_bytes.size()) << "at " << offset;
        for (size_t index = 0; index < piece.m_bytes.size(); ++index)
        {
            // 4096 leaves a remainder of 16 when divided by 17, so the second piece starts at
            // index 16, the 'g', and each later piece starts one index earlier. The pieces thus
            // begin at different places within the text.
            ASSERT_EQ(text[(offset + index) % text.size()], piece.m_bytes[index]) << "at " << offset + index;
        }
        offset += piece.m_bytes.size();
        hasMore = piece.m_hasMore;
    }
    // The loop trusts the node to say when it has finished; this catches a node that reports the
    // end too early.
    EXPECT_EQ(total, offset);
}

TEST(ScalarStringTest, ConcatAndRepeatRefuseAResultLongerThanTheirResultType)
{
    // REPEAT of a text up to 4096 long is declared 4096: in UTF-8 at most
    // 16384 bytes.
    AutoPtr<SqlTypeMetadata> type = TextType(TextForm::NARROW);
    // A new node is built for each case, because the cap follows from the declared length and the
    // encoding given to the constructor. The request type stays the same throughout and has no
    // part in the cap.
    const auto repeat = [&type](int in_count, uint64_t in_declared, EncodingType in_encoding) {
        ByteCall<ETRepeatFn, uint64_t, EncodingType> call({Text("abcd"), Int(in_count)}, TextForm::NARROW, in_declared,
                                                          in_encoding);
        return ReadText(*call.m_node, *type);
    };
    const char* const key = "RightDataTruncation";
    const Tavro::Support::DiagState state = Tavro::Support::DIAG_STR_RIGHT_TRUNC_ERR;
    // 1073741824 copies of 4 bytes are exactly 2^32 bytes.
    EXPECT_TRUE(RaisesSqlError(key, state, [&] { repeat(1073741824, 4096, ENC_UTF_8); }))
        << "4 GiB wraps to 0 in 32 bits";
    // The cap is 4096 * 4 = 16384 bytes and 4097 copies need 16388. The check that follows reaches
    // the cap exactly and has to succeed.
    EXPECT_TRUE(RaisesSqlError(key, state, [&] { repeat(4097, 4096, ENC_UTF_8); })) << "just over the cap";
    EXPECT_EQ(16384u, repeat(4096, 4096, ENC_UTF_8)->size()) << "just at the cap";
    EXPECT_EQ(4096u, repeat(1024, 4096, ENC_LATIN1)->size());
    // In Latin-1 the cap is 4096 bytes, which 1024 copies fill exactly; 1025 copies need 4100.
    EXPECT_TRUE(RaisesSqlError(key, state, [&] { repeat(1025, 4096, ENC_LATIN1); }))
        << "one byte per Latin-1 character";
    // A declared length beyond 2^31 - 1 bytes is capped there.
    EXPECT_TRUE(RaisesSqlError(key, state, [&] { repeat(1 << 29, uint64_t(1) << 40, ENC_UTF_8); }));

    // The error comes before any byte is delivered: the holder keeps what it
    // had.
    ByteCall<ETConcatFn, uint64_t, EncodingType> concat({Text("ab"), Text("cd")}, TextForm::NARROW, 3, ENC_LATIN1);
    ETDataRequest request(type.Get(), false);
    request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    // This puts known bytes into the holder, so that the comparison below can tell whether the
    // refused call wrote anything.
    ASSERT_FALSE(request.SatisfyWith("kept", 4));
    // The request asks for a single byte, which would fit. The refusal has to come from the length
    // of the whole result, 4 bytes against a cap of 3, and not from the size of the requested
    // part.
    request.SetMaxSize(1);
    EXPECT_TRUE(RaisesSqlError(key, state, [&] { concat.m_node->RetrieveData(request); }));
    EXPECT_EQ("kept", std::string(static_cast<const char*>(request.GetSqlData()->GetBuffer()),
                                  request.GetSqlData()->GetLength()));
    ByteCall<ETConcatFn, uint64_t, EncodingType> fits({Text("ab"), Text("c")}, TextForm::NARROW, 3, ENC_LATIN1);
    EXPECT_EQ(std::string("abc"), ReadText(*fits.m_node, *type));
}

TEST(ScalarStringTest, ReplaceReplacesEveryOccurrenceWithoutOverlap)
{
    // The search goes on after each match. In "aaa" the first two letters match and become "b",
    // and the one left over is too short to match again, giving "ba". Inserted text is skipped as
    // well; otherwise replacing "a" by "aa" would find new matches without end.
    ExpectRows<ETReplaceFn, std::string>({
        Same<std::string>({Text("aaaa"), Text("aa"), Text("b")}, "bb"),
        Same<std::string>({Text("aaa"), Text("aa"), Text("b")}, "ba"),
        Same<std::string>({Text("abc"), Text(""), Text("x")}, "abc", "an empty from changes nothing"),
        Same<std::string>({Text("abc"), Text("b"), Text("")}, "ac"),
        Same<std::string>({Text("aXa"), Text("a"), Text("aa")}, "aaXaa", "the inserted text is not searched"),
        Same<std::string>({Text("abc"), Text("d"), Text("x")}, "abc"),
        Same<std::string>({Text(""), Text("a"), Text("x")}, ""),
        Same<std::string>({Text("\xC3\xA9-\xC3\xA9"), Text("\xC3\xA9"), Text("e")}, "e-e"),
    });
    ExpectNullForEachNullArgument<ETReplaceFn, std::string>({Text("abc"), Text("b"), Text("x")});
}

TEST(ScalarStringTest, ReplaceRefusesAResultBeyondWhatAValueHolds)
{
    // 2^16 occurrences replaced by 2^15 units each make 2^31 units: counted
    // before anything is built, and refused rather than wrapped.
    const std::vector<Arg> args = {Text(std::string(1 << 16, 'a')), Text("a"), Text(std::string(1 << 15, 'x'))};
    // The arguments are built once and shared by both forms. The two node types are separate
    // instantiations, so the form chosen at run time has to be turned into a type by the branch
    // inside the call.
    for (const TextForm form : {TextForm::NARROW, TextForm::WIDE})
    {
        EXPECT_TRUE(RaisesSqlError("RightDataTruncation", Tavro::Support::DIAG_STR_RIGHT_TRUNC_ERR, [&] {
            CallArguments arguments(args, form);
            if (TextForm::NARROW == form)
            {
                ReadResult(*MakeFn<ETReplaceFn<std::string>>(arguments), form);
            }
            else
            {
                ReadResult(*MakeFn<ETReplaceFn<Tavro::Support::tavro_wstring>>(arguments), form);
            }
        })) << NameOf(form);
    }
}

TEST(ScalarStringTest, SoundExCodesTheLetters)
{
    // Four single-byte characters, in both forms.
    ExpectRows<ETSoundExFn, std::string>(
        TextForm::NARROW, {
                              Same<std::string>({Text("Robert")}, "R163"),
                              Same<std::string>({Text("Rupert")}, "R163"),
                              Same<std::string>({Text("Ashcraft")}, "A261", "H between equal codes is dropped"),
                              Same<std::string>({Text("Tymczak")}, "T522"),
                              Same<std::string>({Text("Pfister")}, "P236", "the first letter's code collapses"),
                              Same<std::string>({Text("a")}, "A000"),
                              Same<std::string>({Text("")}, "", "empty, not NULL"),
                          });
    ExpectNullForEachNullArgument<ETSoundExFn, std::string>({Text("a")}, TextForm::NARROW);
    // The accented letter stands first, last, and after a word whose four-character code is
    // already complete. The last case requires the whole text to be checked, even though "Robert"
    // alone settles the result.
    for (const char* text : {"\xC3\xA9", "Ren\xC3\xA9", "Robert \xC3\xA9"})
    {
        EXPECT_TRUE(RaisesSqlError("InvalidArgForSoundExFn", Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,
                                   [&] {
                                       CallArguments arguments({Text(text)}, TextForm::NARROW);
                                       ReadResult(*MakeFn<ETSoundExFn<std::string>>(arguments), TextForm::NARROW);
                                   }))
            << "narrow " << text;
        EXPECT_TRUE(RaisesSqlError("InvalidArgForSoundExFn", Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,
                                   [&] {
                                       CallArguments arguments({Text(text)}, TextForm::WIDE);
                                       ReadResult(*MakeFn<ETSoundExFn<Tavro::Support::tavro_wstring>>(arguments),
                                                  TextForm::WIDE);
                                   }))
            << "wide " << text;
    }
}

TEST(ScalarStringTest, SpaceGivesAtMost255BlanksInTheResultEncoding)
{
    AutoPtr<SqlTypeMetadata> utf8 = TextType(TextForm::NARROW);
    const std::vector<std::pair<Arg, std::optional<std::string>>> rows = {
        {Int(3), "   "},
        {Int(0), ""},
        {Int(-5), ""},
        {Int(300), std::string(255, ' ')}, // never more than 255 blanks
        {Int(INT_MAX), std::string(255, ' ')},
        {Int(1).AsNull(), NULL_RESULT},
    };
    for (const auto& row : rows)
    {
        ByteCall<ETSpaceFn, EncodingType> call({row.first}, TextForm::NARROW, ENC_UTF_8);
        EXPECT_EQ(row.second, ReadText(*call.m_node, *utf8)) << "SPACE" << Describe({row.first});
    }
    AutoPtr<SqlTypeMetadata> utf16 = TextType(SQL_WVARCHAR, ENC_UTF_16LE);
    ByteCall<ETSpaceFn, EncodingType> wide({Int(2)}, TextForm::NARROW, ENC_UTF_16LE);
    // The length is given explicitly because the literal contains NUL bytes: each blank takes two
    // bytes in UTF-16LE, so two blanks make four.
    EXPECT_EQ(std::string(" \0 \0", 4), ReadText(*wide.m_node, *utf16));
    AutoPtr<SqlTypeMetadata> latin1 = TextType(SQL_VARCHAR, ENC_LATIN1);
    ByteCall<ETSpaceFn, EncodingType> single({Int(2)}, TextForm::NARROW, ENC_LATIN1);
    EXPECT_EQ(std::string("  "), ReadText(*single.m_node, *latin1));
}

TEST(ScalarStringTest, SubstringTakesLengthUnitsFromStart)
{
    // Start 4 in a text of three characters is just past the end and gives empty text, not NULL,
    // like the start further out.
    ExpectRows<ETSubstring2Fn, std::string>({
        Same<std::string>({Text("abcdef"), Int(3)}, "cdef"),
        Same<std::string>({Text("abc"), Int(5)}, ""),
        Same<std::string>({Text("abc"), Int(4)}, ""),
        Same<std::string>({Text("abc"), Int(INT_MIN)}, "abc"),
        Same<std::string>({Text("\xC3\xA9"
                                "a"),
                           Int(2)},
                          "a", "UTF-8 counts characters"),
    });
    // The start is raised to 1 before the length is applied, so start -1 with length 2 gives "ab".
    // Counting the length from -1 would use it up on positions -1 and 0. In the rows with INT_MAX,
    // start plus length exceeds a 32-bit int.
    ExpectRows<ETSubstring3Fn, std::string>({
        Same<std::string>({Text("abcdef"), Int(2), Int(3)}, "bcd"),
        Same<std::string>({Text("abc"), Int(-1), Int(2)}, "ab", "a start below 1 does not shorten the result"),
        Same<std::string>({Text("abc"), Int(0), Int(2)}, "ab"),
        Same<std::string>({Text("abc"), Int(2), Int(-1)}, ""),
        Same<std::string>({Text("abc"), Int(2), Int(INT_MAX)}, "bc"),
        Same<std::string>({Text("abc"), Int(INT_MAX), Int(INT_MAX)}, ""),
        Same<std::string>({Text("\xC3\xA9"), Int(1), Int(1)}, "\xC3\xA9", "UTF-8 keeps 'é' whole"),
    });
    ExpectNullForEachNullArgument<ETSubstring2Fn, std::string>({Text("abc"), Int(1)});
    ExpectNullForEachNullArgument<ETSubstring3Fn, std::string>({Text("abc"), Int(1), Int(1)});
}

namespace {

// Text holding characters of two, three and four bytes in UTF-8 (the last a
// surrogate pair in UTF-16) and a combining mark (a character of its own),
// with a trailing blank: 8 characters, 16 bytes.
const std::string E_ACUTE = "\xC3\xA9";
const std::string SHARP_S = "\xC3\x9F";
// Three characters of three bytes each: 9 bytes in UTF-8, but three units in UTF-16.
const std::string NIHONGO = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
// One character that takes four bytes in UTF-8 and two units in UTF-16, so counting bytes or units
// shows up in either form.
const std::string SMILEY = "\xF0\x9F\x98\x80";
// Drawn as one letter, yet two characters and three bytes; the functions may separate the letter
// from its mark.
const std::string COMBINED_E = "e\xCC\x81";
// The positions used by the rows below are: a 1, 'é' 2, the three-byte character 3, the surrogate
// pair 4, e 5, its mark 6, 'ß' 7, blank 8. The parts have to be defined above this line, since
// they are initialised in order.
const std::string MIXED = "a" + E_ACUTE + "\xE6\x97\xA5" + SMILEY + COMBINED_E + SHARP_S + " ";

// Rows that hold alike in both forms.
template <template <class> class Fn, class R>
void ExpectCharacterRows(const std::vector<std::pair<std::vector<Arg>, R>>& in_rows)
{
    std::vector<FormRow<R>> rows;
    for (const auto& row : in_rows)
    {
        rows.push_back(Same<R>(row.first, row.second));
    }
    ExpectRows<Fn, R>(rows);
}

} // namespace

// Positions and lengths are characters, as Python's str counts them, in
// narrow UTF-8 text and in wide UTF-16 text alike.
TEST(ScalarStringTest, TextIsCountedInCharactersInBothForms)
{
    // LENGTH drops the trailing blank of the mixed text and answers 7. Counting bytes would give
    // 15 and counting UTF-16 units 8.
    ExpectCharacterRows<ETLengthFn, int>({
        {{Text(E_ACUTE)}, 1},
        {{Text(SHARP_S)}, 1},
        {{Text(NIHONGO)}, 3},
        {{Text(SMILEY)}, 1},
        {{Text(COMBINED_E)}, 2},
        {{Text(MIXED)}, 7},
    });
    ExpectCharacterRows<ETSubstring3Fn, std::string>({
        {{Text(MIXED), Int(2), Int(3)}, E_ACUTE + "\xE6\x97\xA5" + SMILEY},
        {{Text(NIHONGO), Int(2), Int(1)}, "\xE6\x9C\xAC"},
        {{Text(COMBINED_E), Int(2), Int(1)}, "\xCC\x81"},
        {{Text(SMILEY), Int(1), Int(2)}, SMILEY},
    });
    ExpectCharacterRows<ETSubstring2Fn, std::string>({
        {{Text(MIXED), Int(5)}, COMBINED_E + SHARP_S + " "},
        {{Text(MIXED), Int(9)}, ""},
    });
    ExpectCharacterRows<ETLeftFn, std::string>({
        {{Text(MIXED), Int(3)}, "a" + E_ACUTE + "\xE6\x97\xA5"},
        {{Text(COMBINED_E), Int(1)}, "e"},
    });
    // The last three characters of the mixed text begin with the combining mark, so RIGHT splits
    // it from its 'e'.
    ExpectCharacterRows<ETRightFn, std::string>({
        {{Text(MIXED), Int(3)}, "\xCC\x81" + SHARP_S + " "},
        {{Text(NIHONGO), Int(2)}, "\xE6\x9C\xAC\xE8\xAA\x9E"},
    });
    // 'ß' is the seventh character, but it starts at byte 14 in UTF-8 and at unit 8 in UTF-16. A
    // position found by searching bytes or units has to be converted before it is returned.
    ExpectCharacterRows<ETLocate2Fn, int>({
        {{Text(SHARP_S), Text(MIXED)}, 7},
        {{Text(SMILEY), Text(MIXED)}, 4},
        {{Text("\xE8\xAA\x9E"), Text(NIHONGO)}, 3},
    });
    ExpectCharacterRows<ETLocate3Fn, int>({
        {{Text(E_ACUTE), Text(E_ACUTE + "a" + E_ACUTE), Int(2)}, 3},
        {{Text("e"), Text(MIXED), Int(4)}, 5},
    });
    // In the last row position 2 lies after the whole surrogate pair; a start counted in UTF-16
    // units would insert between its halves.
    ExpectCharacterRows<ETInsertFn, std::string>({
        {{Text(NIHONGO), Int(2), Int(1), Text(SHARP_S)}, "\xE6\x97\xA5" + SHARP_S + "\xE8\xAA\x9E"},
        {{Text(MIXED), Int(4), Int(1), Text("x")}, "a" + E_ACUTE + "\xE6\x97\xA5" "x" + COMBINED_E + SHARP_S + " "},
        {{Text(SMILEY), Int(2), Int(0), Text(E_ACUTE)}, SMILEY + E_ACUTE},
    });
    ExpectCharacterRows<ETReplaceFn, std::string>({
        {{Text(NIHONGO), Text("\xE6\x9C\xAC"), Text(E_ACUTE)}, "\xE6\x97\xA5" + E_ACUTE + "\xE8\xAA\x9E"},
    });
    ExpectCharacterRows<ETLTrimFn, std::string>({{{Text("  " + NIHONGO)}, NIHONGO}});
    ExpectCharacterRows<ETRTrimFn, std::string>({{{Text(SMILEY + "  ")}, SMILEY}});
}

// A single-byte encoding keeps counting bytes, which are its characters.
TEST(ScalarStringTest, NarrowLatin1TextIsCountedInBytes)
{
    AutoPtr<SqlTypeMetadata> latin1 = TextType(SQL_VARCHAR, ENC_LATIN1);
    CallArguments arguments({Text("x"), Int(2), Int(1)}, TextForm::NARROW);
    arguments.m_types[0] = TextType(SQL_VARCHAR, ENC_LATIN1);
    // m_view holds a plain pointer to the metadata. The line above put another object into
    // m_types, so the pointer has to be renewed before MakeFn uses it.
    arguments.m_view[0] = arguments.m_types[0].Get();
    arguments.m_list.Attach(new ETValueList());
    arguments.m_list->AppendNode(Shared(new ProbeValue({TestCell::Text("\xE9\xE9\xE9")})));
    arguments.m_list->AppendNode(Shared(new ProbeValue({TestCell::Int32(2)})));
    arguments.m_list->AppendNode(Shared(new ProbeValue({TestCell::Int32(1)})));
    AutoPtr<ETSubstring3Fn<std::string>> node = MakeFn<ETSubstring3Fn<std::string>>(arguments);
    // Read as UTF-8, E9 would announce a sequence of three bytes. Here each byte is one character,
    // and position 2 with length 1 gives exactly one of them.
    EXPECT_EQ(std::string("\xE9"), ReadText(*node, *latin1));
}

TEST(ScalarStringTest, WideResultsAreEncodedInTheResultEncoding)
{
    // A wide node writes its text into whatever encoding the request's
    // holder has; a narrow node copies its argument's bytes as they are.
    AutoPtr<SqlTypeMetadata> latin1 = TextType(SQL_VARCHAR, ENC_LATIN1);
    CallArguments wide({Text("x\xC3\xA9y"), Int(2), Int(1)}, TextForm::WIDE);
    AutoPtr<ETSubstring3Fn<Tavro::Support::tavro_wstring>> node =
        MakeFn<ETSubstring3Fn<Tavro::Support::tavro_wstring>>(wide);
    EXPECT_EQ(std::string("\xE9"), ReadText(*node, *latin1));
    AutoPtr<SqlTypeMetadata> utf16 = TextType(SQL_WVARCHAR, ENC_UTF_16LE);
    // The same node is read again with another request type, so the conversion has to be made for
    // each request and not fixed by the first one.
    EXPECT_EQ(std::string("\xE9\x00", 2), ReadText(*node, *utf16));
    // In UTF-16 pieces of three bytes end on whole code units.
    CallArguments longer({Text("abcd"), Int(1), Int(4)}, TextForm::WIDE);
    AutoPtr<ETSubstring3Fn<Tavro::Support::tavro_wstring>> whole =
        MakeFn<ETSubstring3Fn<Tavro::Support::tavro_wstring>>(longer);
    // A unit takes two bytes, so a piece of three has room for one whole unit; filling the third
    // byte would split the next.
    EXPECT_EQ(Encoded("abcd", ENC_UTF_16LE), ReadText(*whole, *utf16, 3));
}

TEST(ScalarStringTest, LongResultsEvaluateTheArgumentsOncePerPiece)
{
    CallArguments arguments({Text("x"), Int(2)}, TextForm::NARROW);
    // The plain pointer is kept beside the shared one so that the fetches can be counted at the
    // end, while the node is still alive.
    auto* text = new ProbeValue({TestCell::Text("abcdefgh")});
    arguments.m_list.Attach(new ETValueList());
    arguments.m_list->AppendNode(Shared(text));
    arguments.m_list->AppendNode(Shared(new ProbeValue({TestCell::Int32(2)})));
    AutoPtr<ETSubstring2Fn<std::string>> node = MakeFn<ETSubstring2Fn<std::string>>(arguments);
    AutoPtr<SqlTypeMetadata> type = TextType(TextForm::NARROW);
    // The result has 7 bytes, read 3 at a time: 3, 3 and 1. No argument is kept between pieces, so
    // a long result read in small pieces costs one full evaluation for each piece.
    EXPECT_EQ(std::string("bcdefgh"), ReadText(*node, *type, 3));
    EXPECT_EQ(3u, text->m_retrieveCalls) << "three pieces, three fetches of the whole argument";
}

TEST(ScalarStringTest, LogStringsAreTheClassNames)
{
    CallArguments one({Text("a")}, TextForm::NARROW);
    EXPECT_EQ("ETSoundExFn", MakeFn<ETSoundExFn<std::string>>(one)->GetLogString().GetAsUTF8());
    CallArguments two({Text("a"), Int(1)}, TextForm::WIDE);
    // The name carries no trace of the text form: the wide instantiation logs the plain class
    // name, just as the narrow ones do.
    EXPECT_EQ("ETSubstring2Fn", MakeFn<ETSubstring2Fn<Tavro::Support::tavro_wstring>>(two)->GetLogString().GetAsUTF8());
    CallArguments three({Text("a"), Int(1)}, TextForm::NARROW);
    EXPECT_EQ("ETRepeatFn", MakeFn<ETRepeatFn>(three, LONG_RESULT, ENC_UTF_8)->GetLogString().GetAsUTF8());
    CallArguments four({Int(1)}, TextForm::NARROW);
    EXPECT_EQ("ETSpaceFn", MakeFn<ETSpaceFn>(four, ENC_UTF_8)->GetLogString().GetAsUTF8());
}
