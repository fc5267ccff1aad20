// The settings store: loading the configuration section, lookups, change
// listeners and the choice of name comparison.
#include "Support/TavroSettingReader.h"
#include "Support/NameCase.h"

#include "Support/ConfigurationFilesState.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ICU/IWStreamConverterFactory.h"
#include "Support/IniFileConfigurationReader.h"
#include "Support/Platform.h"
#include "Support/SecretRedaction.h"
#include "Support/Tavro.h"
#include "Support/Variant.h"
#include "Tools/trace.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <strings.h>

namespace Tavro {
namespace Support {

// Defined before the instance: its constructor registers for this name.
const std::string g_optimizedEncoderSetting("DisableOptimizedEncodingConverter");

CriticalSection TavroSettingReader::s_criticalSection;
TavroSettingReader TavroSettingReader::s_instance;

namespace {

const char* const DEFAULT_LOCALE = "en-US";

template <tavro_wstring::CaseInsensitiveBehaviour Behaviour>
bool TavroWStringCompare(const std::string& in_left, const std::string& in_right)
{
    const tavro_wstring left(in_left.data(), static_cast<int32_t>(in_left.size()), ENC_UTF_8);
    const tavro_wstring right(in_right.data(), static_cast<int32_t>(in_right.size()), ENC_UTF_8);
    return left.Compare(right, Behaviour) < 0;
}

bool FileExists(const tavro_wstring& in_path)
{
    struct stat status;
    return 0 == stat(in_path.GetAsPlatformString().c_str(), &status);
}

std::atomic<uint64_t> s_fileLoads{0};

// Every file a load from this directory and name may open, in the order the
// ini reader tries them, and the one beside the driver, whose presence
// decided the directory.
std::vector<std::string> CandidatePaths(const tavro_wstring& in_directory, const tavro_wstring& in_fileName)
{
    if (in_fileName.IsEmpty())
    {
        return {};
    }
    const std::string name = in_fileName.GetAsPlatformString();
    const std::string directory = in_directory.GetAsPlatformString();
    const char* home = std::getenv("HOME");
    return {directory.empty() ? name : directory + "/" + name, std::string(home ? home : "") + "/." + name,
            "/etc/" + name, DirectoryUtil::GetDirectoryPath().GetAsPlatformString() + name};
}

} // namespace

// What the last load read, kept past Finalize while its files stay as they
// were: a driver started again in the same process reads no file.
struct TavroSettingReader::KeptLoad
{
    ConfigurationFilesState state;
    // The section, and the name comparison that ordered the settings.
    std::string identity;
    std::vector<std::pair<std::string, std::string>> settings;
};

// KeyComparator --------------------------------------------------------------

TavroSettingReader::KeyComparator::KeyComparator(CompareFunction in_cmpFn) : m_cmpFn(in_cmpFn)
{
    TAVRO_ASSERT(m_cmpFn);
}

bool TavroSettingReader::KeyComparator::DefaultCompare(const std::string& in_left, const std::string& in_right)
{
    // The order of the two names as C strings, in one pass that ends at
    // either's first NUL: each read of a setting compares names a few
    // times, and measuring both first would walk them twice.
    const size_t common = std::min(in_left.size(), in_right.size());
    for (size_t at = 0; at < common; ++at)
    {
        const auto left = static_cast<unsigned char>(AsciiToLower(in_left[at]));
        const auto right = static_cast<unsigned char>(AsciiToLower(in_right[at]));
        if (left != right)
        {
            return left < right;
        }
        if ('\0' == left)
        {
            return false;
        }
    }
    // Past an equal common part the longer name is the greater, unless a NUL
    // ends it there.
    return (in_left.size() < in_right.size()) && ('\0' != in_right[common]);
}

TavroSettingReader::KeyComparator TavroSettingReader::KeyComparator::ForType(KeyComparatorType in_type)
{
    switch (in_type)
    {
    case KEY_COMPARATOR_ASCII_CI:
        return KeyComparator(&KeyComparator::DefaultCompare);
    case KEY_COMPARATOR_UNICODE_CI:
        return KeyComparator(&TavroWStringCompare<tavro_wstring::CI_BEHAVIOUR_DEFAULT>);
    case KEY_COMPARATOR_UNICODE_TURKISH_CI:
        return KeyComparator(&TavroWStringCompare<tavro_wstring::CI_BEHAVIOUR_TURKISH_I>);
    }
    TAVRO_ABORT_INVALID_ENUM(in_type);
}

// The reader's own listener ----------------------------------------------------

void TavroSettingReader::TavroOptimizedEncoderListener::OnSettingChanged(const std::string& in_name,
                                                                         const std::string& in_oldValue,
                                                                         const std::string& in_newValue)
{
    TAVRO_ASSERT(in_oldValue != in_newValue);
    const bool disable = Variant(in_newValue).GetBoolValue();
    if (!Platform::s_platform)
    {
        // Start-up creates the platform before the reader loads; a read
        // without one (a tool, a test) has no converters to switch.
        TAVRO_TRACE(2, "No platform object: %s=\"%s\" has no converters to switch.", in_name.c_str(),
                    RedactForLog(in_name, in_newValue).c_str());
        return;
    }
    Platform::s_platform->GetWStreamConverterFactory()->SetUseSiconv(!disable);
}

// Construction and lifecycle ---------------------------------------------------

TavroSettingReader::TavroSettingReader()
    : m_keyComparatorType(KEY_COMPARATOR_ASCII_CI),
      m_customSettings(KeyComparator::ForType(KEY_COMPARATOR_ASCII_CI)),
      m_listeners(KeyComparator::ForType(KEY_COMPARATOR_ASCII_CI)),
      m_isLoaded(false),
      m_defaultLocale(DEFAULT_LOCALE)
{
    DoRegisterListener(m_optimizedEncoderListener, g_optimizedEncoderSetting);
}

TavroSettingReader::~TavroSettingReader()
{
    const ListenersMap::iterator entry = m_listeners.find(g_optimizedEncoderSetting);
    if (m_listeners.end() != entry)
    {
        std::vector<Listener*>& list = entry->second;
        list.erase(std::remove(list.begin(), list.end(), &m_optimizedEncoderListener), list.end());
    }
}

void TavroSettingReader::InitializeInstance(const tavro_wstring& in_fileName, const tavro_wstring& in_envVariableName,
                                            const tavro_wstring& in_sectionName)
{
    CriticalSectionLock lock(s_criticalSection);
    SetConfigurationBranding(in_fileName);
    s_instance.m_envVariableName = in_envVariableName;
    s_instance.m_sectionName = in_sectionName;
}

void TavroSettingReader::SetConfigurationIniFile(const tavro_wstring& in_fileName)
{
    CriticalSectionLock lock(s_criticalSection);
    s_instance.m_configurationIniFile = in_fileName;
}

void TavroSettingReader::SetConfigurationBranding(const tavro_wstring& in_fileName)
{
    CriticalSectionLock lock(s_criticalSection);
    s_instance.m_configurationIniFile = in_fileName;
}

const tavro_wstring& TavroSettingReader::GetConfigurationIniFile()
{
    CriticalSectionLock lock(s_criticalSection);
    return s_instance.m_configurationIniFile;
}

void TavroSettingReader::SetUnixConfigEnvVariable(const tavro_wstring& in_envVariableName)
{
    CriticalSectionLock lock(s_criticalSection);
    s_instance.m_envVariableName = in_envVariableName;
}

void TavroSettingReader::Finalize()
{
    CriticalSectionLock lock(s_criticalSection);
    TavroSettingReader& self = s_instance;
    // The maps go back to the default ordering too: keeping an old ordering
    // under kind 0 would make a later override to kind 0 a no-op on maps
    // sorted another way.
    self.m_keyComparatorType = KEY_COMPARATOR_ASCII_CI;
    self.m_customSettings = SettingsMap(KeyComparator::ForType(KEY_COMPARATOR_ASCII_CI));
    self.m_listeners = ListenersMap(KeyComparator::ForType(KEY_COMPARATOR_ASCII_CI));
    self.m_configurationIniFile = tavro_wstring();
    self.m_envVariableName = tavro_wstring();
    self.m_sectionName = tavro_wstring();
    self.m_defaultLocale = DEFAULT_LOCALE;
    self.m_isLoaded = false;
    self.DoRegisterListener(self.m_optimizedEncoderListener, g_optimizedEncoderSetting);
}

// Loading ----------------------------------------------------------------------

void TavroSettingReader::LoadIfNeeded()
{
    if (!m_isLoaded)
    {
        LoadConfiguration();
    }
}

bool TavroSettingReader::LocateFromVariable(const char* in_value, const tavro_wstring& in_fileName,
                                            tavro_wstring& out_directory, tavro_wstring& out_fileName)
{
    if ((nullptr == in_value) || ('\0' == in_value[0]))
    {
        return false;
    }
    const tavro_wstring path(in_value);
    const int32_t slash = path.FindLast(tavro_wstring("/"));
    struct stat status;
    if ((slash == path.GetLength() - 1) || ((0 == stat(in_value, &status)) && S_ISDIR(status.st_mode)))
    {
        // "/" alone stays the root; a trailing "/" goes, as the readers add
        // their own before the name.
        out_directory = ((slash > 0) && (slash == path.GetLength() - 1)) ? path.Substr(0, slash) : path;
        out_fileName = in_fileName;
    }
    else if (slash >= 0)
    {
        out_directory = path.Substr(0, slash);
        out_fileName = path.Substr(slash + 1);
    }
    else
    {
        out_directory = tavro_wstring("");
        out_fileName = path;
    }
    return true;
}

void TavroSettingReader::ResolveLocation(tavro_wstring& out_directory, tavro_wstring& out_fileName) const
{
    out_fileName = m_configurationIniFile;
    out_directory = tavro_wstring("");
    const std::string variableName = m_envVariableName.GetAsPlatformString();
    const char* variableValue = variableName.empty() ? nullptr : std::getenv(variableName.c_str());
    if (!LocateFromVariable(variableValue, m_configurationIniFile, out_directory, out_fileName))
    {
        const tavro_wstring& driverDirectory = DirectoryUtil::GetDirectoryPath();
        if (!driverDirectory.IsEmpty() && FileExists(driverDirectory + out_fileName))
        {
            out_directory = driverDirectory.Substr(0, driverDirectory.GetLength() - 1);
        }
    }
}

void TavroSettingReader::LoadConfiguration()
{
    const tavro_wstring section = m_sectionName;
    tavro_wstring directory;
    tavro_wstring fileName;
    ResolveLocation(directory, fileName);
    // Taken before the file is read, so that an edit during the read shows
    // at the next load.
    std::vector<std::string> variables(1, "HOME");
    if (!m_envVariableName.IsEmpty())
    {
        variables.push_back(m_envVariableName.GetAsPlatformString());
    }
    ConfigurationFilesState state = ConfigurationFilesState::Take(variables, CandidatePaths(directory, fileName));
    const std::string identity =
        section.GetAsPlatformString() + '\n' + std::to_string(static_cast<int32_t>(m_keyComparatorType));

    if (!m_keptLoad || m_keptLoad->state != state || m_keptLoad->identity != identity)
    {
        std::unique_ptr<KeptLoad> load(new KeptLoad{std::move(state), identity, {}});
        ReadConfigurationFile(directory, fileName, section, load->settings);
        m_keptLoad.reset();
        if (load->state.IsSettled())
        {
            m_keptLoad = std::move(load);
        }
        else
        {
            StoreLoadedSettings(load->settings);
            return;
        }
    }
    StoreLoadedSettings(m_keptLoad->settings);
}

void TavroSettingReader::ReadConfigurationFile(const tavro_wstring& in_directory, const tavro_wstring& in_fileName,
                                               const tavro_wstring& in_section,
                                               std::vector<std::pair<std::string, std::string>>& out_settings)
{
    IniFileConfigurationReader::ConfigurationMap configMap{tavro_wstring::CaseInsensitiveComparator(
        KEY_COMPARATOR_UNICODE_TURKISH_CI == m_keyComparatorType ? tavro_wstring::CI_BEHAVIOUR_TURKISH_I
                                                                 : tavro_wstring::CI_BEHAVIOUR_DEFAULT)};
    if (in_fileName.IsEmpty())
    {
        // No name configured (or a variable ending in "/"): there is no file
        // to look for, and every candidate prefix alone names a directory.
        TAVRO_TRACE(2, "No configuration file name.");
    }
    else
    {
        IniFileConfigurationReader reader(false);
        reader.LoadConfiguration(configMap, in_directory, in_fileName, &in_section, false);
        s_fileLoads.fetch_add(1, std::memory_order_relaxed);
    }
    for (const auto& entry : configMap)
    {
        out_settings.emplace_back(entry.first.GetAsPlatformString(), entry.second.GetStringValue());
    }
}

void TavroSettingReader::StoreLoadedSettings(const std::vector<std::pair<std::string, std::string>>& in_settings)
{
    // Loaded from here on, before any listener is told: a listener that reads
    // a setting (the lock is recursive) must see this load, not start
    // another one that would tell it again, and again.
    m_isLoaded = true;
    for (const auto& entry : in_settings)
    {
        TAVRO_TRACE(2, "k=\"%s\" v=\"%s\"", entry.first.c_str(), RedactForLog(entry.first, entry.second).c_str());
        StoreSetting(entry.first, entry.second);
    }
    if (in_settings.empty())
    {
        TAVRO_TRACE(2, "configMap was empty.");
    }
}

uint64_t TavroSettingReader::GetFileLoadCount()
{
    return s_fileLoads.load(std::memory_order_relaxed);
}

// Lookups and stores -------------------------------------------------------------

std::string TavroSettingReader::ReadSetting(const std::string& in_valueName)
{
    CriticalSectionLock lock(s_criticalSection);
    return s_instance.DoReadSetting(in_valueName);
}

std::string TavroSettingReader::DoReadSetting(const std::string& in_valueName)
{
    TAVRO_ASSERT(!in_valueName.empty());
    LoadIfNeeded();
    // One search: a name not set is kept as empty where the search ended,
    // as storing an empty value would keep it, telling no listener.
    const SettingsMap::iterator place = m_customSettings.lower_bound(in_valueName);
    if ((m_customSettings.end() != place) && !m_customSettings.key_comp()(in_valueName, place->first))
    {
        return place->second;
    }
    m_customSettings.emplace_hint(place, in_valueName, std::string());
    return std::string();
}

void TavroSettingReader::StoreSetting(const std::string& in_name, const std::string& in_value)
{
    const std::string current = m_customSettings[in_name];
    if (current == in_value)
    {
        return;
    }
    const ListenersMap::const_iterator listeners = m_listeners.find(in_name);
    if (m_listeners.end() != listeners)
    {
        // A copy: a listener may register or unregister listeners while being
        // told. One unregistered meanwhile is not told (it may be gone).
        const std::vector<Listener*> toTell = listeners->second;
        for (Listener* listener : toTell)
        {
            TAVRO_ASSERT(listener);
            if (IsRegistered(*listener, in_name))
            {
                listener->OnSettingChanged(in_name, current, in_value);
            }
        }
    }
    m_customSettings[in_name] = in_value;
}

// Listeners ------------------------------------------------------------------------

bool TavroSettingReader::IsRegistered(const Listener& in_listener, const std::string& in_name) const
{
    const ListenersMap::const_iterator entry = m_listeners.find(in_name);
    return m_listeners.end() != entry &&
           entry->second.end() != std::find(entry->second.begin(), entry->second.end(), &in_listener);
}

void TavroSettingReader::RegisterListener(Listener& in_listener, const std::string& in_name)
{
    CriticalSectionLock lock(s_criticalSection);
    s_instance.DoRegisterListener(in_listener, in_name);
}

void TavroSettingReader::UnregisterListener(Listener& in_listener, const std::string& in_name)
{
    CriticalSectionLock lock(s_criticalSection);
    s_instance.DoUnregisterListener(in_listener, in_name);
}

void TavroSettingReader::DoRegisterListener(Listener& in_listener, const std::string& in_name)
{
    std::vector<Listener*>& list = m_listeners[in_name];
    if (list.end() != std::find(list.begin(), list.end(), &in_listener))
    {
        tavro_abort(__func__, __FILE__, __LINE__, "Attempted to register same <Listener, Key> combination twice.");
    }
    list.push_back(&in_listener);
}

void TavroSettingReader::DoUnregisterListener(Listener& in_listener, const std::string& in_name)
{
    // Finalize drops every list, and objects that registered may be torn
    // down after it in any order: a listener the reader no longer knows is
    // left alone rather than ending the host process.
    const ListenersMap::iterator entry = m_listeners.find(in_name);
    if (m_listeners.end() == entry)
    {
        TAVRO_TRACE(3, "No listeners on \"%s\": nothing to unregister.", in_name.c_str());
        return;
    }
    std::vector<Listener*>& list = entry->second;
    const std::vector<Listener*>::iterator found = std::find(list.begin(), list.end(), &in_listener);
    if (list.end() == found)
    {
        TAVRO_TRACE(3, "Listener not registered on \"%s\": nothing to unregister.", in_name.c_str());
        return;
    }
    *found = list.back();
    list.pop_back();
}

// Comparison override ------------------------------------------------------------------

void TavroSettingReader::OverrideKeyComparator(KeyComparatorType in_type)
{
    CriticalSectionLock lock(s_criticalSection);
    TavroSettingReader& self = s_instance;
    if (in_type == self.m_keyComparatorType)
    {
        return;
    }
    const KeyComparator comparator = KeyComparator::ForType(in_type);
    SettingsMap settings(self.m_customSettings.begin(), self.m_customSettings.end(), comparator);
    ListenersMap listeners(self.m_listeners.begin(), self.m_listeners.end(), comparator);
    if (settings.size() != self.m_customSettings.size())
    {
        throw std::runtime_error("Overriding key comparator merged existing settings!");
    }
    if (listeners.size() != self.m_listeners.size())
    {
        tavro_abort(__func__, __FILE__, __LINE__, "Should never happen.");
    }
    self.m_customSettings.swap(settings);
    self.m_listeners.swap(listeners);
    self.m_keyComparatorType = in_type;
}

} // namespace Support
} // namespace Tavro
