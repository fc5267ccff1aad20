#include "driver/SQLizer/DrunePushedValues.h"

#include "DSI/IParameterSource.h"

namespace Tavro {
namespace Drune {

void DrunePushedValues::Append(uint64_t in_parameterSet, DSI::IParameterSource& in_source)
{
    Value& value = m_values[std::make_pair(in_parameterSet, in_source.GetParameterNumber())];
    value.m_encoding = in_source.GetEncoding();
    // A default value is refused here as a bound one is: the server takes
    // no such marker in a value list.
    uint32_t length = 0;
    const void* data = in_source.GetInputData(length);
    // A piece sent as SQL_NULL_DATA makes the whole value NULL.
    if (nullptr == data)
    {
        value.m_isNull = true;
        return;
    }
    value.m_bytes.append(static_cast<const char*>(data), length);
}

const DrunePushedValues::Value* DrunePushedValues::Find(uint64_t in_parameterSet, uint16_t in_parameter) const
{
    const auto found = m_values.find(std::make_pair(in_parameterSet, in_parameter));
    return (m_values.end() == found) ? nullptr : &found->second;
}

} // namespace Drune
} // namespace Tavro
