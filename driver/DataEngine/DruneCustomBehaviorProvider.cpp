#include "driver/DataEngine/DruneCustomBehaviorProvider.h"

#include "driver/DataEngine/DruneColumnFactory.h"
#include "driver/DataEngine/DruneSupportedConversions.h"

namespace Tavro {
namespace Drune {

DruneCustomBehaviorProvider::~DruneCustomBehaviorProvider() = default;

void DruneCustomBehaviorProvider::InitializeColumnFactory(SQLEngine::DSIExtSqlDataEngine* in_dataEngine)
{
    m_columnFactory.Attach(new DruneColumnFactory(in_dataEngine));
}

void DruneCustomBehaviorProvider::InitializeSupportedConversions()
{
    m_supportedConversions.Attach(new DruneSupportedConversions());
}

} // namespace Drune
} // namespace Tavro
