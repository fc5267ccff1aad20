// The loopback listener of the OCI browser sign-in. The identity service
// redirects the browser to the listener's root with the results in the
// address's fragment, which a browser never sends: the root's answer is a
// script that requests "/token?" followed by the fragment, whose handler
// stores the session token. The token is taken only together with an
// id_token whose "nonce" is the one this sign-in sent, so that a request a
// local page forges cannot plant a session.
#pragma once

#include "ThriftExtension/WebServer.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace ThriftExtension {

class WebConnectionContextOCI : public WebConnectionContext
{
public:
    explicit WebConnectionContextOCI(Support::CriticalSection& in_lock) : WebConnectionContext(in_lock) {}

    // Seconds since the epoch.
    int64_t m_tokenExpiry = 0;
    // The nonce of the authorize request; empty accepts no token.
    std::string m_expectedNonce;
};

class WebConnectionOCI : public WebConnection
{
public:
    WebConnectionOCI(Support::ILogger& in_logger, int in_timeoutSeconds, int& in_socket,
                     WebConnectionContext& in_context, bool& in_interrupted);
    ~WebConnectionOCI() override;

protected:
    void DoExecute() override;
    void ParseHttpHeader(std::string& in_line) override;

    bool m_isRootRequest;

private:
    // The id_token's "nonce" ("" without one); "TEOCIIdTokenMissing" for no
    // id_token, "JSONParseError" for a payload that is not JSON.
    static std::string NonceOf(const std::string& in_idToken);
    // "TEOCINonceMismatch" unless it is this sign-in's nonce.
    void CheckNonce(const std::string& in_nonce) const;
};

class WebServerOCI : public WebServer
{
public:
    WebServerOCI(const TESettings& in_settings, Support::ILogger& in_logger, int in_timeoutSeconds, int in_port);
    ~WebServerOCI() override;

    // The nonce the returned id_token must carry.
    void ExpectNonce(const std::string& in_nonce);

protected:
    WebConnection* CreateConnection(int& in_socket) override;
};

} // namespace ThriftExtension
} // namespace Tavro
