#pragma once

#include "Support/LocalizableString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {

// A deferred description of a failure: component, message key and parameters
// (each a plain text or a nested diagnostic), localized on demand through a
// message source. Or a pre-formatted one: a final text with its native code.
class LocalizableDiagnostic : public LocalizableString
{
public:
    // The diagnostic body interface.
    class Impl : public LocalizableString::IImpl
    {
    public:
        using LocalizableString::IImpl::GetLocalizedString;

        virtual tavro_wstring GetLocalizedString(
            IMessageSource& in_source, const std::string& in_locale, int32_t& out_nativeErrorCode) const = 0;
        virtual int32_t GetComponentID() const = 0;
        virtual const tavro_wstring& GetMessageKey() const = 0;
        virtual const std::vector<LocalizableString>& GetMessageParameters() const = 0;
        virtual int32_t GetNativeErrorCode(IMessageSource& in_source) const = 0;

        // Only a pre-formatted body knows its code without a source; asking any
        // other body is a programming error and ends the process.
        virtual int32_t GetNativeErrorCode() const;

        virtual bool IsPreFormatted() const = 0;

        bool IsLocalizedDiagnostic() const override { return true; }
    };

    class UnlocalizedDiagnostic;
    class PreFormattedDiagnostic;

    // A keyed diagnostic.
    LocalizableDiagnostic(int32_t in_componentId,
                          const tavro_wstring& in_messageKey,
                          const std::vector<LocalizableString>& in_parameters = std::vector<LocalizableString>());

    // A keyed diagnostic whose parameters are plain texts.
    LocalizableDiagnostic(int32_t in_componentId,
                          const tavro_wstring& in_messageKey,
                          const std::vector<tavro_wstring>& in_parameters);

    // A pre-formatted diagnostic.
    LocalizableDiagnostic(const tavro_wstring& in_text, int32_t in_nativeErrorCode);

    // Wraps an existing diagnostic body, which must not be null.
    explicit LocalizableDiagnostic(const SharedPtr<Impl>& in_impl);

    bool IsLocalizedDiagnostic() const override { return true; }

    virtual bool IsPreFormatted() const;

    int32_t GetComponentID() const { return GetDiagnosticImpl().GetComponentID(); }
    const tavro_wstring& GetMessageKey() const { return GetDiagnosticImpl().GetMessageKey(); }
    const std::vector<LocalizableString>& GetMessageParameters() const
    {
        return GetDiagnosticImpl().GetMessageParameters();
    }

    using LocalizableString::GetLocalizedString;
    tavro_wstring GetLocalizedString(
        IMessageSource& in_source, const std::string& in_locale, int32_t& out_nativeErrorCode) const
    {
        return GetDiagnosticImpl().GetLocalizedString(in_source, in_locale, out_nativeErrorCode);
    }

    int32_t GetNativeErrorCode(IMessageSource& in_source) const
    {
        return GetDiagnosticImpl().GetNativeErrorCode(in_source);
    }
    int32_t GetNativeErrorCode() const { return GetDiagnosticImpl().GetNativeErrorCode(); }

    const Impl& GetDiagnosticImpl() const;
};

// Quotes a text for logging: every double quote becomes backslash-quote and the
// whole is put between double quotes.
tavro_wstring QuoteForLogging(const tavro_wstring& in_text);

} // namespace Support
} // namespace Tavro
