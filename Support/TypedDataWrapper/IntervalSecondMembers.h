// The member functions that the interval classes with seconds share word for
// word: each forwards to SecondIntervalOps over the class's table. Expanded
// once per class; the constructors from fields and Validate are written
// beside it, since their signatures differ.
#pragma once

#include "IntervalSecondOps.h"

#include "Support/MurmurHashUtility.h"

#include <cstddef>

#define TDW_SECOND_INTERVAL_SHARED_MEMBERS(Class, Ops)                                                              \
    Class::Class(const tavro_wstring& in_value, uint32_t in_leadingPrecision, uint32_t in_fractionalPrecision,      \
                 bool in_throwOnError)                                                                              \
        : Class()                                                                                                   \
    {                                                                                                               \
        const std::string text = in_value.GetAsPlatformString();                                                    \
        Set(text.c_str(), text.size(), in_leadingPrecision, in_fractionalPrecision, in_throwOnError);               \
    }                                                                                                               \
    void Class::Set(const char* in_value, size_t in_length, uint32_t in_leadingPrecision,                           \
                    uint32_t in_fractionalPrecision, bool in_throwOnError)                                          \
    {                                                                                                               \
        Ops::Set(*this, in_value, in_length, in_leadingPrecision, in_fractionalPrecision, in_throwOnError);         \
    }                                                                                                               \
    bool Class::IsValid() const                                                                                     \
    {                                                                                                               \
        return Ops::IsValid(*this);                                                                                 \
    }                                                                                                               \
    std::string Class::ToString(int16_t in_precision) const                                                         \
    {                                                                                                               \
        return Ops::ToString(*this, in_precision);                                                                  \
    }                                                                                                               \
    uint64_t Class::Hash(const unsigned char* in_bytes, uint32_t in_seed) const                                     \
    {                                                                                                               \
        return ::Tavro::Support::MurmurHashUtility::Hash(in_bytes, offsetof(Class, IsNegative) + 1, in_seed);       \
    }                                                                                                               \
    Class Class::Multiply(const TDWExactNumericType& in_number, int16_t in_precision) const                         \
    {                                                                                                               \
        return Ops::Multiply(*this, in_number, in_precision);                                                       \
    }                                                                                                               \
    Class Class::Divide(const TDWExactNumericType& in_number, int16_t in_precision) const                           \
    {                                                                                                               \
        return Ops::Divide(*this, in_number, in_precision);                                                         \
    }                                                                                                               \
    bool Class::operator==(const Class& in_other) const                                                             \
    {                                                                                                               \
        return Ops::Equal(*this, in_other);                                                                         \
    }                                                                                                               \
    bool Class::operator!=(const Class& in_other) const                                                             \
    {                                                                                                               \
        return !Ops::Equal(*this, in_other);                                                                        \
    }                                                                                                               \
    bool Class::operator<(const Class& in_other) const                                                              \
    {                                                                                                               \
        return Ops::Less(*this, in_other);                                                                          \
    }                                                                                                               \
    bool Class::operator<=(const Class& in_other) const                                                             \
    {                                                                                                               \
        return !Ops::Less(in_other, *this);                                                                         \
    }                                                                                                               \
    bool Class::operator>(const Class& in_other) const                                                              \
    {                                                                                                               \
        return Ops::Less(in_other, *this);                                                                          \
    }                                                                                                               \
    bool Class::operator>=(const Class& in_other) const                                                             \
    {                                                                                                               \
        return !Ops::Less(*this, in_other);                                                                         \
    }                                                                                                               \
    Class& Class::operator-()                                                                                       \
    {                                                                                                               \
        Ops::Negate(*this);                                                                                         \
        return *this;                                                                                               \
    }                                                                                                               \
    Class Class::Add(const Class& in_other, int16_t in_precision) const                                             \
    {                                                                                                               \
        return Ops::Add(*this, in_other, false, in_precision);                                                      \
    }                                                                                                               \
    Class Class::Subtract(const Class& in_other, int16_t in_precision) const                                        \
    {                                                                                                               \
        return Ops::Add(*this, in_other, true, in_precision);                                                       \
    }                                                                                                               \
    Class Class::Multiply(unsigned long long in_number, int16_t in_precision) const                                 \
    {                                                                                                               \
        return Ops::Multiply(*this, in_number, false, in_precision);                                                \
    }                                                                                                               \
    Class Class::Multiply(long long in_number, int16_t in_precision) const                                          \
    {                                                                                                               \
        return Ops::Multiply(*this, ::Tavro::Support::Interval::Magnitude(in_number), in_number < 0, in_precision); \
    }                                                                                                               \
    Class Class::Multiply(double in_number, int16_t in_precision) const                                             \
    {                                                                                                               \
        return Ops::Multiply(*this, in_number, in_precision);                                                       \
    }                                                                                                               \
    Class Class::Divide(unsigned long long in_number, int16_t in_precision) const                                   \
    {                                                                                                               \
        return Ops::Divide(*this, in_number, false, in_precision);                                                  \
    }                                                                                                               \
    Class Class::Divide(long long in_number, int16_t in_precision) const                                            \
    {                                                                                                               \
        return Ops::Divide(*this, ::Tavro::Support::Interval::Magnitude(in_number), in_number < 0, in_precision);   \
    }                                                                                                               \
    Class Class::Divide(double in_number, int16_t in_precision) const                                               \
    {                                                                                                               \
        return Ops::Divide(*this, in_number, in_precision);                                                         \
    }
