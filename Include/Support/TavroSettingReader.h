// The process-wide store of the driver-wide settings (logging, memory manager,
// swap files, encodings, message files, locale, installer library), read once
// from one section of the configuration file, and the helper that finds the
// driver library's own directory.
#pragma once

#include "Support/CriticalSection.h"
#include "Support/EncodingInfo.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tavro {
namespace Support {

// All operations are static and hold one recursive lock for their whole run.
// The configuration file is looked for at the first read of any setting, in
// this order:
//   - the file the environment variable (default "TAVROINI") names, by
//     LocateFromVariable: a path names the file itself, whatever its name;
//     a directory holds the file under the configured name;
//   - without the variable (unset or empty): the driver library's own
//     directory, when the file is there;
//   - otherwise the working directory (the file name alone);
//   - then "$HOME/." followed by the file name, then "/etc/" and the name.
// Only the configured section is kept; keys arrive upper-cased and are found
// whatever the case of the name asked for. An ill-formed file raises
// IniParseError from the read that loads it, and the next read tries again.
//
// A load after Finalize (the driver started again in the same process)
// takes the settings of the previous load without reading the file again
// while the variable, HOME, and every candidate file keep their values,
// existence, identity, size and times; a load made within two seconds of a
// candidate's last change is not kept.
class TavroSettingReader
{
public:
    // How setting names are compared.
    enum KeyComparatorType : int32_t
    {
        // ASCII letters without case, byte-wise otherwise (strcasecmp).
        KEY_COMPARATOR_ASCII_CI = 0,
        // Unicode case folding of the names decoded from UTF-8.
        KEY_COMPARATOR_UNICODE_CI = 1,
        // As above with the Turkish-aware folding of the dotted and dotless i.
        KEY_COMPARATOR_UNICODE_TURKISH_CI = 2
    };

    // A strict weak ordering of setting names.
    class KeyComparator
    {
    public:
        typedef bool (*CompareFunction)(const std::string&, const std::string&);

        // in_cmpFn must not be null (the process ends otherwise).
        explicit KeyComparator(CompareFunction in_cmpFn);

        bool operator()(const std::string& in_left, const std::string& in_right) const
        {
            return m_cmpFn(in_left, in_right);
        }

        static bool DefaultCompare(const std::string& in_left, const std::string& in_right);

        // The comparator of a kind; a kind outside the enumeration ends the
        // process.
        static KeyComparator ForType(KeyComparatorType in_type);

    private:
        CompareFunction m_cmpFn;
    };

    // Told when the value of a setting it registered for changes.
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // Called on the reading thread with the reader's lock held; may call
        // back into the reader.
        virtual void OnSettingChanged(const std::string& in_name,
                                      const std::string& in_oldValue,
                                      const std::string& in_newValue) = 0;
    };

    // Switches the platform's optimized byte-encoding converters off when
    // "DisableOptimizedEncodingConverter" becomes true, on when it becomes
    // false.
    class TavroOptimizedEncoderListener : public Listener
    {
    public:
        void OnSettingChanged(const std::string& in_name,
                              const std::string& in_oldValue,
                              const std::string& in_newValue) override;
    };

    // Stores the file name, the name of the environment variable that may
    // give the file's path and the section. Reads nothing.
    static void InitializeInstance(const tavro_wstring& in_fileName,
                                   const tavro_wstring& in_envVariableName,
                                   const tavro_wstring& in_sectionName);

    // Replace the configuration file name (both do the same).
    static void SetConfigurationIniFile(const tavro_wstring& in_fileName);
    static void SetConfigurationBranding(const tavro_wstring& in_fileName);

    // The configuration file name. The reference stays valid; the name only
    // changes during start-up.
    static const tavro_wstring& GetConfigurationIniFile();

    static void SetUnixConfigEnvVariable(const tavro_wstring& in_envVariableName);

    // Where the configuration variable's value in_value places the file
    // whose configured name is in_fileName; false, changing nothing, when
    // the value is null or empty. A value ending in "/" or naming an
    // existing directory: that directory and in_fileName. Another value with
    // a "/": the text before the last "/" and the text after it. A value
    // without "/": an empty directory (the working directory, then the
    // user's and the system's) and the value as the name. Every reader of
    // driver-wide settings locates the file by this one rule.
    static bool LocateFromVariable(const char* in_value, const tavro_wstring& in_fileName,
                                   tavro_wstring& out_directory, tavro_wstring& out_fileName);

    // The value of a setting; the empty string when it is absent. The name
    // must not be empty (the process ends otherwise).
    static std::string ReadSetting(const std::string& in_valueName);

    // One listener for one name. Registering the same pair twice ends the
    // process; unregistering a pair that is not registered (Finalize drops
    // every pair) does nothing. The listener is not owned and must be
    // unregistered before it dies.
    static void RegisterListener(Listener& in_listener, const std::string& in_name);
    static void UnregisterListener(Listener& in_listener, const std::string& in_name);

    // Re-sorts every stored name under a new comparison. Raises
    // std::runtime_error, changing nothing, when two stored names would
    // become one.
    static void OverrideKeyComparator(KeyComparatorType in_type);

    // Back to the state after library load: no names, no settings, no
    // listeners but the reader's own; the next read loads the settings
    // again, from the file when it changed.
    static void Finalize();

    // How many times a configuration file was read in this process, for
    // tests of the kept load.
    static uint64_t GetFileLoadCount();

    // Typed getters. Each reads one fixed setting name.
    // "DRIVERMANAGERENCODING": "UTF-8", "UTF-16" or "UTF-32" exactly; unset:
    // the detected driver manager's encoding (unixODBC's UTF-16LE before
    // detection has run). Any other value raises StartupInitException.
    static EncodingType GetDriverManagerEncoding();
    // "TAVRO_APP_ANSI_ENCODING" from the environment, else "ANSIENCODING":
    // ENC_INVALID when unset; an unknown name raises StartupInitException.
    static EncodingType GetAppCharEncoding();
    // "ERRORMESSAGESPATH": unset gives the base path; an absolute value that
    // value and "/"; a relative one the base path, the value and "/".
    static std::string GetErrorMessagesPath(const std::string& in_basePath);
    // "DriverLocale", "en-US" when unset or when the file cannot be read.
    static std::string GetDriverLocale();
    static std::string GetLogFileCount();
    static std::string GetLogFileSize();
    static std::string GetLogLevel();
    static std::string GetLogNamespace();
    // "LogPath" and "/"; "./" when unset.
    static std::string GetLogPath();
    // "UseLogPrefix" is "true" (any case) or "1".
    static bool GetUseLogPrefix();
    static std::string GetEncryptSwapFile();
    // "ODBCInstLib" split at ":"; unset: the detected driver manager's
    // installer libraries (none when none was detected).
    static std::vector<std::string> GetODBCInstLibs();
    // "SWAPFILEPATH" and "/"; "/tmp/" when unset.
    static std::string GetSwapFilePath();
    // "TRACETOSTDERR" is exactly "1".
    static bool GetTraceToStdErr();
    static std::string GetMemoryStrategy();
    static std::string GetMemoryLimit();
    static std::string GetMemoryThresholdPercent();
    static std::string GetSwapDiskLimit();

    ~TavroSettingReader();

    TavroSettingReader(const TavroSettingReader&) = delete;
    TavroSettingReader& operator=(const TavroSettingReader&) = delete;

private:
    typedef std::map<std::string, std::string, KeyComparator> SettingsMap;
    typedef std::map<std::string, std::vector<Listener*>, KeyComparator> ListenersMap;

    TavroSettingReader();

    struct KeptLoad;

    void LoadIfNeeded();
    void LoadConfiguration();
    void ResolveLocation(tavro_wstring& out_directory, tavro_wstring& out_fileName) const;
    void ReadConfigurationFile(const tavro_wstring& in_directory, const tavro_wstring& in_fileName,
                               const tavro_wstring& in_section,
                               std::vector<std::pair<std::string, std::string>>& out_settings);
    void StoreLoadedSettings(const std::vector<std::pair<std::string, std::string>>& in_settings);
    std::string DoReadSetting(const std::string& in_valueName);
    void StoreSetting(const std::string& in_name, const std::string& in_value);
    void DoRegisterListener(Listener& in_listener, const std::string& in_name);
    void DoUnregisterListener(Listener& in_listener, const std::string& in_name);
    bool IsRegistered(const Listener& in_listener, const std::string& in_name) const;

    static TavroSettingReader s_instance;
    static CriticalSection s_criticalSection;

    KeyComparatorType m_keyComparatorType;
    SettingsMap m_customSettings;
    tavro_wstring m_configurationIniFile;
    tavro_wstring m_envVariableName;
    tavro_wstring m_sectionName;
    ListenersMap m_listeners;
    bool m_isLoaded;
    std::string m_defaultLocale;
    TavroOptimizedEncoderListener m_optimizedEncoderListener;
    std::unique_ptr<KeptLoad> m_keptLoad;
};

// The name the reader's own listener watches.
extern const std::string g_optimizedEncoderSetting; // "DisableOptimizedEncodingConverter"

// The directory of the driver library itself, a candidate place of the
// configuration file.
class DirectoryUtil
{
public:
    // The directory of the image holding this code, ending in "/"; empty when
    // the system cannot tell (asked again at the next call).
    static const tavro_wstring& GetDirectoryPath();

    // The file name of that image without its directory, e.g.
    // "libferrowodbc64.so"; empty when the system cannot tell.
    static tavro_wstring GetImageFileName();

private:
    // The image's full path as the dynamic loader knows it.
    static tavro_wstring FindImagePath();

    static tavro_wstring s_driverDirectoryPath;
    static CriticalSection DRIVER_PATH_CRITICAL_SECTION;
};

} // namespace Support
} // namespace Tavro
