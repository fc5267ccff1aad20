// The SQL engine's coercions as the server makes them: a CAST has the type
// the server gives it, named as the server names its types (STRING, LONG,
// VARCHAR(n) read as STRING, DECIMAL without digits as DECIMAL(10,0)), so
// that a statement the engine describes is described as the server's result
// then is. Every other choice is the engine's own.
#pragma once

#include "SQLEngine/DSIExtCoercionHandler.h"

#include <cstdint>

namespace Tavro {
namespace Drune {

class DruneCoercionHandler : public SQLEngine::DSIExtCoercionHandler
{
public:
    // The length and code the driver describes a STRING with, and the length
    // of a BINARY.
    DruneCoercionHandler(uint32_t in_stringLength, int16_t in_stringSqlType, uint32_t in_binaryLength);

    TypeResult CoerceCastType(const Support::tavro_wstring& in_typeName,
                              const std::vector<uint32_t>& in_attributes) override;

private:
    uint32_t m_stringLength;
    int16_t m_stringSqlType;
    uint32_t m_binaryLength;
};

} // namespace Drune
} // namespace Tavro
