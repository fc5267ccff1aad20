// The property records that tell the readers of DSConnectionUtils which keys
// fill an SSL, proxy or user-name/password record, and how stored secrets
// are decrypted. Long-lived constants of their owners.
#pragma once

#include "Support/tavro_wstring.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace DriverSupport {

// How an encrypted stored secret is decrypted. The passphrase and salt
// belong to the caller: no key material is built into this library.
struct DSEncryptionProperties
{
    DSEncryptionProperties(const std::string& in_firstText, const std::string& in_secondText,
                           const std::string& in_encryptedValuePrefix, const unsigned char* in_passphrase,
                           const unsigned char* in_salt, int32_t in_version, bool in_isPrefixRequired)
        : m_firstText(in_firstText),
          m_secondText(in_secondText),
          m_encryptedValuePrefix(in_encryptedValuePrefix),
          m_passphrase(in_passphrase),
          m_salt(in_salt),
          m_version(in_version),
          m_isPrefixRequired(in_isPrefixRequired)
    {
    }
    DSEncryptionProperties(const DSEncryptionProperties&) = default;
    virtual ~DSEncryptionProperties() = default;

    // Kept for the product; no operation of the library reads them.
    std::string m_firstText;
    std::string m_secondText;
    // The marker an encrypted value may begin with.
    std::string m_encryptedValuePrefix;
    // 32 bytes, not owned; null when none.
    const unsigned char* m_passphrase;
    // 8 bytes, not owned; null when none.
    const unsigned char* m_salt;
    // Kept for the product; no operation of the library reads it.
    int32_t m_version;
    // Decrypt only values that begin with the marker.
    bool m_isPrefixRequired;
};

// The keys of a user name, its plain password and its encrypted password,
// each behind m_keyPrefix; the alias record's keys are fallbacks.
struct DSUidPwdProperties : public DSEncryptionProperties
{
    DSUidPwdProperties(const DSEncryptionProperties& in_encryption, bool in_isUidRequired, bool in_isPwdRequired,
                       const Support::tavro_wstring& in_uidKey, const Support::tavro_wstring& in_pwdKey,
                       const Support::tavro_wstring& in_encryptedPwdKey, const Support::tavro_wstring& in_keyPrefix,
                       const DSUidPwdProperties* in_aliasProperties)
        : DSEncryptionProperties(in_encryption),
          m_uidKey(in_uidKey),
          m_pwdKey(in_pwdKey),
          m_encryptedPwdKey(in_encryptedPwdKey),
          m_keyPrefix(in_keyPrefix),
          m_aliasProperties(in_aliasProperties),
          m_isUidRequired(in_isUidRequired),
          m_isPwdRequired(in_isPwdRequired)
    {
    }

    // One flag for both required fields.
    DSUidPwdProperties(const DSEncryptionProperties& in_encryption, const Support::tavro_wstring& in_uidKey,
                       const Support::tavro_wstring& in_pwdKey, const Support::tavro_wstring& in_encryptedPwdKey,
                       bool in_isRequired, const Support::tavro_wstring& in_keyPrefix,
                       const DSUidPwdProperties* in_aliasProperties)
        : DSUidPwdProperties(in_encryption, in_isRequired, in_isRequired, in_uidKey, in_pwdKey, in_encryptedPwdKey,
                             in_keyPrefix, in_aliasProperties)
    {
    }

    Support::tavro_wstring m_uidKey;
    Support::tavro_wstring m_pwdKey;
    Support::tavro_wstring m_encryptedPwdKey;
    Support::tavro_wstring m_keyPrefix;
    // Not owned; may be null.
    const DSUidPwdProperties* m_aliasProperties;
    bool m_isUidRequired;
    bool m_isPwdRequired;
};

// The proxy's switch, host and port keys beside its credential keys (no
// prefix, no alias record).
struct DSHttpProxyProperties : public DSUidPwdProperties
{
    DSHttpProxyProperties(const DSEncryptionProperties& in_encryption, const Support::tavro_wstring& in_useProxyKey,
                          const Support::tavro_wstring& in_proxyHostKey, const Support::tavro_wstring& in_proxyPortKey,
                          const Support::tavro_wstring& in_uidKey, const Support::tavro_wstring& in_pwdKey,
                          const Support::tavro_wstring& in_encryptedPwdKey, bool in_isRequired, bool in_unreadFlag)
        : DSUidPwdProperties(in_encryption, in_uidKey, in_pwdKey, in_encryptedPwdKey, in_isRequired,
                             Support::tavro_wstring(""), nullptr),
          m_useProxyKey(in_useProxyKey),
          m_proxyHostKey(in_proxyHostKey),
          m_proxyPortKey(in_proxyPortKey),
          m_unreadFlag(in_unreadFlag)
    {
    }

    Support::tavro_wstring m_useProxyKey;
    Support::tavro_wstring m_proxyHostKey;
    Support::tavro_wstring m_proxyPortKey;
    // Kept for the product; no operation of the library reads it.
    bool m_unreadFlag;
};

// The SSL keys of one endpoint: each key K is read as m_keyPrefix + K, with
// *m_fallbackPrefix + K as its fallback when m_fallbackPrefix is set.
struct DSSSLProperties
{
    DSSSLProperties(const DSUidPwdProperties* in_clientPrivateKeyProperties, const Support::tavro_wstring& in_keyPrefix,
                    const Support::tavro_wstring* in_fallbackPrefix, bool in_isTwoWaySSLSupported, bool in_firstFlag,
                    bool in_defaultAllowDetailedSSLErrorMessages, bool in_secondFlag)
        : m_clientPrivateKeyProperties(in_clientPrivateKeyProperties),
          m_keyPrefix(in_keyPrefix),
          m_fallbackPrefix(in_fallbackPrefix),
          m_isTwoWaySSLSupported(in_isTwoWaySSLSupported),
          m_firstFlag(in_firstFlag),
          m_defaultAllowDetailedSSLErrorMessages(in_defaultAllowDetailedSSLErrorMessages),
          m_secondFlag(in_secondFlag)
    {
    }

    // Keys of the client private key (user key) and its password; not
    // owned, may be null.
    const DSUidPwdProperties* m_clientPrivateKeyProperties;
    Support::tavro_wstring m_keyPrefix;
    // Not owned; may be null (no fallback).
    const Support::tavro_wstring* m_fallbackPrefix;
    // Read "TwoWaySSL" and the client certificate keys.
    bool m_isTwoWaySSLSupported;
    // Kept for the product; no operation of the library reads it.
    bool m_firstFlag;
    bool m_defaultAllowDetailedSSLErrorMessages;
    // Kept for the product; no operation of the library reads it.
    bool m_secondFlag;
};

} // namespace DriverSupport
} // namespace Tavro
