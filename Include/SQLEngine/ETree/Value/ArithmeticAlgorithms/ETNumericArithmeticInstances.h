// The numeric arithmetic nodes: the four binary operators over each of the
// eleven numeric value types (result, left and right of one type) and the
// negation over the seven signed ones. Declared here, made once in their
// translation unit, so that users do not compile all 51 classes.
#pragma once

#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETBinaryArithmeticFunctorT.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETNegateFunctorT.h"
#include "SQLEngine/ETree/Value/ETBinaryArithmeticExprT.h"
#include "SQLEngine/ETree/Value/ETUnaryArithmeticExprT.h"
#include "SQLEngine/ETree/Value/ETNumericTypeLists.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"


#define ET_BINARY_ARITHMETIC_INSTANCES(prefix, type)                   \
    prefix template class ::Tavro::SQLEngine::ETBinaryArithmeticExprT< \
        ::Tavro::SQLEngine::ETAddFunctorT<type, type, type>>;          \
    prefix template class ::Tavro::SQLEngine::ETBinaryArithmeticExprT< \
        ::Tavro::SQLEngine::ETSubtractFunctorT<type, type, type>>;     \
    prefix template class ::Tavro::SQLEngine::ETBinaryArithmeticExprT< \
        ::Tavro::SQLEngine::ETMultiplyFunctorT<type, type, type>>;     \
    prefix template class ::Tavro::SQLEngine::ETBinaryArithmeticExprT< \
        ::Tavro::SQLEngine::ETDivideFunctorT<type, type, type>>;

#define ET_NEGATION_INSTANCE(prefix, type) \
    prefix template class ::Tavro::SQLEngine::ETUnaryArithmeticExprT<::Tavro::SQLEngine::ETNegateFunctorT<type>>;

#define ET_DECLARE_BINARY_ARITHMETIC_INSTANCES(type) ET_BINARY_ARITHMETIC_INSTANCES(extern, type)
#define ET_DECLARE_NEGATION_INSTANCE(type) ET_NEGATION_INSTANCE(extern, type)
ET_NUMERIC_TYPES(ET_DECLARE_BINARY_ARITHMETIC_INSTANCES)
ET_SIGNED_NUMERIC_TYPES(ET_DECLARE_NEGATION_INSTANCE)
#undef ET_DECLARE_BINARY_ARITHMETIC_INSTANCES
#undef ET_DECLARE_NEGATION_INSTANCE
