// The entrance and exit lines of one exported call, in the trace and, at
// trace level, in the driver's log. Failing to write them never reaches the
// caller.
#pragma once

#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Tools/trace.h"

namespace Tavro {
namespace ODBC {

class ProfileLogger
{
public:
    /// The name is not copied: it is the export's literal. Inline because
    /// every exported call builds one: with the trace and the log off it
    /// costs the call the level check and the trace check.
    explicit ProfileLogger(const char* in_functionName) noexcept
        : m_functionName(in_functionName),
          m_log(ExistingDriverLog()),
          m_isLogged(false)
    {
        try
        {
            m_isLogged = (nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_TRACE);
        }
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, "", ENTRY_CLASS, m_functionName)
        if (m_isLogged || tavro_trace_on())
        {
            WriteEntrance();
        }
    }

    ~ProfileLogger()
    {
        if (m_isLogged || tavro_trace_on())
        {
            WriteExit();
        }
    }

    ProfileLogger(const ProfileLogger&) = delete;
    ProfileLogger& operator=(const ProfileLogger&) = delete;

    /// Whether a ProfileLogger made now would write nothing: the trace is
    /// off and the driver's log, if any, below trace level.
    static bool IsSilent() noexcept;

    /// The existing driver's log taken at construction; null without a
    /// driver or log.
    Support::ILogger* GetLog() const { return m_log; }

private:
    static constexpr const char* ENTRY_CLASS = "CInterface";

    static Support::ILogger* ExistingDriverLog() noexcept;

    // The entrance and exit lines, in the trace when it is on and in the
    // log when the call is logged.
    void WriteEntrance() noexcept;
    void WriteExit() noexcept;

    const char* m_functionName;
    Support::ILogger* m_log;
    // Decided once per call: a call whose entrance was logged logs its exit.
    bool m_isLogged;
};

} // namespace ODBC
} // namespace Tavro
