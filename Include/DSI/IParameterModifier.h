#pragma once

#include <cstdint>

namespace Tavro {
namespace DSI {

class IParameterSource;

// Handed to IQueryExecutor::UpdateParameters: the driver reads or adjusts the
// parameters the application described. A source is valid until
// UpdateParameters returns.
class IParameterModifier
{
public:
    virtual ~IParameterModifier();

    // Counted from 1; null for a parameter the application did not describe.
    // Stays owned by the modifier.
    virtual IParameterSource* GetParameter(uint16_t in_parameterNumber) = 0;
};

} // namespace DSI
} // namespace Tavro
