/*
 * Converts whole strings between the program's UTF-16 text and other encodings, and measures them.
 * Conversions try direct ways first: a block copy for UTF-16LE, the UnicodeForms routines, then a
 * tools-layer byte converter, and last an ICU converter borrowed from a pool. Pools are made per
 * encoding on first use and split into separately locked shards to keep threads apart.
 * AutoPoolConverter lends a converter for one scope and resets it if marked dirty, so every user
 * must mark it after an unclean end. The ASCII helpers need neither pools nor ICU.
 */
#include "Support/ICU/WideStringConverter.h"

#include "ConverterErrors.h"
#include "UnicodeForms.h"

#include "Support/CriticalSectionLock.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Support/tavro_wstring.h"
#include "Tools/siconv.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

namespace Tavro {
namespace Support {

namespace {

// The string's writable storage; ICU reports a failed allocation with no
// buffer, which here becomes the usual out-of-memory exception.
UChar* WritableOrThrow(tavro_wstring& io_string, int32_t in_byteCount)
{
    UChar* target = io_string.GetWritableBuffer(in_byteCount);
    if (!target)
    {
        throw std::bad_alloc();
    }
    return target;
}

// A length argument with this value asks ConvertToWString to measure the text itself; the
// assertion there rules out other negative lengths.
constexpr int32_t NUL_TERMINATED = -3;
// Callers also pass this code to siconv_proc unchecked and take a null result to mean that there
// is no byte converter.
constexpr unsigned NO_TOOLS_ENCODING = SICONV_CODES;

bool IsValidEncoding(EncodingType in_encoding)
{
    return in_encoding >= 0 && in_encoding <= ENC_MAX;
}

bool IsBigEndianUnit(EncodingType in_encoding)
{
    return ENC_UTF_16BE == in_encoding || ENC_UTF_32BE == in_encoding;
}

/// The quarter bytes of output per byte of UTF-16 input of the byte converters'
/// size rule, or -1 when the tools layer has no factor for the encoding.
int Utf16SizeFactor(EncodingType in_encoding)
{
    // For a factor of 6 the rule gives (6 * 4 + 3) / 4 = 27 / 4 = 6, so the rounding term drops
    // out.
    const unsigned code = WideStringConverter::GetToolsEncoding(in_encoding);
    // The rule is (factor * count + 3) / 4, so a count of 4 yields the factor.
    return (NO_TOOLS_ENCODING == code) ? -1 : siconv_size(SICONV_UTF16, code, 4);
}

/// The byte converters' bound for the UTF-16 text in the encoding, or -1.
int64_t FastUpperBound(uint32_t in_unitCount, EncodingType in_encoding)
{
    const int factor = Utf16SizeFactor(in_encoding);
    if (factor < 0)
    {
        return -1;
    }
    // The factor counts quarter bytes per input byte and a unit has 2 bytes: factor 6 and 10 units
    // give (6 * 2 * 10 + 3) / 4 = 30. The product is taken in 64 bits so that large counts do not
    // overflow.
    return (static_cast<int64_t>(factor) * 2 * in_unitCount + 3) / 4;
}

/// A length the interface reports as a signed 32-bit count. The length comes
/// from data, so a value beyond that range is an error, not a crash.
int32_t ReportedLength(int64_t in_length)
{
    return tavro_number_cast_throw<int32_t>(in_length, "GetLengthAsEncoding", __FILE__, __LINE__);
}

/// The Unicode forms this file converts itself (beside UTF-16LE, a copy),
/// exactly as ICU would.
bool IsDirectForm(EncodingType in_encoding)
{
    return ENC_UTF_16BE == in_encoding || ENC_UTF_32LE == in_encoding || ENC_UTF_32BE == in_encoding;
}

const char16_t* Units(const void* in_utf16)
{
    return static_cast<const char16_t*>(in_utf16);
}

// Serves a source that is present but has no bytes; a null source goes to Clear instead.
void MakeEmpty(tavro_wstring& out_string)
{
    out_string.GetWritableBuffer(0);
    out_string.ReleaseWritableBuffer(0);
}

// The shard of the calling thread: threads are numbered as they first ask,
// so that up to as many threads as there are shards each get their own.
size_t ShardOfThisThread(size_t in_shards)
{
    static std::atomic<size_t> s_nextThread{0};
    // A thread keeps its number for life, so it goes back to the same shard each time. With 4
    // shards, threads 0 and 4 share shard 0.
    thread_local const size_t t_thread = s_nextThread.fetch_add(1, std::memory_order_relaxed);
    return t_thread % in_shards;
}

// Whether every byte is below 0x80.
bool IsAsciiOnly(const uint8_t* in_bytes, int32_t in_length)
{
    return UnicodeForms::AsciiPrefix(in_bytes, static_cast<size_t>(in_length)) == static_cast<size_t>(in_length);
}

} // namespace

// ---------------------------------------------------------------------------
// Pools

WideStringConverter::ConverterPool::ConverterPool(EncodingType in_encoding) : m_encoding(in_encoding) {}

// Closes idle converters only, so each borrowed one must have been returned before the pool goes
// away.
WideStringConverter::ConverterPool::~ConverterPool()
{
    for (Shard& shard : m_shards)
    {
        for (UConverter* converter : shard.m_idle)
        {
            ucnv_close(converter);
        }
    }
}

// Takes the converter returned last, or gives null when the shard is empty. The lock covers only
// this one shard.
UConverter* WideStringConverter::ConverterPool::TakeFrom(Shard& in_shard)
{
    CriticalSectionLock lock(in_shard.m_lock);
    if (in_shard.m_idle.empty())
    {
        return nullptr;
    }
    UConverter* converter = in_shard.m_idle.back();
    in_shard.m_idle.pop_back();
    return converter;
}

// Looks in the thread's own shard first and then in the others, wrapping around: from shard 2 of 4
// the order is 2, 3, 0, 1. A new converter is opened only after each shard was found empty in
// turn.
UConverter* WideStringConverter::ConverterPool::Take()
{
    const size_t own = ShardOfThisThread(SHARDS);
    for (size_t i = 0; i < SHARDS; ++i)
    {
        if (UConverter* converter = TakeFrom(m_shards[(own + i) % SHARDS]))
        {
            return converter;
        }
    }
    // No shard lock is held here, so a slow open does not hold up other threads.
    return ConverterErrors::OpenConverter(m_encoding);
}

// Stores the converter in the shard of the thread returning it, which need not be the one it came
// from. It must already be free of conversion state, since Take hands it out without a reset.
void WideStringConverter::ConverterPool::Return(UConverter* in_converter) noexcept
{
    Shard& shard = m_shards[ShardOfThisThread(SHARDS)];
    CriticalSectionLock lock(shard.m_lock);
    // push_back may throw when it has to grow, and an exception must not leave this noexcept
    // function, which runs from a destructor.
    try
    {
        shard.m_idle.push_back(in_converter);
    }
    catch (...)
    {
        // No room to keep it: a later Take opens another.
        ucnv_close(in_converter);
    }
}

// Shards are locked one after another, so while other threads work the sum need not match any
// single moment.
size_t WideStringConverter::ConverterPool::GetIdleCount()
{
    size_t count = 0;
    for (Shard& shard : m_shards)
    {
        CriticalSectionLock lock(shard.m_lock);
        count += shard.m_idle.size();
    }
    return count;
}

WideStringConverter::AutoPoolConverter::AutoPoolConverter(ConverterPool& in_pool)
    : m_pool(in_pool), m_converter(in_pool.Take()), m_dirty(false)
{
}

WideStringConverter::AutoPoolConverter::~AutoPoolConverter()
{
    // A conversion that ended normally needs no reset. After an overflow, warning or error the
    // converter may still hold state that would leak into the next user's text.
    if (m_dirty)
    {
        ucnv_reset(m_converter);
    }
    m_pool.Return(m_converter);
}

// ---------------------------------------------------------------------------

WideStringConverter::WideStringConverter() = default;

WideStringConverter::~WideStringConverter()
{
    for (std::atomic<ConverterPool*>& slot : m_pools)
    {
        // The temporary owner deletes the pool at the end of each round; an empty slot gives null,
        // which is harmless. No AutoPoolConverter may still be alive, because it refers to its
        // pool.
        std::unique_ptr<ConverterPool> pool(slot.exchange(nullptr));
    }
}

// Finds or makes the pool without a lock. Once stored, a pool stays in its slot until this object
// is destroyed, so the returned reference stays valid until then.
WideStringConverter::ConverterPool& WideStringConverter::GetPool(EncodingType in_encoding)
{
    TAVRO_ASSERT(IsValidEncoding(in_encoding));
    std::atomic<ConverterPool*>& slot = m_pools[static_cast<size_t>(in_encoding)];
    if (ConverterPool* pool = slot.load(std::memory_order_acquire))
    {
        return *pool;
    }
    // Threads making the same pool at once: the first one stored is kept.
    std::unique_ptr<ConverterPool> made = std::make_unique<ConverterPool>(in_encoding);
    ConverterPool* stored = nullptr;
    // Succeeds only while the slot is still null. The release half publishes the finished pool to
    // the acquire load above; on failure the other thread's pointer is written into stored.
    if (slot.compare_exchange_strong(stored, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
    {
        // Ownership passes to the slot, and the destructor of WideStringConverter frees the pool.
        return *made.release();
    }
    // The pool made here lost the race and is deleted on return; it holds no converters yet.
    return *stored;
}

// Asking about an encoding not used so far makes its pool, which then reports 0.
size_t WideStringConverter::GetPooledConverterCount(EncodingType in_encoding)
{
    return GetPool(in_encoding).GetIdleCount();
}

unsigned WideStringConverter::GetToolsEncoding(EncodingType in_encoding)
{
    // The cast relies on these enumerators having the same numbers as the SICONV codes. Adding or
    // moving an encoding within this range in one list only would select the wrong converter.
    if (in_encoding >= ENC_UTF_8 && in_encoding <= ENC_CP1252)
    {
        return static_cast<unsigned>(in_encoding);
    }
    return (ENC_IBM_5348 == in_encoding) ? static_cast<unsigned>(SICONV_CP1252) : NO_TOOLS_ENCODING;
}

// ---------------------------------------------------------------------------
// Decoding

bool WideStringConverter::FastConvertToWString(const uint8_t* in_source, int32_t in_byteLength,
                                               EncodingType in_encoding, tavro_wstring& out_string)
{
    // A false result means that there is no byte converter or that it stopped before the end; the
    // caller then decodes the whole source again with ICU.
    const unsigned code = GetToolsEncoding(in_encoding);
    const siconv_fn convert = siconv_proc(code, SICONV_UTF16);
    if (!convert)
    {
        return false;
    }
    const int bound = siconv_size(code, SICONV_UTF16, in_byteLength);
    UChar* target = WritableOrThrow(out_string, bound);
    BUF input;
    BUF output;
    buf_init_mapped(&input, reinterpret_cast<char*>(const_cast<uint8_t*>(in_source)),
                    static_cast<size_t>(in_byteLength));
    // Marks how much of the mapped input is valid text. On the output side put is instead read
    // afterwards as the number of bytes written.
    input.put = static_cast<size_t>(in_byteLength);
    buf_init_mapped(&output, reinterpret_cast<char*>(target), static_cast<size_t>(bound));
    const bool whole = SICONV_DONE == convert(&input, &output, SICONV_FINAL);
    // After a failure the length is set to 0, so no half-converted text stays in the string.
    out_string.ReleaseWritableBuffer(whole ? static_cast<int32_t>(output.put) : 0);
    return whole;
}

void WideStringConverter::ConvertToWString(const uint8_t* in_source, int32_t in_byteLength, EncodingType in_encoding,
                                           tavro_wstring& out_string)
{
    if (!in_source)
    {
        out_string.Clear();
        return;
    }
    int32_t length = in_byteLength;
    if (NUL_TERMINATED == length)
    {
        // The measured length is 64-bit, so a text too long for a signed 32-bit count throws here
        // instead of wrapping.
        length = tavro_number_cast_throw<int32_t>(GetNulTerminatedStringLength(in_source, in_encoding), __func__,
                                                  __FILE__, __LINE__);
    }
    TAVRO_ASSERT(length >= 0);
    if (0 == length)
    {
        MakeEmpty(out_string);
        return;
    }
    if (ENC_UTF_16LE == in_encoding)
    {
        // The text's own form: a block copy. An odd last byte is no unit.
        const int32_t bytes = length & ~1;
        UChar* target = WritableOrThrow(out_string, bytes);
        std::memcpy(target, in_source, static_cast<size_t>(bytes));
        out_string.ReleaseWritableBuffer(bytes);
        return;
    }
    // The length test keeps the doubling below within 32 bits: 1073741823 * 2 = 2147483646. It
    // also comes before the scan, so an oversized text is not read for nothing.
    if ((ENC_UTF_8 == in_encoding) && (length <= INT32_MAX / 2) && IsAsciiOnly(in_source, length))
    {
        // Statement texts and names mostly: each byte is its code unit.
        const int32_t bytes = length * 2;
        UChar* target = WritableOrThrow(out_string, bytes);
        UnicodeForms::WidenAscii(in_source, static_cast<size_t>(length), reinterpret_cast<uint8_t*>(target));
        out_string.ReleaseWritableBuffer(bytes);
        return;
    }
    if (IsDirectForm(in_encoding))
    {
        DecodeDirectly(in_source, length, in_encoding, out_string);
        return;
    }
    if (FastConvertToWString(in_source, length, in_encoding, out_string))
    {
        return;
    }

    // Returned to the pool at the end of the scope, also when a throw below unwinds it.
    AutoPoolConverter converter(GetPool(in_encoding));
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text(reinterpret_cast<const char*>(in_source), length, converter.Get(), status);
    if (U_FAILURE(status))
    {
        // Must come before the throw, because unwinding returns the converter to the pool.
        converter.MarkDirty();
        ConverterErrors::ThrowConversionError(status);
    }
    // ICU marks a string bogus when it could not get storage, which can happen without a failing
    // status.
    if (text.isBogus())
    {
        throw std::bad_alloc();
    }
    out_string.SetImpl(std::move(text));
}

void WideStringConverter::DecodeDirectly(const uint8_t* in_source, int32_t in_byteLength, EncodingType in_encoding,
                                         tavro_wstring& out_string)
{
    const size_t bytes = static_cast<size_t>(in_byteLength);
    // Room for every unit, a surrogate pair per UTF-32 value, and the U+FFFD
    // of a cut last unit.
    const size_t maxUnits = (ENC_UTF_16BE == in_encoding) ? bytes / 2 + 1 : 2 * (bytes / 4) + 1;
    // Ten bytes of UTF-32 get 2 * (10 / 4) + 1 = 5 units, and five bytes of UTF-16BE get 5 / 2 + 1
    // = 3. The cast throws when the doubled count passes the signed 32-bit range.
    UChar* target =
        WritableOrThrow(out_string, tavro_number_cast_throw<int32_t>(2 * maxUnits, __func__, __FILE__, __LINE__));
    char16_t* units = reinterpret_cast<char16_t*>(target);
    const size_t written = (ENC_UTF_16BE == in_encoding)
                               ? UnicodeForms::DecodeUtf16Swapped(in_source, bytes, units)
                               : UnicodeForms::DecodeUtf32(in_source, bytes, ENC_UTF_32BE == in_encoding, units);
    // Cuts the string from the room reserved down to the units really written.
    out_string.ReleaseWritableBuffer(static_cast<int32_t>(2 * written));
}

// ---------------------------------------------------------------------------
// Lengths

int32_t WideStringConverter::GetUpperBoundLengthAsEncoding(const tavro_wstring& in_text, EncodingType in_encoding)
{
    return GetUpperBoundLengthAsEncoding(in_text.GetConstBuffer(), static_cast<uint32_t>(in_text.GetLength()),
                                         in_encoding);
}

// Gives a size the encoded text will not exceed, worked out from the unit count alone where a
// factor exists. Other encodings fall back to the exact length, which costs a pass over the text.
int32_t WideStringConverter::GetUpperBoundLengthAsEncoding(const void* in_utf16, uint32_t in_unitCount,
                                                           EncodingType in_encoding)
{
    TAVRO_ASSERT(IsValidEncoding(in_encoding));
    if (!in_utf16)
    {
        return 0;
    }
    if (ENC_UTF_16LE == in_encoding)
    {
        return ReportedLength(2 * static_cast<int64_t>(in_unitCount));
    }
    const int64_t bound = FastUpperBound(in_unitCount, in_encoding);
    if (bound >= 0)
    {
        return ReportedLength(bound);
    }
    return GetLengthAsEncoding(in_utf16, in_unitCount, in_encoding);
}

int32_t WideStringConverter::GetLengthAsEncoding(const tavro_wstring& in_text, EncodingType in_encoding)
{
    return GetLengthAsEncoding(in_text.GetConstBuffer(), static_cast<uint32_t>(in_text.GetLength()), in_encoding);
}

int32_t WideStringConverter::GetLengthAsEncoding(const void* in_utf16, uint32_t in_unitCount, EncodingType in_encoding)
{
    // Fetched before the null test, so the encoding is checked, and its pool made, even for a null
    // text.
    ConverterPool& pool = GetPool(in_encoding);
    if (!in_utf16)
    {
        return 0;
    }
    // Exact even with unpaired surrogates, because the U+FFFD that replaces one also takes 2
    // bytes.
    if (ENC_UTF_16LE == in_encoding || ENC_UTF_16BE == in_encoding)
    {
        return ReportedLength(2 * static_cast<int64_t>(in_unitCount));
    }
    // Counted directly for the Unicode forms: no converter, no pre-flight.
    if (ENC_UTF_8 == in_encoding)
    {
        return ReportedLength(static_cast<int64_t>(UnicodeForms::Utf8Length(Units(in_utf16), in_unitCount)));
    }
    if (ENC_UTF_32LE == in_encoding || ENC_UTF_32BE == in_encoding)
    {
        return ReportedLength(static_cast<int64_t>(UnicodeForms::Utf32Length(Units(in_utf16), in_unitCount)));
    }
    // ICU takes a signed 32-bit count, so a larger one throws rather than turning negative.
    const int32_t unitCount = tavro_number_cast_throw<int32_t>(in_unitCount, __func__, __FILE__, __LINE__);
    AutoPoolConverter converter(pool);
    UErrorCode status = U_ZERO_ERROR;
    // Pre-flight: no target, so the normal status is a buffer overflow.
    const int32_t length =
        ucnv_fromUChars(converter.Get(), nullptr, 0, static_cast<const UChar*>(in_utf16), unitCount, &status);
    // This includes the expected overflow, so a measuring call normally ends with a reset of the
    // converter.
    if (U_ZERO_ERROR != status)
    {
        converter.MarkDirty();
    }
    return length;
}

int64_t WideStringConverter::GetNulTerminatedStringLength(const void* in_text, EncodingType in_encoding)
{
    return EncodingInfo::GetNullTerminatedStringLength(in_text, in_encoding);
}

// ---------------------------------------------------------------------------
// Encoding

int32_t WideStringConverter::ConvertFromWString(const tavro_wstring& in_text, uint8_t* in_buffer,
                                                int32_t in_bufferBytes, EncodingType in_encoding, bool& out_truncated)
{
    return ConvertFromWString(in_text.GetConstBuffer(), static_cast<uint32_t>(in_text.GetLength()), in_buffer,
                              in_bufferBytes, in_encoding, out_truncated);
}

// Returns the bytes written when the text fits. When out_truncated is set the result depends on
// the path: UTF-16LE gives the bytes copied, while ICU gives the length the whole text needs,
// which can exceed the buffer size.
int32_t WideStringConverter::ConvertFromWString(const void* in_utf16, uint32_t in_unitCount, uint8_t* in_buffer,
                                                int32_t in_bufferBytes, EncodingType in_encoding, bool& out_truncated)
{
    const int32_t in_bufferLength = in_bufferBytes;
    TAVRO_ASSERT(in_bufferLength >= 0);
    TAVRO_ASSERT(in_buffer);
    ConverterPool& pool = GetPool(in_encoding);
    if (!in_utf16)
    {
        out_truncated = false;
        return 0;
    }
    const int64_t textBytes = 2 * static_cast<int64_t>(in_unitCount);
    if (ENC_UTF_16LE == in_encoding)
    {
        // Rounded down to whole units: a 7-byte buffer and 10 bytes of text give 6 bytes copied
        // and truncation reported.
        const int64_t copied = std::min<int64_t>(in_bufferBytes, textBytes) & ~int64_t{1};
        std::memcpy(in_buffer, in_utf16, static_cast<size_t>(copied));
        out_truncated = copied < textBytes;
        return static_cast<int32_t>(copied);
    }

    // The direct encoders and the byte converter run only when the output
    // is known to fit (by the bound, or for the Unicode forms by the exact
    // length, cheap to count), so they never have to stop at a full buffer;
    // a text that does not fit goes to ICU, which reports its whole length.
    if (IsDirectForm(in_encoding))
    {
        const uint64_t needed = (ENC_UTF_16BE == in_encoding)
                                    ? static_cast<uint64_t>(textBytes)
                                    : UnicodeForms::Utf32Length(Units(in_utf16), in_unitCount);
        if (needed <= static_cast<uint64_t>(in_bufferBytes))
        {
            out_truncated = false;
            const size_t written =
                (ENC_UTF_16BE == in_encoding)
                    ? UnicodeForms::EncodeUtf16Swapped(Units(in_utf16), in_unitCount, in_buffer)
                    : UnicodeForms::EncodeUtf32(Units(in_utf16), in_unitCount, in_buffer, ENC_UTF_32BE == in_encoding);
            return static_cast<int32_t>(written);
        }
    }
    const unsigned code = GetToolsEncoding(in_encoding);
    const siconv_fn convert = siconv_proc(SICONV_UTF16, code);
    const int64_t bound = FastUpperBound(in_unitCount, in_encoding);
    // The bound is tested first as it needs no look at the text. The exact UTF-8 count rescues
    // tight buffers: ten ASCII units need just 10 bytes and pass with a 10-byte buffer even if the
    // bound is higher.
    const bool fits = (bound >= 0 && in_bufferBytes >= bound) ||
                      (ENC_UTF_8 == in_encoding && UnicodeForms::Utf8Length(Units(in_utf16), in_unitCount) <=
                                                       static_cast<uint64_t>(in_bufferBytes));
    if (convert && fits)
    {
        BUF input;
        BUF output;
        buf_init_mapped(&input, static_cast<char*>(const_cast<void*>(in_utf16)), static_cast<size_t>(textBytes));
        input.put = static_cast<size_t>(textBytes);
        buf_init_mapped(&output, reinterpret_cast<char*>(in_buffer), static_cast<size_t>(in_bufferBytes));
        // If the converter stops early, nothing is reported and ICU starts again from the first
        // unit, writing over the same buffer.
        if (SICONV_DONE == convert(&input, &output, SICONV_FINAL))
        {
            out_truncated = false;
            return static_cast<int32_t>(output.put);
        }
    }

    const int32_t unitCount = tavro_number_cast_throw<int32_t>(in_unitCount, __func__, __FILE__, __LINE__);
    AutoPoolConverter converter(pool);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(converter.Get(), reinterpret_cast<char*>(in_buffer), in_bufferBytes,
                                           static_cast<const UChar*>(in_utf16), unitCount, &status);
    switch (status)
    {
    case U_ZERO_ERROR:
        out_truncated = false;
        break;
    // The text filled the buffer exactly and only ICU's closing NUL had no room, as with 10 bytes
    // of output in a 10-byte buffer. Nothing of the text is lost, so this is not truncation.
    case U_STRING_NOT_TERMINATED_WARNING:
        out_truncated = false;
        converter.MarkDirty();
        break;
    case U_BUFFER_OVERFLOW_ERROR:
        out_truncated = true;
        converter.MarkDirty();
        break;
    default:
        converter.MarkDirty();
        ConverterErrors::ThrowConversionError(status);
    }
    return length;
}

// ---------------------------------------------------------------------------
// ASCII

bool WideStringConverter::ConvertFromASCIIString(const char* in_ascii, int32_t in_asciiLength, void* in_buffer,
                                                 int32_t in_bufferBytes, EncodingType in_encoding,
                                                 bool in_addTerminator)
{
    // A negative length counts as success and leaves the buffer untouched, without a terminator.
    if (in_asciiLength < 0)
    {
        return true;
    }
    const uint8_t unitSize = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    TAVRO_ASSERT(unitSize);
    // Two characters with a terminator in 2-byte units need (2 + 1) * 2 = 6 bytes; 64-bit
    // arithmetic keeps long texts from overflowing.
    const int64_t needed = (static_cast<int64_t>(in_asciiLength) + (in_addTerminator ? 1 : 0)) * unitSize;
    uint8_t* out = static_cast<uint8_t*>(in_buffer);
    if (in_bufferBytes < needed)
    {
        // A buffer that is too small is zeroed instead of receiving part of the text, so it reads
        // as an empty string.
        if (in_bufferBytes > 0)
        {
            std::memset(out, 0, static_cast<size_t>(in_bufferBytes));
        }
        return false;
    }
    // The zeros supply the upper bytes of each unit and the terminator, so the loop has to set
    // only one byte per character.
    std::memset(out, 0, static_cast<size_t>(needed));
    // The character's byte comes last in a big-endian unit and first otherwise: 'A' in UTF-32BE is
    // 00 00 00 41, with lowByte 3.
    const size_t lowByte = IsBigEndianUnit(in_encoding) ? unitSize - 1u : 0u;
    for (int32_t i = 0; i < in_asciiLength; ++i)
    {
        out[static_cast<size_t>(i) * unitSize + lowByte] = static_cast<uint8_t>(in_ascii[i]);
    }
    return true;
}

// A false result has two meanings: the buffer is too small and was not written, or some unit had a
// nonzero upper byte and the narrowed text is in the buffer all the same.
bool WideStringConverter::ConvertToASCIIString(const void* in_text, int32_t in_byteLength, EncodingType in_encoding,
                                               char* in_buffer, int32_t in_bufferLength)
{
    if (in_byteLength < 0)
    {
        return true;
    }
    const uint8_t unitSize = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    TAVRO_ASSERT(unitSize);
    // Bytes that do not make up a whole unit are dropped: 7 bytes in 2-byte units count as 3.
    const int32_t count = in_byteLength / unitSize;
    // Equality fails too, since the NUL needs a place of its own: 4 units need a buffer of 5.
    if (count >= in_bufferLength)
    {
        return false;
    }
    const size_t lowByte = IsBigEndianUnit(in_encoding) ? unitSize - 1u : 0u;
    const uint8_t* units = static_cast<const uint8_t*>(in_text);
    bool allNarrow = true;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t* unit = units + static_cast<size_t>(i) * unitSize;
        for (size_t b = 0; b < unitSize; ++b)
        {
            // Only the upper bytes decide, so U+00E9 counts as narrow and comes out as the byte
            // 0xE9.
            if (b != lowByte && unit[b])
            {
                allNarrow = false;
            }
        }
        in_buffer[i] = static_cast<char>(unit[lowByte]);
    }
    in_buffer[count] = '\0';
    return allNarrow;
}

} // namespace Support
} // namespace Tavro
