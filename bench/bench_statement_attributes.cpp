// StatementAttributes::GetAttribute(int), read on every execute and fetch
// (cursor type, concurrency, maximum rows, time-out...). Target: under 50 ns,
// for an attribute the store holds and for one the DSI statement holds. The
// reference is the plain form of such a store: a std::map lookup under a
// std::mutex.
//
// The statement's entry frame around a state operation that does nothing
// (SQLMoreResults of a new statement), trace and log off. Target: under
// 100 ns and no allocation. The reference is the same virtual call under the
// two recursive locks the frame takes, with nothing else around it.
#include "DSI/IConnection.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementAttributes.h"
#include "Support/AttributeData.h"

#include "AllocationCounting.h"

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include "bench_reference.h"
#include "bench_statement_fixture.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

using namespace Tavro::ODBC;
using FerrowBench::Fixture;

namespace {

void ReadAttribute(benchmark::State& state, int32_t in_attribute)
{
    StatementAttributes& attributes = *Fixture().m_attributes;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(attributes.GetAttribute(in_attribute));
    }
}

void ReadFromLockedMap(benchmark::State& state)
{
    std::mutex mutex;
    std::map<int32_t, uint64_t> values;
    for (int32_t id = -2; id < 28; ++id)
    {
        values[id] = static_cast<uint64_t>(id);
    }
    for (auto _ : state)
    {
        std::lock_guard<std::mutex> lock(mutex);
        benchmark::DoNotOptimize(values.find(SQL_ATTR_CURSOR_TYPE)->second);
    }
}

void CallThroughFrame(benchmark::State& state)
{
    Statement& statement = *Fixture().m_statement;
    bool answered = true;
    const FerrowTest::AllocationProbe allocations;
    for (auto _ : state)
    {
        answered &= (SQL_NO_DATA == statement.SQLMoreResults());
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations.Count()), benchmark::Counter::kAvgIterations);
    if (!answered)
    {
        state.SkipWithError("the statement did not answer SQL_NO_DATA");
    }
}

struct Answer
{
    virtual ~Answer() = default;
    virtual int16_t MoreResults() { return SQL_NO_DATA; }
};

void CallUnderTwoLocks(benchmark::State& state)
{
    std::recursive_mutex statementLock;
    std::recursive_mutex cancelLock;
    std::vector<Answer> answers(1);
    Answer* answer = &answers[0];
    for (auto _ : state)
    {
        std::lock_guard<std::recursive_mutex> outer(statementLock);
        {
            std::lock_guard<std::recursive_mutex> enter(cancelLock);
        }
        benchmark::DoNotOptimize(answer->MoreResults());
        std::lock_guard<std::recursive_mutex> leave(cancelLock);
    }
}

const bool s_registered = [] {
    FerrowBench::RegisterWithReference("Statement_EntryFrame", CallThroughFrame,
                                       "virtual call under two std::recursive_mutex", CallUnderTwoLocks);
    FerrowBench::RegisterWithReference(
        "StatementAttributes_GetAttribute_Held",
        [](benchmark::State& state) { ReadAttribute(state, SQL_ATTR_CURSOR_TYPE); }, "std::map under std::mutex",
        ReadFromLockedMap);
    FerrowBench::RegisterWithReference(
        "StatementAttributes_GetAttribute_DSI",
        [](benchmark::State& state) { ReadAttribute(state, SQL_ATTR_MAX_ROWS); }, "std::map under std::mutex",
        ReadFromLockedMap);
    return true;
}();

} // namespace
