#pragma once

#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <string>

namespace Tavro {
namespace Support {

class IMessageSource;

// A text whose final form may depend on the locale: either a plain text or a
// diagnostic (LocalizableDiagnostic) to be localized later. A small value:
// copies share one immutable body.
class LocalizableString
{
public:
    // The body interface. Bodies are immutable once built.
    class IImpl : public ThreadSafeSharedObject
    {
    public:
        virtual tavro_wstring GetLocalizedString(IMessageSource& in_source, const std::string& in_locale) const = 0;
        virtual tavro_wstring GetStringForLogging() const = 0;
        virtual bool IsLocalizedDiagnostic() const = 0;
    };

    // The plain-text body: the same text in every locale.
    class Impl : public IImpl
    {
    public:
        explicit Impl(const tavro_wstring& in_text) : m_text(in_text) {}

        tavro_wstring GetLocalizedString(IMessageSource&, const std::string&) const override { return m_text; }
        tavro_wstring GetStringForLogging() const override { return m_text; }
        bool IsLocalizedDiagnostic() const override { return false; }

    private:
        const tavro_wstring m_text;
    };

    explicit LocalizableString(const tavro_wstring& in_text);

    // Wraps an existing body, which must not be null.
    explicit LocalizableString(const SharedPtr<IImpl>& in_impl);

    virtual ~LocalizableString();

    LocalizableString(const LocalizableString&) = default;
    LocalizableString& operator=(const LocalizableString&) = default;

    virtual bool IsLocalizedDiagnostic() const;

    tavro_wstring GetLocalizedString(IMessageSource& in_source, const std::string& in_locale) const;

    tavro_wstring GetStringForLogging() const;

    const SharedPtr<IImpl>& GetImpl() const { return m_impl; }

protected:
    SharedPtr<IImpl> m_impl;
};

} // namespace Support
} // namespace Tavro
