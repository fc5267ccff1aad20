// The ICU string behind a tavro_wstring, shared by the string's copies until
// one of them writes.
#pragma once

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class UnicodeString;
U_NAMESPACE_END

namespace Tavro
{
namespace Support
{

/// Names, labels and other metadata texts are copied far more often than they
/// are changed: a copy here takes a share of the same text (one counted
/// increment) instead of a heap string and a copy of its units, and the empty
/// text made by the many empty initial values is one shared string. A writer
/// gets a string of its own first, so that no other copy sees the change.
///
/// Like tavro_wstring, not locked: copies of one text may be used by several
/// threads at once (the count is atomic), one object must not be written
/// while it is used elsewhere. Only tavro_wstring uses it; the definitions are
/// inline in the support layer's SharedUnicodeStringInline.h.
class SharedUnicodeString
{
public:
    SharedUnicodeString() noexcept : m_rep(nullptr) {}
    /// Takes over the text of a heap string and deletes it (null gives null).
    explicit SharedUnicodeString(icu::UnicodeString* in_adopted);
    SharedUnicodeString(const SharedUnicodeString& in_other) noexcept;
    SharedUnicodeString(SharedUnicodeString&& in_other) noexcept : m_rep(in_other.m_rep) { in_other.m_rep = nullptr; }
    SharedUnicodeString& operator=(const SharedUnicodeString& in_other) noexcept;
    SharedUnicodeString& operator=(SharedUnicodeString&& in_other) noexcept;
    ~SharedUnicodeString();

    /// A string of its own holding the text (moved in).
    static SharedUnicodeString Make(icu::UnicodeString&& in_text);
    /// The shared empty text.
    static SharedUnicodeString Empty() noexcept;

    explicit operator bool() const noexcept { return nullptr != m_rep; }

    // Reading shares the text.
    const icu::UnicodeString* get() const noexcept;
    const icu::UnicodeString* operator->() const noexcept { return get(); }
    const icu::UnicodeString& operator*() const noexcept { return *get(); }

    // Writing first takes a string of its own when the text is shared.
    icu::UnicodeString* operator->() { return &Mutable(); }
    icu::UnicodeString& operator*() { return Mutable(); }
    icu::UnicodeString& Mutable();

    /// As the constructor from a heap string.
    void reset(icu::UnicodeString* in_adopted = nullptr);
    void swap(SharedUnicodeString& io_other) noexcept
    {
        Rep* const rep = m_rep;
        m_rep = io_other.m_rep;
        io_other.m_rep = rep;
    }

private:
    struct Rep;

    explicit SharedUnicodeString(Rep* in_rep) noexcept : m_rep(in_rep) {}
    static void Release(Rep* in_rep) noexcept;

    Rep* m_rep;
};

} // namespace Support
} // namespace Tavro
