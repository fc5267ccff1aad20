// The platform object's answers about the running process.
#include "Support/FileSystemUtils.h"
#include "Support/NumberConverter.h"
#include "Support/Platform.h"
#include "Tools/trace.h"

#include <unicode/locid.h>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace Tavro {
namespace Support {

namespace {

// Where Linux shows the path of the running executable.
const char EXECUTABLE_LINK[] = "/proc/self/exe";

// Upper limit of the buffer for one password-database entry.
const size_t MAX_PASSWD_BUFFER = 64 * 1024;

// The executable's path as UTF-8 bytes; false when the link cannot be read.
// The link's size is not known in advance (and /proc reports 0 for it), so
// the buffer grows until the path fits with room to spare.
bool ReadExecutablePath(std::string& out_path)
{
    std::vector<char> buffer(256);
    for (;;)
    {
        const ssize_t length = readlink(EXECUTABLE_LINK, buffer.data(), buffer.size());
        if (length < 0)
        {
            return false;
        }
        if (static_cast<size_t>(length) < buffer.size())
        {
            out_path.assign(buffer.data(), static_cast<size_t>(length));
            return true;
        }
        buffer.resize(2 * buffer.size());
    }
}

} // namespace

tavro_wstring Platform::GetApplicationName()
{
    std::string path;
    if (!ReadExecutablePath(path))
    {
        TAVRO_TRACE(1, "readlink(/proc/self/exe) failed for unknown reason, give up.");
        return tavro_wstring("Unknown");
    }
    tavro_wstring directory;
    tavro_wstring fileName;
    FileSystemUtils::SplitPath(tavro_wstring(path.data(), static_cast<int32_t>(path.size()), ENC_UTF_8), directory,
                               fileName);
    return fileName;
}

tavro_wstring Platform::GetCurrentUserName()
{
    struct passwd entry;
    struct passwd* found = nullptr;
    // 1024 bytes hold a typical entry; a longer one (a long home directory or
    // comment) gets a larger buffer rather than an empty user name.
    std::vector<char> buffer(1024);
    int error = 0;
    while (ERANGE == (error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) &&
           buffer.size() < MAX_PASSWD_BUFFER)
    {
        buffer.resize(2 * buffer.size());
    }
    if (0 != error)
    {
        TAVRO_TRACE(1, "Failed to retrieve username (Error code %d); using empty string instead", error);
        return tavro_wstring("");
    }
    if (!found)
    {
        return tavro_wstring("");
    }
    return tavro_wstring(found->pw_name);
}

tavro_wstring Platform::GetDriverProcessId()
{
    return tavro_wstring(NumberConverter::ConvertInt32ToString(static_cast<int>(getpid())));
}

tavro_wstring Platform::GetLocaleLanguage()
{
    return tavro_wstring(icu::Locale::getDefault().getLanguage());
}

bool Platform::IsLocaleLanguageOneOf(std::initializer_list<const char*> in_codes)
{
    const char* const language = icu::Locale::getDefault().getLanguage();
    for (const char* code : in_codes)
    {
        if (0 == std::strcmp(language, code))
        {
            return true;
        }
    }
    return false;
}

} // namespace Support
} // namespace Tavro
