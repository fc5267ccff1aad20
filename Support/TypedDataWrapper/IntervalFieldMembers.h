// The member functions that every interval class shares word for word,
// whether it holds seconds or not: validity, hash, comparisons and negation,
// each forwarding to the class's operations over its table. Expanded through
// the shared-members macro of each kind of class.
#pragma once

#include "Support/MurmurHashUtility.h"

#include <cstddef>

// Defines members outside the class and not inline, so expand it once per class, in a source file.
// Hash reads in_bytes, not this object, and covers everything up to and including one byte of
// IsNegative: at offset 12, 13 bytes. Fields placed after IsNegative stay out of the hash, and any
// padding before it goes in, so callers must supply that many bytes with settled padding. All
// orderings derive from Ops::Less, so it must be a total order that agrees with Ops::Equal.
// Negation changes the object itself: after -x, x is negated.
#define TDW_INTERVAL_FIELD_MEMBERS(Class, Ops)                                                                \
    bool Class::IsValid() const                                                                               \
    {                                                                                                         \
        return Ops::IsValid(*this);                                                                           \
    }                                                                                                         \
    uint64_t Class::Hash(const unsigned char* in_bytes, uint32_t in_seed) const                               \
    {                                                                                                         \
        return ::Tavro::Support::MurmurHashUtility::Hash(in_bytes, offsetof(Class, IsNegative) + 1, in_seed); \
    }                                                                                                         \
    bool Class::operator==(const Class& in_other) const                                                       \
    {                                                                                                         \
        return Ops::Equal(*this, in_other);                                                                   \
    }                                                                                                         \
    bool Class::operator!=(const Class& in_other) const                                                       \
    {                                                                                                         \
        return !Ops::Equal(*this, in_other);                                                                  \
    }                                                                                                         \
    bool Class::operator<(const Class& in_other) const                                                        \
    {                                                                                                         \
        return Ops::Less(*this, in_other);                                                                    \
    }                                                                                                         \
    bool Class::operator<=(const Class& in_other) const                                                       \
    {                                                                                                         \
        return !Ops::Less(in_other, *this);                                                                   \
    }                                                                                                         \
    bool Class::operator>(const Class& in_other) const                                                        \
    {                                                                                                         \
        return Ops::Less(in_other, *this);                                                                    \
    }                                                                                                         \
    bool Class::operator>=(const Class& in_other) const                                                       \
    {                                                                                                         \
        return !Ops::Less(*this, in_other);                                                                   \
    }                                                                                                         \
    Class& Class::operator-()                                                                                 \
    {                                                                                                         \
        Ops::Negate(*this);                                                                                   \
        return *this;                                                                                         \
    }
