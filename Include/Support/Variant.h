// The value of a connection-string or settings-map entry: a text remembered
// together with the kind of value it was made from, readable as a string, a
// boolean or an integer.
#pragma once

#include "Support/tavro_wstring.h"

#include <cstdint>
#include <string>

namespace Tavro
{
namespace Support
{
class Variant
{
public:
    // The kind of value a variant was made from. No constructor makes any
    // other number.
    enum ValueType : int32_t
    {
        TYPE_WSTRING = 0,
        TYPE_STRING = 1,
        TYPE_UINT16 = 2,
        TYPE_INT16 = 5,
        TYPE_NULL = 8
    };

    // Null: no value, null text.
    Variant();
    Variant(const tavro_wstring& in_value);
    Variant(const wchar_t* in_value);
    // Narrow text in the application encoding.
    Variant(const std::string& in_value);
    // Integers are kept as their decimal text.
    explicit Variant(uint16_t in_value);
    explicit Variant(int16_t in_value);

    Variant(const Variant&) = default;
    Variant(Variant&&) noexcept = default;
    Variant& operator=(const Variant&) = default;
    Variant& operator=(Variant&&) noexcept = default;
    Variant& operator=(const tavro_wstring& in_value);

    ValueType GetValueType() const { return m_type; }
    const tavro_wstring& GetWStringValue() const { return m_value; }
    // The text as UTF-8.
    std::string GetStringValue() const;

    // Null is false. A number is true unless its text is empty or starts with
    // the digit 0. A text is false when empty, "false" or "no" (any case), or
    // a single 0, F, N, f or n; any other text is true.
    bool GetBoolValue() const;

    // The text parsed strictly by the number converter, whose exceptions
    // pass through for text that is not a number or is out of range.
    int16_t GetInt16Value() const;
    uint16_t GetUInt16Value() const;
    uint64_t GetUIntNativeValue() const;

    // Compares the texts only; the kinds are ignored.
    bool operator!=(const Variant& in_other) const { return m_value != in_other.m_value; }

private:
    tavro_wstring m_value;
    ValueType m_type;
};
} // namespace Support
} // namespace Tavro
