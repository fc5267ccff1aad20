// The values an application sent in pieces (SQLPutData) for one execution,
// kept whole per parameter set and parameter number, so that the generator
// writes them into the statement text as it writes bound values.
#pragma once

#include "Support/EncodingInfo.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace Tavro {
namespace DSI {
class IParameterSource;
}
namespace Drune {

class DrunePushedValues
{
public:
    struct Value
    {
        std::string m_bytes;
        Support::EncodingType m_encoding = Support::ENC_UTF_8;
        bool m_isNull = false;
    };

    // Appends the piece the source now holds to the value of its parameter
    // in the set (counted from 1). A piece without data makes the value NULL.
    void Append(uint64_t in_parameterSet, DSI::IParameterSource& in_source);

    // The whole value of the parameter (numbered from 1) in the set, or null
    // when none was sent.
    const Value* Find(uint64_t in_parameterSet, uint16_t in_parameter) const;

    void Clear() { m_values.clear(); }

private:
    std::map<std::pair<uint64_t, uint16_t>, Value> m_values;
};

} // namespace Drune
} // namespace Tavro
