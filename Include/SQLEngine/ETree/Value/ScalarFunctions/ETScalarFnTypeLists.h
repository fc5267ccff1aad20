#pragma once

// The value types of the scalar functions and of their argument holders, as
// lists: X(type) or X(type, type ...). Instances of the function templates
// and of the holders are made from these lists, never by hand.

#include "SQLEngine/ETree/Value/ETNumericTypeLists.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

// A list's entry F(X, T) hands the type to the consumer X in the shape F
// gives it: paired with int, paired with itself, or as the source of
// EXTRACT.
#define ET_TYPE_WITH_INT(X, T) X(T, int)
#define ET_TYPE_WITH_ITSELF(X, T) X(T, T)
#define ET_TYPE_EXTRACTED(X, T) X(unsigned char, T)

// The eight numeric types of ROUND, TRUNCATE and MOD whose holders are not
// shared with other functions ((int, int), (double, ...), (unsigned char, ...)):
// the numeric types but int, double and unsigned char.
#define ET_SCALAR_OTHER_NUMERIC_TYPES_AS(X, F) \
    F(X, signed char)                          \
    F(X, short)                                \
    F(X, unsigned short)                       \
    F(X, unsigned int)                         \
    F(X, long long)                            \
    F(X, unsigned long long)                   \
    F(X, float)                                \
    F(X, ::Tavro::Support::TDWExactNumericType)

#define ET_SCALAR_EXTRACT_SOURCE_TYPES_AS(X, F)     \
    F(X, ::Tavro::Support::TDWYearMonthInterval)    \
    F(X, ::Tavro::Support::TDWSecondInterval)       \
    F(X, ::Tavro::Support::TDWMinuteSecondInterval) \
    F(X, ::Tavro::Support::TDWHourSecondInterval)   \
    F(X, ::Tavro::Support::TDWHourMinuteInterval)   \
    F(X, ::Tavro::Support::TDWDaySecondInterval)    \
    F(X, ::Tavro::Support::TDWDayMinuteInterval)    \
    F(X, ::Tavro::Support::TDWDayHourInterval)      \
    F(X, ::Tavro::Support::TDWSingleFieldInterval)  \
    F(X, ::Tavro::Support::TDWTimestamp)

// The 49 argument holders (the numeric types of the unary ones are those of
// ET_NUMERIC_TYPES): 12 unary, 31 binary, 5 ternary, 1 quaternary.
#define ET_UNARY_HOLDER_TYPES(X) \
    ET_NUMERIC_TYPES(X)          \
    X(::Tavro::Support::TDWTimestamp)

#define ET_BINARY_HOLDER_TYPES(X)                            \
    X(int, int)                                              \
    X(double, int)                                           \
    X(unsigned char, int)                                    \
    X(double, double)                                        \
    X(unsigned char, unsigned char)                          \
    ET_SCALAR_OTHER_NUMERIC_TYPES_AS(X, ET_TYPE_WITH_INT)    \
    ET_SCALAR_OTHER_NUMERIC_TYPES_AS(X, ET_TYPE_WITH_ITSELF) \
    ET_SCALAR_EXTRACT_SOURCE_TYPES_AS(X, ET_TYPE_EXTRACTED)

#define ET_TERNARY_HOLDER_TYPES(X)                              \
    X(unsigned char, int, int)                                  \
    X(unsigned char, unsigned char, int)                        \
    X(unsigned char, unsigned char, unsigned char)              \
    X(unsigned char, long long, ::Tavro::Support::TDWTimestamp) \
    X(unsigned char, ::Tavro::Support::TDWTimestamp, ::Tavro::Support::TDWTimestamp)

#define ET_QUATERNARY_HOLDER_TYPES(X) X(unsigned char, int, int, unsigned char)
