#pragma once

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {

class IParameterSource;

// The values of one set of parameters, one source per parameter.
class IParameterSet
{
public:
    virtual ~IParameterSet();

    virtual void GetParamSources(std::vector<IParameterSource*>& out_sources) = 0;
    virtual uint16_t GetTotalNumParams() = 0;
};

} // namespace DSI
} // namespace Tavro
