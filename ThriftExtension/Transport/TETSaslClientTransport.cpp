/*
 * Runs a SASL sign-in for a Thrift connection, with Kerberos, PLAIN or another configured
 * mechanism. The constructor starts the process-wide SASL library if needed, builds the callback
 * list for the mechanism and creates the client from it, in that order. The base class negotiates
 * in open, while the library fetches names, realm, options and password through the static
 * callbacks. Those return pointers into m_settings and m_secret rather than copies, so both must
 * stay unchanged while the client exists. Library state is shared by all connections under one
 * critical section.
 */
#include "ThriftExtension/TETSaslClientTransport.h"
#include "Support/NameCase.h"

#include "ThriftExtension/TESettings.h"
#include "ThriftExtension/TEUtils.h"

#include "../Utils/TEErrors.h"
#include "../Utils/TELogLines.h"
#include "DriverSupport/DSProductHelper.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ILogger.h"
#include "Support/TavroSettingReader.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <map>

namespace Tavro {
namespace ThriftExtension {

using apache::thrift::transport::TTransport;
using apache::thrift::transport::TTransportException;

namespace {

const char* const CLASS_NAME = "TETSaslClientTransport";
// Compared as a whole in open, so the trailing space is part of the match.
const char* const PEER_FAILURE_TEXT = "sasl Peer indicated failure: ";

// Its existence means the library's client side is started; destroying it at
// process exit shuts that side down.
struct TEAutoSasl
{
    ~TEAutoSasl() { sasl_client_done(); }
    const bool m_useSspi = false;
};

Support::CriticalSection SASL_LIB_CRITICAL_SECTION;
// Null until the library has started successfully; StartSaslLibrary and IsSaslLibraryStarted both
// read that as the state. Guarded by SASL_LIB_CRITICAL_SECTION, as is s_saslPluginsDirs.
Support::AutoPtr<TEAutoSasl> s_teAutoSasl;
std::string s_saslPluginsDirs;
// Holds just the terminator, so nothing is registered for the whole process; callbacks are given
// per client by BuildCallbacks. It is static because the library keeps the pointer after
// initialization.
sasl_callback_t s_initSaslCallbacks[] = {{SASL_CB_LIST_END, nullptr, nullptr}};

// The context is stored as a raw pointer and must outlive the client. Casting away const is
// acceptable because the callbacks given const data read it through const pointers again.
template <typename Function>
sasl_callback_t Callback(unsigned long in_id, Function in_function, const void* in_context)
{
    // The library's list holds every callback as int (*)(void).
    return sasl_callback_t{in_id,
                           reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(in_function)),
                           const_cast<void*>(in_context)};
}

// stat follows symbolic links, so a link to a directory counts. A path that is missing or cannot
// be examined gives false.
bool IsDirectory(const std::string& in_path)
{
    struct stat status;
    return (0 == stat(in_path.c_str(), &status)) && S_ISDIR(status.st_mode);
}

// SQLSTATE 28000 is the standard class for an invalid authorization, which lets applications tell
// a refused sign-in from a connection fault.
[[noreturn]] void ThrowAuthenticationError(const char* in_key, const std::vector<std::string>& in_parameters)
{
    TAVROTHROW(Support::ErrorException(Support::SQLState("28000"), TE_ERROR, Support::tavro_wstring(in_key),
                                       WideParameters(in_parameters)));
}

// What a refused sign-in of the mechanism asks the user to check, by the
// connection keys that hold it.
std::string KeysToCheck(TESASLAuthMech in_mechanism)
{
    switch (in_mechanism)
    {
    case TE_SASL_PLAIN:
        return "the user name and password (UID and PWD)";
    case TE_SASL_KERBEROS:
        return "the Kerberos ticket and the Kerberos keys (KrbRealm, KrbHostFQDN, KrbServiceName)";
    default:
        return "the sign-in mechanism and its credentials (AuthMech, UID and PWD)";
    }
}

} // namespace

// Read while the library is being started, so it has to be set before the first successful start
// to have an effect there.
bool TETSaslClientTransport::s_useCustomPlugins = false;

// The base class is given an empty client because the real one needs the callback list, which does
// not exist until the body has run. m_sasl is filled in at the end.
TETSaslClientTransport::TETSaslClientTransport(std::shared_ptr<TTransport> in_transport,
                                               const TESettings& in_settings, const std::string& in_host,
                                               Support::ILogger* in_logger)
    : TSaslClientTransport(std::shared_ptr<sasl::TSasl>(), in_transport, in_settings.m_saslTransportBufSize),
      m_settings(in_settings),
      m_logger(in_logger)
{
    TELogLines lines(m_logger, CLASS_NAME, "TETSaslClientTransport");
    lines.Entrance();
    lines.Debug("sasl auth mech: %d", static_cast<int>(m_settings.m_saslAuthMech));
    // AUTH_MECH_NAMES has no entry for any other value.
    if ((m_settings.m_saslAuthMech < TE_SASL_KERBEROS) || (m_settings.m_saslAuthMech > TE_SASL_MAPR_SECURITY))
    {
        ThrowTEError("TEUnknownSaslMechanism", {std::to_string(static_cast<int>(m_settings.m_saslAuthMech))});
    }
    // The library must be initialized before a client is created. BuildCallbacks must be finished
    // too, as the client receives m_callbacks.data(): a later push_back could move the array and
    // leave that pointer dangling.
    StartSaslLibrary();
    BuildCallbacks();
    std::map<std::string, std::string> properties;
    properties["DelegateKrbCreds"] = m_settings.m_isDelegateKrbCreds ? "1" : "0";
    // Kerberos tickets are issued for a host name, so the name used here may differ from the
    // address connected to: both in_host and the configured FQDN go into it.
    const std::string serverName = TEUtils::DeriveKerberosHostFQDN(in_host, m_settings.m_krbHostFQDN, m_logger);
    m_sasl = std::make_shared<sasl::TSaslClient>(AUTH_MECH_NAMES[m_settings.m_saslAuthMech], m_settings.m_uid,
                                                 m_settings.m_krbServiceName, serverName, properties,
                                                 m_callbacks.data());
    lines.Debug("+++++ exit +++++");
}

TETSaslClientTransport::~TETSaslClientTransport()
{
    // The library may hold the password's copy only while the client lives.
    m_sasl.reset();
    std::fill(m_secret.begin(), m_secret.end(), 0);
}

// Start-up happens once per process, so the plug-in folder is settled by the first connection that
// succeeds. A later connection with another mechanism or another SaslPlugDir does not change it.
// The lock is held throughout, making concurrent connections wait for the outcome.
void TETSaslClientTransport::StartSaslLibrary()
{
    TELogLines lines(m_logger, CLASS_NAME, "TETSaslClientTransport");
    Support::CriticalSectionLock lock(SASL_LIB_CRITICAL_SECTION);
    if (!s_teAutoSasl.IsNull())
    {
        lines.Debug("The SASL layer had already been initialized by a previous connection attempt.");
    }
    else
    {
        lines.Debug("Initializing the SASL layer.");
        s_saslPluginsDirs = Support::TavroSettingReader::ReadSetting("SaslPlugDir");
        lines.Debug("sasl plugins dirs: %s", s_saslPluginsDirs.c_str());
        // A configured SaslPlugDir is used as it stands, without checking that it exists; the
        // search beside the driver is for an empty setting.
        if (s_saslPluginsDirs.empty())
        {
            const std::string driverPath = DriverSupport::DSProductHelper::GetDirectoryPath().GetAsUTF8();
            const std::string candidate =
                driverPath + ((TE_SASL_MAPR_SECURITY == m_settings.m_saslAuthMech) ? "saslMAPRSASL" : "sasl2");
            // Without that folder the library's own plug-in path serves.
            s_saslPluginsDirs = IsDirectory(candidate) ? candidate : std::string();
            lines.Debug("driver path: %s, sasl plugins dirs: %s", driverPath.c_str(), s_saslPluginsDirs.c_str());
        }
        lines.Debug("use custom plugins: %d", s_useCustomPlugins ? 1 : 0);
        if (s_useCustomPlugins && !s_saslPluginsDirs.empty())
        {
            // Must precede SaslInit, which loads the plug-ins from the path in force at that
            // moment.
            sasl_set_path(SASL_PATH_TYPE_PLUGIN, const_cast<char*>(s_saslPluginsDirs.c_str()));
        }
        lines.Debug("callback set");
        try
        {
            sasl::TSasl::SaslInit(s_initSaslCallbacks);
        }
        catch (const sasl::SaslClientImplException& failure)
        {
            // Undoes whatever part of the start took place. s_teAutoSasl stays null, so the next
            // connection tries the whole start again.
            sasl_client_done();
            ThrowTEError("TEFailedInitializeSaslClientLib", {failure.what()});
        }
        lines.Debug("Sasl inited");
        // Attached after success alone, since its destructor calls sasl_client_done at process
        // exit.
        s_teAutoSasl.Attach(new TEAutoSasl());
    }
    lines.Debug("Using SSPI: %s", "false");
}

// Each mechanism registers what it can answer; for one without a case here the list holds just
// logging and the terminator. The contexts are addresses inside m_settings and m_secret, so
// neither may be reassigned or resized afterwards.
void TETSaslClientTransport::BuildCallbacks()
{
    TELogLines lines(m_logger, CLASS_NAME, "TETSaslClientTransport");
    m_callbacks.push_back(Callback(SASL_CB_LOG, LoggingCallback, m_logger));
    lines.Debug("SASL_CB_LOG added");
    switch (m_settings.m_saslAuthMech)
    {
    case TE_SASL_KERBEROS:
        // An empty service name or realm gets no callback at all, so the library is not handed an
        // empty string as if it were an answer.
        if (!m_settings.m_krbServiceName.empty())
        {
            m_callbacks.push_back(Callback(SASL_CB_AUTHNAME, AuthNameCallback, &m_settings.m_krbServiceName));
            lines.Debug("SASL_CB_AUTHNAME added");
        }
        if (!m_settings.m_krbRealm.empty())
        {
            m_callbacks.push_back(Callback(SASL_CB_GETREALM, RealmCallback, &m_settings.m_krbRealm));
            lines.Debug("SASL_CB_GETREALM added");
        }
        m_callbacks.push_back(Callback(SASL_CB_GETOPT, OptionCallback, &m_settings));
        lines.Debug("SASL_CB_GETOPT added");
        break;
    case TE_SASL_PLAIN:
    {
        m_callbacks.push_back(Callback(SASL_CB_AUTHNAME, AuthNameCallback, &m_settings.m_uid));
        lines.Debug("SASL_CB_AUTHNAME added");
        const std::string& password = m_settings.m_pwd;
        // sasl_secret_t ends in a one-byte array that the password runs past, hence the larger
        // block. Where the struct takes 16 bytes with data at offset 8, a password of 6 characters
        // gets 16 + 6 + 1 = 23 bytes and fills offsets 8 to 13. The zero fill leaves a terminator
        // behind it.
        m_secret.assign(sizeof(sasl_secret_t) + password.size() + 1, 0);
        sasl_secret_t* secret = reinterpret_cast<sasl_secret_t*>(m_secret.data());
        secret->len = password.size();
        std::memcpy(secret->data, password.data(), password.size());
        m_callbacks.push_back(Callback(SASL_CB_PASS, SecretCallback, m_secret.data()));
        lines.Debug("SASL_CB_PASS added");
        break;
    }
    case TE_SASL_MAPR_SECURITY:
        // The null function announces the password callback without answering it: a mechanism that
        // needs the value makes the library ask for an interaction instead.
        m_callbacks.push_back(sasl_callback_t{SASL_CB_PASS, nullptr, nullptr});
        lines.Debug("SASL_CB_PASS added");
        break;
    default:
        break;
    }
    // The library walks the array until it meets this entry, so it must stay last; anything added
    // after it would be ignored.
    m_callbacks.push_back(sasl_callback_t{SASL_CB_LIST_END, nullptr, nullptr});
    lines.Debug("SASL_CB_LIST_END added");
}

// Turns a refusal by the server that carries no explanation into an authentication error naming
// the connection keys to check.
void TETSaslClientTransport::open()
{
    TELogLines(m_logger, CLASS_NAME, "open").Entrance();
    try
    {
        TSaslClientTransport::open();
    }
    catch (const TTransportException& failure)
    {
        // An exact match is intended: "sasl Peer indicated failure: " alone tells the user nothing
        // and is replaced, while the same prefix followed by the server's own reason falls through
        // and is rethrown with that reason intact.
        if (0 == std::strcmp(failure.what(), PEER_FAILURE_TEXT))
        {
            ThrowAuthenticationError("TEAuthError", {KeysToCheck(m_settings.m_saslAuthMech)});
        }
        throw;
    }
}

bool TETSaslClientTransport::IsSaslLibraryStarted()
{
    Support::CriticalSectionLock lock(SASL_LIB_CRITICAL_SECTION);
    return !s_teAutoSasl.IsNull();
}

// Returns a copy made under the lock. The result is empty before the first start and also when no
// folder was found beside the driver.
std::string TETSaslClientTransport::GetPluginDirectory()
{
    Support::CriticalSectionLock lock(SASL_LIB_CRITICAL_SECTION);
    return s_saslPluginsDirs;
}

// ---- Callbacks -------------------------------------------------------------

int TETSaslClientTransport::LoggingCallback(void* in_context, int in_level, const char* in_message)
{
    // Without a logger the message is dropped and success reported, so logging cannot disturb the
    // sign-in.
    Support::ILogger* logger = static_cast<Support::ILogger*>(in_context);
    if (nullptr == logger)
    {
        return SASL_OK;
    }
    if (nullptr == in_message)
    {
        return SASL_BADPARAM;
    }
    const char* function = "SaslLoggingCallback";
    // SASL errors map to error, notes to info and the remaining levels to debug, so SASL_LOG_WARN
    // appears at debug. Text goes through "%s" so that percent signs in it are not read as format
    // directives.
    if ((SASL_LOG_ERR == in_level) && (logger->GetLogLevel() >= Support::LOG_ERROR))
    {
        logger->LogError(TE_LOG_NAMESPACE, CLASS_NAME, function, "%s", in_message);
    }
    else if ((SASL_LOG_NOTE == in_level) && (logger->GetLogLevel() >= Support::LOG_INFO))
    {
        logger->LogInfo(TE_LOG_NAMESPACE, CLASS_NAME, function, "%s", in_message);
    }
    else if ((SASL_LOG_ERR != in_level) && (SASL_LOG_NOTE != in_level) &&
             (logger->GetLogLevel() >= Support::LOG_DEBUG))
    {
        logger->LogDebug(TE_LOG_NAMESPACE, CLASS_NAME, function, "%s", in_message);
    }
    return SASL_OK;
}

int TETSaslClientTransport::AuthNameCallback(void* in_context, int in_id, const char** out_result,
                                             unsigned* out_length)
{
    if ((SASL_CB_AUTHNAME != in_id) || (nullptr == out_result) || (nullptr == in_context))
    {
        return SASL_BADPARAM;
    }
    // Serves the UID for PLAIN and the service name for Kerberos, depending on the string
    // registered. The library gets a pointer into that string, not a copy.
    const std::string& name = *static_cast<const std::string*>(in_context);
    *out_result = name.c_str();
    if (nullptr != out_length)
    {
        *out_length = static_cast<unsigned>(name.size());
    }
    return SASL_OK;
}

// The list of realms offered by the library is ignored; the configured one is the answer.
int TETSaslClientTransport::RealmCallback(void* in_context, int in_id, const char**, const char** out_result)
{
    if ((SASL_CB_GETREALM != in_id) || (nullptr == out_result) || (nullptr == in_context))
    {
        return SASL_FAIL;
    }
    *out_result = static_cast<const std::string*>(in_context)->c_str();
    return SASL_OK;
}

int TETSaslClientTransport::OptionCallback(void* in_context, const char* in_plugin, const char* in_option,
                                           const char** out_result, unsigned* out_length)
{
    // Options are answered for the GSSAPI plug-in alone. A request with no plug-in name, as made
    // for general library options, is refused, and the library then goes by its default.
    if ((nullptr == in_context) || (nullptr == in_plugin) || (nullptr == in_option) || (nullptr == out_result) ||
        (nullptr == out_length) || (0 != Support::AsciiCompareNoCase(in_plugin, "GSSAPI")))
    {
        return SASL_BADPARAM;
    }
    // The result is cleared first, so an unknown option, or a user name case left unchanged,
    // returns SASL_OK with a null value and length 0. Values are string literals and therefore
    // remain valid after the return.
    const TESettings& settings = *static_cast<const TESettings*>(in_context);
    *out_result = nullptr;
    *out_length = 0;
    if (0 == Support::AsciiCompareNoCase(in_option, "ADUserNameCase"))
    {
        if (TE_KRB_AD_UNCHANGED != settings.m_krbADUserNameCase)
        {
            *out_result = (TE_KRB_AD_UPPER_CASE == settings.m_krbADUserNameCase) ? "Upper" : "Lower";
            *out_length = 5;
        }
    }
    else if (0 == Support::AsciiCompareNoCase(in_option, "ServicePrincipalCanonicalization"))
    {
        *out_result = settings.m_canonicalizePrincipalFqdn ? "1" : "0";
        *out_length = 1;
    }
    return SASL_OK;
}

// Hands out the block inside m_secret itself. The transport keeps ownership and zeroes it in the
// destructor, after the client is released.
int TETSaslClientTransport::SecretCallback(sasl_conn_t*, void* in_context, int in_id, sasl_secret_t** out_secret)
{
    if ((SASL_CB_PASS != in_id) || (nullptr == out_secret) || (nullptr == in_context))
    {
        return SASL_FAIL;
    }
    *out_secret = static_cast<sasl_secret_t*>(in_context);
    return SASL_OK;
}

} // namespace ThriftExtension
} // namespace Tavro
