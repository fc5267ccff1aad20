#include "DriverOAuthSupport/OAuthUtils.h"

#include "DriverOAuthSupport/OAuthSettings.h"

namespace Tavro {
namespace DriverOAuthSupport {

using DriverSupport::DSEncryptionProperties;
using DriverSupport::DSUidPwdProperties;
using Support::tavro_wstring;

const Support::SQLState SQLSTATE_CONN_FAILURE("08006");

// Function-local statics: concurrent first calls build each record once.
const DSUidPwdProperties& OAuthUtils::GetClientSecretProps(const DSEncryptionProperties& in_encryption,
                                                           const DSUidPwdProperties* in_baseProps)
{
    static const DSUidPwdProperties s_record(in_encryption, true, true, DSI::CONN_AUTH_CLIENT_ID_KEY,
                                             DSI::CONN_AUTH_CLIENT_SECRET_KEY, CONN_AUTH_ENCRYPTED_CLIENT_SECRET_KEY,
                                             tavro_wstring(""), in_baseProps);
    return s_record;
}

const DSUidPwdProperties& OAuthUtils::GetAccessTokenProps(const DSEncryptionProperties& in_encryption,
                                                          const DSUidPwdProperties* in_baseProps)
{
    static const DSUidPwdProperties s_record(in_encryption, false, true, DSI::CONN_UID_KEY,
                                             DSI::CONN_AUTH_ACCESS_TOKEN_KEY, CONN_AUTH_ENCRYPTED_ACCESS_TOKEN_KEY,
                                             tavro_wstring(""), in_baseProps);
    return s_record;
}

std::vector<Support::SQLState> OAuthUtils::GetOAuthErrSQLStates()
{
    static const std::vector<Support::SQLState> s_states = {Support::SQLState("28000"), SQLSTATE_CONN_FAILURE};
    return s_states;
}

} // namespace DriverOAuthSupport
} // namespace Tavro
