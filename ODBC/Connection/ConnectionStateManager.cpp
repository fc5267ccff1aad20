/*
 * Tracks what has happened to a connection and picks the state object that handles its next call.
 * Notifications keep two flags and two counts up to date, and GetCurrentState works out the state
 * afresh from them and from the transaction manager, so no current state is stored. The manager's
 * own lock guards the flags and counts.
 */
#include "ODBC/ConnectionStateManager.h"

#include "ODBC/ConnectionState.h"
#include "ODBC/ConnectionTransactionManager.h"
#include "Support/CriticalSectionLock.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace ODBC {

using Support::CriticalSectionLock;
using Support::SingletonWrapperT;

// A new connection is neither connected nor waiting for data, so it starts in ConnectionState2.
// The transaction manager is held by reference and must outlive this object.
ConnectionStateManager::ConnectionStateManager(ConnectionTransactionManager& in_transactionManager)
    : m_transactionManager(in_transactionManager),
      m_numChildStatements(0),
      m_numOpenedCursors(0),
      m_isConnected(false),
      m_needsData(false)
{
}

ConnectionState* ConnectionStateManager::GetCurrentState()
{
    // The transaction manager's lock is taken outside this manager's: it is
    // held while statements learn that a transaction ended, and they report
    // cursor changes here at that time.
    bool inTransaction = false;
    bool autoCommit = true;
    m_transactionManager.GetTransactionAndAutoCommitStatus(inTransaction, autoCommit);

    CriticalSectionLock lock(m_criticalSection);
    if (!m_isConnected)
    {
        if (m_needsData)
        {
            return SingletonWrapperT<ConnectionState3>::GetInstance();
        }
        return SingletonWrapperT<ConnectionState2>::GetInstance();
    }
    // This test comes before the statement count because it takes precedence. With auto-commit on,
    // two statements and one open cursor give ConnectionState6; with auto-commit off and no
    // transaction, the same counts give ConnectionState5.
    if (inTransaction || (autoCommit && (0 < m_numOpenedCursors)))
    {
        return SingletonWrapperT<ConnectionState6>::GetInstance();
    }
    if (0 < m_numChildStatements)
    {
        return SingletonWrapperT<ConnectionState5>::GetInstance();
    }
    return SingletonWrapperT<ConnectionState4>::GetInstance();
}

void ConnectionStateManager::NotifyStatementAllocated()
{
    CriticalSectionLock lock(m_criticalSection);
    ++m_numChildStatements;
}

void ConnectionStateManager::NotifyStatementFreed(uint64_t in_numFreed)
{
    CriticalSectionLock lock(m_criticalSection);
    // Freeing more statements than were counted would take the count below zero.
    TAVRO_ASSERT(in_numFreed <= m_numChildStatements);
    m_numChildStatements -= in_numFreed;
}

void ConnectionStateManager::NotifyCursorOpened()
{
    CriticalSectionLock lock(m_criticalSection);
    // A statement has at most one open cursor: with two statements, a third cursor breaks the
    // rule.
    TAVRO_ASSERT(m_numOpenedCursors < m_numChildStatements);
    ++m_numOpenedCursors;
}

void ConnectionStateManager::NotifyCursorClosed(uint64_t in_numClosed)
{
    CriticalSectionLock lock(m_criticalSection);
    TAVRO_ASSERT(in_numClosed <= m_numOpenedCursors);
    m_numOpenedCursors -= in_numClosed;
}

bool ConnectionStateManager::HasOpenCursors()
{
    CriticalSectionLock lock(m_criticalSection);
    return 0 != m_numOpenedCursors;
}

// m_needsData may still be set here; GetCurrentState does not look at it while connected, and
// NotifyDisconnected clears it.
void ConnectionStateManager::NotifyConnected()
{
    CriticalSectionLock lock(m_criticalSection);
    m_isConnected = true;
}

void ConnectionStateManager::NotifyDisconnected()
{
    CriticalSectionLock lock(m_criticalSection);
    m_isConnected = false;
    m_needsData = false;
}

bool ConnectionStateManager::GetIsConnected()
{
    CriticalSectionLock lock(m_criticalSection);
    return m_isConnected;
}

void ConnectionStateManager::NotifyNeedData()
{
    CriticalSectionLock lock(m_criticalSection);
    m_needsData = true;
}

bool ConnectionStateManager::GetNeedsData()
{
    CriticalSectionLock lock(m_criticalSection);
    return m_needsData;
}

} // namespace ODBC
} // namespace Tavro
