// How an exported call reports on the handle it was given: an unknown handle
// gets one log line and SQL_INVALID_HANDLE, never a record; an error is
// logged and becomes the object's only record, found again through the
// handle, so that an object released meanwhile leaves only the log line.
// Log lines carry an empty namespace, "CInterface" and the export's name.
#pragma once

#include "ODBC/DiagManager.h"
#include "ODBC/ObjectHandles.h"
#include "ODBC/TaskReporting.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"

#include <sql.h>

namespace Tavro {
namespace ODBC {
namespace EntryReporting {

constexpr const char* ENTRY_CLASS = "CInterface";

/// The object's diagnostics, or null when the handle no longer maps.
template <class TObject>
DiagManager* MapDiagnostics(void* in_handle) noexcept
{
    try
    {
        TObject* object = ObjectHandles<TObject>::Map(in_handle);
        return (nullptr == object) ? nullptr : &object->GetDiagManager();
    }
    catch (...)
    {
        return nullptr;
    }
}

template <class TObject>
void LogErrorMessage(void* in_handle, Support::ErrorException& in_error, const char* in_functionName) noexcept
{
    TaskReporting::RecordError(MapDiagnostics<TObject>(in_handle), in_error,
                               TaskReporting::ReportSite{ENTRY_CLASS, in_functionName});
}

template <class TObject>
void LogErrorMessage(void* in_handle, Support::DiagState in_state, const Support::tavro_wstring& in_key,
                     const char* in_functionName) noexcept
{
    TaskReporting::RecordError(MapDiagnostics<TObject>(in_handle), in_state, in_key,
                               TaskReporting::ReportSite{ENTRY_CLASS, in_functionName});
}

/// Inside a catch block: the exception in flight as the object's one record.
/// Returns SQL_ERROR.
template <class TObject>
SQLRETURN ReportCurrentException(void* in_handle, const char* in_functionName,
                                 TaskReporting::OutOfMemoryReport in_outOfMemory) noexcept
{
    TaskReporting::RecordCurrentException(MapDiagnostics<TObject>(in_handle),
                                          TaskReporting::ReportSite{ENTRY_CLASS, in_functionName}, in_outOfMemory,
                                          TaskReporting::FailedReport::POST_GEN_ERR);
    return SQL_ERROR;
}

/// The answer to a handle that maps to no object of that kind.
template <class TObject>
SQLRETURN RefuseInvalidHandle(Support::ILogger* in_log, const char* in_functionName) noexcept
{
    try
    {
        if ((nullptr != in_log) && (in_log->GetLogLevel() >= Support::LOG_ERROR))
        {
            in_log->LogError("", ENTRY_CLASS, in_functionName, "%s", ObjectHandles<TObject>::INVALID_HANDLE_TEXT);
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_log, "", ENTRY_CLASS, in_functionName)
    return SQL_INVALID_HANDLE;
}

} // namespace EntryReporting
} // namespace ODBC
} // namespace Tavro
