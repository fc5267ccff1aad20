#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

class IResult;

// The sequence of results of one execution.
class IResults
{
public:
    virtual ~IResults();

    // Stays owned by the results.
    virtual IResult* GetCurrentResult() = 0;
    // Default: false, the results come from no particular parameter set.
    virtual bool GetSourceParameterSet(uint64_t& out_index) const;
    virtual uint16_t GetResultsCount() = 0;
    // False at the end.
    virtual bool Next() = 0;
    virtual void Reset() = 0;
};

} // namespace DSI
} // namespace Tavro
