/*
 * Checks the interval literal parser from three sides: fixed tables of accepted and rejected
 * texts, generated literals with known results, and random text that must leave consistent data.
 * ExpectData compares a parsed IntervalData with an Expected record, and the table tests, the
 * generated-literal test and the reset test all go through it. LiteralGenerator builds a text and
 * its Expected together, so its answer does not come from the parser. The remaining tests cover
 * state: resetting between parses, the message list, and facades used on several threads. Parser
 * and facade objects are reused across inputs, so values left over from an earlier parse would
 * show up as mismatches.
 */
#include "Support/IntervalParser/IntervalParser.h"
#include "Support/IntervalParser/IntervalParserFacade.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using Tavro::Support::IntervalData;
using Tavro::Support::IntervalParser;
using Tavro::Support::IntervalParserFacade;
using Tavro::Support::IntervalType;
using Tavro::Support::tavro_wstring;

namespace {

// The expected outcome of one parse: kind, value, sign, leading precision
// (value, written), fractional precision (value, written).
struct Expected
{
    // Kind code: 0 MONTH, 1 YEAR, 2 YEAR TO MONTH, 3 DAY, 4 HOUR, 5 MINUTE, 6 SECOND, 7 to 12 the
    // day-time pairs from DAY TO HOUR to MINUTE TO SECOND, and -1 for no interval.
    int32_t type;
    // The text between the outer quotes exactly as written: doubled quotes stay doubled, and a
    // sign inside the quotes stays here.
    std::string value;
    // Set only by a minus before the opening quote, so '-1' without an outer sign is not negative.
    bool negative;
    int32_t leading;
    // Tells a written precision from the default: MINUTE and MINUTE(2) both give 2, but only the
    // second sets this.
    bool hasLeading;
    // Defaults to 6 when the qualifier ends in SECOND and to 0 for other literals; blank input
    // keeps the initial 6.
    int32_t fractional;
    bool hasFractional;
};

// Uses EXPECT checks throughout, so one call reports every field that differs and then returns to
// the caller, which decides whether to go on.
void ExpectData(const Expected& in_expected, const IntervalData& in_data, const std::string& in_text)
{
    // Attaches the parsed text to any failure below; without it a mismatch in a table or a loop
    // would not say which input caused it.
    SCOPED_TRACE("text: [" + in_text + "]");
    // Compared as an integer because the expected side holds plain codes, including -1.
    EXPECT_EQ(in_expected.type, static_cast<int32_t>(in_data.m_type));
    EXPECT_EQ(in_expected.value, in_data.m_value);
    EXPECT_EQ(in_expected.negative, in_data.m_isNegative);
    EXPECT_EQ(in_expected.leading, in_data.m_leadingPrecision);
    EXPECT_EQ(in_expected.hasLeading, in_data.m_hasLeadingPrecision);
    EXPECT_EQ(in_expected.fractional, in_data.m_fractionalSecondsPrecision);
    EXPECT_EQ(in_expected.hasFractional, in_data.m_hasFractionalSecondsPrecision);
}

struct AcceptCase
{
    const char* text;
    Expected expected;
};

// Rows follow the field order of Expected. For example, SECOND(3,2) gives leading 3 and fractional
// 2, both marked as written, while SECOND(3) gives leading 3 and keeps the fractional default of
// 6, marked as not written. In a pair, the number after the first field is the leading precision
// and the one after TO SECOND is the fractional precision.
const AcceptCase ACCEPTED[] = {
    // Every single field, and the defaults each one leaves.
    {"INTERVAL '1' YEAR", {1, "1", false, 2, false, 0, false}},
    {"INTERVAL '1' MONTH", {0, "1", false, 2, false, 0, false}},
    {"INTERVAL '1' DAY", {3, "1", false, 2, false, 0, false}},
    {"INTERVAL '1' HOUR", {4, "1", false, 2, false, 0, false}},
    {"INTERVAL '1' MINUTE", {5, "1", false, 2, false, 0, false}},
    {"INTERVAL '1' SECOND", {6, "1", false, 2, false, 6, false}},
    // Every valid pair.
    {"INTERVAL '1-2' YEAR TO MONTH", {2, "1-2", false, 2, false, 0, false}},
    {"INTERVAL '1 2' DAY TO HOUR", {7, "1 2", false, 2, false, 0, false}},
    {"INTERVAL '1 2:3' DAY TO MINUTE", {8, "1 2:3", false, 2, false, 0, false}},
    {"INTERVAL '1 2:3:4' DAY TO SECOND", {9, "1 2:3:4", false, 2, false, 6, false}},
    {"INTERVAL '2:3' HOUR TO MINUTE", {10, "2:3", false, 2, false, 0, false}},
    {"INTERVAL '2:3:4' HOUR TO SECOND", {11, "2:3:4", false, 2, false, 6, false}},
    {"INTERVAL '3:4' MINUTE TO SECOND", {12, "3:4", false, 2, false, 6, false}},
    // Pairs that form no interval still parse, with kind -1.
    {"INTERVAL '5' MONTH TO YEAR", {-1, "5", false, 2, false, 0, false}},
    {"INTERVAL '5' DAY TO DAY", {-1, "5", false, 2, false, 0, false}},
    {"INTERVAL '5' YEAR TO DAY", {-1, "5", false, 2, false, 0, false}},
    {"INTERVAL '5' MONTH TO MONTH", {-1, "5", false, 2, false, 0, false}},
    {"INTERVAL '5' HOUR TO DAY", {-1, "5", false, 2, false, 0, false}},
    {"INTERVAL '5' MINUTE TO HOUR", {-1, "5", false, 2, false, 0, false}},
    {"INTERVAL '5' MINUTE TO MINUTE", {-1, "5", false, 2, false, 0, false}},
    {"INTERVAL '5' YEAR(4) TO SECOND(3)", {-1, "5", false, 4, true, 3, true}},
    // Signs.
    {"INTERVAL -'1-2' YEAR TO MONTH", {2, "1-2", true, 2, false, 0, false}},
    {"INTERVAL +'1' DAY", {3, "1", false, 2, false, 0, false}},
    {"INTERVAL - '1' DAY", {3, "1", true, 2, false, 0, false}},
    {"INTERVAL '-1' DAY", {3, "-1", false, 2, false, 0, false}},
    // Precisions.
    {"{INTERVAL +'1 2:3:4.5' DAY(3) TO SECOND(4)}", {9, "1 2:3:4.5", false, 3, true, 4, true}},
    {"INTERVAL '5' SECOND(3,2)", {6, "5", false, 3, true, 2, true}},
    {"INTERVAL '5' SECOND(3)", {6, "5", false, 3, true, 6, false}},
    {"INTERVAL '5' SECOND ( 3 , 2 )", {6, "5", false, 3, true, 2, true}},
    {"INTERVAL '1' HOUR(5) TO SECOND(7)", {11, "1", false, 5, true, 7, true}},
    {"INTERVAL '1' MINUTE(2) TO SECOND", {12, "1", false, 2, true, 6, false}},
    {"INTERVAL '1' DAY TO SECOND(0)", {9, "1", false, 2, false, 0, true}},
    {"INTERVAL '1' DAY(0)", {3, "1", false, 0, true, 0, false}},
    {"INTERVAL '1' DAY(007)", {3, "1", false, 7, true, 0, false}},
    // Largest numbers that fit their fields.
    {"INTERVAL '1' DAY(2147483647)", {3, "1", false, 2147483647, true, 0, false}},
    {"INTERVAL '1' SECOND(2147483647,32767)", {6, "1", false, 2147483647, true, 32767, true}},
    {"INTERVAL '1' DAY TO SECOND(32767)", {9, "1", false, 2, false, 32767, true}},
    {"INTERVAL '1' DAY TO SECOND(0000000000000000000032767)", {9, "1", false, 2, false, 32767, true}},
    // Keywords need no separator, so a trailing letter ends the literal.
    {"INTERVAL '1' YEARS", {1, "1", false, 2, false, 0, false}},
    {"INTERVAL '1' HOURS TO MINUTES", {4, "1", false, 2, false, 0, false}},
    {"INTERVAL'1'DAY(3)TO SECOND(2)", {9, "1", false, 3, true, 2, true}},
    {"INTERVAL''DAYTOHOUR", {7, "", false, 2, false, 0, false}},
    // What follows a complete literal is not examined.
    {"INTERVAL '1' SECOND TO MINUTE", {6, "1", false, 2, false, 6, false}},
    {"INTERVAL '1' DAY TO MINUTE(3)", {8, "1", false, 2, false, 0, false}},
    {"INTERVAL '1' DAY 99999999999999999999", {3, "1", false, 2, false, 0, false}},
    {"INTERVAL '1' SECOND(1,2) TO \" garbage", {6, "1", false, 1, true, 2, true}},
    {"INTERVAL '1' DAY\n", {3, "1", false, 2, false, 0, false}},
    {"INTERVAL '1' DAY\r\n", {3, "1", false, 2, false, 0, false}},
    {"{INTERVAL '5' HOUR} and more", {4, "5", false, 2, false, 0, false}},
    {"{INTERVAL '5' HOUR}}", {4, "5", false, 2, false, 0, false}},
    // Case, blanks and quoting.
    {"interval '1' day", {3, "1", false, 2, false, 0, false}},
    {"InTeRvAl '1' Day To SeCoNd", {9, "1", false, 2, false, 6, false}},
    {" \t INTERVAL\t'1'\tDAY \t", {3, "1", false, 2, false, 0, false}},
    {"INTERVAL 'a''b' DAY", {3, "a''b", false, 2, false, 0, false}},
    {"INTERVAL '''' DAY", {3, "''", false, 2, false, 0, false}},
    {"INTERVAL ' 1 2 ' DAY", {3, " 1 2 ", false, 2, false, 0, false}},
    {"INTERVAL '1\n2\t\"{}' DAY", {3, "1\n2\t\"{}", false, 2, false, 0, false}},
    {"INTERVAL '\xc3\xa9' DAY", {3, "\xc3\xa9", false, 2, false, 0, false}},
    // Nothing at all.
    {"", {-1, "", false, 2, false, 6, false}},
    {"   \t ", {-1, "", false, 2, false, 6, false}},
};

// Texts for which Parse must return false; the data left behind is not checked. The oversized
// precisions sit just past a limit or would look valid if cut to their field's width: 32768 is one
// above the 16-bit maximum, 65536 would become 0 in 16 bits, and 4294967302 is 2^32 + 6, which
// would pass as 6.
const char* const REJECTED[] = {
    // Two numbers only after a single SECOND.
    "INTERVAL '1' DAY TO SECOND(3,4)",
    "INTERVAL '1' DAY(3,4)",
    // Braces need their closing brace right after the qualifier.
    "{INTERVAL '5' HOUR",
    "{INTERVAL '1' DAYS}",
    "{INTERVAL '1' DAY TO HOUR(2)}",
    "{INTERVAL '1' DAY)",
    "{{INTERVAL '1' DAY}}",
    "{ '1' DAY}",
    // A line feed before the literal is complete.
    "\nINTERVAL '1' DAY",
    "\n",
    "INTERVAL\n'1' DAY",
    "INTERVAL '1'\nDAY",
    "INTERVAL '1' DAY TO\nHOUR",
    "INTERVAL '1' DAY(\n2)",
    // Missing or misplaced parts.
    "INTERVAL 5 HOUR",
    "INTERVAL '5'",
    "INTERVAL",
    "INTERVAL DAY",
    "INTERVAL '1' TO DAY",
    "INTERVAL '1' DAY TO",
    "INTERVAL '1' DAY TO 5",
    "INTERVAL '1' + DAY",
    "INTERVALS '1' DAY",
    "'1' DAY",
    "DAY",
    "}",
    "\r",
    "\"",
    // Two signs; quotes that do not close; the wrong quotes.
    "INTERVAL +-'1' DAY",
    "INTERVAL --'1' DAY",
    "INTERVAL '1 DAY",
    "INTERVAL ''' DAY",
    "INTERVAL \"1\" DAY",
    // Text before the literal.
    "x INTERVAL '1' DAY",
    "1 INTERVAL '1' DAY",
    ". INTERVAL '1' DAY",
    // Bad precisions.
    "INTERVAL '1' DAY(",
    "INTERVAL '1' DAY()",
    "INTERVAL '1' DAY(a)",
    "INTERVAL '1' DAY(-1)",
    "INTERVAL '1' DAY(+1)",
    "INTERVAL '1' DAY(1",
    "INTERVAL '1' DAY(1.5)",
    "INTERVAL '1' DAY TO SECOND(1.5)",
    "INTERVAL '1' DAY TO SECOND(",
    "INTERVAL '1' SECOND(1,)",
    "INTERVAL '1' SECOND(,1)",
    "INTERVAL '1' SECOND(1,2",
    "INTERVAL '1' SECOND(1 2)",
    "INTERVAL '1' SECOND(1,2,3)",
    // Precisions too large for their fields: a syntax error, not a wrapped
    // value.
    "INTERVAL '1' DAY(2147483648)",
    "INTERVAL '1' DAY(99999999999999999999999999999999)",
    "INTERVAL '1' SECOND(2147483648)",
    "INTERVAL '1' SECOND(4294967297,2)",
    "INTERVAL '1' SECOND(3,32768)",
    "INTERVAL '1' SECOND(3,65536)",
    "INTERVAL '1' DAY TO SECOND(32768)",
    "INTERVAL '1' DAY TO SECOND(4294967302)",
    "INTERVAL '1' HOUR(4294967298) TO MINUTE",
};

} // namespace

// One facade serves all rows while the data object is new for each, so a row also shows that the
// facade carries nothing over from the rows before it. EXPECT lets the remaining rows run after a
// failure.
TEST(IntervalParserTest, AcceptedLiterals)
{
    IntervalParserFacade facade;
    for (const AcceptCase& c : ACCEPTED)
    {
        IntervalData data;
        EXPECT_TRUE(facade.Parse(c.text, data)) << "[" << c.text << "]";
        ExpectData(c.expected, data, c.text);
    }
}

TEST(IntervalParserTest, RejectedTexts)
{
    IntervalParserFacade facade;
    for (const char* text : REJECTED)
    {
        IntervalData data;
        EXPECT_FALSE(facade.Parse(text, data)) << "[" << text << "]";
    }
}

// The first parse moves the value, sign, kind and both precisions away from their initial values.
// The blank text then sets nothing itself, so whatever the second check sees must come from the
// reset, including the fractional precision going from 3 back to 6.
TEST(IntervalParserTest, EveryParseStartsFromTheInitialValues)
{
    IntervalParser parser;
    IntervalData data;
    ASSERT_TRUE(parser.Parse("INTERVAL -'9' SECOND(4,3)", data));
    // Compares addresses, not contents: the parser must expose the caller's own object rather than
    // a copy.
    EXPECT_EQ(&data, &parser.GetIntervalData());

    ASSERT_TRUE(parser.Parse("  ", data));
    ExpectData({-1, "", false, 2, false, 6, false}, data, "  ");
}

// Runs success, failure, success on one parser. The size check of 1 after each parse shows that
// messages are replaced and do not pile up.
TEST(IntervalParserTest, MessagesOfTheLastParse)
{
    IntervalParser parser;
    IntervalData data;
    ASSERT_TRUE(parser.Parse("INTERVAL '1' DAY", data));
    ASSERT_EQ(1u, parser.GetErrorMessages().size());
    EXPECT_EQ(tavro_wstring(L"SUCCESS"), parser.GetErrorMessages()[0]);

    ASSERT_FALSE(parser.Parse("INTERVAL '1' DAY(", data));
    ASSERT_EQ(1u, parser.GetErrorMessages().size());
    EXPECT_EQ(tavro_wstring(L"syntax error"), parser.GetErrorMessages()[0]);

    // The parser recovers fully from an error.
    ASSERT_TRUE(parser.Parse("INTERVAL '2' HOUR", data));
    ASSERT_EQ(1u, parser.GetErrorMessages().size());
    EXPECT_EQ(tavro_wstring(L"SUCCESS"), parser.GetErrorMessages()[0]);
    EXPECT_EQ(Tavro::Support::INTERVAL_TYPE_HOUR, data.m_type);
}

TEST(IntervalParserTest, FacadesOnDifferentThreadsShareNothing)
{
    const int threadCount = 4;
    // One counter per thread, sized before any thread starts and never resized, so each thread can
    // write its own element without a lock.
    std::vector<int> failures(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        // The index is captured by value because the loop changes t while earlier threads are
        // still running.
        threads.emplace_back([&failures, t] {
            IntervalParserFacade facade;
            for (int i = 0; i < 2000; ++i)
            {
                // Value and precision together identify the thread and the round: thread 3 in
                // round 17 parses '17' DAY(3) and must get back 17 and 3. Data leaking in from
                // another thread would carry a different precision.
                const std::string text = "INTERVAL '" + std::to_string(i) + "' DAY(" + std::to_string(t) + ")";
                IntervalData data;
                if (!facade.Parse(text.c_str(), data) || data.m_leadingPrecision != t ||
                    data.m_value != std::to_string(i))
                {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        // The counters may be read only after every join, which also makes the threads' writes
        // visible here.
        thread.join();
    }
    EXPECT_EQ(std::vector<int>(threadCount, 0), failures);
}

namespace {

// Builds random well-formed literals together with the data they must give,
// worked out from the literal's parts rather than from the parser's rules.
class LiteralGenerator
{
public:
    // The seed fixes the generator's sequence, so a failing run can be repeated with the same
    // build.
    explicit LiteralGenerator(uint32_t in_seed) : m_rng(in_seed) {}

    // Appends the literal part by part and records in expected what each part must produce. The
    // value starts empty because QuotedValue appends to it, and the fractional default starts at 0
    // and is raised to 6 only where SECOND ends the qualifier.
    std::pair<std::string, Expected> Next()
    {
        Expected expected{-1, "", false, 2, false, 0, false};
        std::string text = Blanks();
        const bool braced = Coin();
        if (braced)
        {
            text += "{" + Blanks();
        }
        text += Keyword("INTERVAL") + Blanks();
        switch (Pick(3))
        {
            case 0: break;
            case 1: text += "+" + Blanks(); break;
            default: text += "-" + Blanks(); expected.negative = true; break;
        }
        text += QuotedValue(expected.value) + Blanks();

        // Indexed by kind code, so the slot for code 2, a pair and not a single field, stays
        // empty. CODES leaves 2 out: a pick of 2 gives code 3, which names DAY.
        static const char* const FIELDS[] = {"MONTH", "YEAR", "", "DAY", "HOUR", "MINUTE", "SECOND"};
        static const int32_t CODES[] = {1, 0, 3, 4, 5, 6};
        const int32_t start = CODES[Pick(6)];
        text += Keyword(FIELDS[start]);
        // A leading SECOND gets no TO part, since the parser ends the literal at SECOND; in return
        // it is the one field that may take two numbers.
        if (6 == start)
        {
            expected.type = 6;
            expected.fractional = 6;
            switch (Pick(3))
            {
                case 0: break;
                case 1:
                    // The leading precision is a 32-bit field and the fractional one a 16-bit
                    // field, hence the two different maximums passed to Number.
                    text += Blanks() + "(" + Blanks() + Number(INT32_MAX, expected.leading) + Blanks() + ")";
                    expected.hasLeading = true;
                    break;
                default:
                    text += Blanks() + "(" + Blanks() + Number(INT32_MAX, expected.leading) + Blanks() + "," +
                            Blanks() + Number(INT16_MAX, expected.fractional) + Blanks() + ")";
                    expected.hasLeading = true;
                    expected.hasFractional = true;
                    break;
            }
        }
        else
        {
            if (Coin())
            {
                text += Blanks() + "(" + Blanks() + Number(INT32_MAX, expected.leading) + Blanks() + ")";
                expected.hasLeading = true;
            }
            expected.type = start;
            if (Coin())
            {
                // The end field is drawn freely, so pairs such as DAY TO YEAR occur too. They must
                // still parse, with kind -1.
                const int32_t end = CODES[Pick(6)];
                text += Blanks() + Keyword("TO") + Blanks() + Keyword(FIELDS[end]);
                expected.type = PairType(start, end);
                // Only SECOND may carry a precision after TO. This holds even when the pair forms
                // no interval: YEAR TO SECOND has kind -1 but still a fractional default of 6.
                if (6 == end)
                {
                    expected.fractional = 6;
                    if (Coin())
                    {
                        text += Blanks() + "(" + Blanks() + Number(INT16_MAX, expected.fractional) + Blanks() + ")";
                        expected.hasFractional = true;
                    }
                }
            }
        }

        // After a closing brace any bytes may follow. Without braces the trailing text must start
        // with a semicolon or a line feed, because junk beginning with an opening parenthesis
        // right after DAY would be read as a broken precision and the literal rejected.
        if (braced)
        {
            text += Blanks() + "}" + Junk();
        }
        else if (Coin())
        {
            // Trailing text that cannot continue the qualifier.
            text += (Coin() ? ";" : "\n") + Junk();
        }
        return std::make_pair(text, expected);
    }

private:
    // Looks the pair up by its two field codes: DAY TO SECOND is {3, 6} and gives 9. Reversed,
    // repeated and mixed pairs are absent from the map and give -1.
    static int32_t PairType(int32_t in_start, int32_t in_end)
    {
        static const std::map<std::pair<int32_t, int32_t>, int32_t> PAIRS = {
            {{1, 0}, 2}, {{3, 4}, 7}, {{3, 5}, 8}, {{3, 6}, 9}, {{4, 5}, 10}, {{4, 6}, 11}, {{5, 6}, 12},
        };
        const auto found = PAIRS.find(std::make_pair(in_start, in_end));
        return found == PAIRS.end() ? -1 : found->second;
    }

    // Returns 0 to in_count - 1 with equal chance. The count must be at least 1, since 0 would
    // wrap around to the full 32-bit range and the result is used as an array index.
    uint32_t Pick(uint32_t in_count) { return std::uniform_int_distribution<uint32_t>(0, in_count - 1)(m_rng); }
    bool Coin() { return 0 == Pick(2); }

    // Two of the five choices are empty, so parts often touch. A line feed is not among them
    // because the parser rejects one before the literal is complete.
    std::string Blanks()
    {
        static const char* const BLANKS[] = {"", "", " ", "\t", "  \t "};
        return BLANKS[Pick(5)];
    }

    // Flips the case of each letter independently, so DAY may become dAy. The word must hold only
    // the letters A to Z, as the conversion shifts each character by a fixed distance.
    std::string Keyword(const std::string& in_upper)
    {
        std::string word = in_upper;
        for (char& c : word)
        {
            if (Coin())
            {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return word;
    }

    // Appends to out_value, so the caller passes it in empty. A picked quote is written twice and
    // recorded twice, because the parser returns the value without undoubling it. Line feeds,
    // braces and bytes above 127 are allowed here since they are plain content inside quotes.
    std::string QuotedValue(std::string& out_value)
    {
        static const std::string CHARS = "0123456789 -:.abcXYZ\n\t\"{}()',\x80\xff";
        std::string quoted = "'";
        const uint32_t length = Pick(12);
        for (uint32_t i = 0; i < length; ++i)
        {
            const char c = CHARS[Pick(static_cast<uint32_t>(CHARS.size()))];
            const std::string piece = ('\'' == c) ? "''" : std::string(1, c);
            quoted += piece;
            out_value += piece;
        }
        return quoted + "'";
    }

    // Usually small, sometimes the largest value of the field, sometimes with
    // leading zeros.
    std::string Number(int32_t in_max, int32_t& out_value)
    {
        switch (Pick(4))
        {
            case 0: out_value = in_max; break;
            case 1: out_value = static_cast<int32_t>(Pick(10)); break;
            default: out_value = static_cast<int32_t>(Pick(100)); break;
        }
        // Puts up to two zeros in front, which must not change the value: 7 may be written 007,
        // and the maximum stays in range even with more digits than it needs.
        return std::string(Pick(3), '0') + std::to_string(out_value);
    }

    // Up to seven bytes from 1 to 255. Zero is left out because the text reaches the parser
    // through c_str() and would end there.
    std::string Junk()
    {
        std::string junk;
        const uint32_t length = Pick(8);
        for (uint32_t i = 0; i < length; ++i)
        {
            junk += static_cast<char>(1 + Pick(255));
        }
        return junk;
    }

    // Every random choice advances this state, so adding or removing one changes all the literals
    // that follow in a run.
    std::mt19937 m_rng;
};

// Random text from pieces that the scanner knows, plus arbitrary bytes.
std::string RandomText(std::mt19937& io_rng)
{
    static const char* const PIECES[] = {"INTERVAL", "interval", "YEAR", "MONTH", "DAY",  "HOUR", "MINUTE",
                                         "SECOND",   "TO",       "'",    "''",    "'1'",  "(",    ")",
                                         ",",        "+",        "-",    ".",     "{",    "}",    " ",
                                         "\t",       "\n",       "\r",   "\"",    "2",    "99999999999", "S"};
    const size_t pieceCount = sizeof(PIECES) / sizeof(PIECES[0]);
    // The upper bound is inclusive on purpose: indexes below pieceCount select a piece, and
    // pieceCount itself, which is outside the array, stands for one arbitrary byte.
    std::uniform_int_distribution<size_t> piece(0, pieceCount);
    // Drawn as int because the standard distribution does not support character types; starting at
    // 1 keeps a terminator out of the text.
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 24);
    std::string text;
    for (int i = length(io_rng); i > 0; --i)
    {
        const size_t index = piece(io_rng);
        text += (index == pieceCount) ? std::string(1, static_cast<char>(byte(io_rng))) : PIECES[index];
    }
    return text;
}

} // namespace

TEST(IntervalParserTest, GeneratedLiteralsGiveTheirData)
{
    LiteralGenerator generator(20240611u);
    IntervalParserFacade facade;
    for (int i = 0; i < 20000; ++i)
    {
        const std::pair<std::string, Expected> literal = generator.Next();
        IntervalData data;
        ASSERT_TRUE(facade.Parse(literal.first.c_str(), data)) << "[" << literal.first << "]";
        ExpectData(literal.second, data, literal.first);
        // ExpectData does not stop the test, so without this check one mistake in the parser could
        // print a report for each of the 20000 literals.
        if (HasFailure())
        {
            break;
        }
    }
}

TEST(IntervalParserTest, RandomInputNeverCrashesAndKeepsResultsConsistent)
{
    std::mt19937 rng(7u);
    IntervalParserFacade facade;
    int accepted = 0;
    for (int i = 0; i < 100000; ++i)
    {
        const std::string text = RandomText(rng);
        IntervalData data;
        // Rejection is a valid outcome for random text, so only accepted results are examined
        // further.
        if (!facade.Parse(text.c_str(), data))
        {
            continue;
        }
        ++accepted;
        // An accepted literal's kind is one of the thirteen or none, its
        // precisions are non-negative, and its value is quoted in the text.
        ASSERT_GE(data.m_type, -1) << text;
        ASSERT_LE(data.m_type, 12) << text;
        ASSERT_GE(data.m_leadingPrecision, 0) << text;
        ASSERT_GE(data.m_fractionalSecondsPrecision, 0) << text;
        // Blank text is accepted with an empty value but contains no quotes, so the search below
        // would fail for it.
        if (std::string::npos != text.find_first_not_of(" \t"))
        {
            // A plain search works because the value is kept as written, with doubled quotes still
            // doubled.
            ASSERT_NE(std::string::npos, text.find("'" + data.m_value + "'")) << text;
        }
    }
    // The pieces make literals often enough for the checks above to matter.
    EXPECT_GT(accepted, 100);
}
