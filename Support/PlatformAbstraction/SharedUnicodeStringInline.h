// The definitions of SharedUnicodeString, for the files of tavro_wstring.
#pragma once

#include "Support/SharedUnicodeString.h"

#include <unicode/unistr.h>

#include <atomic>
#include <memory>
#include <cstdint>
#include <new>
#include <utility>

namespace Tavro
{
namespace Support
{

struct SharedUnicodeString::Rep
{
    Rep(icu::UnicodeString&& in_text, bool in_isImmortal)
        : m_count(1), m_isImmortal(in_isImmortal), m_text(std::move(in_text))
    {
    }
    explicit Rep(const icu::UnicodeString& in_text) : m_count(1), m_isImmortal(false), m_text(in_text) {}

    std::atomic<uint32_t> m_count;
    // The shared empty text is never counted nor freed, so that threads
    // making empty strings do not contend for one count.
    const bool m_isImmortal;
    icu::UnicodeString m_text;
};

inline SharedUnicodeString::SharedUnicodeString(icu::UnicodeString* in_adopted) : m_rep(nullptr)
{
    reset(in_adopted);
}

inline SharedUnicodeString::SharedUnicodeString(const SharedUnicodeString& in_other) noexcept : m_rep(in_other.m_rep)
{
    if ((nullptr != m_rep) && !m_rep->m_isImmortal)
    {
        m_rep->m_count.fetch_add(1, std::memory_order_relaxed);
    }
}

inline SharedUnicodeString& SharedUnicodeString::operator=(const SharedUnicodeString& in_other) noexcept
{
    SharedUnicodeString copy(in_other);
    swap(copy);
    return *this;
}

inline SharedUnicodeString& SharedUnicodeString::operator=(SharedUnicodeString&& in_other) noexcept
{
    SharedUnicodeString taken(std::move(in_other));
    swap(taken);
    return *this;
}

inline SharedUnicodeString::~SharedUnicodeString()
{
    Release(m_rep);
}

inline void SharedUnicodeString::Release(Rep* in_rep) noexcept
{
    if ((nullptr != in_rep) && !in_rep->m_isImmortal &&
        (1 == in_rep->m_count.fetch_sub(1, std::memory_order_acq_rel)))
    {
        delete in_rep;
    }
}

inline SharedUnicodeString SharedUnicodeString::Make(icu::UnicodeString&& in_text)
{
    return SharedUnicodeString(new Rep(std::move(in_text), false));
}

inline SharedUnicodeString SharedUnicodeString::Empty() noexcept
{
    // Made once and never destroyed: strings destroyed by other static
    // objects' destructors may still hold it. It lives in static storage, not
    // on the heap, so that unloading the library leaves nothing behind.
    alignas(Rep) static unsigned char s_storage[sizeof(Rep)];
    static Rep* const s_empty = new (s_storage) Rep(icu::UnicodeString(), true);
    return SharedUnicodeString(s_empty);
}

inline const icu::UnicodeString* SharedUnicodeString::get() const noexcept
{
    return (nullptr == m_rep) ? nullptr : &m_rep->m_text;
}

inline icu::UnicodeString& SharedUnicodeString::Mutable()
{
    // The acquire pairs with the release of the other holders, whose reads
    // are then over before this string is written in place.
    if (m_rep->m_isImmortal || (1 != m_rep->m_count.load(std::memory_order_acquire)))
    {
        SharedUnicodeString own(new Rep(m_rep->m_text));
        swap(own);
    }
    return m_rep->m_text;
}

inline void SharedUnicodeString::reset(icu::UnicodeString* in_adopted)
{
    const std::unique_ptr<icu::UnicodeString> adopted(in_adopted);
    SharedUnicodeString taken;
    if (adopted)
    {
        taken = Make(std::move(*adopted));
    }
    swap(taken);
}

} // namespace Support
} // namespace Tavro
