// The date-time arithmetic nodes: a TIMESTAMP, TIME or DATE moved by an
// interval (46), a DATE or TIMESTAMP moved by an integer count of days of
// each width and signedness (32), the difference of two dates in days (2) and the negation of a DATE
// or TIMESTAMP (2). The date-time value is always the left operand. Declared
// here, made once in their translation unit.
//
// A day count goes to the value class's operator+ or operator- as it is: a
// subtraction negates nothing itself (the smallest BIGINT has no negation),
// and the value class clamps a count far beyond the calendar before it
// computes, refusing it as a date out of range.
#pragma once

#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETBinaryArithmeticFunctorT.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETIntervalFunctors.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETNegateFunctorT.h"
#include "SQLEngine/ETree/Value/ETBinaryArithmeticExprT.h"
#include "SQLEngine/ETree/Value/ETUnaryArithmeticExprT.h"

// clang-format off
#define ET_DAY_COUNT_TYPES(X, dateTime) \
    X(dateTime, signed char)            \
    X(dateTime, short)                  \
    X(dateTime, int)                    \
    X(dateTime, long long)              \
    X(dateTime, unsigned char)          \
    X(dateTime, unsigned short)         \
    X(dateTime, unsigned int)           \
    X(dateTime, unsigned long long)
// clang-format on

#define ET_DAY_COUNT_INSTANCES(prefix, dateTime, count)                                                    \
    prefix template class ::Tavro::SQLEngine::ETBinaryArithmeticExprT<                                     \
        ::Tavro::SQLEngine::ETAddFunctorT<::Tavro::Support::dateTime, ::Tavro::Support::dateTime, count>>; \
    prefix template class ::Tavro::SQLEngine::ETBinaryArithmeticExprT<                                     \
        ::Tavro::SQLEngine::ETSubtractFunctorT<::Tavro::Support::dateTime, ::Tavro::Support::dateTime, count>>;

#define ET_DATE_INSTANCES(prefix, dateTime)                                                                      \
    prefix template class ::Tavro::SQLEngine::ETBinaryArithmeticExprT<                                           \
        ::Tavro::SQLEngine::ETSubtractFunctorT<double, ::Tavro::Support::dateTime, ::Tavro::Support::dateTime>>; \
    prefix template class ::Tavro::SQLEngine::ETUnaryArithmeticExprT<                                            \
        ::Tavro::SQLEngine::ETNegateFunctorT<::Tavro::Support::dateTime>>;

#define ET_INTERVAL_INSTANCES(prefix, type, kind)                           \
    prefix template class ::Tavro::SQLEngine::ETBinaryArithmeticExprT<      \
        ::Tavro::SQLEngine::ETIntervalFunctorAdd##type##AndInterval##kind>; \
    prefix template class ::Tavro::SQLEngine::ETBinaryArithmeticExprT<      \
        ::Tavro::SQLEngine::ETIntervalFunctorSubtract##type##AndInterval##kind>;

#define ET_ALL_DATETIME_INSTANCES(prefix)                \
    ET_DATETIME_INTERVAL_PAIRS(prefix##_INTERVAL)        \
    ET_DAY_COUNT_TYPES(prefix##_DAY_COUNT, TDWTimestamp) \
    ET_DAY_COUNT_TYPES(prefix##_DAY_COUNT, TDWDate)      \
    prefix##_DATE(TDWTimestamp) prefix##_DATE(TDWDate)

#define ET_DECLARE_INTERVAL(type, kind) ET_INTERVAL_INSTANCES(extern, type, kind)
#define ET_DECLARE_DAY_COUNT(dateTime, count) ET_DAY_COUNT_INSTANCES(extern, dateTime, count)
#define ET_DECLARE_DATE(dateTime) ET_DATE_INSTANCES(extern, dateTime)
ET_ALL_DATETIME_INSTANCES(ET_DECLARE)
#undef ET_DECLARE_INTERVAL
#undef ET_DECLARE_DAY_COUNT
#undef ET_DECLARE_DATE
