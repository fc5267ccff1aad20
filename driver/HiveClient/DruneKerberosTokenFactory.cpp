#include "driver/HiveClient/DruneKerberosTokenFactory.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"

#include "Support/CriticalSectionLock.h"
#include "Support/ILogger.h"
#include "Support/Security/KerberosInterfaces.h"
#include "ThriftExtension/TEUtils.h"

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOKerberosTokenFactory";

} // namespace

DruneKerberosTokenFactory::DruneKerberosTokenFactory(DruneSettings* in_settings, Support::ICredentials* in_credentials,
                                                     Support::ILogger* in_log)
    : m_settings(in_settings), m_credentials(in_credentials), m_log(in_log)
{
}

unsigned char* DruneKerberosTokenFactory::GetToken(size_t& out_length)
{
    Support::CriticalSectionLock lock(m_lock);
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetToken");
    std::string principal = m_settings->m_krbServiceName + "/" +
                            ThriftExtension::TEUtils::DeriveKerberosHostFQDN(m_settings->m_host,
                                                                             m_settings->m_krbHostFQDN, m_log);
    if (!m_settings->m_krbRealm.empty())
    {
        principal += "@" + m_settings->m_krbRealm;
    }
    m_servicePrincipalName = principal;
    // No input token: every call starts a new context and so yields a new
    // initial token.
    Support::AutoPtr<Support::ISecurityContext> context =
        m_credentials->GetSecurityContext(Support::tavro_wstring(m_servicePrincipalName));
    Support::AutoArrayPtr<unsigned char> token = context->GetToken();
    out_length = token.GetLength();
    return token.Detach();
}

std::string DruneKerberosTokenFactory::GetServicePrincipalName()
{
    Support::CriticalSectionLock lock(m_lock);
    return m_servicePrincipalName;
}

} // namespace Drune
} // namespace Tavro
