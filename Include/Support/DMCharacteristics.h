// Which ODBC driver manager loaded the driver, and what follows from it: the
// wide-character encoding of its SQLWCHAR and the file names of its installer
// library.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavro
{
namespace Support
{

// Driver-manager names and versions, as DMCharacteristics reports them and
// other layers compare them.
inline const std::string DRIVERMANAGER_UNKNOWN = "Unknown";
inline const std::string IODBC_NAME = "iODBC";
inline const std::string UNIXODBC_NAME = "unixODBC";
inline const std::string TAVRODM_NAME = "TavroDM";
inline const std::string DDDM_NAME = "DataDirect Driver Manager";

inline const std::string UNIXODBC_VERSION_OLD = "2.2.12 or earlier";
inline const std::string UNIXODBC_VERSION_NEW = "2.2.14 or 2.3.x branch";
inline const std::string VERSION_UNKNOWN = "Unknown";

// The installer library (SQLGetPrivateProfileString and friends) of each
// driver manager.
inline const char* const IODBC_ODBCINSTLIBS[] = {"libiodbcinst.so.2"};
inline const char* const UNIXODBC_ODBCINSTLIBS[] = {"libodbcinst.so.2"};
inline const char* const TAVRODM_ODBCINSTLIBS[] = {"libodbcinst.so.2"};
inline const char* const DDDM_ODBCINSTLIBS[] = {"libodbcinst.so.2"};

inline const std::vector<std::string> IODBC_ODBCINSTLIB_VECTOR(std::begin(IODBC_ODBCINSTLIBS),
                                                               std::end(IODBC_ODBCINSTLIBS));
inline const std::vector<std::string> UNIXODBC_ODBCINSTLIB_VECTOR(std::begin(UNIXODBC_ODBCINSTLIBS),
                                                                  std::end(UNIXODBC_ODBCINSTLIBS));
inline const std::vector<std::string> TAVRODM_ODBCINSTLIB_VECTOR(std::begin(TAVRODM_ODBCINSTLIBS),
                                                                 std::end(TAVRODM_ODBCINSTLIBS));
inline const std::vector<std::string> DDDM_ODBCINSTLIB_VECTOR(std::begin(DDDM_ODBCINSTLIBS),
                                                              std::end(DDDM_ODBCINSTLIBS));

/// Detects the driver manager once, at construction, by looking for symbols
/// that only it exports: first in the main program (a driver manager linked
/// into the application), then in the images on the calling thread's stack
/// whose file names look like a driver-manager library (a driver manager
/// that the application loaded itself, with local symbols). Nothing here
/// raises; what cannot be probed is traced and skipped.
///
/// One instance per process (a SingletonWrapperT), built by the driver's
/// start-up; read-only afterwards.
class DMCharacteristics
{
public:
    /// The outcome of one probe.
    struct DMInfo
    {
        DMInfo(const std::string& in_name, const std::string& in_version) : m_name(in_name), m_version(in_version)
        {
        }

        std::string m_name;
        std::string m_version;
    };

    /// Carried along a stack walk: the result so far and the image path
    /// probed last, so that consecutive frames in one library probe it once.
    struct CheckAddressState
    {
        AutoPtr<DMInfo> m_result;
        std::string m_lastPath;
    };

    /// Detects the driver manager and fills the fields. With none detected,
    /// name and version are "Unknown" and unixODBC's conventions apply (its
    /// installer library and UTF-16LE), the common case on Linux.
    DMCharacteristics();

    const std::string& GetDriverManagerName() const { return m_name; }
    const std::string& GetDriverManagerVersion() const { return m_version; }
    const std::vector<std::string>& GetODBCInstLibs() const { return m_odbcInstLibs; }
    /// The encoding of the driver manager's SQLWCHAR text; ENC_INVALID for a
    /// name outside the known ones.
    EncodingType GetEncoding() const { return m_encoding; }

    /// Whether the diagnostic call being served comes from inside another API
    /// function of the driver manager (so its message must be cut to fit the
    /// driver manager's own buffer). Looks at the calling thread's stack only
    /// as far as the driver manager's frames that called the driver, and only
    /// once per calling site: a call whose chain of return addresses up to
    /// there is one the thread has seen answers as before.
    bool NeedsDiagMessageTruncWorkaround() const;

    /// How many stack walks NeedsDiagMessageTruncWorkaround made in the
    /// process so far.
    static uint64_t GetDiagnosticStackWalkCount();

    /// The driver manager in the process, or null.
    static AutoPtr<DMInfo> DetectDriverManager();

    /// Probes one loaded image for the driver managers' marker symbols, then
    /// closes the handle (in every case). Null for no image or no marker.
    static AutoPtr<DMInfo> CheckHandle(void* in_handle);

    /// Opens an image by path with dlopen flags and probes it; null when it
    /// does not open.
    static AutoPtr<DMInfo> CheckLibrary(const std::string& in_path, int in_flags);

    /// Probes the image containing a code address when its path looks like a
    /// driver-manager library and differs from the one probed last. Returns
    /// whether the state now holds a result. The flags are not used.
    static bool CheckAddress(void* in_address, int in_flags, CheckAddressState& io_state);

    /// A driver manager compiled into the program or a library on the stack
    /// (iodbctest), recognised by its own message prefix in the read-only
    /// data of the images that called the driver; null when none holds one.
    static AutoPtr<DMInfo> DetectBuiltInDriverManager(const std::vector<void*>& in_frames);

    /// Whether an image path looks like a driver-manager library (libodbc.so.2,
    /// libiodbc.so.2, libodbc.2.dylib, ...): not the installer libraries, nor a
    /// file whose name continues after "odbc" with other letters.
    static bool MatchDMLib(const std::string& in_path);

    /// Classifies a function name of the driver manager: 2 not an ODBC
    /// function, 1 a diagnostic function, 0 any other ODBC function.
    static int DoNeedsDiagMessageTruncWorkaround(const std::string& in_symbolName);

private:
    std::string m_name;
    std::string m_version;
    std::vector<std::string> m_odbcInstLibs;
    EncodingType m_encoding;
};

} // namespace Support
} // namespace Tavro
