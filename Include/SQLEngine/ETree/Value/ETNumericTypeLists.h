#pragma once

// The native value types of the numeric nodes, as lists X(type): the seven
// signed ones and all eleven. Instances over the numeric types are made from
// these lists.

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

// clang-format off
#define ET_SIGNED_NUMERIC_TYPES(X) \
    X(signed char)                 \
    X(short)                       \
    X(int)                         \
    X(long long)                   \
    X(float)                       \
    X(double)                      \
    X(::Tavro::Support::TDWExactNumericType)

#define ET_NUMERIC_TYPES(X)        \
    ET_SIGNED_NUMERIC_TYPES(X)     \
    X(unsigned char)               \
    X(unsigned short)              \
    X(unsigned int)                \
    X(unsigned long long)
// clang-format on
