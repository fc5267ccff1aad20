#include "ODBC/TaskReporting.h"

#include "ODBC/DiagManager.h"
#include "ODBC/Driver.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/LocalizableDiagnostic.h"

#include <new>
#include <vector>

namespace Tavro {
namespace ODBC {
namespace TaskReporting {

namespace {

const char* const RUN = "Run";

} // namespace

Support::ThreadEventHandler GetEventHandler() noexcept
{
    try
    {
        Driver* driver = Driver::GetExistingDriver();
        return (nullptr == driver) ? nullptr : driver->GetEventHandler();
    }
    catch (...)
    {
        return nullptr;
    }
}

Support::ILogger* GetDriverLog() noexcept
{
    try
    {
        Driver* driver = Driver::GetExistingDriver();
        return (nullptr == driver) ? nullptr : driver->GetDSILog();
    }
    catch (...)
    {
        return nullptr;
    }
}

void RecordError(DiagManager* io_diagnostics, Support::ErrorException& in_error, const ReportSite& in_site) noexcept
{
    try
    {
        Support::ILogger* log = GetDriverLog();
        if ((nullptr != log) && (log->GetLogLevel() >= Support::LOG_ERROR))
        {
            log->LogError("", in_site.m_className, in_site.m_functionName, in_error);
        }
        if (nullptr != io_diagnostics)
        {
            io_diagnostics->Clear();
            io_diagnostics->PostError(in_error);
        }
    }
    catch (...)
    {
        // The call's result stands whatever happens here: a report that
        // cannot be written is dropped.
    }
}

void RecordError(DiagManager* io_diagnostics, Support::DiagState in_state, const Support::tavro_wstring& in_key,
                 const ReportSite& in_site) noexcept
{
    try
    {
        Support::ErrorException error(in_state, Support::ODBC_ERROR, in_key);
        RecordError(io_diagnostics, error, in_site);
    }
    catch (...)
    {
        // As above: nothing leaves a report.
    }
}

void RecordCurrentException(DiagManager* io_diagnostics, const ReportSite& in_site,
                            OutOfMemoryReport in_outOfMemory, FailedReport in_failedReport) noexcept
{
    try
    {
        try
        {
            throw;
        }
        catch (const std::bad_alloc&)
        {
            if (OutOfMemoryReport::GENERAL_ERROR == in_outOfMemory)
            {
                throw;
            }
            RecordError(io_diagnostics, Support::DIAG_MEM_ALLOC_ERR, Support::tavro_wstring(L"MemAllocErr"), in_site);
        }
    }
    catch (Support::ErrorException& e)
    {
        RecordError(io_diagnostics, e, in_site);
    }
    catch (...)
    {
        try
        {
            const std::vector<Support::tavro_wstring> parameters{Support::ErrorException::GetCurrentExceptionMessage()};
            Support::ErrorException error(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                                          Support::tavro_wstring(L"GenErr1"), parameters);
            RecordError(io_diagnostics, error, in_site);
        }
        catch (...)
        {
            Support::Impl::LogAndSwallowCurrentException(GetDriverLog(), "", in_site.m_className,
                                                          in_site.m_functionName, __FILE__, __LINE__);
            if (FailedReport::POST_GEN_ERR == in_failedReport)
            {
                RecordError(io_diagnostics, Support::DIAG_GENERAL_ERROR, Support::tavro_wstring(L"GenErr"), in_site);
            }
        }
    }
}

void RecordError(DiagManager& io_diagnostics, Support::ErrorException& in_error, const char* in_taskName) noexcept
{
    RecordError(&io_diagnostics, in_error, ReportSite{in_taskName, RUN});
}

void RecordError(DiagManager& io_diagnostics, Support::DiagState in_state, const Support::tavro_wstring& in_key,
                 const char* in_taskName) noexcept
{
    RecordError(&io_diagnostics, in_state, in_key, ReportSite{in_taskName, RUN});
}

void RecordCurrentException(DiagManager& io_diagnostics, const char* in_taskName) noexcept
{
    RecordCurrentException(&io_diagnostics, ReportSite{in_taskName, RUN}, OutOfMemoryReport::MEM_ALLOC_ERR,
                           FailedReport::LOG_ONLY);
}

} // namespace TaskReporting
} // namespace ODBC
} // namespace Tavro
