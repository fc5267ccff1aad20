// The open server connections of one ODBC connection: lent to statements in
// a wrapper that gives them back when it dies, kept idle up to a limit and
// reused last in, first out, replaced when broken or ended by the peer or
// the network while idle. The connection on which the server session was
// opened is lent first, so that an application running a statement at a
// time holds one server connection and keeps it busy (a middlebox's idle
// time-out never meets it); it is never dropped for the idle limit, nor
// closed while it may still bring a reply, since the servers close a session
// with that connection (every transport but HTTP). A connection whose call
// was cut short before its reply began waits apart until the late reply has
// come and been dropped, then serves again.
#pragma once

#include "driver/HiveClient/DruneThriftHiveFwd.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ICredentials;
class ILogger;
} // namespace Support

namespace Drune {

class DruneCurrentDatabaseManager;
class DruneHiveCxnFactory;
class DruneHiveCxnPool;
class DruneSettings;
class DruneTCLIServiceIf;

// A connection on loan from the pool, with the server it was made for.
template <typename T>
class DrunePooledHiveCxnWrapper
{
public:
    // The host is the pool's copy of the settings' Host when the wrapper
    // was made, kept by the pool, which outlives its wrappers.
    DrunePooledHiveCxnWrapper(T* in_cxn, DruneHiveCxnPool& in_pool, const std::string& in_host, uint16_t in_port)
        : m_host(&in_host), m_pool(&in_pool), m_cxn(in_cxn), m_port(in_port)
    {
    }

    // Gives the connection back to the pool; the pool must outlive the
    // wrapper. A failure there ends the process.
    ~DrunePooledHiveCxnWrapper();

    DrunePooledHiveCxnWrapper(const DrunePooledHiveCxnWrapper&) = delete;
    DrunePooledHiveCxnWrapper& operator=(const DrunePooledHiveCxnWrapper&) = delete;

    // Null once the connection was taken out.
    T* GetCxn() const { return m_cxn; }
    T* operator->() const { return m_cxn; }

    const std::string& GetHost() const { return *m_host; }
    uint16_t GetPort() const { return m_port; }

    // Takes the connection out: the wrapper then gives nothing back.
    T* Detach()
    {
        T* cxn = m_cxn;
        m_cxn = nullptr;
        return cxn;
    }

private:
    const std::string* m_host;
    DruneHiveCxnPool* m_pool;
    T* m_cxn;
    uint16_t m_port;
};

class DruneHiveCxnPool
{
public:
    using HS2CxnWrapper = DrunePooledHiveCxnWrapper<DruneTCLIServiceIf>;
    using HS1CxnWrapper = DrunePooledHiveCxnWrapper<Apache::Hadoop::Hive::ThriftHiveIf>;

    // The connection factory is made on first use.
    DruneHiveCxnPool(DruneSettings& in_settings, Support::ILogger& in_log, Support::ICredentials& in_credentials,
                     DruneCurrentDatabaseManager& in_currentDatabaseManager);

    // With a connection factory of the caller's, which the pool then owns.
    DruneHiveCxnPool(DruneSettings& in_settings, Support::ILogger& in_log, Support::ICredentials& in_credentials,
                     DruneCurrentDatabaseManager& in_currentDatabaseManager,
                     Support::AutoPtr<DruneHiveCxnFactory> in_cxnFactory);

    // Destroys every connection it made, idle or on loan, then the factory.
    ~DruneHiveCxnPool();

    DruneHiveCxnPool(const DruneHiveCxnPool&) = delete;
    DruneHiveCxnPool& operator=(const DruneHiveCxnPool&) = delete;

    // The most recently released idle connection, else a new one.
    Support::AutoPtr<HS2CxnWrapper> GetHS2Cxn();
    Support::AutoPtr<HS1CxnWrapper> GetHS1Cxn();

    // An idle connection, or null; never opens one.
    Support::AutoPtr<HS2CxnWrapper> GetIdleHS2Cxn();

    // Destroys the old wrapper's connection, then opens a new one: a broken
    // connection never goes back to the idle list. When opening fails the
    // caller is left with no connection.
    Support::AutoPtr<HS2CxnWrapper> Reconnect(Support::AutoPtr<HS2CxnWrapper> in_old, bool in_forceDiscovery);
    Support::AutoPtr<HS1CxnWrapper> Reconnect(Support::AutoPtr<HS1CxnWrapper> in_old);

    // Destroys the wrapper's connection without opening another: one whose
    // opening a cancel cut short. A null wrapper does nothing.
    void Discard(Support::AutoPtr<HS2CxnWrapper> in_old);

    // Gives back a connection whose call was cut short or failed: it waits
    // apart while its late reply is due, and is given up when out of step
    // (the session's is kept, unused, for as long as the pool lives). A null
    // wrapper does nothing.
    void GiveBack(Support::AutoPtr<HS2CxnWrapper> in_old);

    // Called by the wrappers. Null does nothing; otherwise as GiveBack.
    void ReleaseBackendCxn(DruneTCLIServiceIf* in_cxn);
    void ReleaseBackendCxn(Apache::Hadoop::Hive::ThriftHiveIf* in_cxn);

    // The idle connections and those awaiting a late reply; the session's
    // too when no call holds it.
    void CloseIdleConnections();
    // Closes the idle connections after a time-out cut a reply short: none
    // waits for its peer as it closes (a TLS shutdown would wait for the
    // server's), since the server may not answer.
    void DiscardIdleConnections();

    // The connection that opened the server session, as the session
    // manager records it; null when none. Recording another makes the one
    // before an ordinary connection again.
    void SetSessionOpeningCxn(DruneTCLIServiceIf& in_cxn);
    DruneTCLIServiceIf* GetCurrentSessionCxn();
    void ClearCurrentSessionCxn();

    // Whether the server closes a session with the connection that opened
    // it: true on the binary and SASL transports, with or without TLS.
    bool IsSessionTiedToCxn() const;
    // The connection that opened the session when no call holds it and it
    // is in step, its late reply (if due) read within in_bound; else null.
    Support::AutoPtr<HS2CxnWrapper> GetIdleSessionCxn(std::chrono::milliseconds in_bound);

    // The settings' current socket time-out on every HiveServer2 connection,
    // idle or on loan.
    void UpdateHS2BackendCxnsSocketTimeout();

    DruneHiveCxnFactory* GetCxnFactory();

    // Counts, for checks of the pool's state.
    size_t GetIdleHS2CxnCount();
    size_t GetIdleHS1CxnCount();
    size_t GetHS2CxnCount();
    size_t GetHS1CxnCount();
    size_t GetAwaitingHS2CxnCount();

private:
    Support::AutoPtr<HS2CxnWrapper> GetIdleHS2CxnInternal();
    // Under the lock: the connections whose late reply has come serve
    // again once it is dropped.
    void TakeArrivedLateReplies();
    // Under the lock: a connection given back or drained, into the list its
    // state calls for.
    void Place(DruneTCLIServiceIf* in_cxn);
    // Under the lock: a connection out of step goes, the session's is kept.
    void GiveUpLocked(DruneTCLIServiceIf* in_cxn);
    // Whether the peer or the network ended an idle connection: bytes, a
    // close or a reset wait on a socket that expects none.
    static bool IsEndedWhileIdle(DruneTCLIServiceIf& in_cxn);
    // Under the lock: an idle connection lent, with the settings' time-outs.
    Support::AutoPtr<HS2CxnWrapper> WrapIdle(DruneTCLIServiceIf* in_cxn);
    Support::AutoPtr<HS2CxnWrapper> CreateHS2Cxn(bool in_forceDiscovery);
    Support::AutoPtr<HS1CxnWrapper> CreateHS1Cxn();
    void RecordHost();
    void DestroyHS2Cxn(DruneTCLIServiceIf* in_cxn);
    static void ShortenWaits(DruneTCLIServiceIf& io_cxn);
    void DestroyHS1Cxn(Apache::Hadoop::Hive::ThriftHiveIf* in_cxn);
    // Under the lock: a connection that goes is no longer the session's.
    void ForgetIfSessionCxn(DruneTCLIServiceIf* in_cxn);
    template <typename T>
    Support::AutoPtr<DrunePooledHiveCxnWrapper<T>> Wrap(T* in_cxn);
    template <typename Container>
    size_t LockedSize(const Container& in_container);

    DruneSettings& m_settings;
    Support::ILogger& m_log;
    Support::ICredentials& m_credentials;
    Support::AutoPtr<DruneHiveCxnFactory> m_cxnFactory;
    DruneCurrentDatabaseManager& m_currentDatabaseManager;
    std::vector<Apache::Hadoop::Hive::ThriftHiveIf*> m_idleHS1Cxns;
    std::vector<DruneTCLIServiceIf*> m_idleHS2Cxns;
    // Idle, a late reply due on each.
    std::vector<DruneTCLIServiceIf*> m_awaitingHS2Cxns;
    std::set<Apache::Hadoop::Hive::ThriftHiveIf*> m_hs1Cxns;
    std::set<DruneTCLIServiceIf*> m_hs2Cxns;
    Support::CriticalSection m_lock;
    DruneTCLIServiceIf* m_sessionOpeningCxn;
    // Each Host the pool has connected to, the last one current: a copy is
    // made only when service discovery changes the host, and kept while the
    // pool lives, so that a wrapper made earlier still reads its own.
    std::list<std::string> m_hosts;
};

template <typename T>
DrunePooledHiveCxnWrapper<T>::~DrunePooledHiveCxnWrapper()
{
    if (nullptr != m_cxn)
    {
        m_pool->ReleaseBackendCxn(Detach());
    }
}

} // namespace Drune
} // namespace Tavro
