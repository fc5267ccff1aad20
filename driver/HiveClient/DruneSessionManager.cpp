/*
 * Opens, initializes, replaces and closes the one HiveServer2 session that a connection's
 * statements share. GetSession does the work on demand: it settles the protocol version, sends
 * OpenSession, then applies server-side properties, catalog and database in that order. A null
 * m_openSessionResp means no session is open, and m_criticalSection guards that state for most
 * callers. The request is kept between sessions and carries what earlier replies taught, so a
 * later session asks for the agreed protocol at once. HiveServer1 has a separate path that uses
 * none of this state.
 */
#include "driver/HiveClient/DruneSessionManager.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/DruneSSPropertyManager.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneTCLIServiceUtils.h"
#include "driver/Utils/DruneUtils.h"

#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/ILogger.h"
#include "Support/IMessageSource.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/SecretRedaction.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "ThriftExtension/TEComponentId.h"
#include "ThriftExtension/TESocketWatch.h"
#include "Tools/trace.h"

#include <thrift-generated/ThriftHive.h>
#include <thrift/TApplicationException.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TTransportException.h>

#include <exception>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using Support::CriticalSectionLock;
using Support::tavro_wstring;

namespace {

const char CLASS_NAME[] = "FOSessionManager";
const char RUVUZIROZE_CATALOG_KEY[] = "ruvuziroze.catalog";
const char PROXY_USER_KEY[] = "hive.server2.proxy.user";

// AuthMech 3: user name and password, sent in OpenSession over the binary
// transport (SASL and HTTP carry them themselves).
const int32_t AUTH_MECH_USER_NAME_AND_PASSWORD = 3;

// The highest protocol the driver speaks; a server above it gets a second
// session at this version.
const int32_t HIGHEST_KNOWN_PROTOCOL = cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6;

// The protocol asked for when the Hive version is known before the first
// session: the first row whose major and minor ranges hold the version.
struct ProtocolForVersion
{
    uint16_t m_majorFrom;
    uint16_t m_majorTo;
    uint16_t m_minorFrom;
    uint16_t m_minorTo;
    cli::TProtocolVersion::type m_protocol;
};
// As an upper end it leaves a range open, because no uint16_t version number is greater.
const uint16_t ANY = 0xFFFF;
// Ranges include both ends and the order of rows counts: version 1.1 fits the last two rows and
// takes the Hive V6 one, while 1.2 and 2.0 reach the last row. Version 0.12 takes V3.
const ProtocolForVersion PROTOCOL_FOR_VERSION[] = {
    {0, 0, 0, 11, cli::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V1},
    {0, 0, 12, 12, cli::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V3},
    {0, 0, 13, ANY, cli::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V6},
    {1, 1, 0, 1, cli::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V6},
    {1, ANY, 0, ANY, cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V6},
};

// The first protocol versions that switch a session feature on.
const int32_t DIRECT_RESULTS_FROM = cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V1;
const int32_t NATIVE_QUERY_FROM = cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V3;
const int32_t RUVUZIROZE_CATALOG_SSP_FROM = cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V4;

// The catalog-listing flags, each on from its version.
struct ProtocolFlag
{
    // A pointer to the member, so that SetProtocolDependentSettings can write all flags in one
    // loop; a new flag needs only a new row.
    bool DruneSettings::*m_field;
    int32_t m_from;
};
const ProtocolFlag CATALOG_LISTING_FLAGS[] = {
    {&DruneSettings::m_supportsShowViews, cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V2},
    {&DruneSettings::m_reportEmptyTableTypeAsTable, cli::TProtocolVersion::SPARK_CLI_SERVICE_PROTOCOL_V2},
};

// The text of UseNativeQuery that lets the protocol decide.
const char NATIVE_QUERY_BY_PROTOCOL[] = "2";

const char SET_DATABASE_ERROR_FORMAT[] =
    "Error occurred while trying to set the database %s using query: %s \n Error message: %s";

std::string Trimmed(std::string in_text)
{
    return Support::LTrim(Support::RTrim(in_text));
}

std::string BackQuoted(std::string in_name)
{
    DruneUtils::SurroundWithBackQuotes(in_name);
    return in_name;
}

std::string DatabaseStatement(const std::string& in_name)
{
    return std::string(HQL_KEYWORD_USE) + SPACE + in_name;
}

std::string MessageOf(Support::ErrorException& in_error, Support::IMessageSource* in_source)
{
    return in_error.GetMessageText(in_source, "en-US").GetAsUTF8();
}

[[noreturn]] void ThrowThriftExtensionError(const char* in_key)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, ThriftExtension::TE_ERROR, tavro_wstring(in_key)));
}

// The GUID and the secret must both match. The protocol version counts only when both handles
// carry one; when just one of them does, they are taken as different.
bool SameSession(const cli::TSessionHandle& in_a, const cli::TSessionHandle& in_b)
{
    return in_a.sessionId.guid == in_b.sessionId.guid && in_a.sessionId.secret == in_b.sessionId.secret &&
           in_a.__isset.serverProtocolVersion == in_b.__isset.serverProtocolVersion &&
           (!in_a.__isset.serverProtocolVersion || in_a.serverProtocolVersion == in_b.serverProtocolVersion);
}

} // namespace

DruneSessionManager::DruneSessionManager(Support::ILogger& in_log, DruneSettings& in_settings,
                                         DruneHiveCxnPool& in_pool,
                                         DruneCurrentDatabaseManager& in_currentDatabaseManager,
                                         Support::IMessageSource* in_messageSource,
                                         std::vector<DruneSSPropertyManager*>& in_serverSidePropertyManagers)
    : m_log(in_log),
      m_settings(in_settings),
      m_pool(in_pool),
      m_currentDatabaseManager(in_currentDatabaseManager),
      m_messageSource(in_messageSource),
      m_serverSidePropertyManagers(in_serverSidePropertyManagers),
      m_isProtocolVersionSet(false),
      m_isReinitializeRequested(false),
      m_isServerInfoRetrieved(false)
{
    ClientLog::Entrance(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOSessionManager");
    const auto catalogProperty = m_settings.m_serverSideProperties.find(RUVUZIROZE_CATALOG_KEY);
    if (m_settings.m_serverSideProperties.end() != catalogProperty)
    {
        m_ssCatalog = catalogProperty->second;
    }
    ClientLog::DebugIfOn(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOSessionManager",
                         "The catalog that will be set by the ruvuziroze.catalog server side property: " +
                             m_ssCatalog);
    // The setter stores V1 and marks the field as set; the mark is taken away again below. The
    // value stays behind unsent: GetProtocolVersion reports it while no session is open, and
    // OpenAndInitializeSession compares the server's version with it.
    m_openSessionReq.__set_client_protocol(cli::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V1);
    m_openSessionReq.connectionProperties["UseNativeQuery"] = m_settings.m_useNativeQueryText;
    m_openSessionReq.connectionProperties["UseProxy"] = m_settings.m_httpProxySettings.m_useProxy ? "1" : "0";
    // Writing into the map directly does not mark the field, and Thrift leaves an unmarked
    // optional field out of the message.
    m_openSessionReq.__isset.connectionProperties = true;
    // Without client_protocol the server answers with the highest version
    // it supports.
    ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOSessionManager",
                     "Setting __isset.client_protocol=false to get highest supported version from server.");
    m_openSessionReq.__isset.client_protocol = false;
    m_openSessionReq.__set_canUseMultipleCatalogs(m_settings.m_isEnableMultipleCatalogsSupport);
    InitializeInitialNamespace();
    InitializeConfiguration();
    if (AUTH_MECH_USER_NAME_AND_PASSWORD == m_settings.m_authMech &&
        ThriftExtension::TE_TRANSPORT_BINARY == m_settings.m_transportMode)
    {
        m_openSessionReq.__set_username(m_settings.m_uid);
        m_openSessionReq.__set_password(m_settings.m_pwd);
    }
}

void DruneSessionManager::InitializeInitialNamespace()
{
    // The setters used below mark only the fields inside the namespace. Without this flag the
    // whole structure would be left out of the request.
    m_openSessionReq.__isset.initialNamespace = true;
    if (m_settings.m_isEnableMultipleCatalogsSupport && m_settings.m_isCatalogSetByUser)
    {
        SetCatalogInInitialNamespace(m_settings.m_initialCatalog);
    }
    SetSchemaInInitialNamespace(m_settings.m_initialSchema);
}

// Properties travel in one of two ways: all of them in the request's configuration, or as set
// statements once the session is open. In the second case the catalog property alone may still go
// into the configuration, when the settings force it there, and
// ApplyServerSidePropertiesWithQueries then skips it.
void DruneSessionManager::InitializeConfiguration()
{
    if (!m_settings.m_isApplySSPWithQueries)
    {
        ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeConfiguration",
                         "Apply SSP via SessionReq configuration field.");
        m_openSessionReq.__set_configuration(m_settings.m_serverSideProperties);
    }
    else if (m_settings.m_isForceRuvuzirozeCatalogSspToConfOverlay && !m_ssCatalog.empty())
    {
        ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeConfiguration",
                         "Adding ruvuziroze.catalog to the confOverlay of TOpenSessionReq.");
        m_openSessionReq.configuration[RUVUZIROZE_CATALOG_KEY] = m_ssCatalog;
        m_openSessionReq.__isset.configuration = true;
    }
    if (!m_settings.m_delegationUID.empty())
    {
        ClientLog::DebugIfOn(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeConfiguration",
                             "Applying Delegation UID: " + m_settings.m_delegationUID);
        // Added to whatever the steps above put into the map, so the delegated user goes along
        // with either way of sending properties. It replaces an entry of the same key.
        m_openSessionReq.configuration[PROXY_USER_KEY] = m_settings.m_delegationUID;
        m_openSessionReq.__isset.configuration = true;
    }
}

DruneSessionManager::~DruneSessionManager()
{
    // Tested first, so that no connection is drawn from the pool when there is nothing to close.
    if (m_openSessionResp.IsNull())
    {
        return;
    }
    try
    {
        // Drawing or using the connection may throw, and an exception must not leave a destructor,
        // so the block swallows all of them.
        Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> cxn = m_pool.GetHS2Cxn();
        CleanUp(*cxn->GetCxn());
    }
    catch (...)
    {
        // The server ends an abandoned session on its own.
    }
}

// Returns the open session, opening one first if needed. The reference points into
// m_openSessionResp and dies with that session, so a caller that needs the handle for longer has
// to copy it.
cli::TSessionHandle& DruneSessionManager::GetSession(DruneTCLIServiceIf& in_cxn, bool in_isStatementCxn)
{
    CriticalSectionLock lock(m_criticalSection);
    // Asked once for the sessions to come, until a reply brings the answers.
    if (!m_isServerInfoRetrieved && !m_openSessionReq.__isset.getInfos)
    {
        ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetSession",
                         "Setting SERVER_NAME and DBMS_VER in OpenSession getInfos field.");
        m_openSessionReq.__set_getInfos({cli::TGetInfoType::CLI_SERVER_NAME, cli::TGetInfoType::CLI_DBMS_VER});
    }
    // Done once, and before the test for an open session: it may close a session whose protocol is
    // too low, in which case the code below opens another.
    if (m_settings.m_isHiveVersionParsed && !m_isProtocolVersionSet)
    {
        ChooseProtocolFromServerVersion(in_cxn);
    }
    if (!m_openSessionResp.IsNull())
    {
        // The session stays open; only its properties, catalog and database are set again before
        // the handle is given out.
        if (m_isReinitializeRequested)
        {
            InitializeHS2Session(in_cxn);
        }
        return m_openSessionResp->sessionHandle;
    }
    Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> own;
    DruneTCLIServiceIf& cxn = ChooseSessionOpeningCxn(in_cxn, in_isStatementCxn, own);
    // A cancel of the statement that asked ends that statement's own waits,
    // never the session's connection.
    ThriftExtension::TESocketWatch::Scope unwatched(&cxn == &in_cxn ? ThriftExtension::TESocketWatch::OfThisThread()
                                                                     : nullptr);
    OpenAndInitializeSession(cxn);
    return m_openSessionResp->sessionHandle;
}

// When the server ties a session to its connection, a session opened for a statement gets a
// connection of its own, so it does not depend on the statement's. out_own keeps that connection's
// wrapper alive while the returned reference is in use; it stays null when in_cxn itself is
// returned.
DruneTCLIServiceIf& DruneSessionManager::ChooseSessionOpeningCxn(
    DruneTCLIServiceIf& in_cxn, bool in_isStatementCxn, Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper>& out_own)
{
    if (!m_pool.IsSessionTiedToCxn() || !in_isStatementCxn)
    {
        return in_cxn;
    }
    // The last idle connection first: the one of the session before, when
    // the server only forgot that session (its idle time-out), went back to
    // the idle list as that session closed.
    ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetSession",
                     "Open the session over a connection of its own.");
    out_own = m_pool.GetHS2Cxn();
    out_own->GetCxn()->Open();
    return *out_own->GetCxn();
}

void DruneSessionManager::OpenAndInitializeSession(DruneTCLIServiceIf& in_cxn)
{
    OpenSession(in_cxn);
    const int32_t serverVersion = m_openSessionResp->serverProtocolVersion;
    // The first reply within the known range settles the protocol: later sessions ask for exactly
    // this version, and the dependent settings are derived from it. A higher version leaves the
    // mark unset and leads to the reopening below.
    if (!m_isProtocolVersionSet && serverVersion <= HIGHEST_KNOWN_PROTOCOL)
    {
        m_isProtocolVersionSet = true;
        m_openSessionReq.__set_client_protocol(m_openSessionResp->serverProtocolVersion);
        SetProtocolDependentSettings(m_openSessionResp->serverProtocolVersion);
    }
    // The pool is told before any further statement runs, since setting up the session already
    // uses this connection.
    m_pool.SetSessionOpeningCxn(in_cxn);
    if (!m_isProtocolVersionSet && m_openSessionReq.client_protocol < serverVersion)
    {
        ReopenAtHighestKnownProtocol(in_cxn);
    }
    // Taken once the final session is known. If the first one was closed and reopened, the answers
    // come from the second reply.
    TakeServerInfo();
    InitializeHS2Session(in_cxn);
}

// Derives the protocol to ask for from a Hive version that is already known, instead of letting
// the server name its highest. Setting the mark also keeps OpenAndInitializeSession from
// negotiating again.
void DruneSessionManager::ChooseProtocolFromServerVersion(DruneTCLIServiceIf& in_cxn)
{
    const uint16_t major = m_settings.m_hiveMajorVersion;
    const uint16_t minor = m_settings.m_hiveMinorVersion;
    for (const ProtocolForVersion& row : PROTOCOL_FOR_VERSION)
    {
        if (major >= row.m_majorFrom && major <= row.m_majorTo && minor >= row.m_minorFrom && minor <= row.m_minorTo)
        {
            m_openSessionReq.__set_client_protocol(row.m_protocol);
            break;
        }
    }
    m_isProtocolVersionSet = true;
    // A session opened at a lower protocol than the one now chosen is closed, which leaves none
    // open, and GetSession goes on to open the next. For example, a session at Hive V1 gives way
    // when version 0.13 calls for Hive V6.
    if (!m_openSessionResp.IsNull() && m_openSessionResp->serverProtocolVersion < m_openSessionReq.client_protocol)
    {
        ClientLog::DebugIfOn(
            m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetSession",
            "Closing current session because protocol version detected " +
                std::to_string(static_cast<uint16_t>(m_openSessionReq.client_protocol)) +
                " is different from the current protocol version " +
                std::to_string(static_cast<uint16_t>(m_openSessionResp->serverProtocolVersion)) + ".");
        CleanUp(in_cxn);
    }
}

void DruneSessionManager::ReopenAtHighestKnownProtocol(DruneTCLIServiceIf& in_cxn)
{
    // The protocol-dependent settings keep the values of before: the server
    // speaks more than the driver knows, so nothing of it is taken.
    m_openSessionReq.__set_client_protocol(static_cast<cli::TProtocolVersion::type>(HIGHEST_KNOWN_PROTOCOL));
    // The old session must end first, because opening replaces the stored reply and with it the
    // only handle to close. Closing also clears the session's connection in the pool, which is why
    // it is set again afterwards.
    CleanUp(in_cxn);
    OpenSession(in_cxn);
    m_pool.SetSessionOpeningCxn(in_cxn);
    m_isProtocolVersionSet = true;
    CheckMultipleCatalogsSupport();
}

void DruneSessionManager::OpenSession(DruneTCLIServiceIf& in_cxn)
{
    ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetSession", "Getting new session handle.");
    if (m_settings.m_isPassMaxProtocolVerInOpenSessionReq)
    {
        // A field separate from client_protocol: it tells the server the driver's highest version
        // even when client_protocol is left out.
        m_openSessionReq.__set_client_protocol_i64(HIGHEST_KNOWN_PROTOCOL);
    }
    cli::TOpenSessionReq request;
    {
        // The namespace setters write under this lock, so the copy is taken whole. The lock is
        // released before the call, and a setter therefore does not wait for the network.
        CriticalSectionLock lock(m_requestLock);
        request = m_openSessionReq;
    }
    // Attached before the call so that the reply is filled in place. Until the call succeeds it
    // does not stand for an open session, and the handler below removes it again.
    m_openSessionResp.Attach(new cli::TOpenSessionResp());
    try
    {
        in_cxn.OpenSession(*m_openSessionResp, request);
        DruneTCLIServiceUtils::ThrowOnNotSuccess(m_openSessionResp->status, "OpenSession", m_log, m_settings);
        // Inside the try block because it can throw: a session whose catalog support does not fit
        // the request is then not kept.
        CheckMultipleCatalogsSupport();
    }
    catch (...)
    {
        m_openSessionResp.Attach(nullptr);
        throw;
    }
}

void DruneSessionManager::TakeServerInfo()
{
    const cli::TOpenSessionResp& reply = *m_openSessionResp;
    // Other counts are ignored, since the values are read by position: first the server name, then
    // the version, in the order GetSession asked for them. The question then stays in the request
    // and is repeated with the next session.
    if (!reply.__isset.getInfos || 2 != reply.getInfos.size())
    {
        return;
    }
    ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetSession",
                     "Retrieving SERVER_NAME and DBMS_VER from OpenSession getInfos field.");
    m_settings.m_serverName = reply.getInfos[0].stringValue;
    m_settings.m_serverVersion = reply.getInfos[1].stringValue;
    // The answers are kept in the settings, so later sessions need not ask. The second flag stops
    // GetSession from putting the question back.
    m_openSessionReq.__isset.getInfos = false;
    m_isServerInfoRetrieved = true;
}

// Called with a handle the server no longer accepts; brings it up to date with the current
// session. The result is true only if this call gave up the old session. When another statement
// has replaced it already, the handles differ, nothing is closed and the caller just receives the
// newer one.
bool DruneSessionManager::OpenNewSession(cli::TSessionHandle& io_handle, DruneTCLIServiceIf& in_cxn,
                                         bool in_isStatementCxn)
{
    bool isReplaced = false;
    {
        CriticalSectionLock lock(m_criticalSection);
        if (!m_openSessionResp.IsNull() && SameSession(io_handle, m_openSessionResp->sessionHandle))
        {
            m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "OpenNewSession",
                             "The server no longer knows the session; a new one is opened.");
            CleanUp(in_cxn);
            isReplaced = true;
        }
    }
    // Called after the lock is released. If another thread opens a session in between, GetSession
    // finds it and returns it instead of opening a second.
    const cli::TSessionHandle& current = GetSession(in_cxn, in_isStatementCxn);
    io_handle.sessionId = current.sessionId;
    io_handle.serverProtocolVersion = current.serverProtocolVersion;
    io_handle.__isset.serverProtocolVersion = current.__isset.serverProtocolVersion;
    return isReplaced;
}

bool DruneSessionManager::IsCurrentSession(const cli::TSessionHandle& in_handle)
{
    CriticalSectionLock lock(m_criticalSection);
    return !m_openSessionResp.IsNull() && in_handle.sessionId.guid == m_openSessionResp->sessionHandle.sessionId.guid;
}

// Ends the session whatever the server says: after a failed close it is forgotten all the same.
// TryCloseSession differs in keeping it. This method takes no lock itself; apart from the
// destructor, its callers hold m_criticalSection.
void DruneSessionManager::CleanUp(DruneTCLIServiceIf& in_cxn)
{
    if (m_openSessionResp.IsNull())
    {
        return;
    }
    if (!SendCloseSession(in_cxn))
    {
        m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CleanUp",
                         "Error occurred while closing session %s; the session is given up.",
                         OpenSessionTextLocked().c_str());
    }
    ForgetSession();
}

namespace {

// A reply refused as another call's: the connection broke, not the call.
bool IsReplyOfAnotherCall(const apache::thrift::TApplicationException& in_exception)
{
    using apache::thrift::TApplicationException;
    const TApplicationException::TApplicationExceptionType type = in_exception.getType();
    // These three types mean that the reply did not belong to the request, so it says nothing
    // about whether CloseSession was carried out.
    return TApplicationException::WRONG_METHOD_NAME == type || TApplicationException::BAD_SEQUENCE_ID == type ||
           TApplicationException::INVALID_MESSAGE_TYPE == type;
}

} // namespace

// True means that the server received the call, even if it answered with an error, and the session
// needs no second attempt. False means that the connection or the reply broke, so the outcome is
// unknown and the session may still be open on the server.
bool DruneSessionManager::SendCloseSession(DruneTCLIServiceIf& in_cxn)
{
    // The Thrift exceptions derive from std::exception, so the general handler has to come last;
    // placed earlier, it would report a broken connection as an answer from the server.
    try
    {
        DruneTCLIServiceUtils::CloseSession(m_openSessionResp->sessionHandle, in_cxn);
        return true;
    }
    catch (const apache::thrift::transport::TTransportException& e)
    {
        m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CloseSession", "CloseSession of session %s failed: %s",
                         OpenSessionTextLocked().c_str(), e.what());
    }
    catch (const apache::thrift::protocol::TProtocolException& e)
    {
        m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CloseSession",
                         "The reply to CloseSession of session %s was garbled: %s", OpenSessionTextLocked().c_str(),
                         e.what());
    }
    catch (const apache::thrift::TApplicationException& e)
    {
        if (!IsReplyOfAnotherCall(e))
        {
            // The server answered with an exception: it had the call.
            m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CloseSession",
                             "The server answered CloseSession of session %s with an exception: %s",
                             OpenSessionTextLocked().c_str(), e.what());
            return true;
        }
        m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CloseSession", "CloseSession of session %s failed: %s",
                         OpenSessionTextLocked().c_str(), e.what());
    }
    catch (const std::exception& e)
    {
        // The server answered, with a failure: the session is closed or
        // unknown to it.
        m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "CloseSession",
                         "The server answered CloseSession of session %s with a failure: %s",
                         OpenSessionTextLocked().c_str(), e.what());
        return true;
    }
    return false;
}

// Drops the driver's side of the session without sending anything. A pending request to
// reinitialize goes too, because it concerned the session that is now gone and a new one is
// initialized in any case.
void DruneSessionManager::ForgetSession()
{
    m_pool.ClearCurrentSessionCxn();
    m_openSessionResp.Attach(nullptr);
    m_isReinitializeRequested = false;
}

// On failure the session stays recorded, so the caller can try again, for example over another
// connection. No open session counts as closed.
bool DruneSessionManager::TryCloseSession(DruneTCLIServiceIf& in_cxn)
{
    ClientLog::Entrance(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "TryCloseSession");
    CriticalSectionLock lock(m_criticalSection);
    if (m_openSessionResp.IsNull())
    {
        return true;
    }
    if (!SendCloseSession(in_cxn))
    {
        return false;
    }
    ForgetSession();
    return true;
}

std::string DruneSessionManager::OpenSessionText()
{
    CriticalSectionLock lock(m_criticalSection);
    return OpenSessionTextLocked();
}

std::string DruneSessionManager::OpenSessionTextLocked() const
{
    std::string text;
    if (!m_openSessionResp.IsNull())
    {
        // Only the GUID is turned into text; the handle's secret stays out of the log. Without a
        // session the text is empty.
        DruneUtils::EncodeToHex(m_openSessionResp->sessionHandle.sessionId.guid, text);
    }
    return text;
}

void DruneSessionManager::CloseSession(DruneTCLIServiceIf& in_cxn)
{
    ClientLog::Entrance(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "CloseSession");
    CriticalSectionLock lock(m_criticalSection);
    CleanUp(in_cxn);
}

// Sends no CloseSession and needs no connection, unlike CloseSession and TryCloseSession.
void DruneSessionManager::AbandonSession()
{
    CriticalSectionLock lock(m_criticalSection);
    ForgetSession();
}

cli::TProtocolVersion::type DruneSessionManager::GetProtocolVersion()
{
    // Before a session exists this is the version in the request, which is V1 until a version is
    // negotiated or derived; afterwards it is what the server answered.
    return m_openSessionResp.IsNull() ? m_openSessionReq.client_protocol : m_openSessionResp->serverProtocolVersion;
}

void DruneSessionManager::ReinitializeSession()
{
    // Only leaves a mark, which the next GetSession acts on. Without a session there is nothing to
    // mark, since a new one goes through the whole initialization anyway.
    if (!m_openSessionResp.IsNull())
    {
        m_isReinitializeRequested = true;
    }
}

void DruneSessionManager::CheckMultipleCatalogsSupport()
{
    if (m_openSessionResp.IsNull())
    {
        return;
    }
    const bool offered = m_openSessionResp->__isset.canUseMultipleCatalogs && m_openSessionResp->canUseMultipleCatalogs;
    // A server that offers multiple catalogs unasked breaks the agreement made in the request, so
    // the session is refused. A server that does not offer them is accepted, and the setting is
    // turned off.
    if (offered && !m_settings.m_isEnableMultipleCatalogsSupport)
    {
        ThrowThriftExtensionError("TEServerEnabledMultipleCatalogsButDriverDidNotRequestError");
    }
    m_settings.m_isServerSupportsCatalogs = offered;
}

// Runs after CheckMultipleCatalogsSupport, whose result it reads. For a server at Spark V3, direct
// results are allowed if enabled, the listing flags are on and native queries are on if left to
// the protocol, but the catalog property is not switched on, as that takes V4.
void DruneSessionManager::SetProtocolDependentSettings(cli::TProtocolVersion::type in_version)
{
    const int32_t version = in_version;
    m_settings.m_isDirectResultsRequested = m_settings.m_enableDirectResults && version >= DIRECT_RESULTS_FROM;
    for (const ProtocolFlag& flag : CATALOG_LISTING_FLAGS)
    {
        m_settings.*flag.m_field = version >= flag.m_from;
    }
    // Only turns the setting on: a lower version leaves it as it was, and a value given by the
    // user is not touched.
    if (m_settings.m_isServerSupportsCatalogs && !m_settings.m_isServerSupportsRuvuzirozeCatalogSspSetByUser &&
        version >= RUVUZIROZE_CATALOG_SSP_FROM)
    {
        m_settings.m_isServerSupportsRuvuzirozeCatalogSsp = true;
    }
    if (NATIVE_QUERY_BY_PROTOCOL == m_settings.m_useNativeQueryText)
    {
        m_settings.m_useNativeQuery = version >= NATIVE_QUERY_FROM;
    }
}

void DruneSessionManager::InitializeHS2Session(DruneTCLIServiceIf& in_cxn)
{
    // Copied now because the flag is cleared on the way out, while the later steps still need to
    // know which case this is.
    const bool isReinitializing = m_isReinitializeRequested;
    // Clears the request on every way out, exceptions included, so that a failed reinitialization
    // is not repeated by each later GetSession.
    struct ClearRequest
    {
        bool& m_flag;
        ~ClearRequest() { m_flag = false; }
    } clearRequest{m_isReinitializeRequested};
    if (m_openSessionResp.IsNull())
    {
        ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeHS2Session", "Session not yet opened.");
        return;
    }
    // Properties come first so that they are in force for the statements after them. The catalog
    // comes before the database, because a database name is looked up in the current catalog.
    if (m_settings.m_isApplySSPWithQueries)
    {
        ApplyServerSidePropertiesWithQueries(in_cxn);
    }
    // A new session starts from the server's own values, so what the managers know is out of date.
    // When the same session is set up again they are not told.
    if (!isReinitializing)
    {
        for (DruneSSPropertyManager* manager : m_serverSidePropertyManagers)
        {
            manager->NotifyOpenSession();
        }
    }
    InitializeCatalog(in_cxn, isReinitializing);
    InitializeDatabase(in_cxn, isReinitializing);
}

void DruneSessionManager::ApplyServerSidePropertiesWithQueries(DruneTCLIServiceIf& in_cxn)
{
    ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeHS2Session",
                     "Apply SSP with 'Set <key>=<value>' query.");
    cli::TExecuteStatementReq request;
    // Built once and reused: in the loop only the statement text changes from one property to the
    // next.
    DruneTCLIServiceUtils::InitializeExecStmtReq(request, std::string(), m_settings, m_log);
    request.sessionHandle = m_openSessionResp->sessionHandle;
    for (const auto& property : m_settings.m_serverSideProperties)
    {
        if (m_settings.m_isForceRuvuzirozeCatalogSspToConfOverlay &&
            Support::IsEqualCI(property.first, RUVUZIROZE_CATALOG_KEY))
        {
            ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeHS2Session",
                             "Skip sending ruvuziroze.catalog as query as it's forced to be sent via the confOverlay "
                             "in TOpenSessionReq.");
            continue;
        }
        // The statement carries the real value; the log lines go through RedactPropertyForLog, and
        // a new log line here should do the same.
        request.statement = "set " + property.first + "=" + property.second;
        ClientLog::DebugIfOn(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeHS2Session",
                             "Apply SSP with query: set " + property.first + "=" +
                                 Support::RedactPropertyForLog(property.first, property.second));
        cli::TExecuteStatementResp response;
        in_cxn.ExecuteStatement(response, request);
        // A property the server refuses does not stop the session, but it
        // must not vanish without a word either.
        if (response.status.statusCode >= cli::TStatusCode::STILL_EXECUTING_STATUS)
        {
            m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeHS2Session",
                             "The server rejected the server-side property %s=%s: %s", property.first.c_str(),
                             Support::RedactPropertyForLog(property.first, property.second).c_str(),
                             response.status.errorMessage.c_str());
        }
        // With direct results the server may close the operation within the same reply. An extra
        // close is sent if direct results were not requested, or if they came back without a close
        // operation, and in both cases only when there is a handle.
        const bool closedByDirectResults =
            m_settings.m_isDirectResultsRequested &&
            (!response.__isset.directResults || response.directResults.__isset.closeOperation);
        if (!closedByDirectResults && response.__isset.operationHandle)
        {
            DruneTCLIServiceUtils::CloseOperation(response.operationHandle, in_cxn);
        }
    }
}

void DruneSessionManager::InitializeCatalog(DruneTCLIServiceIf& in_cxn, bool in_isReinitializing)
{
    if (!m_settings.m_isServerSupportsCatalogs)
    {
        // Without catalog support the driver reports its own constant catalog name and sends no
        // statement.
        m_currentDatabaseManager.SetCurrentCatalog(DRUNE_CATALOG);
        return;
    }
    std::string catalog;
    if (in_isReinitializing)
    {
        // Setting up the same session again restores the catalog in use now, not the one it
        // started with.
        catalog = m_currentDatabaseManager.GetCurrentCatalog();
    }
    else
    {
        LogInitialNamespace();
        const cli::TNamespace& reply = m_openSessionResp->initialNamespace;
        const bool hasNamespace = m_openSessionResp->__isset.initialNamespace;
        if (hasNamespace && reply.__isset.catalogName)
        {
            // The server has named its current catalog, so it is taken over and no statement is
            // needed.
            m_currentDatabaseManager.SetCurrentCatalog(reply.catalogName);
            return;
        }
        // An older or incomplete reply names no catalog. Then the configured one is set with a
        // statement, or, if there is none to use, opening fails with an error that tells a missing
        // namespace from a missing catalog name.
        if (!FindFallbackCatalog(catalog))
        {
            ThrowThriftExtensionError(hasNamespace ? "TEUnsetTNamespaceCatalogNameError" : "TEUnsetTNamespaceError");
        }
    }
    // The name is quoted with its inner backquotes doubled, so that no
    // catalog name changes the statement.
    const std::string statement = std::string(HQL_KEYWORD_USE) + SPACE + "CATALOG" + SPACE + BackQuoted(catalog);
    ClientLog::DebugIfOn(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeHS2Session",
                         "Setting initial catalog with query: " + statement);
    RunSettingStatement(statement, in_cxn);
}

void DruneSessionManager::LogInitialNamespace()
{
    const cli::TOpenSessionResp& reply = *m_openSessionResp;
    if (!reply.__isset.initialNamespace)
    {
        m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeHS2Session",
                         "Server did not set TOpenSessionResp.initialNamespace.");
        return;
    }
    const struct
    {
        bool m_isSet;
        const std::string& m_value;
        const char* m_field;
    } names[] = {{reply.initialNamespace.__isset.catalogName, reply.initialNamespace.catalogName, "catalogName"},
                 {reply.initialNamespace.__isset.schemaName, reply.initialNamespace.schemaName, "schemaName"}};
    for (const auto& name : names)
    {
        if (name.m_isSet)
        {
            m_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeHS2Session",
                           "Server returned %s for TOpenSessionResp.initialNamespace.%s.", name.m_value.c_str(),
                           name.m_field);
        }
        else
        {
            m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeHS2Session",
                             "Server did not set TOpenSessionResp.initialNamespace.%s.", name.m_field);
        }
    }
}

// The user's catalog wins over the one from the ruvuziroze.catalog property. With the fallback off
// or neither given, the result is false. out_catalog may have been written even then, so it counts
// only after true.
bool DruneSessionManager::FindFallbackCatalog(std::string& out_catalog)
{
    if (!m_settings.m_isEnableUseCatalogFallback)
    {
        return false;
    }
    if (m_settings.m_isCatalogSetByUser)
    {
        out_catalog = m_settings.m_initialCatalog;
    }
    else if (!m_ssCatalog.empty())
    {
        out_catalog = m_ssCatalog;
    }
    else
    {
        return false;
    }
    // The driver's own catalog name, in any letter case, is refused unless the settings say that
    // the server knows it as a real catalog.
    if (!m_settings.m_isSyntheticCatalogValidServerSideCurrentCatalog && Support::IsEqualCI(out_catalog, DRUNE_CATALOG))
    {
        return false;
    }
    return m_settings.m_isAllowEmptyStringCurrentCatalog || !out_catalog.empty();
}

void DruneSessionManager::InitializeDatabase(DruneTCLIServiceIf& in_cxn, bool in_isReinitializing)
{
    const cli::TOpenSessionResp& reply = *m_openSessionResp;
    // The schema the server reports for a new session is taken over as it is. A reinitialization
    // must not stop here: the stored reply describes the moment of opening, not the state now.
    if (!in_isReinitializing && reply.__isset.initialNamespace && reply.initialNamespace.__isset.schemaName)
    {
        m_currentDatabaseManager.SetCurrentDatabase(reply.initialNamespace.schemaName);
        return;
    }
    // A copy: the current-database manager holds its lock only while it
    // reads, never across the statement below.
    const std::string current = Trimmed(m_currentDatabaseManager.GetCurrentDatabase());
    // For a new session the target is the current database, skipped if it is the default one. For
    // a reinitialization it is the initial schema, skipped if it is already current. With "sales"
    // as the initial schema and "hr" current, the statement switches back to "sales"; a difference
    // in letter case or outer blanks alone sends nothing.
    const std::string target = in_isReinitializing ? Trimmed(m_settings.m_initialSchema) : current;
    const std::string compared = in_isReinitializing ? current : std::string(DRUNE_DEFAULT_DATABASE);
    if (Support::IsEqualCI(target, compared))
    {
        return;
    }
    // Only a plain identifier goes out bare first: a backquote, blank or
    // semicolon in a bare name would change the statement.
    const bool tryBare = DruneUtils::IsPlainIdentifier(target);
    std::string firstError;
    if (tryBare)
    {
        const std::string statement = DatabaseStatement(target);
        try
        {
            ClientLog::DebugIfOn(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeHS2Session",
                                 "Setting initial database with query: " + statement);
            RunSettingStatement(statement, in_cxn);
            // The bare form was accepted, so the quoted one is not tried.
            return;
        }
        catch (Support::ErrorException& e)
        {
            firstError = MessageOf(e, m_messageSource);
            m_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeHS2Session", SET_DATABASE_ERROR_FORMAT,
                           target.c_str(), statement.c_str(), firstError.c_str());
        }
    }
    // Reached for a name that is not a plain identifier, or one the server refused bare, such as a
    // reserved word.
    const std::string quoted = DatabaseStatement(BackQuoted(target));
    try
    {
        ClientLog::DebugIfOn(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeHS2Session",
                             "Setting initial database with query: " + quoted);
        RunSettingStatement(quoted, in_cxn);
    }
    catch (Support::ErrorException& e)
    {
        const std::string secondError = MessageOf(e, m_messageSource);
        m_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "InitializeHS2Session", SET_DATABASE_ERROR_FORMAT,
                       target.c_str(), quoted.c_str(), secondError.c_str());
        // 42000 is the SQLSTATE for a syntax error or access violation. It can arrive as a known
        // state key or as custom text, so both are tested, and either gives the error that names
        // the database as incorrect.
        if (Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION == e.GetStateKey() ||
            (e.HasCustomState() && std::string("42000") == e.GetCustomState().c_str()))
        {
            TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                               tavro_wstring("DruneIncorrectDatabaseError"),
                                               std::vector<tavro_wstring>{tavro_wstring(target)}));
        }
        // Reports both attempts. If the bare form was not tried, the first error is empty and the
        // second one's text fills both places.
        TAVROTHROW(Support::ErrorException(
            Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, tavro_wstring("DruneSetInitialDatabaseError"),
            std::vector<tavro_wstring>{tavro_wstring(target), tavro_wstring(tryBare ? firstError : secondError),
                                       tavro_wstring(secondError)}));
    }
}

void DruneSessionManager::RunSettingStatement(const std::string& in_statement, DruneTCLIServiceIf& in_cxn)
{
    m_currentDatabaseManager.ExecuteDatabaseOrCatalogSettingStatement(in_statement, in_cxn,
                                                                      m_openSessionResp->sessionHandle);
}

void DruneSessionManager::SetCatalogInInitialNamespace(const std::string& in_catalog)
{
    m_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetCatalogInInitialNamespace",
                   "Attempting to set %s to TOpenSessionReq.initialNamespace.catalogName.", in_catalog.c_str());
    if (!m_settings.m_isEnableMultipleCatalogsSupport)
    {
        return;
    }
    // Tested before the catalog name is compared, so an empty name is an error unless the settings
    // allow it, and does not silently turn into an unset field.
    if (in_catalog.empty() && !m_settings.m_isAllowEmptyStringCurrentCatalog)
    {
        ThrowThriftExtensionError("TEEmptyStringAsCurrentCatalogError");
    }
    // The driver's own catalog name means nothing to such a server, so the field is left as it is.
    if (Support::IsEqualCI(in_catalog, DRUNE_CATALOG) && !m_settings.m_isSyntheticCatalogValidServerSideCurrentCatalog)
    {
        return;
    }
    m_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetCatalogInInitialNamespace",
                   "Setting %s to TOpenSessionReq.initialNamespace.catalogName.", in_catalog.c_str());
    // Pairs with the copy in OpenSession. The change shows in the next session to be opened; one
    // already open keeps its catalog.
    CriticalSectionLock lock(m_requestLock);
    m_openSessionReq.initialNamespace.__set_catalogName(in_catalog);
}

void DruneSessionManager::SetSchemaInInitialNamespace(const std::string& in_schema)
{
    m_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "SetSchemaInInitialNamespace",
                   "Setting %s to TOpenSessionReq.initialNamespace.schemaName.", in_schema.c_str());
    // The same lock as for the catalog, since both write into the namespace that OpenSession
    // copies.
    CriticalSectionLock lock(m_requestLock);
    m_openSessionReq.initialNamespace.__set_schemaName(in_schema);
}

bool DruneSessionManager::IsSessionOpen()
{
    CriticalSectionLock lock(m_criticalSection);
    return !m_openSessionResp.IsNull();
}

// HiveServer1 has no session handle: its state belongs to the connection, so properties and
// database are set by plain statements on the client passed in. It uses only its arguments, and
// here a database statement is sent even for the default database.
void DruneSessionManager::InitializeHS1Session(Apache::Hadoop::Hive::ThriftHiveIf& in_client,
                                               DruneSettings& in_settings,
                                               DruneCurrentDatabaseManager& in_currentDatabaseManager)
{
    // The clean call is made only from Hive 0.8 on: 0.7 gives false, 0.8 and 1.0 give true.
    const bool isHive08OrLater = 0 != in_settings.m_hiveMajorVersion || in_settings.m_hiveMinorVersion >= 8;
    for (const auto& property : in_settings.m_serverSideProperties)
    {
        in_client.execute("set " + property.first + "=" + property.second);
        if (!in_settings.m_disableHS1QueryCleanup && isHive08OrLater)
        {
            in_client.clean();
        }
    }
    const std::string database = in_currentDatabaseManager.GetCurrentDatabase();
    // The failure's text, or nothing when the statement ran.
    auto run = [&](const std::string& in_statement) -> Support::AutoPtr<std::string> {
        try
        {
            in_currentDatabaseManager.ExecuteDatabaseOrCatalogSettingStatement(in_statement, in_client);
            return Support::AutoPtr<std::string>();
        }
        catch (const Apache::Hadoop::Hive::HiveServerException& e)
        {
            // This type derives from TException as well, so it is caught first; the server's text
            // is in its own message field.
            return Support::AutoPtr<std::string>(new std::string(e.message));
        }
        catch (const apache::thrift::TException& e)
        {
            return Support::AutoPtr<std::string>(new std::string(e.what()));
        }
    };
    Support::AutoPtr<std::string> firstError;
    // A plain name is tried bare and then quoted, any other name only quoted, as in
    // InitializeDatabase. If the bare form is skipped, firstError stays null.
    if (DruneUtils::IsPlainIdentifier(database))
    {
        firstError = run(DatabaseStatement(database));
        if (firstError.IsNull())
        {
            return;
        }
    }
    Support::AutoPtr<std::string> secondError = run(DatabaseStatement(BackQuoted(database)));
    if (secondError.IsNull())
    {
        return;
    }
    // Both attempts have failed. With no bare attempt, the quoted form's text stands in for the
    // first error too, so the message has all its parameters.
    TAVROTHROW(Support::ErrorException(
        Support::DIAG_GENERAL_ERROR, DRUNE_ERROR, tavro_wstring("DruneSetInitialDatabaseError"),
        std::vector<tavro_wstring>{tavro_wstring(database),
                                   tavro_wstring(firstError.IsNull() ? *secondError : *firstError),
                                   tavro_wstring(*secondError)}));
}

} // namespace Drune
} // namespace Tavro
