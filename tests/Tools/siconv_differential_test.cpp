// The byte converters' fast paths against ICU and against the one-character
// path, on text shaped like real columns: runs of one script at a time (ASCII,
// accented Latin, Greek and Cyrillic, CJK, emoji), long enough for every block
// and vector path to run, then cut at random places and converted in pieces
// with random room. Invalid input is compared with the one-character path,
// which the rule tables of siconv_test pin down.
#include "Tools/siconv.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

const char* const kIcuNames[SICONV_CODES] = {"UTF-8",    "UTF-16LE",   "UTF-16BE",    "UTF-32LE",
                                             "UTF-32BE", "ISO-8859-1", "windows-1252"};

struct Outcome
{
    int result;
    size_t consumed;
    Bytes out;

    bool operator==(const Outcome& o) const
    {
        return result == o.result && consumed == o.consumed && out == o.out;
    }
};

std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    return os << "{result " << o.result << ", consumed " << o.consumed << ", " << o.out.size() << " bytes out}";
}

// Exactly sized buffers, so that the sanitizer build sees any stray access.
Outcome run(siconv_fn fn, const Bytes& input, int flags, size_t room)
{
    std::vector<char> in(input.begin(), input.end());
    std::vector<char> out(room);
    BUF ib;
    BUF ob;
    buf_init_mapped(&ib, in.data(), in.size());
    buf_gain(&ib, in.size());
    buf_init_mapped(&ob, out.data(), out.size());
    const int result = fn(&ib, &ob, flags);
    return {result, ib.get, Bytes(out.begin(), out.begin() + static_cast<ptrdiff_t>(ob.put))};
}

Bytes icu_convert(unsigned to, unsigned from, const Bytes& input)
{
    if (input.empty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    std::string out(input.size() * 4 + 16, '\0');
    const int32_t n = ucnv_convert(kIcuNames[to], kIcuNames[from], out.data(), static_cast<int32_t>(out.size()),
                                   reinterpret_cast<const char*>(input.data()), static_cast<int32_t>(input.size()),
                                   &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return Bytes(out.begin(), out.begin() + n);
}

// One script per run, as text in tables comes.
char32_t random_char(std::mt19937& rng, int script)
{
    auto in = [&rng](char32_t low, char32_t high) { return std::uniform_int_distribution<char32_t>(low, high)(rng); };
    switch (script)
    {
        case 0: return in(0x20, 0x7E);                                       // ASCII
        case 1: return rng() % 6 == 0 ? in(0xC0, 0xFF) : in(0x61, 0x7A);     // accented Latin
        case 2: return in(0x391, 0x3C9) + (rng() % 2 ? 0x70 : 0);             // Greek or Cyrillic
        case 3: return rng() % 12 == 0 ? in(0x30, 0x39) : in(0x4E00, 0x9FFF); // CJK with digits
        case 4: return in(0x1F300, 0x1F64F);                                  // emoji
        case 5: return in(0x80, 0x7FF);                                       // any 2-byte
        default: return in(0x800, 0xFFFF);                                    // any 3-byte
    }
}

std::u32string random_text(std::mt19937& rng)
{
    std::u32string text;
    const size_t runs = std::uniform_int_distribution<size_t>(1, 8)(rng);
    for (size_t r = 0; r < runs; ++r)
    {
        const int script = std::uniform_int_distribution<int>(0, 6)(rng);
        const size_t length = std::uniform_int_distribution<size_t>(1, 80)(rng);
        for (size_t i = 0; i < length; ++i)
        {
            char32_t c = random_char(rng, script);
            // Surrogates are no characters; ICU drops default-ignorable ones
            // where the single-byte encoders write their substitute.
            if ((c >= 0xD800 && c <= 0xDFFF) || u_hasBinaryProperty(static_cast<UChar32>(c),
                                                                     UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
                c = 0x4E00;
            text.push_back(c);
        }
    }
    return text;
}

Bytes utf32le(const std::u32string& text)
{
    Bytes b;
    for (char32_t c : text)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(c >> (8 * i)));
    return b;
}

// Valid input in the source encoding: Unicode text through ICU, any bytes for
// the single-byte encodings (each one is a character there).
Bytes valid_input(std::mt19937& rng, unsigned from)
{
    if (from == SICONV_LATIN1 || from == SICONV_CP1252)
    {
        Bytes b(std::uniform_int_distribution<size_t>(0, 300)(rng));
        for (uint8_t& byte : b)
            byte = static_cast<uint8_t>(rng() % 3 == 0 ? rng() % 256 : 0x20 + rng() % 0x5F);
        return b;
    }
    return icu_convert(from, SICONV_UTF32, utf32le(random_text(rng)));
}

// Sequences that must be replaced or wait for more input, in both byte
// orders of UTF-16 where they are units.
const std::vector<Bytes> kNasty = {
    {0xC0, 0x80}, {0xC1, 0xBF}, {0xE0, 0x80, 0x80}, {0xE0, 0x9F, 0xBF}, {0xED, 0xA0, 0x80}, {0xF4, 0x90, 0x80, 0x80},
    {0xE2, 0x82}, {0xC3},       {0x00, 0xD8},       {0xD8, 0x00},       {0x00, 0xDC},       {0xDC, 0x00},
    {0xFF},       {0x80},       {0x41, 0x80},
};

// Valid text damaged the ways broken input comes: stray bytes, cut
// sequences, lone surrogates, overlong forms.
Bytes damaged_input(std::mt19937& rng, unsigned from)
{
    Bytes b = valid_input(rng, from);
    const size_t damages = std::uniform_int_distribution<size_t>(1, 6)(rng);
    for (size_t d = 0; d < damages && !b.empty(); ++d)
    {
        const size_t at = std::uniform_int_distribution<size_t>(0, b.size() - 1)(rng);
        switch (rng() % 3)
        {
            case 0: b[at] = static_cast<uint8_t>(rng()); break;
            case 1: b.erase(b.begin() + static_cast<ptrdiff_t>(at)); break;
            default:
            {
                const Bytes& nasty = kNasty[rng() % kNasty.size()];
                b.insert(b.begin() + static_cast<ptrdiff_t>(at), nasty.begin(), nasty.end());
            }
        }
    }
    return b;
}

// Converts in random pieces with random room, carrying unread bytes over as
// the stream converter does; returns the output and the last result.
Bytes convert_in_pieces(siconv_fn fn, const Bytes& input, std::mt19937& rng, int& last_result)
{
    Bytes pending;
    Bytes output;
    size_t offset = 0;
    for (int guard = 0; guard < 100000; ++guard)
    {
        const size_t take = std::min(std::uniform_int_distribution<size_t>(0, 70)(rng), input.size() - offset);
        pending.insert(pending.end(), input.begin() + static_cast<ptrdiff_t>(offset),
                       input.begin() + static_cast<ptrdiff_t>(offset + take));
        offset += take;
        const bool final = offset == input.size();
        const Outcome o = run(fn, pending, final ? SICONV_FINAL : 0, std::uniform_int_distribution<size_t>(4, 120)(rng));
        output.insert(output.end(), o.out.begin(), o.out.end());
        pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(o.consumed));
        last_result = o.result;
        if (final && o.result != SICONV_FULL)
            return output;
    }
    ADD_FAILURE() << "conversion in pieces made no progress";
    return output;
}

std::vector<std::pair<unsigned, unsigned>> pairs()
{
    std::vector<std::pair<unsigned, unsigned>> all;
    for (unsigned from = 0; from < SICONV_CODES; ++from)
        for (unsigned to = 0; to < SICONV_CODES; ++to)
            if (siconv_proc(from, to))
                all.emplace_back(from, to);
    return all;
}

TEST(SiconvDifferential, ValidTextMatchesIcuWholeAndInPieces)
{
    std::mt19937 rng(2113);
    for (auto [from, to] : pairs())
    {
        SCOPED_TRACE(testing::Message() << kIcuNames[from] << " to " << kIcuNames[to]);
        for (int round = 0; round < 40; ++round)
        {
            const Bytes input = valid_input(rng, from);
            const Bytes expected = icu_convert(to, from, input);
            const int bound = siconv_size(from, to, static_cast<int>(input.size()));
            ASSERT_EQ(run(siconv_proc(from, to), input, SICONV_FINAL, static_cast<size_t>(bound)),
                      (Outcome{SICONV_DONE, input.size(), expected}));
            int last = 0;
            ASSERT_EQ(convert_in_pieces(siconv_proc(from, to), input, rng, last), expected);
            ASSERT_EQ(last, SICONV_DONE);
        }
    }
}

TEST(SiconvDifferential, FastPathsMatchTheOneCharacterPath)
{
    std::mt19937 rng(1163);
    for (auto [from, to] : pairs())
    {
        SCOPED_TRACE(testing::Message() << kIcuNames[from] << " to " << kIcuNames[to]);
        const siconv_fn fast = siconv_proc(from, to);
        const siconv_fn simple = siconv_proc_scalar(from, to);
        for (int round = 0; round < 150; ++round)
        {
            const Bytes whole = round % 2 ? damaged_input(rng, from) : valid_input(rng, from);
            // A random cut, as a piece of a stream ends, and random room,
            // as a fetch buffer ends.
            const Bytes cut(whole.begin(),
                            whole.begin() + static_cast<ptrdiff_t>(
                                                std::uniform_int_distribution<size_t>(0, whole.size())(rng)));
            for (int flags : {0, SICONV_FINAL})
            {
                const size_t room = std::uniform_int_distribution<size_t>(0, cut.size() * 4 + 8)(rng);
                ASSERT_EQ(run(fast, cut, flags, room), run(simple, cut, flags, room));
            }
            const int bound = siconv_size(from, to, static_cast<int>(whole.size()));
            const Outcome all = run(fast, whole, SICONV_FINAL, static_cast<size_t>(bound));
            ASSERT_NE(all.result, SICONV_FULL) << "the announced bound was not enough";
            ASSERT_EQ(all, run(simple, whole, SICONV_FINAL, static_cast<size_t>(bound)));
            int last = 0;
            ASSERT_EQ(convert_in_pieces(fast, whole, rng, last), all.out);
            ASSERT_EQ(last, all.result);
        }
    }
}

// Every broken sequence at every place of a run of each script, so that it
// lands in every lane of the vector blocks.
TEST(SiconvDifferential, BrokenSequenceAtEveryPlaceOfARun)
{
    std::mt19937 rng(11);
    for (unsigned from : {SICONV_UTF8, SICONV_UTF16, SICONV_UTF16BE})
        for (int script = 0; script <= 6; ++script)
        {
            std::u32string text;
            for (int i = 0; i < 40; ++i)
                text.push_back(random_char(rng, script));
            const Bytes clean = icu_convert(from, SICONV_UTF32, utf32le(text));
            for (const Bytes& nasty : kNasty)
                for (size_t at = 0; at <= std::min<size_t>(clean.size(), 48); ++at)
                {
                    Bytes input = clean;
                    input.insert(input.begin() + static_cast<ptrdiff_t>(at), nasty.begin(), nasty.end());
                    for (unsigned to = 0; to < SICONV_CODES; ++to)
                    {
                        if (!siconv_proc(from, to))
                            continue;
                        const size_t room = input.size() * 4 + 8;
                        for (int flags : {0, SICONV_FINAL})
                            ASSERT_EQ(run(siconv_proc(from, to), input, flags, room),
                                      run(siconv_proc_scalar(from, to), input, flags, room))
                                << kIcuNames[from] << " to " << kIcuNames[to] << ", script " << script << ", at "
                                << at;
                    }
                }
        }
}

// Room that ends inside a vector block: the block must not be taken.
TEST(SiconvDifferential, RoomEndingInsideBlocks)
{
    std::mt19937 rng(7);
    for (auto [from, to] : pairs())
    {
        if (from == SICONV_LATIN1 || from == SICONV_CP1252)
            continue;
        SCOPED_TRACE(testing::Message() << kIcuNames[from] << " to " << kIcuNames[to]);
        for (int script = 0; script <= 6; ++script)
        {
            std::u32string text;
            for (int i = 0; i < 120; ++i)
                text.push_back(random_char(rng, script));
            const Bytes input = icu_convert(from, SICONV_UTF32, utf32le(text));
            for (size_t room = 0; room < 100; ++room)
                ASSERT_EQ(run(siconv_proc(from, to), input, SICONV_FINAL, room),
                          run(siconv_proc_scalar(from, to), input, SICONV_FINAL, room))
                    << "script " << script << ", room " << room;
        }
    }
}

// Text that changes script from one character to the next (names and
// addresses mixing ASCII, accented Latin, Cyrillic, CJK and now and then an
// emoji), so that every kind of character meets every lane and every block
// boundary of the vector kernels.
std::u32string mixed_text(std::mt19937& rng, size_t length)
{
    static const int scripts[] = {0, 0, 1, 2, 3, 3, 5, 6, 4};
    std::u32string text;
    for (size_t i = 0; i < length; ++i)
    {
        const char32_t c = random_char(rng, scripts[rng() % (sizeof scripts / sizeof scripts[0])]);
        text.push_back((c >= 0xD800 && c <= 0xDFFF) ? 0x4E00 : c);
    }
    return text;
}

// The converters with every fast path the machine has, and those limited to
// SSE, so that both are held to the one-character path.
const std::vector<std::pair<const char*, siconv_fn (*)(unsigned, unsigned)>> kFastProcs = {
    {"widest", &siconv_proc}, {"sse", &siconv_proc_sse}};

// Every broken sequence at every place of mixed text, and in each byte order.
TEST(SiconvDifferential, BrokenSequenceAtEveryPlaceOfMixedText)
{
    std::mt19937 rng(113);
    for (unsigned from : {SICONV_UTF8, SICONV_UTF16, SICONV_UTF16BE})
    {
        const Bytes clean = icu_convert(from, SICONV_UTF32, utf32le(mixed_text(rng, 50)));
        for (const Bytes& nasty : kNasty)
            for (size_t at = 0; at <= clean.size(); ++at)
            {
                Bytes input = clean;
                input.insert(input.begin() + static_cast<ptrdiff_t>(at), nasty.begin(), nasty.end());
                for (unsigned to = 0; to < SICONV_CODES; ++to)
                {
                    if (!siconv_proc(from, to))
                        continue;
                    const size_t room = input.size() * 4 + 8;
                    for (int flags : {0, SICONV_FINAL})
                    {
                        const Outcome expected = run(siconv_proc_scalar(from, to), input, flags, room);
                        for (const auto& [name, proc] : kFastProcs)
                            ASSERT_EQ(run(proc(from, to), input, flags, room), expected)
                                << name << ": " << kIcuNames[from] << " to " << kIcuNames[to] << ", at " << at;
                    }
                }
            }
    }
}

// Mixed text cut at every length and given every room up to its size, so
// that input and room end at every place of a block and of a character.
TEST(SiconvDifferential, MixedTextCutAndRoomEverywhere)
{
    std::mt19937 rng(2111);
    for (auto [from, to] : pairs())
    {
        if (from == SICONV_LATIN1 || from == SICONV_CP1252)
            continue;
        SCOPED_TRACE(testing::Message() << kIcuNames[from] << " to " << kIcuNames[to]);
        const Bytes whole = icu_convert(from, SICONV_UTF32, utf32le(mixed_text(rng, 60)));
        for (size_t cut = 0; cut <= whole.size(); ++cut)
        {
            const Bytes input(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
            const size_t room = cut % 2 ? static_cast<size_t>(siconv_size(from, to, static_cast<int>(cut)))
                                        : std::uniform_int_distribution<size_t>(0, cut * 2)(rng);
            for (int flags : {0, SICONV_FINAL})
            {
                const Outcome expected = run(siconv_proc_scalar(from, to), input, flags, room);
                for (const auto& [name, proc] : kFastProcs)
                    ASSERT_EQ(run(proc(from, to), input, flags, room), expected)
                        << name << ", cut " << cut << ", room " << room;
            }
        }
    }
}

// The SSE paths, which a machine with wider instructions never takes by
// itself, on the random inputs of the test above.
TEST(SiconvDifferential, SsePathsMatchTheOneCharacterPath)
{
    std::mt19937 rng(1631);
    for (auto [from, to] : pairs())
    {
        SCOPED_TRACE(testing::Message() << kIcuNames[from] << " to " << kIcuNames[to]);
        const siconv_fn sse = siconv_proc_sse(from, to);
        const siconv_fn simple = siconv_proc_scalar(from, to);
        ASSERT_NE(sse, nullptr);
        for (int round = 0; round < 100; ++round)
        {
            const Bytes input = round % 2 ? damaged_input(rng, from) : valid_input(rng, from);
            const size_t room = std::uniform_int_distribution<size_t>(0, input.size() * 4 + 8)(rng);
            for (int flags : {0, SICONV_FINAL})
                ASSERT_EQ(run(sse, input, flags, room), run(simple, input, flags, room));
        }
    }
}

} // namespace
