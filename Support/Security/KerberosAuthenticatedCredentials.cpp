#include "Support/Security/KerberosCredentials.h"

#include "KerberosSupport.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InternalErrors.h"

namespace Tavro {
namespace Support {

using namespace Kerberos;

namespace {
constexpr const char* CLASS_NAME = "TavroAuthenticatedCredentials";
}

TavroAuthenticatedCredentials::TavroAuthenticatedCredentials(ILogger* in_log,
                                                             GSSAPIWrapper* in_gssApi,
                                                             gss_ctx_id_t in_context)
    : TavroCredentials(in_log, in_gssApi), m_context(in_context)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, CLASS_NAME);
}

TavroAuthenticatedCredentials::~TavroAuthenticatedCredentials()
{
    if (GSS_C_NO_CONTEXT != m_context)
    {
        try
        {
            OM_uint32 minorStatus = 0;
            m_gssApi->gss_delete_sec_context(&minorStatus, &m_context, GSS_C_NO_BUFFER);
        }
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, CLASS_NAME, "~TavroAuthenticatedCredentials")
    }
}

AutoPtr<ISecurityContext> TavroAuthenticatedCredentials::GetSecurityContext(const tavro_wstring&)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "GetSecurityContext(Default)");
    TAVROTHROW_INVALID_OPR(tavro_wstring(L"TavroAuthenticatedCredentials::GetSecurityContext"));
}

AutoPtr<ISecurityContext> TavroAuthenticatedCredentials::GetSecurityContext(const tavro_wstring&, const tavro_wstring&)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "GetSecurityContext");
    TAVROTHROW_INVALID_OPR(tavro_wstring(L"TavroAuthenticatedCredentials::GetSecurityContext"));
}

void TavroAuthenticatedCredentials::ExecuteAs(PrivilegedAction&)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "ExecuteAs");
    TAVROTHROW_INVALID_OPR(tavro_wstring(L"TavroAuthenticatedCredentials::ExecuteAs"));
}

gss_cred_id_t TavroAuthenticatedCredentials::GetCredentialHandle()
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "GetCredentialHandle(Default)");
    TAVROTHROW_INVALID_OPR(tavro_wstring(L"TavroAuthenticatedCredentials::GetCredentialHandle"));
}

gss_cred_id_t TavroAuthenticatedCredentials::GetCredentialHandle(const tavro_wstring&)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "GetCredentialHandle");
    TAVROTHROW_INVALID_OPR(tavro_wstring(L"TavroAuthenticatedCredentials::GetCredentialHandle"));
}

tavro_wstring TavroAuthenticatedCredentials::GetName()
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "GetName");
    OM_uint32 minorStatus = 0;
    ScopedName clientName(*m_gssApi);
    OM_uint32 majorStatus = m_gssApi->gss_inquire_context(
        &minorStatus, m_context, clientName.GetAddress(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const char* failure = "Failed to inquire context for name";
    tavro_wstring displayName;
    if (!Failed(majorStatus))
    {
        majorStatus = DisplayName(*m_gssApi, clientName.Get(), displayName, &minorStatus);
        failure = "Failed to get display name";
    }
    clientName.Release();
    if (Failed(majorStatus))
    {
        const tavro_wstring statusText = m_gssApi->GetErrorMessage(majorStatus, minorStatus);
        const std::string narrowText = statusText.GetAsPlatformString();
        TAVRO_TRACE(1, "%s: %s", failure, narrowText.c_str());
        if (Logs(m_log, LOG_FATAL))
        {
            m_log->LogError(LOG_NAMESPACE, CLASS_NAME, "GetName", "%s: %s", failure, narrowText.c_str());
        }
        RaiseWithStatus(QI_ERR_IS_ACQUIRE_CRED_FAILED, statusText);
    }
    return displayName;
}

} // namespace Support
} // namespace Tavro
