// The bulk rows of the six character sources, switched on and checked cell
// by cell against the per-value converters: one corpus of texts (integers at
// every limit and one past it, signs, exponents, blanks, special words and
// near misses, long digit runs, dates, times, timestamps, escapes at their
// length thresholds, GUIDs, bare intervals and literals, non-Latin-1 text,
// invalid text) in every source encoding, both wide buffer encodings, both
// layouts and the buffer shapes of each target group; then the census of
// the rows and the copies whose bytes the cross-check cannot pin.
#include "bulk_testing.h"

#include "DSI/SqlToCBulkRows.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFieldEngine.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterCells.h"
#include "Support/tavro_wstring.h"

#include <gtest/gtest.h>

#include <ostream>

#include <sqlext.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::BulkCellSpec;
using FerrowTest::BulkCrossCheck;
using FerrowTest::BulkLayout;
using FerrowTest::BulkSourceValue;
using FerrowTest::ScopedDriverManagerEncoding;

namespace {

// The ODBC code of each character SQL TDWType, CHAR first.
constexpr int16_t CHARACTER_CODES[] = {SQL_CHAR,  SQL_VARCHAR,  SQL_LONGVARCHAR,
                                       SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR};

// A plain comparison of order, valid for the six character types alone: the three wide ones must
// follow the three narrow ones.
bool IsWideSource(int32_t in_sql)
{
    return TDW_SQL_WCHAR <= in_sql;
}

// The offset from TDW_SQL_CHAR indexes the table directly, so in_sql must be one of the six
// character types and the table must keep their order.
BulkCellSpec SpecOf(int32_t in_sql, int32_t in_c)
{
    return FerrowTest::BulkSpec(CHARACTER_CODES[in_sql - TDW_SQL_CHAR], in_c);
}

// The code points of UTF-8 text; a byte that starts no sequence stands for
// itself, so that only the narrow corpus carries invalid text.
std::vector<uint32_t> CodePoints(const std::string& in_utf8)
{
    std::vector<uint32_t> points;
    for (size_t i = 0; i < in_utf8.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(in_utf8[i]);
        // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For E2
        // 82 AC two bytes follow and the mask is 0x0F: 2, then 2 x 64 + 2 = 0x82, then 0x82 x 64 +
        // 0x2C = 0x20AC, the euro sign.
        const size_t extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        uint32_t point = extra == 0 ? lead : lead & (0x3Fu >> extra);
        // The second condition stops at the end of the text, so a sequence cut short reads nothing
        // past it. The step below then moves i beyond the size and ends the loop.
        for (size_t k = 1; k <= extra && i + k < in_utf8.size(); ++k)
        {
            point = (point << 6) | (static_cast<unsigned char>(in_utf8[i + k]) & 0x3Fu);
        }
        points.push_back(point);
        i += extra + 1;
    }
    return points;
}

// Takes the bytes out by shifting, so the result does not depend on the byte order of the host.
// The unit 0xD83D in two bytes gives D8 3D in big-endian order and 3D D8 in little-endian order.
void AppendUnit(std::string& io_bytes, uint32_t in_unit, int in_size, bool in_bigEndian)
{
    for (int k = 0; k < in_size; ++k)
    {
        const int shift = 8 * (in_bigEndian ? in_size - 1 - k : k);
        io_bytes.push_back(static_cast<char>((in_unit >> shift) & 0xFFu));
    }
}

// UTF-8 text in one of the four wide encodings.
std::string Encode(const std::string& in_utf8, EncodingType in_encoding)
{
    // Narrow text goes out unchanged, without a pass through CodePoints, so its bytes stay exactly
    // those of the corpus.
    if (ENC_UTF_8 == in_encoding)
    {
        return in_utf8;
    }
    const bool bigEndian = ENC_UTF_16BE == in_encoding || ENC_UTF_32BE == in_encoding;
    const bool utf16 = ENC_UTF_16LE == in_encoding || ENC_UTF_16BE == in_encoding;
    std::string bytes;
    for (const uint32_t point : CodePoints(in_utf8))
    {
        if (utf16 && 0xFFFF < point)
        {
            // Code points past 0xFFFF take two units in UTF-16. For U+1F600 the rest after 0x10000
            // is 0xF600: its upper part 0x3D gives 0xD83D, its lower ten bits 0x200 give 0xDE00.
            // UTF-32 writes the same point as one unit below.
            AppendUnit(bytes, 0xD800u + ((point - 0x10000u) >> 10), 2, bigEndian);
            AppendUnit(bytes, 0xDC00u + ((point - 0x10000u) & 0x3FFu), 2, bigEndian);
        }
        else
        {
            AppendUnit(bytes, point, utf16 ? 2 : 4, bigEndian);
        }
    }
    return bytes;
}

// The whole list goes to every target, so a text that is valid for one is a near miss for another.
// No expected results are kept beside the texts, because the per-value converters supply them.
std::vector<std::string> FixedCorpus()
{
    // The euro sign and the 5 behind it are written as two adjacent literals on purpose: a hex
    // escape runs on through hex digits, so \xAC5 in one literal would be read as a single escape.
    std::vector<std::string> texts{
        // Integers at the limits of every width and one past them.
        "0", "1", "-1", "-0", "+0", "127", "128", "-128", "-129", "255", "256", "32767", "32768", "-32768", "-32769",
        "65535", "65536", "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296",
        "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
        "18446744073709551615", "18446744073709551616", "0000000000000000000042",
        // Signs, exponents, fractions, blanks and tabs.
        "+", "-", "+5", "--5", "+-5", "1e3", "1E-3", "-1.5e+2", "1.5", "-0.5", "0.999", "1.", ".", ".5", "-.5", "1e",
        "e5", "1e+", "1e400", "-1e400", "1e-400", "4.9e-324", "2.2250738585072014e-308", "1.7976931348623157e308",
        "1.7976931348623159e308", "3.4028235e38", "3.5e38", "1.1754944e-38", "1e-50", "255.5", "127.9", "-128.9", " 42",
        "42 ", "\t42\t", " \t-7 ", "4 2", "0x10", "1,5",
        // Special words and near misses.
        "INF", "-INF", "+INF", "inf", "Infinity", "-Infinity", "NaN", "nan", "-NaN", "NaN0", "IN", "INFINITE",
        // Empty and blank text, truth words.
        "", " ", "   ", "\t", "true", "false", "2", "0.5", "1.5", "Y",
        // Dates.
        "2024-02-29", "2023-02-29", "0001-01-01", "9999-12-31", "10000-01-01", "2024-13-01", "2024-00-10", "2024-1-1",
        " 2024-02-29 ", "2024-02-29x", "24-02-29",
        // Times.
        "10:20:30", "10:20:59", "10:20:60", "10:20:61", "10:20:62", "23:59:59", "24:00:00", "10:20:30.5",
        "10:20:30.123456789", "10:20", "10:60:00", " 10:20:30 ",
        // Timestamps with 0, 6 and 9 fraction digits, more, and time-only.
        "2024-02-29 10:20:30", "2024-02-29 10:20:30.123456", "2024-02-29 10:20:30.123456789",
        "2024-02-29 10:20:30.1234567891", "2024-02-29 23:59:61", "2024-02-29T10:20:30", "2024-02-29 10:20",
        "1900-01-01 00:00:00.", "2024-02-30 10:20:30",
        // Escapes at their thresholds and around them.
        "{d '2024-02-29'}", "{d '2024-2-29'}", "{d  '2024-02-29'}", "{d '2024-02-29' }", "{D '2024-02-29'}",
        "{t '10:20:30'}", "{t '10:20:3'}", "{t  '10:20:30'}", "{t '10:20:30.5'}", "{ts '2024-02-29 10:20:30'}",
        "{ts '2024-02-29 10:20:3'}", "{ts '2024-02-29 10:20:30.5'}", "{ts '2024-02-29 10:20:30.123456789'}",
        "{ts '2024-02-29'}", "{guid '12345678-9ABC-DEF0-0123-456789ABCDEF'}",
        "{guid '12345678-9ABC-DEF0-0123-456789ABCDE'}", "{guid '12345678-9ABC-DEF0-0123-456789ABCDEF0'}",
        "{guid 12345678-9ABC-DEF0-0123-456789ABCDEF}",
        // GUIDs.
        "12345678-9ABC-DEF0-0123-456789ABCDEF", "12345678-9abc-def0-0123-456789abcdef",
        "{12345678-9ABC-DEF0-0123-456789ABCDEF}", "12345678-9ABC-DEF0-0123-456789ABCDEG",
        "00000000-0000-0000-0000-000000000000", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "123456789ABCDEF0",
        // Bare intervals with inner signs and at the field limits.
        "5", "-5", "5.5", "-5.5", "1 2", "-1 2", "1 -2", "1 2:3", "1 2:3:4", "1 2:3:4.5", "-1 2:3:4.123456789", "2:3",
        "2:3:4", "-2:3:4.5", "3:4", "3:4.5", "1-2", "-1-2", "1--2", "1-12", "1-11", "1 24", "1 23:60", "49711 0:0:0",
        "-49711 0:0:0.5", "100", "99", "999999999", "1000000000", "+1 2",
        // Interval literals of every kind, signs inside and out, stated
        // precisions kept and exceeded.
        "INTERVAL '5' DAY", "INTERVAL '-5' DAY", "INTERVAL -'5' DAY", "INTERVAL -'-5' DAY", "INTERVAL +'5' DAY",
        "interval '5' day", "INTERVAL '1 2' DAY TO HOUR", "INTERVAL '1 2:3' DAY TO MINUTE",
        "INTERVAL '1 2:3:4.5' DAY TO SECOND", "INTERVAL -'1 -2:3:4.5' DAY TO SECOND", "INTERVAL '2' HOUR",
        "INTERVAL '2:3' HOUR TO MINUTE", "INTERVAL '2:3:4' HOUR TO SECOND", "INTERVAL '3' MINUTE",
        "INTERVAL '3:4' MINUTE TO SECOND", "INTERVAL '4.5' SECOND", "INTERVAL '1' YEAR", "INTERVAL '1-2' YEAR TO MONTH",
        "INTERVAL '-1-2' YEAR TO MONTH", "INTERVAL '14' MONTH", "INTERVAL '123' DAY(2)", "INTERVAL '12' DAY(2)",
        "INTERVAL '123' DAY(3)", "INTERVAL '4.123456789' SECOND(2,9)", "INTERVAL '4.1234567891' SECOND(2,9)",
        "INTERVAL '5' DAY TO HOUR", "INTERVAL '5'", "INTERVAL 5 DAY", "INTERVAL '5' FORTNIGHT",
        // Plain text and non-Latin-1 text.
        "Spark SQL", "a much longer text than most buffers hold", "\xC3\xA9t\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87",
        "\xE2\x82\xAC"
        "5",
        "12\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xD9\xA3"};
    // These four texts are each 135 characters long. In BufferLengths 136 is therefore the first
    // length with room for them and a terminator, while 46, the one before it, cuts them.
    texts.push_back(std::string(135, '9'));
    texts.push_back("1" + std::string(134, '0'));
    texts.push_back("0." + std::string(133, '7'));
    texts.push_back("-" + std::string(134, '1'));
    return texts;
}

// Seeded texts of numbers and datetimes of every width.
std::vector<std::string> RandomCorpus()
{
    // The fixed seed gives every run of one build the same texts. Sixty rounds add four texts
    // each, 240 in total.
    std::mt19937_64 random(20261228);
    std::vector<std::string> texts;
    char text[64];
    for (int i = 0; i < 60; ++i)
    {
        // The shift walks through the widths: round 0 keeps all 64 bits, and round 59 leaves five,
        // values from -16 to 15. The sign survives, so both signs occur at each size.
        const int64_t value = static_cast<int64_t>(random()) >> (i % 60);
        texts.push_back(std::to_string(value));
        std::uniform_real_distribution<double> fraction(-1.0, 1.0);
        // Significant digits run from 1 to 17, enough at the top to name a double exactly, and the
        // power of ten from -20 to 19, so %g yields both plain and exponent notation.
        std::snprintf(text, sizeof(text), "%.*g", 1 + i % 17, fraction(random) * std::pow(10.0, i % 40 - 20));
        texts.push_back(text);
        // Days stop at 28 so that the date exists in any month. The fraction is one digit padded
        // with zeros to a width of 1 to 9: digit 7 at width 4 gives .0007.
        std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d.%0*d", static_cast<int>(1 + random() % 9999),
                      static_cast<int>(1 + random() % 12), static_cast<int>(1 + random() % 28),
                      static_cast<int>(random() % 24), static_cast<int>(random() % 60), static_cast<int>(random() % 60),
                      1 + i % 9, static_cast<int>(random() % 10));
        texts.push_back(text);
        // The day count has up to five digits, so many of these texts exceed the smaller leading
        // precisions in BufferShapes. The fraction has no zero padding, so its length varies with
        // the number drawn.
        std::snprintf(text, sizeof(text), "%d %d:%d:%d.%d", static_cast<int>(random() % 100000),
                      static_cast<int>(random() % 24), static_cast<int>(random() % 60), static_cast<int>(random() % 60),
                      static_cast<int>(random() % 1000000000));
        texts.push_back(text);
    }
    return texts;
}

// Text that is not valid UTF-8; the narrow sources carry it as it stands.
const std::vector<std::string>& InvalidUtf8()
{
    // Each text breaks a different rule: a byte UTF-8 does not use, a sequence cut off at the end,
    // a lead byte followed by a plain character, an encoded surrogate, and a five-byte form.
    static const std::vector<std::string> texts{"\xFF", "12\xC3", "\xC3\x28", "\xED\xA0\x80", "\xF8\x88\x80\x80"};
    return texts;
}

// Turns the texts into rows of one encoding, with NULL as the first and last row. in_withInvalid
// belongs with the narrow sources, because the invalid texts are added as raw bytes and skip
// Encode.
std::vector<BulkSourceValue> Values(const std::vector<std::string>& in_texts, EncodingType in_encoding,
                                    bool in_withInvalid)
{
    std::vector<BulkSourceValue> values{BulkSourceValue::Null()};
    for (const std::string& text : in_texts)
    {
        BulkSourceValue value;
        value.m_bytes = Encode(text, in_encoding);
        values.push_back(value);
        // The size includes the NULLs, so they fall on the indexes 37, 74, 111 and so on, with 36
        // texts between two of them. A NULL in the middle shows whether the row after it still
        // lands in its own slot.
        if (0 == values.size() % 37)
        {
            values.push_back(BulkSourceValue::Null());
        }
    }
    if (in_withInvalid)
    {
        for (const std::string& text : InvalidUtf8())
        {
            BulkSourceValue value;
            value.m_bytes = text;
            values.push_back(value);
        }
    }
    // A lone surrogate in UTF-16 and a code point past the last in UTF-32.
    if (ENC_UTF_16LE == in_encoding || ENC_UTF_16BE == in_encoding)
    {
        BulkSourceValue value;
        // The character 1 comes first so that the text starts out valid and breaks off at a high
        // surrogate with no partner.
        AppendUnit(value.m_bytes, '1', 2, ENC_UTF_16BE == in_encoding);
        AppendUnit(value.m_bytes, 0xD800u, 2, ENC_UTF_16BE == in_encoding);
        values.push_back(value);
    }
    if (ENC_UTF_32LE == in_encoding || ENC_UTF_32BE == in_encoding)
    {
        BulkSourceValue value;
        // 0x10FFFF is the last code point, so this is the first value past the range, and it still
        // fills one whole unit.
        AppendUnit(value.m_bytes, 0x110000u, 4, ENC_UTF_32BE == in_encoding);
        values.push_back(value);
    }
    values.push_back(BulkSourceValue::Null());
    return values;
}

bool IsTextTarget(int32_t in_c)
{
    return TDW_C_CHAR == in_c || TDW_C_WCHAR == in_c;
}

// Text targets: every length up to a little past the longest escape, with
// one less code unit for the wide ones, below one code unit, and the room of
// the long digit runs; the binary copy the same in bytes; fixed-size targets
// a few declared lengths their size overrides.
std::vector<int64_t> BufferLengths(int32_t in_c)
{
    std::vector<int64_t> lengths;
    if (IsTextTarget(in_c) || TDW_C_BINARY == in_c)
    {
        // The unit is read from the driver manager's encoding at the time of the call, so a
        // ScopedDriverManagerEncoding must already be in force, as it is while the fixture lives.
        const int64_t unit = TDW_C_WCHAR == in_c
                                 ? EncodingInfo::GetNumBytesInCodeUnit(tavro_wstring::s_driverManagerEncoding.load())
                                 : 1;
        // The larger steps match lengths in the corpus, with and without a terminator: 10 for a
        // date, 16 for the {d} escape, 26 for a {ts} escape without fraction, 36 for a GUID, 45
        // for the {guid} escape and 135 for the digit runs.
        for (const int64_t units : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 16, 17, 26, 27, 36, 37, 45, 46, 136, 137})
        {
            lengths.push_back(units * unit);
            if (1 < unit && 0 < units)
            {
                // One byte short of a whole unit: in UTF-16 three units give 6 and 5 bytes, and 5
                // bytes hold two units with a byte left over. At one unit the length is less than
                // a single code unit.
                lengths.push_back(units * unit - 1);
            }
        }
        lengths.push_back(4096 * unit);
        return lengths;
    }
    return {0, 64};
}

// The buffer's metadata varied by target group: precisions of the fraction,
// NUMERIC precisions and scales, interval leading precisions.
std::vector<BulkCellSpec> BufferShapes(int32_t in_sql, int32_t in_c)
{
    // Starts with one shape for each buffer length. The branches below throw that list away for
    // targets whose size is fixed and whose outcome depends on precision instead.
    std::vector<BulkCellSpec> shapes;
    for (const int64_t length : BufferLengths(in_c))
    {
        BulkCellSpec spec = SpecOf(in_sql, in_c);
        spec.m_octetLength = length;
        shapes.push_back(spec);
    }
    if (TDW_C_NUMERIC == in_c)
    {
        shapes.clear();
        // Twelve shapes, among them scales larger than the precision, such as precision 1 with
        // scale 5.
        for (const int16_t precision : {1, 5, 18, 38})
        {
            for (const int16_t scale : {0, 2, 5})
            {
                BulkCellSpec spec = SpecOf(in_sql, in_c);
                spec.m_cPrecision = precision;
                spec.m_cScale = scale;
                shapes.push_back(spec);
            }
        }
    }
    if (TDW_C_TYPE_TIME == in_c || TDW_C_TYPE_TIMESTAMP == in_c)
    {
        shapes.clear();
        // No fraction digits, six, and all nine, so the corpus fractions of 1, 6, 9 and 10 digits
        // are cut in some shapes and kept in others.
        for (const int16_t precision : {0, 6, 9})
        {
            BulkCellSpec spec = SpecOf(in_sql, in_c);
            spec.m_cPrecision = precision;
            shapes.push_back(spec);
        }
    }
    if (IsCIntervalType(in_c))
    {
        shapes.clear();
        // The interval kind is looked up inside this branch because it has a meaning for interval
        // types only.
        const bool seconds = GetIntervalKind(in_c).HasSeconds();
        // With seconds there are 3 x 3 = 9 shapes, without them 3. The text 12 overflows a leading
        // precision of 1 and fits one of 2, and 100 fits neither.
        for (const int64_t leading : {1, 2, 9})
        {
            for (const int16_t precision : seconds ? std::vector<int16_t>{0, 6, 9} : std::vector<int16_t>{-1})
            {
                BulkCellSpec spec = SpecOf(in_sql, in_c);
                spec.m_cLeadingPrecision = leading;
                spec.m_cPrecision = precision;
                shapes.push_back(spec);
            }
        }
    }
    return shapes;
}

// Time-only texts take today's date in local time; pin the zone.
class PinnedTimeZone
{
public:
    PinnedTimeZone()
    {
        // The pointer belongs to the environment and may become stale once setenv runs, so the
        // text is copied into m_saved first.
        const char* saved = std::getenv("TZ");
        // An unset TZ and an empty one mean different things to the C library, so the destructor
        // has to know which of them it found.
        m_hadZone = nullptr != saved;
        m_saved = m_hadZone ? saved : "";
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~PinnedTimeZone()
    {
        if (m_hadZone)
        {
            setenv("TZ", m_saved.c_str(), 1);
        }
        else
        {
            unsetenv("TZ");
        }
        // Without this call the C library could keep working with UTC although the variable is
        // back to its former state.
        tzset();
    }

    // A copy would put the old zone back a second time, possibly while another pin is still
    // active.
    PinnedTimeZone(const PinnedTimeZone&) = delete;
    PinnedTimeZone& operator=(const PinnedTimeZone&) = delete;

private:
    bool m_hadZone;
    std::string m_saved;
};

// The parameter is the encoding of the wide buffers. The source encodings are a separate dimension
// that CheckCell loops over, so wide sources meet both matching and differing encodings.
class BulkCharacterRowsTest : public ::testing::TestWithParam<EncodingType>
{
protected:
    BulkCharacterRowsTest() : m_wide(GetParam()) {}

    // The source encodings of a row: UTF-8 for the narrow sources, the four
    // wide encodings for the wide ones.
    static std::vector<EncodingType> SourceEncodings(int32_t in_sql)
    {
        if (IsWideSource(in_sql))
        {
            return {ENC_UTF_16LE, ENC_UTF_16BE, ENC_UTF_32LE, ENC_UTF_32BE};
        }
        return {ENC_UTF_8};
    }

    // Runs the corpus through each source encoding and buffer shape of one cell and returns the
    // number of rows compared. CHAR targets have 21 shapes and WCHAR targets 40; a wide source
    // multiplies them by four.
    size_t CheckCell(int32_t in_sql, int32_t in_c, const std::vector<std::string>& in_corpus)
    {
        size_t compared = 0;
        int configuration = 0;
        for (const EncodingType encoding : SourceEncodings(in_sql))
        {
            if (IsWideSource(in_sql))
            {
                // The encoding is a setting of the shared factory and stays until it is changed,
                // so it must be set before Check describes the source, and must agree with the
                // encoding given to Values.
                m_check.Holders().m_sqlFactory.SetWCharEncoding(encoding);
            }
            const std::vector<BulkSourceValue> values = Values(in_corpus, encoding, !IsWideSource(in_sql));
            for (const BulkCellSpec& spec : BufferShapes(in_sql, in_c))
            {
                // The counter is not reset between encodings. With an even number of shapes a
                // shape keeps its layout in all of them; with an odd number, as for TIME, the
                // layout flips from one encoding to the next.
                const BulkLayout layout = 0 == configuration % 2 ? BulkLayout::COLUMN_WISE : BulkLayout::ROW_WISE;
                // Check must account for every row, so a comparison that stops early fails here
                // even when the rows it did compare agree.
                EXPECT_EQ(values.size(), m_check.Check(spec, values, layout));
                compared += values.size();
                ++configuration;
            }
        }
        // Puts the factory back to UTF-16LE, so the next cell does not start with the last
        // encoding of this one.
        m_check.Holders().m_sqlFactory.SetWCharEncoding(ENC_UTF_16LE);
        return compared;
    }

    // The order matters: zone and encoding are set before m_check is built, and on the way out
    // m_check goes first.
    PinnedTimeZone m_zone;
    ScopedDriverManagerEncoding m_wide;
    BulkCrossCheck m_check;
};

TEST_P(BulkCharacterRowsTest, EveryCharacterCellMatchesThePerValueConverter)
{
    std::vector<std::string> corpus = FixedCorpus();
    const std::vector<std::string> random = RandomCorpus();
    corpus.insert(corpus.end(), random.begin(), random.end());
    int cells = 0;
    for (int32_t sql = TDW_SQL_CHAR; sql <= TDW_SQL_WLONGVARCHAR; ++sql)
    {
        // Stopping at TDW_C_GUID loses nothing: the census below runs to TDW_TYPE_COUNT and
        // expects the same 205 cells.
        for (int32_t c = 0; c <= TDW_C_GUID; ++c)
        {
            if (!Tavro::DSI::SqlToCBulkCells::Holds(sql, c))
            {
                continue;
            }
            SCOPED_TRACE(::testing::Message() << "SQL " << sql << " to C " << c);
            // A cell that compared no row would otherwise pass unnoticed, since CheckCell has
            // nothing to report in that case.
            EXPECT_LT(0u, CheckCell(sql, c, corpus));
            ++cells;
        }
    }
    EXPECT_EQ(205, cells);
}

INSTANTIATE_TEST_SUITE_P(WideEncodings, BulkCharacterRowsTest, ::testing::Values(ENC_UTF_16LE, ENC_UTF_32LE),
                         [](const ::testing::TestParamInfo<EncodingType>& in_info) {
                             // The returned text becomes part of the test name, where only
                             // letters, digits and underscores are allowed.
                             return ENC_UTF_16LE == in_info.param ? "Utf16" : "Utf32";
                         });

// The classes of the rows' converters, each built with the type defaults
// in both wide encodings (the UTF-32 pass with UTF-32 sources too, so that
// every copy width is built).
class BulkCharacterCensusTest : public ::testing::Test
{
protected:
    // Visits the cells in a fixed order: encodings outside, then sources, then targets, both
    // ascending. SourcesOfOneWidthShareTheirCopyConverter depends on this order. The return type
    // must stay void because of the fatal assertion inside.
    template <class Visit>
    void ForEachConverter(Visit in_visit)
    {
        const Tavro::DSI::SqlToCBulkBuilderTable& table = Tavro::DSI::GetSqlToCBulkBuilderTable();
        for (const EncodingType wide : {ENC_UTF_16LE, ENC_UTF_32LE})
        {
            // Lasts for one pass and must be in force before the buffer is described below, since
            // the wide targets take their encoding from it.
            ScopedDriverManagerEncoding buffers(wide);
            m_check.Holders().m_sqlFactory.SetWCharEncoding(wide);
            for (int32_t sql = TDW_SQL_CHAR; sql <= TDW_SQL_WLONGVARCHAR; ++sql)
            {
                for (int32_t c = 0; c < TDW_TYPE_COUNT; ++c)
                {
                    if (nullptr == table[sql][c])
                    {
                        continue;
                    }
                    const BulkCellSpec spec = SpecOf(sql, c);
                    // One byte is enough to back the buffer, because the converter is built here
                    // but not run.
                    std::vector<unsigned char> unused(1);
                    const SqlCTypeMetadata& cMeta = *m_check.Buffer(spec, unused).GetMetadata();
                    // The builder is taken straight from the table and called without the factory,
                    // so the cell itself is under test. The converter lives until the end of this
                    // round, and a visitor must not keep the reference it receives.
                    AutoPtr<ISqlToCBulkConverter> converter = table[sql][c](m_connection, m_check.SqlMeta(spec), cMeta);
                    ASSERT_FALSE(converter.IsNull()) << "SQL " << sql << " to C " << c;
                    in_visit(sql, c, *converter);
                }
            }
        }
        m_check.Holders().m_sqlFactory.SetWCharEncoding(ENC_UTF_16LE);
    }

    BulkCrossCheck m_check;
    FerrowTest::TypeInfoConnection m_connection;
};

TEST_F(BulkCharacterCensusTest, TheRowsHoldTwoHundredAndFiveBuildersOfOneHundredAndNinetySevenClasses)
{
    const Tavro::DSI::SqlToCBulkBuilderTable& table = Tavro::DSI::GetSqlToCBulkBuilderTable();
    int builders = 0;
    for (int32_t sql = TDW_SQL_CHAR; sql <= TDW_SQL_WLONGVARCHAR; ++sql)
    {
        for (int32_t c = 0; c < TDW_TYPE_COUNT; ++c)
        {
            builders += nullptr != table[sql][c] ? 1 : 0;
        }
        // Compares two truth values: the LONGVARCHAR row must have a builder for TDW_C_LONG and
        // the other five rows must have none.
        EXPECT_EQ(TDW_SQL_LONGVARCHAR == sql, nullptr != table[sql][TDW_C_LONG]) << "SQL " << sql;
    }
    EXPECT_EQ(205, builders);

    std::set<std::string> classes;
    std::set<std::string> copyClasses;
    int built = 0;
    ForEachConverter([&](int32_t in_sql, int32_t in_c, const ISqlToCBulkConverter& in_converter) {
        EXPECT_TRUE(in_converter.UsesODBCConventionsForOutputLengths()) << "SQL " << in_sql << " to C " << in_c;
        // The run-time class name identifies the converter. The set merges both encoding passes,
        // so a class built twice counts once.
        classes.insert(typeid(in_converter).name());
        if (IsTextTarget(in_c))
        {
            copyClasses.insert(typeid(in_converter).name());
        }
        ++built;
    });
    // Also catches a fatal failure inside ForEachConverter, which would leave only that helper and
    // cut the visits short.
    EXPECT_EQ(2 * 205, built);
    // Twelve of the 205 cells copy text and share 4 classes; the other 193 have a class each, and
    // 193 + 4 = 197.
    EXPECT_EQ(197u, classes.size());
    EXPECT_EQ(4u, copyClasses.size()) << "the twelve copy cells share four converters";

    // A separate table filled with every bulk row, switched on or not, so this count also moves
    // when a row outside the character sources gains or loses a cell.
    Tavro::DSI::SqlToCBulkBuilderTable every;
    Tavro::DSI::InitializeSqlToCBulkBuilderTable(every, Tavro::DSI::EVERY_BULK_ROW);
    int cells = 0;
    for (auto& row : every)
    {
        for (Tavro::DSI::SqlToCBulkBuilderFunc cell : row)
        {
            cells += nullptr != cell ? 1 : 0;
        }
    }
    EXPECT_EQ(884, cells);
}

TEST_F(BulkCharacterCensusTest, SourcesOfOneWidthShareTheirCopyConverter)
{
    // Indexed by encoding pass, by narrow or wide source, and by target. A third encoding in
    // ForEachConverter would need a third entry in the first dimension.
    std::string byTarget[2][2][TDW_TYPE_COUNT];
    int pass = 0;
    int32_t last = -1;
    ForEachConverter([&](int32_t in_sql, int32_t in_c, const ISqlToCBulkConverter& in_converter) {
        // The source number falls only when the second pass starts again at CHAR, which is how the
        // visitor notices the change of encoding. The start value -1 keeps the very first visit
        // from counting.
        pass += in_sql < last ? 1 : 0;
        last = in_sql;
        if (!IsTextTarget(in_c))
        {
            return;
        }
        std::string& shared = byTarget[pass][IsWideSource(in_sql) ? 1 : 0][in_c];
        const std::string name = typeid(in_converter).name();
        // The first source of a width finds the entry empty and sets the name; the ones after it
        // must match.
        EXPECT_TRUE(shared.empty() || shared == name) << "SQL " << in_sql << " to C " << in_c;
        shared = name;
    });
    // Confirms that exactly one change of pass was seen, without which the names of both encodings
    // would have been mixed.
    EXPECT_EQ(1, pass);
}

// One cell through the rows switched on, in one layout.
class BulkCharacterCopyTest : public ::testing::Test
{
protected:
    // Wraps one value as a one-row column. The fallback to an empty outcome keeps a failed count
    // check from reading an element that does not exist.
    FerrowTest::BulkRowOutcome Convert(const BulkCellSpec& in_spec, const std::string& in_bytes)
    {
        BulkSourceValue value;
        value.m_bytes = in_bytes;
        const std::vector<FerrowTest::BulkRowOutcome> outcomes =
            m_check.ConvertInSwitchedOnRows(in_spec, {value}, BulkLayout::COLUMN_WISE);
        EXPECT_EQ(1u, outcomes.size());
        return outcomes.empty() ? FerrowTest::BulkRowOutcome() : outcomes[0];
    }

    // The slot starts with GUARD bytes that belong to the check, so the value begins behind them.
    // in_bytes must not exceed what the slot holds.
    static std::string Written(const FerrowTest::BulkRowOutcome& in_outcome, size_t in_bytes)
    {
        return std::string(in_outcome.m_slot.begin() + BulkCrossCheck::GUARD,
                           in_outcome.m_slot.begin() + BulkCrossCheck::GUARD + static_cast<int64_t>(in_bytes));
    }

    ScopedDriverManagerEncoding m_wide{ENC_UTF_16LE};
    BulkCrossCheck m_check;
};

TEST_F(BulkCharacterCopyTest, ACopyThatFitsPostsNothingAndACutCopyPostsTheFullLength)
{
    // Three characters and the terminator fill the four bytes exactly. The length leaves out the
    // terminator, and state -1 means nothing was posted.
    const FerrowTest::BulkRowOutcome fits = Convert({SQL_VARCHAR, SQL_C_CHAR, 4}, "abc");
    // The explicit count keeps the terminator in the expected string; without it the comparison
    // would stop at abc.
    EXPECT_EQ(std::string("abc\0", 4), Written(fits, 4));
    EXPECT_EQ(3, fits.m_length);
    EXPECT_EQ(-1, fits.m_state);

    // One byte less leaves two characters and the terminator, while the length still tells the 3
    // bytes of the whole text, so an application can size its next buffer.
    const FerrowTest::BulkRowOutcome cut = Convert({SQL_VARCHAR, SQL_C_CHAR, 3}, "abc");
    EXPECT_EQ(std::string("ab\0", 3), Written(cut, 3));
    EXPECT_EQ(BulkCrossCheck::GUARD_BYTE, cut.m_slot[BulkCrossCheck::GUARD + 3]) << "nothing past the buffer";
    EXPECT_EQ(3, cut.m_length);
    EXPECT_EQ("StrRightTrunc", cut.m_key);
}

TEST_F(BulkCharacterCopyTest, ACutReEncodedCopyPostsTheReEncodedFullLength)
{
    // "été" is five bytes of UTF-8 and six of UTF-16.
    const FerrowTest::BulkRowOutcome widened = Convert({SQL_VARCHAR, SQL_C_WCHAR, 4}, "\xC3\xA9t\xC3\xA9");
    // Four bytes hold one UTF-16 unit, E9 00, and a terminator that is two bytes wide as well.
    EXPECT_EQ(std::string("\xE9\0\0\0", 4), Written(widened, 4));
    EXPECT_EQ(6, widened.m_length);
    EXPECT_EQ("StrRightTrunc", widened.m_key);

    // Three bytes have room for the two-byte first letter and a terminator, so the byte at offset
    // 2 must be zero. The full length is counted in UTF-8, not in the bytes of the source.
    const FerrowTest::BulkRowOutcome narrowed =
        Convert({SQL_WVARCHAR, SQL_C_CHAR, 3}, Encode("\xC3\xA9t\xC3\xA9", ENC_UTF_16LE));
    EXPECT_EQ(5, narrowed.m_length);
    EXPECT_EQ("StrRightTrunc", narrowed.m_key);
    EXPECT_EQ('\0', static_cast<char>(narrowed.m_slot[BulkCrossCheck::GUARD + 2]));
}

TEST_F(BulkCharacterCopyTest, ARecodingCopyKeepsOneStreamConverterOverManySegments)
{
    std::vector<unsigned char> unused(1);
    const BulkCellSpec spec{SQL_WVARCHAR, SQL_C_CHAR, 8};
    const SqlCTypeMetadata& cMeta = *m_check.Buffer(spec, unused).GetMetadata();
    FerrowTest::SilentListener warnings;
    FerrowTest::TypeInfoConnection connection;
    Tavro::DSI::DSISqlToCBulkConverterFactory factory(connection, Tavro::DSI::GetSqlToCBulkBuilderTable());
    AutoPtr<ISqlToCBulkConverter> converter = factory.Create(m_check.SqlMeta(spec), cMeta, warnings);
    // The cast names the exact class expected for a wide source into CHAR, because the stream
    // converter can be reached only through its functor.
    const auto* recoding = dynamic_cast<const SqlToCBulkConverter<CharToFromWCharCvtFunctor, false>*>(converter.Get());
    ASSERT_NE(nullptr, recoding);
    EXPECT_EQ(nullptr, recoding->GetFunctor().GetStreamConverter()) << "none before the first value";

    const std::string text = Encode("abc", ENC_UTF_16LE);
    // Both rows point at the same six bytes; the lengths count bytes, not characters.
    const AbstractColumnSegment::ValuePair pairs[] = {{text.data(), static_cast<int64_t>(text.size())},
                                                      {text.data(), static_cast<int64_t>(text.size())}};
    AbstractColumnSegment segment{};
    segment.m_kind = AbstractColumnSegment::PAIR;
    segment.m_rowCount = 2;
    segment.m_pairs = pairs;
    char values[16];
    int64_t lengths[2];
    FerrowTest::RecordingBulkListener listener(1);
    const IWStreamConverter* first = nullptr;
    for (int pass = 0; pass < 10; ++pass)
    {
        // The value length and both strides are 8, so the two rows fill the 16-byte array and the
        // two length entries exactly.
        converter->Convert(segment, values, 8, 8, lengths, 8, listener);
        // The first pass creates the stream converter and remembers its address; later passes must
        // find the same one.
        first = 0 == pass ? recoding->GetFunctor().GetStreamConverter() : first;
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(first, recoding->GetFunctor().GetStreamConverter()) << "segment " << pass + 1;
        // Looks at the second row, which shows that the reused converter carries nothing over from
        // the row before. The count of 4 includes the terminator.
        EXPECT_EQ(std::string("abc", 4), std::string(values + 8, 4));
    }
    // The counter started at 1 and moved by two rows in each of ten segments.
    EXPECT_EQ(21u, listener.m_counter);
}

// Outcomes the per-value routines give and the bulk rows keep: empty text
// is out of range for BIT, DATE, TIMESTAMP and GUID, a literal past its
// stated leading precision stores its kind with 22015 while bare text past
// the buffer's leaves the structure zero, bare "5.5" into DAY cuts, and a
// second of 61 is taken while 62 is not.
TEST_F(BulkCharacterCopyTest, OutcomesTheRowsKeep)
{
    struct Case
    {
        const char* m_text;
        BulkCellSpec m_spec;
        const char* m_key;
        // The interval type word the buffer holds; -1 for none checked.
        int32_t m_intervalType;
    };
    BulkCellSpec day{SQL_VARCHAR, SQL_C_INTERVAL_DAY};
    day.m_cLeadingPrecision = 2;
    BulkCellSpec second{SQL_VARCHAR, SQL_C_INTERVAL_SECOND};
    second.m_cLeadingPrecision = 9;
    // For 49711 days into seconds the product is 4295030400, ten digits against a leading
    // precision of 9. In 32 bits it would wrap to 63104 and look as if it fitted.
    const Case cases[] = {{"", {SQL_VARCHAR, SQL_C_BIT}, "NumericValOutOfRange", -1},
                          {"", {SQL_VARCHAR, SQL_C_TYPE_DATE}, "NumericValOutOfRange", -1},
                          {"", {SQL_VARCHAR, SQL_C_TYPE_TIMESTAMP}, "NumericValOutOfRange", -1},
                          {"", {SQL_VARCHAR, SQL_C_GUID}, "NumericValOutOfRange", -1},
                          {"INTERVAL '123' DAY(2)", day, "IntervalFieldOverflow", SQL_IS_DAY},
                          {"123", day, "IntervalFieldOverflow", 0},
                          {"49711 0:0:0", second, "IntervalFieldOverflow", 0},
                          {"5.5", day, "FractionalTrunc", SQL_IS_DAY},
                          {"10:20:61", {SQL_VARCHAR, SQL_C_TYPE_TIME}, "", -1},
                          {"10:20:62", {SQL_VARCHAR, SQL_C_TYPE_TIME}, "InvalidCharValForCast", -1}};
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.m_text);
        const FerrowTest::BulkRowOutcome outcome = Convert(entry.m_spec, entry.m_text);
        // These outcomes are posted for the row; none of them may leave the converter as an
        // exception.
        EXPECT_EQ("", outcome.m_raised);
        EXPECT_EQ(entry.m_key, outcome.m_key);
        if (0 <= entry.m_intervalType)
        {
            // The interval type is the first member of the ODBC interval structure, so the first
            // four bytes behind the guard hold it. The ODBC kinds start at 1, so 0 shows that no
            // kind was stored.
            int32_t type = -1;
            std::memcpy(&type, outcome.m_slot.data() + BulkCrossCheck::GUARD, sizeof(type));
            EXPECT_EQ(entry.m_intervalType, type);
        }
    }
    SQL_TIME_STRUCT time{};
    // The table above checks only that no message came for second 61. This conversion checks that
    // the value is stored as 61 and not carried into the next minute.
    const FerrowTest::BulkRowOutcome leap = Convert({SQL_VARCHAR, SQL_C_TYPE_TIME}, "10:20:61");
    std::memcpy(&time, leap.m_slot.data() + BulkCrossCheck::GUARD, sizeof(time));
    EXPECT_EQ(61, time.second);
}

// The template's rules through converters of these rows: a narrow text into
// SLONG and a wide one into CHAR, 8-byte slots with their entries.
struct RuleCell
{
    const char* m_name;
    BulkCellSpec m_spec;
    // Tells Text() to encode as UTF-16LE, so it must agree with the source type in m_spec.
    bool m_wide;
};

// Lets the test framework print a failing parameter by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& io_stream, const RuleCell& in_cell)
{
    return io_stream << in_cell.m_name;
}

class BulkCharacterTemplateRulesTest : public ::testing::TestWithParam<RuleCell>
{
protected:
    // Runs as the initializer of m_converter, before the fixture is complete, so it may use only
    // members declared above that one: the encoding, m_check, m_warnings and m_connection.
    AutoPtr<ISqlToCBulkConverter> Converter()
    {
        std::vector<unsigned char> unused(1);
        const SqlCTypeMetadata& cMeta = *m_check.Buffer(GetParam().m_spec, unused).GetMetadata();
        Tavro::DSI::DSISqlToCBulkConverterFactory factory(m_connection, Tavro::DSI::GetSqlToCBulkBuilderTable());
        return factory.Create(m_check.SqlMeta(GetParam().m_spec), cMeta, m_warnings);
    }

    std::string Text(const std::string& in_ascii) const
    {
        return GetParam().m_wide ? Encode(in_ascii, ENC_UTF_16LE) : in_ascii;
    }

    // Rows of text as pairs; NULL for a null pointer in the list.
    AbstractColumnSegment Pairs(const std::vector<const char*>& in_texts)
    {
        // The texts are stored completely before the first pointer is taken, because a growing
        // vector moves its strings and would leave earlier pairs pointing at old memory. The
        // segment is valid until the next call of Pairs.
        m_texts.clear();
        m_pairs.clear();
        for (const char* text : in_texts)
        {
            m_texts.push_back(nullptr == text ? std::string() : Text(text));
        }
        for (size_t row = 0; row < in_texts.size(); ++row)
        {
            // A NULL row is marked by its length alone; its pointer still refers to an empty
            // string.
            m_pairs.push_back({m_texts[row].data(), nullptr == in_texts[row]
                                                        ? AbstractColumnSegment::NULL_LENGTH
                                                        : static_cast<int64_t>(m_texts[row].size())});
        }
        AbstractColumnSegment segment{};
        segment.m_kind = AbstractColumnSegment::PAIR;
        segment.m_rowCount = in_texts.size();
        segment.m_pairs = m_pairs.data();
        return segment;
    }

    uint64_t Convert(const AbstractColumnSegment& in_segment, void* io_values, int64_t in_stride,
                     FerrowTest::RecordingBulkListener& io_listener)
    {
        // The value length is 8 for both cells. A value stride of 0 sets the entry stride to 0 as
        // well, so the rows share one slot and one entry.
        return m_converter->Convert(in_segment, io_values, 8, in_stride, m_entries.data(), in_stride ? 8 : 0,
                                    io_listener);
    }

    // The key a conversion raised, or empty.
    std::string Raised(const AbstractColumnSegment& in_segment, void* io_values,
                       FerrowTest::RecordingBulkListener& io_listener)
    {
        // Catches ErrorException only; another kind of exception passes through and fails the
        // test.
        try
        {
            Convert(in_segment, io_values, 8, io_listener);
            return {};
        }
        catch (const ErrorException& in_error)
        {
            return in_error.GetMessageKeyOrText().GetAsUTF8();
        }
    }

    // A pattern no conversion here is expected to produce, so a slot or entry that still holds it
    // was not written.
    static constexpr int64_t UNTOUCHED = 0x5A5A5A5A5A5A5A5A;

    PinnedTimeZone m_zone;
    ScopedDriverManagerEncoding m_wideBuffers{ENC_UTF_16LE};
    BulkCrossCheck m_check;
    FerrowTest::SilentListener m_warnings;
    FerrowTest::TypeInfoConnection m_connection;
    // Must stay below the members Converter() uses, because members are initialized in the order
    // of their declaration.
    AutoPtr<ISqlToCBulkConverter> m_converter = Converter();
    std::vector<std::string> m_texts;
    std::vector<AbstractColumnSegment::ValuePair> m_pairs;
    // Room for 24 rows of 8 bytes, while the tests convert at most ten at a time; the rest shows
    // writes past the last row.
    std::vector<int64_t> m_slots = std::vector<int64_t>(24, UNTOUCHED);
    std::vector<int64_t> m_entries = std::vector<int64_t>(24, UNTOUCHED);
};

TEST_P(BulkCharacterTemplateRulesTest, AnEmptySegmentWritesAndCountsNothing)
{
    FerrowTest::RecordingBulkListener listener(7);
    EXPECT_EQ(0u, Convert(Pairs({}), m_slots.data(), 8, listener));
    // The listener starts at 7, not at 1, so a reset of the row counter would show as well as a
    // step forward.
    EXPECT_EQ(7u, listener.m_counter);
    EXPECT_EQ(std::vector<int64_t>(24, UNTOUCHED), m_slots);
    EXPECT_EQ(std::vector<int64_t>(24, UNTOUCHED), m_entries);
}

TEST_P(BulkCharacterTemplateRulesTest, ANullRowAmongStridedRowsIsMarkedAndItsSlotUntouched)
{
    // Three rows of 16 bytes each, the middle one NULL.
    std::string values(48, '\0');
    const std::string first = Text("12");
    const std::string last = Text("-3");
    values.replace(0, first.size(), first);
    values.replace(32, last.size(), last);
    const int64_t lengths[] = {static_cast<int64_t>(first.size()), AbstractColumnSegment::NULL_LENGTH,
                               static_cast<int64_t>(last.size())};
    AbstractColumnSegment segment{};
    segment.m_kind = AbstractColumnSegment::STRIDED;
    segment.m_rowCount = 3;
    // Values lie 16 bytes apart and their lengths 8, so row 2 reads its text at offset 32, where
    // the last one was placed.
    segment.m_strided = {values.data(), 16, lengths, 8};
    FerrowTest::RecordingBulkListener listener(1);
    EXPECT_EQ(3u, Convert(segment, m_slots.data(), 8, listener));
    // The entry of a NULL row is SQL_NULL_DATA, which is -1. The fourth entry, checked below, must
    // stay as it was, since there are three rows.
    EXPECT_EQ(-1, m_entries[1]);
    EXPECT_EQ(UNTOUCHED, m_slots[1]);
    EXPECT_NE(UNTOUCHED, m_entries[0]);
    EXPECT_NE(UNTOUCHED, m_entries[2]);
    EXPECT_EQ(UNTOUCHED, m_entries[3]);
    // From 1 to 4: the NULL row counts like the others, or the row numbers of later posts would be
    // off by one.
    EXPECT_EQ(4u, listener.m_counter);
}

TEST_P(BulkCharacterTemplateRulesTest, StridesOfZeroConvertEveryRowIntoOneSlot)
{
    const std::string text = Text("12");
    const int64_t length = static_cast<int64_t>(text.size());
    AbstractColumnSegment segment{};
    segment.m_kind = AbstractColumnSegment::STRIDED;
    segment.m_rowCount = 5;
    // With both source strides at 0, the five rows read the same text and the same single length.
    segment.m_strided = {text.data(), 0, &length, 0};
    FerrowTest::RecordingBulkListener listener(1);
    EXPECT_EQ(5u, Convert(segment, m_slots.data(), 0, listener));
    EXPECT_EQ(6u, listener.m_counter);
    EXPECT_NE(UNTOUCHED, m_entries[0]);
    EXPECT_EQ(UNTOUCHED, m_entries[1]) << "one entry, written five times";
    EXPECT_EQ(UNTOUCHED, m_slots[1]);
}

TEST_P(BulkCharacterTemplateRulesTest, WithoutValueBufferTheLengthsAndPostsAreThoseOfABuffer)
{
    // For SLONG, 1.5 loses its fraction and 123456789012 is out of range; for CHAR, the twelve
    // digits do not fit in 8 bytes. Each cell therefore has something to report.
    const std::vector<const char*> texts{"1.5", nullptr, "123456789012", "7"};
    FerrowTest::RecordingBulkListener withBuffer(1);
    const std::string raisedWithBuffer = Raised(Pairs(texts), m_slots.data(), withBuffer);
    // The entries of the first run are copied before the array is reset; otherwise the second run
    // could pass by leaving them alone.
    const std::vector<int64_t> entries = m_entries;
    m_entries.assign(24, UNTOUCHED);
    FerrowTest::RecordingBulkListener withoutBuffer(1);
    EXPECT_EQ(raisedWithBuffer, Raised(Pairs(texts), nullptr, withoutBuffer));
    EXPECT_EQ(entries, m_entries);
    EXPECT_EQ(withBuffer.m_posts, withoutBuffer.m_posts);
    // Two empty lists would also be equal, so this makes sure that there was a post to compare.
    EXPECT_FALSE(withoutBuffer.m_posts.empty());
    EXPECT_EQ(withBuffer.m_counter, withoutBuffer.m_counter);
}

TEST_P(BulkCharacterTemplateRulesTest, TwoSegmentsOfTenRowsPostRowsOneToTwenty)
{
    // Every row posts: a fraction cut for SLONG, a text cut for CHAR.
    const std::vector<const char*> texts(10, "1.5000000");
    FerrowTest::RecordingBulkListener listener(1);
    EXPECT_EQ(10u, Convert(Pairs(texts), m_slots.data(), 8, listener));
    EXPECT_EQ(10u, Convert(Pairs(texts), m_slots.data(), 8, listener));
    // Fatal, because the loop below reads twenty posts by index.
    ASSERT_EQ(20u, listener.m_posts.size());
    for (uint64_t row = 1; row <= 20; ++row)
    {
        // The second segment must go on with row 11: the row number comes from the listener's
        // counter and does not start again with a segment.
        EXPECT_EQ(row, listener.m_posts[row - 1].m_row);
    }
    EXPECT_EQ(21u, listener.m_counter);
}

TEST_P(BulkCharacterTemplateRulesTest, KindsOutsideTheTwoLayoutsRaiseAndWriteNothing)
{
    for (const uint32_t kind : {0u, 3u, 32767u, 32768u})
    {
        SCOPED_TRACE(kind);
        AbstractColumnSegment segment = Pairs({"1"});
        // Only the kind is replaced, after a valid segment was built, so nothing else can be the
        // cause of the exception.
        segment.m_kind = kind;
        FerrowTest::RecordingBulkListener listener(1);
        try
        {
            Convert(segment, m_slots.data(), 8, listener);
            // Not fatal, so the checks that nothing was written or counted still run for this
            // kind.
            ADD_FAILURE() << "no exception";
        }
        catch (const ErrorException& in_error)
        {
            // Kinds below FIRST_CUSTOM_KIND that are neither of the two layouts are an invalid
            // argument; from that value on they are an invalid operation.
            EXPECT_EQ(kind < AbstractColumnSegment::FIRST_CUSTOM_KIND ? "InvalidArgument" : "InvalidOperation",
                      in_error.GetMessageKeyOrText().GetAsUTF8());
        }
        EXPECT_EQ(UNTOUCHED, m_slots[0]);
        EXPECT_EQ(UNTOUCHED, m_entries[0]);
        EXPECT_EQ(1u, listener.m_counter);
    }
}

// One cell reads narrow text into a fixed-size target, the other re-encodes wide text into a
// buffer that can cut it. Both specs state 8 bytes, the value length Convert() passes.
INSTANTIATE_TEST_SUITE_P(Cells, BulkCharacterTemplateRulesTest,
                         ::testing::Values(RuleCell{"NarrowIntoSlong", {SQL_VARCHAR, SQL_C_SLONG, 8}, false},
                                           RuleCell{"WideIntoChar", {SQL_WVARCHAR, SQL_C_CHAR, 8}, true}),
                         [](const ::testing::TestParamInfo<RuleCell>& in_info) { return in_info.param.m_name; });

} // namespace
