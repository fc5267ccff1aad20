// Derives a connection's current state on every call from what the entry
// methods and statements report (statements allocated, cursors open,
// connected, a browse connect waiting for data) and from the transaction
// manager's auto-commit and transaction flags. The state is never stored.
#pragma once

#include "Support/CriticalSection.h"

#include <cstdint>

namespace Tavro {
namespace ODBC {

class ConnectionState;
class ConnectionTransactionManager;

class ConnectionStateManager
{
public:
    explicit ConnectionStateManager(ConnectionTransactionManager& in_transactionManager);

    ConnectionStateManager(const ConnectionStateManager&) = delete;
    ConnectionStateManager& operator=(const ConnectionStateManager&) = delete;

    /// C2 to C6, one shared object each.
    ConnectionState* GetCurrentState();

    void NotifyStatementAllocated();
    void NotifyStatementFreed(uint64_t in_numFreed);
    void NotifyCursorOpened();
    void NotifyCursorClosed(uint64_t in_numClosed);
    bool HasOpenCursors();
    void NotifyConnected();
    void NotifyDisconnected();
    bool GetIsConnected();
    void NotifyNeedData();
    bool GetNeedsData();

private:
    Support::CriticalSection m_criticalSection;
    ConnectionTransactionManager& m_transactionManager;
    uint64_t m_numChildStatements;
    uint64_t m_numOpenedCursors;
    bool m_isConnected;
    bool m_needsData;
};

} // namespace ODBC
} // namespace Tavro
