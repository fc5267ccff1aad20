// Told by whoever begins and ends a connection's transactions, so that the
// ODBC layer's bookkeeping (auto-commit, the transaction in progress, the
// environment's count) follows the data store's. A DSI connection keeps one
// registered listener and does not own it.
#pragma once

namespace Tavro {
namespace DSI {

class ITransactionStateListener
{
public:
    virtual ~ITransactionStateListener() = default;

    /// A transaction began.
    virtual void NotifyBegin() = 0;

    /// The transaction ended by commit; the flag is passed on to the
    /// statements as they learn of the end.
    virtual void NotifyCommit(bool in_flag) = 0;

    /// The transaction ended by rollback.
    virtual void NotifyRollback(bool in_flag) = 0;
};

} // namespace DSI
} // namespace Tavro
