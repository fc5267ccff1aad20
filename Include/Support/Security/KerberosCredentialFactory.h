#pragma once

#include "Support/Security/GSSAPIWrapper.h"
#include "Support/Security/KerberosCredentials.h"
#include "Support/Security/KerberosInterfaces.h"

namespace Tavro {
namespace Support {

class ILogger;

// Makes local credentials and accepts clients' handshakes, one at a time.
// A handshake that fails is abandoned: its context is deleted, and the next
// token starts a new handshake.
class TavroCredentialFactory : public ICredentialFactory
{
public:
    // Neither is owned; the logger may be null.
    TavroCredentialFactory(ILogger* in_log, GSSAPIWrapper* in_gssApi);

    ~TavroCredentialFactory() override;

    TavroCredentialFactory(const TavroCredentialFactory&) = delete;
    TavroCredentialFactory& operator=(const TavroCredentialFactory&) = delete;

    AutoPtr<ICredentials> GetLocalCredentials() override;

    AutoPtr<ICredentials> GetAuthenticatedCredentials(AutoArrayPtr<unsigned char> in_token,
                                                      AutoArrayPtr<unsigned char>& out_token) override;

    // Whether an accept handshake is in progress.
    bool IsAcceptInProgress() const { return GSS_C_NO_CONTEXT != m_acceptContext; }

private:
    void DeleteAcceptContext();

    ILogger* m_log;
    GSSAPIWrapper* m_gssApi;
    AutoPtr<TavroLocalCredentials> m_acceptorCredentials;
    gss_ctx_id_t m_acceptContext;
};

} // namespace Support
} // namespace Tavro
