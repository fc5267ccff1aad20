#include "ODBC/ProfileLogger.h"

#include "ODBC/Driver.h"

namespace Tavro {
namespace ODBC {

namespace {

const char* const EXIT_TEXT = "----- exit -----";

} // namespace

Support::ILogger* ProfileLogger::ExistingDriverLog() noexcept
{
    Driver* driver = Driver::GetExistingDriver();
    return (nullptr == driver) ? nullptr : driver->GetDSILog();
}

bool ProfileLogger::IsSilent() noexcept
{
    if (tavro_trace_on())
    {
        return false;
    }
    try
    {
        Support::ILogger* log = ExistingDriverLog();
        return (nullptr == log) || (log->GetLogLevel() < Support::LOG_TRACE);
    }
    catch (...)
    {
        // The constructor would swallow the same failure and log nothing.
        return false;
    }
}

void ProfileLogger::WriteEntrance() noexcept
{
    try
    {
        // Traced under the names of the constructor and destructor, whose
        // lines these are.
        if (tavro_trace_on())
        {
            tavro_trace(4, "ProfileLogger", __FILE__, __LINE__, "Entering function");
        }
        if (m_isLogged)
        {
            m_log->LogFunctionEntrance("", ENTRY_CLASS, m_functionName);
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, "", ENTRY_CLASS, m_functionName)
}

void ProfileLogger::WriteExit() noexcept
{
    try
    {
        if (tavro_trace_on())
        {
            tavro_trace(4, "~ProfileLogger", __FILE__, __LINE__, "%s", EXIT_TEXT);
        }
        if (m_isLogged)
        {
            m_log->LogTrace("", ENTRY_CLASS, m_functionName, "%s", EXIT_TEXT);
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, "", ENTRY_CLASS, m_functionName)
}

} // namespace ODBC
} // namespace Tavro
