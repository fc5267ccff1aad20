// The text type of the whole driver: UTF-16 code units held in an ICU string,
// with a null state distinct from the empty string.
#pragma once

#include "Support/EncodingInfo.h"
#include "Support/SharedUnicodeString.h"

#include <unicode/uversion.h>
#include <unicode/umachine.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

U_NAMESPACE_BEGIN
class UnicodeString;
U_NAMESPACE_END

namespace Tavro
{
namespace Support
{

class SqlData;

/// ICU pattern flags accepted by RegexMatch and RegexReplace.
constexpr unsigned int TAVRO_REGEX_CASE_INSENSITIVE = 2;
constexpr unsigned int TAVRO_REGEX_COMMENTS = 4;
constexpr unsigned int TAVRO_REGEX_MULTILINE = 8;
constexpr unsigned int TAVRO_REGEX_DOTALL = 32;
constexpr unsigned int TAVRO_REGEX_VALID_FLAGS =
    TAVRO_REGEX_CASE_INSENSITIVE | TAVRO_REGEX_COMMENTS | TAVRO_REGEX_MULTILINE | TAVRO_REGEX_DOTALL;
/// Set in RegexReplace's flags: replace only the first match.
constexpr unsigned int TAVRO_REGEX_REPLACE_FIRST_ONLY = 0x80000000u;

/// A Unicode string. Lengths, positions and counts are UTF-16 code units;
/// -1 means "no position". The null string (no text at all) has length 0 and
/// converts to empty text, but compares unequal to the empty string and sorts
/// before every non-null string.
///
/// A value type without locking: concurrent reads are fine, a write must not
/// overlap any other use of the same object.
class tavro_wstring
{
public:
    /// How case-insensitive comparisons treat the Turkish dotted and dotless i.
    enum CaseInsensitiveBehaviour
    {
        /// ICU full case folding, the same under every locale: 'I' and 'i'
        /// are equal under a Turkish or Azeri one too.
        CI_BEHAVIOUR_DEFAULT = 0,
        /// Default folding, then "i" + U+0307 folds to "i": 'I', 'i' and U+0130
        /// compare equal under any locale.
        CI_BEHAVIOUR_TURKISH_I = 1
    };

    /// Locale for case mapping.
    enum Locale
    {
        LOCALE_DEFAULT = 0, ///< ICU's default locale.
        LOCALE_US = 1       ///< US English.
    };

    /// Strict weak ordering for maps keyed case-insensitively.
    class CaseInsensitiveComparator
    {
    public:
        explicit CaseInsensitiveComparator(CaseInsensitiveBehaviour in_behaviour = CI_BEHAVIOUR_DEFAULT)
            : m_behaviour(in_behaviour)
        {
        }

        bool operator()(const tavro_wstring& in_left, const tavro_wstring& in_right) const
        {
            return in_left.Compare(in_right, m_behaviour) < 0;
        }

        CaseInsensitiveBehaviour GetBehaviour() const { return m_behaviour; }

    private:
        CaseInsensitiveBehaviour m_behaviour;
    };

    // Construction. Narrow text without an encoding is in s_appCharEncoding;
    // wchar_t text is UTF-32LE. A null pointer gives the null string.
    tavro_wstring();
    tavro_wstring(const tavro_wstring& in_other);
    tavro_wstring(tavro_wstring&& in_other) noexcept;
    tavro_wstring(const char* in_text);
    /// in_length bytes; a negative length (ODBC's SQL_NTS) runs to the NUL.
    tavro_wstring(const char* in_text, int32_t in_length);
    tavro_wstring(const std::string& in_text);
    /// in_length bytes in in_encoding; a negative length runs to the terminator.
    tavro_wstring(const unsigned char* in_text, int32_t in_length, EncodingType in_encoding);
    tavro_wstring(const char* in_text, int32_t in_length, EncodingType in_encoding);
    tavro_wstring(const wchar_t* in_text);
    /// in_count characters; a negative count runs to the NUL.
    tavro_wstring(const wchar_t* in_text, int32_t in_count);
    tavro_wstring(const std::wstring& in_text);
    /// in_count copies of one ASCII character (a byte of 0x80 or above is
    /// taken as the Latin-1 character of that value).
    tavro_wstring(char in_char, int32_t in_count);
    /// A character SQL value decoded in the encoding its metadata names; an
    /// SQL NULL gives the null string.
    explicit tavro_wstring(SqlData& in_data);

    ~tavro_wstring();

    tavro_wstring& operator=(const tavro_wstring& in_other);
    tavro_wstring& operator=(tavro_wstring&& in_other) noexcept;
    tavro_wstring& operator=(const char* in_text);
    tavro_wstring& operator=(const wchar_t* in_text);
    tavro_wstring& operator=(const std::string& in_text);

    // Concatenation: null + null is null; null + x is a copy of x.
    tavro_wstring operator+(const tavro_wstring& in_other) const;
    /// Appending null changes nothing; appending to null copies the right side.
    tavro_wstring& operator+=(const tavro_wstring& in_other);

    // Length and buffers.
    int32_t GetLength() const;
    int32_t GetLengthInBytes() const { return 2 * GetLength(); }
    /// True for the null and for the empty string.
    bool IsEmpty() const { return 0 == GetLength(); }
    bool IsNull() const { return !m_string; }

    /// The code units (no terminating NUL promised), or null for the null string.
    const UChar* GetConstBuffer() const;

    /// Room for at least in_byteCount / 2 code units; a null string first
    /// becomes empty. The caller writes code units and then calls
    /// ReleaseWritableBuffer; nothing else may touch the string in between.
    /// Null when ICU cannot allocate.
    UChar* GetWritableBuffer(int32_t in_byteCount);

    /// Sets the length: -3 (SQL_NTS) up to the first NUL unit, another
    /// negative count none, otherwise in_byteCount / 2 units. Does nothing to
    /// a null string.
    void ReleaseWritableBuffer(int32_t in_byteCount);

    /// The code point at the index (a surrogate pair yields the supplementary
    /// code point). The string must be non-null and the index in range.
    UChar32 CharAt(int32_t in_index) const;
    UChar32 Char32At(int32_t in_index) const;

    void Swap(tavro_wstring& io_other) noexcept;
    /// Takes ownership of in_impl (null makes the string null).
    void SetImpl(icu::UnicodeString* in_impl);
    /// Takes over the text (a bogus string makes the string null).
    void SetImpl(icu::UnicodeString&& in_text);
    /// The ICU string, or null for the null string.
    const icu::UnicodeString* GetImpl() const;
    /// Makes the string null.
    void Clear();

    // Conversion out. Null and empty give empty results.
    /// Narrow bytes in an encoding whose code unit is one byte.
    std::string GetAsAnsiString(EncodingType in_encoding) const;
    std::string GetAsUTF8() const { return GetAsAnsiString(ENC_UTF_8); }
    /// The bytes of the text in any encoding, wide ones included.
    std::string GetAsEncodedBytes(EncodingType in_encoding) const;
    /// Narrow text in the application encoding.
    std::string GetAsPlatformString() const;
    std::wstring GetAsPlatformWString() const;
    static const char* GetEncodingName(EncodingType in_encoding);

    // Comparison. Three-way results are exactly -1, 0 or 1; null sorts first.
    friend bool operator==(const tavro_wstring& in_left, const tavro_wstring& in_right)
    {
        return in_left.IsEqual(in_right, true);
    }
    friend bool operator!=(const tavro_wstring& in_left, const tavro_wstring& in_right)
    {
        return !in_left.IsEqual(in_right, true);
    }
    friend bool operator<(const tavro_wstring& in_left, const tavro_wstring& in_right)
    {
        return in_left.Compare(in_right, true) < 0;
    }

    int32_t Compare(const tavro_wstring& in_other, bool in_isCaseSensitive = true) const;
    int32_t Compare(const tavro_wstring& in_other, CaseInsensitiveBehaviour in_behaviour) const;
    /// Code units [in_start, in_start + in_length) of this string (clamped)
    /// against the whole of in_other.
    int32_t Compare(const tavro_wstring& in_other, int32_t in_start, int32_t in_length) const;
    bool IsEqual(const tavro_wstring& in_other, bool in_isCaseSensitive = true) const;
    bool IsEqual(const tavro_wstring& in_other, CaseInsensitiveBehaviour in_behaviour) const;
    /// False for a null string or prefix; true for an empty prefix.
    bool StartsWith(const tavro_wstring& in_prefix) const;

    // Search. Starts are clamped to [0, length].
    int32_t Find(const tavro_wstring& in_text, int32_t in_start = 0) const;
    /// Last occurrence lying wholly inside [in_start, length).
    int32_t FindLast(const tavro_wstring& in_text, int32_t in_start = 0) const;
    int32_t FindFirstNotOf(const tavro_wstring& in_set, int32_t in_start = 0) const;
    /// Cuts the string before the first U+0000 at or after in_start.
    void ShrinkToNullChar(int32_t in_start = 0);

    // Editing in place; each does nothing to a null string.
    /// Removes leading and trailing white space as ICU classes it.
    tavro_wstring& Trim();
    /// Removes leading spaces and tabs only.
    tavro_wstring& LTrim();
    /// Removes trailing spaces and tabs only.
    tavro_wstring& RTrim();
    /// Replaces every non-overlapping occurrence, left to right.
    tavro_wstring& Replace(const tavro_wstring& in_from, const tavro_wstring& in_to);
    tavro_wstring& ToUpper(Locale in_locale = LOCALE_DEFAULT);
    tavro_wstring& ToLower(Locale in_locale = LOCALE_DEFAULT);
    /// ICU replacement syntax ($n for groups). Flags beyond
    /// TAVRO_REGEX_VALID_FLAGS are ignored except TAVRO_REGEX_REPLACE_FIRST_ONLY.
    /// An invalid pattern raises "ICURegexError" and leaves the string unchanged.
    tavro_wstring& RegexReplace(
        const tavro_wstring& in_pattern,
        const tavro_wstring& in_replacement,
        unsigned int in_flags = 0);

    // New strings.
    tavro_wstring Substr(int32_t in_start, int32_t in_length) const;
    tavro_wstring Substr(int32_t in_start) const;
    /// in_count copies; raises when the result would not fit a string, and
    /// gives the null string when ICU cannot allocate it.
    tavro_wstring Repeat(unsigned long in_count) const;

    /// The next token from io_position up to the delimiter (compared as a
    /// whole). A delimiter preceded by a backslash does not end the token: the
    /// backslash is dropped and the delimiter kept in the token. After the last
    /// token io_position is -1 and the result is null.
    tavro_wstring Tokenize(int32_t& io_position, const tavro_wstring& in_delimiter) const;

    /// Searches from io_start; on a match sets io_start and out_length and
    /// returns true. Raises "ICURegexError" on a bad pattern or start.
    bool RegexMatch(
        const tavro_wstring& in_pattern,
        int32_t& io_start,
        int32_t& out_length,
        unsigned int in_flags = 0) const;

    /// Sum of the lengths of the range (code units); stores the element count.
    /// Raises when the sum overflows.
    template <typename Iter>
    static size_t GetCombinedSize(Iter in_first, Iter in_last, size_t& out_count)
    {
        size_t total = 0;
        size_t count = 0;
        for (; in_first != in_last; ++in_first, ++count)
        {
            total = AddSizes(total, static_cast<size_t>(in_first->GetLength()));
        }
        out_count = count;
        return total;
    }

    /// The elements with the separator between neighbours. An empty range gives
    /// the null string; a null element adds no text. Raises when the result
    /// would not fit a string; the null string when ICU cannot allocate it.
    template <typename Iter>
    static tavro_wstring Join(Iter in_first, Iter in_last, const tavro_wstring& in_separator)
    {
        if (in_first == in_last)
        {
            return tavro_wstring();
        }
        size_t count = 0;
        const size_t textSize = GetCombinedSize(in_first, in_last, count);
        const size_t separatorsSize =
            MultiplySizes(count - 1, static_cast<size_t>(in_separator.GetLength()));
        const int32_t byteCount = CheckedByteCount(AddSizes(textSize, separatorsSize));

        tavro_wstring result;
        UChar* out = result.GetWritableBuffer(byteCount);
        if (!out)
        {
            // ICU could not allocate the result.
            return tavro_wstring();
        }
        const UChar* separator = in_separator.GetConstBuffer();
        const int32_t separatorLength = in_separator.GetLength();
        for (bool first = true; in_first != in_last; ++in_first, first = false)
        {
            if (!first && separatorLength)
            {
                out = std::copy(separator, separator + separatorLength, out);
            }
            if (const int32_t length = in_first->GetLength())
            {
                const UChar* text = in_first->GetConstBuffer();
                out = std::copy(text, text + length, out);
            }
        }
        result.ReleaseWritableBuffer(byteCount);
        return result;
    }

    // Process-wide encodings: UTF-8 until start-up sets them. Atomic because
    // every thread reads them while start-up (or a late driver default) writes.
    /// Encoding of the application's narrow text, and of narrow text given
    /// without an encoding.
    static std::atomic<EncodingType> s_appCharEncoding;
    /// Encoding of the driver manager's wide text (its SQLWCHAR).
    static std::atomic<EncodingType> s_driverManagerEncoding;
    /// Encoding of the data source's wide character data.
    static std::atomic<EncodingType> s_databaseWCharEncoding;
    /// Encoding of the data source's narrow character data.
    static std::atomic<EncodingType> s_databaseCharEncoding;

    /// From the configured application encoding, else the platform's ANSI encoding.
    static void InitializeAppCharEncoding();
    static void SetDriverManagerEncoding(EncodingType in_encoding);
    static void SetDatabaseWCharEncoding(EncodingType in_encoding);
    static void SetDatabaseCharEncoding(EncodingType in_encoding);

private:
    friend struct TavroWStringAccess;

    int32_t DoCaseInsensitiveCompare(const tavro_wstring& in_other, CaseInsensitiveBehaviour in_behaviour) const;

    // Size arithmetic for Join and Repeat; each raises on overflow (a count
    // can come from a query, so this is not a programming error).
    static size_t AddSizes(size_t in_left, size_t in_right);
    static size_t MultiplySizes(size_t in_left, size_t in_right);
    /// Byte size of in_units code units, checked against the string limit.
    static int32_t CheckedByteCount(size_t in_units);

    // Shared by copies until one of them writes.
    SharedUnicodeString m_string;
};

/// The shared empty (not null) string.
extern const tavro_wstring EMPTY_WSTR;

/// A string built from narrow or wide text on the left, then concatenated.
tavro_wstring operator+(const std::string& in_left, const tavro_wstring& in_right);
tavro_wstring operator+(const char* in_left, const tavro_wstring& in_right);
tavro_wstring operator+(const wchar_t* in_left, const tavro_wstring& in_right);

inline void swap(tavro_wstring& io_left, tavro_wstring& io_right) noexcept
{
    io_left.Swap(io_right);
}

} // namespace Support
} // namespace Tavro
