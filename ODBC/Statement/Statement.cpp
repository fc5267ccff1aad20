#include "ODBC/Statement.h"

#include "DSI/DSIExceptionUtilities.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/Connection.h"
#include "ODBC/Descriptor.h"
#include "ODBC/Driver.h"
#include "ODBC/FunctionEntrance.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/StatementAttributes.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <new>

namespace Tavro {
namespace ODBC {

using Support::AttributeData;
using Support::AutoPtr;
using Support::ErrorException;
using Support::tavro_wstring;

namespace {

const char* const LOG_NAMESPACE = "Tavro::ODBC";
const char* const LOG_CLASS = "Statement";

} // namespace

Statement::Statement(void* in_handle, Connection* in_connection)
    : m_handle(in_handle),
      m_connection(in_connection),
      m_dsiStatement(in_connection->GetDSIConnection()->CreateStatement()),
      m_messageSource(m_dsiStatement->GetMessageSource()),
      m_diagManager(*m_messageSource, tavro_wstring(), tavro_wstring()),
      m_log(m_dsiStatement->GetLog()),
      m_currentARD(nullptr),
      m_currentAPD(nullptr),
      m_hasCursor(false)
{
    m_diagManager.SetODBCVersion(in_connection->GetDiagManager().GetODBCVersion());
    m_dsiStatement->RegisterWarningListener(&m_diagManager);

    Driver* driver = Driver::GetDriver();
    Support::ILogger* log = in_connection->GetLog();
    m_implicitARD.Attach(new AppDescriptor(driver->GenerateDescriptorHandle(), m_messageSource, log, in_connection));
    driver->RegisterAppDescriptor(m_implicitARD->GetHandle(), m_implicitARD.Get());
    m_implicitAPD.Attach(new AppDescriptor(driver->GenerateDescriptorHandle(), m_messageSource, log, in_connection));
    driver->RegisterAppDescriptor(m_implicitAPD->GetHandle(), m_implicitAPD.Get());
    m_ird.Attach(new Descriptor(driver->GenerateDescriptorHandle(), Descriptor::IMPLEMENTATION_HANDLE, m_messageSource,
                                log, in_connection));
    driver->RegisterImplDescriptor(m_ird->GetHandle(), m_ird.Get());
    m_ipd.Attach(new Descriptor(driver->GenerateDescriptorHandle(), Descriptor::IMPLEMENTATION_HANDLE, m_messageSource,
                                log, in_connection));
    driver->RegisterImplDescriptor(m_ipd->GetHandle(), m_ipd.Get());
    m_currentARD = m_implicitARD.Get();
    m_currentAPD = m_implicitAPD.Get();

    m_attributes.Attach(new StatementAttributes(*this, *in_connection));
    if (in_connection->GetStatementExecutionMode())
    {
        m_attributes->SetAttribute(SQL_ATTR_ASYNC_ENABLE,
                                   reinterpret_cast<void*>(static_cast<uintptr_t>(SQL_ASYNC_ENABLE_ON)), 0);
    }
}

Statement::~Statement()
{
    try
    {
        SetTask(nullptr);
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "~Statement")
    // The handle goes first; the descriptors give theirs back as they go.
    Driver::GetDriver()->UnregisterStatement(m_handle);
    m_attributes.Attach(nullptr);
}

template <class Operation>
int16_t Statement::RunInEntryFrame(const char* in_function, Operation in_operation)
{
    ODBC_FUNCTION_ENTRANCE(m_log, LOG_CLASS, in_function);
    m_diagManager.Clear();
    try
    {
        const int16_t result = in_operation();
        return ((SQL_SUCCESS == result) && m_diagManager.HasWarning()) ? SQL_SUCCESS_WITH_INFO : result;
    }
    catch (NoDataException&)
    {
        return SQL_NO_DATA;
    }
    catch (ErrorException& error)
    {
        m_diagManager.PostError(error);
    }
    catch (std::bad_alloc&)
    {
        ErrorException error(Support::DIAG_MEM_ALLOC_ERR, Support::ODBC_ERROR, tavro_wstring(L"MemAllocErr"));
        m_diagManager.PostError(error);
    }
    catch (...)
    {
        ErrorException error(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, tavro_wstring(L"GenErr1"),
                             std::vector<tavro_wstring>{ErrorException::GetCurrentExceptionMessage()});
        m_diagManager.PostError(error);
    }
    return SQL_ERROR;
}

bool Statement::HasCursor()
{
    return m_hasCursor.load();
}

void Statement::OpenCursor()
{
    if (!m_hasCursor.exchange(true))
    {
        m_connection->NotifyCursorOpened();
    }
}

void Statement::CloseCursor()
{
    if (m_hasCursor.exchange(false))
    {
        m_connection->NotifyCursorClosed();
        m_attributes->RevertToSavedSettings();
    }
}

int16_t Statement::SQLCloseCursor()
{
    return RunInEntryFrame("SQLCloseCursor", [this]() -> int16_t {
        if (!m_hasCursor.load())
        {
            TAVROTHROW(ErrorException(Support::DIAG_INVALID_CURSOR_STATE, Support::ODBC_ERROR,
                                      tavro_wstring(L"InvalidCursorState")));
        }
        CloseCursor();
        return SQL_SUCCESS;
    });
}

void Statement::SetCursorName(const tavro_wstring& in_name)
{
    m_cursorName = in_name;
    m_dsiStatement->NotifyCursorNameChange(in_name);
}

int16_t Statement::SQLSetStmtAttrW(int32_t in_attribute, void* in_value, int32_t in_length)
{
    return RunInEntryFrame("SQLSetStmtAttrW", [&]() -> int16_t {
        m_attributes->SetAttribute(in_attribute, in_value, in_length);
        return SQL_SUCCESS;
    });
}

void Statement::EndTransaction(int16_t in_completionType, bool /* in_flag */)
{
    try
    {
        if (!m_hasCursor.load())
        {
            return;
        }
        const uint16_t behaviourType =
            (SQL_COMMIT == in_completionType) ? SQL_CURSOR_COMMIT_BEHAVIOR : SQL_CURSOR_ROLLBACK_BEHAVIOR;
        const AttributeData* behaviour = m_connection->GetInfo(behaviourType);
        if ((nullptr == behaviour) || (SQL_CB_PRESERVE != behaviour->GetUInt16Value()))
        {
            CloseCursor();
        }
    }
    catch (ErrorException& error)
    {
        m_diagManager.PostError(error);
    }
}

int16_t Statement::SQLExecute()
{
    return RunInEntryFrame("SQLExecute", []() -> int16_t {
        // Execution arrives with the statement states and the query executor.
        DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
    });
}

int16_t Statement::SQLExecDirectW(void* /* in_text */, int32_t /* in_length */)
{
    return RunInEntryFrame("SQLExecDirectW",
                           []() -> int16_t { DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException(); });
}

int16_t Statement::ExecuteCatalogFunction(CatalogFunctionId /* in_function */,
                                          const std::vector<Support::Variant>& /* in_arguments */)
{
    return RunInEntryFrame("ExecuteCatalogFunction",
                           []() -> int16_t { DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException(); });
}

void Statement::SetAsyncExecution(bool in_isEnabled)
{
    Support::CriticalSectionLock lock(GetConditionVariable());
    SetAsyncEnabled(in_isEnabled);
}

void Statement::SetARDExplicitDescriptor(AppDescriptor* in_descriptor)
{
    m_currentARD = in_descriptor;
}

void Statement::SetAPDExplicitDescriptor(AppDescriptor* in_descriptor)
{
    m_currentAPD = in_descriptor;
}

void Statement::OnTaskStarted()
{
    m_connection->OnChildStatementStartAsync();
}

void Statement::OnTaskFinished()
{
    m_connection->OnChildStatementFinishAsync();
}

} // namespace ODBC
} // namespace Tavro
