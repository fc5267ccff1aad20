// Character data between SQL values and application buffers: copies of one
// encoding, transcoding through the stream converters (the tools layer's
// byte converters and ICU), in both directions.

#include "ExceptionTesting.h"
#include "conversion_testing.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/CharacterConversionFunctors.h"

#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::PlatformForConversions;
using FerrowTest::RaisedKey;
using FerrowTest::RecordingConversionListener;

namespace {

// Report keys that the tests compare with the listener's m_keys. A result that is cut posts the
// first, while a parameter that does not fit whole posts the second.
const std::string TRUNCATED = "StrRightTrunc";
const std::string REFUSED = "StrRightTruncErr";
// Fill byte for target buffers. A position that still holds it after a call was not written, which
// is how overruns and unwanted terminators show up.
constexpr unsigned char UNTOUCHED = 0xCC;

typedef std::vector<unsigned char> Bytes;

Bytes BytesOf(const std::string& in_text)
{
    return Bytes(in_text.begin(), in_text.end());
}

// The text in another encoding, converted by ICU directly.
Bytes Encode(const Bytes& in_text, const char* in_from, const char* in_to)
{
    // The first call has no target and a capacity of 0, so ICU only counts the bytes needed and
    // sets status to an overflow error. Status must be reset before the second call, because ICU
    // functions return at once when handed a failure code.
    UErrorCode status = U_ZERO_ERROR;
    const char* source = reinterpret_cast<const char*>(in_text.data());
    const int32_t needed =
        ucnv_convert(in_to, in_from, nullptr, 0, source, static_cast<int32_t>(in_text.size()), &status);
    // Four spare bytes leave room behind the text, and the final resize drops them, so the result
    // holds the converted text without a terminator.
    Bytes result(static_cast<size_t>(needed) + 4);
    status = U_ZERO_ERROR;
    const int32_t written =
        ucnv_convert(in_to, in_from, reinterpret_cast<char*>(result.data()), static_cast<int32_t>(result.size()),
                     source, static_cast<int32_t>(in_text.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    result.resize(static_cast<size_t>(written));
    return result;
}

// One result copy of an identical encoding: U bytes per code unit, a
// buffer of L bytes (or none), what lands in it and what is reported.
struct CopyCase
{
    const char* name;
    int unit;
    Bytes value;
    // In bytes, not code units, so it need not be a multiple of unit.
    int64_t bufferLength;
    // False passes a null target, which differs from a length of 0 with a real pointer: the first
    // only asks for the length, the second counts as truncation.
    bool hasBuffer;
    Bytes delivered; // the bytes written, terminator included
    bool truncated;
};

// The code unit width is a template argument, so each width needs its own instantiation. The
// buffer is 8 bytes longer than the length given to the functor, which keeps a write past the end
// inside the vector, where the comparison finds it.
template <int U>
void RunCopy(const CopyCase& in_case)
{
    CharToCharIdentEncCvtFunctor<U> functor(in_case.bufferLength);
    Bytes buffer(static_cast<size_t>(in_case.bufferLength) + 8, UNTOUCHED);
    // In and out: it enters as the buffer length and leaves as the length of the value.
    int64_t length = in_case.bufferLength;
    RecordingConversionListener listener;
    functor(in_case.value.data(), static_cast<int64_t>(in_case.value.size()),
            in_case.hasBuffer ? buffer.data() : nullptr, length, listener);

    // The full source length is reported even when the copy is cut. For "one byte short" it is 3,
    // although only "ab" and a terminator were delivered.
    EXPECT_EQ(static_cast<int64_t>(in_case.value.size()), length) << in_case.name;
    EXPECT_EQ(in_case.truncated ? std::vector<std::string>{TRUNCATED} : std::vector<std::string>{}, listener.m_keys)
        << in_case.name;
    Bytes expected = in_case.delivered;
    // Padding the expected bytes with the fill value lets one comparison check both the delivered
    // bytes and that nothing behind them changed.
    expected.resize(buffer.size(), UNTOUCHED);
    EXPECT_EQ(expected, buffer) << in_case.name;
}

// Only whole code units of the buffer count, and the last of them goes to the terminator. UTF-16
// into 7 bytes gives 3 units: two carry text, one the terminator, and the seventh byte stays
// untouched. Below one unit not even the terminator is written.
TEST(CharacterCopyTest, ResultsFitOrAreCutOnCodeUnitsWithATerminator)
{
    // One byte for the letter and three for the euro sign. With 3 bytes of buffer the copy keeps
    // the letter and 0xE2, since it cuts between code units and does not look at character
    // boundaries. The surrogate pair below is split in the same way.
    const Bytes euro = BytesOf("a\xE2\x82\xAC");
    const Bytes utf16 = {'a', 0, 'b', 0, 'c', 0};
    const Bytes utf16be = {0, 'a', 0, 'b', 0, 'c'};
    const Bytes surrogates = {0x3D, 0xD8, 0x00, 0xDE, 'x', 0}; // U+1F600 then x
    const Bytes utf32 = {'a', 0, 0, 0, 'b', 0, 0, 0};
    const CopyCase cases[] = {
        {"fits", 1, BytesOf("abc"), 4, true, BytesOf(std::string("abc\0", 4)), false},
        {"one byte short", 1, BytesOf("abc"), 3, true, BytesOf(std::string("ab\0", 3)), true},
        {"empty value", 1, {}, 1, true, {0}, false},
        {"no room for a terminator", 1, BytesOf("abc"), 0, true, {}, true},
        {"no buffer", 1, BytesOf("abc"), 2, false, {}, false},
        {"split UTF-8 character", 1, euro, 3, true, {'a', 0xE2, 0}, true},
        {"UTF-16 fits", 2, utf16, 8, true, {'a', 0, 'b', 0, 'c', 0, 0, 0}, false},
        {"UTF-16 into 7 bytes", 2, utf16, 7, true, {'a', 0, 'b', 0, 0, 0}, true},
        {"UTF-16 below one unit", 2, utf16, 1, true, {}, true},
        {"UTF-16 empty value", 2, {}, 2, true, {0, 0}, false},
        {"UTF-16BE cut", 2, utf16be, 6, true, {0, 'a', 0, 'b', 0, 0}, true},
        {"split surrogate pair", 2, surrogates, 4, true, {0x3D, 0xD8, 0, 0}, true},
        {"UTF-32 fits", 4, utf32, 12, true, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0, 0, 0}, false},
        {"UTF-32 into 11 bytes", 4, utf32, 11, true, {'a', 0, 0, 0, 0, 0, 0, 0}, true},
        {"UTF-32 below one unit", 4, utf32, 3, true, {}, true},
    };
    for (const CopyCase& c : cases)
    {
        // Turns the run-time width into the template argument. The default branch takes the rows
        // of width 4, so a row with another width would be run as 4.
        switch (c.unit)
        {
        case 1:
            RunCopy<1>(c);
            break;
        case 2:
            RunCopy<2>(c);
            break;
        default:
            RunCopy<4>(c);
            break;
        }
    }
}

// Both the constructor and the length argument get -4, and the array has exactly 4 bytes. Three
// characters and the terminator fill it, so nothing is reported as cut.
TEST(CharacterCopyTest, NegativeBufferLengthsAreReadAsTheirMagnitude)
{
    CharToCharIdentEncCvtFunctor<1> functor(-4);
    char buffer[4];
    int64_t length = -4;
    RecordingConversionListener listener;
    functor("abc", 3, buffer, length, listener);
    EXPECT_EQ(std::string("abc"), std::string(buffer));
    EXPECT_TRUE(listener.m_keys.empty());
}

// Unlike results, parameters get no terminator and are not shortened to fit. The size to provide
// is the smaller of the value's size and the column limit, where a limit of 0 means none: 12 stays
// 12 and 50 becomes 40 under a limit of 40.
TEST(CharacterCopyTest, ParametersAreCopiedWholeOrRefused)
{
    RecordingConversionListener listener;
    CToSqlIdentEncodingFunctor<1> functor(40);
    EXPECT_EQ(12u, functor.GetTargetSizeFor(12)) << "12 characters fit a limit of 40 bytes";
    EXPECT_EQ(40u, functor.GetTargetSizeFor(50));
    EXPECT_EQ(50u, CToSqlIdentEncodingFunctor<1>(0).GetTargetSizeFor(50)) << "no limit without a column length";

    char target[16];
    // The target is larger than the value and filled with a visible letter, so the four letters
    // left after the 12 copied bytes prove that no terminator was added.
    std::fill(std::begin(target), std::end(target), 'z');
    functor.SetTargetSize(12);
    int64_t length = 12;
    functor("twelve chars", 12, target, length, listener);
    EXPECT_EQ(12, length);
    EXPECT_EQ(std::string("twelve charszzzz"), std::string(target, 16)) << "no terminator";
    EXPECT_TRUE(listener.m_keys.empty());

    CToSqlIdentEncodingFunctor<2> wide(8);
    wide.SetTargetSize(8);
    length = 8;
    // Five UTF-16 units are 10 bytes, two more than the target size of 8, so the copy is refused
    // instead of being cut to four characters.
    const char16_t text[] = u"abcde";
    functor.SetTargetSize(8);
    wide(text, 10, target, length, listener);
    EXPECT_EQ(8, length) << "a refused value reports the target size";
    EXPECT_EQ(std::vector<std::string>{REFUSED}, listener.m_keys);
    // The target still begins with the text of the earlier copy. Even a partial write of the
    // refused value would have put an 'a' here.
    EXPECT_EQ('t', target[0]) << "nothing written";

    // With a null target the length goes from 8 to the source's 10 bytes, so it is not held to the
    // target size.
    length = 8;
    wide(text, 10, nullptr, length, listener);
    EXPECT_EQ(10, length) << "without a target only the length";

    // A negative source length is an error raised to the caller, not a condition posted to the
    // listener.
    EXPECT_EQ("InvalidArgumentParam", RaisedKey([&] { wide(text, -1, target, length, listener); }));
}

// Transcoding, with the byte converters switched on and off.
class CharacterTranscodingTest : public ::testing::TestWithParam<bool>
{
protected:
    CharacterTranscodingTest() : m_platform(GetParam()) {}

    PlatformForConversions m_platform;
};

INSTANTIATE_TEST_SUITE_P(Converters, CharacterTranscodingTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& in_info) {
                             return in_info.param ? std::string("ByteConverters") : std::string("ICU");
                         });

// Each pair is given twice: the names go to ICU to produce the expected bytes, the enum values go
// to the functor under test. Both must mean the same encoding, or the comparison is meaningless.
struct Transcoding
{
    const char* from;
    const char* to;
    EncodingType source;
    EncodingType target;
};

const Transcoding PAIRS[] = {
    {"UTF-8", "UTF-16LE", ENC_UTF_8, ENC_UTF_16LE},       {"UTF-8", "UTF-32LE", ENC_UTF_8, ENC_UTF_32LE},
    {"UTF-16LE", "UTF-8", ENC_UTF_16LE, ENC_UTF_8},       {"UTF-32LE", "UTF-16LE", ENC_UTF_32LE, ENC_UTF_16LE},
    {"UTF-16LE", "UTF-32LE", ENC_UTF_16LE, ENC_UTF_32LE},
};

// Long values whose characters of 1 to 4 bytes straddle the boundaries of
// the 1024-byte counting passes in every target encoding.
std::vector<Bytes> LongValues()
{
    std::string mixed;
    std::string fourBytes;
    std::string threeBytes = "a";
    for (int i = 0; i < 700; ++i)
    {
        // Two of three rounds add a two-byte character, the third adds a one-byte and a three-byte
        // one. That makes 234 * 4 + 466 * 2 = 1868 bytes of UTF-8.
        mixed += (i % 3) ? "\xC3\xA9" : "x\xE2\x82\xAC";
        fourBytes += "\xF0\x9F\x98\x80";
        threeBytes += "\xE2\x82\xAC";
    }
    return {BytesOf(mixed), BytesOf(fourBytes), BytesOf(threeBytes), BytesOf(std::string(3000, 'q'))};
}

TEST_P(CharacterTranscodingTest, ResultsReportTheWholeConvertedLengthPastTheScratchPasses)
{
    for (const Transcoding& pair : PAIRS)
    {
        for (const Bytes& utf8 : LongValues())
        {
            const Bytes value = Encode(utf8, "UTF-8", pair.from);
            const Bytes whole = Encode(utf8, "UTF-8", pair.to);
            // The largest buffer below is 1024 bytes, so a longer result is needed for truncation
            // to be expected at each length. The shortest case is the three-byte text in UTF-16,
            // with 701 units or 1402 bytes.
            ASSERT_GT(whole.size(), 1024u);
            const size_t unit = EncodingInfo::GetNumBytesInCodeUnit(pair.target);

            CharToFromWCharCvtFunctor functor(pair.source, pair.target);
            // 0 leaves no room at all, 1 holds just a UTF-8 terminator and is below one unit of
            // the wider encodings, and 17 is not a multiple of 2 or 4.
            for (const int64_t bufferLength : {int64_t{0}, int64_t{1}, int64_t{17}, int64_t{1024}})
            {
                Bytes buffer(static_cast<size_t>(bufferLength) + 8, UNTOUCHED);
                int64_t length = bufferLength;
                RecordingConversionListener listener;
                functor(value.data(), static_cast<int64_t>(value.size()), buffer.data(), length, listener);
                const std::string where =
                    std::string(pair.from) + " to " + pair.to + ", buffer " + std::to_string(bufferLength);

                EXPECT_EQ(static_cast<int64_t>(whole.size()), length) << where;
                EXPECT_EQ(std::vector<std::string>{TRUNCATED}, listener.m_keys) << where;
                // Whole code points, a terminator after them, nothing past the buffer.
                size_t delivered = 0;
                if (static_cast<size_t>(bufferLength) >= unit)
                {
                    // Finds the terminator by looking for the first unit that is entirely zero;
                    // the values contain no such unit themselves. The step must be a whole unit,
                    // since a single zero byte is ordinary in UTF-16 and UTF-32 text.
                    while (delivered < static_cast<size_t>(bufferLength) &&
                           !std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(delivered),
                                        buffer.begin() + static_cast<std::ptrdiff_t>(delivered + unit),
                                        [](unsigned char b) { return 0 == b; }))
                    {
                        delivered += unit;
                    }
                    EXPECT_LE(delivered + unit, static_cast<size_t>(bufferLength)) << where;
                    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(delivered),
                                           whole.begin()))
                        << where;
                    // A code point takes at most 4 units, so less than 4 units of text room may
                    // stay unused besides the terminator. For surrogate pairs in 17 bytes, 14
                    // bytes are left for text, three pairs use 12, and 12 + 8 + 2 = 22 exceeds 17.
                    EXPECT_GT(delivered + 4 * unit + unit, static_cast<size_t>(bufferLength))
                        << where << ": as many whole characters as fit";
                }
                EXPECT_TRUE(std::all_of(buffer.begin() + bufferLength, buffer.end(), [](unsigned char b) {
                    return UNTOUCHED == b;
                })) << where;
            }

            // Without a buffer only the converted length.
            int64_t length = 5;
            RecordingConversionListener listener;
            functor(value.data(), static_cast<int64_t>(value.size()), nullptr, length, listener);
            // The 5 passed in is replaced by the full converted length, and the missing buffer is
            // not reported as truncation.
            EXPECT_EQ(static_cast<int64_t>(whole.size()), length);
            EXPECT_TRUE(listener.m_keys.empty());
        }
    }
}

TEST_P(CharacterTranscodingTest, ResultsThatFitAreConvertedWholeAndTheConverterIsReused)
{
    const Bytes utf8 = BytesOf("K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x98\x80");
    const Bytes utf16 = Encode(utf8, "UTF-8", "UTF-16LE");
    CharToFromWCharCvtFunctor functor(ENC_UTF_8, ENC_UTF_16LE);

    Bytes buffer(64, UNTOUCHED);
    int64_t length = 64;
    RecordingConversionListener listener;
    functor(utf8.data(), static_cast<int64_t>(utf8.size()), buffer.data(), length, listener);
    EXPECT_EQ(static_cast<int64_t>(utf16.size()), length);
    EXPECT_TRUE(listener.m_keys.empty());
    EXPECT_TRUE(std::equal(utf16.begin(), utf16.end(), buffer.begin()));
    // The OR is zero only if both bytes of the UTF-16 terminator are zero.
    EXPECT_EQ(0, buffer[utf16.size()] | buffer[utf16.size() + 1]) << "terminated";
    // Remembered after the first conversion, so that the later check can show by pointer equality
    // that the functor did not replace its converter.
    const IWStreamConverter* first = functor.GetStreamConverter();
    ASSERT_NE(nullptr, first);

    // A short value after a long cut one starts afresh on the same converter.
    const Bytes longer(2000, 'y');
    // The functor is told 8 bytes although the buffer has 64, which forces a cut in the middle of
    // the source. The 2000 letters still report 4000 bytes of UTF-16.
    length = 8;
    functor(longer.data(), static_cast<int64_t>(longer.size()), buffer.data(), length, listener);
    EXPECT_EQ(4000, length);
    length = 64;
    functor(reinterpret_cast<const unsigned char*>("ok"), 2, buffer.data(), length, listener);
    EXPECT_EQ(4, length);
    // The reported length of 4 leaves out the terminator, so six bytes are compared. Anything
    // carried over from the cut value would show up here.
    EXPECT_EQ(Bytes({'o', 0, 'k', 0, 0, 0}), Bytes(buffer.begin(), buffer.begin() + 6));
    EXPECT_EQ(first, functor.GetStreamConverter());

    // The empty value: the terminator alone.
    length = 64;
    // The cut conversion above posted a truncation, so the keys must be cleared before checking
    // that the empty value posts nothing.
    listener.m_keys.clear();
    functor(nullptr, 0, buffer.data(), length, listener);
    EXPECT_EQ(0, length);
    EXPECT_EQ(0, buffer[0] | buffer[1]);
    EXPECT_TRUE(listener.m_keys.empty());
}

// A stream converter that cannot read its source, as a converter reports it.
class UnreadableSourceConverter : public IWStreamConverter
{
public:
    void SetSource(const uint8_t*, int64_t) override {}
    void SetTarget(uint8_t*, int64_t) override {}
    bool CanConvert(EncodingType, EncodingType) const override { return true; }
    int32_t Convert(bool) override { throw ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"ICUConvError"); }
    bool HasTargetDataLeft() const override { return true; }
    int64_t GetTargetBytesWritten() const override { return 0; }
    void ReInitialize() override { ++m_reinitialized; }

    int m_reinitialized = 0;
};

TEST(CharacterTranscodingHelperTest, ConverterErrorsPassThroughAndTheConverterIsKept)
{
    AutoPtr<IWStreamConverter> converter(new UnreadableSourceConverter());
    // The AutoPtr keeps ownership. This plain pointer serves for the identity check and for
    // reading the counter, and is valid only while the helper leaves the converter in place.
    const IWStreamConverter* held = converter.Get();
    unsigned char target[8];
    int64_t written = -1;
    int64_t total = -1;
    RecordingConversionListener listener;
    // Runs the helper once as for results, with a total to fill in, and once as for parameters,
    // with a null total and both flags reversed.
    for (const bool parameter : {false, true})
    {
        EXPECT_EQ("ICUConvError", RaisedKey([&] {
                      StringTypesConversion::ConvertCharHelper("ab", 2, ENC_UTF_8, target, 8, ENC_UTF_16LE, &written,
                                                               parameter ? nullptr : &total, !parameter, parameter,
                                                               converter, listener);
                  }));
    }
    EXPECT_EQ(held, converter.Get()) << "a converter of the pair is reused";
    EXPECT_EQ(2, static_cast<const UnreadableSourceConverter*>(held)->m_reinitialized);
    EXPECT_TRUE(listener.m_keys.empty());
    // The starting value is still there: when the converter throws, the helper leaves the written
    // count alone.
    EXPECT_EQ(-1, written);
}

// The sample text is 8 bytes in UTF-16 and 6 in UTF-8. Without a limit the target size is the
// worst case for the pair of encodings, and with a limit of 6 it is 6 for a 10-byte source.
TEST_P(CharacterTranscodingTest, ParametersAreTranscodedWholeOrRefusedWithLengthZero)
{
    const Bytes utf8 = BytesOf("gr\xC3\xBC\xC3\x9F");
    const Bytes utf16 = Encode(utf8, "UTF-8", "UTF-16LE");
    CToSqlDiffEncodingFunctor functor(0, ENC_UTF_16LE, ENC_UTF_8);
    EXPECT_EQ(EncodingInfo::GetMaxBytesAfterConversion(10, ENC_UTF_16LE, ENC_UTF_8), functor.GetTargetSizeFor(10));
    EXPECT_EQ(6u, CToSqlDiffEncodingFunctor(6, ENC_UTF_16LE, ENC_UTF_8).GetTargetSizeFor(10));

    Bytes target(32, UNTOUCHED);
    functor.SetTargetSize(static_cast<int64_t>(functor.GetTargetSizeFor(utf16.size())));
    int64_t length = functor.GetTargetSize();
    RecordingConversionListener listener;
    functor(utf16.data(), static_cast<int64_t>(utf16.size()), target.data(), length, listener);
    EXPECT_EQ(static_cast<int64_t>(utf8.size()), length);
    EXPECT_TRUE(std::equal(utf8.begin(), utf8.end(), target.begin()));
    EXPECT_EQ(UNTOUCHED, target[utf8.size()]) << "no terminator";
    EXPECT_TRUE(listener.m_keys.empty());

    // One byte less than the 6 needed. The refused value reports length 0 here, whereas the
    // functor for identical encodings reports the target size.
    functor.SetTargetSize(5);
    length = 5;
    functor(utf16.data(), static_cast<int64_t>(utf16.size()), target.data(), length, listener);
    EXPECT_EQ(0, length);
    EXPECT_EQ(std::vector<std::string>{REFUSED}, listener.m_keys);

    // A holder that has no buffer for a non-empty value refuses it as well.
    listener.m_keys.clear();
    functor.SetTargetSize(0);
    length = 0;
    functor(utf16.data(), static_cast<int64_t>(utf16.size()), nullptr, length, listener);
    EXPECT_EQ(0, length);
    EXPECT_EQ(std::vector<std::string>{REFUSED}, listener.m_keys);
    listener.m_keys.clear();
    // An empty value needs no room, so the same null target and size of 0 are accepted without a
    // report.
    functor(nullptr, 0, nullptr, length, listener);
    EXPECT_EQ(0, length);
    EXPECT_TRUE(listener.m_keys.empty());
}

} // namespace
