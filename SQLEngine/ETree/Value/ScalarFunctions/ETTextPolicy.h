// The two forms of text the string functions read, as policies that one
// algorithm per function is written over. Narrow text is a view of the
// argument holder's bytes in the argument's own encoding: positions and
// lengths are bytes, nothing is decoded or copied. Wide text is the argument
// decoded into UTF-16: positions and lengths are code units. Where the two
// forms answer differently on purpose (the blanks LENGTH and the trims skip,
// LOCATE of an empty search text), the policy holds the difference.
#pragma once

#include "ETNumericFnSupport.h"

#include "SQLEngine/ETDataRequest.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/tavro_wstring.h"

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

template <>
struct ETTextPolicy<std::string>
{
    using Text = std::string_view;

    static Text Read(const ETDataRequest& in_argument)
    {
        Support::SqlData* const data = in_argument.GetSqlData();
        return Text(static_cast<const char*>(data->GetBuffer()), data->GetLength());
    }

    static int64_t Length(const Text& in_text) { return static_cast<int64_t>(in_text.size()); }

    static unsigned int UnitAt(const Text& in_text, int64_t in_index)
    {
        return static_cast<unsigned char>(in_text[static_cast<size_t>(in_index)]);
    }

    static Text Slice(const Text& in_text, int64_t in_start, int64_t in_length)
    {
        return in_text.substr(static_cast<size_t>(in_start), static_cast<size_t>(in_length));
    }

    // The first byte, 0 to 255.
    static int32_t FirstCode(const Text& in_text) { return static_cast<int32_t>(UnitAt(in_text, 0)); }

    // The index of the first occurrence at or after in_start, or -1. An empty
    // search text is found at once, unless the search starts at the end.
    static int64_t Find(const Text& in_text, const Text& in_search, int64_t in_start)
    {
        if (in_search.empty())
        {
            return (in_start < Length(in_text)) ? in_start : -1;
        }
        const size_t found = in_text.find(in_search, static_cast<size_t>(in_start));
        return (Text::npos == found) ? -1 : static_cast<int64_t>(found);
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
        return io_request.SatisfyWith(in_text.data() ? in_text.data() : "", static_cast<uint32_t>(in_text.size()));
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
            if (!in_part.empty())
            {
                std::memcpy(m_bytes + m_length, in_part.data(), in_part.size());
                m_length += in_part.size();
            }
        }

        bool Deliver(ETDataRequest& io_request) const
        {
            return ETTextPolicy::Deliver(Text(m_bytes, m_length), io_request);
        }

    private:
        char* m_bytes;
        size_t m_length;
    };
};

template <>
struct ETTextPolicy<Support::tavro_wstring>
{
    using Text = Support::tavro_wstring;

    static Text Read(const ETDataRequest& in_argument) { return Text(*in_argument.GetSqlData()); }

    static int64_t Length(const Text& in_text) { return in_text.GetLength(); }

    static unsigned int UnitAt(const Text& in_text, int64_t in_index) { return in_text.GetConstBuffer()[in_index]; }

    static Text Slice(const Text& in_text, int64_t in_start, int64_t in_length)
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
