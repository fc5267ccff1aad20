#include "ODBC/ODBCIniReader.h"

#include "ODBC/ODBCInternalException.h"
#include "Support/ConfigurationFilesState.h"
#include "Support/CriticalSection.h"
#include "Support/CriticalSectionLock.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/SharedLibrary.h"
#include "Support/Tavro.h"
#include "Support/TavroSettingReader.h"
#include "Support/ThreadSafeLazy.h"
#include "Tools/trace.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tavro {
namespace ODBC {

using Support::EncodingType;
using Support::ErrorException;
using Support::ILogger;
using Support::LocalizableDiagnostic;
using Support::LocalizableString;
using Support::SharedLibrary;
using Support::tavro_wstring;

namespace {

const char* const g_odbcini = ".odbc.ini";
const char* const g_odbcinstinit = ".odbcinst.ini";

const char* const GET_PRIVATE_PROFILE_STRING = "SQLGetPrivateProfileString";

// Section, key (null: the list of the section's keys), default, buffer,
// buffer size in bytes, file name; answers the bytes placed in the buffer.
typedef int (*GetPrivateProfileStringFunction)(const char*, const char*, const char*, char*, int, const char*);

// Buffers start small (a DSN holds a few short keys) and double while a
// result fills them, up to a bound that no sane configuration reaches.
constexpr int32_t INITIAL_BUFFER_SIZE = 4096;
constexpr int32_t MAX_BUFFER_SIZE = 1 << 20;

// The installer libraries hand out key lists of whole names only, or cut
// inside a name, depending on library and version, and their counts differ
// too. unixODBC stops before the first name that does not fit and answers
// the bytes of the names it did copy, so its cut list looks complete; it
// keeps a name within one configuration line of 1000 bytes, so a list that
// leaves more room than that after its end was not cut.
constexpr int32_t KEY_NAME_ROOM = 1024;

// Accepts a candidate that exports the installer function, remembering it.
class ODBCInstLibPredicate : public SharedLibrary::Predicate
{
public:
    bool IsAcceptable(const SharedLibrary& in_library) const override
    {
        m_symbol = nullptr;
        m_symbol = in_library.GetSymbol(GET_PRIVATE_PROFILE_STRING, false);
        return nullptr != m_symbol;
    }

    // The function found in the candidate judged last.
    mutable void* m_symbol = nullptr;
};

// The loaded installer function and the library that holds it (or the
// running program).
struct ODBCInstLib
{
    // The library is chosen first; the predicate then holds the function of
    // the candidate it accepted.
    ODBCInstLib(const std::vector<tavro_wstring>& in_candidates, const ODBCInstLibPredicate& in_predicate)
        : m_library(in_candidates, in_predicate, nullptr),
          GetPrivateProfileStringFn(reinterpret_cast<GetPrivateProfileStringFunction>(in_predicate.m_symbol))
    {
        TAVRO_ASSERT(nullptr != GetPrivateProfileStringFn);
        // The installer library caches what it reads in memory of its own:
        // unloaded with the driver, it would leak that at every unload.
        m_library.KeepLoadedForProcess();
    }

    SharedLibrary m_library;
    GetPrivateProfileStringFunction GetPrivateProfileStringFn;
    // The installer libraries are not safe to call from several threads
    // (unixODBC writes the paths of its files into static buffers on every
    // call), so reads through them take turns.
    mutable Support::CriticalSection m_callLock;
};

std::vector<tavro_wstring> InstallerCandidates()
{
    // The empty name stands for the running program and its global symbols.
    std::vector<tavro_wstring> candidates(1, tavro_wstring(""));
    for (const std::string& name : Support::TavroSettingReader::GetODBCInstLibs())
    {
        candidates.push_back(tavro_wstring(name.data(), static_cast<int32_t>(name.size()), Support::ENC_UTF_8));
    }
    return candidates;
}

class ODBCInstLibSingleton : public Support::ThreadSafeLazy<const ODBCInstLib, ODBCInstLibSingleton>
{
public:
    // Empties the holder and hands over the record, null when none is
    // loaded. Runs at the driver's teardown, when no read can start.
    const ODBCInstLib* Release() { return HasInstance() ? TakeInstance() : nullptr; }

protected:
    using ThreadSafeLazy::DoCreateInstance;

    const ODBCInstLib* DoCreateInstance() override
    {
        try
        {
            ODBCInstLibPredicate predicate;
            return new ODBCInstLib(InstallerCandidates(), predicate);
        }
        catch (const ErrorException& e)
        {
            TAVRO_TRACE(1, "No installer function: %s", e.GetMessageKeyOrText().GetAsUTF8().c_str());
            throw ODBCInternalException(
                LocalizableDiagnostic(Support::ODBC_ERROR, tavro_wstring("NoSQLGetPrivateProfileString"),
                                      std::vector<LocalizableString>(1, e.GetLocalizableDiagnostic())));
        }
    }
};

ODBCInstLibSingleton s_odbcInstLib;

const char* FileNameOf(ODBCIniReader::Source in_source)
{
    switch (in_source)
    {
        case ODBCIniReader::ODBC_INI:
            return g_odbcini;
        case ODBCIniReader::ODBCINST_INI:
            return g_odbcinstinit;
    }
    Support::tavro_abort(__func__, __FILE__, __LINE__, "Invalid enum value %ld", static_cast<long>(in_source));
}

// Walks the NUL-ended names from the start of the buffer to the empty name
// that closes the list, handing each to in_visit (name, length). Answers the
// offset of that empty name, or the size when the list runs to the end of
// the buffer without one; a name cut by the end is not visited.
template <typename Visit>
size_t WalkKeyList(const std::vector<char>& in_buffer, size_t in_size, Visit in_visit)
{
    size_t position = 0;
    while (position < in_size)
    {
        const size_t length = strnlen(in_buffer.data() + position, in_size - position);
        if (position + length >= in_size)
        {
            return in_size;
        }
        if (0 == length)
        {
            return position;
        }
        in_visit(in_buffer.data() + position, length);
        position += length + 1;
    }
    return in_size;
}

// True when the key list in the buffer may lack names: the count says the
// buffer is full, the list runs to its end without its closing empty name,
// or too little room is left after it for the next name to have fitted.
bool IsKeyListCut(const std::vector<char>& in_buffer, int32_t in_size, int32_t in_count)
{
    if (in_count >= in_size - 1)
    {
        return true;
    }
    const size_t size = static_cast<size_t>(in_size);
    const size_t end = WalkKeyList(in_buffer, size, [](const char*, size_t) {});
    return (end == size) || ((size - end - 1) < static_cast<size_t>(KEY_NAME_ROOM));
}

// What one read of a section gave: its keys and values in the order read,
// and the warnings about cut lists and values the read gave.
struct SectionRead
{
    std::vector<std::pair<tavro_wstring, tavro_wstring>> m_entries;
    std::vector<std::string> m_warnings;
};

void WarnCut(ILogger* in_log, const std::string& in_message)
{
    TAVRO_TRACE(2, "%s", in_message.c_str());
    if ((nullptr != in_log) && (in_log->GetLogLevel() > Support::LOG_ERROR))
    {
        in_log->LogWarning("Tavro::ODBC", "ODBCIniReader", "GetKeyValuePairs", "%s", in_message.c_str());
    }
}

// One read of one section: the installer function, the narrow names it
// takes and the buffers, which keep the size they have grown to.
class SectionReader
{
public:
    SectionReader(const ODBCInstLib& in_lib, const char* in_fileName, const tavro_wstring& in_section,
                  const std::string& in_unreadValue, ILogger* in_log)
        : m_function(in_lib.GetPrivateProfileStringFn),
          m_fileName(in_fileName),
          m_unreadValue(in_unreadValue),
          m_encoding(tavro_wstring::s_appCharEncoding.load()),
          m_section(in_section.GetAsAnsiString(m_encoding)),
          m_log(in_log),
          m_valueSize(INITIAL_BUFFER_SIZE)
    {
    }

    void Read(SectionRead& io_out)
    {
        const int32_t keysSize = ReadKeyList(io_out);
        if (keysSize <= 0)
        {
            return;
        }
        WalkKeyList(m_keys, static_cast<size_t>(keysSize),
                    [this, &io_out](const char* in_name, size_t in_length) { ReadKey(in_name, in_length, io_out); });
    }

private:
    // Calls the installer function into a buffer of in_size bytes. The buffer
    // keeps one byte more, always NUL, since a cut result may come without
    // its terminator.
    int32_t Call(const char* in_key, std::vector<char>& io_buffer, int32_t in_size)
    {
        if (io_buffer.size() != static_cast<size_t>(in_size) + 1)
        {
            io_buffer.assign(static_cast<size_t>(in_size) + 1, '\0');
        }
        io_buffer[0] = '\0';
        io_buffer[static_cast<size_t>(in_size)] = '\0';
        // A key list is read afresh by every installer, and iODBC answers
        // the default as the list of a missing section: it gets none.
        const char* const defaultText = (nullptr == in_key) ? "" : m_unreadValue.c_str();
        return m_function(m_section.c_str(), in_key, defaultText, io_buffer.data(), in_size, m_fileName);
    }

    // The key list into m_keys; answers the buffer size it was read with, or
    // 0 when the section has no keys.
    int32_t ReadKeyList(SectionRead& io_out)
    {
        int32_t size = INITIAL_BUFFER_SIZE;
        int32_t count = CallForKeys(size);
        while (count > 0 && IsKeyListCut(m_keys, size, count) && size < MAX_BUFFER_SIZE)
        {
            size *= 2;
            count = CallForKeys(size);
        }
        if (count <= 0)
        {
            TAVRO_TRACE(3, "No keys in section \"%s\" of %s", m_section.c_str(), m_fileName);
            return 0;
        }
        if (IsKeyListCut(m_keys, size, count))
        {
            Warn(io_out, "The key list of section \"" + m_section + "\" fills " + std::to_string(size) +
                             " bytes and may be cut: later keys are not read.");
        }
        return size;
    }

    int32_t CallForKeys(int32_t in_size)
    {
        // A fresh buffer each time: the list is walked up to its empty name.
        m_keys.assign(static_cast<size_t>(in_size) + 1, '\0');
        return Call(nullptr, m_keys, in_size);
    }

    void ReadKey(const char* in_name, size_t in_length, SectionRead& io_out)
    {
        tavro_wstring key(in_name, static_cast<int32_t>(in_length), m_encoding);
        key.Trim();
        const std::string narrowKey = key.GetAsAnsiString(m_encoding);
        int32_t valueLength = ReadValue(narrowKey, io_out);
        if (m_unreadValue == m_value.data())
        {
            // The key left the section between the reads of its list and
            // of its value: the installer answered the default.
            valueLength = 0;
        }
        const tavro_wstring value(m_value.data(), valueLength, m_encoding);
        // Values stay out of the trace: which keys are secret is the data
        // store's to say, and the reader does not know it.
        TAVRO_TRACE(3, "%s: \"%s\", %d bytes", m_section.c_str(), narrowKey.c_str(), valueLength);
        io_out.m_entries.emplace_back(key, value);
    }

    // The key's value into m_value; answers its length in bytes.
    int32_t ReadValue(const std::string& in_key, SectionRead& io_out)
    {
        // A value that fills the buffer (unixODBC answers size - 1 for it,
        // iODBC more than the size) may be longer: read it again in a larger one.
        int32_t count = Call(in_key.c_str(), m_value, m_valueSize);
        while (count >= m_valueSize - 1 && m_valueSize < MAX_BUFFER_SIZE)
        {
            m_valueSize *= 2;
            count = Call(in_key.c_str(), m_value, m_valueSize);
        }
        if (count >= m_valueSize - 1)
        {
            Warn(io_out, "The value of key \"" + in_key + "\" in section \"" + m_section + "\" fills " +
                             std::to_string(m_valueSize) + " bytes and may be cut.");
        }
        return static_cast<int32_t>(strnlen(m_value.data(), static_cast<size_t>(m_valueSize)));
    }

    void Warn(SectionRead& io_out, const std::string& in_message)
    {
        WarnCut(m_log, in_message);
        io_out.m_warnings.push_back(in_message);
    }

    GetPrivateProfileStringFunction m_function;
    const char* m_fileName;
    // The default handed to every call; see SectionCache::UnreadValue.
    const std::string m_unreadValue;
    EncodingType m_encoding;
    std::string m_section;
    ILogger* m_log;
    std::vector<char> m_keys;
    std::vector<char> m_value;
    int32_t m_valueSize;
};

std::string Variable(const char* in_name)
{
    const char* value = std::getenv(in_name);
    return (nullptr != value) ? value : "";
}

// The variables that place the driver managers' configuration files.
const std::vector<std::string>& PlacingVariables()
{
    static const std::vector<std::string> variables = {"ODBCINI",    "ODBCSYSINI",     "ODBCINSTINI", "SYSODBCINI",
                                                       "SYSODBCINSTINI", "ODBCSEARCH", "HOME"};
    return variables;
}

// The variable's value, else in_default.
std::string VariableOr(const char* in_name, const std::string& in_default)
{
    const std::string value = Variable(in_name);
    return value.empty() ? in_default : value;
}

// Every file unixODBC or iODBC may read a section from, as the variables
// place them now: the user's and the system's data sources and drivers. A
// file a variable replaces is not among them: a process whose variables
// point at files of its own does not depend on the machine's.
std::vector<std::string> ConfigurationPaths()
{
    const std::string home = Variable("HOME");
    const std::string userSources = VariableOr("ODBCINI", home + "/.odbc.ini");
    const std::string driversFile = Variable("ODBCINSTINI");
    // unixODBC: the system directory holds odbc.ini and odbcinst.ini (or
    // the ODBCINSTINI it names relative to that directory).
    const std::string systemDirectory = VariableOr("ODBCSYSINI", "/etc");
    std::vector<std::string> paths = {userSources, home + "/.odbcinst.ini", systemDirectory + "/odbc.ini"};
    if (driversFile.empty())
    {
        paths.push_back(systemDirectory + "/odbcinst.ini");
    }
    else
    {
        paths.push_back(('/' == driversFile[0]) ? driversFile : systemDirectory + "/" + driversFile);
    }
    // iODBC: the system files by their own variables; ODBCINSTINI names the
    // user's drivers file.
    paths.push_back(VariableOr("SYSODBCINI", "/etc/odbc.ini"));
    paths.push_back(VariableOr("SYSODBCINSTINI", "/etc/odbcinst.ini"));
    paths.push_back(driversFile);
    return paths;
}

std::atomic<uint64_t> s_installerReads{0};

std::atomic<uint64_t> s_unsettledReads{0};

// The sections read through the installer while the configuration files
// stay as they were, as the driver managers keep theirs: a connect that
// finds its sections here reads no file, only the files' states.
class SectionCache
{
public:
    // The section's read, from the cache while the files are unchanged,
    // else through the installer function (and kept when no file changed
    // within the tick of its time before the read).
    SectionRead Read(const ODBCInstLib& in_lib, const char* in_fileName, const tavro_wstring& in_section,
                     ILogger* in_log)
    {
        const Support::ConfigurationFilesState now =
            Support::ConfigurationFilesState::Take(PlacingVariables(), ConfigurationPaths());
        const EncodingType encoding = tavro_wstring::s_appCharEncoding.load();
        // Installer libraries read the same files differently (long lines).
        const std::string key = in_lib.m_library.GetLibraryPath().GetAsUTF8() + '\n' + in_fileName + '\n' +
                                std::to_string(static_cast<int>(encoding)) + '\n' + in_section.GetAsUTF8();
        Support::CriticalSectionLock lock(m_lock);
        if (now != m_state)
        {
            m_sections.clear();
            m_state = now;
        }
        const auto found = m_sections.find(key);
        if (m_sections.end() != found)
        {
            for (const std::string& warning : found->second.m_warnings)
            {
                WarnCut(in_log, warning);
            }
            return found->second;
        }
        SectionRead read;
        {
            Support::CriticalSectionLock oneReadAtATime(in_lib.m_callLock);
            SectionReader reader(in_lib, in_fileName, in_section, UnreadValue(now), in_log);
            reader.Read(read);
            s_installerReads.fetch_add(1, std::memory_order_relaxed);
        }
        if (now.IsSettled())
        {
            m_sections.emplace(key, read);
        }
        return read;
    }

private:
    // The default text of the installer calls, which names the state of the
    // files. unixODBC's installer keeps each value it read for about 20
    // seconds, keyed by section, key, file name and default text, and goes
    // on answering an expired value until it purges it, one expired value
    // per call, the newest first: with the same default, the old value of
    // an edited DSN came back for as long as the process's rhythm of calls
    // took to purge it, 20 seconds and often much more. A default of its
    // own for each state of the files makes the first read after an edit a
    // read of the file, and later reads in that state find the installer's
    // copy. A state whose files changed within their time's tick (which a
    // further edit could leave as it is) gets a default for each read.
    static std::string UnreadValue(const Support::ConfigurationFilesState& in_state)
    {
        std::string text = "<ferrow unread " + in_state.Fingerprint();
        if (!in_state.IsSettled())
        {
            // The counter's address tells this library's reads from those of
            // another copy of this code in the process.
            text += " " + std::to_string(reinterpret_cast<uintptr_t>(&s_unsettledReads)) + " " +
                    std::to_string(s_unsettledReads.fetch_add(1, std::memory_order_relaxed));
        }
        return text + ">";
    }

    Support::CriticalSection m_lock;
    Support::ConfigurationFilesState m_state;
    std::map<std::string, SectionRead> m_sections;
};

SectionCache s_sectionCache;

} // namespace

void ODBCIniReader::GetKeyValuePairs(Source in_source,
                                     const tavro_wstring& in_section,
                                     DSI::DSIConnSettingRequestMap& io_out,
                                     ILogger* in_log)
{
    const SectionRead read = s_sectionCache.Read(*s_odbcInstLib.GetInstance(), FileNameOf(in_source), in_section,
                                                 in_log);
    for (const auto& entry : read.m_entries)
    {
        io_out[entry.first] = entry.second;
    }
}

uint64_t ODBCIniReader::GetInstallerReadCount()
{
    return s_installerReads.load(std::memory_order_relaxed);
}

void ODBCIniReader::UnloadODBCInstLib()
{
    std::unique_ptr<const ODBCInstLib> lib(s_odbcInstLib.Release());
    TAVRO_TRACE(3, "Installer library %s", (nullptr != lib) ? "unloaded" : "was not loaded");
}

} // namespace ODBC
} // namespace Tavro
