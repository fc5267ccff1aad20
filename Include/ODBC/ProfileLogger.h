// The entrance and exit lines of one exported call, in the trace and, at
// trace level, in the driver's log. Failing to write them never reaches the
// caller.
#pragma once

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace ODBC {

class ProfileLogger
{
public:
    /// The name is not copied: it is the export's literal.
    explicit ProfileLogger(const char* in_functionName) noexcept;
    ~ProfileLogger();

    ProfileLogger(const ProfileLogger&) = delete;
    ProfileLogger& operator=(const ProfileLogger&) = delete;

    /// Whether a ProfileLogger made now would write nothing: the trace is
    /// off and the driver's log, if any, below trace level.
    static bool IsSilent() noexcept;

    /// The existing driver's log taken at construction; null without a
    /// driver or log.
    Support::ILogger* GetLog() const { return m_log; }

private:
    const char* m_functionName;
    Support::ILogger* m_log;
    // Decided once per call: a call whose entrance was logged logs its exit,
    // and an off log costs the call one comparison.
    bool m_isLogged;
};

} // namespace ODBC
} // namespace Tavro
