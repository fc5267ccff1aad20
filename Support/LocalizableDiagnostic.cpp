#include "Support/LocalizableDiagnostic.h"

#include "Support/IMessageSource.h"

#include <string>

namespace Tavro {
namespace Support {

namespace {

// Pre-formatted bodies all answer this one empty parameter list.
const std::vector<LocalizableString>& EmptyParameters()
{
    static const std::vector<LocalizableString> s_empty;
    return s_empty;
}

std::vector<LocalizableString> ToPlainParameters(const std::vector<tavro_wstring>& in_texts)
{
    std::vector<LocalizableString> parameters;
    parameters.reserve(in_texts.size());
    for (const tavro_wstring& text : in_texts)
    {
        parameters.emplace_back(text);
    }
    return parameters;
}

} // namespace

tavro_wstring QuoteForLogging(const tavro_wstring& in_text)
{
    tavro_wstring escaped(in_text.IsNull() ? EMPTY_WSTR : in_text);
    escaped.Replace(tavro_wstring(L"\""), tavro_wstring(L"\\\""));
    tavro_wstring quoted(L"\"");
    quoted += escaped;
    quoted += tavro_wstring(L"\"");
    return quoted;
}

int32_t LocalizableDiagnostic::Impl::GetNativeErrorCode() const
{
    tavro_abort(__func__, __FILE__, __LINE__, "Should never be called, is not preformatted!");
}

// A keyed diagnostic: localized through a message source on demand.
class LocalizableDiagnostic::UnlocalizedDiagnostic : public LocalizableDiagnostic::Impl
{
public:
    UnlocalizedDiagnostic(int32_t in_componentId,
                          const tavro_wstring& in_messageKey,
                          const std::vector<LocalizableString>& in_parameters)
        : m_componentId(in_componentId), m_messageKey(in_messageKey), m_parameters(in_parameters)
    {
    }

    using Impl::GetNativeErrorCode;

    tavro_wstring GetLocalizedString(IMessageSource& in_source, const std::string& in_locale) const override
    {
        int32_t unused = 0;
        return GetLocalizedString(in_source, in_locale, unused);
    }

    tavro_wstring GetLocalizedString(
        IMessageSource& in_source, const std::string& in_locale, int32_t& out_nativeErrorCode) const override
    {
        tavro_wstring message;
        if (m_parameters.empty())
        {
            in_source.LoadMessage(in_locale, m_messageKey, m_componentId, message, out_nativeErrorCode);
            return message;
        }
        // Nested diagnostics are localized first and passed on as plain texts.
        std::vector<tavro_wstring> texts;
        texts.reserve(m_parameters.size());
        for (const LocalizableString& parameter : m_parameters)
        {
            texts.push_back(parameter.GetLocalizedString(in_source, in_locale));
        }
        in_source.LoadMessage(in_locale, m_messageKey, m_componentId, texts, message, out_nativeErrorCode);
        return message;
    }

    tavro_wstring GetStringForLogging() const override
    {
        tavro_wstring text(L"LocalizableDiagnostic(MessageKey=");
        text += QuoteForLogging(m_messageKey);
        text += tavro_wstring(L" ComponentID=");
        text += tavro_wstring(std::to_wstring(m_componentId));
        if (!m_parameters.empty())
        {
            text += tavro_wstring(L" Params=[");
            bool first = true;
            for (const LocalizableString& parameter : m_parameters)
            {
                if (!first)
                {
                    text += tavro_wstring(L", ");
                }
                first = false;
                text += parameter.GetStringForLogging();
            }
            text += tavro_wstring(L"]");
        }
        text += tavro_wstring(L")");
        return text;
    }

    int32_t GetComponentID() const override { return m_componentId; }
    const tavro_wstring& GetMessageKey() const override { return m_messageKey; }
    const std::vector<LocalizableString>& GetMessageParameters() const override { return m_parameters; }

    int32_t GetNativeErrorCode(IMessageSource& in_source) const override
    {
        return in_source.GetNativeErrorCode(m_messageKey, m_componentId);
    }

    bool IsPreFormatted() const override { return false; }

private:
    const int32_t m_componentId;
    const tavro_wstring m_messageKey;
    const std::vector<LocalizableString> m_parameters;
};

// A final text with its native code, the same in every locale.
class LocalizableDiagnostic::PreFormattedDiagnostic : public LocalizableDiagnostic::Impl
{
public:
    PreFormattedDiagnostic(const tavro_wstring& in_text, int32_t in_nativeErrorCode)
        : m_text(in_text), m_nativeErrorCode(in_nativeErrorCode)
    {
    }

    tavro_wstring GetLocalizedString(IMessageSource&, const std::string&) const override { return m_text; }

    tavro_wstring GetLocalizedString(IMessageSource&, const std::string&, int32_t& out_nativeErrorCode) const override
    {
        out_nativeErrorCode = m_nativeErrorCode;
        return m_text;
    }

    tavro_wstring GetStringForLogging() const override { return m_text; }

    int32_t GetComponentID() const override { return 0; }
    const tavro_wstring& GetMessageKey() const override { return m_text; }
    const std::vector<LocalizableString>& GetMessageParameters() const override { return EmptyParameters(); }
    int32_t GetNativeErrorCode(IMessageSource&) const override { return m_nativeErrorCode; }
    int32_t GetNativeErrorCode() const override { return m_nativeErrorCode; }
    bool IsPreFormatted() const override { return true; }

private:
    const tavro_wstring m_text;
    const int32_t m_nativeErrorCode;
};

LocalizableDiagnostic::LocalizableDiagnostic(int32_t in_componentId,
                                             const tavro_wstring& in_messageKey,
                                             const std::vector<LocalizableString>& in_parameters)
    : LocalizableString(SharedPtr<IImpl>(new UnlocalizedDiagnostic(in_componentId, in_messageKey, in_parameters)))
{
}

LocalizableDiagnostic::LocalizableDiagnostic(int32_t in_componentId,
                                             const tavro_wstring& in_messageKey,
                                             const std::vector<tavro_wstring>& in_parameters)
    : LocalizableDiagnostic(in_componentId, in_messageKey, ToPlainParameters(in_parameters))
{
}

LocalizableDiagnostic::LocalizableDiagnostic(const tavro_wstring& in_text, int32_t in_nativeErrorCode)
    : LocalizableString(SharedPtr<IImpl>(new PreFormattedDiagnostic(in_text, in_nativeErrorCode)))
{
}

LocalizableDiagnostic::LocalizableDiagnostic(const SharedPtr<Impl>& in_impl) : LocalizableString(SharedPtr<IImpl>(in_impl))
{
}

bool LocalizableDiagnostic::IsPreFormatted() const
{
    return GetDiagnosticImpl().IsPreFormatted();
}

const LocalizableDiagnostic::Impl& LocalizableDiagnostic::GetDiagnosticImpl() const
{
    // Every constructor installs a diagnostic body.
    return static_cast<const Impl&>(*m_impl);
}

} // namespace Support
} // namespace Tavro
