// Character and binary values delivered in parts through the multipart
// converter of a result column, one table of cases per strategy: plain
// copies of code units, re-encoding streams, and hexadecimal or raw bytes;
// with the lengths, truncation, null and broken-source rules of each.
#include "DSI/DSIDriver.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "ExceptionTesting.h"
#include "ODBC/DataWarningOrError.h"
#include "ODBC/OutputDataConverter.h"
#include "ODBC/OutputDataMultipartStrategy.h"
#include "Support/AttributeData.h"
#include "data_transfer_testing.h"

#include <algorithm>
#include <cstring>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::TestCell;
using FerrowTest::TestResult;
using FerrowTest::TestResultScript;

namespace {

// Buffers are filled with this byte before a conversion, so a byte that still holds it afterwards
// was not written. 0xAB also occurs as data in the hexadecimal cases, and those do not compare
// against the mark.
constexpr unsigned char MARK = 0xAB;
// Starting value for lengths and indicators. No case expects 12345, so a call that writes nothing
// fails the comparison, where a starting 0 would pass for the length of an empty value.
constexpr int64_t UNSET = 12345;

// What one call delivered: the whole buffer, the length and indicator
// written, and whether the call reported truncation.
struct Part
{
    // Kept at its full size, past the terminator, so a test can also look at the bytes the call
    // should have left alone.
    std::vector<unsigned char> m_buffer;
    int64_t m_length;
    // Stays UNSET unless ReadInParts was asked for a separate indicator; otherwise both roles
    // share m_length.
    int64_t m_indicator;
    bool m_truncated;

    // Narrow text up to the terminator.
    std::string Text() const
    {
        // If no zero byte is found, end is the end of the buffer and the text then includes
        // whatever fills it, so a missing terminator shows up as a wrong text and not as a read
        // past the buffer.
        const auto end = std::find(m_buffer.begin(), m_buffer.end(), 0);
        return std::string(m_buffer.begin(), end);
    }
};

// Shared steps for the tests below: Prepare builds a result and the strategy chosen for it,
// ReadInParts drains that strategy, and the static helpers turn wide buffers into comparable byte
// strings.
class OutputStrategyTest : public FerrowTest::DataTransferTest
{
protected:
    // The converter was made from the connection, the diagnostics and the result of the fixture,
    // so it is let go before the base class takes those down.
    void TearDown() override
    {
        m_converter.Attach(nullptr);
        DataTransferTest::TearDown();
    }

    // A one-column result holding in_value in its only row, its converter,
    // and a strategy for the C type.
    OutputDataMultipartStrategy& Prepare(int16_t in_sqlType, EncodingType in_encoding, const TestCell& in_value,
                                         int16_t in_cType, bool in_reportTotal = false,
                                         std::vector<int64_t> in_pieceSizes = {})
    {
        // The script describes one column and one row. The piece sizes tell the test result how
        // much to hand out per request, which lets a test force a conversion to go back to its
        // source several times.
        TestResultScript script;
        script.m_columns = {{in_sqlType, 4000, in_encoding}};
        script.m_rows = {{in_value}};
        script.m_pieceSizes = std::move(in_pieceSizes);
        TestResult& result = MakeResult(std::move(script));
        // The result has to stand on its row before the strategy reads from it. A failure is
        // recorded here, but the function goes on because it must return a strategy.
        EXPECT_TRUE(result.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
        // The new converter takes the place of the one from an earlier call. A strategy reference
        // obtained from that earlier Prepare must not be used after this point. The 1 is the
        // column number that errors report back.
        m_converter =
            OutputDataMultipartConverter::MakeNewResultSetMultipartConverter(*m_connection, m_diag.get(), 1, result,
                                                                             in_reportTotal);
        // Gives the converter the row number that its errors carry; the test for null values
        // expects exactly this 1 from GetRowNumber.
        m_converter->SetRow(1);
        // The strategy is chosen here from the column's type and encoding and the C type, so
        // GetStrategy is called after it.
        m_converter->InitializeStrategy(in_cType);
        OutputDataMultipartStrategy& strategy = *m_converter->GetStrategy();
        // Puts the strategy at the start of a value. The test for null values calls it again to
        // convert the same row a second time.
        strategy.ResetForNewValue();
        return strategy;
    }

    // Calls as SQLGetData does with buffers of in_bufferLength bytes until a
    // call completes the value (at most 64 calls).
    std::vector<Part> ReadInParts(OutputDataMultipartStrategy& in_strategy, int64_t in_bufferLength,
                                  bool in_separateIndicator = false)
    {
        std::vector<Part> parts;
        // The limit ends the loop for a strategy that never reports completion; the checks on the
        // number of parts or on the joined text then fail, and the run does not hang.
        while (in_strategy.HasMoreToDeliver() && parts.size() < 64)
        {
            // Every call gets a fresh marked buffer, so bytes left from the previous part cannot
            // be mistaken for output of this one.
            Part part{std::vector<unsigned char>(static_cast<size_t>(in_bufferLength), MARK), UNSET, UNSET, false};
            // The target points into the buffer of this iteration and goes away with it. Whoever
            // converts again after the loop has to set a new target first.
            AutoPtr<SqlCData> target = MakeTarget(in_strategy.GetTargetType(), part.m_buffer.data(), in_bufferLength);
            in_strategy.SetTarget(target.Get());
            // With one variable for both roles, as an application passes a single StrLen_or_Ind
            // pointer, the value left after the call is the length or SQL_NO_TOTAL; with two, the
            // indicator can be checked alone.
            part.m_truncated =
                in_strategy.Convert(&part.m_length, in_separateIndicator ? &part.m_indicator : &part.m_length);
            parts.push_back(part);
        }
        return parts;
    }

    // The application's narrow encoding on the connection.
    EncodingType AppEncoding()
    {
        return static_cast<EncodingType>(
            m_connection->GetProperty(Tavro::DSI::DSI_CONN_APP_CHAR_ENCODING)->GetInt16Value());
    }

    // Bytes in one code unit of the driver manager's wide encoding. It depends on the platform, so
    // the tests state buffer sizes and lengths as multiples of it.
    static int Unit() { return FerrowTest::ODBCTestEnvironment::CodeUnitBytes(); }

    // Text in the driver manager's wide encoding, without its terminator.
    static std::string Wide(const std::string& in_utf8)
    {
        // ToWide ends its result with one zero code unit, which is cut off here so that texts can
        // be joined and compared without terminators between them.
        std::vector<unsigned char> units = FerrowTest::ToWide(in_utf8);
        return std::string(units.begin(), units.end() - Unit());
    }

    // The wide text bytes of a part, up to its terminator.
    static std::string WideBytes(const Part& in_part)
    {
        const size_t unit = static_cast<size_t>(Unit());
        for (size_t at = 0; at + unit <= in_part.m_buffer.size(); at += unit)
        {
            // A whole code unit must be zero. Looking for a single zero byte would stop inside
            // ordinary text: in UTF-16LE the letter a is 61 00. Bytes beyond the last full unit
            // are not looked at.
            if (std::all_of(in_part.m_buffer.begin() + at, in_part.m_buffer.begin() + at + unit,
                            [](unsigned char b) { return 0 == b; }))
            {
                return std::string(in_part.m_buffer.begin(), in_part.m_buffer.begin() + at);
            }
        }
        // This text equals no expected value, so a part without a terminator fails the comparison.
        return "<unterminated>";
    }

    // Holds the converter of the latest Prepare, and through it the strategy the test is working
    // with.
    AutoPtr<OutputDataMultipartConverter> m_converter;
};

// One row of a table of parts: the text up to the terminator, what the length variable holds after
// the call, and whether the call reported truncation.
struct ExpectedPart
{
    std::string m_text;
    int64_t m_length;
    bool m_truncated;
};

// The fatal check on the count ends this function before an index could run past the shorter list.
// It does not end the calling test, which goes on with its next case.
void ExpectParts(const std::vector<ExpectedPart>& in_expected, const std::vector<Part>& in_parts)
{
    ASSERT_EQ(in_expected.size(), in_parts.size());
    for (size_t i = 0; i < in_parts.size(); ++i)
    {
        SCOPED_TRACE("part " + std::to_string(i + 1));
        EXPECT_EQ(in_expected[i].m_text, in_parts[i].Text());
        EXPECT_EQ(in_expected[i].m_length, in_parts[i].m_length);
        EXPECT_EQ(in_expected[i].m_truncated, in_parts[i].m_truncated);
    }
}

// Parts depend on the buffer alone. Ten characters into 4 bytes leave room for three and the
// terminator, so they arrive as 3 + 3 + 3 + 1, and pieces of 2 from the source give the same
// parts. In the case with 6 bytes the first two pieces give 1 + 3 = 4 characters, so the part of
// five has to reach into the third.
TEST_F(OutputStrategyTest, NarrowCopyInPartsWhateverPiecesTheSourceGives)
{
    const struct
    {
        const char* m_name;
        std::vector<int64_t> m_pieceSizes;
        int64_t m_bufferLength;
        std::vector<ExpectedPart> m_parts;
    } cases[] = {
        {"4-byte buffer",
         {},
         4,
         {{"012", SQL_NO_TOTAL, true}, {"345", SQL_NO_TOTAL, true}, {"678", SQL_NO_TOTAL, true}, {"9", 1, false}}},
        {"pieces of 2",
         {2},
         4,
         {{"012", SQL_NO_TOTAL, true}, {"345", SQL_NO_TOTAL, true}, {"678", SQL_NO_TOTAL, true}, {"9", 1, false}}},
        {"pieces of 1, 3, then 7",
         {1, 3, 7},
         6,
         {{"01234", SQL_NO_TOTAL, true}, {"56789", 5, false}}},
        {"one byte short", {}, 10, {{"012345678", SQL_NO_TOTAL, true}, {"9", 1, false}}},
        {"exact fit", {}, 11, {{"0123456789", 10, false}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        OutputDataMultipartStrategy& strategy =
            Prepare(SQL_VARCHAR, AppEncoding(), TestCell::Bytes("0123456789"), SQL_C_CHAR, false, c.m_pieceSizes);
        // The narrow text already has the application's encoding, so the strategy that copies
        // one-byte units is expected; without this check the case could pass through a re-encoding
        // path.
        EXPECT_NE(nullptr, dynamic_cast<OutputDataCopyStrategy<1>*>(&strategy));
        ExpectParts(c.m_parts, ReadInParts(strategy, c.m_bufferLength));
        // Once the last part is out the strategy must say so, since this answer is what ends the
        // loop in ReadInParts.
        EXPECT_FALSE(strategy.HasMoreToDeliver());
    }
}

// Checks rounding down to whole code units. With units of 2 bytes the buffer has 7 bytes: three
// units fit, two of them text, and byte 7 belongs to no unit. Six letters therefore take three
// parts.
TEST_F(OutputStrategyTest, WideCopyUsesWholeCodeUnitsOfTheBuffer)
{
    const std::string text = Wide("abcdef");
    OutputDataMultipartStrategy& strategy =
        Prepare(SQL_WVARCHAR, FerrowTest::ODBCTestEnvironment::WideEncoding(), TestCell::Bytes(text), SQL_C_WCHAR);
    // The copy strategy is a template on the unit size, and the size is known only at run time, so
    // each possible type is tested in its own branch.
    if (2 == Unit())
    {
        EXPECT_NE(nullptr, dynamic_cast<OutputDataCopyStrategy<2>*>(&strategy));
    }
    else
    {
        EXPECT_NE(nullptr, dynamic_cast<OutputDataCopyStrategy<4>*>(&strategy));
    }
    // One byte over three code units: two of text and the terminator.
    const std::vector<Part> parts = ReadInParts(strategy, 3 * Unit() + 1);
    ASSERT_EQ(3u, parts.size());
    const char* expected[] = {"ab", "cd", "ef"};
    for (size_t i = 0; i < parts.size(); ++i)
    {
        EXPECT_EQ(Wide(expected[i]), WideBytes(parts[i]));
        EXPECT_EQ(MARK, parts[i].m_buffer.back()) << "the odd byte stays unused";
        EXPECT_EQ(i + 1 < parts.size(), parts[i].m_truncated);
        // Lengths of wide text count bytes, not characters: the last part, two letters, reports 4
        // with units of 2 bytes and 8 with units of 4.
        EXPECT_EQ(i + 1 < parts.size() ? SQL_NO_TOTAL : 2 * Unit(), parts[i].m_length);
    }
}

// An empty value is complete even in a buffer of 0 bytes, while abc is cut in both sizes. The
// length of a cut value is SQL_NO_TOTAL, or 3 when the total was asked for.
TEST_F(OutputStrategyTest, BuffersWithRoomForTheTerminatorAtMost)
{
    const struct
    {
        const char* m_value;
        int64_t m_bufferLength;
        bool m_reportTotal;
        bool m_truncated;
        int64_t m_length;
    } cases[] = {
        {"", 1, false, false, 0},  {"", 0, false, false, 0},  {"", 1, true, false, 0},
        {"abc", 1, false, true, SQL_NO_TOTAL}, {"abc", 0, false, true, SQL_NO_TOTAL},
        {"abc", 1, true, true, 3}, {"abc", 0, true, true, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.m_value + "' into " + std::to_string(c.m_bufferLength) +
                     (c.m_reportTotal ? " with total" : ""));
        OutputDataMultipartStrategy& strategy =
            Prepare(SQL_VARCHAR, AppEncoding(), TestCell::Bytes(c.m_value), SQL_C_CHAR, c.m_reportTotal);
        // The real buffer has 4 bytes although the target is told 1 or 0, so a write beyond the
        // stated length lands in memory the test owns and can be seen.
        std::vector<unsigned char> buffer(4, MARK);
        AutoPtr<SqlCData> target = MakeTarget(SQL_C_CHAR, buffer.data(), c.m_bufferLength);
        strategy.SetTarget(target.Get());
        int64_t length = UNSET;
        EXPECT_EQ(c.m_truncated, strategy.Convert(&length, &length));
        EXPECT_EQ(c.m_length, length);
        // One byte is enough for the terminator and gets it. With a length of 0 nothing may be
        // written, not even the terminator, so the mark must survive.
        EXPECT_EQ(1 == c.m_bufferLength ? 0 : MARK, buffer[0]);
        EXPECT_EQ(MARK, buffer[1]);
    }
}

// With the total requested, the first part reports the length of the entire value: 9 characters
// fit into 10 bytes and the length says 100. With pieces of 4 the total still has to be found,
// although the source has not handed over the rest yet.
TEST_F(OutputStrategyTest, BoundColumnsReportTheWholeLength)
{
    const std::string value(100, 'x');
    for (const std::vector<int64_t>& pieces : {std::vector<int64_t>{}, std::vector<int64_t>{4}})
    {
        SCOPED_TRACE(pieces.empty() ? "whole pieces" : "pieces of 4");
        OutputDataMultipartStrategy& strategy =
            Prepare(SQL_VARCHAR, AppEncoding(), TestCell::Bytes(value), SQL_C_CHAR, true, pieces);
        std::vector<Part> parts = ReadInParts(strategy, 10);
        // Protects the access to the first part below; later parts are not checked in this test.
        ASSERT_FALSE(parts.empty());
        EXPECT_EQ(std::string(9, 'x'), parts[0].Text());
        EXPECT_EQ(100, parts[0].m_length);
        EXPECT_TRUE(parts[0].m_truncated);
    }
}

TEST_F(OutputStrategyTest, SeparateIndicatorsShowZeroAndLengthsTheirOwnRule)
{
    // Copy, stream and byte strategies alike: the indicator is 0 for every
    // part of a value, the length says SQL_NO_TOTAL until the last part.
    const struct
    {
        // ENC_INVALID in the tables stands for the application's own narrow encoding, which is
        // read from the connection and so cannot be written into a table row. A last length of 0
        // marks the text cases, which are checked against def and 3 further down.
        int16_t m_sqlType;
        EncodingType m_encoding;
        std::string m_value;
        int16_t m_cType;
        int64_t m_bufferLength;
        int64_t m_lastLength;
    } cases[] = {
        {SQL_VARCHAR, ENC_INVALID, "abcdef", SQL_C_CHAR, 4, 0},
        {SQL_VARCHAR, ENC_LATIN1, "abcdef", SQL_C_CHAR, 4, 0},
        {SQL_VARBINARY, ENC_INVALID, "\x01\x02\x03\x04\x05", SQL_C_BINARY, 4, 1},
        {SQL_VARBINARY, ENC_INVALID, "\x01\x02\x03", SQL_C_CHAR, 5, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_value);
        const EncodingType encoding = (ENC_INVALID == c.m_encoding) ? AppEncoding() : c.m_encoding;
        OutputDataMultipartStrategy& strategy =
            Prepare(c.m_sqlType, encoding, TestCell::Bytes(c.m_value), c.m_cType);
        const std::vector<Part> parts = ReadInParts(strategy, c.m_bufferLength, true);
        // The buffer sizes are chosen so that two parts result. Six letters into 4 bytes give 3 +
        // 3; three bytes as hexadecimal into 5 give four digits and then two; five raw bytes into
        // 4 give 4 + 1, as no terminator takes room.
        ASSERT_EQ(2u, parts.size());
        for (const Part& part : parts)
        {
            EXPECT_EQ(0, part.m_indicator);
        }
        EXPECT_EQ(SQL_NO_TOTAL, parts[0].m_length);
        EXPECT_TRUE(parts[0].m_truncated);
        EXPECT_FALSE(parts[1].m_truncated);
        if (0 != c.m_lastLength)
        {
            EXPECT_EQ(c.m_lastLength, parts[1].m_length);
        }
        else
        {
            EXPECT_EQ("def", parts[1].Text());
            EXPECT_EQ(3, parts[1].m_length);
        }
    }
}

// A column and a C type that together lead to one particular strategy, for rules that hold for
// copies, streams and bytes alike.
struct StrategyCase
{
    const char* m_name;
    int16_t m_sqlType;
    EncodingType m_encoding;
    int16_t m_cType;
};

// Latin-1 differs from the application's encoding and so needs a stream; binary into character
// text goes through the hexadecimal conversion.
const StrategyCase STRATEGY_CASES[] = {
    {"copy", SQL_VARCHAR, ENC_INVALID, SQL_C_CHAR},
    {"stream", SQL_VARCHAR, ENC_LATIN1, SQL_C_CHAR},
    {"bytes", SQL_VARBINARY, ENC_INVALID, SQL_C_CHAR},
};

// A null value writes SQL_NULL_DATA to the indicator, is not a truncation and counts as delivered.
// If the application gave no indicator there is no way to tell it, and the call must raise an
// error.
TEST_F(OutputStrategyTest, NullValuesGoThroughTheIndicatorOrFail)
{
    for (const StrategyCase& c : STRATEGY_CASES)
    {
        SCOPED_TRACE(c.m_name);
        const EncodingType encoding = (ENC_INVALID == c.m_encoding) ? AppEncoding() : c.m_encoding;
        OutputDataMultipartStrategy& strategy = Prepare(c.m_sqlType, encoding, TestCell::Null(), c.m_cType);
        std::vector<unsigned char> buffer(8, MARK);
        AutoPtr<SqlCData> target = MakeTarget(c.m_cType, buffer.data(), 8);
        strategy.SetTarget(target.Get());
        int64_t indicator = UNSET;
        EXPECT_FALSE(strategy.Convert(&indicator, &indicator));
        EXPECT_EQ(SQL_NULL_DATA, indicator);
        EXPECT_FALSE(strategy.HasMoreToDeliver());
        // The data buffer is not touched for a null value, so not even an empty text is left in
        // it.
        EXPECT_EQ(MARK, buffer[0]);

        // The null value was delivered above; without the reset the second call would not start
        // the value again.
        strategy.ResetForNewValue();
        try
        {
            strategy.Convert(nullptr, nullptr);
            // Reached only when Convert returns normally. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << "no exception";
        }
        catch (const DataWarningOrError& e)
        {
            EXPECT_TRUE(e.IsError());
            EXPECT_EQ(DIAG_INDICATOR_VAR_REQUIRED, e.GetStateKey());
            EXPECT_EQ(1, e.GetRowNumber());
            EXPECT_EQ(1, e.GetColumnNumber());
        }
    }
}

// A piece size of 0 makes the source announce data and deliver none. A conversion that simply
// asked again could loop without end, so each strategy has to raise an error, at the first request
// as well as after a good piece of 2 bytes.
TEST_F(OutputStrategyTest, ASourceThatClaimsMoreButGivesNothingIsRefused)
{
    for (const StrategyCase& c : STRATEGY_CASES)
    {
        for (const std::vector<int64_t>& pieces : {std::vector<int64_t>{0}, std::vector<int64_t>{2, 0}})
        {
            SCOPED_TRACE(std::string(c.m_name) + (1 == pieces.size() ? ", at once" : ", after a piece"));
            const EncodingType encoding = (ENC_INVALID == c.m_encoding) ? AppEncoding() : c.m_encoding;
            OutputDataMultipartStrategy& strategy =
                Prepare(c.m_sqlType, encoding, TestCell::Bytes("abcdefgh"), c.m_cType, false, pieces);
            // Room for the whole value in each form, the largest being sixteen hexadecimal digits
            // and a terminator. The conversion cannot stop early on a full buffer and has to go
            // back to the source.
            std::vector<unsigned char> buffer(64, MARK);
            AutoPtr<SqlCData> target = MakeTarget(c.m_cType, buffer.data(), 64);
            strategy.SetTarget(target.Get());
            int64_t length = UNSET;
            EXPECT_EQ("InvalidSrcData", FerrowTest::RaisedKey([&] { strategy.Convert(&length, &length); }));
        }
    }
}

TEST_F(OutputStrategyTest, StreamSplitsMultiByteCharactersAcrossPiecesAndParts)
{
    // The literal is split before the last letter because a hexadecimal escape takes as many
    // hexadecimal digits as follow, and b is one of them. The characters take 1, 2, 3, 4 and 1
    // bytes, so pieces of 1 and 2 cut inside them.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "b"; // a é € 😀 b
    for (int64_t piece : {1, 2, 64})
    {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        OutputDataMultipartStrategy& strategy =
            Prepare(SQL_VARCHAR, ENC_UTF_8, TestCell::Bytes(text), SQL_C_WCHAR, false, {piece});
        EXPECT_NE(nullptr, dynamic_cast<OutputDataWStreamStrategy*>(&strategy));
        const std::vector<Part> parts = ReadInParts(strategy, 3 * Unit());
        std::string delivered;
        for (size_t i = 0; i < parts.size(); ++i)
        {
            // Raw bytes are joined before comparing, since a part may end between the two halves
            // of a surrogate pair. With UTF-16 the six units arrive two at a time, and the pair is
            // split over parts two and three.
            delivered += WideBytes(parts[i]);
            EXPECT_EQ(i + 1 < parts.size(), parts[i].m_truncated);
            if (i + 1 < parts.size())
            {
                EXPECT_EQ(SQL_NO_TOTAL, parts[i].m_length);
            }
            else
            {
                EXPECT_EQ(static_cast<int64_t>(WideBytes(parts[i]).size()), parts[i].m_length);
            }
        }
        EXPECT_EQ(Wide(text), delivered);
    }
}

// Applications (pyodbc among them) take a cut part as the whole buffer less
// the terminator, the length being no help with SQL_NO_TOTAL: a part that
// left room unused would hand them its terminator as text. The room is
// filled even where that splits a character, as a surrogate pair, between
// two parts.
TEST_F(OutputStrategyTest, StreamFillsEveryCutPartUpToTheTerminator)
{
    const std::string emoji = "\xF0\x9F\x98\x80";
    // In UTF-16 this is nine units. With room for three, the second part holds one whole pair and
    // the first half of the next, and the third part starts with the other half.
    const std::string wideText = "a" + emoji + emoji + emoji + "\xC3\xA9\xE2\x82\xAC"; // a 😀😀😀 é €
    const struct
    {
        EncodingType m_source;
        std::string m_text;
        int16_t m_cType;
        int64_t m_bufferLength;
        std::string m_expected;
    } cases[] = {
        {ENC_UTF_8, wideText, SQL_C_WCHAR, 4 * Unit(), Wide(wideText)},
        {ENC_UTF_8, wideText, SQL_C_WCHAR, 3 * Unit() + 1, Wide(wideText)},
        {ENC_LATIN1, "\xE9t\xE9\xE9", SQL_C_CHAR, 4, "\xC3\xA9t\xC3\xA9\xC3\xA9"},
    };
    for (const auto& c : cases)
    {
        for (int64_t piece : {1, 64})
        {
            SCOPED_TRACE(c.m_text + " into " + std::to_string(c.m_bufferLength) + ", pieces of " +
                         std::to_string(piece));
            OutputDataMultipartStrategy& strategy =
                Prepare(SQL_VARCHAR, c.m_source, TestCell::Bytes(c.m_text), c.m_cType, false, {piece});
            ASSERT_NE(nullptr, dynamic_cast<OutputDataWStreamStrategy*>(&strategy));
            const size_t unit = (SQL_C_WCHAR == c.m_cType) ? static_cast<size_t>(Unit()) : 1u;
            // Bytes of text a cut part must hold: one unit goes to the terminator and the rest is
            // rounded down to whole units. For 7 bytes and units of 2 that is (7 - 2) / 2 = 2
            // units, or 4 bytes.
            const size_t room = ((static_cast<size_t>(c.m_bufferLength) - unit) / unit) * unit;
            const std::vector<Part> parts = ReadInParts(strategy, c.m_bufferLength);
            std::string delivered;
            for (const Part& part : parts)
            {
                const std::string bytes = (SQL_C_WCHAR == c.m_cType) ? WideBytes(part) : part.Text();
                // The last part may be shorter, so the check for a full buffer applies to cut
                // parts only.
                if (part.m_truncated)
                {
                    EXPECT_EQ(room, bytes.size());
                }
                delivered += bytes;
            }
            EXPECT_EQ(c.m_expected, delivered);
        }
    }
}

// Latin-1 text grows on its way to UTF-8: three bytes become the five bytes C3 A9 74 C3 A9. At two
// bytes of text per buffer that takes three parts.
TEST_F(OutputStrategyTest, StreamReencodesIntoTheApplicationsNarrowEncoding)
{
    // The expected bytes below are UTF-8, so another application encoding makes the rest of the
    // test meaningless.
    ASSERT_EQ(ENC_UTF_8, AppEncoding());
    OutputDataMultipartStrategy& strategy =
        Prepare(SQL_VARCHAR, ENC_LATIN1, TestCell::Bytes("\xE9t\xE9"), SQL_C_CHAR, false, {1});
    const std::vector<Part> parts = ReadInParts(strategy, 3);
    std::string delivered;
    for (const Part& part : parts)
    {
        EXPECT_LE(part.Text().size(), 2u);
        delivered += part.Text();
    }
    EXPECT_EQ("\xC3\xA9t\xC3\xA9", delivered);
    EXPECT_EQ(3u, parts.size());
}

// A total of re-encoded text can be known only by converting the rest of the value. These cases
// fix how far the strategy reads ahead for it, and that it answers SQL_NO_TOTAL when the extra
// reading allowed is too small.
TEST_F(OutputStrategyTest, StreamTotalsStopAtTheRetrieveForLengthLimit)
{
    // Both settings are static and shared by the whole process, so they are saved here and put
    // back after the loop. Checks inside the loop should stay non-fatal: an early return would
    // leave the changed values to other tests.
    const int32_t savedChunk = Tavro::DSI::DSIDriverSingleton::m_maxRetrieveDataChunkSize;
    const int32_t savedLimit = Tavro::DSI::DSIDriverSingleton::m_maxExtraRetrieveDataChunkSize;
    std::string text;
    for (int i = 0; i < 300; ++i)
    {
        text += "\xC3\xA9";
    }
    // The text is 300 characters in 600 bytes of UTF-8. A chunk of 64 does not hold it, but the
    // large limit allows reading on, and the length is that of the wide text, 600 bytes with units
    // of 2. Limits of 4 and 0 end the reading too soon.
    const struct
    {
        int32_t m_chunk;
        int32_t m_limit;
        int64_t m_length;
    } cases[] = {
        {65532, 65532, 300 * Unit()},
        {64, 65532, 300 * Unit()},
        {8, 4, SQL_NO_TOTAL},
        {8, 0, SQL_NO_TOTAL},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("chunk " + std::to_string(c.m_chunk) + ", limit " + std::to_string(c.m_limit));
        Tavro::DSI::DSIDriverSingleton::m_maxRetrieveDataChunkSize = c.m_chunk;
        Tavro::DSI::DSIDriverSingleton::m_maxExtraRetrieveDataChunkSize = c.m_limit;
        OutputDataMultipartStrategy& strategy =
            Prepare(SQL_VARCHAR, ENC_UTF_8, TestCell::Bytes(text), SQL_C_WCHAR, true);
        std::vector<unsigned char> buffer(static_cast<size_t>(10 * Unit()), MARK);
        AutoPtr<SqlCData> target = MakeTarget(SQL_C_WCHAR, buffer.data(), 10 * Unit());
        strategy.SetTarget(target.Get());
        int64_t length = UNSET;
        EXPECT_TRUE(strategy.Convert(&length, &length));
        EXPECT_EQ(c.m_length, length);
    }
    Tavro::DSI::DSIDriverSingleton::m_maxRetrieveDataChunkSize = savedChunk;
    Tavro::DSI::DSIDriverSingleton::m_maxExtraRetrieveDataChunkSize = savedLimit;
}

TEST_F(OutputStrategyTest, BinaryValuesAsHexadecimalTextOrBytes)
{
    // The size is given because the value contains a zero byte; built from the literal alone, the
    // string would end after four bytes.
    const std::string bytes("\x01\xAB\xFF\x10\x00\x7F", 6);
    // Each byte becomes two upper-case digits and a byte is not split between parts: 9 bytes of
    // buffer take four bytes of data and a terminator, 3 take one. Raw bytes have no terminator,
    // so a buffer of 4 is filled with data completely, and text fetched as binary follows the same
    // rule.
    const struct
    {
        const char* m_name;
        int16_t m_sqlType;
        std::string m_value;
        int16_t m_cType;
        int64_t m_bufferLength;
        std::vector<int64_t> m_pieces;
        std::vector<std::string> m_parts;
    } cases[] = {
        {"hex in 9", SQL_VARBINARY, bytes, SQL_C_CHAR, 9, {}, {"01ABFF10", "007F"}},
        {"hex from pieces of 1", SQL_VARBINARY, bytes, SQL_C_CHAR, 9, {1}, {"01ABFF10", "007F"}},
        {"hex in 2", SQL_VARBINARY, bytes.substr(0, 2), SQL_C_CHAR, 3, {}, {"01", "AB"}},
        {"bytes in 4", SQL_VARBINARY, bytes, SQL_C_BINARY, 4, {}, {bytes.substr(0, 4), bytes.substr(4)}},
        {"text as bytes", SQL_VARCHAR, "hello", SQL_C_BINARY, 3, {}, {"hel", "lo"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        OutputDataMultipartStrategy& strategy =
            Prepare(c.m_sqlType, AppEncoding(), TestCell::Bytes(c.m_value), c.m_cType, false, c.m_pieces);
        EXPECT_NE(nullptr, dynamic_cast<OutputDataAnsiBinaryStrategy*>(&strategy));
        const std::vector<Part> parts = ReadInParts(strategy, c.m_bufferLength);
        ASSERT_EQ(c.m_parts.size(), parts.size());
        for (size_t i = 0; i < parts.size(); ++i)
        {
            const bool last = i + 1 == parts.size();
            const std::string expected = c.m_parts[i];
            EXPECT_EQ(expected, std::string(parts[i].m_buffer.begin(), parts[i].m_buffer.begin() + expected.size()));
            // Only character targets are terminated; for raw bytes the position after the data may
            // lie beyond the buffer, as with four bytes in a buffer of 4.
            if (SQL_C_CHAR == c.m_cType)
            {
                EXPECT_EQ(0, parts[i].m_buffer[expected.size()]) << "terminated";
            }
            EXPECT_EQ(!last, parts[i].m_truncated);
            EXPECT_EQ(last ? static_cast<int64_t>(expected.size()) : SQL_NO_TOTAL, parts[i].m_length);
        }
    }
}

// Five units hold four digits and the terminator, so two of the three bytes fit and the third
// follows alone. Its length is two digits counted in bytes.
TEST_F(OutputStrategyTest, BinaryValuesAsWideHexadecimalText)
{
    OutputDataMultipartStrategy& strategy =
        Prepare(SQL_VARBINARY, AppEncoding(), TestCell::Bytes("\x01\xAB\x7F"), SQL_C_WCHAR);
    const std::vector<Part> parts = ReadInParts(strategy, 5 * Unit());
    ASSERT_EQ(2u, parts.size());
    EXPECT_EQ(Wide("01AB"), WideBytes(parts[0]));
    EXPECT_EQ(Wide("7F"), WideBytes(parts[1]));
    EXPECT_EQ(2 * Unit(), parts[1].m_length);
}

// Equal encodings, and ASCII into an encoding that contains it, are copied; other text conversions
// need a stream; binary data or a binary target goes to the byte strategy. Text into a binary
// target is streamed only when the driver property asks for re-encoding and the encoding really
// differs.
TEST_F(OutputStrategyTest, TheStrategyFollowsTypesAndEncodings)
{
    Tavro::DSI::DSIDriver& driver = static_cast<Tavro::DSI::DSIDriver&>(*Tavro::DSI::DSIDriverSingleton::GetDSIDriver());
    const struct
    {
        const char* m_name;
        int16_t m_sqlType;
        EncodingType m_encoding;
        int16_t m_cType;
        bool m_reencodeAsBinary;
        const char* m_strategy;
    } cases[] = {
        {"same encoding", SQL_VARCHAR, ENC_UTF_8, SQL_C_CHAR, false, "copy"},
        {"ASCII into a compatible encoding", SQL_VARCHAR, ENC_US_ASCII, SQL_C_CHAR, false, "copy"},
        {"other narrow encoding", SQL_VARCHAR, ENC_LATIN1, SQL_C_CHAR, false, "stream"},
        {"narrow into wide", SQL_VARCHAR, ENC_UTF_8, SQL_C_WCHAR, false, "stream"},
        {"binary into text", SQL_VARBINARY, ENC_UTF_8, SQL_C_CHAR, false, "bytes"},
        {"binary into bytes", SQL_LONGVARBINARY, ENC_UTF_8, SQL_C_BINARY, false, "bytes"},
        {"text into bytes", SQL_VARCHAR, ENC_LATIN1, SQL_C_BINARY, false, "bytes"},
        {"text into bytes, re-encoded", SQL_VARCHAR, ENC_LATIN1, SQL_C_BINARY, true, "stream"},
        {"text already in the required encoding", SQL_VARCHAR, ENC_UTF_8, SQL_C_BINARY, true, "bytes"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Set for each case, to 0 as well as to 1, because the property belongs to the one driver
        // object and would otherwise carry over from the case before.
        driver.SetProperty(Tavro::DSI::DSI_DRIVER_BINARY_FETCH_IN_DATABASE_ENCODING,
                           AttributeData::MakeNewUInt32AttributeData(c.m_reencodeAsBinary ? 1 : 0));
        OutputDataMultipartStrategy& strategy = Prepare(c.m_sqlType, c.m_encoding, TestCell::Bytes("x"), c.m_cType);
        // The copy strategy is a template with several types, so it is recognised by being neither
        // of the other two.
        const std::string kind = (nullptr != dynamic_cast<OutputDataWStreamStrategy*>(&strategy))      ? "stream"
                                 : (nullptr != dynamic_cast<OutputDataAnsiBinaryStrategy*>(&strategy)) ? "bytes"
                                                                                                       : "copy";
        EXPECT_EQ(c.m_strategy, kind);
        // The strategy keeps the C type the application asked for, even where binary output is
        // produced by the text stream.
        EXPECT_EQ(c.m_cType, strategy.GetTargetType());
    }
    driver.SetProperty(Tavro::DSI::DSI_DRIVER_BINARY_FETCH_IN_DATABASE_ENCODING,
                       AttributeData::MakeNewUInt32AttributeData(0));
}

// The stream strategy normally terminates text, but a binary target takes plain bytes: five bytes
// of UTF-8 in a buffer of 8, a length of 5, and the sixth byte still marked.
TEST_F(OutputStrategyTest, TextReencodedAsBytesCarriesNoTerminator)
{
    Tavro::DSI::DSIDriver& driver = static_cast<Tavro::DSI::DSIDriver&>(*Tavro::DSI::DSIDriverSingleton::GetDSIDriver());
    driver.SetProperty(Tavro::DSI::DSI_DRIVER_BINARY_FETCH_IN_DATABASE_ENCODING,
                       AttributeData::MakeNewUInt32AttributeData(1));
    // The test driver wants UTF-8 of narrow text delivered as bytes.
    OutputDataMultipartStrategy& strategy = Prepare(SQL_VARCHAR, ENC_LATIN1, TestCell::Bytes("\xE9t\xE9"), SQL_C_BINARY);
    const std::vector<Part> parts = ReadInParts(strategy, 8);
    // The property is put back before the first fatal check, so a failure there cannot leave
    // re-encoding switched on for other tests. The parts are already copied out by then.
    driver.SetProperty(Tavro::DSI::DSI_DRIVER_BINARY_FETCH_IN_DATABASE_ENCODING,
                       AttributeData::MakeNewUInt32AttributeData(0));
    ASSERT_EQ(1u, parts.size());
    EXPECT_EQ(5, parts[0].m_length);
    EXPECT_EQ("\xC3\xA9t\xC3\xA9", std::string(parts[0].m_buffer.begin(), parts[0].m_buffer.begin() + 5));
    EXPECT_EQ(MARK, parts[0].m_buffer[5]);
}

} // namespace
