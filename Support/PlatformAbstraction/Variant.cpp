/*
 * Keeps a value as text in m_value plus a tag in m_type, and converts it when it is read. Numbers
 * are turned into text on construction, and the numeric getters parse that text again whatever the
 * tag says. Only the Boolean getter consults the tag, so text and tag must be set together.
 */
#include "Support/Variant.h"

#include "Support/NumberConverter.h"

namespace Tavro
{
namespace Support
{
namespace
{
// Local statics: a settings reader built at load may read a Boolean before
// this file's globals would exist.
const tavro_wstring& FalseStr()
{
    static const tavro_wstring text(L"false");
    return text;
}

const tavro_wstring& NoStr()
{
    static const tavro_wstring text(L"no");
    return text;
}

bool IsFalseLetterOrZero(UChar32 in_char)
{
    switch (in_char)
    {
        case '0':
        case 'F':
        case 'N':
        case 'f':
        case 'n':
            return true;
        default:
            return false;
    }
}

bool IsStringBoolTrue(const tavro_wstring& in_text)
{
    if (in_text.IsEmpty() || in_text.IsEqual(FalseStr(), tavro_wstring::CI_BEHAVIOUR_DEFAULT) ||
        in_text.IsEqual(NoStr(), tavro_wstring::CI_BEHAVIOUR_DEFAULT))
    {
        return false;
    }
    // Only a single unit is judged by its letter: "N" and "0" are false, but "00" and "off" are
    // true.
    return (in_text.GetLength() > 1) || !IsFalseLetterOrZero(in_text.CharAt(0));
}
} // namespace

Variant::Variant() : m_type(TYPE_NULL) {}

Variant::Variant(const tavro_wstring& in_value) : m_value(in_value), m_type(TYPE_WSTRING) {}

// A null pointer leaves m_value null, yet the tag is still TYPE_WSTRING, not TYPE_NULL.
Variant::Variant(const wchar_t* in_value) : m_value(in_value), m_type(TYPE_WSTRING) {}

// The bytes are decoded in the application encoding set at this moment, while GetStringValue
// returns UTF-8.
Variant::Variant(const std::string& in_value) : m_value(in_value), m_type(TYPE_STRING) {}

Variant::Variant(uint16_t in_value)
    : m_value(NumberConverter::ConvertUInt16ToString(in_value)), m_type(TYPE_UINT16)
{
}

Variant::Variant(int16_t in_value)
    : m_value(NumberConverter::ConvertInt16ToString(in_value)), m_type(TYPE_INT16)
{
}

Variant& Variant::operator=(const tavro_wstring& in_value)
{
    m_value = in_value;
    // Without the new tag, a former number assigned "false" would read as true, since 'f' is not
    // '0'.
    m_type = TYPE_WSTRING;
    return *this;
}

std::string Variant::GetStringValue() const
{
    return m_value.GetAsUTF8();
}

bool Variant::GetBoolValue() const
{
    switch (m_type)
    {
        case TYPE_NULL:
            return false;
        case TYPE_WSTRING:
        case TYPE_STRING:
            return IsStringBoolTrue(m_value);
        default:
            // Numbers are judged by their first character: "0" is false, "-5" is true.
            return !m_value.IsEmpty() && ('0' != m_value.CharAt(0));
    }
}

int16_t Variant::GetInt16Value() const
{
    return NumberConverter::ConvertWStringToInt16(m_value, true);
}

uint16_t Variant::GetUInt16Value() const
{
    return NumberConverter::ConvertWStringToUInt16(m_value, true);
}

uint64_t Variant::GetUIntNativeValue() const
{
    return NumberConverter::ConvertWStringToUIntNative(m_value, true);
}
} // namespace Support
} // namespace Tavro
