#include "Support/Security/KerberosCredentials.h"

#include "KerberosSupport.h"
#include "Support/Security/KerberosSecurityContext.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace Support {

using namespace Kerberos;

namespace {
constexpr const char* CLASS_NAME = "TavroLocalCredentials";
}

TavroLocalCredentials::TavroLocalCredentials(ILogger* in_log, GSSAPIWrapper* in_gssApi, bool in_isAcceptor)
    : TavroCredentials(in_log, in_gssApi),
      m_isAcceptor(in_isAcceptor),
      m_defaultCredentialHandle(GSS_C_NO_CREDENTIAL)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, CLASS_NAME);
}

TavroLocalCredentials::~TavroLocalCredentials()
{
    for (auto& entry : m_credentialHandles)
    {
        try
        {
            OM_uint32 minorStatus = 0;
            m_gssApi->gss_release_cred(&minorStatus, &entry.second);
        }
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, CLASS_NAME, "~TavroLocalCredentials")
    }
}

AutoPtr<ISecurityContext> TavroLocalCredentials::GetSecurityContext(const tavro_wstring& in_target)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "GetSecurityContext(Default)");
    return AutoPtr<ISecurityContext>(new TavroSecurityContext(m_log, m_gssApi, GetCredentialHandle(), in_target));
}

AutoPtr<ISecurityContext> TavroLocalCredentials::GetSecurityContext(const tavro_wstring& in_principal,
                                                                    const tavro_wstring& in_target)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "GetSecurityContext");
    return AutoPtr<ISecurityContext>(
        new TavroSecurityContext(m_log, m_gssApi, GetCredentialHandle(in_principal), in_target));
}

tavro_wstring TavroLocalCredentials::GetName()
{
    return GetName(GetCredentialHandle());
}

void TavroLocalCredentials::ExecuteAs(PrivilegedAction& in_action)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "ExecuteAs");
    // Kerberos credentials are passed explicitly to every context, so the
    // action runs with no change of identity.
    in_action.DoAction();
}

gss_cred_id_t TavroLocalCredentials::GetCredentialHandle()
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "GetCredentialHandle(Default)");
    if (GSS_C_NO_CREDENTIAL == m_defaultCredentialHandle)
    {
        DelayAcquireCredentials(tavro_wstring(L""));
    }
    TAVRO_ASSERT(m_defaultCredentialHandle);
    return m_defaultCredentialHandle;
}

gss_cred_id_t TavroLocalCredentials::GetCredentialHandle(const tavro_wstring& in_principal)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "GetCredentialHandle");
    const CredentialMap::const_iterator found = m_credentialHandles.find(in_principal);
    if (found != m_credentialHandles.end())
    {
        return found->second;
    }
    const gss_cred_id_t credHandle = DelayAcquireCredentials(in_principal);
    TAVRO_ASSERT(credHandle);
    return credHandle;
}

tavro_wstring TavroLocalCredentials::GetName(gss_cred_id_t in_credentialHandle)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "GetName");
    OM_uint32 minorStatus = 0;
    ScopedName name(*m_gssApi);
    OM_uint32 majorStatus =
        m_gssApi->gss_inquire_cred(&minorStatus, in_credentialHandle, name.GetAddress(), nullptr, nullptr, nullptr);
    if (Failed(majorStatus))
    {
        RaiseUsernameError("GetName", "Failed to inquire credentials for name", majorStatus, minorStatus);
    }
    tavro_wstring displayName;
    majorStatus = DisplayName(*m_gssApi, name.Get(), displayName, &minorStatus);
    name.Release();
    if (Failed(majorStatus))
    {
        RaiseUsernameError("GetName", "Failed to get display name", majorStatus, minorStatus);
    }
    return displayName;
}

gss_cred_id_t TavroLocalCredentials::DelayAcquireCredentials(const tavro_wstring& in_principal)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "DelayAcquireCredentials");
    if (in_principal.IsEmpty())
    {
        return AdoptDefaultCredentials(AcquireCredentials(GSS_C_NO_NAME));
    }

    OM_uint32 minorStatus = 0;
    ScopedName name(*m_gssApi);
    const OM_uint32 majorStatus = ImportName(*m_gssApi, in_principal, name.GetAddress(), &minorStatus);
    if (Failed(majorStatus))
    {
        const tavro_wstring statusText = m_gssApi->GetErrorMessage(majorStatus, minorStatus);
        if (Logs(m_log, LOG_FATAL))
        {
            m_log->LogError(LOG_NAMESPACE, CLASS_NAME, "DelayAcquireCredentials", "Failed to import name: %s",
                            in_principal.GetAsPlatformString().c_str());
        }
        RaiseWithStatus(QI_ERR_IS_ACQUIRE_CRED_FAILED, statusText);
    }
    gss_cred_id_t credHandle = AcquireCredentials(name.Get());
    try
    {
        m_credentialHandles.emplace(in_principal, credHandle);
    }
    catch (...)
    {
        m_gssApi->gss_release_cred(&minorStatus, &credHandle);
        throw;
    }
    return credHandle;
}

gss_cred_id_t TavroLocalCredentials::AcquireCredentials(gss_name_t in_name)
{
    OM_uint32 minorStatus = 0;
    OM_uint32 timeRec = 0;
    gss_cred_id_t credHandle = GSS_C_NO_CREDENTIAL;
    const OM_uint32 majorStatus = m_gssApi->gss_acquire_cred(&minorStatus,
                                                             in_name,
                                                             GSS_C_INDEFINITE,
                                                             GSS_C_NO_OID_SET,
                                                             m_isAcceptor ? GSS_C_ACCEPT : GSS_C_INITIATE,
                                                             &credHandle,
                                                             nullptr,
                                                             &timeRec);
    if (Failed(majorStatus))
    {
        const tavro_wstring statusText = m_gssApi->GetErrorMessage(majorStatus, minorStatus);
        if (Logs(m_log, LOG_FATAL))
        {
            m_log->LogError(LOG_NAMESPACE, CLASS_NAME, "DelayAcquireCredentials", "Failed to acquire credentials: %s",
                            statusText.GetAsPlatformString().c_str());
        }
        RaiseWithStatus(QI_ERR_IS_ACQUIRE_CRED_FAILED, statusText);
    }
    TAVRO_TRACE(3, "Successfully acquired credentials for current user.");
    if (Logs(m_log, LOG_WARNING))
    {
        m_log->LogInfo(LOG_NAMESPACE, CLASS_NAME, "DelayAcquireCredentials",
                       "Successfully acquired credentials for current user.");
    }
    return credHandle;
}

gss_cred_id_t TavroLocalCredentials::AdoptDefaultCredentials(gss_cred_id_t in_credentialHandle)
{
    OM_uint32 minorStatus = 0;
    try
    {
        const tavro_wstring displayName = GetName(in_credentialHandle);
        const CredentialMap::const_iterator found = m_credentialHandles.find(displayName);
        if (found != m_credentialHandles.end())
        {
            // The same principal was acquired by name before: keep one handle.
            m_gssApi->gss_release_cred(&minorStatus, &in_credentialHandle);
            m_defaultCredentialHandle = found->second;
        }
        else
        {
            m_credentialHandles.emplace(displayName, in_credentialHandle);
            m_defaultCredentialHandle = in_credentialHandle;
        }
    }
    catch (...)
    {
        if (GSS_C_NO_CREDENTIAL != in_credentialHandle)
        {
            m_gssApi->gss_release_cred(&minorStatus, &in_credentialHandle);
        }
        throw;
    }
    return m_defaultCredentialHandle;
}

void TavroLocalCredentials::RaiseUsernameError(const char* in_function,
                                               const char* in_what,
                                               OM_uint32 in_majorStatus,
                                               OM_uint32 in_minorStatus)
{
    const tavro_wstring statusText = m_gssApi->GetErrorMessage(in_majorStatus, in_minorStatus);
    const std::string narrowText = statusText.GetAsPlatformString();
    TAVRO_TRACE(1, "%s: %s", in_what, narrowText.c_str());
    if (Logs(m_log, LOG_FATAL))
    {
        m_log->LogError(LOG_NAMESPACE, CLASS_NAME, in_function, "%s: %s", in_what, narrowText.c_str());
    }
    RaiseWithStatus(QI_ERR_FAILED_GET_USERNAME, statusText);
}

} // namespace Support
} // namespace Tavro
