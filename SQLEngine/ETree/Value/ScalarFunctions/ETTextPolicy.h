// The two forms of text the string functions read, as policies that one
// algorithm per function is written over. Narrow text is a view of the
// argument holder's bytes in the argument's own encoding, nothing decoded or
// copied: positions and lengths are characters, which are bytes except in
// UTF-8 text holding non-ASCII bytes, where a character is a lead byte and
// its continuation bytes. Wide text is the argument decoded into UTF-16:
// positions and lengths are characters too, a surrogate pair being one.
// Both also answer in storage units (bytes, code units), which the trims and
// REPLACE work in: blanks and control whitespace are single units, and a
// search of units for units finds only whole characters. Where the two forms
// answer differently on purpose (the blanks LENGTH and the trims skip,
// LOCATE of an empty search text), the policy holds the difference.
#pragma once

#include "ETNumericFnSupport.h"

#include "SQLEngine/ETDataRequest.h"
#include "Support/EncodingInfo.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace Tavro {
namespace SQLEngine {
namespace ScalarFnImpl {

// The value limited to in_low..in_high; 64 bits, so that start - 1 and
// p + n never overflow for any 32-bit argument.
inline int64_t Limit(int64_t in_value, int64_t in_low, int64_t in_high)
{
    return std::min(std::max(in_value, in_low), in_high);
}

// The 0-based index a 1-based start stands for, limited to 0..in_length: a
// start below 1 counts as 1, one beyond the end as the end.
inline int64_t StartIndex(int in_start, int64_t in_length)
{
    return Limit(static_cast<int64_t>(in_start) - 1, 0, in_length);
}

// A result assembled from parts may hold at most 2^31 - 1 units (bytes of
// narrow text, code units of wide text): more fits neither a value holder's
// length nor a Unicode string. A longer one raises the right-truncation
// error rather than wrapping its length.
void CheckAssembledLength(int64_t in_units);

// A byte buffer owned by a node and reused from row to row: it is replaced
// by one of exactly the needed size only when a result needs more.
class ETTextScratch
{
public:
    char* Reserve(size_t in_bytes)
    {
        if (in_bytes > m_capacity)
        {
            m_bytes.reset(new char[in_bytes]);
            m_capacity = in_bytes;
        }
        return m_bytes.get();
    }

    size_t GetCapacity() const { return m_capacity; }

private:
    std::unique_ptr<char[]> m_bytes;
    size_t m_capacity = 0;
};

template <class T>
struct ETTextPolicy;

// Narrow text: the bytes, and whether positions count UTF-8 characters
// rather than bytes (only where a non-ASCII byte makes them differ).
struct ETNarrowText
{
    std::string_view m_bytes;
    bool m_countsCharacters;
};

// A UTF-8 continuation byte, 10xxxxxx.
inline bool IsContinuationByte(char in_byte)
{
    return 0x80 == (static_cast<unsigned char>(in_byte) & 0xC0);
}

template <>
struct ETTextPolicy<std::string>
{
    using Text = ETNarrowText;

    static Text Read(const ETDataRequest& in_argument)
    {
        Support::SqlData* const data = in_argument.GetSqlData();
        const std::string_view bytes(static_cast<const char*>(data->GetBuffer()), data->GetLength());
        const bool isUtf8 = (Support::ENC_UTF_8 == data->GetMetadata()->GetEncoding());
        return Text{bytes, isUtf8 && std::any_of(bytes.begin(), bytes.end(), [](char in_byte) {
                               return 0 != (static_cast<unsigned char>(in_byte) & 0x80);
                           })};
    }

    // The length in characters.
    static int64_t Length(const Text& in_text)
    {
        if (!in_text.m_countsCharacters)
        {
            return Units(in_text);
        }
        return static_cast<int64_t>(std::count_if(in_text.m_bytes.begin(), in_text.m_bytes.end(),
                                                  [](char in_byte) { return !IsContinuationByte(in_byte); }));
    }

    // The length in bytes.
    static int64_t Units(const Text& in_text) { return static_cast<int64_t>(in_text.m_bytes.size()); }

    static unsigned int UnitAt(const Text& in_text, int64_t in_index)
    {
        return static_cast<unsigned char>(in_text.m_bytes[static_cast<size_t>(in_index)]);
    }

    // The part from in_start, of in_length characters.
    static Text Slice(const Text& in_text, int64_t in_start, int64_t in_length)
    {
        const int64_t first = ByteOffset(in_text, 0, in_start);
        const int64_t last = ByteOffset(in_text, first, in_length);
        return SliceUnits(in_text, first, last - first);
    }

    // The part from byte in_start, of in_length bytes.
    static Text SliceUnits(const Text& in_text, int64_t in_start, int64_t in_length)
    {
        return Text{in_text.m_bytes.substr(static_cast<size_t>(in_start), static_cast<size_t>(in_length)),
                    in_text.m_countsCharacters};
    }

    // The first character's code point, as the wide form answers it: in
    // UTF-8 text that holds non-ASCII bytes the character is decoded (one
    // above 255 answers the question mark, a malformed one its first byte);
    // otherwise the first byte, 0 to 255.
    static int32_t FirstCode(const Text& in_text)
    {
        if (!in_text.m_countsCharacters)
        {
            return static_cast<int32_t>(UnitAt(in_text, 0));
        }
        const uint8_t* const bytes = reinterpret_cast<const uint8_t*>(in_text.m_bytes.data());
        const int32_t length = static_cast<int32_t>(std::min<size_t>(in_text.m_bytes.size(), U8_MAX_LENGTH));
        int32_t offset = 0;
        UChar32 code = 0;
        U8_NEXT(bytes, offset, length, code);
        if (code < 0)
        {
            return static_cast<int32_t>(UnitAt(in_text, 0));
        }
        return (code > 255) ? '?' : static_cast<int32_t>(code);
    }

    // The index of the first occurrence at or after in_start, or -1. An empty
    // search text is found at once, unless the search starts at the end.
    static int64_t Find(const Text& in_text, const Text& in_search, int64_t in_start)
    {
        if (in_search.m_bytes.empty())
        {
            return (in_start < Length(in_text)) ? in_start : -1;
        }
        const int64_t startByte = ByteOffset(in_text, 0, in_start);
        const int64_t found = FindUnits(in_text, in_search, startByte);
        return (found < 0) ? -1 : in_start + Length(SliceUnits(in_text, startByte, found - startByte));
    }

    // The byte offset of the first occurrence at or after byte in_start, or
    // -1; the search text is not empty.
    static int64_t FindUnits(const Text& in_text, const Text& in_search, int64_t in_start)
    {
        const size_t found = in_text.m_bytes.find(in_search.m_bytes, static_cast<size_t>(in_start));
        return (std::string_view::npos == found) ? -1 : static_cast<int64_t>(found);
    }

    // LENGTH does not count trailing blanks; tabs count.
    static bool IsTrailingBlank(unsigned int in_unit) { return 0x20 == in_unit; }

    // LTRIM and RTRIM remove the blank and the five control whitespace bytes.
    static bool IsTrimmed(unsigned int in_unit)
    {
        return (0x20 == in_unit) || ((0x09 <= in_unit) && (in_unit <= 0x0D));
    }

    static bool Deliver(const Text& in_text, ETDataRequest& io_request)
    {
        // An empty view may have no bytes at all; it still is a value.
        const std::string_view bytes = in_text.m_bytes;
        return io_request.SatisfyWith(bytes.data() ? bytes.data() : "", static_cast<uint32_t>(bytes.size()));
    }

    // Assembles a result of a known length in the node's scratch buffer.
    class Builder
    {
    public:
        Builder(ETTextScratch& io_scratch, int64_t in_length)
            : m_bytes(io_scratch.Reserve(static_cast<size_t>(in_length))), m_length(0)
        {
        }

        void Append(const Text& in_part)
        {
            if (!in_part.m_bytes.empty())
            {
                std::memcpy(m_bytes + m_length, in_part.m_bytes.data(), in_part.m_bytes.size());
                m_length += in_part.m_bytes.size();
            }
        }

        bool Deliver(ETDataRequest& io_request) const
        {
            return ETTextPolicy::Deliver(Text{std::string_view(m_bytes, m_length), false}, io_request);
        }

    private:
        char* m_bytes;
        size_t m_length;
    };

private:
    // The byte offset in_count characters after byte in_from, limited to the
    // end.
    static int64_t ByteOffset(const Text& in_text, int64_t in_from, int64_t in_count)
    {
        const int64_t size = Units(in_text);
        if (!in_text.m_countsCharacters)
        {
            return Limit(in_from + in_count, in_from, size);
        }
        int64_t offset = in_from;
        for (int64_t passed = 0; (passed < in_count) && (offset < size); ++passed)
        {
            ++offset;
            while ((offset < size) && IsContinuationByte(in_text.m_bytes[static_cast<size_t>(offset)]))
            {
                ++offset;
            }
        }
        return offset;
    }
};

template <>
struct ETTextPolicy<Support::tavro_wstring>
{
    using Text = Support::tavro_wstring;

    static Text Read(const ETDataRequest& in_argument) { return Text(*in_argument.GetSqlData()); }

    // The length in characters: a surrogate pair is one.
    static int64_t Length(const Text& in_text) { return u_countChar32(in_text.GetConstBuffer(), in_text.GetLength()); }

    // The length in code units.
    static int64_t Units(const Text& in_text) { return in_text.GetLength(); }

    static unsigned int UnitAt(const Text& in_text, int64_t in_index) { return in_text.GetConstBuffer()[in_index]; }

    // The part from in_start, of in_length characters.
    static Text Slice(const Text& in_text, int64_t in_start, int64_t in_length)
    {
        const int32_t first = UnitOffset(in_text, 0, in_start);
        return SliceUnits(in_text, first, UnitOffset(in_text, first, in_length) - first);
    }

    static Text SliceUnits(const Text& in_text, int64_t in_start, int64_t in_length)
    {
        return in_text.Substr(static_cast<int32_t>(in_start), static_cast<int32_t>(in_length));
    }

    // The first character's code point (a surrogate pair is one); one above
    // 255 answers the question mark.
    static int32_t FirstCode(const Text& in_text)
    {
        const UChar32 code = in_text.CharAt(0);
        return (code > 255) ? '?' : static_cast<int32_t>(code);
    }

    // An empty search text is never found.
    static int64_t Find(const Text& in_text, const Text& in_search, int64_t in_start)
    {
        if (in_search.IsEmpty())
        {
            return -1;
        }
        const int32_t startUnit = UnitOffset(in_text, 0, in_start);
        const int64_t found = FindUnits(in_text, in_search, startUnit);
        if (found < 0)
        {
            return -1;
        }
        return in_start + u_countChar32(in_text.GetConstBuffer() + startUnit, static_cast<int32_t>(found) - startUnit);
    }

    // The code-unit offset of the first occurrence at or after unit
    // in_start, or -1; the search text is not empty.
    static int64_t FindUnits(const Text& in_text, const Text& in_search, int64_t in_start)
    {
        return in_text.Find(in_search, static_cast<int32_t>(in_start));
    }

    // LENGTH skips trailing blanks and tabs, and the trims remove those two.
    static bool IsTrailingBlank(unsigned int in_unit) { return (0x20 == in_unit) || (0x09 == in_unit); }
    static bool IsTrimmed(unsigned int in_unit) { return IsTrailingBlank(in_unit); }

    static bool Deliver(const Text& in_text, ETDataRequest& io_request) { return io_request.SatisfyWith(in_text); }

    // Assembles a result by concatenation; the scratch buffer stays unused.
    class Builder
    {
    public:
        Builder(ETTextScratch&, int64_t) : m_text(' ', 0) {}

        void Append(const Text& in_part) { m_text += in_part; }

        bool Deliver(ETDataRequest& io_request) const { return io_request.SatisfyWith(m_text); }

    private:
        Text m_text;
    };

private:
    // The code-unit offset in_count characters after unit in_from, limited
    // to the end.
    static int32_t UnitOffset(const Text& in_text, int32_t in_from, int64_t in_count)
    {
        const UChar* const units = in_text.GetConstBuffer();
        const int32_t size = in_text.GetLength();
        int32_t offset = in_from;
        for (int64_t passed = 0; (passed < in_count) && (offset < size); ++passed)
        {
            U16_FWD_1(units, offset, size);
        }
        return offset;
    }
};

// The text argument of the request, in the form T reads it.
template <class T>
typename ETTextPolicy<T>::Text ReadText(const ETDataRequest& in_argument)
{
    return ETTextPolicy<T>::Read(in_argument);
}

} // namespace ScalarFnImpl
} // namespace SQLEngine
} // namespace Tavro

// The constructor and log string of a string function template.
#define ET_DEFINE_STRING_FN_BASICS(cls, ...)                   \
    ET_DEFINE_SCALAR_FN_TEMPLATE_CONSTRUCTOR(cls, __VA_ARGS__) \
    ET_DEFINE_SCALAR_FN_TEMPLATE_LOG_STRING(cls)
