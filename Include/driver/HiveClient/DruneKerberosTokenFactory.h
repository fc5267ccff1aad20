// The Kerberos tokens of the HTTP Negotiate header: each request asks for a
// fresh initial token toward the server's service principal.
#pragma once

#include "Support/CriticalSection.h"
#include "ThriftExtension/ITEKerberosTokenFactory.h"

#include <string>

namespace Tavro {
namespace Support {
class ICredentials;
class ILogger;
} // namespace Support

namespace Drune {

class DruneSettings;

class DruneKerberosTokenFactory : public ThriftExtension::ITEKerberosTokenFactory
{
public:
    // None is owned; all outlive the factory.
    DruneKerberosTokenFactory(DruneSettings* in_settings, Support::ICredentials* in_credentials,
                              Support::ILogger* in_log);

    // The principal is KrbServiceName "/" host, "@" KrbRealm when a realm is
    // set; the host is KrbHostFQDN, or Host for "_HOST", in lower case.
    // Serialised: the principal is kept for the log.
    unsigned char* GetToken(size_t& out_length) override;

    // The principal of the last token.
    std::string GetServicePrincipalName();

private:
    std::string m_servicePrincipalName;
    Support::CriticalSection m_lock;
    DruneSettings* m_settings;
    Support::ICredentials* m_credentials;
    Support::ILogger* m_log;
};

} // namespace Drune
} // namespace Tavro
