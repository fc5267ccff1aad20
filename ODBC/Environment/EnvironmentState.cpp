/*
 * Answers the ODBC calls made on an environment handle through state objects: the current state
 * does the work, or throws when the call is out of sequence. Allocating the first connection leads
 * from the allocated state to the connection state, and freeing the last one leads back. A method
 * hands back the state to move to, or an empty AutoPtr when the state stays as it is. The states
 * hold no data of their own here: attributes and connections are reached through the shared
 * m_environment.
 */
#include "ODBC/EnvironmentState.h"

#include "DSI/DSIExceptionUtilities.h"
#include "ODBC/Connection.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/EnvironmentAttributes.h"
#include "ODBC/FunctionEntrance.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <sql.h>

namespace Tavro {
namespace ODBC {

using Support::AutoPtr;

// Defined on the base class because reading an attribute does not depend on the state, whereas
// each state has its own SQLSetEnvAttr.
void EnvironmentState::SQLGetEnvAttr(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                                     int32_t* out_stringLength)
{
    ODBC_FUNCTION_ENTRANCE(m_environment.GetLog(), "EnvironmentState", "SQLGetEnvAttr");
    m_environment.GetAttributes()->GetAttribute(in_attribute, out_value, in_bufferLength, out_stringLength);
}

// Both states call this before they create anything, so a refused handle type leaves no connection
// behind.
void EnvironmentState::CheckConnectionHandleType(int16_t in_handleType)
{
    if (SQL_HANDLE_DBC != in_handleType)
    {
        TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"AllocNonConnInEnv")));
    }
}

AutoPtr<EnvironmentState> EnvironmentState1Allocated::SQLAllocHandle(int16_t in_handleType, void*,
                                                                     void** out_outputHandle, int16_t& out_returnCode)
{
    ODBC_FUNCTION_ENTRANCE(m_environment.GetLog(), "EnvironmentState1Allocated", "SQLAllocHandle");
    CheckConnectionHandleType(in_handleType);
    // The AutoPtr keeps the connection until the next state exists. If that second allocation
    // throws, the connection is deleted instead of leaked; Detach then hands it to the
    // environment.
    AutoPtr<Connection> connection(m_environment.CreateConnection(out_outputHandle));
    AutoPtr<EnvironmentState> next(new EnvironmentState2Connection(m_environment));
    m_environment.AddConnection(connection.Detach());
    out_returnCode = SQL_SUCCESS;
    return next;
}

AutoPtr<EnvironmentState> EnvironmentState1Allocated::SQLEndTran(int16_t, int16_t& out_returnCode)
{
    // With no connection there is no transaction to end. The call fails by its return code alone,
    // and the completion type is not looked at.
    out_returnCode = SQL_ERROR;
    return AutoPtr<EnvironmentState>();
}

AutoPtr<EnvironmentState> EnvironmentState1Allocated::SQLFreeHandle(int16_t, void*)
{
    TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"InvalidFreeHandleOperationInEnvAllocState")));
}

// Attributes can be changed only in this state, before a connection exists;
// EnvironmentState2Connection refuses the same call.
void EnvironmentState1Allocated::SQLSetEnvAttr(int32_t in_attribute, void* in_value, int32_t in_length)
{
    ODBC_FUNCTION_ENTRANCE(m_environment.GetLog(), "EnvironmentState1Allocated", "SQLSetEnvAttr");
    m_environment.GetAttributes()->SetAttribute(in_attribute, in_value, in_length);
}

AutoPtr<EnvironmentState> EnvironmentState2Connection::SQLAllocHandle(int16_t in_handleType, void*,
                                                                      void** out_outputHandle,
                                                                      int16_t& out_returnCode)
{
    ODBC_FUNCTION_ENTRANCE(m_environment.GetLog(), "EnvironmentState2Connection", "SQLAllocHandle");
    CheckConnectionHandleType(in_handleType);
    m_environment.AddConnection(m_environment.CreateConnection(out_outputHandle));
    out_returnCode = SQL_SUCCESS;
    return AutoPtr<EnvironmentState>();
}

AutoPtr<EnvironmentState> EnvironmentState2Connection::SQLEndTran(int16_t in_completionType,
                                                                  int16_t& out_returnCode)
{
    ODBC_FUNCTION_ENTRANCE(m_environment.GetLog(), "EnvironmentState2Connection", "SQLEndTran");
    // Checked outside the try block, so that a bad completion type reaches the caller as an
    // exception instead of being swallowed into a plain SQL_ERROR.
    if ((SQL_COMMIT != in_completionType) && (SQL_ROLLBACK != in_completionType))
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_TRANSACTION_OPCODE, Support::ODBC_ERROR,
                                           Support::tavro_wstring(L"InvalidTransType")));
    }
    try
    {
        out_returnCode = (SQL_COMMIT == in_completionType) ? m_environment.CommitAllTransactions()
                                                           : m_environment.RollbackAllTransactions();
    }
    catch (...)
    {
        // The connections have posted their own records.
        Support::Impl::LogAndSwallowCurrentException(m_environment.GetLog(), "Tavro::ODBC",
                                                      "EnvironmentState2Connection", "SQLEndTran", __FILE__, __LINE__);
        out_returnCode = SQL_ERROR;
    }
    return AutoPtr<EnvironmentState>();
}

AutoPtr<EnvironmentState> EnvironmentState2Connection::SQLFreeHandle(int16_t, void* in_handle)
{
    // The handle is looked up, not cast, so a value the map does not know ends in the exception
    // below instead of a bad pointer.
    Connection* connection = Driver::GetDriver()->GetConnectionHandleMap().MapConnectionHandle(in_handle);
    if (nullptr == connection)
    {
        TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"InvalidConn")));
    }
    // A statement task still running on the pool would outlive its
    // connection: refused, nothing freed.
    if (connection->HasStatementWithTask())
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR,
                                           Support::tavro_wstring(L"FuncSeqErr")));
    }
    // Deleting the connection gives its handle back.
    m_environment.DeleteConnection(connection);
    // Counted after the deletion: with two connections, freeing one leaves 1 and the state stays,
    // and freeing the other leaves 0 and returns to the allocated state, where attributes can be
    // set again.
    if (0 == m_environment.NumAssociatedConnections())
    {
        return AutoPtr<EnvironmentState>(new EnvironmentState1Allocated(m_environment));
    }
    return AutoPtr<EnvironmentState>();
}

void EnvironmentState2Connection::SQLSetEnvAttr(int32_t, void*, int32_t)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR,
                                       Support::tavro_wstring(L"FuncSeqErr")));
}

} // namespace ODBC
} // namespace Tavro
