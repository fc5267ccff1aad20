// Binary and GUID values: byte copies, hexadecimal text, the GUID's text,
// image and structure in both directions, and round trips of random bytes
// and GUIDs through every text form and back.

#include "text_conversion_testing.h"

#include "Support/TypedDataWrapper/Conversions/BinaryAndGuidFunctors.h"
#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using namespace Tavro::Support;
using FerrowTest::OutcomeListener;
using FerrowTest::Widen;

namespace {

// Binary and GUID values go through result functors, parameter functors and the string parsers,
// and the bytes left in the buffer are compared along with the length and the outcomes. Fetch runs
// a result functor over a buffer filled with '#', so bytes that were not written stay visible;
// parameter functors are called directly on buffers prepared the same way. Binary data may be cut
// with a warning, while a GUID is written whole or refused. The two random tests join both
// directions by parsing the text that the functors produced.
const std::string THREE_BYTES("\x01\xAB\xFF", 3);

struct Written
{
    std::string bytes; // the whole buffer afterwards
    // On entry to the functor this is the buffer's size, afterwards what the functor reported,
    // which for cut binary data is the uncut length.
    int64_t length;
    std::string outcomes;
};

// Runs a result functor over in_source into a buffer of in_room bytes filled
// with '#'.
template <class F>
Written Fetch(F& io_functor, const std::string& in_source, size_t in_room)
{
    // The marker is a printable character that is neither a hexadecimal digit nor a zero byte, so
    // it can't be mistaken for written digits or a terminator.
    std::string buffer(in_room, '#');
    OutcomeListener listener;
    int64_t length = static_cast<int64_t>(in_room);
    // A room of 0 is passed as a null target, which turns the call into a question about the
    // length.
    io_functor(in_source.data(), static_cast<int64_t>(in_source.size()), in_room ? &buffer[0] : nullptr, length,
               listener);
    return Written{buffer, length, listener.Outcomes()};
}

TEST(BinaryValueTest, CopiesIntoBinaryBuffersAreCutWithAWarning)
{
    const struct
    {
        // With 2 bytes of room the first two are copied, the length still says 3 and 01004 is
        // raised; with room 0 the target is null and the same length comes back without a warning.
        size_t room;
        const char* bytes;
        int64_t length;
        const char* outcomes;
    } cases[] = {
        {2, "\x01\xAB", 3, "01004"},
        {3, "\x01\xAB\xFF", 3, ""},
        {5, "\x01\xAB\xFF##", 3, ""},
        {0, "", 3, ""},
    };
    for (const auto& c : cases)
    {
        SqlToCFunctor<TDW_SQL_VARBINARY, TDW_C_BINARY> functor(static_cast<int64_t>(c.room));
        const Written written = Fetch(functor, THREE_BYTES, c.room);
        // The expected string is built with an explicit count, so it covers the whole buffer,
        // including the '#' bytes past the data in the case of 5.
        EXPECT_EQ(std::string(c.bytes, c.room), written.bytes) << c.room;
        EXPECT_EQ(c.length, written.length) << c.room;
        EXPECT_EQ(c.outcomes, written.outcomes) << c.room;
    }
    // Character values are copied in their stored encoding.
    SqlToCFunctor<TDW_SQL_VARCHAR, TDW_C_BINARY> text(8);
    const Written written = Fetch(text, "abc", 8);
    // A binary target gets no terminator even from character data: the five bytes after "abc" keep
    // their marker.
    EXPECT_EQ("abc#####", written.bytes);
    EXPECT_EQ(3, written.length);
}

TEST(BinaryValueTest, HexadecimalTextKeepsWholeBytesAndATerminator)
{
    const struct
    {
        // Each source byte takes two digits and one place is kept for the terminator. Room 6 gives
        // (6 - 1) / 2 = 2 bytes, so "01AB", a zero and one untouched byte; room 1 holds the
        // terminator alone.
        size_t room;
        const char* text; // the buffer afterwards
        const char* outcomes;
    } narrow[] = {
        {7, "01ABFF\0", ""},
        {6, "01AB\0#", "01004"},
        {4, "01\0#", "01004"},
        {1, "\0", "01004"},
    };
    for (const auto& c : narrow)
    {
        SqlToCFunctor<TDW_SQL_BINARY, TDW_C_CHAR> functor(static_cast<int64_t>(c.room));
        const Written written = Fetch(functor, THREE_BYTES, c.room);
        EXPECT_EQ(std::string(c.text, c.room), written.bytes) << c.room;
        // Two digits for each of the three bytes, whether or not they were all written.
        EXPECT_EQ(6, written.length) << c.room;
        EXPECT_EQ(c.outcomes, written.outcomes) << c.room;
    }
    SqlToCFunctor<TDW_SQL_BINARY, TDW_C_CHAR> empty(4);
    const Written nothing = Fetch(empty, "", 4);
    // An empty value still gets its terminator, and nothing after it is touched.
    EXPECT_EQ(std::string("\0###", 4), nothing.bytes);
    EXPECT_EQ(0, nothing.length);

    const struct
    {
        EncodingType encoding;
        // Room in bytes, of which whole units count. In UTF-32, 27 bytes are 6 units: one for the
        // terminator and 5 for digits, which is two whole bytes as "01AB". In UTF-16, 3 bytes are
        // one unit, so just the terminator.
        size_t room;
        const char* ascii; // the digits written
        const char* outcomes;
    } wide[] = {
        {ENC_UTF_16LE, 14, "01ABFF", ""}, {ENC_UTF_16LE, 10, "01AB", "01004"}, {ENC_UTF_16LE, 3, "", "01004"},
        {ENC_UTF_32BE, 28, "01ABFF", ""}, {ENC_UTF_32LE, 27, "01AB", "01004"},
    };
    for (const auto& c : wide)
    {
        SqlToCFunctor<TDW_SQL_LONGVARBINARY, TDW_C_WCHAR> functor(c.encoding, static_cast<int64_t>(c.room));
        const Written written = Fetch(functor, THREE_BYTES, c.room);
        const size_t unit = EncodingInfo::GetNumBytesInCodeUnit(c.encoding);
        const std::string expected = Widen(c.ascii, c.encoding) + std::string(unit, '\0');
        // The comparison ends after the terminator; bytes behind it are not examined in the wide
        // cases.
        EXPECT_EQ(expected, written.bytes.substr(0, expected.size())) << c.encoding << " " << c.room;
        EXPECT_EQ(static_cast<int64_t>(6 * unit), written.length);
        EXPECT_EQ(c.outcomes, written.outcomes);
    }
    // Three bytes are less than one UTF-32 unit, so no terminator fits, yet the buffer must come
    // back as zeros and not as leftover markers.
    SqlToCFunctor<TDW_SQL_BINARY, TDW_C_WCHAR> tooShort(ENC_UTF_32LE, 3);
    EXPECT_EQ(std::string(3, '\0'), Fetch(tooShort, THREE_BYTES, 3).bytes) << "only zero bytes";
}

TDWGuid SampleGuid()
{
    TDWGuid guid;
    // The first eight bytes all differ from each other, so a swapped field or a wrong byte order
    // in them changes the text.
    guid.Set("12345678-9ABC-DEF0-0123-456789ABCDEF", 36, true);
    return guid;
}

std::string GuidBytes(const TDWGuid& in_guid)
{
    // The object's raw memory is what a stored GUID looks like to a result functor: 16 bytes of
    // data, then the validity byte and padding, 20 in all.
    return std::string(reinterpret_cast<const char*>(&in_guid), sizeof(TDWGuid));
}

TEST(GuidValueTest, ResultsNeverCutTheTextOrTheImage)
{
    const std::string guid = GuidBytes(SampleGuid());
    const std::string text = "12345678-9ABC-DEF0-0123-456789ABCDEF";

    // The text has 36 characters and the terminator is compulsory, so 37 is the smallest room that
    // works.
    SqlToCFunctor<TDW_SQL_GUID, TDW_C_CHAR> narrow37(37);
    Written written = Fetch(narrow37, guid, 37);
    EXPECT_EQ(text + '\0', written.bytes);
    EXPECT_EQ(36, written.length);
    SqlToCFunctor<TDW_SQL_GUID, TDW_C_CHAR> narrow36(36);
    written = Fetch(narrow36, guid, 36);
    EXPECT_EQ("22003?", written.outcomes);
    EXPECT_EQ(36, written.length);
    // Unlike hexadecimal text, a GUID that doesn't fit leaves the buffer as it was; a shortened
    // one would name nothing.
    EXPECT_EQ(std::string(36, '#'), written.bytes);

    SqlToCFunctor<TDW_SQL_GUID, TDW_C_BINARY> image19(19);
    written = Fetch(image19, guid, 19);
    EXPECT_EQ("22003?", written.outcomes);
    EXPECT_EQ(std::string(19, '#'), written.bytes);
    SqlToCFunctor<TDW_SQL_GUID, TDW_C_BINARY> image20(20);
    written = Fetch(image20, guid, 20);
    EXPECT_EQ("", written.outcomes);
    EXPECT_EQ(20, written.length);
    // The first three fields lie in memory little-endian, so 12345678 appears as 78 56 34 12 and
    // 9ABC as BC 9A, while the last eight bytes keep the order of the text.
    EXPECT_EQ(std::string("\x78\x56\x34\x12\xBC\x9A\xF0\xDE\x01\x23\x45\x67\x89\xAB\xCD\xEF\x01\0\0\0", 20),
              written.bytes)
        << "the data, the validity byte and zero padding";

    SqlToCFunctor<TDW_SQL_GUID, TDW_C_WCHAR> wide(ENC_UTF_16LE, 74);
    written = Fetch(wide, guid, 74);
    EXPECT_EQ(Widen(text, ENC_UTF_16LE) + std::string(2, '\0'), written.bytes);
    EXPECT_EQ(72, written.length);
    // 73 bytes hold 36 whole units, one short of the text with its terminator.
    SqlToCFunctor<TDW_SQL_GUID, TDW_C_WCHAR> wideShort(ENC_UTF_16LE, 73);
    written = Fetch(wideShort, guid, 73);
    EXPECT_EQ("22003?", written.outcomes);
    // A length of 73, not 72, shows that the refusal did not write it. The narrow case with 36
    // bytes can't show this, since its room and the text's length are the same number.
    EXPECT_EQ(73, written.length) << "the length word is left";

    // The structure has a fixed size, so a capacity of 0 is no obstacle; Fetch passes a null
    // target here and still gets 16.
    SqlToCFunctor<TDW_SQL_GUID, TDW_C_GUID> structure(int64_t{0});
    written = Fetch(structure, guid, 0);
    EXPECT_EQ(16, written.length) << "whatever length the buffer was bound with";
    std::string sixteen(16, '#');
    int64_t length = 0;
    OutcomeListener listener;
    // The source has 20 bytes but the target has 16, so the validity byte and the padding must not
    // be copied, or the write would run past the end.
    structure(guid.data(), 20, &sixteen[0], length, listener);
    EXPECT_EQ(guid.substr(0, 16), sixteen);
}

TEST(GuidValueTest, ParametersFillTheValueOrTheColumnsText)
{
    const TDWGuid sample = SampleGuid();
    // A GUID bound by the application is the bare 16 bytes, without the validity byte that the
    // stored value adds.
    const std::string source = GuidBytes(sample).substr(0, 16);
    OutcomeListener listener;

    CToSqlFunctor<TDW_C_GUID, TDW_SQL_GUID> value;
    TDWGuid target;
    int64_t length = 0;
    value(source.data(), 16, &target, length, listener);
    // The length is that of the stored value, 20, not of the 16 bytes read.
    EXPECT_EQ(20, length);
    EXPECT_EQ(sample, target);

    const struct
    {
        // A column of 100 still gets a capacity of 36 because the text is no longer than that, and
        // 0 also gives 36, so it does not limit the text. At 30 the capacity is 30 and the value
        // is refused.
        uint64_t columnLength;
        int64_t capacity;
        const char* outcomes;
    } columns[] = {{30, 30, "22003?"}, {36, 36, ""}, {100, 36, ""}, {0, 36, ""}};
    for (const auto& c : columns)
    {
        CToSqlFunctor<TDW_C_GUID, TDW_SQL_VARCHAR> narrow(BinaryValues::GuidTextCapacity(c.columnLength));
        EXPECT_EQ(c.capacity, narrow.GetCapacity());
        // Sized for the full text in each case, so an unwanted write into a column of 30 would
        // show up among the markers.
        std::string text(36, '#');
        listener.Clear();
        length = 0;
        narrow(source.data(), 16, &text[0], length, listener);
        EXPECT_EQ(c.outcomes, listener.Outcomes()) << c.columnLength;
        EXPECT_EQ(*c.outcomes ? std::string(36, '#') : sample.ToString(), text);
        // A refusal here replaces the length with the capacity, 30 for the first case, although it
        // went in as 0.
        EXPECT_EQ(*c.outcomes ? c.capacity : 36, length);
    }

    // Twenty UTF-16 units are 40 bytes against the 72 that the text needs.
    CToSqlFunctor<TDW_C_GUID, TDW_SQL_WVARCHAR> tooNarrow(ENC_UTF_16LE, 2 * BinaryValues::GuidTextCapacity(20));
    std::string wide(72, '#');
    listener.Clear();
    tooNarrow(source.data(), 16, &wide[0], length, listener);
    EXPECT_EQ("22003?", listener.Outcomes());
    EXPECT_EQ(std::string(72, '#'), wide);
    // 4 * 36 = 144 bytes is an exact fit because parameter text carries no terminator.
    CToSqlFunctor<TDW_C_GUID, TDW_SQL_WCHAR> fits(ENC_UTF_32LE, 4 * 36);
    wide.assign(144, '#');
    listener.Clear();
    fits(source.data(), 16, &wide[0], length, listener);
    EXPECT_EQ("", listener.Outcomes());
    EXPECT_EQ(144, length);
    EXPECT_EQ(Widen(sample.ToString(), ENC_UTF_32LE), wide) << "no terminator";
}

TEST(BinaryValueTest, RandomBytesToHexadecimalTextAndBack)
{
    std::mt19937 random(26);
    for (int round = 0; round < 200; ++round)
    {
        // Lengths run from 0 to 299, so empty values can occur and must survive the trip as well.
        std::string bytes(random() % 300, '\0');
        for (char& byte : bytes)
        {
            byte = static_cast<char>(random());
        }
        SqlToCFunctor<TDW_SQL_VARBINARY, TDW_C_CHAR> toText(static_cast<int64_t>(2 * bytes.size() + 1));
        const Written text = Fetch(toText, bytes, 2 * bytes.size() + 1);
        ASSERT_EQ("", text.outcomes);
        const std::string hex = text.bytes.substr(0, 2 * bytes.size());
        const EncodingType encoding = (round % 2) ? ENC_UTF_16LE : ENC_UTF_32BE;
        // Sized at four bytes per digit plus a terminator for UTF-32; for UTF-16 this is simply
        // more than needed, and the comparison below looks at the digits alone.
        SqlToCFunctor<TDW_SQL_VARBINARY, TDW_C_WCHAR> toWide(encoding, static_cast<int64_t>(4 * hex.size() + 4));
        const Written wide = Fetch(toWide, bytes, 4 * hex.size() + 4);
        const std::string expectedWide = Widen(hex, encoding);
        ASSERT_EQ(expectedWide, wide.bytes.substr(0, expectedWide.size()));

        // The extra byte keeps &back[0] usable when the value is empty and gives the parser more
        // capacity than data, so the returned length has to come from the digits.
        std::string back(bytes.size() + 1, '\0');
        int64_t length = static_cast<int64_t>(back.size());
        OutcomeListener listener;
        // One round in three puts "0x" in front, which must not change the bytes that come back.
        const std::string prefixed = (round % 3) ? hex : "0x" + hex;
        StringTypesConversion::ConvertHexaStringToBinary(prefixed.data(), prefixed.size(), &back[0], length, false,
                                                         listener);
        ASSERT_EQ("", listener.Outcomes());
        ASSERT_EQ(static_cast<int64_t>(bytes.size()), length);
        ASSERT_EQ(bytes, back.substr(0, bytes.size()));
        // The length is both input and output: the call above reduced it to the number of bytes,
        // so the capacity has to be set again before the next one.
        length = static_cast<int64_t>(back.size());
        StringTypesConversion::ConvertCWCharToSqlBinary(expectedWide.data(), static_cast<int64_t>(expectedWide.size()),
                                                        encoding, &back[0], length, false, listener);
        ASSERT_EQ(bytes, back.substr(0, bytes.size()));
    }
}

TEST(GuidValueTest, RandomGuidsToEveryTextFormAndBack)
{
    std::mt19937 random(260);
    for (int round = 0; round < 200; ++round)
    {
        // All sixteen bytes are random, with no regard for GUID version or variant bits, because
        // the text must carry any pattern.
        std::string source(16, '\0');
        for (char& byte : source)
        {
            byte = static_cast<char>(random());
        }
        TDWGuid value;
        int64_t length = 0;
        OutcomeListener listener;
        CToSqlFunctor<TDW_C_GUID, TDW_SQL_GUID>()(source.data(), 16, &value, length, listener);
        const std::string stored = GuidBytes(value);

        // Every text the driver writes reads back as the same GUID.
        std::string texts[4];
        SqlToCFunctor<TDW_SQL_GUID, TDW_C_CHAR> narrowResult(37);
        // Slots 0 and 1 hold narrow text and 2 and 3 wide text, each pair as result and as
        // parameter; the loop below chooses the parser by this order. The terminator of a result
        // is cut off so that both kinds have the same form.
        texts[0] = Fetch(narrowResult, stored, 37).bytes.substr(0, 36);
        texts[1].assign(36, '\0');
        CToSqlFunctor<TDW_C_GUID, TDW_SQL_CHAR>(36)(source.data(), 16, &texts[1][0], length, listener);
        const EncodingType encoding = (round % 2) ? ENC_UTF_16BE : ENC_UTF_32LE;
        const size_t unit = EncodingInfo::GetNumBytesInCodeUnit(encoding);
        SqlToCFunctor<TDW_SQL_GUID, TDW_C_WCHAR> wideResult(encoding, static_cast<int64_t>(37 * unit));
        texts[2] = Fetch(wideResult, stored, 37 * unit).bytes.substr(0, 36 * unit);
        texts[3].assign(36 * unit, '\0');
        CToSqlFunctor<TDW_C_GUID, TDW_SQL_WCHAR>(encoding, static_cast<int64_t>(36 * unit))(
            source.data(), 16, &texts[3][0], length, listener);
        // This covers the parameter functors, which share the listener; Fetch uses one of its own
        // for the results.
        ASSERT_EQ("", listener.Outcomes());
        for (int form = 0; form < 4; ++form)
        {
            TDWGuid back;
            int64_t backLength = 0;
            if (form < 2)
            {
                StringTypesConversion::ConvertCharToSqlGuid(texts[form].data(), texts[form].size(), &back, backLength,
                                                            listener);
            }
            else
            {
                // Wide text must be parsed in the encoding it was written in, which alternates
                // between big-endian UTF-16 and little-endian UTF-32.
                StringTypesConversion::ConvertWCharToSqlGuid(texts[form].data(),
                                                             static_cast<int64_t>(texts[form].size()), encoding, &back,
                                                             backLength, listener);
            }
            ASSERT_EQ("", listener.Outcomes()) << form;
            ASSERT_EQ(value, back) << form << ": " << value.ToString();
        }
    }
}

} // namespace
