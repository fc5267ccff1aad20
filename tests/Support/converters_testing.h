// Shared helpers of the encoding-converter tests: ICU as the oracle, random
// text an encoding can hold, and the key of a raised error.
#pragma once

#include "Support/Exceptions/ErrorException.h"
#include "Support/ICU/ICUUtils.h"
#include "Support/tavro_wstring.h"

#include "ExceptionTesting.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace ConvertersTesting
{

using Tavro::Support::EncodingType;
using Tavro::Support::ErrorException;
using Tavro::Support::tavro_wstring;
using Bytes = std::vector<uint8_t>;

using FerrowTest::RaisedKey;

// Lets the smart pointer close the converter on whichever path leaves a function, such as the
// early return in Holds.
struct ConverterCloser
{
    void operator()(UConverter* in_converter) const { ucnv_close(in_converter); }
};
using IcuConverter = std::unique_ptr<UConverter, ConverterCloser>;

// Opens a fresh converter on each call, so no state left by one conversion reaches the next. A
// failure to open is recorded without ending the test, and the caller then receives a null
// pointer.
inline IcuConverter OpenIcu(EncodingType in_encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    IcuConverter converter(ucnv_open(Tavro::Support::ICUUtils::GetEncoding(in_encoding), &status));
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return converter;
}

/// The oracle: ICU's own encoding of the units, with its default substitution.
inline Bytes IcuEncode(const std::u16string& in_text, EncodingType in_encoding)
{
    IcuConverter converter = OpenIcu(in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    // Sizing pass: with no target and a capacity of 0, ICU writes nothing and returns the length
    // the output needs. For non-empty output it also sets a buffer overflow status, which has to
    // be cleared below because ICU functions return at once when they are given a failed status.
    const int32_t length =
        ucnv_fromUChars(converter.get(), nullptr, 0, in_text.data(), static_cast<int32_t>(in_text.size()), &status);
    // The four spare bytes leave ICU room for its terminator and keep the buffer allocated when
    // the text is empty. The final resize drops them again.
    Bytes bytes(static_cast<size_t>(length) + 4);
    status = U_ZERO_ERROR;
    ucnv_fromUChars(converter.get(), reinterpret_cast<char*>(bytes.data()), static_cast<int32_t>(bytes.size()),
                    in_text.data(), static_cast<int32_t>(in_text.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    bytes.resize(static_cast<size_t>(length));
    return bytes;
}

/// ICU's decoding of bytes.
inline std::u16string IcuDecode(const Bytes& in_bytes, EncodingType in_encoding)
{
    IcuConverter converter = OpenIcu(in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text(reinterpret_cast<const char*>(in_bytes.data()), static_cast<int32_t>(in_bytes.size()),
                            converter.get(), status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return std::u16string(text.getBuffer(), text.getBuffer() + text.length());
}

/// Whether the encoding holds the code point (and gives it back unchanged).
inline bool Holds(EncodingType in_encoding, UChar32 in_codePoint)
{
    IcuConverter converter = OpenIcu(in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    // The stop callback turns a character the encoding lacks into a failed status. The default
    // callback would write a substitute instead, and the character would seem to be held.
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    icu::UnicodeString one(in_codePoint);
    char bytes[32];
    const int32_t length = ucnv_fromUChars(converter.get(), bytes, sizeof(bytes), one.getBuffer(), one.length(), &status);
    if (U_FAILURE(status))
    {
        return false;
    }
    // Decoding back rejects a code point whose bytes stand for a different character. The oracle
    // tests compare decoded text with the original, so a one-way mapping would make them fail.
    const std::u16string back = IcuDecode(Bytes(bytes, bytes + length), in_encoding);
    return back == std::u16string(one.getBuffer(), one.getBuffer() + one.length());
}

/// Code points of several scripts and planes, filtered to those the encoding holds.
inline std::vector<UChar32> Repertoire(EncodingType in_encoding)
{
    // Code points above 0xFFFF take two UTF-16 units, so encodings that hold them are also tested
    // with surrogate pairs.
    static const UChar32 candidates[] = {
        'a', 'Z', '0', ' ', '\t', '~', 0x7F, 0xA0, 0xC9, 0xE9, 0xFF, 0x100, 0x152, 0x20AC, 0x2122, 0x0391, 0x03C9,
        0x0416, 0x044F, 0x05D0, 0x0627, 0x0E01, 0x3042, 0x30AB, 0x4E2D, 0x6587, 0x9AD8, 0xAC00, 0xD55C, 0xFF21,
        0xFFFD, 0x1F600, 0x10400, 0x20000, 0x10FFFD};
    std::vector<UChar32> held;
    for (UChar32 c : candidates)
    {
        if (Holds(in_encoding, c))
        {
            held.push_back(c);
        }
    }
    return held;
}

// The length is drawn from 0 to in_maxChars inclusive, so empty text does occur. It counts code
// points: 40 of them can give up to 80 units. The repertoire must not be empty, since size() - 1
// would wrap round and the index would fall outside it.
inline std::u16string RandomText(std::mt19937& io_random, const std::vector<UChar32>& in_repertoire, size_t in_maxChars)
{
    std::uniform_int_distribution<size_t> length(0, in_maxChars);
    std::uniform_int_distribution<size_t> pick(0, in_repertoire.size() - 1);
    icu::UnicodeString text;
    for (size_t n = length(io_random); n > 0; --n)
    {
        text.append(in_repertoire[pick(io_random)]);
    }
    return std::u16string(text.getBuffer(), text.getBuffer() + text.length());
}

// Puts the UTF-16 units into the string as they are, so no conversion takes part in preparing the
// input of a conversion test.
inline tavro_wstring WString(const std::u16string& in_text)
{
    tavro_wstring result;
    result.SetImpl(new icu::UnicodeString(in_text.data(), static_cast<int32_t>(in_text.size())));
    return result;
}

// Null text and empty text both come out as an empty string. A test that has to tell them apart
// must check IsNull as well.
inline std::u16string Units(const tavro_wstring& in_text)
{
    const UChar* units = in_text.GetConstBuffer();
    return units ? std::u16string(units, units + in_text.GetLength()) : std::u16string();
}

/// All threads leave Wait together.
class StartLine
{
public:
    // The count must equal the number of threads that will call Wait; with fewer, those waiting
    // never leave. An object serves one meeting only: a further call would take the count from 0
    // to -1 and block for good.
    explicit StartLine(int in_count) : m_waiting(in_count) {}
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The count drops under the lock, so exactly one thread sees it reach zero, and that
        // thread wakes the others.
        if (--m_waiting == 0)
        {
            m_ready.notify_all();
            return;
        }
        // The condition is tested again after each wake-up, so a spurious one does not let a
        // thread through early.
        m_ready.wait(lock, [this] { return m_waiting == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    int m_waiting;
};

} // namespace ConvertersTesting
