// The order in which an execution asks the application for values sent at
// execution that go to the data store as pushed data.
//
// Classic: every value before the data store executes, parameter by
// parameter, rows in order. Streaming: the data store executes first and
// asks for one value at a time; rows of a parameter it skipped are still
// asked of the application, in order, and their values converted but not
// passed on.
#pragma once

#include "ODBC/ExecutionContextFactory.h"
#include "ODBC/ParameterSets.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Tavro {
namespace ODBC {

class ClassicNeedDataSearch
{
public:
    explicit ClassicNeedDataSearch(ExecutionContextFactory& in_factory);

    NeedDataOutcome LocateNextNeedDataParam(std::optional<PushedParamCoord>& out_coord);

private:
    ExecutionContextFactory& m_factory;
    std::optional<ParameterSets::Iterator> m_iterator;
    uint16_t m_currentParameter;
};

class StreamingNeedDataSearch
{
public:
    explicit StreamingNeedDataSearch(ExecutionContextFactory& in_factory);

    /// Before the data store's Execute: each pushed parameter's first row
    /// that asks for data at execution.
    void Prepare();

    /// After Execute has begun: asks the data store which value it wants
    /// next (with the parameter-set mapper registered) and checks the
    /// request; "NoDataAtExecParameter" for a set, parameter or row the
    /// application cannot supply.
    NeedDataOutcome LocateNextNeedDataParam(std::optional<PushedParamCoord>& out_coord);

private:
    struct Pending
    {
        uint64_t Row;
        uint16_t Parameter;
    };

    void Advance(uint16_t in_parameter);
    [[noreturn]] void RefuseRequest(const char* in_format, uint64_t in_value);

    ExecutionContextFactory& m_factory;
    std::vector<uint8_t> m_isPreConverted;
    std::vector<std::optional<ParameterSets::Iterator>> m_iterators;
    std::optional<Pending> m_pending;
};

} // namespace ODBC
} // namespace Tavro
