// A prepared statement of the test driver as far as its parameters go: it
// registers the parameters a test describes when the ODBC layer lets it
// populate the parameter descriptor, and reads back the ones the application
// described when asked to update them. It has no results; executing it is
// not supported.
#pragma once

#include "DSI/DSIColumnTypes.h"
#include "DSI/DSIParameterType.h"
#include "DSI/IQueryExecutor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace FerrowTest {

struct TestParameterSpec
{
    uint16_t m_number;
    int16_t m_sqlType;
    uint32_t m_length = 0;
    Tavro::DSI::DSIParameterType m_direction = Tavro::DSI::DSI_PARAM_INPUT;
    Tavro::DSI::DSINullable m_nullable = Tavro::DSI::DSI_NULLABLE;
    std::string m_name;
};

class TestQueryExecutor : public Tavro::DSI::IQueryExecutor
{
public:
    explicit TestQueryExecutor(std::vector<TestParameterSpec> in_parameters) : m_parameters(std::move(in_parameters)) {}

    /// Registers and describes every parameter, then runs the hook (when
    /// set) with the manager, as a driver's own extra calls would.
    void PopulateParameters(Tavro::DSI::IParameterManager* in_manager) override;
    /// Asks for each described parameter number; what it got is recorded.
    void UpdateParameters(Tavro::DSI::IParameterModifier& in_modifier) override;

    void CancelExecute() override {}
    void ClearCancel() override {}
    void PushParamData(uint64_t, Tavro::DSI::IParameterSource*) override;
    void FinalizePushedParamData() override;
    void Execute(Tavro::Support::IWarningListener*, Tavro::DSI::IParameterSetIter*, Tavro::DSI::IParameterSetIter*,
                 Tavro::DSI::IParameterSetStatusSet*) override;
    Tavro::DSI::IResults* GetResults() override { return nullptr; }
    uint16_t GetNumParams() override { return static_cast<uint16_t>(m_parameters.size()); }

    /// Extra calls made on the manager after the registrations.
    std::function<void(Tavro::DSI::IParameterManager&)> m_populateHook;
    /// Extra calls made on the modifier after the lookups.
    std::function<void(Tavro::DSI::IParameterModifier&)> m_updateHook;
    /// Per looked-up number, whether a source came back.
    std::vector<std::pair<uint16_t, bool>> m_lookups;

private:
    std::vector<TestParameterSpec> m_parameters;
};

} // namespace FerrowTest
