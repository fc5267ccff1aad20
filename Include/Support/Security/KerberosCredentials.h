#pragma once

#include "Support/Security/GSSAPIWrapper.h"
#include "Support/Security/KerberosInterfaces.h"

#include <map>

namespace Tavro {
namespace Support {

class ILogger;

// The base of the GSSAPI credential classes: the logger (may be null) and the
// wrapper, neither owned. Used by one thread at a time.
class TavroCredentials : public ICredentials
{
public:
    TavroCredentials(ILogger* in_log, GSSAPIWrapper* in_gssApi) : m_log(in_log), m_gssApi(in_gssApi) {}

    TavroCredentials(const TavroCredentials&) = delete;
    TavroCredentials& operator=(const TavroCredentials&) = delete;

    // The handle of the default credentials, respectively of the named principal's.
    virtual gss_cred_id_t GetCredentialHandle() = 0;
    virtual gss_cred_id_t GetCredentialHandle(const tavro_wstring& in_principal) = 0;

protected:
    ILogger* m_log;
    GSSAPIWrapper* m_gssApi;
};

// The credentials of the user who runs the application, acquired on first use
// for initiating or for accepting contexts. Handles are cached per principal;
// names that differ only in letter case share one entry.
class TavroLocalCredentials : public TavroCredentials
{
public:
    TavroLocalCredentials(ILogger* in_log, GSSAPIWrapper* in_gssApi, bool in_isAcceptor);

    ~TavroLocalCredentials() override;

    AutoPtr<ISecurityContext> GetSecurityContext(const tavro_wstring& in_target) override;
    AutoPtr<ISecurityContext> GetSecurityContext(const tavro_wstring& in_principal,
                                                 const tavro_wstring& in_target) override;
    tavro_wstring GetName() override;
    void ExecuteAs(PrivilegedAction& in_action) override;
    gss_cred_id_t GetCredentialHandle() override;
    gss_cred_id_t GetCredentialHandle(const tavro_wstring& in_principal) override;

    // The display name of the given credentials.
    virtual tavro_wstring GetName(gss_cred_id_t in_credentialHandle);

private:
    typedef std::map<tavro_wstring, gss_cred_id_t, tavro_wstring::CaseInsensitiveComparator> CredentialMap;

    // Acquires the principal's credentials (the default ones for an empty
    // principal), files them in the map and returns the handle.
    gss_cred_id_t DelayAcquireCredentials(const tavro_wstring& in_principal);

    gss_cred_id_t AcquireCredentials(gss_name_t in_name);

    // Files freshly acquired default credentials under their display name;
    // a duplicate of an entry already present is released.
    gss_cred_id_t AdoptDefaultCredentials(gss_cred_id_t in_credentialHandle);

    // Traces and logs "<in_what>: <status text>" and raises "FailedToGetUsername".
    [[noreturn]] void RaiseUsernameError(const char* in_function, const char* in_what,
                                         OM_uint32 in_majorStatus, OM_uint32 in_minorStatus);

    bool m_isAcceptor;
    gss_cred_id_t m_defaultCredentialHandle;
    CredentialMap m_credentialHandles;
};

// A client's credentials on the acceptor side: only the client's name is
// available. Owns the accepted context.
class TavroAuthenticatedCredentials : public TavroCredentials
{
public:
    TavroAuthenticatedCredentials(ILogger* in_log, GSSAPIWrapper* in_gssApi, gss_ctx_id_t in_context);

    ~TavroAuthenticatedCredentials() override;

    // The operations below make no sense for a remote client's credentials and
    // raise the invalid-operation error.
    AutoPtr<ISecurityContext> GetSecurityContext(const tavro_wstring& in_target) override;
    AutoPtr<ISecurityContext> GetSecurityContext(const tavro_wstring& in_principal,
                                                 const tavro_wstring& in_target) override;
    void ExecuteAs(PrivilegedAction& in_action) override;
    gss_cred_id_t GetCredentialHandle() override;
    gss_cred_id_t GetCredentialHandle(const tavro_wstring& in_principal) override;

    // The client's (initiator's) display name.
    tavro_wstring GetName() override;

private:
    gss_ctx_id_t m_context;
};

} // namespace Support
} // namespace Tavro
