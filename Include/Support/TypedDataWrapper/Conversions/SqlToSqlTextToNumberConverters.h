// SQL-to-SQL converters from character text into integers, floating point,
// exact decimals and BIT. Wide text is first narrowed to one byte per code
// unit (a character beyond U+00FF is no part of a number: 22018); the space
// character alone is trimmed at both ends. The converted length becomes the
// size of the target's value before the text is read, whatever the outcome.
#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlExactConverters.h"
#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/TextParsing.h"
#include "Support/TypedDataWrapper/SingleRowConversionListener.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstdint>
#include <type_traits>

namespace Tavro {
namespace Support {

namespace SqlToSqlImpl {

/// Runs in_read(text, length) over the source's text, narrowed first when
/// Wide; a wide text that does not narrow gives 22018 without being read.
template <bool Wide, class Read>
AutoPtr<ConversionResult> ReadSourceText(SqlData& in_source, Read&& in_read)
{
    const void* const text = in_source.GetBuffer();
    if constexpr (Wide)
    {
        NarrowedText narrowed;
        if (!narrowed.Narrow(text, in_source.GetLength(), in_source.GetMetadata()->GetEncoding()))
        {
            return ConversionResult::INVALID_CHAR_VAL_FOR_CAST();
        }
        return in_read(narrowed.GetText(), narrowed.GetLength());
    }
    else
    {
        return in_read(static_cast<const char*>(text), static_cast<size_t>(in_source.GetLength()));
    }
}

/// The text rule of a target value type: the integer rule, the floating-point
/// rule, the exact rule and the bit rule.
template <class T>
AutoPtr<ConversionResult> ReadTextInto(const char* in_text, size_t in_length, SqlData& io_target)
{
    if constexpr (std::is_same<T, TDWExactNumericType>::value)
    {
        SingleRowConversionListener listener;
        TDWExactNumericType value;
        if (!StringTypesConversion::DoConvertCharToSqlExactNumeric(in_text, in_length, value, listener, nullptr,
                                                                   nullptr))
        {
            return listener.TakeResult();
        }
        return QENExactNumToQENExactNumCvt::ConvertNumeric(value, 0, SqlToSql::ValueIn<TDWExactNumericType>(io_target),
                                                           *io_target.GetMetadata());
    }
    else if constexpr (std::is_floating_point<T>::value)
    {
        return StringTypesConversion::StringToApproxNum<T>(in_text, in_length,
                                                            static_cast<T*>(io_target.GetBuffer()));
    }
    else
    {
        static_assert(std::is_integral<T>::value, "integers, floating point and exact decimals");
        SingleRowConversionListener listener;
        T value = 0;
        StringTypesConversion::StringToInteger(in_text, in_length, false, value, listener);
        std::memcpy(io_target.GetBuffer(), &value, sizeof(T));
        return listener.TakeResult();
    }
}

/// Text of the narrow or wide kind into a value of type T.
template <bool Wide, class T>
class TextToValueCvt : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override
    {
        if (SqlToSql::PassNull(in_source, in_target))
        {
            return AutoPtr<ConversionResult>();
        }
        in_target.SetConvertedLength(sizeof(T));
        return ReadSourceText<Wide>(in_source, [&in_target](const char* in_text, size_t in_length) {
            return ReadTextInto<T>(in_text, in_length, in_target);
        });
    }
};

/// The bit rule: "0" and "1" at once, then the value of the text as an exact
/// decimal: 0 and 1 exactly, below 0 and from 2 out of range, between them
/// cut (to 0 rounded up, to 1 rounded down). Empty text and the special names
/// are out of range, side invalid.
AutoPtr<ConversionResult> StringToBit(const char* in_text, size_t in_length, uint8_t& out_bit);

/// Text of the narrow or wide kind into BIT.
template <bool Wide>
class TextToBitCvt : public ISqlToSqlConverter
{
public:
    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override
    {
        if (SqlToSql::PassNull(in_source, in_target))
        {
            return AutoPtr<ConversionResult>();
        }
        in_target.SetConvertedLength(1);
        return ReadSourceText<Wide>(in_source, [&in_target](const char* in_text, size_t in_length) {
            return StringToBit(in_text, in_length, *static_cast<uint8_t*>(in_target.GetBuffer()));
        });
    }
};

} // namespace SqlToSqlImpl

/// Narrow text into the integer type T by StringToInteger (a cut fraction
/// is a warning).
template <class T>
class CharToNumCvt final : public SqlToSqlImpl::TextToValueCvt<false, T>
{
    static_assert(std::is_integral<T>::value, "integers");
};

/// Wide text into the integer type T.
template <class T>
class WCharToNumCvt final : public SqlToSqlImpl::TextToValueCvt<true, T>
{
    static_assert(std::is_integral<T>::value, "integers");
};

/// Narrow text into float or double by StringToApproxNum.
template <class F>
class CharToApproxNumCvt final : public SqlToSqlImpl::TextToValueCvt<false, F>
{
    static_assert(std::is_floating_point<F>::value, "float or double");
};

template <class F>
class WCharToApproxNumCvt final : public SqlToSqlImpl::TextToValueCvt<true, F>
{
    static_assert(std::is_floating_point<F>::value, "float or double");
};

/// Text (V is char* or wchar_t*) into an exact decimal, fitted to the
/// target's scale and precision as exact decimals are.
template <class V>
class CharToExactNumCvt final : public SqlToSqlImpl::TextToValueCvt<std::is_same<V, wchar_t*>::value,
                                                                    TDWExactNumericType>
{
    static_assert(std::is_same<V, char*>::value || std::is_same<V, wchar_t*>::value, "narrow or wide text");
};

/// Text (V is char* or wchar_t*) into BIT.
template <class V>
class CharToBitCvt final : public SqlToSqlImpl::TextToBitCvt<std::is_same<V, wchar_t*>::value>
{
    static_assert(std::is_same<V, char*>::value || std::is_same<V, wchar_t*>::value, "narrow or wide text");
};

} // namespace Support
} // namespace Tavro
