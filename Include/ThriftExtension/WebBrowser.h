// Opens a sign-in address in the user's default browser: "xdg-open" with the
// address as its single argument, started without a shell so that no
// character of the address can change the command. When the connection's
// test settings are on, the program named by the environment variable
// "FERROW_TEST_BROWSER" (when set and not empty) replaces "xdg-open", so that
// end-to-end tests can follow the address as a browser would; otherwise the
// variable is ignored. Tests of this library replace the launcher itself.
#pragma once

#include <functional>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace ThriftExtension {

class WebBrowser
{
public:
    // Starts the program with the address as its one argument; false when
    // it could not be started. Its exit status is not waited for.
    typedef std::function<bool(const std::string& in_program, const std::string& in_url)> Launcher;

    // Raises "TEWebBrowserFailedToOpen" when the program cannot be started.
    static void OpenBrowser(std::string in_url, Support::ILogger& in_logger);
    static void OpenBrowser(std::string in_url, Support::ILogger& in_logger, bool in_isTestSettingsEnabled);

    // Replaces the launcher of the process (an empty one restores the
    // default, SpawnProgram) and answers the previous one.
    static Launcher SetLauncher(Launcher in_launcher);

    // The program the address goes to.
    static std::string ChooseProgram(bool in_isTestSettingsEnabled);

    // The default launcher: posix_spawnp without a shell; a detached thread
    // reaps the child.
    static bool SpawnProgram(const std::string& in_program, const std::string& in_url);
};

} // namespace ThriftExtension
} // namespace Tavro
