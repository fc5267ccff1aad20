// A prepared statement of the test driver that takes parameter data. Its
// Execute walks every input set and records what each parameter held, reports
// a scripted status per set and writes scripted output values; pushed values
// arrive before Execute (mode 0) or, in mode 1, while it runs, in the order
// of a scripted list of requests. Everything it receives is recorded.
#pragma once

#include "DSI/IParameterSetStatusSet.h"
#include "TestQueryExecutor.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Tavro {
namespace DSI {
class IParameterSet;
} // namespace DSI
} // namespace Tavro

namespace FerrowTest {

class PushedDataQueryExecutor : public TestQueryExecutor
{
public:
    /// One value as the executor found it: the set (from 1), the parameter,
    /// and "NULL", "DEFAULT", "PUSHED" or the value's bytes.
    struct Received
    {
        uint64_t m_set;
        uint16_t m_parameter;
        std::string m_value;

        bool operator==(const Received& in_other) const
        {
            return (m_set == in_other.m_set) && (m_parameter == in_other.m_parameter) &&
                   (m_value == in_other.m_value);
        }
    };

    PushedDataQueryExecutor(std::vector<TestParameterSpec> in_parameters, int32_t in_mode)
        : TestQueryExecutor(std::move(in_parameters)), m_mode(in_mode)
    {
    }

    int32_t GetPushedParamMode() override { return m_mode; }
    void PushParamData(uint64_t in_parameterSet, Tavro::DSI::IParameterSource* in_source) override;
    void FinalizePushedParamData() override;
    void Execute(Tavro::Support::IWarningListener* in_listener, Tavro::DSI::IParameterSetIter* in_inputs,
                 Tavro::DSI::IParameterSetIter* in_outputs, Tavro::DSI::IParameterSetStatusSet* in_statuses) override;
    bool GetNextPushedParamRequested(uint64_t& out_parameterSet, uint16_t& out_parameter) override;

    /// The status of each set (from 1); sets beyond it succeed.
    std::vector<Tavro::DSI::DSIParamSetStatus> m_statuses;
    /// Writes the output values of a set into the output set's sources.
    std::function<void(uint64_t, Tavro::DSI::IParameterSet&)> m_writeOutputs;
    /// Mode 1: the (set, parameter) pairs asked for, in order.
    std::deque<std::pair<uint64_t, uint16_t>> m_requests;

    std::vector<Received> m_pushes;
    std::vector<Received> m_inputs;
    /// "Execute", "Finalize" and "Push", in the order they came.
    std::vector<std::string> m_events;

private:
    static std::string Describe(Tavro::DSI::IParameterSource& in_source, bool in_isPushed);

    int32_t m_mode;
};

} // namespace FerrowTest
