// Stream converters: the factory's choice, the three paths converting random
// text with random source and target split points (the pieces must join up to
// the whole conversion), terminators, cut code points and reuse.
#include "converters_testing.h"

#include "Support/ICU/SiconvStreamConverter.h"
#include "Support/ICU/WideStreamBlitter.h"
#include "Support/ICU/WideStreamConverter.h"
#include "Support/ICU/WideStreamConverterFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

using namespace Tavro::Support;
using namespace ConvertersTesting;

namespace
{

enum class Path
{
    Blitter,
    Siconv,
    Icu
};

const char* PathName(Path in_path)
{
    switch (in_path)
    {
        case Path::Blitter: return "blitter";
        case Path::Siconv: return "siconv";
        case Path::Icu: return "icu";
    }
    return "?";
}

// The ICU path is told by elimination: a converter that is neither of the two named classes counts
// as Icu. The pointer form of dynamic_cast yields null on a mismatch rather than throwing.
Path PathOf(IWStreamConverter& in_converter)
{
    if (dynamic_cast<WideStreamBlitter*>(&in_converter))
    {
        return Path::Blitter;
    }
    return dynamic_cast<SiconvStreamConverter*>(&in_converter) ? Path::Siconv : Path::Icu;
}

// The factory is gone when this returns, so the converter the caller receives must work without
// it. in_siconv only allows the byte converters; pairs they do not cover still go to ICU.
AutoPtr<IWStreamConverter> Make(EncodingType in_source, EncodingType in_target, bool in_terminate, bool in_siconv)
{
    WideStreamConverterFactory factory(in_siconv);
    return factory.MakeNewWStreamConverter(in_source, in_target, in_terminate);
}

/// Drives a converter over source pieces and target buffers of the given
/// sizes (cycled), and returns the text of all targets joined. Each target's
/// text is checked to stay inside the target and, when terminated, to be
/// followed by a zero code unit.
class Driver
{
public:
    // in_terminate must match the setting the converter was made with, as it decides whether
    // Collect looks for terminators. Only a reference to the converter is kept.
    Driver(IWStreamConverter& in_converter, EncodingType in_target, bool in_terminate)
        : m_converter(in_converter),
          m_unit(EncodingInfo::GetNumBytesInCodeUnit(in_target)),
          m_terminate(in_terminate)
    {
    }

    // Feeds the pieces one after another and swaps the target whenever it is full or, after the
    // last piece, while text remains. The converter must be freshly made or reinitialized, and at
    // least one target size is required. With no pieces the output is empty.
    Bytes Run(const std::vector<Bytes>& in_pieces, const std::vector<int64_t>& in_targetSizes)
    {
        m_sizes = in_targetSizes;
        m_next = 0;
        m_output.clear();
        NewTarget();
        for (size_t i = 0; i < in_pieces.size(); ++i)
        {
            const bool last = (i + 1 == in_pieces.size());
            m_converter.SetSource(in_pieces[i].data(), static_cast<int64_t>(in_pieces[i].size()));
            for (int guard = 0;; ++guard)
            {
                // A target too small for the next code point would come back empty forever; the
                // bound turns such a loop into a failure.
                if (guard > 200000)
                {
                    ADD_FAILURE() << "no progress";
                    return m_output;
                }
                const int32_t written = m_converter.Convert(last);
                // -1 means the source is used up while the target still has room. Text already
                // written is not lost: the target stays in place for the next piece, and the count
                // returned later covers everything since SetTarget. Two bytes from one piece and
                // four from the next come back as 6.
                if (-1 == written)
                {
                    EXPECT_FALSE(last);
                    break;
                }
                Collect(written);
                // A partly filled last target ends the run, but a full one may leave held bytes or
                // unread source behind, which need another target.
                if (last && !m_converter.HasTargetDataLeft())
                {
                    break;
                }
                NewTarget();
            }
        }
        return m_output;
    }

private:
    void NewTarget()
    {
        const int64_t size = m_sizes[m_next++ % m_sizes.size()];
        // The storage may move here, so the converter gets its pointer only afterwards. The 0xEE
        // bytes beyond size are ones it must leave alone.
        m_target.assign(static_cast<size_t>(size) + GUARD, 0xEE);
        m_size = size;
        m_converter.SetTarget(m_target.data(), size);
    }

    // The ASSERT macros return from the enclosing function, so this one has to be void; a failure
    // is recorded and Run carries on.
    void Collect(int32_t in_written)
    {
        ASSERT_GE(in_written, 0);
        ASSERT_LE(in_written, m_size);
        m_output.insert(m_output.end(), m_target.begin(), m_target.begin() + in_written);
        // A target smaller than one code unit has no room for a terminator, so none is expected.
        // Otherwise the count leaves it out: a 6-byte UTF-16 target reports at most 4 bytes of
        // text.
        if (m_terminate && m_size >= m_unit)
        {
            ASSERT_LE(in_written + m_unit, m_size);
            for (int i = 0; i < m_unit; ++i)
            {
                EXPECT_EQ(0, m_target[static_cast<size_t>(in_written + i)]) << "terminator";
            }
        }
        for (size_t i = static_cast<size_t>(m_size); i < m_target.size(); ++i)
        {
            ASSERT_EQ(0xEE, m_target[i]) << "wrote past the target";
        }
    }

    static constexpr size_t GUARD = 8;
    IWStreamConverter& m_converter;
    const int m_unit;
    const bool m_terminate;
    std::vector<int64_t> m_sizes;
    size_t m_next = 0;
    std::vector<uint8_t> m_target;
    int64_t m_size = 0;
    Bytes m_output;
};

// Cuts at byte positions, so characters are split as well. Drawing a cut twice gives an empty
// piece: cuts 0, 4, 4, 10 make pieces of 4, 0 and 6 bytes. in_maxPieces must be at least 1.
std::vector<Bytes> RandomPieces(std::mt19937& io_random, const Bytes& in_bytes, int in_maxPieces)
{
    std::vector<size_t> cuts{0, in_bytes.size()};
    const int count = std::uniform_int_distribution<int>(0, in_maxPieces - 1)(io_random);
    for (int i = 0; i < count; ++i)
    {
        cuts.push_back(std::uniform_int_distribution<size_t>(0, in_bytes.size())(io_random));
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<Bytes> pieces;
    for (size_t i = 1; i < cuts.size(); ++i)
    {
        pieces.emplace_back(in_bytes.begin() + static_cast<ptrdiff_t>(cuts[i - 1]),
                            in_bytes.begin() + static_cast<ptrdiff_t>(cuts[i]));
    }
    return pieces;
}

struct PairCase
{
    EncodingType source;
    EncodingType target;
    bool siconv;
    Path expected;
};

// Characters both encodings can express, so that encoding the text either way loses nothing and
// the two results can be compared. set_intersection needs both inputs in ascending order.
std::vector<UChar32> CommonRepertoire(EncodingType in_a, EncodingType in_b)
{
    const std::vector<UChar32> a = Repertoire(in_a);
    const std::vector<UChar32> b = Repertoire(in_b);
    std::vector<UChar32> both;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    return both;
}

class StreamSplits : public testing::TestWithParam<PairCase>
{
};

} // namespace

TEST_P(StreamSplits, PiecesJoinUpToTheWholeConversion)
{
    const PairCase pair = GetParam();
    std::vector<UChar32> repertoire = CommonRepertoire(pair.source, pair.target);
    if (ENC_US_ASCII == pair.source)
    {
        // A copy from US-ASCII to UTF-8 is only right for characters whose single byte is the same
        // in both, and those end at 0x7F.
        repertoire.erase(std::remove_if(repertoire.begin(), repertoire.end(), [](UChar32 c) { return c > 0x7F; }),
                         repertoire.end());
    }
    ASSERT_GT(repertoire.size(), 3u);
    const int unit = EncodingInfo::GetNumBytesInCodeUnit(pair.target);
    const int maxBytes = EncodingInfo::GetMaxBytesInCodePoint(pair.target);
    std::mt19937 random(static_cast<unsigned>(pair.source * 1000 + pair.target));

    for (bool terminate : {false, true})
    {
        // Made once and used for all 120 rounds, so each round also checks that ReInitialize
        // leaves nothing of the one before.
        AutoPtr<IWStreamConverter> converter = Make(pair.source, pair.target, terminate, pair.siconv);
        ASSERT_EQ(pair.expected, PathOf(*converter)) << PathName(PathOf(*converter));
        for (int round = 0; round < 120; ++round)
        {
            // Now and then a text longer than the ICU path's intermediate buffer.
            const size_t maxChars = (round % 20 == 19) ? 9000 : 40;
            // Long texts are allowed in rounds 19, 39 and so on to 119, six of the 120.
            const std::u16string text = RandomText(random, repertoire, maxChars);
            const Bytes source = IcuEncode(text, pair.source);
            const Bytes expected = IcuEncode(text, pair.target);

            // Targets too small for a code point and its terminator would never
            // make progress; without a terminator a single byte will do.
            const int64_t smallest = terminate ? unit + maxBytes : 1;
            // Must not fall below smallest. A UTF-32 character with its terminator takes 4 + 4 = 8
            // bytes, well under 24.
            const int64_t largest = (maxChars > 100) ? 5000 : 24;
            std::vector<int64_t> sizes;
            for (int i = 0; i < 7; ++i)
            {
                sizes.push_back(std::uniform_int_distribution<int64_t>(smallest, largest)(random));
            }
            converter->ReInitialize();
            Driver driver(*converter, pair.target, terminate);
            const Bytes joined = driver.Run(RandomPieces(random, source, 6), sizes);
            ASSERT_EQ(expected, joined) << "terminate " << terminate << ", round " << round << ", "
                                        << text.size() << " units";
        }
    }
}

// UTF-8 and UTF-16LE appear in both directions with the byte converters on and off, so the same
// conversion is checked on two paths. Equal encodings are copied even with them off, as the
// UTF-32BE case shows.
INSTANTIATE_TEST_SUITE_P(
    Pairs,
    StreamSplits,
    testing::Values(
        PairCase{ENC_UTF_8, ENC_UTF_8, true, Path::Blitter},
        PairCase{ENC_UTF_16LE, ENC_UTF_16LE, true, Path::Blitter},
        PairCase{ENC_US_ASCII, ENC_UTF_8, true, Path::Blitter},
        PairCase{ENC_UTF_32BE, ENC_UTF_32BE, false, Path::Blitter},
        PairCase{ENC_UTF_8, ENC_UTF_16LE, true, Path::Siconv},
        PairCase{ENC_UTF_16LE, ENC_UTF_8, true, Path::Siconv},
        PairCase{ENC_UTF_8, ENC_UTF_32BE, true, Path::Siconv},
        PairCase{ENC_LATIN1, ENC_UTF_8, true, Path::Siconv},
        PairCase{ENC_CP1252, ENC_UTF_16BE, true, Path::Siconv},
        PairCase{ENC_UTF_16BE, ENC_CP1252, true, Path::Siconv},
        PairCase{ENC_UTF_8, ENC_LATIN1, true, Path::Siconv},
        PairCase{ENC_UTF_8, ENC_UTF_16LE, false, Path::Icu},
        PairCase{ENC_UTF_16LE, ENC_UTF_8, false, Path::Icu},
        PairCase{ENC_SHIFT_JIS, ENC_UTF_8, true, Path::Icu},
        PairCase{ENC_UTF_16LE, ENC_UTF_32BE, true, Path::Icu},
        PairCase{ENC_EUC_KR, ENC_UTF_16BE, true, Path::Icu},
        PairCase{ENC_UTF_8, ENC_GBK, true, Path::Icu},
        PairCase{ENC_BIG5, ENC_UTF_8, true, Path::Icu},
        PairCase{ENC_UTF_32LE, ENC_SHIFT_JIS, true, Path::Icu}),
    [](const testing::TestParamInfo<PairCase>& param) {
        // GoogleTest wants unique names of letters, digits and underscores. The path is part of
        // the name because the same pair of encodings occurs with the switch on and off.
        std::string name = std::string(ICUUtils::GetEncoding(param.param.source)) + "_to_" +
                           ICUUtils::GetEncoding(param.param.target) + "_" + PathName(param.param.expected);
        for (char& c : name)
        {
            if (!isalnum(static_cast<unsigned char>(c)))
            {
                c = '_';
            }
        }
        return name;
    });

// The factory ---------------------------------------------------------------

TEST(StreamFactory, PicksCopyByteConverterOrICU)
{
    WideStreamConverterFactory factory(true);
    // US-ASCII bytes are valid UTF-8 already, so copying is enough; UTF-16LE below needs a real
    // conversion.
    EXPECT_EQ(Path::Blitter, PathOf(*factory.MakeNewWStreamConverter(ENC_US_ASCII, ENC_UTF_8, false)));
    EXPECT_EQ(Path::Blitter, PathOf(*factory.MakeNewWStreamConverter(ENC_SHIFT_JIS, ENC_SHIFT_JIS, true)));
    EXPECT_EQ(Path::Icu, PathOf(*factory.MakeNewWStreamConverter(ENC_US_ASCII, ENC_UTF_16LE, false)));
    EXPECT_EQ(Path::Siconv, PathOf(*factory.MakeNewWStreamConverter(ENC_UTF_8, ENC_UTF_16LE, false)));
    EXPECT_EQ(Path::Siconv, PathOf(*factory.MakeNewWStreamConverter(ENC_IBM_5348, ENC_UTF_8, false)));
    EXPECT_EQ(Path::Icu, PathOf(*factory.MakeNewWStreamConverter(ENC_UTF_16LE, ENC_UTF_16BE, false)));
    EXPECT_EQ(Path::Icu, PathOf(*factory.MakeNewWStreamConverter(ENC_SHIFT_JIS, ENC_UTF_8, false)));

    // The switch applies to converters made from now on, and copying is not affected by it.
    factory.SetUseSiconv(false); // "DisableOptimizedEncodingConverter" set
    EXPECT_EQ(Path::Icu, PathOf(*factory.MakeNewWStreamConverter(ENC_UTF_8, ENC_UTF_16LE, false)));
    EXPECT_EQ(Path::Blitter, PathOf(*factory.MakeNewWStreamConverter(ENC_UTF_8, ENC_UTF_8, false)));

    AutoPtr<IWStreamConverter> converter = factory.MakeNewWStreamConverter(ENC_UTF_8, ENC_UTF_16LE, false);
    EXPECT_TRUE(converter->CanConvert(ENC_UTF_8, ENC_UTF_16LE));
    EXPECT_FALSE(converter->CanConvert(ENC_UTF_16LE, ENC_UTF_8));
}

// Edge cases of each path ---------------------------------------------------

TEST(StreamBlitter, TerminatedTargetsTakeWhatFitsBeforeTheTerminator)
{
    AutoPtr<IWStreamConverter> converter = Make(ENC_UTF_8, ENC_UTF_8, true, true);
    const char text[] = "0123456789";
    converter->SetSource(reinterpret_cast<const uint8_t*>(text), 10);
    uint8_t target[4];
    converter->SetTarget(target, 4);
    EXPECT_EQ(3, converter->Convert(true));
    EXPECT_EQ(0, std::memcmp(target, "012\0", 4));
    EXPECT_TRUE(converter->HasTargetDataLeft());
    // Repeating the call without a new target reports the same 3 and moves nothing, so the next
    // target goes on with 345.
    EXPECT_EQ(3, converter->Convert(true)) << "a full target takes nothing more";
    converter->SetTarget(target, 4);
    EXPECT_EQ(3, converter->Convert(true));
    EXPECT_EQ(0, std::memcmp(target, "345\0", 4));
}

TEST(StreamBlitter, WideTerminatedTargetsHoldWholeUnits)
{
    AutoPtr<IWStreamConverter> converter = Make(ENC_UTF_16LE, ENC_UTF_16LE, true, true);
    const uint8_t text[] = {'a', 0, 'b', 0, 'c', 0};
    converter->SetSource(text, 6);
    uint8_t target[5];
    std::memset(target, 0xEE, sizeof(target));
    converter->SetTarget(target, 5);
    // Five bytes hold two UTF-16 units and an odd byte. One unit is text, one the terminator, and
    // the fifth byte keeps its 0xEE.
    EXPECT_EQ(2, converter->Convert(true));
    const uint8_t expected[] = {'a', 0, 0, 0, 0xEE};
    EXPECT_EQ(0, std::memcmp(target, expected, 5));
}

TEST(StreamSiconv, CharacterSplitAcrossSourcePiecesComesOutWhole)
{
    AutoPtr<IWStreamConverter> converter = Make(ENC_UTF_8, ENC_UTF_16LE, false, true);
    ASSERT_EQ(Path::Siconv, PathOf(*converter));
    const uint8_t first[] = {'a', 0xC3};
    const uint8_t second[] = {0xA9, 'b'};
    uint8_t target[16];
    converter->SetTarget(target, sizeof(target));
    converter->SetSource(first, 2);
    // The a is in the target already and 0xC3, the first half of U+00E9, is held; 0xA9 completes
    // it in the next call, whose 6 bytes include the a.
    EXPECT_EQ(-1, converter->Convert(false));
    converter->SetSource(second, 2);
    EXPECT_EQ(6, converter->Convert(true));
    const uint8_t expected[] = {'a', 0, 0xE9, 0, 'b', 0};
    EXPECT_EQ(0, std::memcmp(target, expected, 6));
}

TEST(StreamCutCodePoints, UntermintedTargetsSplitAThreeByteCharacter)
{
    for (bool siconv : {true, false})
    {
        AutoPtr<IWStreamConverter> converter = Make(ENC_UTF_16LE, ENC_UTF_8, false, siconv);
        // U+20AC is E2 82 AC in UTF-8. Two bytes fill the first target and AC is kept for the
        // second, so HasTargetDataLeft must stay true in between.
        const uint8_t euro[] = {0xAC, 0x20};
        converter->SetSource(euro, 2);
        uint8_t target[2];
        converter->SetTarget(target, 2);
        EXPECT_EQ(2, converter->Convert(true)) << siconv;
        EXPECT_EQ(0xE2, target[0]);
        EXPECT_EQ(0x82, target[1]);
        EXPECT_TRUE(converter->HasTargetDataLeft());
        converter->SetTarget(target, 2);
        EXPECT_EQ(1, converter->Convert(true));
        EXPECT_EQ(0xAC, target[0]);
        EXPECT_FALSE(converter->HasTargetDataLeft());
    }
}

TEST(StreamTerminated, OneByteTargetForWideTextIsFullAtOnce)
{
    for (bool siconv : {true, false})
    {
        AutoPtr<IWStreamConverter> converter = Make(ENC_UTF_8, ENC_UTF_16LE, true, siconv);
        converter->SetSource(reinterpret_cast<const uint8_t*>("ab"), 2);
        uint8_t target[1] = {0xEE};
        converter->SetTarget(target, 1);
        // Zero means a full target, while -1 would ask for more source. Not even the two-byte
        // terminator fits, so the byte must stay as it was.
        EXPECT_EQ(0, converter->Convert(true));
        EXPECT_EQ(0xEE, target[0]);
        EXPECT_TRUE(converter->HasTargetDataLeft());
    }
}

TEST(StreamTerminated, SurrogatePairNeverCutByATerminatedTarget)
{
    for (bool siconv : {true, false})
    {
        // "a" and U+1F600 into 6-byte UTF-16 targets: the pair does not fit
        // after "a" and before the terminator, so it moves whole.
        AutoPtr<IWStreamConverter> converter = Make(ENC_UTF_8, ENC_UTF_16LE, true, siconv);
        const uint8_t text[] = {'a', 0xF0, 0x9F, 0x98, 0x80};
        converter->SetSource(text, 5);
        uint8_t target[6];
        converter->SetTarget(target, 6);
        // Of 6 bytes, 2 go to the terminator and 2 to the a, which leaves 2 where the pair needs
        // 4.
        EXPECT_EQ(2, converter->Convert(true)) << siconv;
        EXPECT_EQ(0, std::memcmp(target, "a\0\0\0", 4));
        converter->SetTarget(target, 6);
        EXPECT_EQ(4, converter->Convert(true));
        const uint8_t pair[] = {0x3D, 0xD8, 0x00, 0xDE, 0, 0};
        EXPECT_EQ(0, std::memcmp(target, pair, 6));
        EXPECT_FALSE(converter->HasTargetDataLeft());
    }
}

TEST(StreamMalformed, InvalidUtf8IsSubstitutedOnBothPaths)
{
    // 0xFF occurs nowhere in valid UTF-8; each path must replace it with a single U+FFFD and go on
    // with the b.
    const uint8_t text[] = {'a', 0xFF, 'b'};
    const std::u16string viaIcu = IcuDecode(Bytes(text, text + 3), ENC_UTF_8);
    for (bool siconv : {true, false})
    {
        AutoPtr<IWStreamConverter> converter = Make(ENC_UTF_8, ENC_UTF_16LE, false, siconv);
        converter->SetSource(text, 3);
        char16_t target[8] = {};
        converter->SetTarget(reinterpret_cast<uint8_t*>(target), sizeof(target));
        const int32_t written = converter->Convert(true);
        EXPECT_EQ(u"a\uFFFDb", std::u16string(target, target + written / 2)) << siconv;
        EXPECT_EQ(viaIcu, std::u16string(target, target + written / 2));
    }
}

// A source that ends inside a character, followed by a flushing call without
// further source: the held bytes come out substituted instead of vanishing.
TEST(StreamMalformed, FlushAfterTheSourceRanOutReleasesHeldBytes)
{
    for (bool siconv : {true, false})
    {
        AutoPtr<IWStreamConverter> converter = Make(ENC_UTF_8, ENC_UTF_16LE, false, siconv);
        const uint8_t text[] = {'a', 0xE2, 0x82};
        char16_t target[8] = {};
        converter->SetTarget(reinterpret_cast<uint8_t*>(target), sizeof(target));
        converter->SetSource(text, 3);
        // The a is written, and E2 82, the start of a three-byte character, is held back for a
        // continuation.
        EXPECT_EQ(-1, converter->Convert(false));
        // No SetSource in between: flushing alone turns both held bytes into one U+FFFD, making 4
        // bytes in all.
        const int32_t written = converter->Convert(true);
        EXPECT_EQ(u"a\uFFFD", std::u16string(target, target + written / 2)) << siconv;
    }
}

TEST(StreamMeasuring, ScratchTargetsMeasureTheRest)
{
    for (bool siconv : {true, false})
    {
        AutoPtr<IWStreamConverter> converter = Make(ENC_UTF_8, ENC_UTF_16LE, false, siconv);
        const std::string text(3000, 'x');
        converter->SetSource(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
        uint8_t first[100];
        converter->SetTarget(first, sizeof(first));
        EXPECT_EQ(100, converter->Convert(false));
        int64_t rest = 0;
        uint8_t scratch[1024];
        for (;;)
        {
            // The scratch buffer is overwritten each time, as only the counts matter. Of the 5900
            // bytes left, five targets of 1024 take 5120; the sixth takes 780 and yields -1.
            converter->SetTarget(scratch, sizeof(scratch));
            const int32_t n = converter->Convert(false);
            if (-1 == n)
            {
                break;
            }
            rest += n;
        }
        // The scratch target that took the last bytes before -1 is counted now.
        const int32_t last = converter->Convert(true);
        // Adds those 780 bytes, which -1 did not report.
        rest += last;
        EXPECT_EQ(6000 - 100, rest) << siconv;
    }
}

TEST(StreamReuse, ReInitializeDropsTheTextInFlight)
{
    for (bool siconv : {true, false})
    {
        AutoPtr<IWStreamConverter> converter = Make(ENC_UTF_16LE, ENC_UTF_8, false, siconv);
        const char16_t first[] = u"\u20AC\u20AC\u20AC";
        converter->SetSource(reinterpret_cast<const uint8_t*>(first), 6);
        uint8_t target[16];
        converter->SetTarget(target, 4); // cuts the second euro sign
        EXPECT_EQ(4, converter->Convert(true));
        // Two bytes of the second sign and all of the third are outstanding here; without the
        // reset they would come out ahead of the new text.
        converter->ReInitialize();
        const char16_t second[] = u"ok";
        converter->SetSource(reinterpret_cast<const uint8_t*>(second), 4);
        converter->SetTarget(target, sizeof(target));
        EXPECT_EQ(2, converter->Convert(true)) << siconv;
        EXPECT_EQ(0, std::memcmp(target, "ok", 2));
        EXPECT_FALSE(converter->HasTargetDataLeft());
    }
}

TEST(StreamSource, TerminatedSourceAndTargetLengths)
{
    AutoPtr<IWStreamConverter> converter = Make(ENC_UTF_16LE, ENC_UTF_8, true, true);
    const char16_t text[] = u"hi";
    // -3 is no byte count: the source runs to its zero code unit, which the literal supplies.
    converter->SetSource(reinterpret_cast<const uint8_t*>(text), -3);
    uint8_t target[8];
    converter->SetTarget(target, sizeof(target));
    EXPECT_EQ(2, converter->Convert(true));
    // Three bytes are compared to take in the terminator, which the returned 2 leaves out.
    EXPECT_EQ(0, std::memcmp(target, "hi\0", 3));
}
