// What the arithmetic node benchmarks share: a binary node over two columns
// held in memory, read at a shared row cursor, and the loop that pulls every
// row of them into one result holder, the platform and typed-data singletons
// set up around it.
#pragma once

#include "ArrayColumnValue.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ETBinaryArithmeticExprT.h"
#include "Support/AutoPtr.h"
#include "Support/Platform.h"
#include "Support/SharedObject.h"
#include "typed_data_singletons.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FerrowBench {

// in_build(row, resultType) makes the node over the cursor row and sets the
// result type.
template <class Build>
void RunNodeOverRows(benchmark::State& state, size_t in_rows, Build in_build)
{
    Tavro::Support::Platform::InitializePlatform();
    {
        FerrowTest::TypedDataSingletons singletons;
        size_t row = 0;
        Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> resultType;
        Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> node = in_build(row, resultType);
        Tavro::SQLEngine::ETDataRequest result(resultType.Get(), true);
        for (auto _ : state)
        {
            for (row = 0; row < in_rows; ++row)
            {
                result.GetSqlData()->SetNull(false);
                node->RetrieveData(result);
            }
            benchmark::DoNotOptimize(result.GetSqlData()->GetBuffer());
        }
    }
    Tavro::Support::Platform::UninitializePlatform();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in_rows));
}

template <class F, class L, class R>
Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr>
MakeColumnNode(Tavro::SQLEngine::SEArithmeticExprType in_operator, Tavro::Support::SqlTypeMetadata* in_leftType,
               const std::vector<L>& in_left, Tavro::Support::SqlTypeMetadata* in_rightType,
               const std::vector<R>& in_right, const size_t& in_row)
{
    using Tavro::SQLEngine::ETValueExpr;
    using Tavro::Support::SharedPtr;
    return SharedPtr<ETValueExpr>(new Tavro::SQLEngine::ETBinaryArithmeticExprT<F>(
        in_operator, in_leftType, SharedPtr<ETValueExpr>(new ETreeTesting::ArrayColumnValue<L>(in_left, in_row)),
        in_rightType, SharedPtr<ETValueExpr>(new ETreeTesting::ArrayColumnValue<R>(in_right, in_row))));
}

} // namespace FerrowBench
