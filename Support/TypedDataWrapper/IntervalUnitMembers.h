// The member functions that the interval classes without seconds share
// word for word: each forwards to UnitIntervalOps over the class's table.
// Expanded once in the .cpp of each class; the constructors from fields and
// Validate are written there, since their signatures differ.
#pragma once

#include "IntervalFieldMembers.h"
#include "IntervalUnitOps.h"

// Everything but Set and the double and exact multiplications, which the
// single-field class does its own way.
#define TDW_UNIT_INTERVAL_SHARED_MEMBERS(Class, Ops)                                                               \
    TDW_INTERVAL_FIELD_MEMBERS(Class, Ops)                                                                         \
    Class::Class(const tavro_wstring& in_value, uint32_t in_leadingFieldPrecision, bool in_throwOnError) : Class() \
    {                                                                                                              \
        const std::string text = in_value.GetAsPlatformString();                                                   \
        Set(text.c_str(), text.size(), in_leadingFieldPrecision, in_throwOnError);                                 \
    }                                                                                                              \
    std::string Class::ToString() const                                                                            \
    {                                                                                                              \
        return Ops::ToString(*this);                                                                               \
    }                                                                                                              \
    Class Class::operator/(const TDWExactNumericType& in_number) const                                             \
    {                                                                                                              \
        return Ops::Divide(*this, in_number);                                                                      \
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

// The members of the classes with a leading field and further fields: Set
// parses through the shared field parser, and the double and exact
// multiplications truncate the product to whole units of the last field.
#define TDW_UNIT_INTERVAL_MULTI_FIELD_MEMBERS(Class, Ops)                                                            \
    void Class::Set(const char* in_value, size_t in_length, uint32_t in_leadingFieldPrecision, bool in_throwOnError) \
    {                                                                                                                \
        Ops::Set(*this, in_value, in_length, in_leadingFieldPrecision, in_throwOnError);                             \
    }                                                                                                                \
    Class Class::operator*(double in_number) const                                                                   \
    {                                                                                                                \
        return Ops::Multiply(*this, in_number);                                                                      \
    }                                                                                                                \
    Class Class::operator*(const TDWExactNumericType& in_number) const                                               \
    {                                                                                                                \
        return Ops::Multiply(*this, in_number);                                                                      \
    }
