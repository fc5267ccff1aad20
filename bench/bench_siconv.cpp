// Throughput of the byte converters, each beside ICU converting the same
// bytes. Targets, in input bytes per second: UTF-8 to UTF-16LE and UTF-32LE
// at 2 GB/s for European text and 1.5 GB/s for CJK text, UTF-16LE to UTF-8 of
// the same texts at the same rates, Latin-1 to UTF-8 at 3 GB/s, ASCII well
// above all of them; and at least three times ICU's rate on every input.
#include "Tools/siconv.h"

#include "bench_reference.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Steps through the 95 printable characters from space to tilde. 7919 shares no factor with 95, so
// every run of 95 bytes holds each of them once: index 0 gives a space, index 1 gives ' ' + 34,
// which is 'B'.
std::string ascii_text(size_t n)
{
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(' ' + (i * 7919) % 95);
    return s;
}

// Mostly ASCII with an accented letter now and then and a rare euro sign, as
// in French or German names and addresses.
std::string european_text(size_t n)
{
    static const char* const accented[] = {"\xC3\xA9", "\xC3\xA8", "\xC3\xBC", "\xC3\x9F", "\xC3\xA7", "\xC3\xB6"};
    // A fixed seed gives the same text on each run, so that results can be compared.
    std::mt19937 rng(1);
    std::string s;
    // Whole characters are appended until the size is reached, so the text can be up to two bytes
    // longer than asked but never ends inside a sequence.
    while (s.size() < n)
    {
        // Of the 200 values, 16 give a two-byte letter, one the three-byte euro sign and the other
        // 183 a space or a lower-case letter.
        const unsigned r = rng() % 200;
        if (r < 16)
            s += accented[r % 6];
        else if (r == 16)
            s += "\xE2\x82\xAC";
        else
            s.push_back(static_cast<char>((r % 7 == 0) ? ' ' : 'a' + rng() % 26));
    }
    return s;
}

// Chinese text: 3-byte sequences, with a space or digit now and then.
std::string cjk_text(size_t n)
{
    std::mt19937 rng(2);
    std::string s;
    while (s.size() < n)
    {
        if (rng() % 16 == 0)
        {
            s.push_back(static_cast<char>('0' + rng() % 10));
            continue;
        }
        // Code points run from 0x4E00 to 0x9DFF. All of them take three bytes in UTF-8 and lie
        // below the surrogates: 0x4E00 becomes E4 B8 80.
        const uint32_t cp = 0x4E00 + rng() % 0x5000;
        s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return s;
}

// Latin-1 text: ASCII with an accented letter every 30 bytes.
std::string latin1_text(size_t n)
{
    std::string s = ascii_text(n);
    // 0xE9 is a single byte in Latin-1 and becomes two in UTF-8, so the converter has to leave its
    // ASCII path at each one.
    for (size_t i = 0; i < s.size(); i += 30)
        s[i] = '\xE9';
    return s;
}

std::u16string utf16_of(const std::string& utf8)
{
    // UTF-16 never needs more units than UTF-8 has bytes: one to three bytes make one unit, four
    // make two. ASCII fills the buffer to the last unit, which leaves no room for a terminator;
    // ICU reports that as a warning, which U_FAILURE does not count.
    std::u16string out(utf8.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status))
        throw std::runtime_error(u_errorName(status));
    out.resize(static_cast<size_t>(length));
    return out;
}

std::string bytes_of(const std::u16string& utf16)
{
    // The units are taken in the machine's own byte order, which is UTF-16LE on a little-endian
    // machine.
    return std::string(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2);
}

void count_bytes(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// The factor is the room for output per input byte. UTF-8 to UTF-16 needs 2, since an ASCII byte
// becomes two, and UTF-32 needs 4. From UTF-16, a two-byte unit makes at most three bytes, so 2 is
// ample.
void ours(benchmark::State& state, siconv_fn fn, const std::string& input, size_t out_factor)
{
    std::vector<char> out(input.size() * out_factor + 16);
    std::string in_copy = input;
    for (auto _ : state)
    {
        // Both buffers are set up again on each pass, so that every conversion starts at the first
        // byte and with an empty output.
        BUF in;
        BUF o;
        buf_init_mapped(&in, in_copy.data(), in_copy.size());
        // Marks the whole input as already written to the buffer, ready for the converter to read.
        in.put = in_copy.size();
        buf_init_mapped(&o, out.data(), out.size());
        const int r = fn(&in, &o, SICONV_FINAL);
        if (r != SICONV_DONE)
            state.SkipWithError("not all input converted");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    count_bytes(state, input.size());
}

// ICU's converter pair, opened once outside the timed loop (as a pool would
// keep them), converting through its pivot as ucnv_convert does.
void icu_pair(benchmark::State& state, const char* to, const char* from, const std::string& input,
              size_t out_factor)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> target(ucnv_open(to, &status), &ucnv_close);
    // ICU functions do nothing when the status already holds an error, so the one check below
    // covers both opens.
    std::unique_ptr<UConverter, decltype(&ucnv_close)> source(ucnv_open(from, &status), &ucnv_close);
    if (U_FAILURE(status))
    {
        state.SkipWithError(u_errorName(status));
        return;
    }
    std::vector<char> out(input.size() * out_factor + 16);
    for (auto _ : state)
    {
        // The conversion advances both pointers, so they have to be reset on every pass.
        char* dst = out.data();
        const char* src = input.data();
        status = U_ZERO_ERROR;
        // The null pivot arguments let ICU use its internal buffer. The two true flags reset the
        // converters and flush them, which makes each pass a complete conversion.
        ucnv_convertEx(target.get(), source.get(), &dst, out.data() + out.size(), &src, input.data() + input.size(),
                       nullptr, nullptr, nullptr, nullptr, true, true, &status);
        if (U_FAILURE(status))
            state.SkipWithError(u_errorName(status));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    count_bytes(state, input.size());
}

void icu_from_utf8(benchmark::State& state, const std::string& input)
{
    std::u16string out(input.size() + 8, u'\0');
    for (auto _ : state)
    {
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, input.data(),
                      static_cast<int32_t>(input.size()), &status);
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
    }
    count_bytes(state, input.size());
}

void icu_to_utf8(benchmark::State& state, const std::string& input)
{
    std::string out(input.size() * 2 + 8, '\0');
    // The input is UTF-16 held as bytes, so the unit count passed below is half its size.
    const auto* units = reinterpret_cast<const UChar*>(input.data());
    for (auto _ : state)
    {
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, units, static_cast<int32_t>(input.size() / 2),
                    &status);
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
    }
    count_bytes(state, input.size());
}

struct Text
{
    const char* name;
    std::string utf8;
};

// Registers each text in three directions, then a short input and Latin-1.
int register_all()
{
    constexpr size_t kSize = 1 << 16;
    const std::vector<Text> texts = {
        {"Ascii", ascii_text(kSize)}, {"European", european_text(kSize)}, {"Cjk", cjk_text(kSize)}};
    for (const Text& t : texts)
    {
        const std::string name = t.name;
        const std::string utf8 = t.utf8;
        const std::string utf16 = bytes_of(utf16_of(utf8));
        // The lambdas capture the texts by value, because they run after this function has
        // returned and its locals are gone.
        FerrowBench::RegisterWithReference(
            "Utf8ToUtf16/" + name, [utf8](benchmark::State& s) { ours(s, utf8_utf16, utf8, 2); },
            "ICU u_strFromUTF8", [utf8](benchmark::State& s) { icu_from_utf8(s, utf8); });
        FerrowBench::RegisterWithReference(
            "Utf8ToUtf32/" + name, [utf8](benchmark::State& s) { ours(s, utf8_utf32, utf8, 4); },
            "ICU ucnv UTF-8 to UTF-32LE", [utf8](benchmark::State& s) { icu_pair(s, "UTF-32LE", "UTF-8", utf8, 4); });
        FerrowBench::RegisterWithReference(
            "Utf16ToUtf8/" + name, [utf16](benchmark::State& s) { ours(s, utf16_utf8, utf16, 2); },
            "ICU u_strToUTF8", [utf16](benchmark::State& s) { icu_to_utf8(s, utf16); });
    }
    // At 64 bytes the fixed cost of a call weighs far more than at 64 KiB.
    const std::string short_ascii = ascii_text(64);
    FerrowBench::RegisterWithReference(
        "Utf8ToUtf16/Ascii64", [short_ascii](benchmark::State& s) { ours(s, utf8_utf16, short_ascii, 2); },
        "ICU u_strFromUTF8", [short_ascii](benchmark::State& s) { icu_from_utf8(s, short_ascii); });
    const std::string latin1 = latin1_text(kSize);
    FerrowBench::RegisterWithReference(
        "Latin1ToUtf8", [latin1](benchmark::State& s) { ours(s, latin1_utf8, latin1, 3); },
        "ICU ucnv ISO-8859-1 to UTF-8", [latin1](benchmark::State& s) { icu_pair(s, "UTF-8", "ISO-8859-1", latin1, 3); });
    return 0;
}

// The return value has no use other than to make the registration run during static
// initialization.
const int registered = register_all();

} // namespace
