/*
 * Holds one diagnostic with its position, state, native code and message, and ranks it by
 * SQLSTATE. InitializeRecord fills the record, and GetSqlStateRank works from the diagnostic state
 * and the SQLSTATE text stored there. The message is reached through m_message, which points
 * either to the record's own string or to one the caller keeps.
 */
#include "ODBC/DiagRecord.h"

#include "ODBC/StateUtilities.h"

namespace Tavro {
namespace ODBC {

using Support::DiagState;

namespace {

constexpr int32_t RANK_ISO_WARNING = 1;
constexpr int32_t RANK_NO_DATA = 100;
constexpr int32_t RANK_BASE = 200;
constexpr int32_t RANK_BASE_TRANSACTION = 250;

// Failures that leave a transaction's outcome in question, shown first.
bool IsTransactionFailure(DiagState in_state)
{
    switch (in_state)
    {
    case Support::DIAG_CONN_FAILURE_IN_TRANSACTION:
    case Support::DIAG_INVALID_TRANSACTION_STATE:
    case Support::DIAG_TRANSACTION_STATE_UNKNOWN:
    case Support::DIAG_TRANSACTION_STILL_ACTIVE:
    case Support::DIAG_TRANSACTION_ROLLED_BACK:
    case Support::DIAG_SERIALIZATION_FAILURE:
    case Support::DIAG_COMMIT_CONSTRAINT_VIOLATION:
    case Support::DIAG_STMT_COMPLETION_UNKNOWN:
    case Support::DIAG_INVALID_TRANSACTION_OPCODE:
        return true;
    default:
        return false;
    }
}

} // namespace

DiagRecord::DiagRecord()
    : m_message(&m_ownedMessage),
      m_rowNumber(-1),
      m_columnNumber(-1),
      m_diagState(Support::DIAG_GENERAL_WARNING),
      m_rank(0),
      m_nativeErrorCode(0)
{
}

void DiagRecord::InitializeRecord(int64_t in_rowNumber,
                                  int32_t in_columnNumber,
                                  DiagState in_diagState,
                                  const Support::SQLState& in_sqlState,
                                  int32_t in_nativeErrorCode,
                                  const Support::tavro_wstring* in_message,
                                  bool in_copyMessage)
{
    // A copied message needs a non-null in_message. Without the copy only the pointer is kept, so
    // the caller's string must outlive its use through this record.
    if (in_copyMessage)
    {
        m_ownedMessage = *in_message;
        m_message = &m_ownedMessage;
    }
    else
    {
        m_message = in_message;
    }
    m_rowNumber = in_rowNumber;
    m_columnNumber = in_columnNumber;
    m_diagState = in_diagState;
    m_sqlState = in_sqlState;
    m_nativeErrorCode = in_nativeErrorCode;
}

int32_t DiagRecord::GetSqlStateRank() const
{
    const bool isODBCSpecific = StateUtilities::IsStateODBCSpecific(m_diagState);
    // 01004 gives 1, but an ODBC-specific state such as 01S02 skips this return and goes on to the
    // base ranks.
    if (('0' == m_sqlState[0]) && ('1' == m_sqlState[1]) && !isODBCSpecific)
    {
        return RANK_ISO_WARNING;
    }
    if (('0' == m_sqlState[0]) && ('2' == m_sqlState[1]))
    {
        return RANK_NO_DATA;
    }
    const int32_t base = IsTransactionFailure(m_diagState) ? RANK_BASE_TRANSACTION : RANK_BASE;
    // ISO states rank one above ODBC-specific ones within a group: 201 over 200, or 251 over 250
    // for transaction failures.
    return isODBCSpecific ? base : (base + 1);
}

} // namespace ODBC
} // namespace Tavro
