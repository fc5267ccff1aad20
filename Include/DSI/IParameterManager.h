#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

class IParameterSource;

// Handed to IQueryExecutor::PopulateParameters: the driver registers each
// parameter of the prepared statement and describes it through the source it
// gets back, which is valid until PopulateParameters returns.
class IParameterManager
{
public:
    virtual ~IParameterManager();

    // Counted from 1; stays owned by the manager.
    virtual IParameterSource* RegisterParameter(uint16_t in_parameterNumber) = 0;
};

} // namespace DSI
} // namespace Tavro
