#include "ODBC/ProfileLogger.h"

#include "ODBC/Driver.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Tools/trace.h"

namespace Tavro {
namespace ODBC {

namespace {

const char* const ENTRY_CLASS = "CInterface";
const char* const EXIT_TEXT = "----- exit -----";

Support::ILogger* ExistingDriverLog() noexcept
{
    Driver* driver = Driver::GetExistingDriver();
    return (nullptr == driver) ? nullptr : driver->GetDSILog();
}

} // namespace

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

ProfileLogger::ProfileLogger(const char* in_functionName) noexcept
    : m_functionName(in_functionName),
      m_log(ExistingDriverLog()),
      m_isLogged(false)
{
    try
    {
        TAVRO_TRACE(4, "Entering function");
        m_isLogged = (nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_TRACE);
        if (m_isLogged)
        {
            m_log->LogFunctionEntrance("", ENTRY_CLASS, m_functionName);
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, "", ENTRY_CLASS, m_functionName)
}

ProfileLogger::~ProfileLogger()
{
    try
    {
        TAVRO_TRACE(4, "%s", EXIT_TEXT);
        if (m_isLogged)
        {
            m_log->LogTrace("", ENTRY_CLASS, m_functionName, "%s", EXIT_TEXT);
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, "", ENTRY_CLASS, m_functionName)
}

} // namespace ODBC
} // namespace Tavro
