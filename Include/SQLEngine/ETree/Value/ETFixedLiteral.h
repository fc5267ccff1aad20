#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ETLiteral.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavro {
namespace SQLEngine {

namespace ETLiteralParsing {

// The strict parse of a literal's text into a value of T: a text that is not
// wholly a value of the type raises the parser's error. The interval classes
// take the leading and the fractional-seconds precision; kinds without
// seconds ignore the second one.
inline void Parse(const Support::tavro_wstring& in_text, signed char& out_value)
{
    out_value = Support::NumberConverter::ConvertWStringToInt8(in_text, true);
}
inline void Parse(const Support::tavro_wstring& in_text, unsigned char& out_value)
{
    out_value = Support::NumberConverter::ConvertWStringToUInt8(in_text, true);
}
inline void Parse(const Support::tavro_wstring& in_text, short& out_value)
{
    out_value = Support::NumberConverter::ConvertWStringToInt16(in_text, true);
}
inline void Parse(const Support::tavro_wstring& in_text, unsigned short& out_value)
{
    out_value = Support::NumberConverter::ConvertWStringToUInt16(in_text, true);
}
inline void Parse(const Support::tavro_wstring& in_text, int& out_value)
{
    out_value = Support::NumberConverter::ConvertWStringToInt32(in_text, true);
}
inline void Parse(const Support::tavro_wstring& in_text, unsigned int& out_value)
{
    out_value = Support::NumberConverter::ConvertWStringToUInt32(in_text, true);
}
inline void Parse(const Support::tavro_wstring& in_text, long long& out_value)
{
    out_value = Support::NumberConverter::ConvertWStringToInt64(in_text, true);
}
inline void Parse(const Support::tavro_wstring& in_text, unsigned long long& out_value)
{
    out_value = Support::NumberConverter::ConvertWStringToUInt64(in_text, true);
}
inline void Parse(const Support::tavro_wstring& in_text, float& out_value)
{
    out_value = Support::NumberConverter::ConvertWStringToSingle(in_text, true);
}
inline void Parse(const Support::tavro_wstring& in_text, double& out_value)
{
    out_value = Support::NumberConverter::ConvertWStringToDouble(in_text, true);
}

// The value classes: those with precisions are made from the text and them,
// the others parse into a starting value (dates and timestamps start on
// 1900-01-01, so that fields the text leaves out are valid).
template <class T>
T ParseValueClass(const Support::tavro_wstring& in_text, uint32_t in_leadingPrecision, uint32_t in_fractionalPrecision)
{
    if constexpr (std::is_constructible<T, const Support::tavro_wstring&, uint32_t, uint32_t, bool>::value)
    {
        return T(in_text, in_leadingPrecision, in_fractionalPrecision, true);
    }
    else if constexpr (std::is_constructible<T, const Support::tavro_wstring&, uint32_t, bool>::value)
    {
        return T(in_text, in_leadingPrecision, true);
    }
    else
    {
        T value;
        if constexpr (std::is_same<T, Support::TDWDate>::value)
        {
            value = Support::TDWDate(1900, 1, 1);
        }
        else if constexpr (std::is_same<T, Support::TDWTimestamp>::value)
        {
            value = Support::TDWTimestamp(1900, 1, 1, 0, 0, 0, 0);
        }
        value.Set(in_text, true);
        return value;
    }
}

template <class T>
T ParseLiteral(const Support::tavro_wstring& in_text, uint32_t in_leadingPrecision, uint32_t in_fractionalPrecision)
{
    if constexpr (std::is_arithmetic<T>::value)
    {
        T value;
        Parse(in_text, value);
        return value;
    }
    else
    {
        return ParseValueClass<T>(in_text, in_leadingPrecision, in_fractionalPrecision);
    }
}

} // namespace ETLiteralParsing

// One constant of a fixed-size value type, parsed from its text when made;
// a read copies it whole into the consumer's holder, whose type must be T.
// Every member logs "ETFixedLiteral", whatever its T.
template <class T>
class ETFixedLiteral : public ETLiteral
{
public:
    // The precisions matter only to the interval types.
    explicit ETFixedLiteral(const Support::tavro_wstring& in_text, uint32_t in_leadingPrecision = 0,
                            uint32_t in_fractionalPrecision = 0)
        : m_value(ETLiteralParsing::ParseLiteral<T>(in_text, in_leadingPrecision, in_fractionalPrecision))
    {
    }

    Support::tavro_wstring GetLogString() const override { return Support::tavro_wstring("ETFixedLiteral"); }

    // The NULL flag is not touched: the consumer cleared it.
    bool RetrieveData(ETDataRequest& io_request) override
    {
        Support::SqlData* const data = io_request.GetSqlData();
        TAVRO_ASSERT(data->GetLength() == sizeof(T));
        std::memcpy(data->GetBuffer(), static_cast<const void*>(&m_value), sizeof(T));
        return false;
    }

    const T& GetValue() const { return m_value; }

private:
    T m_value;
};

} // namespace SQLEngine
} // namespace Tavro
