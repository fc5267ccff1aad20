// Value nodes row by row: an uncorrelated scalar subquery, whose value is
// computed once at Open and then read for each of 10 million rows, beside
// copying the same value into the consumer's holder (target within 2 times).
#include "bench_etree_engine.h"
#include "bench_reference.h"

#include "FakeRelation.h"
#include "SQLEngine/ETree/MemManager/MemScopeManager.h"
#include "SQLEngine/ETree/Value/ETValueSubQuery.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <cstring>

namespace {

using namespace ETreeTesting;
using FerrowBench::WithEngine;
using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;

// Both benchmarks loop over this count and report it as items, which keeps their rates comparable
// per row.
constexpr size_t ROWS = 10 * 1000 * 1000;
constexpr int32_t VALUE = 424242;

void BM_UncorrelatedSubqueryReadPerRow(benchmark::State& state)
{
    WithEngine([&] {
        AutoPtr<Tavro::Support::SqlTypeMetadata> type =
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                ->CreateNewSqlTypeMetadata(SQL_INTEGER);
        // The relation has one column and one row, so the subquery yields a single value. The type
        // is declared before the subquery and therefore outlives it, which matters because only a
        // raw pointer is passed.
        ETValueSubQuery subquery(
            AutoPtr<ETRelationalExpr>(new FakeRelation({SQL_INTEGER}, {{TestCell::Int32(VALUE)}})), type.Get(),
            false, nullptr);
        // Opening comes before the first read and outside the timed loop, so computing the value
        // is not measured.
        subquery.Open();
        ETDataRequest request(SQL_INTEGER, false);
        Tavro::Support::SqlData* data = request.GetSqlData();
        for (auto _ : state)
        {
            // 424242 added ten million times is about 4.2 * 10^12, far beyond 32 bits.
            int64_t sum = 0;
            for (size_t row = 0; row < ROWS; ++row)
            {
                // One request serves all rows, so the null flag and length left by the previous
                // row are cleared before each read.
                data->SetNull(false);
                data->SetLength(0);
                subquery.RetrieveData(request);
                sum += *static_cast<const int32_t*>(data->GetBuffer());
            }
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
    });
}

void BM_CopyTheValue(benchmark::State& state)
{
    WithEngine([&] {
        // This holder plays the part of the subquery's stored value and is filled once, before
        // timing starts.
        ETDataRequest stored(SQL_INTEGER, false);
        std::memcpy(stored.GetSqlData()->GetBuffer(), &VALUE, sizeof(VALUE));
        ETDataRequest request(SQL_INTEGER, false);
        Tavro::Support::SqlData* source = stored.GetSqlData();
        Tavro::Support::SqlData* data = request.GetSqlData();
        for (auto _ : state)
        {
            int64_t sum = 0;
            for (size_t row = 0; row < ROWS; ++row)
            {
                data->SetNull(source->IsNull());
                // Exposing the source buffer keeps the compiler from treating its contents as
                // known and moving the copy out of the loop.
                benchmark::DoNotOptimize(source->GetBuffer());
                std::memcpy(data->GetBuffer(), source->GetBuffer(), source->GetLength());
                sum += *static_cast<const int32_t*>(data->GetBuffer());
            }
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ROWS));
    });
}

// Registration happens while this constant is initialised.
const auto g_subquery = FerrowBench::RegisterWithReference(
    "BM_UncorrelatedSubqueryReadPerRow", BM_UncorrelatedSubqueryReadPerRow, "copying the value", BM_CopyTheValue);

} // namespace
