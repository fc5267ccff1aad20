// The SQL engine's behaviours as the product wants them: its own column
// factory and its own supported conversions; the rest is the engine's.
#pragma once

#include "SQLEngine/DSIExtCustomBehaviorProvider.h"

namespace Tavro {
namespace Drune {

class DruneCustomBehaviorProvider : public SQLEngine::DSIExtCustomBehaviorProvider
{
public:
    DruneCustomBehaviorProvider() = default;
    ~DruneCustomBehaviorProvider() override;

    // A DruneColumnFactory over the engine.
    void InitializeColumnFactory(SQLEngine::DSIExtSqlDataEngine* in_dataEngine) override;
    // DruneSupportedConversions.
    void InitializeSupportedConversions() override;
};

} // namespace Drune
} // namespace Tavro
