// Application buffer holders and type metadata. Targets: a pool Get and
// Release pair, uncontended, under 100 ns; SQL type metadata creation close to
// the cost of copying finished metadata (the allocations any creation needs:
// the object and its texts). References in the same run: a bare mutex
// lock/unlock pair twice (the floor of two guarded stack operations), a new
// holder made and freed each time (what the pool saves), Clone of finished
// SQL metadata and a heap copy of finished C metadata.

#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <mutex>

using namespace Tavro::Support;

namespace {

constexpr int16_t SQL_C_SLONG_CODE = -16;
constexpr int16_t SQL_C_CHAR_CODE = 1;
constexpr int16_t SQL_INTEGER_CODE = 4;
constexpr int16_t SQL_VARCHAR_CODE = 12;
constexpr int16_t SQL_TYPE_TIMESTAMP_CODE = 93;

struct CFactory
{
    CFactory() { m_factory.SetSqlCDataTypeUtilities(&m_utilities); }
    SqlCDataTypeUtilities m_utilities;
    SqlCTypeMetadataFactory m_factory;
};

struct SqlFactory
{
    SqlFactory() { m_factory.SetSqlDataTypeUtilities(&m_utilities); }
    SqlDataTypeUtilities m_utilities;
    SqlTypeMetadataFactory m_factory;
};

void BM_PoolGetReleaseSameType(benchmark::State& state)
{
    CFactory c;
    SqlCDataPool pool(c.m_factory);
    for (auto _ : state)
    {
        AutoPtr<SqlCData> data = pool.Get(SQL_C_SLONG_CODE);
        benchmark::DoNotOptimize(data.Get());
        pool.Release(data);
    }
}
BENCHMARK(BM_PoolGetReleaseSameType);

// Alternating C types: every Get makes new metadata.
void BM_PoolGetReleaseRetyped(benchmark::State& state)
{
    CFactory c;
    SqlCDataPool pool(c.m_factory);
    int16_t cType = SQL_C_SLONG_CODE;
    for (auto _ : state)
    {
        cType = (SQL_C_SLONG_CODE == cType) ? SQL_C_CHAR_CODE : SQL_C_SLONG_CODE;
        AutoPtr<SqlCData> data = pool.Get(cType);
        benchmark::DoNotOptimize(data.Get());
        pool.Release(data);
    }
}
BENCHMARK(BM_PoolGetReleaseRetyped);

void BM_Reference_MutexTwice(benchmark::State& state)
{
    std::mutex mutex;
    for (auto _ : state)
    {
        mutex.lock();
        mutex.unlock();
        mutex.lock();
        mutex.unlock();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Reference_MutexTwice)
    ->Name(FerrowBench::ReferenceName("BM_PoolGetReleaseSameType", "two mutex lock and unlock pairs"));

void BM_Reference_NewHolderEachTime(benchmark::State& state)
{
    CFactory c;
    for (auto _ : state)
    {
        AutoPtr<SqlCData> data(new SqlCData(c.m_factory, SQL_C_SLONG_CODE));
        benchmark::DoNotOptimize(data.Get());
    }
}
BENCHMARK(BM_Reference_NewHolderEachTime)
    ->Name(FerrowBench::ReferenceName("BM_PoolGetReleaseRetyped", "a new holder each time"));

void BM_CreateSqlTypeMetadata(benchmark::State& state)
{
    SqlFactory sql;
    const int16_t sqlType = static_cast<int16_t>(state.range(0));
    for (auto _ : state)
    {
        AutoPtr<SqlTypeMetadata> metadata = sql.m_factory.CreateNewSqlTypeMetadata(sqlType);
        benchmark::DoNotOptimize(metadata.Get());
    }
}
BENCHMARK(BM_CreateSqlTypeMetadata)->Arg(SQL_INTEGER_CODE)->Arg(SQL_VARCHAR_CODE)->Arg(SQL_TYPE_TIMESTAMP_CODE);

void BM_Reference_CloneSqlTypeMetadata(benchmark::State& state)
{
    SqlFactory sql;
    AutoPtr<SqlTypeMetadata> finished = sql.m_factory.CreateNewSqlTypeMetadata(static_cast<int16_t>(state.range(0)));
    for (auto _ : state)
    {
        AutoPtr<SqlTypeMetadata> metadata = finished->Clone();
        benchmark::DoNotOptimize(metadata.Get());
    }
}
BENCHMARK(BM_Reference_CloneSqlTypeMetadata)
    ->Name(FerrowBench::ReferenceName("BM_CreateSqlTypeMetadata", "Clone of finished metadata"))
    ->Arg(SQL_INTEGER_CODE)
    ->Arg(SQL_VARCHAR_CODE)
    ->Arg(SQL_TYPE_TIMESTAMP_CODE);

void BM_CreateSqlCTypeMetadata(benchmark::State& state)
{
    CFactory c;
    for (auto _ : state)
    {
        AutoPtr<SqlCTypeMetadata> metadata = c.m_factory.CreateNewSqlCTypeMetadata(SQL_C_SLONG_CODE);
        benchmark::DoNotOptimize(metadata.Get());
    }
}

// A heap copy of finished metadata: the allocation and copy any creation
// needs, without the type's rules.
void BM_Reference_CopySqlCTypeMetadata(benchmark::State& state)
{
    CFactory c;
    AutoPtr<SqlCTypeMetadata> finished = c.m_factory.CreateNewSqlCTypeMetadata(SQL_C_SLONG_CODE);
    for (auto _ : state)
    {
        AutoPtr<SqlCTypeMetadata> metadata(new SqlCTypeMetadata(*finished));
        benchmark::DoNotOptimize(metadata.Get());
    }
}

int RegisterWithReferences()
{
    FerrowBench::RegisterWithReference("BM_CreateSqlCTypeMetadata", &BM_CreateSqlCTypeMetadata,
                                       "a heap copy of finished metadata", &BM_Reference_CopySqlCTypeMetadata);
    return 0;
}

const int registered = RegisterWithReferences();

} // namespace
