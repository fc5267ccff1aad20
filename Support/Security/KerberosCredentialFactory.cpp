#include "Support/Security/KerberosCredentialFactory.h"

#include "KerberosSupport.h"
#include "Support/Exceptions/ErrorException.h"

namespace Tavro {
namespace Support {

using namespace Kerberos;

namespace {
constexpr const char* CLASS_NAME = "TavroCredentialFactory";
constexpr const char* ACCEPT_FUNCTION = "GetAuthenticatedCredentials";
}

TavroCredentialFactory::TavroCredentialFactory(ILogger* in_log, GSSAPIWrapper* in_gssApi)
    : m_log(in_log), m_gssApi(in_gssApi), m_acceptContext(GSS_C_NO_CONTEXT)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, CLASS_NAME);
}

TavroCredentialFactory::~TavroCredentialFactory()
{
    try
    {
        DeleteAcceptContext();
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, CLASS_NAME, "~TavroCredentialFactory")
}

AutoPtr<ICredentials> TavroCredentialFactory::GetLocalCredentials()
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, "GetLocalCredentials");
    return AutoPtr<ICredentials>(new TavroLocalCredentials(m_log, m_gssApi, false));
}

AutoPtr<ICredentials> TavroCredentialFactory::GetAuthenticatedCredentials(AutoArrayPtr<unsigned char> in_token,
                                                                          AutoArrayPtr<unsigned char>& out_token)
{
    TAVRO_KERBEROS_ENTRANCE(m_log, CLASS_NAME, ACCEPT_FUNCTION);
    if (m_acceptorCredentials.IsNull())
    {
        m_acceptorCredentials.Attach(new TavroLocalCredentials(m_log, m_gssApi, true));
    }
    TAVRO_TRACE(3, "The size of received security token from client is : %llu bytes",
                static_cast<unsigned long long>(in_token.GetLength()));
    if (Logs(m_log, LOG_INFO))
    {
        m_log->LogDebug(LOG_NAMESPACE, CLASS_NAME, ACCEPT_FUNCTION,
                        "The size of received security token from client is : %llu bytes",
                        static_cast<unsigned long long>(in_token.GetLength()));
    }

    gss_buffer_desc inputBuffer = GSS_C_EMPTY_BUFFER;
    const gss_buffer_t input = AsInputBuffer(in_token, inputBuffer);
    const gss_cred_id_t acceptorHandle = m_acceptorCredentials->GetCredentialHandle();
    ScopedBuffer outputToken(*m_gssApi);
    OM_uint32 minorStatus = 0;
    const OM_uint32 majorStatus = m_gssApi->gss_accept_sec_context(&minorStatus,
                                                                   &m_acceptContext,
                                                                   acceptorHandle,
                                                                   input,
                                                                   GSS_C_NO_CHANNEL_BINDINGS,
                                                                   nullptr,
                                                                   nullptr,
                                                                   outputToken.Get(),
                                                                   nullptr,
                                                                   nullptr,
                                                                   nullptr);
    if (Failed(majorStatus))
    {
        const tavro_wstring statusText = m_gssApi->GetErrorMessage(majorStatus, minorStatus);
        const std::string narrowText = statusText.GetAsPlatformString();
        TAVRO_TRACE(1, "Failed to initialize security context: %s", narrowText.c_str());
        if (Logs(m_log, LOG_FATAL))
        {
            m_log->LogError(LOG_NAMESPACE, CLASS_NAME, ACCEPT_FUNCTION, "Failed to initialize security context: %s",
                            narrowText.c_str());
        }
        outputToken.Release();
        // A failed handshake cannot go on: without this the next client's
        // first token would be fed to the broken context and fail as well.
        DeleteAcceptContext();
        RaiseWithStatus(QI_ERR_IS_AUTH_FAILED, statusText);
    }

    if (outputToken.HasData())
    {
        TAVRO_TRACE(3, "Output token size: %llu", static_cast<unsigned long long>(outputToken.GetLength()));
        if (Logs(m_log, LOG_INFO))
        {
            m_log->LogDebug(LOG_NAMESPACE, CLASS_NAME, ACCEPT_FUNCTION, "Output token size: %llu",
                            static_cast<unsigned long long>(outputToken.GetLength()));
        }
        out_token = CopyToken(outputToken);
    }
    else
    {
        out_token = AutoArrayPtr<unsigned char>();
    }

    if (0 != (majorStatus & GSS_S_CONTINUE_NEEDED))
    {
        return AutoPtr<ICredentials>();
    }
    TAVRO_TRACE(3, "Security context has been established.");
    if (Logs(m_log, LOG_WARNING))
    {
        m_log->LogInfo(LOG_NAMESPACE, CLASS_NAME, ACCEPT_FUNCTION, "Security context has been established.");
    }
    AutoPtr<ICredentials> credentials(new TavroAuthenticatedCredentials(m_log, m_gssApi, m_acceptContext));
    m_acceptContext = GSS_C_NO_CONTEXT;
    return credentials;
}

void TavroCredentialFactory::DeleteAcceptContext()
{
    if (GSS_C_NO_CONTEXT != m_acceptContext)
    {
        OM_uint32 minorStatus = 0;
        m_gssApi->gss_delete_sec_context(&minorStatus, &m_acceptContext, GSS_C_NO_BUFFER);
        m_acceptContext = GSS_C_NO_CONTEXT;
    }
}

} // namespace Support
} // namespace Tavro
