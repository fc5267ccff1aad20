// The readers and browse-connect updaters of the SSL, proxy and
// user-name/password records. Every key goes through the general lookup of
// DSConnectionUtils, so it may come from any source the properties allow.
#include "DriverSupport/DSConnectionUtils.h"

#include "../Core/DSLogLines.h"
#include "../Core/DSTextUtilities.h"

#include "DSI/DSIConnection.h"
#include "DriverSupport/DSCommonSSLUtils.h"
#include "DriverSupport/DSEncryptionUtils.h"
#include "DriverSupport/DSProductHelper.h"

#include <mutex>

#include <unistd.h>

namespace Tavro {
namespace DriverSupport {

using Support::tavro_wstring;

namespace {

const char* const CLASS_NAME = "DSConnectionUtils";
// Joined to the driver's directory by DefaultTrustedCerts, and used only when TrustedCerts ends up
// empty and the system trust store was not asked for.
const char* const DEFAULT_TRUSTED_CERTS_FILE = "cacerts.pem";

// The name of an SSL key under the record's prefix, and its fallback.
class SslKeys
{
public:
    // Keeps a reference to the record, so an SslKeys object must not outlive the properties it was
    // built from.
    explicit SslKeys(const DSSSLProperties& in_properties) : m_properties(in_properties) {}

    tavro_wstring Key(const char* in_key) const { return m_properties.m_keyPrefix + tavro_wstring(in_key); }

    // Empty when the record has no fallback prefix.
    tavro_wstring Fallback(const char* in_key) const
    {
        return (nullptr == m_properties.m_fallbackPrefix) ? tavro_wstring("")
                                                          : *m_properties.m_fallbackPrefix + tavro_wstring(in_key);
    }

private:
    const DSSSLProperties& m_properties;
};

// Pairs a key name with a pointer to the member it fills, so that one loop can read every flag. A
// new flag then needs a line in SSL_BOOLEAN_KEYS and no further reading code.
struct BooleanKey
{
    const char* m_key;
    bool DSSSLSettings::*m_field;
};

// Read in this order; an absent key keeps the field's value.
const BooleanKey SSL_BOOLEAN_KEYS[] = {
    {"AllowSelfSignedServerCert", &DSSSLSettings::m_allowSelfSignedServerCert},
    {"AllowHostNameCNMismatch", &DSSSLSettings::m_allowHostNameCNMismatch},
    {"UseSystemTrustStore", &DSSSLSettings::m_useSystemTrustStore},
    {"AllowInvalidCACert", &DSSSLSettings::m_allowInvalidCACert},
    {"CheckCertRevocation", &DSSSLSettings::m_checkCertRevocation},
    {"AllowMissingCRLDistributionPoints", &DSSSLSettings::m_allowMissingCRLDistributionPoints},
    {"AllowDetailedSSLErrorMessages", &DSSSLSettings::m_allowDetailedSSLErrorMessages},
    {"AllowSSlNewErrorMessage", &DSSSLSettings::m_allowSSlNewErrorMessage},
};

// Reported as optional by UpdateSslConnectionSettings whatever their values are, even with SSL
// off. The two-way keys are missing here because they depend on what the record supports and on
// the value of TwoWaySSL.
const char* const OPTIONAL_SSL_KEYS[] = {"SSL", "AllowSelfSignedServerCert", "AllowHostNameCNMismatch", "TrustedCerts",
                                         "UseSystemTrustStore", "CheckCertRevocation"};

// Nothing ships a trusted-certificates file beside the driver on this
// platform: without one, the system trust store serves (said once).
std::string DefaultTrustedCerts(DSLogLines& io_lines)
{
    // The file name is appended with no separator in between, so the directory path has to end
    // with one.
    const std::string path = UTF8(DSProductHelper::GetDirectoryPath()) + DEFAULT_TRUSTED_CERTS_FILE;
    // F_OK asks only whether the path exists. A file that exists but cannot be read is still
    // returned, and the trouble shows up later, when the certificates are loaded.
    if (0 == access(path.c_str(), F_OK))
    {
        return path;
    }
    // The flag is shared by the whole process, so the warning goes to the log of the first
    // connection that gets here. Later connections fall back in the same way without a line in
    // their own logs.
    static std::once_flag s_logged;
    std::call_once(s_logged, [&]() {
        io_lines.Warning("TrustedCerts is not set and %s does not exist: the system trust store is used.",
                         path.c_str());
    });
    // The empty path is the sole sign of the fallback in the settings: m_useSystemTrustStore stays
    // false in this case.
    return std::string();
}

tavro_wstring Prefixed(const DSUidPwdProperties& in_record, const tavro_wstring& in_key)
{
    return in_record.m_keyPrefix + in_key;
}

// Decrypts unless the record's own plain password is given: that wins.
void PlainOrDecrypted(const DSConnectionUtils::SettingsMap& in_settings, const std::string& in_encrypted,
                      const tavro_wstring& in_encryptedKey, DSUidPwdSettings& out_pair, Support::ILogger* in_log,
                      const DSUidPwdProperties& in_record, const DSConnectionSettingProperties& in_properties)
{
    // The plain key is read as not required, since a missing one merely means that the encrypted
    // text is used. When it is found, the encrypted text is not looked at, so a malformed one
    // raises no error.
    if (!DSConnectionUtils::ReadUTF8StringSetting(Prefixed(in_record, in_record.m_pwdKey), in_settings,
                                                  out_pair.m_password, false, in_log, in_properties))
    {
        // The passphrase, salt and marker come from in_record even when the encrypted text was
        // found under the alias's key. in_encryptedKey serves to name the setting in an error
        // message.
        DSEncryptionUtils::DecryptFromHex(in_encrypted, out_pair.m_password, in_record, in_encryptedKey.GetAsUTF8());
    }
}

} // namespace

// Fills out_ssl in stages, each deciding whether the next is needed: SSL itself, the flags, the
// trusted certificates, the minimum TLS version, then the client certificate. Fields of a skipped
// stage keep what the caller had in them.
void DSConnectionUtils::ReadSslConnectionSettings(const SettingsMap& in_settings, DSSSLSettings& out_ssl,
                                                  Support::ILogger* in_log, const DSSSLProperties& in_sslProperties,
                                                  bool in_forceSSL, const DSConnectionSettingProperties& in_properties)
{
    DSLogLines lines(in_log, CLASS_NAME, "ReadSslConnectionSettings");
    const SslKeys keys(in_sslProperties);
    // Set before the SSL check, so the record's default applies even when SSL is off. With SSL on,
    // the AllowDetailedSSLErrorMessages key can still override it in the loop below.
    out_ssl.m_allowDetailedSSLErrorMessages = in_sslProperties.m_defaultAllowDetailedSSLErrorMessages;
    // A forced connection does not read the SSL key at all, so a setting of SSL=0 cannot turn it
    // off.
    if (in_forceSSL)
    {
        out_ssl.m_isSSL = true;
    }
    else
    {
        // Unlike the keys below, this one is passed no fallback: SSL is switched on under the
        // record's own prefix alone.
        ReadBooleanSetting(keys.Key("SSL"), in_settings, out_ssl.m_isSSL, false, in_log, in_properties);
        if (!out_ssl.m_isSSL)
        {
            return;
        }
    }
    for (const BooleanKey& key : SSL_BOOLEAN_KEYS)
    {
        ReadBooleanSetting(keys.Key(key.m_key), in_settings, out_ssl.*key.m_field, false, in_log, in_properties,
                           keys.Fallback(key.m_key));
    }
    // Has to follow the loop, which is where m_useSystemTrustStore gets its final value. With the
    // system store chosen, TrustedCerts is not read.
    if (!out_ssl.m_useSystemTrustStore)
    {
        ReadUTF8StringSetting(keys.Key("TrustedCerts"), in_settings, out_ssl.m_trustedCerts, false, in_log,
                              in_properties, keys.Fallback("TrustedCerts"));
        // Tests the resulting path and not whether the key was found, so a TrustedCerts key with
        // an empty value also gets the default.
        if (out_ssl.m_trustedCerts.empty())
        {
            out_ssl.m_trustedCerts = DefaultTrustedCerts(lines);
        }
    }
    ReadBooleanSetting(keys.Key("EnableErrorMessageStandardization"), in_settings,
                       out_ssl.m_enableErrorMessageStandardization, false, in_log, in_properties,
                       keys.Fallback("EnableErrorMessageStandardization"));

    // The default must be in place before Min_TLS is read, because the parsing in the condition
    // below writes to the same field. The other way round, the default would replace the user's
    // choice.
    DSCommonSSLUtils::GetDefaultMinTlsFromDID(out_ssl.m_minTls);
    std::string minTls;
    // The order of the conditions matters: the text is parsed only if the key was found, and it is
    // judged only if parsing failed. A value of nothing but blanks trims to an empty text and so
    // raises no error, while an unknown word does.
    if (ReadUTF8StringSetting(keys.Key("Min_TLS"), in_settings, minTls, false, in_log, in_properties,
                              keys.Fallback("Min_TLS")) &&
        !DSCommonSSLUtils::ParseMinTlsVersion(minTls, out_ssl.m_minTls) && !Trimmed(minTls).empty())
    {
        // A minimum the driver does not know is refused: connecting with a
        // weaker one than asked for would go unnoticed.
        ThrowDSError("DSInvalidSettingValue", {keys.Key("Min_TLS"), tavro_wstring(minTls),
                                               tavro_wstring(DSCommonSSLUtils::AcceptedMinTlsTexts())});
    }

    // A record without two-way support ignores the TwoWaySSL key, and the client certificate and
    // key are left alone.
    if (!in_sslProperties.m_isTwoWaySSLSupported)
    {
        return;
    }
    ReadBooleanSetting(keys.Key("TwoWaySSL"), in_settings, out_ssl.m_isTwoWaySSL, false, in_log, in_properties,
                       keys.Fallback("TwoWaySSL"));
    if (!out_ssl.m_isTwoWaySSL)
    {
        return;
    }
    // Checked only once two-way SSL is really asked for, so a record may leave these properties
    // null as long as no connection turns it on. The pointer is dereferenced below.
    if (nullptr == in_sslProperties.m_clientPrivateKeyProperties)
    {
        ThrowDSError("DSClientPrivateKeyPropsNeededError", {});
    }
    ReadUTF8StringSetting(keys.Key("ClientCert"), in_settings, out_ssl.m_clientCert, true, in_log, in_properties,
                          keys.Fallback("ClientCert"));
    // The private key and its password are read as a user-name/password pair, which gives the
    // password the same encrypted and alias forms as a login password. The key arrives in m_user.
    // A fresh pair is used, so whatever out_ssl held before is replaced by what this read yields.
    DSUidPwdSettings clientKey;
    ReadUidPwdConnectionSettings(in_settings, clientKey, in_log, *in_sslProperties.m_clientPrivateKeyProperties,
                                 in_properties);
    out_ssl.m_clientPrivateKey = clientKey.m_user;
    out_ssl.m_clientPrivateKeyPassword = clientKey.m_password;
}

// Reports which SSL keys a connection can still be given, without filling a DSSSLSettings. Its
// conditions have to follow those of ReadSslConnectionSettings, or a user would be asked for keys
// that the reader ignores, or not be asked for one that it requires.
void DSConnectionUtils::UpdateSslConnectionSettings(const SettingsMap& in_settings,
                                                    DSI::DSIConnSettingResponseMap& out_neededSettings,
                                                    Support::ILogger* in_log, const DSSSLProperties& in_sslProperties,
                                                    const DSConnectionSettingProperties& in_properties)
{
    const SslKeys keys(in_sslProperties);
    for (const char* key : OPTIONAL_SSL_KEYS)
    {
        DSI::DSIConnection::VerifyOptionalSetting(keys.Key(key), in_settings, out_neededSettings, true);
    }
    if (!in_sslProperties.m_isTwoWaySSLSupported)
    {
        return;
    }
    DSI::DSIConnection::VerifyOptionalSetting(keys.Key("TwoWaySSL"), in_settings, out_neededSettings, true);
    // Starts as false, so without a TwoWaySSL key under either prefix the client certificate and
    // key are not requested.
    bool twoWay = false;
    ReadBooleanSetting(keys.Key("TwoWaySSL"), in_settings, twoWay, false, in_log, in_properties,
                       keys.Fallback("TwoWaySSL"));
    if (twoWay)
    {
        VerifyRequiredSetting(keys.Key("ClientCert"), in_settings, out_neededSettings, in_log, in_properties,
                              keys.Fallback("ClientCert"));
        // These two names are spelled out here, while the reader takes them from the record's
        // client-key properties. A change to either place has to be matched in the other.
        VerifyRequiredSetting(keys.Key("ClientPrivateKey"), in_settings, out_neededSettings, in_log, in_properties,
                              keys.Fallback("ClientPrivateKey"));
        DSI::DSIConnection::VerifyOptionalSetting(keys.Key("ClientPrivateKeyPWD"), in_settings, out_neededSettings,
                                                  true);
    }
}

// With the proxy off, nothing but m_useProxy is written. With it on, host and port are required,
// while the user name and password follow the flags of the proxy record.
void DSConnectionUtils::ReadHttpProxySettings(DSHttpProxySettings& out_proxy, const SettingsMap& in_settings,
                                              Support::ILogger* in_log,
                                              const DSHttpProxyProperties& in_proxyProperties,
                                              const DSConnectionSettingProperties& in_properties)
{
    ReadBooleanSetting(in_proxyProperties.m_useProxyKey, in_settings, out_proxy.m_useProxy, false, in_log,
                       in_properties);
    if (!out_proxy.m_useProxy)
    {
        return;
    }
    ReadUTF8StringSetting(in_proxyProperties.m_proxyHostKey, in_settings, out_proxy.m_host, true, in_log,
                          in_properties);
    ReadPort(in_settings, out_proxy.m_port, true, in_log, in_properties, in_proxyProperties.m_proxyPortKey);
    // Starts from the credentials already held, so a user name or password whose key is absent is
    // written back unchanged by SetCredentials.
    DSUidPwdSettings credentials = out_proxy.GetCredentials();
    ReadUidPwdConnectionSettings(in_settings, credentials, in_log, in_proxyProperties, in_properties);
    out_proxy.SetCredentials(credentials);
    // The authentication type is set only when there is a user name to authenticate with.
    // Otherwise it keeps its earlier value.
    if (!out_proxy.m_user.empty())
    {
        out_proxy.m_proxyAuthType = 1;
    }
}

void DSConnectionUtils::UpdateHttpProxyConnectionSettings(const SettingsMap& in_settings,
                                                          DSI::DSIConnSettingResponseMap& out_neededSettings,
                                                          Support::ILogger* in_log,
                                                          const DSHttpProxyProperties& in_proxyProperties,
                                                          const DSConnectionSettingProperties& in_properties)
{
    DSI::DSIConnection::VerifyOptionalSetting(in_proxyProperties.m_useProxyKey, in_settings, out_neededSettings, true);
    // Read into a local because this method has no proxy settings to fill. The host, port and
    // credentials are asked for only once the proxy is switched on.
    bool useProxy = false;
    ReadBooleanSetting(in_proxyProperties.m_useProxyKey, in_settings, useProxy, false, in_log, in_properties);
    if (!useProxy)
    {
        return;
    }
    VerifyRequiredSetting(in_proxyProperties.m_proxyHostKey, in_settings, out_neededSettings, in_log, in_properties);
    VerifyRequiredSetting(in_proxyProperties.m_proxyPortKey, in_settings, out_neededSettings, in_log, in_properties);
    // The credentials are checked with properties of their own, all four flags off and no key
    // aliases, whereas the host and port above use the caller's.
    const DSConnectionSettingProperties plain(false, false, DSAliasKeyMap(), false, false);
    UpdateUidPwdConnectionSettings(in_settings, out_neededSettings, in_proxyProperties, in_log, plain);
}

// Looks for the password in a fixed order: the record's encrypted key, the alias's plain key, the
// alias's encrypted key, then the record's plain key. The first three each let the record's plain
// key win if it is present too, so a password given directly under the record's own name beats
// every other source.
void DSConnectionUtils::ReadUidPwdConnectionSettings(const SettingsMap& in_settings, DSUidPwdSettings& out_pair,
                                                     Support::ILogger* in_log,
                                                     const DSUidPwdProperties& in_uidPwdProperties,
                                                     const DSConnectionSettingProperties& in_properties)
{
    const DSUidPwdProperties& record = in_uidPwdProperties;
    const DSUidPwdProperties* alias = record.m_aliasProperties;
    // The alias takes part as a fallback key here, so a required user name is satisfied by either
    // name. The password needs separate steps because it has two forms under each name.
    ReadUTF8StringSetting(Prefixed(record, record.m_uidKey), in_settings, out_pair.m_user, record.m_isUidRequired,
                          in_log, in_properties,
                          (nullptr == alias) ? tavro_wstring("") : Prefixed(*alias, alias->m_uidKey));

    std::string encrypted;
    const tavro_wstring encryptedKey = Prefixed(record, record.m_encryptedPwdKey);
    if (ReadUTF8StringSetting(encryptedKey, in_settings, encrypted, false, in_log, in_properties))
    {
        PlainOrDecrypted(in_settings, encrypted, encryptedKey, out_pair, in_log, record, in_properties);
        return;
    }
    if (nullptr != alias)
    {
        if (ReadUTF8StringSetting(Prefixed(*alias, alias->m_pwdKey), in_settings, out_pair.m_password, false, in_log,
                                  in_properties))
        {
            // Overwrites the alias's value if the record's own key is there. With "a" under the
            // alias and "b" under the record, the password is first "a" and then "b"; without the
            // record's key it stays "a".
            ReadUTF8StringSetting(Prefixed(record, record.m_pwdKey), in_settings, out_pair.m_password, false, in_log,
                                  in_properties);
            return;
        }
        const tavro_wstring aliasKey = Prefixed(*alias, alias->m_encryptedPwdKey);
        if (ReadUTF8StringSetting(aliasKey, in_settings, encrypted, false, in_log, in_properties))
        {
            PlainOrDecrypted(in_settings, encrypted, aliasKey, out_pair, in_log, record, in_properties);
            return;
        }
    }
    // The one read that passes on m_isPwdRequired. It comes last so that a missing password is
    // reported only after the encrypted and alias forms have been tried, and under the record's
    // own key.
    ReadUTF8StringSetting(Prefixed(record, record.m_pwdKey), in_settings, out_pair.m_password, record.m_isPwdRequired,
                          in_log, in_properties);
}

// Asks for the user name and password under the record's own keys. The alias keys count as answers
// but are not requested themselves.
void DSConnectionUtils::UpdateUidPwdConnectionSettings(const SettingsMap& in_settings,
                                                       DSI::DSIConnSettingResponseMap& out_neededSettings,
                                                       const DSUidPwdProperties& in_uidPwdProperties,
                                                       Support::ILogger* in_log,
                                                       const DSConnectionSettingProperties& in_properties)
{
    const DSUidPwdProperties& record = in_uidPwdProperties;
    const DSUidPwdProperties* alias = record.m_aliasProperties;
    const tavro_wstring uidKey = Prefixed(record, record.m_uidKey);
    const tavro_wstring pwdKey = Prefixed(record, record.m_pwdKey);
    if (record.m_isUidRequired)
    {
        VerifyRequiredSetting(uidKey, in_settings, out_neededSettings, in_log, in_properties,
                              (nullptr == alias) ? tavro_wstring("") : Prefixed(*alias, alias->m_uidKey));
    }
    else
    {
        DSI::DSIConnection::VerifyOptionalSetting(uidKey, in_settings, out_neededSettings, true);
    }
    // An optional password needs no search for an encrypted one, since the request is the same
    // either way.
    if (!record.m_isPwdRequired)
    {
        DSI::DSIConnection::VerifyOptionalSetting(pwdKey, in_settings, out_neededSettings, true);
        return;
    }
    tavro_wstring encrypted;
    // Only the presence of an encrypted password counts here. It is not decrypted, so a damaged
    // value comes to light in ReadUidPwdConnectionSettings and not while settings are being
    // collected.
    if (ReadSetting(Prefixed(record, record.m_encryptedPwdKey), in_settings, encrypted, in_log, false, in_properties,
                    (nullptr == alias) ? tavro_wstring("") : Prefixed(*alias, alias->m_encryptedPwdKey)))
    {
        DSI::DSIConnection::VerifyOptionalSetting(pwdKey, in_settings, out_neededSettings, true);
    }
    else
    {
        VerifyRequiredSetting(pwdKey, in_settings, out_neededSettings, in_log, in_properties,
                              (nullptr == alias) ? tavro_wstring("") : Prefixed(*alias, alias->m_pwdKey));
    }
}

} // namespace DriverSupport
} // namespace Tavro
