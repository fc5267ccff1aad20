// The fixed cost of a task-routed ODBC call: the library gate, the
// floating-point guard and the dispatch (profile lines off, handle lookup,
// the object's lock, the synchronous-call flag) around work that does
// nothing. Target: under 0.4 us per call, and 16 threads on 16 objects at
// least 12 times the calls of one. The reference is the same empty work
// called directly under a plain mutex, the least any serialised call costs.
#include "ODBC/DiagManager.h"
#include "ODBC/DoTask.h"
#include "ODBC/FPExceptionDisabler.h"
#include "ODBC/LibraryState.h"
#include "ODBC/ODBCTaskContainer.h"

#include <benchmark/benchmark.h>

#include "bench_fixed_messages.h"
#include "bench_reference.h"

#include <sqlext.h>

#include <array>
#include <cstdint>
#include <mutex>

using namespace Tavro::ODBC;

namespace {

constexpr int OBJECTS = 16;

class BenchObject : public ODBCTaskContainer
{
public:
    BenchObject() : m_diagnostics(m_messages, Tavro::Support::tavro_wstring(), Tavro::Support::tavro_wstring()) {}

    DiagManager& GetDiagManager() { return m_diagnostics; }

    std::mutex m_plainLock;

private:
    FerrowBench::FixedMessages m_messages;
    DiagManager m_diagnostics;
};

std::array<BenchObject, OBJECTS>& Objects()
{
    static std::array<BenchObject, OBJECTS> s_objects;
    return s_objects;
}

// A call that always runs on the calling thread and does nothing.
class TrivialTask
{
public:
    using HandleObject = BenchObject;
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLNUMRESULTCOLS;

    struct TaskParameters
    {
        SQLSMALLINT* m_columnCount;
    };

    static SQLRETURN DoSynchronously(BenchObject&, const TaskParameters& in_parameters)
    {
        *in_parameters.m_columnCount = 3;
        return SQL_SUCCESS;
    }
};

} // namespace

namespace Tavro {
namespace ODBC {

template <>
struct ObjectHandles<BenchObject>
{
    static BenchObject* Map(void* in_handle)
    {
        const uintptr_t index = reinterpret_cast<uintptr_t>(in_handle) - 1;
        return (index < OBJECTS) ? &Objects()[index] : nullptr;
    }

    // Counted as the driver's own handles are, so that the figure includes
    // entering and leaving the handle's record.
    static BenchObject* Enter(void* in_handle, CallCount*& out_count)
    {
        out_count = nullptr;
        BenchObject* object = Map(in_handle);
        if (nullptr == object)
        {
            return nullptr;
        }
        CallCount& count = Counts()[reinterpret_cast<uintptr_t>(in_handle) - 1];
        if (!count.TryEnter())
        {
            return nullptr;
        }
        out_count = &count;
        return object;
    }

    static CallCount* Counts()
    {
        static CallCount* const counts = [] {
            static CallCount opened[OBJECTS];
            for (CallCount& count : opened)
            {
                count.OnAssociated();
            }
            return opened;
        }();
        return counts;
    }

    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid statement handle.";
};

} // namespace ODBC
} // namespace Tavro

namespace {

SQLRETURN NumResultCols(void* in_handle, SQLSMALLINT* out_columnCount)
{
    FERROW_LIBRARY_GATE(LibraryState::GateKind::ORDINARY, "SQLNumResultCols");
    FPExceptionDisabler guard;
    TrivialTask::TaskParameters parameters{out_columnCount};
    return DoTask<TrivialTask>("SQLNumResultCols", in_handle, parameters);
}

void* HandleOfThread(const benchmark::State& state)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(state.thread_index() % OBJECTS + 1));
}

void BM_DoTaskSynchronous(benchmark::State& state)
{
    LibraryState::Set(LibraryState::READY);
    void* handle = HandleOfThread(state);
    SQLSMALLINT columns = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(NumResultCols(handle, &columns));
    }
    if (3 != columns)
    {
        state.SkipWithError("the work did not run");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DirectCallUnderMutex(benchmark::State& state)
{
    BenchObject& object = Objects()[static_cast<size_t>(state.thread_index() % OBJECTS)];
    SQLSMALLINT columns = 0;
    for (auto _ : state)
    {
        std::lock_guard<std::mutex> lock(object.m_plainLock);
        TrivialTask::TaskParameters parameters{&columns};
        benchmark::DoNotOptimize(TrivialTask::DoSynchronously(object, parameters));
    }
    state.SetItemsProcessed(state.iterations());
}

const bool s_registered = [] {
    for (int threads : {1, 16})
    {
        const auto pair = FerrowBench::RegisterWithReference("BM_DoTaskSynchronous", BM_DoTaskSynchronous,
                                                             "direct call under a mutex", BM_DirectCallUnderMutex);
        pair.first->Threads(threads)->UseRealTime();
        pair.second->Threads(threads)->UseRealTime();
    }
    return true;
}();

} // namespace
