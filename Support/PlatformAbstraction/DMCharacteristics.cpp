// Driver-manager detection: marker symbols in the main program or in the
// driver-manager library found on the calling thread's stack.
#include "Support/DMCharacteristics.h"
#include "Support/NameCase.h"

#include "Support/tavro_wstring.h"
#include "Tools/trace.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <strings.h>

#include <cinttypes>
#include <cstdint>
#include <cstring>

namespace Tavro
{
namespace Support
{

namespace
{

// A driver-manager library: "odbc" directly followed by the shared-library
// suffix, with optional version numbers on either side of it.
const char DM_LIBRARY_PATTERN[] = "odbc\\.(?:\\d+\\.)*(?:dylib|so|a)(?:\\.\\d+)*";

// The driver manager's diagnostic functions, tried in this order.
const char* const DIAGNOSTIC_FUNCTIONS[] = {"SQLGetDiagField", "SQLGetDiagRec", "SQLError"};

const int INITIAL_STACK_ROOM = 256;

// How each driver manager passes wide text and where its installer library is.
struct DMConventions
{
    const std::string& m_name;
    const std::vector<std::string>& m_odbcInstLibs;
    EncodingType m_encoding;
};

const DMConventions KNOWN_DRIVER_MANAGERS[] = {
    {IODBC_NAME, IODBC_ODBCINSTLIB_VECTOR, ENC_UTF_32LE},
    {UNIXODBC_NAME, UNIXODBC_ODBCINSTLIB_VECTOR, ENC_UTF_16LE},
    {TAVRODM_NAME, TAVRODM_ODBCINSTLIB_VECTOR, ENC_UTF_8},
    {DDDM_NAME, DDDM_ODBCINSTLIB_VECTOR, ENC_UTF_8},
};

// Closes an image handle when the probe is done with it.
class HandleCloser
{
public:
    explicit HandleCloser(void* in_handle) : m_handle(in_handle) {}
    ~HandleCloser() { dlclose(m_handle); }

    HandleCloser(const HandleCloser&) = delete;
    HandleCloser& operator=(const HandleCloser&) = delete;

private:
    void* m_handle;
};

// The return addresses of the calling thread's stack, innermost first, all of
// them however deep the stack is.
std::vector<void*> CaptureStack()
{
    std::vector<void*> frames(INITIAL_STACK_ROOM);
    for (;;)
    {
        const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
        if (static_cast<size_t>(count) < frames.size())
        {
            frames.resize(static_cast<size_t>(count));
            return frames;
        }
        frames.resize(2 * frames.size());
    }
}

bool ContainsCaseInsensitive(const std::string& in_text, const char* in_pattern)
{
    int32_t start = 0;
    int32_t length = 0;
    return tavro_wstring(in_text.data(), static_cast<int32_t>(in_text.size()), ENC_UTF_8)
        .RegexMatch(tavro_wstring(in_pattern), start, length, TAVRO_REGEX_CASE_INSENSITIVE);
}

AutoPtr<DMCharacteristics::DMInfo> Found(const std::string& in_name, const std::string& in_version, const char* in_marker)
{
    // Traced as the probe's own line.
    if (tavro_trace_on())
    {
        tavro_trace(4, "CheckHandle", __FILE__, __LINE__, "DM: %s; %s is present.", in_name.c_str(), in_marker);
    }
    return AutoPtr<DMCharacteristics::DMInfo>(new DMCharacteristics::DMInfo(in_name, in_version));
}

} // namespace

// ---------------------------------------------------------------------------
// Probing

AutoPtr<DMCharacteristics::DMInfo> DMCharacteristics::CheckHandle(void* in_handle)
{
    if (!in_handle)
    {
        return AutoPtr<DMInfo>();
    }
    HandleCloser closer(in_handle);

    if (void* symbol = dlsym(in_handle, "iodbc_version"))
    {
        // A variable pointing at the version text.
        const char* version = *static_cast<const char* const*>(symbol);
        return Found(IODBC_NAME, version ? version : "", "iodbc_version");
    }
    if (dlsym(in_handle, "uodbc_get_stats"))
    {
        // ODBCGetTryWaitValue arrived with 2.2.14.
        const bool isNew = nullptr != dlsym(in_handle, "ODBCGetTryWaitValue");
        return Found(UNIXODBC_NAME,
                     isNew ? UNIXODBC_VERSION_NEW : UNIXODBC_VERSION_OLD,
                     "uodbc_get_stats");
    }
    if (dlsym(in_handle, "DMCallbackGetInfo"))
    {
        return Found(TAVRODM_NAME, VERSION_UNKNOWN, "DMCallbackGetInfo");
    }
    if (void* symbol = dlsym(in_handle, "getFileVersionString"))
    {
        typedef const char* (*VersionFunction)();
        const char* version = reinterpret_cast<VersionFunction>(symbol)();
        return Found(DDDM_NAME, version ? version : "", "getFileVersionString");
    }
    if (dlsym(in_handle, "odbcapi_symtab"))
    {
        return Found(IODBC_NAME, VERSION_UNKNOWN, "odbcapi_symtab");
    }
    TAVRO_TRACE(4, "No symbols found.");
    return AutoPtr<DMInfo>();
}

AutoPtr<DMCharacteristics::DMInfo> DMCharacteristics::CheckLibrary(const std::string& in_path, int in_flags)
{
    void* handle = dlopen(in_path.c_str(), in_flags);
    TAVRO_TRACE(3, "Checking library: %s, handle: %" PRIXPTR ".", in_path.c_str(),
                reinterpret_cast<uintptr_t>(handle));
    return CheckHandle(handle);
}

bool DMCharacteristics::MatchDMLib(const std::string& in_path)
{
    return ContainsCaseInsensitive(in_path, DM_LIBRARY_PATTERN);
}

bool DMCharacteristics::CheckAddress(void* in_address, int in_flags, CheckAddressState& io_state)
{
    (void)in_flags;
    Dl_info image;
    if (0 == dladdr(in_address, &image))
    {
        TAVRO_TRACE(4, "dladdr failed.");
        return !io_state.m_result.IsNull();
    }
    TAVRO_TRACE(4, "dladdr successful.");
    if (image.dli_fname && MatchDMLib(image.dli_fname) && io_state.m_lastPath != image.dli_fname)
    {
        TAVRO_TRACE(4, "Detected possible driver manager.");
        // The image is mapped already (an address lies in it), so this opens
        // no new library.
        io_state.m_result = CheckLibrary(image.dli_fname, RTLD_LAZY | RTLD_LOCAL);
        io_state.m_lastPath = image.dli_fname;
    }
    return !io_state.m_result.IsNull();
}

// ---------------------------------------------------------------------------
// Detection

AutoPtr<DMCharacteristics::DMInfo> DMCharacteristics::DetectDriverManager()
{
    // A driver manager linked into the application shows in the main program.
    void* program = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    if (!program)
    {
        TAVRO_TRACE(4, "Handle not initialized.");
        return AutoPtr<DMInfo>();
    }
    AutoPtr<DMInfo> info = CheckHandle(program);
    if (!info.IsNull())
    {
        TAVRO_TRACE(4, "Driver manager info loaded.");
        return info;
    }

    // One the application loaded itself with local symbols is on the stack:
    // it called into the driver that is now being set up.
    const std::vector<void*> frames = CaptureStack();
    TAVRO_TSTACK(3);
    CheckAddressState state;
    for (size_t index = 0; index < frames.size(); ++index)
    {
        if (CheckAddress(frames[index], RTLD_LAZY | RTLD_LOCAL, state))
        {
            TAVRO_TRACE(4, "Driver manager info loaded at iteration: %d.", static_cast<int>(index));
            return AutoPtr<DMInfo>(state.m_result.Detach());
        }
    }
    TAVRO_TRACE(4, "All attempts to detect DM failed.");
    return AutoPtr<DMInfo>();
}

DMCharacteristics::DMCharacteristics() : m_encoding(ENC_INVALID)
{
    const AutoPtr<DMInfo> info = DetectDriverManager();
    if (info.IsNull())
    {
        // Without a recognisable driver manager assume unixODBC, the usual one
        // on Linux: its 2-byte SQLWCHAR read as 4-byte text would be garbled.
        m_name = DRIVERMANAGER_UNKNOWN;
        m_version = VERSION_UNKNOWN;
        m_odbcInstLibs = UNIXODBC_ODBCINSTLIB_VECTOR;
        m_encoding = ENC_UTF_16LE;
    }
    else
    {
        m_name = info->m_name;
        m_version = info->m_version;
        for (const DMConventions& conventions : KNOWN_DRIVER_MANAGERS)
        {
            if (conventions.m_name == m_name)
            {
                m_odbcInstLibs = conventions.m_odbcInstLibs;
                m_encoding = conventions.m_encoding;
                break;
            }
        }
    }
    TAVRO_TRACE(1, "Driver manager name: %s", m_name.c_str());
    TAVRO_TRACE(1, "Driver manager version: %s", m_version.c_str());
    TAVRO_TRACE(1, "Driver manager ODBCInstLib: %s",
                m_odbcInstLibs.empty() ? "Not loaded" : m_odbcInstLibs.front().c_str());
    TAVRO_TRACE(1, "Driver manager encoding %d", static_cast<int>(m_encoding));
}

// ---------------------------------------------------------------------------
// Diagnostic message truncation

int DMCharacteristics::DoNeedsDiagMessageTruncWorkaround(const std::string& in_symbolName)
{
    if (in_symbolName.size() < 3 || 0 != AsciiCompareNoCaseN(in_symbolName.c_str(), "SQL", 3))
    {
        return 2;
    }
    for (const char* diagnosticFunction : DIAGNOSTIC_FUNCTIONS)
    {
        if (ContainsCaseInsensitive(in_symbolName, diagnosticFunction))
        {
            return 1;
        }
    }
    return 0;
}

bool DMCharacteristics::NeedsDiagMessageTruncWorkaround() const
{
    const std::vector<void*> frames = CaptureStack();
    // Consecutive frames mostly lie in one image: match its path once.
    const char* lastImage = nullptr;
    bool lastImageIsDM = false;
    for (void* frame : frames)
    {
        Dl_info image;
        if (0 == dladdr(frame, &image) || !image.dli_fname)
        {
            continue;
        }
        if (image.dli_fname != lastImage)
        {
            lastImage = image.dli_fname;
            lastImageIsDM = MatchDMLib(image.dli_fname);
        }
        if (lastImageIsDM && image.dli_sname && 0 == DoNeedsDiagMessageTruncWorkaround(image.dli_sname))
        {
            return true;
        }
    }
    return false;
}

} // namespace Support
} // namespace Tavro
