// tavro_wstring: construction, conversion in and out, buffers and the
// process-wide encodings.
#include "Support/tavro_wstring.h"
#include "Support/TavroSettingReader.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ICU/ICUUtils.h"
#include "Support/ICU/IWStringConverter.h"
#include "Support/Platform.h"
#include "Support/Tavro.h"
#include "ICU/ConverterErrors.h"
#include "ICU/UnicodeForms.h"
#include "SharedUnicodeStringInline.h"
#include "Tools/trace.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <cstring>
#include <cwchar>
#include <limits>
#include <new>
#include <vector>

namespace Tavro {
namespace Support {

std::atomic<EncodingType> tavro_wstring::s_appCharEncoding{ENC_UTF_8};
std::atomic<EncodingType> tavro_wstring::s_driverManagerEncoding{ENC_UTF_8};
std::atomic<EncodingType> tavro_wstring::s_databaseWCharEncoding{ENC_UTF_8};
std::atomic<EncodingType> tavro_wstring::s_databaseCharEncoding{ENC_UTF_8};

const tavro_wstring EMPTY_WSTR(' ', 0);

// The text of a string, for the conversions below.
struct TavroWStringAccess
{
    static SharedUnicodeString& Text(tavro_wstring& io_string) { return io_string.m_string; }
};

namespace {

using StringPtr = SharedUnicodeString;

static_assert(sizeof(wchar_t) == 4, "wchar_t text is UTF-32 on this platform");
static_assert(!U_IS_BIG_ENDIAN, "wchar_t text is taken as UTF-32LE");

struct ConverterCloser
{
    void operator()(UConverter* in_converter) const { ucnv_close(in_converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Conversion errors, as the platform's wide-string converter reports them.
// A text longer than a string can hold (2^31 - 1 bytes). Lengths and repeat
// counts can come from queries and data, so this is an error, not a crash.
[[noreturn]] void ThrowTooLong()
{
    TAVROTHROW(ErrorException(DIAG_MEM_MGMT_ERR, SUPPORT_ERROR, L"OutOfMemoryError"));
}

ConverterPtr OpenConverter(EncodingType in_encoding)
{
    return ConverterPtr(ConverterErrors::OpenConverter(in_encoding));
}

// A heap string taking over in_value's text; null when ICU cannot allocate
// (ICU's own operator new returns null rather than throwing).
StringPtr Adopt(icu::UnicodeString&& in_value)
{
    if (in_value.isBogus())
    {
        return StringPtr();
    }
    return StringPtr::Make(std::move(in_value));
}

// The single seam between bytes and UTF-16. Once the platform object exists,
// every conversion goes through its wide-string converter (pooled ICU
// converters and the fast byte converters). Before that (static
// initialisation, early start-up) and after it is gone, text is converted
// with ICU directly. UTF-8 and native UTF-32 skip the ICU converter there:
// ICU's string factories give the same text, substituting U+FFFD for
// malformed input as the converter does.
StringPtr DecodeDirectly(const char* in_bytes, int32_t in_byteLength, EncodingType in_encoding)
{
    if (0 == in_byteLength)
    {
        return StringPtr::Empty();
    }
    if (ENC_UTF_8 == in_encoding)
    {
        return Adopt(icu::UnicodeString::fromUTF8(icu::StringPiece(in_bytes, in_byteLength)));
    }
    if (ENC_UTF_32LE == in_encoding && 0 == in_byteLength % 4 &&
        0 == reinterpret_cast<uintptr_t>(in_bytes) % alignof(UChar32))
    {
        return Adopt(icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(in_bytes), in_byteLength / 4));
    }
    ConverterPtr converter = OpenConverter(in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text(in_bytes, in_byteLength, converter.get(), status);
    if (U_FAILURE(status))
    {
        ConverterErrors::ThrowConversionError(status);
    }
    return Adopt(std::move(text));
}

StringPtr DecodeThroughPlatform(IWStringConverter& in_converter, const char* in_bytes, int32_t in_byteLength,
                                EncodingType in_encoding)
{
    tavro_wstring decoded;
    in_converter.ConvertToWString(reinterpret_cast<const uint8_t*>(in_bytes), in_byteLength, in_encoding, decoded);
    // The local string's text moves over, shared or not.
    StringPtr text;
    text.swap(TavroWStringAccess::Text(decoded));
    return text;
}

bool IsAscii(const char* in_bytes, int32_t in_byteLength)
{
    for (int32_t i = 0; i < in_byteLength; ++i)
    {
        if (0 != (static_cast<unsigned char>(in_bytes[i]) & 0x80))
        {
            return false;
        }
    }
    return true;
}

// ASCII bytes are their own code units in UTF-8: widened one by one.
StringPtr WidenAscii(const char* in_bytes, int32_t in_byteLength)
{
    icu::UnicodeString text;
    UChar* units = text.getBuffer(in_byteLength);
    if (nullptr == units)
    {
        throw std::bad_alloc();
    }
    for (int32_t i = 0; i < in_byteLength; ++i)
    {
        units[i] = static_cast<UChar>(in_bytes[i]);
    }
    text.releaseBuffer(in_byteLength);
    StringPtr made = Adopt(std::move(text));
    if (!made)
    {
        throw std::bad_alloc();
    }
    return made;
}

StringPtr Decode(const char* in_bytes, int32_t in_byteLength, EncodingType in_encoding)
{
    // No bytes decode to the empty text in every encoding: the many empty
    // initial values (L"") skip the converter and its intermediate string.
    if (in_bytes && (0 == in_byteLength))
    {
        return StringPtr::Empty();
    }
    // Most text the driver builds from bytes is ASCII in UTF-8 (keys,
    // names, literals): hundreds of strings a connect.
    if (in_bytes && (ENC_UTF_8 == in_encoding) && IsAscii(in_bytes, in_byteLength))
    {
        return WidenAscii(in_bytes, in_byteLength);
    }
    if (const Platform* platform = Platform::s_platform)
    {
        return DecodeThroughPlatform(*platform->GetWStringConverter(), in_bytes, in_byteLength, in_encoding);
    }
    return DecodeDirectly(in_bytes, in_byteLength, in_encoding);
}

std::string EncodeDirectly(const icu::UnicodeString& in_text, EncodingType in_encoding)
{
    std::string result;
    if (ENC_UTF_8 == in_encoding)
    {
        in_text.toUTF8String(result);
        return result;
    }
    ConverterPtr converter = OpenConverter(in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t byteLength = in_text.extract(nullptr, 0, converter.get(), status);
    if (U_FAILURE(status) && U_BUFFER_OVERFLOW_ERROR != status)
    {
        ConverterErrors::ThrowConversionError(status);
    }
    TAVRO_ASSERT(byteLength);
    result.resize(static_cast<size_t>(byteLength));
    status = U_ZERO_ERROR;
    ucnv_reset(converter.get());
    in_text.extract(&result[0], byteLength, converter.get(), status);
    if (U_FAILURE(status))
    {
        ConverterErrors::ThrowConversionError(status);
    }
    return result;
}

std::string EncodeThroughPlatform(IWStringConverter& in_converter, const icu::UnicodeString& in_text,
                                  EncodingType in_encoding)
{
    const UChar* units = in_text.getBuffer();
    const uint32_t unitCount = static_cast<uint32_t>(in_text.length());
    // For the encodings with fast converters the bound is arithmetic and the
    // text is converted once; for the others it is the exact length.
    const int32_t bound = in_converter.GetUpperBoundLengthAsEncoding(units, unitCount, in_encoding);
    if (0 == bound)
    {
        return std::string();
    }
    std::string result(static_cast<size_t>(bound), '\0');
    bool truncated = false;
    const int32_t written = in_converter.ConvertFromWString(units, unitCount, reinterpret_cast<uint8_t*>(&result[0]),
                                                            bound, in_encoding, truncated);
    TAVRO_ASSERT(!truncated && written <= bound);
    result.resize(static_cast<size_t>(written));
    return result;
}

// The UTF-8 of an all-ASCII text is its code units; false, with the
// output unspecified, at the first unit that is not ASCII.
bool NarrowAscii(const icu::UnicodeString& in_text, std::string& out_bytes)
{
    const UChar* units = in_text.getBuffer();
    const size_t count = static_cast<size_t>(in_text.length());
    out_bytes.resize(count);
    return UnicodeForms::NarrowAsciiPrefix(reinterpret_cast<const char16_t*>(units), count, &out_bytes[0]) == count;
}

std::string Encode(const icu::UnicodeString& in_text, EncodingType in_encoding)
{
    if (in_text.isEmpty())
    {
        return std::string();
    }
    // As in Decode: names, keys and statements the driver hands on as UTF-8
    // are mostly ASCII, a copy of the units.
    if (ENC_UTF_8 == in_encoding)
    {
        std::string ascii;
        if (NarrowAscii(in_text, ascii))
        {
            return ascii;
        }
    }
    if (const Platform* platform = Platform::s_platform)
    {
        return EncodeThroughPlatform(*platform->GetWStringConverter(), in_text, in_encoding);
    }
    return EncodeDirectly(in_text, in_encoding);
}

int32_t NarrowLength(size_t in_length)
{
    if (in_length > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        ThrowTooLong();
    }
    return static_cast<int32_t>(in_length);
}

int32_t NarrowLengthTerminated(const char* in_text)
{
    return NarrowLength(std::strlen(in_text));
}

// Wide sources: count characters of four bytes each.
int32_t WideByteLength(size_t in_count)
{
    if (in_count > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 4))
    {
        ThrowTooLong();
    }
    return static_cast<int32_t>(in_count * 4);
}

} // namespace

// Construction ---------------------------------------------------------------

tavro_wstring::tavro_wstring() = default;

tavro_wstring::tavro_wstring(const tavro_wstring& in_other) : m_string(in_other.m_string) {}

tavro_wstring::tavro_wstring(tavro_wstring&& in_other) noexcept
{
    Swap(in_other);
}

tavro_wstring::tavro_wstring(const char* in_text)
{
    if (in_text)
    {
        m_string = Decode(in_text, NarrowLengthTerminated(in_text), s_appCharEncoding);
    }
}

tavro_wstring::tavro_wstring(const char* in_text, int32_t in_length)
{
    if (in_text)
    {
        const int32_t length = (in_length < 0) ? NarrowLengthTerminated(in_text) : in_length;
        m_string = Decode(in_text, length, s_appCharEncoding);
    }
}

tavro_wstring::tavro_wstring(const std::string& in_text)
    : m_string(Decode(in_text.data(), NarrowLength(in_text.size()), s_appCharEncoding))
{
}

tavro_wstring::tavro_wstring(const unsigned char* in_text, int32_t in_length, EncodingType in_encoding)
    : tavro_wstring(reinterpret_cast<const char*>(in_text), in_length, in_encoding)
{
}

tavro_wstring::tavro_wstring(const char* in_text, int32_t in_length, EncodingType in_encoding)
{
    if (in_text)
    {
        const int32_t length =
            (in_length < 0)
                ? NarrowLength(static_cast<size_t>(EncodingInfo::GetNullTerminatedStringLength(in_text, in_encoding)))
                : in_length;
        m_string = Decode(in_text, length, in_encoding);
    }
}

tavro_wstring::tavro_wstring(const wchar_t* in_text)
{
    if (in_text)
    {
        m_string = Decode(reinterpret_cast<const char*>(in_text), WideByteLength(std::wcslen(in_text)), ENC_UTF_32LE);
    }
}

tavro_wstring::tavro_wstring(const wchar_t* in_text, int32_t in_count)
{
    if (in_text)
    {
        const size_t count = (in_count < 0) ? std::wcslen(in_text) : static_cast<size_t>(in_count);
        m_string = Decode(reinterpret_cast<const char*>(in_text), WideByteLength(count), ENC_UTF_32LE);
    }
}

tavro_wstring::tavro_wstring(const std::wstring& in_text)
    : m_string(Decode(reinterpret_cast<const char*>(in_text.data()), WideByteLength(in_text.size()), ENC_UTF_32LE))
{
}

tavro_wstring::tavro_wstring(char in_char, int32_t in_count)
{
    // Bytes of 0x80 and above are taken as the Latin-1 character of that value.
    const UChar unit = static_cast<UChar>(static_cast<unsigned char>(in_char));
    m_string = Adopt(icu::UnicodeString(std::max(in_count, 0), unit, std::max(in_count, 0)));
}

tavro_wstring::~tavro_wstring() = default;

// Assignment -----------------------------------------------------------------

tavro_wstring& tavro_wstring::operator=(const tavro_wstring& in_other)
{
    if (this == &in_other)
    {
        return *this;
    }
    // A share of the same text: names read into one string in a loop cost
    // no allocation and no copy of their units.
    m_string = in_other.m_string;
    return *this;
}

tavro_wstring& tavro_wstring::operator=(tavro_wstring&& in_other) noexcept
{
    if (this != &in_other)
    {
        tavro_wstring taken;
        taken.Swap(in_other);
        Swap(taken);
    }
    return *this;
}

tavro_wstring& tavro_wstring::operator=(const char* in_text)
{
    tavro_wstring value(in_text);
    Swap(value);
    return *this;
}

tavro_wstring& tavro_wstring::operator=(const wchar_t* in_text)
{
    tavro_wstring value(in_text);
    Swap(value);
    return *this;
}

tavro_wstring& tavro_wstring::operator=(const std::string& in_text)
{
    tavro_wstring value(in_text);
    Swap(value);
    return *this;
}

// Concatenation --------------------------------------------------------------

tavro_wstring tavro_wstring::operator+(const tavro_wstring& in_other) const
{
    tavro_wstring result(*this);
    result += in_other;
    return result;
}

tavro_wstring& tavro_wstring::operator+=(const tavro_wstring& in_other)
{
    if (!in_other.m_string)
    {
        return *this;
    }
    if (!m_string || m_string.get()->isEmpty())
    {
        // Null or empty takes a share of the right side's text.
        return *this = in_other;
    }
    m_string->append(*in_other.m_string);
    return *this;
}

tavro_wstring operator+(const std::string& in_left, const tavro_wstring& in_right)
{
    return tavro_wstring(in_left) + in_right;
}

tavro_wstring operator+(const char* in_left, const tavro_wstring& in_right)
{
    return tavro_wstring(in_left) + in_right;
}

tavro_wstring operator+(const wchar_t* in_left, const tavro_wstring& in_right)
{
    return tavro_wstring(in_left) + in_right;
}

// Length and buffers ---------------------------------------------------------

int32_t tavro_wstring::GetLength() const
{
    return m_string ? m_string->length() : 0;
}

const UChar* tavro_wstring::GetConstBuffer() const
{
    return m_string ? m_string->getBuffer() : nullptr;
}

UChar* tavro_wstring::GetWritableBuffer(int32_t in_byteCount)
{
    const int32_t byteCount = std::max(in_byteCount, 0);
    if (!m_string)
    {
        // ICU answers a failed allocation with a null object or a bogus
        // string; either way the string stays null and there is no buffer.
        m_string = Adopt(icu::UnicodeString((byteCount / 2) + (byteCount % 2), 0, 0));
        if (!m_string)
        {
            return nullptr;
        }
    }
    return m_string->getBuffer(byteCount / 2 + byteCount % 2);
}

void tavro_wstring::ReleaseWritableBuffer(int32_t in_byteCount)
{
    if (!m_string)
    {
        return;
    }
    // -3 is ODBC's SQL_NTS: the text ends at its first NUL unit. Any other
    // negative count means no text; ICU would leave the buffer open and the
    // string unusable.
    if (-3 == in_byteCount)
    {
        m_string->releaseBuffer(-1);
        return;
    }
    m_string->releaseBuffer(std::max(in_byteCount, 0) / 2);
}

UChar32 tavro_wstring::CharAt(int32_t in_index) const
{
    return Char32At(in_index);
}

UChar32 tavro_wstring::Char32At(int32_t in_index) const
{
    TAVRO_ASSERT(m_string);
    TAVRO_ASSERT((in_index >= 0) && (in_index < m_string->length()));
    return m_string->char32At(in_index);
}

const icu::UnicodeString* tavro_wstring::GetImpl() const
{
    return m_string.get();
}

void tavro_wstring::Swap(tavro_wstring& io_other) noexcept
{
    m_string.swap(io_other.m_string);
}

void tavro_wstring::SetImpl(icu::UnicodeString* in_impl)
{
    m_string.reset(in_impl);
}

void tavro_wstring::SetImpl(icu::UnicodeString&& in_text)
{
    m_string = Adopt(std::move(in_text));
}

void tavro_wstring::Clear()
{
    m_string.reset();
}

// Conversion out -------------------------------------------------------------

std::string tavro_wstring::GetAsAnsiString(EncodingType in_encoding) const
{
    TAVRO_ASSERT(EncodingInfo::GetNumBytesInCodeUnit(in_encoding) == 1);
    return GetAsEncodedBytes(in_encoding);
}

std::string tavro_wstring::GetAsEncodedBytes(EncodingType in_encoding) const
{
    if (!m_string)
    {
        return std::string();
    }
    return Encode(*m_string, in_encoding);
}

std::string tavro_wstring::GetAsPlatformString() const
{
    return GetAsAnsiString(s_appCharEncoding);
}

std::wstring tavro_wstring::GetAsPlatformWString() const
{
    std::wstring result;
    if (!m_string || m_string.get()->isEmpty())
    {
        return result;
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t count = m_string->toUTF32(nullptr, 0, status);
    result.resize(static_cast<size_t>(count));
    status = U_ZERO_ERROR;
    m_string->toUTF32(reinterpret_cast<UChar32*>(&result[0]), count, status);
    TAVRO_ASSERT(U_SUCCESS(status) || U_STRING_NOT_TERMINATED_WARNING == status);
    return result;
}

const char* tavro_wstring::GetEncodingName(EncodingType in_encoding)
{
    return ICUUtils::GetEncoding(in_encoding);
}

// Process-wide encodings -----------------------------------------------------

void tavro_wstring::InitializeAppCharEncoding()
{
    Platform::LogToStdErr("tavro_wstring::InitializeAnsiEncoding()");
    // A configured application encoding takes precedence; without one the
    // platform's ANSI encoding applies.
    const EncodingType configured = TavroSettingReader::GetAppCharEncoding();
    s_appCharEncoding = (ENC_INVALID != configured) ? configured : ICUUtils::GetDefaultAnsiEncoding();
}

void tavro_wstring::SetDriverManagerEncoding(EncodingType in_encoding)
{
    Platform::LogToStdErr("tavro_wstring::SetDriverManagerEncoding()");
    s_driverManagerEncoding = in_encoding;
}

void tavro_wstring::SetDatabaseWCharEncoding(EncodingType in_encoding)
{
    s_databaseWCharEncoding = in_encoding;
}

void tavro_wstring::SetDatabaseCharEncoding(EncodingType in_encoding)
{
    s_databaseCharEncoding = in_encoding;
}

// Size arithmetic for Join and Repeat -----------------------------------------

size_t tavro_wstring::AddSizes(size_t in_left, size_t in_right)
{
    if (std::numeric_limits<size_t>::max() - in_left < in_right)
    {
        ThrowTooLong();
    }
    return in_left + in_right;
}

size_t tavro_wstring::MultiplySizes(size_t in_left, size_t in_right)
{
    if (0 != in_left && std::numeric_limits<size_t>::max() / in_left < in_right)
    {
        ThrowTooLong();
    }
    return in_left * in_right;
}

int32_t tavro_wstring::CheckedByteCount(size_t in_units)
{
    if (in_units > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2))
    {
        ThrowTooLong();
    }
    return static_cast<int32_t>(in_units * 2);
}

} // namespace Support
} // namespace Tavro
