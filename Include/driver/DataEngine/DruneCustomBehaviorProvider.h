// The SQL engine's behaviours as the product wants them: its own column
// factory, its own supported conversions and the server's CAST types; the
// rest is the engine's.
#pragma once

#include "SQLEngine/DSIExtCustomBehaviorProvider.h"

#include <cstdint>

namespace Tavro {
namespace Drune {

class DruneCustomBehaviorProvider : public SQLEngine::DSIExtCustomBehaviorProvider
{
public:
    // The length and code the driver describes a STRING with, and the length
    // of a BINARY.
    DruneCustomBehaviorProvider(uint32_t in_stringLength, int16_t in_stringSqlType, uint32_t in_binaryLength);
    ~DruneCustomBehaviorProvider() override;

    // A DruneCoercionHandler.
    void InitializeCoercionHandler() override;

    // A DruneColumnFactory over the engine.
    void InitializeColumnFactory(SQLEngine::DSIExtSqlDataEngine* in_dataEngine) override;
    // DruneSupportedConversions.
    void InitializeSupportedConversions() override;

private:
    uint32_t m_stringLength;
    int16_t m_stringSqlType;
    uint32_t m_binaryLength;
};

} // namespace Drune
} // namespace Tavro
