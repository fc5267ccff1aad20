#include "Support/Security/KerberosSecurityContext.h"

#include "KerberosSupport.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <cinttypes>

namespace Tavro {
namespace Support {

using namespace Kerberos;

namespace {
constexpr const char* CLASS_NAME = "TavroSecurityContext";
}

TavroSecurityContext::TavroSecurityContext(ILogger* in_log,
                                           GSSAPIWrapper* in_gssApi,
                                           gss_cred_id_t in_credentialHandle,
                                           const tavro_wstring& in_targetName)
    : m_log(in_log),
      m_gssApi(in_gssApi),
      m_credentialHandle(in_credentialHandle),
      m_targetName(GSS_C_NO_NAME),
      m_context(GSS_C_NO_CONTEXT),
      m_requestMutualAuthentication(false),
      m_requestDelegation(false)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, CLASS_NAME);
    OM_uint32 minorStatus = 0;
    ScopedName targetName(*m_gssApi);
    const OM_uint32 majorStatus = ImportName(*m_gssApi, in_targetName, targetName.GetAddress(), &minorStatus);
    if (Failed(majorStatus))
    {
        const tavro_wstring statusText = m_gssApi->GetErrorMessage(majorStatus, minorStatus);
        if (Logs(m_log, LOG_FATAL))
        {
            m_log->LogError(LOG_NAMESPACE, CLASS_NAME, CLASS_NAME, "Failed to initialize security context: %s",
                            statusText.GetAsPlatformString().c_str());
        }
        RaiseWithStatus(QI_ERR_IS_AUTH_FAILED, statusText);
    }
    m_targetName = targetName.Detach();
}

TavroSecurityContext::~TavroSecurityContext()
{
    try
    {
        OM_uint32 minorStatus = 0;
        if (GSS_C_NO_CONTEXT != m_context)
        {
            m_gssApi->gss_delete_sec_context(&minorStatus, &m_context, GSS_C_NO_BUFFER);
        }
        if (GSS_C_NO_NAME != m_targetName)
        {
            m_gssApi->gss_release_name(&minorStatus, &m_targetName);
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, CLASS_NAME, "~TavroSecurityContext")
}

AutoArrayPtr<unsigned char> TavroSecurityContext::GetToken()
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "GetToken");
    return UpdateToken(AutoArrayPtr<unsigned char>());
}

AutoArrayPtr<unsigned char> TavroSecurityContext::UpdateToken(AutoArrayPtr<unsigned char> in_token)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "UpdateToken");
    gss_buffer_desc inputBuffer = GSS_C_EMPTY_BUFFER;
    ScopedBuffer outputToken(*m_gssApi);
    OM_uint32 minorStatus = 0;
    OM_uint32 grantedFlags = 0;
    const OM_uint32 majorStatus = m_gssApi->gss_init_sec_context(&minorStatus,
                                                                 m_credentialHandle,
                                                                 &m_context,
                                                                 m_targetName,
                                                                 GSS_C_NO_OID,
                                                                 GetRequestFlags(),
                                                                 GSS_C_INDEFINITE,
                                                                 GSS_C_NO_CHANNEL_BINDINGS,
                                                                 AsInputBuffer(in_token, inputBuffer),
                                                                 nullptr,
                                                                 outputToken.Get(),
                                                                 &grantedFlags,
                                                                 nullptr);
    if (Failed(majorStatus))
    {
        outputToken.Release();
        RaiseStepFailure(majorStatus, minorStatus);
    }
    if (0 == (majorStatus & GSS_S_CONTINUE_NEEDED))
    {
        // The granted flags are final only once the context is complete.
        CheckGrantedFlags(grantedFlags);
    }
    if (outputToken.HasData())
    {
        TAVRO_TRACE(3, "Output token size: %llu", static_cast<unsigned long long>(outputToken.GetLength()));
        if (Logs(m_log, LOG_INFO))
        {
            m_log->LogDebug(LOG_NAMESPACE, CLASS_NAME, "UpdateToken", "Output token size: %llu",
                            static_cast<unsigned long long>(outputToken.GetLength()));
        }
        return CopyToken(outputToken);
    }
    TAVRO_TRACE(3, "Security context has been established.");
    if (Logs(m_log, LOG_WARNING))
    {
        m_log->LogInfo(LOG_NAMESPACE, CLASS_NAME, "UpdateToken", "Security context has been established.");
    }
    return AutoArrayPtr<unsigned char>();
}

void TavroSecurityContext::SetRequestMutualAuthentication(bool in_request)
{
    CheckNotInProgress();
    m_requestMutualAuthentication = in_request;
}

void TavroSecurityContext::SetRequestDelegation(bool in_request)
{
    CheckNotInProgress();
    m_requestDelegation = in_request;
}

OM_uint32 TavroSecurityContext::GetRequestFlags() const
{
    OM_uint32 flags = 0;
    if (m_requestMutualAuthentication)
    {
        flags |= GSS_C_MUTUAL_FLAG;
    }
    if (m_requestDelegation)
    {
        flags |= GSS_C_DELEG_FLAG;
    }
    return flags;
}

void TavroSecurityContext::CheckGrantedFlags(OM_uint32 in_grantedFlags) const
{
    // A mechanism may complete a context without a requested service; going
    // on would then silently skip authenticating the server (or forwarding
    // the credentials) that the caller asked for.
    const OM_uint32 missingFlags = GetRequestFlags() & ~in_grantedFlags;
    if (0 == missingFlags)
    {
        return;
    }
    std::string text = "The security context was established without the requested";
    if (0 != (missingFlags & GSS_C_MUTUAL_FLAG))
    {
        text += " mutual authentication";
    }
    if (0 != (missingFlags & GSS_C_DELEG_FLAG))
    {
        text += (0 != (missingFlags & GSS_C_MUTUAL_FLAG)) ? " and credential delegation" : " credential delegation";
    }
    text += ". Requested flags: " + std::to_string(GetRequestFlags()) +
            " Granted flags: " + std::to_string(in_grantedFlags);
    TAVRO_TRACE(1, "Failed to initialize security context: %s", text.c_str());
    if (Logs(m_log, LOG_FATAL))
    {
        m_log->LogError(LOG_NAMESPACE, CLASS_NAME, "UpdateToken", "Failed to initialize security context: %s",
                        text.c_str());
    }
    RaiseWithStatus(QI_ERR_IS_AUTH_FAILED, tavro_wstring(text));
}

void TavroSecurityContext::CheckNotInProgress() const
{
    if (GSS_C_NO_CONTEXT != m_context)
    {
        TAVROTHROW(SupportException(SupportError(QI_ERR_SEC_CONTEXT_IN_PROGRESS)));
    }
}

void TavroSecurityContext::RaiseStepFailure(OM_uint32 in_majorStatus, OM_uint32 in_minorStatus)
{
    const tavro_wstring statusText = m_gssApi->GetErrorMessage(in_majorStatus, in_minorStatus);
    const std::string narrowText = statusText.GetAsPlatformString();
    TAVRO_TRACE(1, "Failed to initialize security context: %s", narrowText.c_str());
    if (Logs(m_log, LOG_FATAL))
    {
        m_log->LogError(LOG_NAMESPACE, CLASS_NAME, "UpdateToken", "Failed to initialize security context: %s",
                        narrowText.c_str());
    }
    RaiseWithStatus(QI_ERR_IS_AUTH_FAILED, statusText);
}

} // namespace Support
} // namespace Tavro
