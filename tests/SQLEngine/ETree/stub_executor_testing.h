// The engine's query executor as far as the result factories use it: every
// operation but CreateMaterializer does nothing.
#pragma once

#include "SQLEngine/DSIExtQueryExecutor.h"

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

} // namespace ResultsTesting
