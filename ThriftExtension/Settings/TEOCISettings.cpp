/*
 * Holds the settings for OCI token authentication and makes them copyable although the token can
 * change on another thread. The token is read and written through GetToken and SetToken, which
 * take m_tokenLock, and copying goes through the same pair. The other fields are copied without a
 * lock.
 */
#include "ThriftExtension/TEOCISettings.h"

#include "Support/CriticalSectionLock.h"

#include <openssl/evp.h>

namespace Tavro {
namespace ThriftExtension {

// The wrapper owns one reference to the key, so two wrappers must not hold the same pointer
// without an extra reference. EVP_PKEY_free accepts null, so an empty wrapper needs no test.
TEAutoEVPPKey::~TEAutoEVPPKey()
{
    EVP_PKEY_free(m_key);
}

TEOCISettings::TEOCISettings()
    : m_tokenExpiry(0),
      m_tokenRefreshBuffer(300),
      m_maxTokenSize(2147483647),
      m_webServerTimeout(120),
      m_maxTokenRefreshRetries(5),
      m_tokenRefreshRetryInterval(3),
      m_tokenRefreshRetryCount(0),
      m_webServerPort(8181),
      m_isBrowserAuthNeeded(false),
      m_isBrowserAuthDone(false),
      m_ignoreDriverNoPrompt(false),
      m_webServerTimeoutTakesPrecedence(false)
{
}

// No member is copied in an initialiser list; the shared helper does all the copying.
TEOCISettings::TEOCISettings(const TEOCISettings& in_other)
{
    CopyAllButAuthQueryAndLock(in_other);
}

TEOCISettings& TEOCISettings::operator=(const TEOCISettings& in_other)
{
    if (this != &in_other)
    {
        CopyAllButAuthQueryAndLock(in_other);
    }
    return *this;
}

// Serves both the copy constructor and the assignment. The list is kept by hand, so a new field
// has to be added here or copies will lack the source's value. The target keeps its own lock. The
// token is fetched under the source's lock and stored under the target's, never with both held, so
// two objects copying each other cannot deadlock.
void TEOCISettings::CopyAllButAuthQueryAndLock(const TEOCISettings& in_other)
{
    m_keyPair = in_other.m_keyPair;
    m_keyFile = in_other.m_keyFile;
    m_keyFilePassPhrase = in_other.m_keyFilePassPhrase;
    m_securityTokenFile = in_other.m_securityTokenFile;
    m_authUrl = in_other.m_authUrl;
    m_configFile = in_other.m_configFile;
    m_profile = in_other.m_profile;
    m_fingerprint = in_other.m_fingerprint;
    m_region = in_other.m_region;
    m_publicKeyJwk = in_other.m_publicKeyJwk;
    m_tenancy = in_other.m_tenancy;
    m_tokenRefreshUrl = in_other.m_tokenRefreshUrl;
    m_user = in_other.m_user;
    m_tokenExpiry = in_other.m_tokenExpiry;
    m_tokenRefreshBuffer = in_other.m_tokenRefreshBuffer;
    m_maxTokenSize = in_other.m_maxTokenSize;
    m_webServerTimeout = in_other.m_webServerTimeout;
    m_maxTokenRefreshRetries = in_other.m_maxTokenRefreshRetries;
    m_tokenRefreshRetryInterval = in_other.m_tokenRefreshRetryInterval;
    m_tokenRefreshRetryCount = in_other.m_tokenRefreshRetryCount;
    m_webServerPort = in_other.m_webServerPort;
    m_isBrowserAuthNeeded = in_other.m_isBrowserAuthNeeded;
    m_isBrowserAuthDone = in_other.m_isBrowserAuthDone;
    m_ignoreDriverNoPrompt = in_other.m_ignoreDriverNoPrompt;
    m_webServerTimeoutTakesPrecedence = in_other.m_webServerTimeoutTakesPrecedence;
    // The heartbeat thread may be replacing the source's token right now.
    SetToken(in_other.GetToken());
}

// Returns by value: the copy is complete before the lock is released, whereas a reference would be
// read outside it.
std::string TEOCISettings::GetToken() const
{
    Support::CriticalSectionLock lock(m_tokenLock);
    return m_token;
}

void TEOCISettings::SetToken(const std::string& in_token)
{
    Support::CriticalSectionLock lock(m_tokenLock);
    m_token = in_token;
}

} // namespace ThriftExtension
} // namespace Tavro
