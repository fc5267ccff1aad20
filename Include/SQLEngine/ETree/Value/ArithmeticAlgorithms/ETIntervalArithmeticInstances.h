// The interval arithmetic nodes: for each of the nine interval classes its
// negation, the sum and the difference of two values of the class, and the
// product and the quotient by a number of each of the eleven numeric kinds
// (the interval always the left operand). Declared here, made once in one translation unit
// per family (without and with seconds), from the lists below.
#pragma once

#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETAddIntervalSecondFunctorT.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETBinaryArithmeticFunctorT.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETDivideIntervalSecondFunctorT.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETMultiplyIntervalFunctorT.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETMultiplyIntervalSecondFunctorT.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETNegateFunctorT.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETSubtractIntervalSecondFunctorT.h"
#include "SQLEngine/ETree/Value/ETBinaryArithmeticExprT.h"
#include "SQLEngine/ETree/Value/ETUnaryArithmeticExprT.h"

// clang-format off
// The eleven numeric kinds an interval is multiplied (and divided) by, as
// X(interval, number).
#define ET_INTERVAL_NUMBERS(X, interval)                   \
    X(interval, ::Tavro::Support::TDWExactNumericType)     \
    X(interval, float)                                     \
    X(interval, double)                                    \
    X(interval, unsigned long long)                        \
    X(interval, long long)                                 \
    X(interval, unsigned int)                              \
    X(interval, int)                                       \
    X(interval, unsigned short)                            \
    X(interval, short)                                     \
    X(interval, signed char)                               \
    X(interval, unsigned char)

// The numeric kind of each type code a number operand may have, as
// X(code, number); every other code has none. BIT counts as an unsigned
// 8-bit integer, REAL is single precision.
#define ET_INTERVAL_NUMBER_KINDS(X)                                  \
    X(::Tavro::Support::TDW_SQL_BIT, unsigned char)                  \
    X(::Tavro::Support::TDW_SQL_NUMERIC, ::Tavro::Support::TDWExactNumericType) \
    X(::Tavro::Support::TDW_SQL_DECIMAL, ::Tavro::Support::TDWExactNumericType) \
    X(::Tavro::Support::TDW_SQL_STINYINT, signed char)               \
    X(::Tavro::Support::TDW_SQL_UTINYINT, unsigned char)             \
    X(::Tavro::Support::TDW_SQL_SSMALLINT, short)                    \
    X(::Tavro::Support::TDW_SQL_USMALLINT, unsigned short)           \
    X(::Tavro::Support::TDW_SQL_SINTEGER, int)                       \
    X(::Tavro::Support::TDW_SQL_UINTEGER, unsigned int)              \
    X(::Tavro::Support::TDW_SQL_SBIGINT, long long)                  \
    X(::Tavro::Support::TDW_SQL_UBIGINT, unsigned long long)         \
    X(::Tavro::Support::TDW_SQL_REAL, float)                         \
    X(::Tavro::Support::TDW_SQL_FLOAT, double)                       \
    X(::Tavro::Support::TDW_SQL_DOUBLE, double)
// clang-format on

// The node over functor<interval, interval, right>.
#define ET_INTERVAL_NODE_INSTANCE(prefix, functor, interval, right) \
    prefix template class ::Tavro::SQLEngine::ETBinaryArithmeticExprT<  \
        ::Tavro::SQLEngine::functor<interval, interval, right>>;

#define ET_INTERVAL_NEGATION_INSTANCE(prefix, interval) \
    prefix template class ::Tavro::SQLEngine::ETUnaryArithmeticExprT<::Tavro::SQLEngine::ETNegateFunctorT<interval>>;

#define ET_INTERVAL_FIELD_INSTANCES(prefix, interval)                                      \
    ET_INTERVAL_NEGATION_INSTANCE(prefix, interval)                                        \
    ET_INTERVAL_NODE_INSTANCE(prefix, ETAddFunctorT, interval, interval)         \
    ET_INTERVAL_NODE_INSTANCE(prefix, ETSubtractFunctorT, interval, interval)

#define ET_INTERVAL_SECOND_INSTANCES(prefix, interval)                                                  \
    ET_INTERVAL_NEGATION_INSTANCE(prefix, interval)                                                     \
    ET_INTERVAL_NODE_INSTANCE(prefix, ETAddIntervalSecondFunctorT, interval, interval)        \
    ET_INTERVAL_NODE_INSTANCE(prefix, ETSubtractIntervalSecondFunctorT, interval, interval)

// The product and the quotient by one number.
#define ET_INTERVAL_FIELD_NUMBER_INSTANCES(prefix, interval, number)           \
    ET_INTERVAL_NODE_INSTANCE(prefix, ETMultiplyIntervalFunctorT, interval, number) \
    ET_INTERVAL_NODE_INSTANCE(prefix, ETDivideFunctorT, interval, number)
#define ET_INTERVAL_SECOND_NUMBER_INSTANCES(prefix, interval, number)                \
    ET_INTERVAL_NODE_INSTANCE(prefix, ETMultiplyIntervalSecondFunctorT, interval, number) \
    ET_INTERVAL_NODE_INSTANCE(prefix, ETDivideIntervalSecondFunctorT, interval, number)

#define ET_DECLARE_INTERVAL_MULTIPLY(interval, number) ET_INTERVAL_FIELD_NUMBER_INSTANCES(extern, interval, number)
#define ET_DECLARE_INTERVAL_SECOND_MULTIPLY(interval, number) \
    ET_INTERVAL_SECOND_NUMBER_INSTANCES(extern, interval, number)
#define ET_DECLARE_INTERVAL_FIELD_CLASS(interval) \
    ET_INTERVAL_FIELD_INSTANCES(extern, interval) ET_INTERVAL_NUMBERS(ET_DECLARE_INTERVAL_MULTIPLY, interval)
#define ET_DECLARE_INTERVAL_SECOND_CLASS(interval) \
    ET_INTERVAL_SECOND_INSTANCES(extern, interval) ET_INTERVAL_NUMBERS(ET_DECLARE_INTERVAL_SECOND_MULTIPLY, interval)
ET_INTERVAL_FIELD_CLASSES(ET_DECLARE_INTERVAL_FIELD_CLASS)
ET_INTERVAL_SECOND_CLASSES(ET_DECLARE_INTERVAL_SECOND_CLASS)
#undef ET_DECLARE_INTERVAL_FIELD_CLASS
#undef ET_DECLARE_INTERVAL_SECOND_CLASS
#undef ET_DECLARE_INTERVAL_MULTIPLY
#undef ET_DECLARE_INTERVAL_SECOND_MULTIPLY
