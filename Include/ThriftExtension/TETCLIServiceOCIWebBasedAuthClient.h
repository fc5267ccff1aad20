// The browser sign-in decorator of OCI connections: when the configured
// credentials are missing or the server rejects them, a fresh RSA key pair
// is made and the identity service's authorize page is opened in the
// browser with the public key; the session token comes back on the
// loopback listener (port 8181, the redirect address the service accepts).
// Later requests carry the token and are signed with the new private key.
#pragma once

#include "ThriftExtension/TETCLIServiceWebBasedAuthClient.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace ThriftExtension {

class TETCLIServiceOCIWebBasedAuthClient : public TETCLIServiceWebBasedAuthClient
{
public:
    TETCLIServiceOCIWebBasedAuthClient(std::shared_ptr<apache::thrift::protocol::TProtocol> in_protocol,
                                       TESettings& in_settings, Support::ILogger& in_logger);
    ~TETCLIServiceOCIWebBasedAuthClient() override;

    // Notes the first call's time; runs the browser flow when it is due.
    void BrowserAuthenticationIfNeeded() override;
    // Without a named profile and unless the flow is on already: switches
    // to the browser flow (the caller repeats OpenSession), bounded by the
    // login time-out. Otherwise raises a copy of the error.
    void HandleErrorException(Support::ErrorException& in_error) override;

    // A new key pair and the authorize query with a new nonce.
    void BuildURI();
    // A new 2048-bit RSA key pair into m_keyPair, its public key as the
    // Base64 of a JWK into m_publicKeyJwk.
    void GenerateKeyPair();

    // The nonce of the last authorize query.
    const std::string& GetNonce() const { return m_nonce; }

protected:
    int64_t m_signInStartTime;
    bool m_isSignInStartTimeSet;

private:
    std::string m_nonce;
};

} // namespace ThriftExtension
} // namespace Tavro
