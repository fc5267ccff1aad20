#include "driver/HiveClient/DruneSSPropertyManager.h"

#include "Support/IMessageSource.h"

namespace Tavro {
namespace Drune {

DruneSSPropertyManager::DruneSSPropertyManager(Support::ILogger& in_log, DruneSettings& in_settings,
                                               Support::SharedPtr<Support::IMessageSource> in_messageSource)
    : m_log(in_log), m_settings(in_settings), m_messageSource(in_messageSource)
{
}

DruneSSPropertyManager::~DruneSSPropertyManager() = default;

// The managers of the properties keep no session state until they track it.
void DruneSSPropertyManager::NotifyOpenSession() {}

} // namespace Drune
} // namespace Tavro
