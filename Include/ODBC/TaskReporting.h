// The parts of a call's handling that do not depend on its class: where the
// driver's event handler and log come from, and how a failure of a task's
// run or of an exported call becomes the object's one diagnostic record.
// None of them throws.
#pragma once

#include "Support/DiagState.h"
#include "Support/ThreadPool.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace Support {
class ErrorException;
class ILogger;
} // namespace Support

namespace ODBC {

class DiagManager;

namespace TaskReporting {

/// Where a report comes from: the class and function of its log line.
struct ReportSite
{
    const char* m_className;
    const char* m_functionName;
};

/// How an allocation failure is reported: as HY001 "MemAllocErr", or as any
/// other exception (HY000 "GenErr1" with its text).
enum class OutOfMemoryReport
{
    MEM_ALLOC_ERR,
    GENERAL_ERROR
};

/// What is left when even the general error cannot be built: the log and
/// trace lines alone, or a last HY000 "GenErr" record.
enum class FailedReport
{
    LOG_ONLY,
    POST_GEN_ERR
};

/// The event handler the driver keeps, null when it has none. A task runs
/// only while the driver that made its object exists.
Support::ThreadEventHandler GetEventHandler() noexcept;

/// The driver's DSI log, null when it has none.
Support::ILogger* GetDriverLog() noexcept;

/// Logs the error at error level (empty namespace, the task's name, "Run"),
/// then makes it the object's only record.
void RecordError(DiagManager& io_diagnostics, Support::ErrorException& in_error, const char* in_taskName) noexcept;

/// The same for an error of the ODBC component with that state and key.
void RecordError(DiagManager& io_diagnostics, Support::DiagState in_state, const Support::tavro_wstring& in_key,
                 const char* in_taskName) noexcept;

/// Inside a catch block: the exception in flight as the object's only
/// record: an ErrorException as it is, std::bad_alloc as HY001
/// "MemAllocErr", anything else as HY000 "GenErr1" with its text.
void RecordCurrentException(DiagManager& io_diagnostics, const char* in_taskName) noexcept;

/// Logs the error at error level (empty namespace, the site), then, when
/// the object is still there (diagnostics not null), makes it the object's
/// only record.
void RecordError(DiagManager* io_diagnostics, Support::ErrorException& in_error, const ReportSite& in_site) noexcept;

/// The same for an error of the ODBC component with that state and key.
void RecordError(DiagManager* io_diagnostics, Support::DiagState in_state, const Support::tavro_wstring& in_key,
                 const ReportSite& in_site) noexcept;

/// Inside a catch block: the exception in flight reported at the site.
void RecordCurrentException(DiagManager* io_diagnostics, const ReportSite& in_site,
                            OutOfMemoryReport in_outOfMemory, FailedReport in_failedReport) noexcept;

} // namespace TaskReporting
} // namespace ODBC
} // namespace Tavro
