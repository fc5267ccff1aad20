#pragma once

// Integrated (Kerberos) sign-on as the layers above see it: credentials, the
// security contexts built from them and the factory that makes both. Tokens
// are byte arrays with their length; a token without an array is the empty
// token, meaning that nothing is to be sent.

#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace Support {

// One side of a handshake toward a named service, built a token at a time.
class ISecurityContext
{
public:
    virtual ~ISecurityContext() = default;

    // The first token to send to the service.
    virtual AutoArrayPtr<unsigned char> GetToken() = 0;

    // One step with the service's reply; returns the next token to send, the
    // empty token when nothing is left to send.
    virtual AutoArrayPtr<unsigned char> UpdateToken(AutoArrayPtr<unsigned char> in_token) = 0;

    // The request flags may change only before the first step.
    virtual void SetRequestMutualAuthentication(bool in_request) = 0;
    virtual bool GetRequestMutualAuthentication() const = 0;
    virtual void SetRequestDelegation(bool in_request) = 0;
    virtual bool GetRequestDelegation() const = 0;
};

// Credentials of a principal: the local user's, or an authenticated client's.
class ICredentials
{
public:
    // Work run as the credentials' principal.
    class PrivilegedAction
    {
    public:
        virtual ~PrivilegedAction() = default;
        virtual void DoAction() = 0;
    };

    virtual ~ICredentials() = default;

    // A security context toward the target service, with the default
    // credentials, respectively with those of the named principal.
    virtual AutoPtr<ISecurityContext> GetSecurityContext(const tavro_wstring& in_target) = 0;
    virtual AutoPtr<ISecurityContext> GetSecurityContext(const tavro_wstring& in_principal,
                                                         const tavro_wstring& in_target) = 0;

    // The principal's display name.
    virtual tavro_wstring GetName() = 0;

    virtual void ExecuteAs(PrivilegedAction& in_action) = 0;
};

// Makes the local user's credentials (initiator side) and turns the tokens a
// client sends into that client's credentials (acceptor side).
class ICredentialFactory
{
public:
    virtual ~ICredentialFactory() = default;

    virtual AutoPtr<ICredentials> GetLocalCredentials() = 0;

    // One accept step: fills out_token with the reply for the client (empty
    // when there is none) and returns the client's credentials once the
    // handshake is complete, null while it needs more tokens.
    virtual AutoPtr<ICredentials> GetAuthenticatedCredentials(AutoArrayPtr<unsigned char> in_token,
                                                              AutoArrayPtr<unsigned char>& out_token) = 0;
};

} // namespace Support
} // namespace Tavro
