#pragma once

#include "Support/Security/GSSAPIWrapper.h"
#include "Support/Security/KerberosInterfaces.h"

namespace Tavro {
namespace Support {

class ILogger;

// The initiator side of a GSSAPI handshake toward one target service. Fresh
// until the first step; from then on in progress, and its request flags are
// fixed. Established when a step returns the empty token. When the context
// completes, every requested flag (mutual authentication, delegation) must be
// among the flags the mechanism granted, or the step fails.
class TavroSecurityContext : public ISecurityContext
{
public:
    // Imports the target name; raises "IntegratedSecurityAuthFailed" when it
    // cannot. The credentials are borrowed.
    TavroSecurityContext(ILogger* in_log,
                         GSSAPIWrapper* in_gssApi,
                         gss_cred_id_t in_credentialHandle,
                         const tavro_wstring& in_targetName);

    ~TavroSecurityContext() override;

    TavroSecurityContext(const TavroSecurityContext&) = delete;
    TavroSecurityContext& operator=(const TavroSecurityContext&) = delete;

    AutoArrayPtr<unsigned char> GetToken() override;
    AutoArrayPtr<unsigned char> UpdateToken(AutoArrayPtr<unsigned char> in_token) override;

    void SetRequestMutualAuthentication(bool in_request) override;
    bool GetRequestMutualAuthentication() const override { return m_requestMutualAuthentication; }
    void SetRequestDelegation(bool in_request) override;
    bool GetRequestDelegation() const override { return m_requestDelegation; }

private:
    OM_uint32 GetRequestFlags() const;

    // Raises when the completed context lacks a requested flag.
    void CheckGrantedFlags(OM_uint32 in_grantedFlags) const;

    void CheckNotInProgress() const;

    [[noreturn]] void RaiseStepFailure(OM_uint32 in_majorStatus, OM_uint32 in_minorStatus);

    ILogger* m_log;
    GSSAPIWrapper* m_gssApi;
    gss_cred_id_t m_credentialHandle;
    gss_name_t m_targetName;
    gss_ctx_id_t m_context;
    bool m_requestMutualAuthentication;
    bool m_requestDelegation;
};

} // namespace Support
} // namespace Tavro
