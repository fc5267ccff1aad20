// Runs sample statements on a connection's sample data: each execution runs
// the statements in order and hands out one result each. The sink's
// parameterized insert walks every parameter set, refusing the sets whose
// id is NULL, and takes values sent at execution; WAIT FOR CANCEL holds the
// execution until the statement is cancelled.
#pragma once

#include "SampleStatements.h"
#include "TestQueryExecutor.h"

#include "Support/EncodingInfo.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Tavro {
namespace DSI {
class IParameterSet;
} // namespace DSI
} // namespace Tavro

namespace FerrowTest {

class SampleQueryExecutor : public TestQueryExecutor
{
public:
    SampleQueryExecutor(Tavro::DSI::IConnection& in_connection, SampleSink& in_sink,
                        std::vector<SampleStatement> in_statements);

    /// Also releases a WAIT FOR CANCEL.
    void CancelExecute() override;
    void ClearCancel() override;
    /// Gathers the pieces of a value sent at execution.
    void PushParamData(uint64_t in_parameterSet, Tavro::DSI::IParameterSource* in_source) override;
    void Execute(Tavro::Support::IWarningListener* in_listener, Tavro::DSI::IParameterSetIter* in_inputs,
                 Tavro::DSI::IParameterSetIter* in_outputs, Tavro::DSI::IParameterSetStatusSet* in_statuses) override;

private:
    // A parameter value as it arrived: its bytes in its type's form.
    struct Value
    {
        bool m_isNull = true;
        std::string m_bytes;
        bool m_isInteger = false;
        bool m_isBinary = false;
        Tavro::Support::EncodingType m_encoding = Tavro::Support::ENC_UTF_8;
    };

    TestResultEntry Run(const SampleStatement& in_statement, Tavro::Support::IWarningListener& in_listener,
                        Tavro::DSI::IParameterSetIter& in_inputs, Tavro::DSI::IParameterSetIter& in_outputs,
                        Tavro::DSI::IParameterSetStatusSet& in_statuses);
    TestResultEntry SelectTable(const SampleTable& in_table);
    uint64_t InsertParameterSets(Tavro::Support::IWarningListener& in_listener,
                                 Tavro::DSI::IParameterSetIter& in_inputs, Tavro::DSI::IParameterSetIter& in_outputs,
                                 Tavro::DSI::IParameterSetStatusSet& in_statuses);
    // Appends the set's row; false (with the error posted) when refused.
    bool InsertSet(uint64_t in_set, Tavro::DSI::IParameterSet& in_parameters,
                   Tavro::Support::IWarningListener& in_listener);
    // A value sent at execution or the source's own.
    Value ValueOf(uint64_t in_set, Tavro::DSI::IParameterSource& in_source) const;
    static Value Read(Tavro::DSI::IParameterSource& in_source);
    // Text values as UTF-8, integers in decimal.
    static std::string TextOf(const Value& in_value);
    uint64_t DeleteSink();
    [[noreturn]] void WaitForCancel();

    SampleSink& m_sink;
    std::vector<SampleStatement> m_statements;
    // Values sent at execution, by (set, parameter), until the execution
    // that uses them.
    std::map<std::pair<uint64_t, uint16_t>, Value> m_pushed;
    std::mutex m_cancelMutex;
    std::condition_variable m_cancelChanged;
    // A cancel since the last ClearCancel: one that comes before the wait
    // starts is not lost.
    bool m_isCanceled = false;
};

} // namespace FerrowTest
