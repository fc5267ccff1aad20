/*
 * Collects the parameters of a localizable message in the order they are added, and packs them
 * with a component id and a message key into a LocalizableDiagnostic. The AddParameter overloads
 * for narrow, encoded and wide text convert to tavro_wstring first and then call the overload that
 * appends. LocalizableDiagnosticBuilder delegates its list to m_parameters and adds one rule: the
 * message key must not be null, which is checked at construction, on each append and in Build.
 * AddParameter returns the builder itself, so calls can be chained.
 */
#include "Support/LocalizableStringVecBuilder.h"

#include "Support/Exceptions/InternalErrors.h"
#include "Support/NumberCast.h"

#include <cwchar>

namespace Tavro {
namespace Support {

namespace {

// Length value meaning that the text ends at its NUL and has no explicit count.
constexpr ptrdiff_t NUL_TERMINATED = -3;

tavro_wstring WideParameter(const wchar_t* in_text, ptrdiff_t in_length)
{
    // A null pointer takes this path whatever its length, so a count is never paired with null
    // text.
    if (NUL_TERMINATED == in_length || nullptr == in_text)
    {
        return tavro_wstring(in_text);
    }
    // The string takes its length as int32_t, so the ptrdiff_t is narrowed by a cast that is told
    // where it was called.
    return tavro_wstring(in_text, tavro_number_cast_throw<int32_t>(in_length, __func__, __FILE__, __LINE__));
}

tavro_wstring EncodedParameter(const char* in_bytes, size_t in_byteLength, EncodingType in_encoding)
{
    return tavro_wstring(in_bytes, tavro_number_cast_throw<int32_t>(in_byteLength, __func__, __FILE__, __LINE__),
                         in_encoding);
}

} // namespace

// LocalizableStringVecBuilder ---------------------------------------------------------------------

LocalizableStringVecBuilder::LocalizableStringVecBuilder(size_t in_expectedCount)
{
    // Sets capacity only: the list starts empty and may grow past in_expectedCount.
    m_parameters.reserve(in_expectedCount);
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const LocalizableString& in_parameter)
{
    m_parameters.push_back(in_parameter);
    return *this;
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const tavro_wstring& in_parameter)
{
    // Builds the LocalizableString in place from the plain text.
    m_parameters.emplace_back(in_parameter);
    return *this;
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const std::string& in_parameter)
{
    // The explicit conversion selects the appending overload; passing in_parameter on as it is
    // would call this same overload again.
    return AddParameter(tavro_wstring(in_parameter));
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const char* in_parameter)
{
    return AddParameter(tavro_wstring(in_parameter));
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(
    const char* in_bytes, size_t in_byteLength, EncodingType in_encoding)
{
    return AddParameter(EncodedParameter(in_bytes, in_byteLength, in_encoding));
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const wchar_t* in_text, ptrdiff_t in_length)
{
    return AddParameter(WideParameter(in_text, in_length));
}

LocalizableStringVecBuilder& LocalizableStringVecBuilder::AddParameter(const wchar_t* in_text)
{
    return AddParameter(tavro_wstring(in_text));
}

// LocalizableDiagnosticBuilder --------------------------------------------------------------------

LocalizableDiagnosticBuilder::LocalizableDiagnosticBuilder(int32_t in_componentId,
                                                           const tavro_wstring& in_messageKey,
                                                           size_t in_expectedCount)
    : m_messageKey(in_messageKey), m_componentId(in_componentId), m_parameters(in_expectedCount)
{
    CheckKey("LocalizableDiagnosticBuilder::LocalizableDiagnosticBuilder", __LINE__);
}

LocalizableDiagnosticBuilder& LocalizableDiagnosticBuilder::AddParameter(const LocalizableString& in_parameter)
{
    // Checked before the append, so a refused call leaves the list as it was.
    CheckKey("LocalizableDiagnosticBuilder::AddParameter", __LINE__);
    m_parameters.AddParameter(in_parameter);
    return *this;
}

LocalizableDiagnosticBuilder& LocalizableDiagnosticBuilder::AddParameter(const tavro_wstring& in_parameter)
{
    CheckKey("LocalizableDiagnosticBuilder::AddParameter", __LINE__);
    m_parameters.AddParameter(in_parameter);
    return *this;
}

LocalizableDiagnosticBuilder& LocalizableDiagnosticBuilder::AddParameter(const std::string& in_parameter)
{
    // Conversion comes first and the key check follows in the tavro_wstring overload, so a null
    // key is reported with that overload's line.
    return AddParameter(tavro_wstring(in_parameter));
}

LocalizableDiagnosticBuilder& LocalizableDiagnosticBuilder::AddParameter(const char* in_parameter)
{
    return AddParameter(tavro_wstring(in_parameter));
}

LocalizableDiagnosticBuilder& LocalizableDiagnosticBuilder::AddParameter(
    const char* in_bytes, size_t in_byteLength, EncodingType in_encoding)
{
    return AddParameter(EncodedParameter(in_bytes, in_byteLength, in_encoding));
}

LocalizableDiagnosticBuilder& LocalizableDiagnosticBuilder::AddParameter(const wchar_t* in_text, ptrdiff_t in_length)
{
    return AddParameter(WideParameter(in_text, in_length));
}

LocalizableDiagnosticBuilder& LocalizableDiagnosticBuilder::AddParameter(const wchar_t* in_text)
{
    return AddParameter(tavro_wstring(in_text));
}

// Const, and the collected parameters stay in the builder: more can be added afterwards and Build
// called again.
LocalizableDiagnostic LocalizableDiagnosticBuilder::Build() const
{
    CheckKey("LocalizableDiagnosticBuilder::Build", __LINE__);
    return LocalizableDiagnostic(m_componentId, m_messageKey, m_parameters.GetParameters());
}

// in_function and in_line come from the calling method, so the error points there and not at this
// helper.
void LocalizableDiagnosticBuilder::CheckKey(const char* in_function, int in_line) const
{
    if (m_messageKey.IsNull())
    {
        TAVROTHROW(Impl::MakeInvalidOperation(tavro_wstring(in_function), tavro_wstring(L"LocalizableDiagnostic"), in_line));
    }
}

} // namespace Support
} // namespace Tavro
