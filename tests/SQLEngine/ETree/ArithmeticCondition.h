// c + 1 > ? over an INTEGER column held in memory, as the engine builds it
// (a typed comparison over a typed addition, a literal and a parameter), and
// the same condition as plain C++ with the same overflow check: the
// benchmark's pair and the subject of the test that evaluating it allocates
// nothing.
#pragma once

#include "ArrayColumnValue.h"
#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETComparisonRelations.h"
#include "SQLEngine/ETree/Boolean/ETComparisonT.h"
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETNumericArithmeticInstances.h"
#include "SQLEngine/ETree/Value/ETArithmeticExprFactory.h"
#include "SQLEngine/ETree/Value/ETFixedLiteral.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace ETreeTesting {

// in_type is the INTEGER type of the column, the literal and the parameter.
// The addition is built directly or, with in_byFactory, by the arithmetic
// factory.
inline Tavro::Support::AutoPtr<Tavro::SQLEngine::ETBooleanExpr> MakeColumnPlusOneGreaterThanParameter(
    Tavro::Support::SqlTypeMetadata* in_type, const std::vector<int32_t>& in_column, const size_t& in_row,
    const Tavro::Support::SharedPtr<Tavro::SQLEngine::ETParameterData>& in_parameter, bool in_byFactory = false)
{
    using namespace Tavro::SQLEngine;
    using Tavro::Support::SharedPtr;
    SharedPtr<ETValueExpr> column(new ArrayColumnValue<int32_t>(in_column, in_row));
    SharedPtr<ETValueExpr> one(new ETFixedLiteral<int>(Tavro::Support::tavro_wstring("1")));
    SharedPtr<ETValueExpr> sum =
        in_byFactory ? ETArithmeticExprFactory::MakeNewExpr(SE_ARITH_ADDITION, in_type, in_type, column, in_type, one)
                     : SharedPtr<ETValueExpr>(new ETBinaryArithmeticExprT<ETAddFunctorT<int, int, int>>(
                           SE_ARITH_ADDITION, in_type, column, in_type, one));
    return Tavro::Support::AutoPtr<ETBooleanExpr>(new ETComparisonT<ETGTFunctorT<int>>(
        SE_COMP_GT, in_type, sum, SharedPtr<ETValueExpr>(new ETParameter(in_parameter))));
}

// The rows whose value plus 1 exceeds the bound; an overflowing sum raises.
inline size_t PlainColumnPlusOneGreaterThan(const std::vector<int32_t>& in_column, int32_t in_bound)
{
    size_t matches = 0;
    for (const int32_t value : in_column)
    {
        int32_t sum;
        if (__builtin_add_overflow(value, 1, &sum))
        {
            throw std::overflow_error("c + 1");
        }
        matches += (sum > in_bound) ? 1 : 0;
    }
    return matches;
}

} // namespace ETreeTesting
