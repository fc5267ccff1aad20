#include "ThriftExtension/WebBrowser.h"

#include "../Utils/TEErrors.h"
#include "../Utils/TELogLines.h"

#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/Thread.h"
#include "Tools/tools.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

namespace Tavro {
namespace ThriftExtension {

namespace {

const char* const CLASS_NAME = "WebBrowser";
const char* const DEFAULT_PROGRAM = "xdg-open";
const char* const TEST_BROWSER_VARIABLE = "FERROW_TEST_BROWSER";

Support::CriticalSection& LauncherLock()
{
    static Support::CriticalSection lock;
    return lock;
}

WebBrowser::Launcher& CurrentLauncher()
{
    static WebBrowser::Launcher launcher;
    return launcher;
}

void ReapChild(void* in_pid)
{
    const pid_t pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(in_pid));
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace

void WebBrowser::OpenBrowser(std::string in_url, Support::ILogger& in_logger)
{
    OpenBrowser(std::move(in_url), in_logger, false);
}

void WebBrowser::OpenBrowser(std::string in_url, Support::ILogger& in_logger, bool in_isTestSettingsEnabled)
{
    TELogLines log(&in_logger, CLASS_NAME, "OpenBrowser");
    log.Entrance();
    Support::RTrim(Support::LTrim(in_url));
    const std::string program = ChooseProgram(in_isTestSettingsEnabled);
    log.Debug("Opening the browser: %s %s", program.c_str(), in_url.c_str());
    Launcher launcher;
    {
        Support::CriticalSectionLock lock(LauncherLock());
        launcher = CurrentLauncher();
    }
    const bool started = launcher ? launcher(program, in_url) : SpawnProgram(program, in_url);
    if (!started)
    {
        ThrowTEError("TEWebBrowserFailedToOpen");
    }
}

WebBrowser::Launcher WebBrowser::SetLauncher(Launcher in_launcher)
{
    Support::CriticalSectionLock lock(LauncherLock());
    Launcher previous = CurrentLauncher();
    CurrentLauncher() = std::move(in_launcher);
    return previous;
}

std::string WebBrowser::ChooseProgram(bool in_isTestSettingsEnabled)
{
    if (in_isTestSettingsEnabled)
    {
        const char* value = nullptr;
        size_t length = 0;
        if (nullptr != tavro_getenv(&value, &length, TEST_BROWSER_VARIABLE) && nullptr != value && 0 != length)
        {
            return std::string(value, length);
        }
    }
    return DEFAULT_PROGRAM;
}

bool WebBrowser::SpawnProgram(const std::string& in_program, const std::string& in_url)
{
    std::string program = in_program;
    std::string url = in_url;
    char* arguments[] = {&program[0], &url[0], nullptr};
    pid_t pid = 0;
    if (0 != posix_spawnp(&pid, program.c_str(), nullptr, nullptr, arguments, environ))
    {
        return false;
    }
    Support::Thread::StartDetachedThread(&ReapChild, reinterpret_cast<void*>(static_cast<intptr_t>(pid)));
    return true;
}

} // namespace ThriftExtension
} // namespace Tavro
