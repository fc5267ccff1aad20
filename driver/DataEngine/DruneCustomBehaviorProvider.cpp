#include "driver/DataEngine/DruneCustomBehaviorProvider.h"

#include "driver/DataEngine/DruneCoercionHandler.h"
#include "driver/DataEngine/DruneColumnFactory.h"
#include "driver/DataEngine/DruneSupportedConversions.h"

namespace Tavro {
namespace Drune {

DruneCustomBehaviorProvider::DruneCustomBehaviorProvider(uint32_t in_stringLength, int16_t in_stringSqlType,
                                                         uint32_t in_binaryLength)
    : m_stringLength(in_stringLength), m_stringSqlType(in_stringSqlType), m_binaryLength(in_binaryLength)
{
}

DruneCustomBehaviorProvider::~DruneCustomBehaviorProvider() = default;

void DruneCustomBehaviorProvider::InitializeCoercionHandler()
{
    m_coercionHandler.Attach(new DruneCoercionHandler(m_stringLength, m_stringSqlType, m_binaryLength));
}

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
