// The member functions that the interval classes without seconds share
// word for word: each forwards to UnitIntervalOps over the class's table.
// Expanded once in the .cpp of each class; the constructors from fields, Set
// and Validate are written there, since their signatures differ.
#pragma once

#include "IntervalUnitOps.h"

#include "Support/MurmurHashUtility.h"

#include <cstddef>

// Everything but the double and exact multiplications, which the
// single-field class tests differently.
#define TDW_UNIT_INTERVAL_SHARED_MEMBERS(Class, Ops)                                                               \
    Class::Class(const tavro_wstring& in_value, uint32_t in_leadingFieldPrecision, bool in_throwOnError) : Class() \
    {                                                                                                              \
        const std::string text = in_value.GetAsPlatformString();                                                   \
        Set(text.c_str(), text.size(), in_leadingFieldPrecision, in_throwOnError);                                 \
    }                                                                                                              \
    bool Class::IsValid() const                                                                                    \
    {                                                                                                              \
        return Ops::IsValid(*this);                                                                                \
    }                                                                                                              \
    std::string Class::ToString() const                                                                            \
    {                                                                                                              \
        return Ops::ToString(*this);                                                                               \
    }                                                                                                              \
    uint64_t Class::Hash(const unsigned char* in_bytes, uint32_t in_seed) const                                    \
    {                                                                                                              \
        return ::Tavro::Support::MurmurHashUtility::Hash(in_bytes, offsetof(Class, IsNegative) + 1, in_seed);      \
    }                                                                                                              \
    Class Class::operator/(const TDWExactNumericType& in_number) const                                             \
    {                                                                                                              \
        return Ops::Divide(*this, in_number);                                                                      \
    }                                                                                                              \
    bool Class::operator==(const Class& in_other) const                                                            \
    {                                                                                                              \
        return Ops::Equal(*this, in_other);                                                                        \
    }                                                                                                              \
    bool Class::operator!=(const Class& in_other) const                                                            \
    {                                                                                                              \
        return !Ops::Equal(*this, in_other);                                                                       \
    }                                                                                                              \
    bool Class::operator<(const Class& in_other) const                                                             \
    {                                                                                                              \
        return Ops::Less(*this, in_other);                                                                         \
    }                                                                                                              \
    bool Class::operator<=(const Class& in_other) const                                                            \
    {                                                                                                              \
        return !Ops::Less(in_other, *this);                                                                        \
    }                                                                                                              \
    bool Class::operator>(const Class& in_other) const                                                             \
    {                                                                                                              \
        return Ops::Less(in_other, *this);                                                                         \
    }                                                                                                              \
    bool Class::operator>=(const Class& in_other) const                                                            \
    {                                                                                                              \
        return !Ops::Less(*this, in_other);                                                                        \
    }                                                                                                              \
    Class& Class::operator-()                                                                                      \
    {                                                                                                              \
        Ops::Negate(*this);                                                                                        \
        return *this;                                                                                              \
    }                                                                                                              \
    Class Class::operator+(const Class& in_other) const                                                            \
    {                                                                                                              \
        return Ops::AddChecked(*this, in_other, false);                                                            \
    }                                                                                                              \
    Class Class::operator-(const Class& in_other) const                                                            \
    {                                                                                                              \
        return Ops::AddChecked(*this, in_other, true);                                                             \
    }                                                                                                              \
    Class& Class::operator+=(const Class& in_other)                                                                \
    {                                                                                                              \
        Ops::AddInPlace(*this, in_other);                                                                          \
        return *this;                                                                                              \
    }                                                                                                              \
    Class Class::operator*(unsigned long long in_number) const                                                     \
    {                                                                                                              \
        return Ops::Multiply(*this, in_number, false);                                                             \
    }                                                                                                              \
    Class Class::operator*(long long in_number) const                                                              \
    {                                                                                                              \
        return Ops::Multiply(*this, ::Tavro::Support::Interval::Magnitude(in_number), in_number < 0);              \
    }                                                                                                              \
    Class Class::operator/(unsigned long long in_number) const                                                     \
    {                                                                                                              \
        return Ops::Divide(*this, in_number, false);                                                               \
    }                                                                                                              \
    Class Class::operator/(long long in_number) const                                                              \
    {                                                                                                              \
        return Ops::Divide(*this, ::Tavro::Support::Interval::Magnitude(in_number), in_number < 0);                \
    }                                                                                                              \
    Class Class::operator/(double in_number) const                                                                 \
    {                                                                                                              \
        return Ops::Divide(*this, in_number);                                                                      \
    }

// The double and exact multiplications of the classes with a leading field
// and further fields: the product is truncated to whole units of the last
// field.
#define TDW_UNIT_INTERVAL_NON_INTEGER_PRODUCTS(Class, Ops)             \
    Class Class::operator*(double in_number) const                     \
    {                                                                  \
        return Ops::Multiply(*this, in_number);                        \
    }                                                                  \
    Class Class::operator*(const TDWExactNumericType& in_number) const \
    {                                                                  \
        return Ops::Multiply(*this, in_number);                        \
    }
