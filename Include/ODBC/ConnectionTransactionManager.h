// The transaction bookkeeping of one connection: auto-commit, the
// transaction in progress, whether the statements still have to learn how
// the last one ended, and whether the last SQLEndTran failed (the suspended
// state, in which a disconnect is allowed). It begins transactions on the
// data store when a statement needs one in manual-commit mode, commits or
// rolls back all work of the connection, and counts the transaction in the
// parent environment.
#pragma once

#include "DSI/ITransactionStateListener.h"
#include "Support/CriticalSection.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class ErrorException;
} // namespace Support

namespace ODBC {

class Connection;
class Statement;

class ConnectionTransactionManager : public DSI::ITransactionStateListener
{
public:
    explicit ConnectionTransactionManager(Connection& in_connection);
    ~ConnectionTransactionManager() override;

    ConnectionTransactionManager(const ConnectionTransactionManager&) = delete;
    ConnectionTransactionManager& operator=(const ConnectionTransactionManager&) = delete;

    /// Begins a transaction when manual commit needs one. False after posting
    /// the failure to the statement (or, without one, to the connection).
    bool BeginTransaction(Statement* in_statement);

    /// Commit or roll back the transaction in progress, if any, then tell the
    /// statements. The data store's errors pass on and change nothing.
    void CommitAllTransactions(bool in_flag);
    void RollbackAllTransactions(bool in_flag);

    /// Tells every statement how the last transaction ended, once.
    void CompleteStatementTransactions();
    /// The same, unless a transaction is in progress, under one lock.
    void CompleteStatementTransactionsOutsideTransaction();

    bool GetAutoCommitEnabled();
    void SetAutoCommitEnabled(bool in_isEnabled);
    bool GetTransactionInProgress();
    void SetTransactionInProgress(bool in_inProgress);
    void GetTransactionAndAutoCommitStatus(bool& out_inProgress, bool& out_autoCommit);

    void OnSQLEndTranError();
    void OnSQLEndTranSuccess();

    /// A transaction is in progress and the last SQLEndTran failed.
    bool IsInSuspendedState();

    // ITransactionStateListener
    void NotifyBegin() override;
    void NotifyCommit(bool in_flag) override;
    void NotifyRollback(bool in_flag) override;

private:
    void EndAllTransactions(bool in_isCommit, bool in_flag);
    void NotifyEnd(int16_t in_completionType, bool in_flag);
    void ReportBeginFailure(Statement* in_statement, Support::ErrorException& in_exception);

    Support::CriticalSection m_criticalSection;
    Connection& m_connection;
    int16_t m_completionType;
    bool m_autoCommitEnabled;
    bool m_transactionInProgress;
    bool m_pendingStatementCompletion;
    bool m_completionFlag;
    bool m_endTranFailed;
};

} // namespace ODBC
} // namespace Tavro
