// A bounded run of random and mutated text through every parser, narrow and
// wide. Each input lives in a heap buffer of exactly its length, so that a
// read past the value is caught by the address sanitizer; every outcome must
// be one of the parsers' own, and lengths stay within their targets.

#include "text_conversion_testing.h"

#include "Support/IntervalParser/IntervalParserFacade.h"
#include "Support/TypedDataWrapper/Conversions/CharToIntervalTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/OdbcCStructures.h"
#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::OutcomeListener;
using FerrowTest::Widen;

namespace {

// Feeds the text parsers with generated input and checks properties that must hold for any text,
// not particular values. For each input RunParser takes a string from Mutate, copies it into an
// ExactBuffer and calls the Parser callback twice, first narrow and then wide, with one listener
// for both calls. It then checks the codes collected there, while the callbacks assert on the
// lengths and values they get back. The generator starts from a fixed seed in each RunParser call,
// so every parser sees the same texts on every run and a failure can be repeated.
constexpr int INPUTS_PER_PARSER = 20000;

// The starting points mix forms that parse with forms at or past a limit, such as
// 18446744073709551616, which is 2^64 and one too large for 64 bits. Mutations stay close to them,
// so many inputs get deep into a parser before they go wrong.
const std::vector<std::string>& Seeds()
{
    static const std::vector<std::string> seeds{"12345",
                                                " -42.7 ",
                                                "1e3",
                                                "inf",
                                                "-INFINITY",
                                                "NaN",
                                                "0x0A1b",
                                                "ABC",
                                                "18446744073709551616",
                                                "12345678-9ABC-DEF0-0123-456789ABCDEF",
                                                "{guid '12345678-9abc-def0-0123-456789abcdef'}",
                                                "2024-02-29",
                                                "{d '2024-01-15'}",
                                                "{ts '2024-01-15 10:20:30.123456789'}",
                                                "{t '10:20:30'}",
                                                "23:59:61",
                                                "-0044-03-15 00:00:00.5",
                                                "INTERVAL -'1 2:30:00.5' DAY(3) TO SECOND(2)",
                                                "INTERVAL '1-6' YEAR TO MONTH",
                                                "1 30",
                                                "12:30.5",
                                                "{INTERVAL '3' DAY}",
                                                "1:2:3.123456789",
                                                "0.000000001e-9",
                                                ""};
    return seeds;
}

// A seed changed at a few places, or random bytes.
std::string Mutate(std::mt19937& io_random)
{
    // Characters that occur in the seeds' syntax, so that an edit often yields nearly valid text,
    // plus a tab and the byte 0xFF, which is never valid in UTF-8.
    static const std::string alphabet = "0123456789+-.:eE {}'xXdtsgINTERVALYEARTOMONTHSECOND()\t\xff";
    // Returns 0 to in_count - 1. The count must not be 0, since that would be a division by zero;
    // callers add 1 to a size that may be 0.
    auto pick = [&io_random](size_t in_count) { return static_cast<size_t>(io_random() % in_count); };
    std::string text;
    // About one input in ten is pure noise of 0 to 39 bytes, zero bytes included.
    if (0 == pick(10))
    {
        text.resize(pick(40));
        for (char& c : text)
        {
            c = static_cast<char>(io_random());
        }
        return text;
    }
    text = Seeds()[pick(Seeds().size())];
    const size_t edits = 1 + pick(4);
    for (size_t i = 0; i < edits; ++i)
    {
        // The position may equal the size, which lets the insertions append. The cases that change
        // existing characters therefore have to test for it.
        const size_t at = text.empty() ? 0 : pick(text.size() + 1);
        switch (pick(5))
        {
        case 0:
            text.insert(at, 1, alphabet[pick(alphabet.size())]);
            break;
        case 1:
            if (at < text.size())
            {
                // A count that runs past the end is cut off by erase, so up to three characters
                // go.
                text.erase(at, 1 + pick(3));
            }
            break;
        case 2:
            // At the end, text[at] is the string's terminator, which must not be overwritten. The
            // edit is then skipped, so a text can come out unchanged.
            if (at < text.size())
            {
                text[at] = alphabet[pick(alphabet.size())];
            }
            break;
        case 3:
            // Cuts the text at a random place, down to nothing when the position is 0.
            text.resize(at);
            break;
        default:
            // Repeats a prefix of the text inside itself. substr makes a copy first, so the
            // insertion does not read from the string it is changing. One such edit can double the
            // length, and four of them can make it sixteen times as long.
            text.insert(at, text.substr(0, pick(text.size() + 1)));
            break;
        }
    }
    return text;
}

// The input's bytes in a buffer of exactly their count.
class ExactBuffer
{
public:
    // Adds no terminator, so a parser that looks for a closing zero byte runs off the allocation.
    // For empty input, new char[0] still gives a non-null pointer, which must not be read.
    explicit ExactBuffer(const std::string& in_bytes)
        : m_bytes(new char[in_bytes.size()]), m_length(static_cast<int64_t>(in_bytes.size()))
    {
        std::copy(in_bytes.begin(), in_bytes.end(), m_bytes.get());
    }

    // The pointer is valid only while this object lives. RunParser passes temporaries, which last
    // until the parser call returns, so a callback must not keep it.
    const char* Get() const { return m_bytes.get(); }
    // Counts bytes in both passes; the wide routines get the encoding along with it.
    int64_t Length() const { return m_length; }

private:
    std::unique_ptr<char[]> m_bytes;
    int64_t m_length;
};

// A fatal assertion inside a callback returns from that callback only. The failure is recorded and
// RunParser goes on to check the listener and the next input.
typedef std::function<void(const ExactBuffer& in_text, EncodingType in_encoding, bool in_wide,
                           OutcomeListener& io_listener)>
    Parser;

// Runs the parser over mutated inputs, narrow and in one wide encoding
// each, sometimes with a last code unit cut in half. Each of the
// in_parses routines the parser calls posts one outcome at most.
void RunParser(const char* in_name, size_t in_parses, const Parser& in_parser)
{
    static const EncodingType encodings[] = {ENC_UTF_16LE, ENC_UTF_32LE, ENC_UTF_16BE};
    std::mt19937 random(2026);
    for (int i = 0; i < INPUTS_PER_PARSER; ++i)
    {
        const std::string text = Mutate(random);
        OutcomeListener listener;
        in_parser(ExactBuffer(text), ENC_UTF_8, false, listener);
        // Cycles through the three encodings by index. Because 3 and 7 share no factor, the cut on
        // every seventh input falls on each encoding in turn.
        const EncodingType encoding = encodings[i % 3];
        std::string wide = Widen(text, encoding);
        // The empty test is needed because pop_back on an empty string is undefined.
        if (0 == i % 7 && !wide.empty())
        {
            // Leaves a byte count that is no multiple of the unit: "12" in UTF-16 shrinks from 4
            // bytes to 3.
            wide.pop_back();
        }
        in_parser(ExactBuffer(wide), encoding, true, listener);
        for (const std::string& code : listener.m_codes)
        {
            // CodeOf writes "state" and a number for any state it has no code for, so finding that
            // word means a parser posted an outcome outside the known set.
            ASSERT_EQ(std::string::npos, code.find("state")) << in_name << ": '" << text << "' posted " << code;
        }
        // The listener holds the codes of the narrow and the wide call together, hence the factor
        // 2. A callback that gains another parsing call must raise its in_parses as well.
        ASSERT_LE(listener.m_codes.size(), 2 * in_parses) << in_name << ": '" << text << "'";
    }
}

TEST(TextParserFuzzTest, NumbersBitsGuidsAndBytes)
{
    RunParser(
        "integer", 2, [](const ExactBuffer& in_text, EncodingType in_encoding, bool in_wide, OutcomeListener& io_l) {
            int32_t value = 0;
            uint8_t small = 0;
            if (in_wide)
            {
                StringTypesConversion::ConvertWCharToCNum(in_text.Get(), in_text.Length(), in_encoding, value, io_l);
                StringTypesConversion::ConvertWCharToSqlNum(in_text.Get(), in_text.Length(), in_encoding, small, io_l);
                return;
            }
            StringTypesConversion::StringToInteger(in_text.Get(), static_cast<size_t>(in_text.Length()), false, value,
                                                   io_l);
            StringTypesConversion::StringToInteger(in_text.Get(), static_cast<size_t>(in_text.Length()), true, small,
                                                   io_l);
        });
    RunParser("approximate", 1,
              [](const ExactBuffer& in_text, EncodingType in_encoding, bool in_wide, OutcomeListener& io_l) {
                  double value = 0;
                  // Goes in as the size of a double and must come back as 8 whatever the text was.
                  int64_t length = 8;
                  if (in_wide)
                  {
                      // Takes the flag from the length so that both settings are run. Wide byte
                      // counts are even unless the last byte was cut off, so here false occurs
                      // only with a cut unit.
                      StringTypesConversion::ConvertWCharToApproxNum(in_text.Get(), in_text.Length(), in_encoding,
                                                                     &value, length, io_l, (in_text.Length() % 2) == 0);
                      return;
                  }
                  StringTypesConversion::ConvertCharToApproxNum(in_text.Get(), static_cast<size_t>(in_text.Length()),
                                                                &value, length, io_l, (in_text.Length() % 2) == 0);
                  ASSERT_EQ(8, length);
              });
    RunParser("bit and exact", 2,
              [](const ExactBuffer& in_text, EncodingType in_encoding, bool in_wide, OutcomeListener& io_l) {
                  uint8_t bit = 0;
                  TDWExactNumericType exact;
                  if (in_wide)
                  {
                      StringTypesConversion::ConvertWCharToBit(in_text.Get(), in_text.Length(), in_encoding, bit, io_l);
                      StringTypesConversion::ConvertCWCharToSqlExactNumeric<TDW_SQL_NUMERIC>(
                          in_text.Get(), in_text.Length(), in_encoding, 10, 2, exact, io_l);
                      return;
                  }
                  const size_t length = static_cast<size_t>(in_text.Length());
                  StringTypesConversion::ConvertCharToBit(in_text.Get(), length, bit, io_l);
                  // The bit starts at 0, so this holds for refused text too: a parser may leave it
                  // alone but may not store anything except 0 or 1.
                  ASSERT_LE(bit, 1);
                  StringTypesConversion::ConvertCCharToSqlExactNumeric<TDW_SQL_DECIMAL>(in_text.Get(), length, 10, 2,
                                                                                        exact, io_l);
              });
    RunParser("guid and hex", 2,
              [](const ExactBuffer& in_text, EncodingType in_encoding, bool in_wide, OutcomeListener& io_l) {
                  TDWGuid guid;
                  int64_t guidLength = 0;
                  unsigned char bytes[8];
                  // Goes in as the capacity and comes back as the number of bytes written, so it
                  // has to end between 0 and 8.
                  int64_t room = sizeof(bytes);
                  if (in_wide)
                  {
                      StringTypesConversion::ConvertWCharToSqlGuid(in_text.Get(), in_text.Length(), in_encoding, &guid,
                                                                   guidLength, io_l);
                      StringTypesConversion::ConvertCWCharToSqlBinary(in_text.Get(), in_text.Length(), in_encoding,
                                                                      bytes, room, false, io_l);
                  }
                  else
                  {
                      const size_t length = static_cast<size_t>(in_text.Length());
                      StringTypesConversion::ConvertCharToSqlGuid(in_text.Get(), length, &guid, guidLength, io_l);
                      StringTypesConversion::ConvertHexaStringToBinary(in_text.Get(), length, bytes, room, false, io_l);
                  }
                  // No partial length is allowed: either the routine left the 0 it was given, or
                  // it reports a whole GUID.
                  ASSERT_TRUE(0 == guidLength || static_cast<int64_t>(sizeof(TDWGuid)) == guidLength);
                  ASSERT_GE(room, 0);
                  ASSERT_LE(room, static_cast<int64_t>(sizeof(bytes)));
              });
}

TEST(TextParserFuzzTest, DatesTimesAndTimestamps)
{
    // Three routines, each run with both settings of the flag, make six parses per call.
    RunParser("date-time", 6,
              [](const ExactBuffer& in_text, EncodingType in_encoding, bool in_wide, OutcomeListener& io_l) {
                  for (bool parameter : {false, true})
                  {
                      int16_t year = 0;
                      uint16_t month = 0;
                      uint16_t day = 0;
                      uint16_t hour = 0;
                      uint16_t minute = 0;
                      uint16_t second = 0;
                      uint32_t fraction = 0;
                      TDWTimestamp stamp;
                      if (in_wide)
                      {
                          StringTypesConversion::ConvertWCharToDate(in_text.Get(), in_text.Length(), in_encoding,
                                                                    parameter, year, month, day, io_l);
                          StringTypesConversion::ConvertWCharToTime(in_text.Get(), in_text.Length(), in_encoding,
                                                                    parameter, 3, hour, minute, second, fraction, io_l);
                          StringTypesConversion::ConvertWCharToTimestamp(in_text.Get(), in_text.Length(), in_encoding,
                                                                         parameter, 6, &stamp, io_l);
                          // Must continue rather than return, as the other callbacks do, or the
                          // wide routines would never run with the flag set to true.
                          continue;
                      }
                      const size_t length = static_cast<size_t>(in_text.Length());
                      StringTypesConversion::StringToDate(in_text.Get(), length, parameter, year, month, day, io_l);
                      StringTypesConversion::StringToTime(in_text.Get(), length, parameter, 3, hour, minute, second,
                                                          fraction, io_l);
                      StringTypesConversion::StringToTimestamp(in_text.Get(), length, parameter, 6, &stamp, io_l);
                      // A fraction counts billionths of a second, so it has to stay below one
                      // whole second, also after text that was refused.
                      ASSERT_LT(fraction, 1000000000u);
                  }
              });
}

// The two types are template arguments, so each pair to be tested needs its own call. C is the
// type of the fetched structure and S that of the column value; the two need not match, as every
// input goes to both.
template <TDWType C, TDWType S>
void RunIntervals(const char* in_name)
{
    // One parser serves all inputs of the run, so it also has to work after text that it refused.
    IntervalParserFacade parser;
    RunParser(
        in_name, 2,
        [&parser](const ExactBuffer& in_text, EncodingType in_encoding, bool in_wide, OutcomeListener& io_l) {
            SQL_INTERVAL_STRUCT structure;
            unsigned char value[32];
            int64_t structureLength = 0;
            int64_t valueLength = 0;
            if (in_wide)
            {
                CharToIntervalTypesConversion::ConvertWCharToCInterval<C>(
                    in_text.Get(), in_text.Length(), in_encoding, &structure, structureLength, 6, 9, io_l, &parser);
                // Passes no parser here, while the call before passes the shared one, so the wide
                // pass covers both ways of calling.
                CharToIntervalTypesConversion::ConvertWCharToSqlInterval<S>(
                    in_text.Get(), in_text.Length(), in_encoding, value, valueLength, 3, 2, io_l, nullptr);
                return;
            }
            const size_t length = static_cast<size_t>(in_text.Length());
            CharToIntervalTypesConversion::Convert<C>(in_text.Get(), length, &structure, structureLength, 6, 9, io_l,
                                                      parser);
            CharToIntervalTypesConversion::Convert<S>(in_text.Get(), length, value, valueLength, 3, 2, io_l, parser);
            // This is the size of SQL_INTERVAL_STRUCT. The length starts at 0, so the check also
            // requires it to be set when the text is refused.
            ASSERT_EQ(28, structureLength);
            ASSERT_GT(valueLength, 0);
            // The size depends on S, so only a range is checked; it also keeps the value inside
            // the 32 bytes provided.
            ASSERT_LE(valueLength, 24);
        });
}

TEST(TextParserFuzzTest, Intervals)
{
    // The four pairs cover eight different interval types, four on each side.
    RunIntervals<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>("day to second");
    RunIntervals<TDW_C_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_MONTH>("year-month");
    RunIntervals<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_HOUR_TO_MINUTE>("second and hour to minute");
    RunIntervals<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_MINUTE_TO_SECOND>("day and minute to second");
}

} // namespace
