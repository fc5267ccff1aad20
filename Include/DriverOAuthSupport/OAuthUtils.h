// The user-name/password records that carry the OAuth credentials, and the
// SQLSTATEs a connection may report when a token cannot be renewed.
#pragma once

#include "DriverSupport/DSSSLProperties.h"
#include "Support/SQLState.h"

#include <vector>

namespace Tavro {
namespace DriverOAuthSupport {

// "08006".
extern const Support::SQLState SQLSTATE_CONN_FAILURE;

class OAuthUtils
{
public:
    // "Auth_Client_ID", "Auth_Client_Secret", "Auth_Encrypted_Client_Secret",
    // both required, the base record as alias. Built on the first call from
    // its arguments; later calls get the same record whatever they pass.
    static const DriverSupport::DSUidPwdProperties& GetClientSecretProps(
        const DriverSupport::DSEncryptionProperties& in_encryption,
        const DriverSupport::DSUidPwdProperties* in_baseProps);

    // "UID", "Auth_AccessToken", "Auth_Encrypted_Access_Token", the password
    // required; built once as above.
    static const DriverSupport::DSUidPwdProperties& GetAccessTokenProps(
        const DriverSupport::DSEncryptionProperties& in_encryption,
        const DriverSupport::DSUidPwdProperties* in_baseProps);

    // "28000" and "08006", in that order.
    static std::vector<Support::SQLState> GetOAuthErrSQLStates();
};

} // namespace DriverOAuthSupport
} // namespace Tavro
