#include "QueryExecution.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IQueryExecutor.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/AppDescriptorRecord.h"
#include "ODBC/Connection.h"
#include "ODBC/FunctionEntrance.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplParamDescriptorRecord.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "Support/AttributeData.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/trace.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::ErrorException;
using Support::tavro_wstring;

namespace {

// Bits of DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT: send only the bound
// parameters when fewer (more) are bound than the query demands.
constexpr uint32_t SEND_FEWER_BOUND_PARAMS = 1;
constexpr uint32_t SEND_MORE_BOUND_PARAMS = 2;

/// Whether the parameter's C and SQL types convert in its direction; other
/// directions need no conversion.
bool CanConvertInDirection(const Support::TypeConversionInfo& in_types, int16_t in_direction, int16_t in_cType,
                           int16_t in_sqlType)
{
    switch (in_direction)
    {
    case SQL_PARAM_OUTPUT:
        return in_types.CanConvertSqlToC(in_sqlType, in_cType);
    case SQL_PARAM_INPUT:
    case SQL_PARAM_INPUT_OUTPUT:
        return in_types.CanConvertCToSql(in_cType, in_sqlType);
    default:
        return true;
    }
}

/// Records 1 to n of both descriptors exist, and each pair converts.
void CheckForIllegalConversionAndInitEncodings(Statement& in_statement, uint16_t in_numParams)
{
    TAVRO_TRACE(4, "Entering function");
    AppDescriptor& apd = *in_statement.GetAPD();
    ImplParamDescriptor& ipd = *in_statement.GetIPD();
    const Support::TypeConversionInfo& types =
        *in_statement.GetParentConnection()->GetDSIConnection()->GetTypeConversionInfo();
    for (uint16_t i = 1; i <= in_numParams; ++i)
    {
        AppDescriptorRecord* appRecord = apd.GetBoundRecord(i);
        if (nullptr == appRecord)
        {
            TAVROTHROW(ErrorException(Support::DIAG_WRONG_COUNT_FIELD, Support::ODBC_ERROR,
                                      tavro_wstring(L"DescRecNotSeq")));
        }
        ImplParamDescriptorRecord* implRecord = ipd.GetExistingRecord(i);
        if (nullptr == implRecord)
        {
            TAVROTHROW(ODBCInternalException(tavro_wstring(L"DescRecNotFound")));
        }
        const Support::SqlTypeMetadata& sqlType = *implRecord->GetMetadata();
        appRecord->OverrideEncodingIfNeeded(sqlType);
        if (!CanConvertInDirection(types, implRecord->GetParameterType(), appRecord->GetMetadata()->GetSqlCType(),
                                   sqlType.GetSqlType()))
        {
            TAVROTHROW(ErrorException(Support::DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, Support::ODBC_ERROR,
                                      tavro_wstring(L"DataConvNotSupported"), 0, i));
        }
    }
}

/// Records present from 1 on without a gap.
uint16_t CountContiguousRecords(const ImplParamDescriptor& in_ipd)
{
    uint16_t count = 0;
    while (nullptr != in_ipd.GetExistingRecord(static_cast<uint16_t>(count + 1)))
    {
        ++count;
    }
    return count;
}

} // namespace

QueryExecutor::Execution::Execution(Statement* in_statement, DSI::IQueryExecutor* in_dsiQueryExecutor,
                                    uint16_t in_numParams)
    : m_statement(in_statement), m_dsiQueryExecutor(in_dsiQueryExecutor)
{
    // In the order every execution path takes them: the APD's, then the IPD's.
    Support::CriticalSectionLock apdLock(in_statement->GetAPD()->GetCriticalSection());
    Support::CriticalSectionLock ipdLock(in_statement->GetIPD()->GetCriticalSection());
    SetParamsProcessed(*in_statement, 0);
    in_statement->GetAPD()->CheckSequentialRecords(in_numParams);
    in_statement->GetIPD()->CheckSequentialRecords(in_numParams);
    CheckForIllegalConversionAndInitEncodings(*in_statement, in_numParams);
}

QueryExecutor::Execution::~Execution() = default;

uint16_t QueryExecutor::Execution::GetNumParamsToSend(Statement& in_statement,
                                                      DSI::IQueryExecutor& in_dsiQueryExecutor)
{
    const uint16_t demanded = in_dsiQueryExecutor.GetNumParams();
    const uint16_t boundApp = in_statement.GetAPD()->GetNumContiguousBoundRecords();
    const uint16_t described = CountContiguousRecords(*in_statement.GetIPD());
    const uint16_t bound = (boundApp < described) ? boundApp : described;
    const uint32_t flags = in_statement.GetParentConnection()
                               ->GetDSIConnection()
                               ->GetProperty(DSI::DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT)
                               ->GetUInt32Value();
    const bool sendBound = ((bound < demanded) && (0 != (flags & SEND_FEWER_BOUND_PARAMS))) ||
                           ((bound > demanded) && (0 != (flags & SEND_MORE_BOUND_PARAMS)));
    if (!sendBound)
    {
        return demanded;
    }
    static const char* const MESSAGE =
        "Sending %u params despite query demanding %u due to DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT";
    TAVRO_TRACE(3, MESSAGE, static_cast<unsigned>(bound), static_cast<unsigned>(demanded));
    Support::ILogger* log = in_statement.GetLog();
    if ((nullptr != log) && (log->GetLogLevel() >= Support::LOG_INFO))
    {
        log->LogInfo("Tavro::ODBC", "QueryExecutor::Execution::ExecutionContextFactory", "GetNumParams", MESSAGE,
                     static_cast<unsigned>(bound), static_cast<unsigned>(demanded));
    }
    return bound;
}

void QueryExecutor::Execution::SetParamsProcessed(Statement& in_statement, uint64_t in_count)
{
    void* processed = in_statement.GetIPD()->GetHeader().GetRowsProcessedPtr();
    if (nullptr != processed)
    {
        *static_cast<uint64_t*>(processed) = in_count;
    }
}

ClassicExecution::ClassicExecution(Statement* in_statement, DSI::IQueryExecutor* in_dsiQueryExecutor,
                                   uint16_t in_numParams)
    : Execution(in_statement, in_dsiQueryExecutor, in_numParams)
{
}

ClassicExecution::~ClassicExecution() = default;

bool ClassicExecution::CancelExecute(bool in_fromCancel)
{
    m_dsiQueryExecutor->CancelExecute();
    return !in_fromCancel;
}

StreamingExecution::StreamingExecution(Statement* in_statement, DSI::IQueryExecutor* in_dsiQueryExecutor,
                                       uint16_t in_numParams)
    : Execution(in_statement, in_dsiQueryExecutor, in_numParams), m_hasBegun(false)
{
}

StreamingExecution::~StreamingExecution()
{
    StopExecution();
}

bool StreamingExecution::CancelExecute(bool in_fromCancel)
{
    if (in_fromCancel)
    {
        return false;
    }
    StopExecution();
    return true;
}

void StreamingExecution::StopExecution() noexcept
{
    if (!m_hasBegun)
    {
        return;
    }
    try
    {
        m_dsiQueryExecutor->CancelExecute();
    }
    catch (...)
    {
        bool failed = false;
        const char* text = Support::tavro_getCurrentExceptionMessageNoFail(&failed);
        Support::ILogger* log = m_statement->GetLog();
        if (nullptr != log)
        {
            try
            {
                log->LogFatal("Tavro::ODBC", "StreamingQueryExecutor", "CancelExecute",
                              "Illegal exception thrown by IQueryExecute::CancelExecute. Aborting.");
            }
            catch (...)
            {
                // Ending the process below is what matters.
            }
        }
        Support::tavro_abort(__func__, __FILE__, __LINE__, "Unexpected exception occurred: %s", text);
    }
    m_hasBegun = false;
}

} // namespace ODBC
} // namespace Tavro
