#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

// The outcome of one parameter set, reported as the ODBC parameter status of
// the same name (SQL_PARAM_SUCCESS and so on).
enum DSIParamSetStatus : int32_t
{
    DSI_PARAMSET_SUCCESS = 0,
    DSI_PARAMSET_SUCCESS_WITH_INFO = 1,
    DSI_PARAMSET_UNUSED = 2,
    DSI_PARAMSET_DIAG_UNAVAILABLE = 3,
    DSI_PARAMSET_ERROR = 4
};

// The status of every parameter set of one execution.
class IParameterSetStatusSet
{
public:
    virtual ~IParameterSetStatusSet();

    // Indexes count from 1.
    virtual DSIParamSetStatus GetStatus(uint64_t in_index) = 0;
    virtual void SetStatus(uint64_t in_index, DSIParamSetStatus in_status) = 0;
    virtual uint64_t GetStatusSetCount() const = 0;
    virtual bool IsEmpty() = 0;
};

} // namespace DSI
} // namespace Tavro
