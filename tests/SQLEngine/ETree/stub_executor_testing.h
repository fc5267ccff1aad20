// The engine's query executor as far as the result factories use it: every
// operation but CreateMaterializer does nothing. And what the benchmarks of
// the factories hand them besides: the statuses of sets that all succeeded
// and an execution context.
#pragma once

#include "DSI/IParameterSetStatusSet.h"
#include "SQLEngine/DSIExtQueryExecutor.h"

namespace Tavro {
namespace SQLEngine {
class DSIExtExecutionContext;
} // namespace SQLEngine
} // namespace Tavro

namespace ResultsTesting {

class StubExecutor : public Tavro::SQLEngine::DSIExtQueryExecutor
{
public:
    void CancelExecute() override {}
    void ClearCancel() override {}
    void PopulateParameters(Tavro::DSI::IParameterManager*) override {}
    void PushParamData(uint64_t, Tavro::DSI::IParameterSource*) override {}
    void FinalizePushedParamData() override {}
    void Execute(Tavro::Support::IWarningListener*, Tavro::DSI::IParameterSetIter*, Tavro::DSI::IParameterSetIter*,
                 Tavro::DSI::IParameterSetStatusSet*) override
    {
    }
    Tavro::DSI::IResults* GetResults() override { return nullptr; }
    using DSIExtQueryExecutor::GetResults;
    uint16_t GetNumParams() override { return 0; }
};

// Every one of the sets succeeded.
class AllSetsSucceeded : public Tavro::DSI::IParameterSetStatusSet
{
public:
    explicit AllSetsSucceeded(uint64_t in_count) : m_count(in_count) {}

    Tavro::DSI::DSIParamSetStatus GetStatus(uint64_t) override { return Tavro::DSI::DSI_PARAMSET_SUCCESS; }
    void SetStatus(uint64_t, Tavro::DSI::DSIParamSetStatus) override {}
    uint64_t GetStatusSetCount() const override { return m_count; }
    bool IsEmpty() override { return 0 == m_count; }

private:
    uint64_t m_count;
};

// The factories do not use the execution context; its class comes with the
// executor, so they are handed a reference that is never used.
inline Tavro::SQLEngine::DSIExtExecutionContext& NoExecutionContext()
{
    static int placeholder = 0;
    return *reinterpret_cast<Tavro::SQLEngine::DSIExtExecutionContext*>(&placeholder);
}

} // namespace ResultsTesting
