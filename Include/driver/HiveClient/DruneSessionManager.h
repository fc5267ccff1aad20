// The one server session of a connection: opened over the first HiveServer2
// connection that needs it, shared by every client of the connection, and
// closed over the connection that opened it. It also prepares each new
// HiveServer1 connection, which has no session of its own.
#pragma once

#include "driver/HiveClient/DruneHiveCxnPool.h"
#include "driver/HiveClient/DruneThriftHiveFwd.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"

#include <thrift-generated/TCLIService_types.h>

#include <atomic>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
class IMessageSource;
} // namespace Support

namespace Drune {

class DruneCurrentDatabaseManager;
class DruneSSPropertyManager;
class DruneSettings;
class DruneTCLIServiceIf;

class DruneSessionManager
{
public:
    // Opens nothing. in_messageSource may be null.
    DruneSessionManager(Support::ILogger& in_log, DruneSettings& in_settings, DruneHiveCxnPool& in_pool,
                        DruneCurrentDatabaseManager& in_currentDatabaseManager,
                        Support::IMessageSource* in_messageSource,
                        std::vector<DruneSSPropertyManager*>& in_serverSidePropertyManagers);
    ~DruneSessionManager();

    DruneSessionManager(const DruneSessionManager&) = delete;
    DruneSessionManager& operator=(const DruneSessionManager&) = delete;

    // The open session's handle, opening and initialising a session when
    // none is open; the connection that opened it is recorded in the pool.
    // Valid until the session is closed. The session lock is held
    // throughout, server calls included: concurrent first calls open one
    // session. It is taken before the current-database manager's lock,
    // which that manager never holds across a server call.
    //
    // in_cxn is the caller's connection. Where the server ties a session to
    // the connection that opened it, a session opens over in_cxn only when
    // no statement holds it (in_isStatementCxn false): a statement's calls
    // may be cut short, and giving up their connection would close the
    // session. Otherwise it opens over an idle connection (the one of the
    // session before when it is still open) or a new one, which the pool then
    // keeps for the session.
    apache::hive::service::cli::thrift::TSessionHandle& GetSession(DruneTCLIServiceIf& in_cxn,
                                                                    bool in_isStatementCxn = false);

    // Replaces a session the server no longer knows: closes it when io_handle
    // is still the open session's (another thread may have replaced it
    // already), then copies the handle of the session now open into it.
    // True when this call replaced the session io_handle named, whose
    // settings, current schema and temporary views are then lost.
    bool OpenNewSession(apache::hive::service::cli::thrift::TSessionHandle& io_handle, DruneTCLIServiceIf& in_cxn,
                        bool in_isStatementCxn = false);

    // Whether in_handle names the session open now.
    bool IsCurrentSession(const apache::hive::service::cli::thrift::TSessionHandle& in_handle);

    // Closes the open session, if any, over in_cxn (the server closes a
    // session over any of its connections), clears the record and forgets
    // the session. Errors are logged and swallowed.
    void CloseSession(DruneTCLIServiceIf& in_cxn);

    // Sends CloseSession for the open session over in_cxn. True when the
    // server answered it (whatever it answered: the session is then
    // forgotten) or no session is open; false when the call failed on the
    // way, the session kept for a try over another connection.
    bool TryCloseSession(DruneTCLIServiceIf& in_cxn);

    // The open session's identifier in hexadecimal, for log lines; empty
    // when none.
    std::string OpenSessionText();

    // Forgets the open session, if any, without a word to the server, which
    // ends an abandoned session on its own: for a disconnect that has no
    // connection left to the server.
    void AbandonSession();

    // The server's protocol version of the open session; with none, the
    // version the next OpenSession asks for.
    apache::hive::service::cli::thrift::TProtocolVersion::type GetProtocolVersion();

    // After a connection reset: the session's set-up runs again at the next
    // GetSession. Nothing when no session is open.
    void ReinitializeSession();

    // The catalog and schema the next OpenSession asks for.
    void SetCatalogInInitialNamespace(const std::string& in_catalog);
    void SetSchemaInInitialNamespace(const std::string& in_schema);

    bool IsSessionOpen();

    // A new HiveServer1 connection: each server-side property as a "set"
    // statement (followed by clean unless DisableHS1QueryCleanup), then the
    // current database made the connection's. Server errors propagate.
    static void InitializeHS1Session(Apache::Hadoop::Hive::ThriftHiveIf& in_client, DruneSettings& in_settings,
                                     DruneCurrentDatabaseManager& in_currentDatabaseManager);

private:
    void InitializeInitialNamespace();
    void InitializeConfiguration();
    void OpenSession(DruneTCLIServiceIf& in_cxn);
    void OpenAndInitializeSession(DruneTCLIServiceIf& in_cxn);
    // The connection a new session opens over (see GetSession); out_own
    // holds it when it is not in_cxn.
    DruneTCLIServiceIf& ChooseSessionOpeningCxn(DruneTCLIServiceIf& in_cxn, bool in_isStatementCxn,
                                                Support::AutoPtr<DruneHiveCxnPool::HS2CxnWrapper>& out_own);
    void ChooseProtocolFromServerVersion(DruneTCLIServiceIf& in_cxn);
    void ReopenAtHighestKnownProtocol(DruneTCLIServiceIf& in_cxn);
    void TakeServerInfo();
    void CleanUp(DruneTCLIServiceIf& in_cxn);
    // Under the lock, a session open: false when the call failed on the way.
    bool SendCloseSession(DruneTCLIServiceIf& in_cxn);
    // Under the lock: no session is open any more.
    void ForgetSession();
    std::string OpenSessionTextLocked() const;
    void CheckMultipleCatalogsSupport();
    void SetProtocolDependentSettings(apache::hive::service::cli::thrift::TProtocolVersion::type in_version);
    void InitializeHS2Session(DruneTCLIServiceIf& in_cxn);
    void ApplyServerSidePropertiesWithQueries(DruneTCLIServiceIf& in_cxn);
    void InitializeCatalog(DruneTCLIServiceIf& in_cxn, bool in_isReinitializing);
    void LogInitialNamespace();
    bool FindFallbackCatalog(std::string& out_catalog);
    void InitializeDatabase(DruneTCLIServiceIf& in_cxn, bool in_isReinitializing);
    void RunSettingStatement(const std::string& in_statement, DruneTCLIServiceIf& in_cxn);

    Support::ILogger& m_log;
    DruneSettings& m_settings;
    DruneHiveCxnPool& m_pool;
    DruneCurrentDatabaseManager& m_currentDatabaseManager;
    Support::IMessageSource* m_messageSource;
    std::vector<DruneSSPropertyManager*>& m_serverSidePropertyManagers;
    Support::CriticalSection m_criticalSection;
    // Guards the request's namespace, which the current-database manager
    // sets from its own threads while a session opens: an innermost lock,
    // held only while the names are written or the request copied.
    Support::CriticalSection m_requestLock;
    apache::hive::service::cli::thrift::TOpenSessionReq m_openSessionReq;
    Support::AutoPtr<apache::hive::service::cli::thrift::TOpenSessionResp> m_openSessionResp;
    // The value of the server-side property "ruvuziroze.catalog", or empty.
    std::string m_ssCatalog;
    bool m_isProtocolVersionSet;
    bool m_isReinitializeRequested;
    bool m_isServerInfoRetrieved;
};

} // namespace Drune
} // namespace Tavro
