#pragma once

#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace Tavro {
namespace Support {
namespace Impl {

// Decimal text of a value (character types print as numbers).
template <class T>
std::string SourceToStr(T in_value)
{
    std::ostringstream text;
    text << +in_value;
    return text.str();
}

// Traces "The cast failed: ..." with the types, the failed check, the
// function, line and file, and raises an ErrorException of key
// "NumberCastError" with the value and the failed check as its parameters.
[[noreturn]] void ThrowNumberCastException(const char* in_function,
                                           int in_line,
                                           const std::string& in_value,
                                           const char* in_sourceType,
                                           const char* in_destinationType,
                                           const char* in_file,
                                           const char* in_failedCheck);

template <class T>
constexpr bool IsNegative(T in_value)
{
    if constexpr (std::is_signed<T>::value)
    {
        return in_value < 0;
    }
    else
    {
        (void)in_value;
        return false;
    }
}

// The text of the first check the conversion fails, or null when it is exact.
template <class To, class From>
const char* FailedNumberCastCheck(From in_value)
{
    static_assert(std::is_integral<To>::value && std::is_integral<From>::value, "integer casts only");
    const To converted = static_cast<To>(in_value);
    if (IsNegative(in_value) && !IsNegative(converted))
    {
        return "due to being outside the minimum bound of the new type.";
    }
    if (!IsNegative(in_value) && IsNegative(converted))
    {
        return "due to being outside the maximum bound of the new type.";
    }
    if (static_cast<From>(converted) != in_value)
    {
        return "due to being outside the bound of the new type.";
    }
    return nullptr;
}

} // namespace Impl

// Narrows an integer, raising an ErrorException (DIAG_GENERAL_ERROR,
// SUPPORT_ERROR, "NumberCastError") when the value does not fit To.
//     int32_t n = tavro_number_cast_throw<int32_t>(size, __func__, __FILE__, __LINE__);
template <class To, class From>
To tavro_number_cast_throw(From in_value, const char* in_function, const char* in_file, int in_line)
{
    if (const char* failedCheck = Impl::FailedNumberCastCheck<To>(in_value))
    {
        Impl::ThrowNumberCastException(in_function, in_line, Impl::SourceToStr(in_value), typeid(From).name(),
                                       typeid(To).name(), in_file, failedCheck);
    }
    return static_cast<To>(in_value);
}

// The form used where a value beyond the range would exceed the limits of an
// interface (lengths handed to the encoding converters). Those values come from
// application and server data, so a failure raises the same ErrorException as
// tavro_number_cast_throw rather than ending the process.
template <class To, class From>
To tavro_number_cast_release(From in_value, const char* in_function, const char* in_file, int in_line)
{
    return tavro_number_cast_throw<To>(in_value, in_function, in_file, in_line);
}

} // namespace Support
} // namespace Tavro
