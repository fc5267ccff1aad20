// The OCI sign-in part of a connection's transport settings.
#pragma once

#include "DriverSupport/DSSSLSettings.h"
#include "Support/CriticalSection.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace Tavro {
namespace ThriftExtension {

// Owns one OpenSSL key. Copies of the settings share it, and the heartbeat
// thread's copies retain and release it while calls run: the count is atomic.
class TEAutoEVPPKey : public Support::ThreadSafeSharedObject
{
public:
    // Takes ownership; the key may be null.
    explicit TEAutoEVPPKey(EVP_PKEY* in_key) : m_key(in_key) {}
    ~TEAutoEVPPKey() override;

    TEAutoEVPPKey(const TEAutoEVPPKey&) = delete;
    TEAutoEVPPKey& operator=(const TEAutoEVPPKey&) = delete;

    EVP_PKEY* Get() const { return m_key; }

private:
    EVP_PKEY* m_key;
};

class TEOCISettings
{
public:
    TEOCISettings();
    // Shares the key, leaves the authorize query empty, takes the source's
    // token under its lock and gets a lock of its own.
    TEOCISettings(const TEOCISettings& in_other);
    // Keeps this record's authorize query and lock; the source's token is
    // read under the source's lock.
    TEOCISettings& operator=(const TEOCISettings& in_other);

    // The session token, under m_tokenLock (the token refresher replaces it
    // from the heartbeat thread).
    std::string GetToken() const;
    void SetToken(const std::string& in_token);

    Support::SharedPtr<TEAutoEVPPKey> m_keyPair;
    std::string m_keyFile;
    // Only the password (the key file's pass phrase) is filled.
    DriverSupport::DSUidPwdSettings m_keyFilePassPhrase;
    std::string m_securityTokenFile;
    std::string m_authUrl;
    std::string m_authQuery;
    std::string m_configFile;
    std::string m_profile;
    std::string m_fingerprint;
    std::string m_region;
    std::string m_publicKeyJwk;
    std::string m_tenancy;
    std::string m_tokenRefreshUrl;
    std::string m_user;
    int64_t m_tokenExpiry;
    uint64_t m_tokenRefreshBuffer;
    uint64_t m_maxTokenSize;
    int32_t m_webServerTimeout;
    int32_t m_maxTokenRefreshRetries;
    int32_t m_tokenRefreshRetryInterval;
    int32_t m_tokenRefreshRetryCount;
    uint16_t m_webServerPort;
    bool m_isBrowserAuthNeeded;
    bool m_isBrowserAuthDone;
    bool m_ignoreDriverNoPrompt;
    bool m_webServerTimeoutTakesPrecedence;

    // Read and written only under m_tokenLock.
    std::string m_token;
    mutable Support::CriticalSection m_tokenLock;

private:
    void CopyAllButAuthQueryAndLock(const TEOCISettings& in_other);
};

} // namespace ThriftExtension
} // namespace Tavro
