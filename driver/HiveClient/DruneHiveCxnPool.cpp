/*
 * Lends server connections and takes them back, so that calls can reuse an open one. GetHS2Cxn
 * hands out an idle connection or has the factory make one; when it returns, Place decides whether
 * it becomes idle, waits for a late reply, is set aside or is closed. The sets m_hs1Cxns and
 * m_hs2Cxns own the connections, while the idle and awaiting lists point into them. m_lock guards
 * this state, and helpers that do not take it expect their caller to hold it. The connection that
 * opened the session gets special treatment, since outside HTTP the session ends with it.
 */
#include "driver/HiveClient/DruneHiveCxnPool.h"

#include "DruneClientLog.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHiveCxnFactory.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneTCLIServiceTestClient.h"

#include "Support/CriticalSectionLock.h"
#include "Support/ILogger.h"
#include "ThriftExtension/TEEnums.h"

#include <algorithm>

#include <thrift-generated/ThriftHive.h>
#include <thrift/transport/TSocket.h>

namespace Tavro {
namespace Drune {

using Apache::Hadoop::Hive::ThriftHiveIf;
using Support::AutoPtr;
using Support::CriticalSectionLock;

namespace {

const char CLASS_NAME[] = "FOHiveCxnPool";

// How long a late reply that has begun to arrive may take to be read whole
// while the pool lends a connection.
constexpr std::chrono::milliseconds ARRIVED_REPLY_BOUND(2000);

} // namespace

DruneHiveCxnPool::DruneHiveCxnPool(DruneSettings& in_settings, Support::ILogger& in_log,
                                   Support::ICredentials& in_credentials,
                                   DruneCurrentDatabaseManager& in_currentDatabaseManager)
    : DruneHiveCxnPool(in_settings, in_log, in_credentials, in_currentDatabaseManager, AutoPtr<DruneHiveCxnFactory>())
{
}

// A factory passed in is used as it is; with an empty one, GetCxnFactory makes its own at the
// first connection. m_hosts starts with one entry because Wrap and RecordHost call back() on it.
DruneHiveCxnPool::DruneHiveCxnPool(DruneSettings& in_settings, Support::ILogger& in_log,
                                   Support::ICredentials& in_credentials,
                                   DruneCurrentDatabaseManager& in_currentDatabaseManager,
                                   AutoPtr<DruneHiveCxnFactory> in_cxnFactory)
    : m_settings(in_settings),
      m_log(in_log),
      m_credentials(in_credentials),
      m_cxnFactory(std::move(in_cxnFactory)),
      m_currentDatabaseManager(in_currentDatabaseManager),
      m_sessionOpeningCxn(nullptr),
      m_hosts(1, in_settings.m_host)
{
}

void DruneHiveCxnPool::RecordHost()
{
    // Only making a connection (service discovery) changes the host while
    // the pool lives, so the copy is refreshed there and not on every loan.
    if (m_hosts.back() != m_settings.m_host)
    {
        m_hosts.push_back(m_settings.m_host);
    }
}

// The two sets hold the connections whether idle, awaiting, lent or set aside, so the lists, which
// repeat the same pointers, are not walked. Wrappers refer back to the pool and must be gone
// before it.
DruneHiveCxnPool::~DruneHiveCxnPool()
{
    for (ThriftHiveIf* cxn : m_hs1Cxns)
    {
        delete cxn;
    }
    for (DruneTCLIServiceIf* cxn : m_hs2Cxns)
    {
        delete cxn;
    }
}

template <typename T>
AutoPtr<DrunePooledHiveCxnWrapper<T>> DruneHiveCxnPool::Wrap(T* in_cxn)
{
    return AutoPtr<DrunePooledHiveCxnWrapper<T>>(
        new DrunePooledHiveCxnWrapper<T>(in_cxn, *this, m_hosts.back(), m_settings.m_port));
}

DruneHiveCxnFactory* DruneHiveCxnPool::GetCxnFactory()
{
    if (m_cxnFactory.IsNull())
    {
        ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetCxnFactory", "Create backend connection factory.");
        m_cxnFactory.Attach(new DruneHiveCxnFactory(m_settings, m_log, m_credentials, m_currentDatabaseManager));
    }
    return m_cxnFactory.Get();
}

// A new connection is made without forcing discovery, so the server already in the settings is
// used again.
AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> DruneHiveCxnPool::GetHS2Cxn()
{
    CriticalSectionLock lock(m_lock);
    AutoPtr<HS2CxnWrapper> idle = GetIdleHS2CxnInternal();
    if (!idle.IsNull())
    {
        return idle;
    }
    ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetHS2Cxn", "Create HS2 connection.");
    return CreateHS2Cxn(false);
}

AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> DruneHiveCxnPool::GetIdleHS2Cxn()
{
    CriticalSectionLock lock(m_lock);
    return GetIdleHS2CxnInternal();
}

// Expects m_lock held. Late replies are taken first because a drained connection may rejoin the
// idle list and be chosen in this same call. An empty result means that nothing idle was usable.
AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> DruneHiveCxnPool::GetIdleHS2CxnInternal()
{
    TakeArrivedLateReplies();
    while (!m_idleHS2Cxns.empty())
    {
        // The session's connection first: an application that runs a
        // statement at a time then holds one server connection, and keeps
        // the one the session lives on busy.
        auto chosen = std::find(m_idleHS2Cxns.begin(), m_idleHS2Cxns.end(), m_sessionOpeningCxn);
        // The fallback is the connection returned last. With no session connection, find looks for
        // null, which is not in the list because ReleaseBackendCxn turns null away.
        if (m_idleHS2Cxns.end() == chosen)
        {
            chosen = m_idleHS2Cxns.end() - 1;
        }
        DruneTCLIServiceIf* const cxn = *chosen;
        m_idleHS2Cxns.erase(chosen);
        if (IsEndedWhileIdle(*cxn))
        {
            // Logged before the destroy, which clears m_sessionOpeningCxn and would make the
            // comparison fail.
            m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetIdleHS2CxnInternal",
                             "An idle connection was closed or reset by the server or the network%s; it is replaced.",
                             cxn == m_sessionOpeningCxn ? " (the one that opened the session)" : "");
            ShortenWaits(*cxn);
            DestroyHS2Cxn(cxn);
            continue;
        }
        ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetIdleHS2CxnInternal",
                         "Get HS2 connection from pool.");
        return WrapIdle(cxn);
    }
    return AutoPtr<HS2CxnWrapper>();
}

// An idle connection has no request outstanding, so something to read means that it ended.
// TakeArrivedLateReplies applies the same test to connections that owe a reply, where it means
// that the reply or the end has come.
bool DruneHiveCxnPool::IsEndedWhileIdle(DruneTCLIServiceIf& in_cxn)
{
    return in_cxn.HasBytesWaiting();
}

void DruneHiveCxnPool::TakeArrivedLateReplies()
{
    for (size_t index = 0; index < m_awaitingHS2Cxns.size();)
    {
        DruneTCLIServiceIf* const cxn = m_awaitingHS2Cxns[index];
        if (!IsEndedWhileIdle(*cxn))
        {
            ++index;
            continue;
        }
        // Taken off first, since Place may append it to this list again. The index stays: with
        // three entries and the second ready, it remains 1 and next meets the former third.
        m_awaitingHS2Cxns.erase(m_awaitingHS2Cxns.begin() + static_cast<std::ptrdiff_t>(index));
        cxn->DrainLateReply(ARRIVED_REPLY_BOUND);
        Place(cxn);
    }
}

// Expects m_lock held and in_cxn in neither list; in_cxn may be deleted on return. The order of
// the tests matters: a stream out of step is ruled out first, and a connection still owing a reply
// must not become idle, or its next user would read an answer meant for another call.
void DruneHiveCxnPool::Place(DruneTCLIServiceIf* in_cxn)
{
    if (in_cxn->IsOutOfStep())
    {
        GiveUpLocked(in_cxn);
        return;
    }
    if (in_cxn->IsLateReplyDue())
    {
        ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "Place",
                         "Keep an HS2 connection apart until its late reply has come.");
        m_awaitingHS2Cxns.push_back(in_cxn);
        return;
    }
    // With a limit of 2 and two connections idle, a third is closed, but the session's is kept and
    // makes three. A limit of 0 keeps the session's alone.
    if (m_idleHS2Cxns.size() < m_settings.m_maxNumIdleCxns || in_cxn == m_sessionOpeningCxn)
    {
        ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "Place", "Add HS2 connection back to pool.");
        m_idleHS2Cxns.push_back(in_cxn);
        return;
    }
    ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "Place", "Close HS2 connection.");
    DestroyHS2Cxn(in_cxn);
}

// A connection set aside here stays in m_hs2Cxns but in neither list, so it is not lent again and
// the destructor frees it.
void DruneHiveCxnPool::GiveUpLocked(DruneTCLIServiceIf* in_cxn)
{
    // Out of step, and perhaps facing a server that does not answer: its
    // close must not wait for its peer.
    ShortenWaits(*in_cxn);
    if (in_cxn == m_sessionOpeningCxn && IsSessionTiedToCxn())
    {
        // The server would close the session with it: it stays open, unused,
        // until the pool ends, and the session's calls go over others.
        m_log.LogWarning(DRUNE_LOG_NAMESPACE, CLASS_NAME, "GiveUp",
                         "A reply on the connection that opened the session broke off; the connection is kept open "
                         "for the session and serves no other call.");
        return;
    }
    ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GiveUp", "Give up an HS2 connection out of step.");
    DestroyHS2Cxn(in_cxn);
}

AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> DruneHiveCxnPool::WrapIdle(DruneTCLIServiceIf* in_cxn)
{
    // Whatever bound its last user set stays behind: it serves with the
    // settings' time-outs (within the bound of the call taking it, if any).
    if (nullptr != in_cxn->GetTSocketPtrRef())
    {
        DruneHiveCxnFactory::ApplySocketTimeout(*in_cxn->GetTSocketPtrRef(), m_settings);
    }
    return Wrap(in_cxn);
}

AutoPtr<DruneHiveCxnPool::HS1CxnWrapper> DruneHiveCxnPool::GetHS1Cxn()
{
    CriticalSectionLock lock(m_lock);
    if (!m_idleHS1Cxns.empty())
    {
        ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetHS1Cxn", "Get HS1 connection from pool.");
        ThriftHiveIf* cxn = m_idleHS1Cxns.back();
        m_idleHS1Cxns.pop_back();
        return Wrap(cxn);
    }
    ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "GetHS1Cxn", "Create HS1 connection.");
    return CreateHS1Cxn();
}

AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> DruneHiveCxnPool::CreateHS2Cxn(bool in_forceDiscovery)
{
    AutoPtr<DruneTCLIServiceIf> cxn(GetCxnFactory()->CreateHS2Cxn(in_forceDiscovery));
    if (m_settings.m_errorEmulationSettings.m_enableErrorEmulation)
    {
        // The emulation client takes the connection over; from now on it is
        // what the pool keeps and lends.
        DruneTCLIServiceIf* inner = cxn.Get();
        // The socket is reached through inner because Detach empties cxn, and the order in which
        // the arguments are evaluated is not fixed.
        cxn.Attach(new DruneTCLIServiceTestClient(cxn.Detach(), &m_log, m_settings.m_errorEmulationSettings,
                                                  inner->GetTSocketPtrRef()));
    }
    // Registered while cxn still owns it. RecordHost comes before Wrap, so that the wrapper gets
    // the host a discovery may just have chosen.
    m_hs2Cxns.insert(cxn.Get());
    RecordHost();
    return Wrap(cxn.Detach());
}

AutoPtr<DruneHiveCxnPool::HS1CxnWrapper> DruneHiveCxnPool::CreateHS1Cxn()
{
    AutoPtr<ThriftHiveIf> cxn(GetCxnFactory()->CreateHS1Cxn());
    m_hs1Cxns.insert(cxn.Get());
    RecordHost();
    return Wrap(cxn.Detach());
}

// Leaves the idle and awaiting lists alone: the caller removes the pointer first or clears the
// list after walking it. The session pointer is reset before the delete, or a later connection at
// the same address could pass for the session's.
void DruneHiveCxnPool::DestroyHS2Cxn(DruneTCLIServiceIf* in_cxn)
{
    m_hs2Cxns.erase(in_cxn);
    ForgetIfSessionCxn(in_cxn);
    delete in_cxn;
}

void DruneHiveCxnPool::DestroyHS1Cxn(ThriftHiveIf* in_cxn)
{
    m_hs1Cxns.erase(in_cxn);
    delete in_cxn;
}

// Makes a new connection even when others are idle. The old one is settled first, so it is already
// closed or placed if making the new one throws.
AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> DruneHiveCxnPool::Reconnect(AutoPtr<HS2CxnWrapper> in_old,
                                                                     bool in_forceDiscovery)
{
    CriticalSectionLock lock(m_lock);
    if (!in_old.IsNull() && nullptr != in_old->GetCxn())
    {
        DruneTCLIServiceIf* const old = in_old->Detach();
        // The session's connection is never closed while the session lives,
        // and one whose late reply is due may serve again.
        if (old->IsLateReplyDue() || (old == m_sessionOpeningCxn && IsSessionTiedToCxn()))
        {
            Place(old);
        }
        else
        {
            DestroyHS2Cxn(old);
        }
    }
    AutoPtr<HS2CxnWrapper> fresh = CreateHS2Cxn(in_forceDiscovery);
    // A connection that opens at its first call (HTTP) opens here: a
    // reconnect succeeds only when the server took the connection, and a
    // server that is gone fails it with the cause.
    fresh->GetCxn()->Open();
    return fresh;
}

// Bypasses Place, so neither a late reply nor being the session's connection keeps it open; in the
// latter case the session pointer is cleared as well.
void DruneHiveCxnPool::Discard(AutoPtr<HS2CxnWrapper> in_old)
{
    if (in_old.IsNull() || nullptr == in_old->GetCxn())
    {
        return;
    }
    CriticalSectionLock lock(m_lock);
    DruneTCLIServiceIf* const cxn = in_old->Detach();
    ShortenWaits(*cxn);
    DestroyHS2Cxn(cxn);
}

void DruneHiveCxnPool::GiveBack(AutoPtr<HS2CxnWrapper> in_old)
{
    if (!in_old.IsNull())
    {
        ReleaseBackendCxn(in_old->Detach());
    }
}

void DruneHiveCxnPool::ShortenWaits(DruneTCLIServiceIf& io_cxn)
{
    // Its close (a TLS shutdown waits for the peer's) must not wait a
    // socket time-out.
    if (nullptr != io_cxn.GetTSocketPtrRef())
    {
        // One millisecond and not 0, which Thrift takes as no time-out. The values stay on the
        // socket, so this is for connections that will serve no further call.
        io_cxn.GetTSocketPtrRef()->setRecvTimeout(1);
        io_cxn.GetTSocketPtrRef()->setSendTimeout(1);
    }
}

AutoPtr<DruneHiveCxnPool::HS1CxnWrapper> DruneHiveCxnPool::Reconnect(AutoPtr<HS1CxnWrapper> in_old)
{
    CriticalSectionLock lock(m_lock);
    if (!in_old.IsNull() && nullptr != in_old->GetCxn())
    {
        DestroyHS1Cxn(in_old->Detach());
    }
    return CreateHS1Cxn();
}

// Takes the lock itself; methods that already hold m_lock call Place directly.
void DruneHiveCxnPool::ReleaseBackendCxn(DruneTCLIServiceIf* in_cxn)
{
    if (nullptr == in_cxn)
    {
        return;
    }
    CriticalSectionLock lock(m_lock);
    Place(in_cxn);
}

void DruneHiveCxnPool::ReleaseBackendCxn(ThriftHiveIf* in_cxn)
{
    if (nullptr == in_cxn)
    {
        return;
    }
    CriticalSectionLock lock(m_lock);
    if (m_idleHS1Cxns.size() < m_settings.m_maxNumIdleCxns)
    {
        ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "ReleaseBackendCxn", "Add HS1 connection back to pool.");
        m_idleHS1Cxns.push_back(in_cxn);
        return;
    }
    ClientLog::Debug(m_log, DRUNE_LOG_NAMESPACE, CLASS_NAME, "ReleaseBackendCxn", "Close HS1 connection.");
    DestroyHS1Cxn(in_cxn);
}

// Lent connections are not touched. The lists can be walked while destroying because DestroyHS1Cxn
// and DestroyHS2Cxn change only the owning sets. An idle session connection is closed too.
void DruneHiveCxnPool::CloseIdleConnections()
{
    CriticalSectionLock lock(m_lock);
    for (ThriftHiveIf* cxn : m_idleHS1Cxns)
    {
        DestroyHS1Cxn(cxn);
    }
    m_idleHS1Cxns.clear();
    for (DruneTCLIServiceIf* cxn : m_idleHS2Cxns)
    {
        DestroyHS2Cxn(cxn);
    }
    m_idleHS2Cxns.clear();
    for (DruneTCLIServiceIf* cxn : m_awaitingHS2Cxns)
    {
        // Its late reply may never come: nothing waits for it.
        ShortenWaits(*cxn);
        DestroyHS2Cxn(cxn);
    }
    m_awaitingHS2Cxns.clear();
}

// Shortens the waits of the idle connections before closing them; CloseIdleConnections does so
// itself for the awaiting ones. The inner scope gives the lock up before that call takes it.
void DruneHiveCxnPool::DiscardIdleConnections()
{
    {
        CriticalSectionLock lock(m_lock);
        for (DruneTCLIServiceIf* cxn : m_idleHS2Cxns)
        {
            ShortenWaits(*cxn);
        }
    }
    CloseIdleConnections();
}

// Stores the address only; ownership stays with m_hs2Cxns. The connection is from now on lent
// first and exempt from the idle limit.
void DruneHiveCxnPool::SetSessionOpeningCxn(DruneTCLIServiceIf& in_cxn)
{
    CriticalSectionLock lock(m_lock);
    m_sessionOpeningCxn = &in_cxn;
}

void DruneHiveCxnPool::ForgetIfSessionCxn(DruneTCLIServiceIf* in_cxn)
{
    if (in_cxn == m_sessionOpeningCxn)
    {
        m_sessionOpeningCxn = nullptr;
    }
}

bool DruneHiveCxnPool::IsSessionTiedToCxn() const
{
    return ThriftExtension::TE_TRANSPORT_HTTP != m_settings.m_transportMode;
}

// The result is also empty when the session's connection is lent out or set aside by GiveUpLocked.
// in_bound is handed to the drain, so it matters only for a connection whose late reply is due.
AutoPtr<DruneHiveCxnPool::HS2CxnWrapper> DruneHiveCxnPool::GetIdleSessionCxn(std::chrono::milliseconds in_bound)
{
    CriticalSectionLock lock(m_lock);
    DruneTCLIServiceIf* const cxn = m_sessionOpeningCxn;
    if (nullptr == cxn)
    {
        return AutoPtr<HS2CxnWrapper>();
    }
    const auto awaiting = std::find(m_awaitingHS2Cxns.begin(), m_awaitingHS2Cxns.end(), cxn);
    if (m_awaitingHS2Cxns.end() != awaiting)
    {
        m_awaitingHS2Cxns.erase(awaiting);
        cxn->DrainLateReply(in_bound);
        Place(cxn);
    }
    // Place may have deleted the connection, so cxn is only compared here and is used again once
    // it is found in the idle list.
    const auto idle = std::find(m_idleHS2Cxns.begin(), m_idleHS2Cxns.end(), cxn);
    if (m_idleHS2Cxns.end() == idle)
    {
        return AutoPtr<HS2CxnWrapper>();
    }
    m_idleHS2Cxns.erase(idle);
    if (IsEndedWhileIdle(*cxn))
    {
        ShortenWaits(*cxn);
        DestroyHS2Cxn(cxn);
        return AutoPtr<HS2CxnWrapper>();
    }
    return WrapIdle(cxn);
}

DruneTCLIServiceIf* DruneHiveCxnPool::GetCurrentSessionCxn()
{
    CriticalSectionLock lock(m_lock);
    return m_sessionOpeningCxn;
}

// The connection itself stays in the pool but becomes an ordinary one, under the idle limit and no
// longer preferred.
void DruneHiveCxnPool::ClearCurrentSessionCxn()
{
    CriticalSectionLock lock(m_lock);
    m_sessionOpeningCxn = nullptr;
}

// Walks the owning set, so lent connections are covered too. An HTTP connection not yet opened has
// no socket and is skipped; CreateTSocket applies the time-outs when it gets one.
void DruneHiveCxnPool::UpdateHS2BackendCxnsSocketTimeout()
{
    CriticalSectionLock lock(m_lock);
    for (DruneTCLIServiceIf* cxn : m_hs2Cxns)
    {
        if (nullptr != cxn->GetTSocketPtrRef())
        {
            DruneHiveCxnFactory::ApplySocketTimeout(*cxn->GetTSocketPtrRef(), m_settings);
        }
    }
}

// The container comes by reference so that its size is read under the lock.
template <typename Container>
size_t DruneHiveCxnPool::LockedSize(const Container& in_container)
{
    CriticalSectionLock lock(m_lock);
    return in_container.size();
}

size_t DruneHiveCxnPool::GetIdleHS2CxnCount()
{
    return LockedSize(m_idleHS2Cxns);
}

size_t DruneHiveCxnPool::GetIdleHS1CxnCount()
{
    return LockedSize(m_idleHS1Cxns);
}

// Lent connections count too: 5 here with 2 idle and 1 awaiting leaves 2 that are lent or set
// aside for the session.
size_t DruneHiveCxnPool::GetHS2CxnCount()
{
    return LockedSize(m_hs2Cxns);
}

size_t DruneHiveCxnPool::GetHS1CxnCount()
{
    return LockedSize(m_hs1Cxns);
}

size_t DruneHiveCxnPool::GetAwaitingHS2CxnCount()
{
    return LockedSize(m_awaitingHS2Cxns);
}

} // namespace Drune
} // namespace Tavro
