#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

class IParameterSet;

// Walks the parameter sets of one execution.
class IParameterSetIter
{
public:
    virtual ~IParameterSetIter();

    // Moves to the next set; false when there is none.
    virtual bool Next() = 0;
    virtual IParameterSet* GetParameterSet() = 0;
    // Counted from 1.
    virtual uint64_t GetParameterSetIndex() = 0;
    virtual uint64_t GetParameterSetCount() = 0;
    virtual bool IsEmpty() = 0;
};

} // namespace DSI
} // namespace Tavro
