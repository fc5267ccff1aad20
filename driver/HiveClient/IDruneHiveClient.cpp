#include "driver/HiveClient/IDruneHiveClient.h"

namespace Tavro {
namespace Drune {

IDruneHiveClient::IDruneHiveClient(Support::ILogger* in_log, DruneSettings* in_settings,
                                   Support::IWarningListener* in_warningListener,
                                   Support::IWarningListener* in_retrieverWarningListener,
                                   DruneHiveCxnPool* in_cxnPool)
    : m_log(in_log),
      m_settings(in_settings),
      m_warningListener(in_warningListener),
      m_retrieverWarningListener(in_retrieverWarningListener),
      m_cxnPool(in_cxnPool),
      m_areFunctionNamesLoaded(false)
{
}

IDruneHiveClient::~IDruneHiveClient() = default;

} // namespace Drune
} // namespace Tavro
