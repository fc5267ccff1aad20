// The typed getters over fixed setting names. The raw ones give the text as
// it is: the logging, memory-manager and swap layers decide what an empty
// value means.
#include "Support/TavroSettingReader.h"

#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/NarrowStringUtilities.h"
#include "Tools/trace.h"

namespace Tavro {
namespace Support {

namespace {

// The slash is added without looking at the value's end: "/var/log" gives "/var/log/", "/var/log/"
// gives "/var/log//", which POSIX resolves to the same directory, and an unset value with "."
// gives "./".
std::string WithTrailingSlash(const std::string& in_value, const char* in_whenUnset)
{
    return (in_value.empty() ? std::string(in_whenUnset) : in_value) + "/";
}

} // namespace

// An absolute setting replaces in_basePath, a relative one is appended to it. No separator goes
// between the two, so the base has to bring its own: "/opt/drv/" and "msgs" give "/opt/drv/msgs/".
std::string TavroSettingReader::GetErrorMessagesPath(const std::string& in_basePath)
{
    const std::string value = ReadSetting("ERRORMESSAGESPATH");
    if (value.empty())
    {
        return in_basePath;
    }
    // front() needs a non-empty string, which the return above ensures.
    if ('/' == value.front())
    {
        return value + "/";
    }
    return in_basePath + value + "/";
}

std::string TavroSettingReader::GetDriverLocale()
{
    try
    {
        const std::string value = ReadSetting("DriverLocale");
        if (!value.empty())
        {
            return value;
        }
    }
    catch (const ErrorException& e)
    {
        // An unreadable configuration file must not cost the messages their
        // language: the default locale answers.
        Impl::TraceError(__func__, __FILE__, __LINE__, e);
    }
    // Only the fallback reads shared state, so the lock is taken after the setting has been read.
    // The returned string is built before the lock is released.
    CriticalSectionLock lock(s_criticalSection);
    return s_instance.m_defaultLocale;
}

std::string TavroSettingReader::GetLogFileCount()
{
    return ReadSetting("LogFileCount");
}

std::string TavroSettingReader::GetLogFileSize()
{
    return ReadSetting("LogFileSize");
}

std::string TavroSettingReader::GetLogLevel()
{
    return ReadSetting("LogLevel");
}

std::string TavroSettingReader::GetLogNamespace()
{
    return ReadSetting("LogNamespace");
}

std::string TavroSettingReader::GetLogPath()
{
    return WithTrailingSlash(ReadSetting("LogPath"), ".");
}

// Lower-casing first makes "TRUE" and "True" count as well. An unset value, or another word such
// as "yes", means false.
bool TavroSettingReader::GetUseLogPrefix()
{
    std::string value = ReadSetting("UseLogPrefix");
    StrToLower(value);
    return "true" == value || "1" == value;
}

std::string TavroSettingReader::GetEncryptSwapFile()
{
    return ReadSetting("EncryptSwapFile");
}

std::string TavroSettingReader::GetSwapFilePath()
{
    const std::string value = ReadSetting("SWAPFILEPATH");
    return value.empty() ? std::string("/tmp/") : value + "/";
}

// Stricter than GetUseLogPrefix: "1" alone turns this on, while "true" leaves it off.
bool TavroSettingReader::GetTraceToStdErr()
{
    return "1" == ReadSetting("TRACETOSTDERR");
}

std::string TavroSettingReader::GetMemoryStrategy()
{
    return ReadSetting("MemoryManagerStrategy");
}

std::string TavroSettingReader::GetMemoryLimit()
{
    return ReadSetting("MemoryManagerMemoryLimit");
}

std::string TavroSettingReader::GetMemoryThresholdPercent()
{
    return ReadSetting("MemoryManagerThresholdPercent");
}

std::string TavroSettingReader::GetSwapDiskLimit()
{
    return ReadSetting("MemoryManagerSwapDiskLimit");
}

} // namespace Support
} // namespace Tavro
