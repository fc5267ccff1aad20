/*
 * Tracks one connection's manual-commit transaction and keeps the data store, the environment and
 * the statements in step with it. A transaction passes through three stages: begun, ended but not
 * yet reported to the statements, and fully completed. Beginning registers with the environment
 * before the data store is asked; ending goes to the data store first, then to the environment,
 * and last to the statements. A new transaction cannot begin while a report to the statements is
 * pending. One critical section guards all the flags and is entered again by nested calls, so it
 * has to be reentrant.
 */
#include "ODBC/ConnectionTransactionManager.h"

#include "DSI/IConnection.h"
#include "ODBC/Connection.h"
#include "ODBC/Environment.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Tools/trace.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::CriticalSectionLock;
using Support::ErrorException;
using Support::tavro_wstring;

namespace {

// Built here but not thrown: BeginTransaction posts it and returns false, EndAllTransactions
// throws it.
ErrorException TransactionsNotSupported()
{
    return ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::ODBC_ERROR, tavro_wstring(L"TransNotSupported"));
}

} // namespace

// Starts in auto-commit, the ODBC default, with no transaction open. The completion type and flag
// have no meaning until NotifyEnd sets them along with the pending mark.
ConnectionTransactionManager::ConnectionTransactionManager(Connection& in_connection)
    : m_connection(in_connection),
      m_completionType(SQL_ROLLBACK),
      m_autoCommitEnabled(true),
      m_transactionInProgress(false),
      m_pendingStatementCompletion(false),
      m_completionFlag(false),
      m_endTranFailed(false)
{
}

ConnectionTransactionManager::~ConnectionTransactionManager() = default;

// Returns true when there is nothing to do as well: under auto-commit, or when a transaction is
// already open. True therefore does not prove that a transaction is in progress. ErrorExceptions
// are reported and turned into false.
bool ConnectionTransactionManager::BeginTransaction(Statement* in_statement)
{
    CriticalSectionLock lock(m_criticalSection);
    if (m_transactionInProgress || m_autoCommitEnabled)
    {
        return true;
    }
    m_endTranFailed = false;

    if (!m_connection.IsTransactionsSupported())
    {
        ErrorException error = TransactionsNotSupported();
        // The error goes where the application will look for it: to the statement that needed the
        // transaction, or to the connection if there was none.
        DiagManager& diagnostics =
            (nullptr != in_statement) ? in_statement->GetDiagManager() : m_connection.GetDiagManager();
        diagnostics.PostError(error);
        return false;
    }

    bool hasBegun = false;
    try
    {
        NotifyBegin();
        // Set only once NotifyBegin has returned. If that call itself fails, no transaction is
        // marked as open, and NotifyRollback would throw for lack of one.
        hasBegun = true;
        m_connection.GetDSIConnection()->BeginTransaction();
        return true;
    }
    catch (ErrorException& error)
    {
        ReportBeginFailure(in_statement, error);
        if (hasBegun)
        {
            // The data store refused after the environment counted the
            // transaction: undo the count and the flags.
            NotifyRollback(false);
        }
        return false;
    }
}

// Clears the statement's earlier diagnostics before posting, but adds to those of the connection
// without clearing them.
void ConnectionTransactionManager::ReportBeginFailure(Statement* in_statement, ErrorException& in_exception)
{
    if (nullptr != in_statement)
    {
        in_statement->GetDiagManager().Clear();
        in_statement->GetDiagManager().PostError(in_exception);
    }
    else
    {
        m_connection.GetDiagManager().PostError(in_exception);
    }
    if (tavro_trace_on())
    {
        Support::Impl::TraceError(__func__, __FILE__, __LINE__, in_exception);
    }
    Support::ILogger* log = m_connection.GetLog();
    // A failure while logging is swallowed, so it cannot stop BeginTransaction from undoing its
    // count and returning false.
    try
    {
        if ((nullptr != log) && (log->GetLogLevel() >= Support::LOG_ERROR))
        {
            log->LogError("Tavro::ODBC", "Connection", "BeginTransaction", in_exception);
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(nullptr, "Tavro::ODBC", "Connection", "BeginTransaction")
}

void ConnectionTransactionManager::CommitAllTransactions(bool in_flag)
{
    EndAllTransactions(true, in_flag);
}

void ConnectionTransactionManager::RollbackAllTransactions(bool in_flag)
{
    EndAllTransactions(false, in_flag);
}

// With no transaction open this does nothing and is no error. Otherwise the data store goes first:
// if its commit or rollback throws, the flags still show an open transaction, which can be ended
// by a later call.
void ConnectionTransactionManager::EndAllTransactions(bool in_isCommit, bool in_flag)
{
    CriticalSectionLock lock(m_criticalSection);
    if (!m_transactionInProgress)
    {
        return;
    }
    if (!m_connection.IsTransactionsSupported())
    {
        TAVROTHROW(TransactionsNotSupported());
    }
    if (in_isCommit)
    {
        m_connection.GetDSIConnection()->Commit();
        NotifyCommit(in_flag);
    }
    else
    {
        m_connection.GetDSIConnection()->Rollback();
        NotifyRollback(in_flag);
    }
    CompleteStatementTransactions();
}

void ConnectionTransactionManager::CompleteStatementTransactions()
{
    CriticalSectionLock lock(m_criticalSection);
    if (!m_pendingStatementCompletion)
    {
        return;
    }
    m_connection.EndStatementTransactions(m_completionType, m_completionFlag);
    // Cleared only after the statements have been told; if that throws, the completion stays
    // pending.
    m_pendingStatementCompletion = false;
}

// Does the same as CompleteStatementTransactions, but also holds back while a transaction is in
// progress.
void ConnectionTransactionManager::CompleteStatementTransactionsOutsideTransaction()
{
    CriticalSectionLock lock(m_criticalSection);
    if (m_transactionInProgress || !m_pendingStatementCompletion)
    {
        return;
    }
    m_connection.EndStatementTransactions(m_completionType, m_completionFlag);
    m_pendingStatementCompletion = false;
}

bool ConnectionTransactionManager::GetAutoCommitEnabled()
{
    CriticalSectionLock lock(m_criticalSection);
    return m_autoCommitEnabled;
}

void ConnectionTransactionManager::SetAutoCommitEnabled(bool in_isEnabled)
{
    CriticalSectionLock lock(m_criticalSection);
    m_autoCommitEnabled = in_isEnabled;
}

bool ConnectionTransactionManager::GetTransactionInProgress()
{
    CriticalSectionLock lock(m_criticalSection);
    return m_transactionInProgress;
}

void ConnectionTransactionManager::SetTransactionInProgress(bool in_inProgress)
{
    CriticalSectionLock lock(m_criticalSection);
    m_transactionInProgress = in_inProgress;
}

// Reads both flags under one lock, so the pair belongs together; two separate getters could
// straddle a change made by another thread.
void ConnectionTransactionManager::GetTransactionAndAutoCommitStatus(bool& out_inProgress, bool& out_autoCommit)
{
    CriticalSectionLock lock(m_criticalSection);
    out_inProgress = m_transactionInProgress;
    out_autoCommit = m_autoCommitEnabled;
}

void ConnectionTransactionManager::OnSQLEndTranError()
{
    CriticalSectionLock lock(m_criticalSection);
    m_endTranFailed = true;
}

void ConnectionTransactionManager::OnSQLEndTranSuccess()
{
    CriticalSectionLock lock(m_criticalSection);
    m_endTranFailed = false;
}

// A failed end counts only while the transaction is still open. After OnSQLEndTranError with a
// transaction in progress this is true; OnSQLEndTranSuccess or the end of the transaction makes it
// false again.
bool ConnectionTransactionManager::IsInSuspendedState()
{
    CriticalSectionLock lock(m_criticalSection);
    return m_transactionInProgress && m_endTranFailed;
}

void ConnectionTransactionManager::NotifyBegin()
{
    CriticalSectionLock lock(m_criticalSection);
    // A pending completion also blocks the start, as the end of the new transaction would
    // overwrite the type and flag that the statements have yet to receive.
    if (m_transactionInProgress || m_pendingStatementCompletion)
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidTransState")));
    }
    m_connection.GetParentEnvironment()->BeginTransaction(&m_connection);
    m_transactionInProgress = true;
}

void ConnectionTransactionManager::NotifyCommit(bool in_flag)
{
    NotifyEnd(SQL_COMMIT, in_flag);
}

void ConnectionTransactionManager::NotifyRollback(bool in_flag)
{
    NotifyEnd(SQL_ROLLBACK, in_flag);
}

// Moves the transaction from open to pending and keeps its type and flag for
// EndStatementTransactions. FinishTransaction balances the environment's BeginTransaction, so
// ending without an open transaction is refused before it can upset that count.
void ConnectionTransactionManager::NotifyEnd(int16_t in_completionType, bool in_flag)
{
    CriticalSectionLock lock(m_criticalSection);
    if (!m_transactionInProgress)
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidTransState")));
    }
    m_connection.GetParentEnvironment()->FinishTransaction();
    m_transactionInProgress = false;
    m_pendingStatementCompletion = true;
    m_completionType = in_completionType;
    m_completionFlag = in_flag;
}

} // namespace ODBC
} // namespace Tavro
