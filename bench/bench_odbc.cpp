// The two per-call and per-cell paths of the ODBC layer's bookkeeping.
//
// Handle lookup: every ODBC call maps its handle first, from any number of
// application threads. Target: under 30 ns, and 16 threads together at
// least 8 times the lookups of one. The reference is the same lookup under a
// shared reader-writer lock, the plain form it replaces, which every thread
// contends on.
//
// Truncation warnings: a fetch that cuts many cells posts one record per
// cell, a rowset's batch of 100 cells under one lock. Target: under 20 ns
// per cell and no allocation once warm. The reference posts the same
// warnings one at a time by message key, loading and copying the text for
// each.
#include "ODBC/DiagManager.h"
#include "ODBC/HandleGenerator.h"
#include "ODBC/HandleMaps.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/IMessageSource.h"
#include "Support/RWLock.h"

#include <benchmark/benchmark.h>

#include "bench_fixed_messages.h"
#include "bench_reference.h"

#include <cstdint>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;

namespace {

constexpr int HANDLES = 64;

struct LookupFixture
{
    LookupFixture() : statements(generator), objects(HANDLES)
    {
        for (Slot& object : objects)
        {
            void* handle = statements.GenerateStatementHandle();
            // The map stores and returns the address, never reads through it.
            statements.AddStatement(handle, reinterpret_cast<Statement*>(&object));
            handles.push_back(handle);
        }
    }

    HandleGenerator<void*> generator;
    StatementHandleMap statements;
    // Distinct addresses standing for statements.
    struct Slot
    {
        char byte;
    };
    std::vector<Slot> objects;
    std::vector<void*> handles;
};

LookupFixture& Lookups()
{
    static LookupFixture fixture;
    return fixture;
}

void BM_HandleLookup(benchmark::State& state)
{
    LookupFixture& fixture = Lookups();
    size_t i = static_cast<size_t>(state.thread_index());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(fixture.statements.MapStatementHandle(fixture.handles[i++ % HANDLES]));
    }
    state.SetItemsProcessed(state.iterations());
}

// The same array read under a shared lock.
struct LockedArray
{
    LockedArray() : slots(HANDLES, nullptr) {}
    RWLock lock;
    std::vector<Statement*> slots;
};

void BM_HandleLookupUnderReadLock(benchmark::State& state)
{
    static LockedArray locked;
    LookupFixture& fixture = Lookups();
    size_t i = static_cast<size_t>(state.thread_index());
    for (auto _ : state)
    {
        const uintptr_t index = reinterpret_cast<uintptr_t>(fixture.handles[i++ % HANDLES]) - 1;
        locked.lock.AcquireRead();
        benchmark::DoNotOptimize(locked.slots[index]);
        locked.lock.ReleaseRead();
    }
    state.SetItemsProcessed(state.iterations());
}

// One batch as a fetch posts it.
constexpr int CELLS = 100;

std::vector<DiagManager::CellCoordinate> Cells()
{
    std::vector<DiagManager::CellCoordinate> cells;
    for (int i = 0; i < CELLS; ++i)
    {
        cells.push_back(DiagManager::CellCoordinate{i / 4 + 1, static_cast<uint16_t>(i % 4 + 1)});
    }
    return cells;
}

void BM_PostTruncationWarnings(benchmark::State& state)
{
    FerrowBench::FixedMessages messages;
    DiagManager diag(messages, tavro_wstring(), tavro_wstring());
    const std::vector<DiagManager::CellCoordinate> cells = Cells();
    for (auto _ : state)
    {
        diag.PostTruncationWarnings(cells.data(), cells.size());
        diag.Clear();
    }
    state.SetItemsProcessed(state.iterations() * CELLS);
}

void BM_PostTruncationWarningsOneByOne(benchmark::State& state)
{
    FerrowBench::FixedMessages messages;
    DiagManager diag(messages, tavro_wstring(), tavro_wstring());
    const std::vector<DiagManager::CellCoordinate> cells = Cells();
    const tavro_wstring key(L"StrRightTruncWarn");
    for (auto _ : state)
    {
        for (const DiagManager::CellCoordinate& cell : cells)
        {
            diag.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR, key, cell.m_rowNumber, cell.m_columnNumber);
        }
        diag.Clear();
    }
    state.SetItemsProcessed(state.iterations() * CELLS);
}

const bool s_registered = [] {
    for (int threads : {1, 16})
    {
        const auto pair = FerrowBench::RegisterWithReference("BM_HandleLookup", BM_HandleLookup,
                                                             "shared rwlock", BM_HandleLookupUnderReadLock);
        pair.first->Threads(threads)->UseRealTime();
        pair.second->Threads(threads)->UseRealTime();
    }
    FerrowBench::RegisterWithReference("BM_PostTruncationWarnings", BM_PostTruncationWarnings,
                                       "one keyed post per cell", BM_PostTruncationWarningsOneByOne);
    return true;
}();

} // namespace
