#include "ODBC/EnvironmentState.h"

#include "DSI/DSIExceptionUtilities.h"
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

namespace {

// Allocating, releasing and committing connections come with the connection
// objects; until then an environment answers them as an optional feature it
// lacks.
[[noreturn]] void RaiseConnectionWorkUnavailable()
{
    DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
}

} // namespace

void EnvironmentState::SQLGetEnvAttr(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                                     int32_t* out_stringLength)
{
    ODBC_FUNCTION_ENTRANCE(m_environment.GetLog(), "EnvironmentState", "SQLGetEnvAttr");
    m_environment.GetAttributes()->GetAttribute(in_attribute, out_value, in_bufferLength, out_stringLength);
}

void EnvironmentState::CheckConnectionHandleType(int16_t in_handleType)
{
    if (SQL_HANDLE_DBC != in_handleType)
    {
        TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"AllocNonConnInEnv")));
    }
}

AutoPtr<EnvironmentState> EnvironmentState1Allocated::SQLAllocHandle(int16_t in_handleType, void*, void**,
                                                                     int16_t&)
{
    ODBC_FUNCTION_ENTRANCE(m_environment.GetLog(), "EnvironmentState1Allocated", "SQLAllocHandle");
    CheckConnectionHandleType(in_handleType);
    RaiseConnectionWorkUnavailable();
}

AutoPtr<EnvironmentState> EnvironmentState1Allocated::SQLEndTran(int16_t, int16_t& out_returnCode)
{
    out_returnCode = SQL_ERROR;
    return AutoPtr<EnvironmentState>();
}

AutoPtr<EnvironmentState> EnvironmentState1Allocated::SQLFreeHandle(int16_t, void*)
{
    TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"InvalidFreeHandleOperationInEnvAllocState")));
}

void EnvironmentState1Allocated::SQLSetEnvAttr(int32_t in_attribute, void* in_value, int32_t in_length)
{
    ODBC_FUNCTION_ENTRANCE(m_environment.GetLog(), "EnvironmentState1Allocated", "SQLSetEnvAttr");
    m_environment.GetAttributes()->SetAttribute(in_attribute, in_value, in_length);
}

AutoPtr<EnvironmentState> EnvironmentState2Connection::SQLAllocHandle(int16_t in_handleType, void*, void**,
                                                                      int16_t&)
{
    ODBC_FUNCTION_ENTRANCE(m_environment.GetLog(), "EnvironmentState2Connection", "SQLAllocHandle");
    CheckConnectionHandleType(in_handleType);
    RaiseConnectionWorkUnavailable();
}

AutoPtr<EnvironmentState> EnvironmentState2Connection::SQLEndTran(int16_t in_completionType, int16_t&)
{
    ODBC_FUNCTION_ENTRANCE(m_environment.GetLog(), "EnvironmentState2Connection", "SQLEndTran");
    if ((SQL_COMMIT != in_completionType) && (SQL_ROLLBACK != in_completionType))
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_TRANSACTION_OPCODE, Support::ODBC_ERROR,
                                           Support::tavro_wstring(L"InvalidTransType")));
    }
    RaiseConnectionWorkUnavailable();
}

AutoPtr<EnvironmentState> EnvironmentState2Connection::SQLFreeHandle(int16_t, void*)
{
    RaiseConnectionWorkUnavailable();
}

void EnvironmentState2Connection::SQLSetEnvAttr(int32_t, void*, int32_t)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR,
                                       Support::tavro_wstring(L"FuncSeqErr")));
}

} // namespace ODBC
} // namespace Tavro
