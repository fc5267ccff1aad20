#include "Support/LocalizableString.h"

namespace Tavro {
namespace Support {

LocalizableString::LocalizableString(const tavro_wstring& in_text) : m_impl(new Impl(in_text)) {}

LocalizableString::LocalizableString(const SharedPtr<IImpl>& in_impl) : m_impl(in_impl)
{
    TAVRO_ASSERT(!m_impl.IsNull());
}

LocalizableString::~LocalizableString() = default;

// Answers for the holder, not the body: a diagnostic copied into a plain
// LocalizableString (a parameter list) keeps its body but answers false here;
// ask GetImpl() for what the body is.
bool LocalizableString::IsLocalizedDiagnostic() const
{
    return false;
}

tavro_wstring LocalizableString::GetLocalizedString(IMessageSource& in_source, const std::string& in_locale) const
{
    return m_impl->GetLocalizedString(in_source, in_locale);
}

tavro_wstring LocalizableString::GetStringForLogging() const
{
    return m_impl->GetStringForLogging();
}

} // namespace Support
} // namespace Tavro
