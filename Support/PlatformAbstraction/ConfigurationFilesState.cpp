#include "Support/ConfigurationFilesState.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>

namespace Tavro {
namespace Support {

namespace {

// Longer than the coarsest file time tick a configuration file may sit on
// (two seconds on FAT, one on older file systems).
constexpr time_t SETTLE_SECONDS = 2;

bool SameTime(const timespec& in_left, const timespec& in_right)
{
    return in_left.tv_sec == in_right.tv_sec && in_left.tv_nsec == in_right.tv_nsec;
}

// 64-bit FNV-1a, fed field by field.
class Digest
{
public:
    void Add(const void* in_bytes, size_t in_length)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(in_bytes);
        for (size_t i = 0; i < in_length; ++i)
        {
            m_value = (m_value ^ bytes[i]) * 1099511628211ull;
        }
    }

    void Add(const std::string& in_text)
    {
        Add(in_text.data(), in_text.size());
        // The length ends the text, so that "ab"+"c" differs from "a"+"bc".
        const uint64_t length = in_text.size();
        Add(&length, sizeof(length));
    }

    template <typename Number>
    void AddNumber(Number in_number)
    {
        Add(&in_number, sizeof(in_number));
    }

    std::string Hex() const
    {
        static const char DIGITS[] = "0123456789abcdef";
        std::string hex(16, '0');
        for (size_t i = 0; i < hex.size(); ++i)
        {
            hex[hex.size() - 1 - i] = DIGITS[(m_value >> (4 * i)) & 0xF];
        }
        return hex;
    }

private:
    uint64_t m_value = 14695981039346656037ull;
};

} // namespace

ConfigurationFilesState::ConfigurationFilesState() : m_isTaken(false), m_takenAt()
{
}

ConfigurationFilesState ConfigurationFilesState::Take(const std::vector<std::string>& in_variables,
                                                      const std::vector<std::string>& in_paths)
{
    ConfigurationFilesState state;
    state.m_isTaken = true;
    clock_gettime(CLOCK_REALTIME, &state.m_takenAt);
    for (const std::string& name : in_variables)
    {
        const char* value = std::getenv(name.c_str());
        state.m_variables.push_back(Variable{nullptr != value, (nullptr != value) ? value : ""});
    }
    for (const std::string& path : in_paths)
    {
        if (path.empty())
        {
            continue;
        }
        struct stat status;
        File file{path, 0 == stat(path.c_str(), &status), 0, 0, 0, timespec(), timespec()};
        if (file.exists)
        {
            file.device = status.st_dev;
            file.inode = status.st_ino;
            file.size = status.st_size;
            file.modified = status.st_mtim;
            file.changed = status.st_ctim;
        }
        state.m_files.push_back(file);
    }
    return state;
}

bool ConfigurationFilesState::operator==(const ConfigurationFilesState& in_other) const
{
    if (!m_isTaken || !in_other.m_isTaken || m_variables.size() != in_other.m_variables.size() ||
        m_files.size() != in_other.m_files.size())
    {
        return false;
    }
    for (size_t i = 0; i < m_variables.size(); ++i)
    {
        const Variable& mine = m_variables[i];
        const Variable& theirs = in_other.m_variables[i];
        if (mine.isSet != theirs.isSet || mine.value != theirs.value)
        {
            return false;
        }
    }
    for (size_t i = 0; i < m_files.size(); ++i)
    {
        const File& mine = m_files[i];
        const File& theirs = in_other.m_files[i];
        if (mine.path != theirs.path || mine.exists != theirs.exists)
        {
            return false;
        }
        if (mine.exists && (mine.device != theirs.device || mine.inode != theirs.inode || mine.size != theirs.size ||
                            !SameTime(mine.modified, theirs.modified) || !SameTime(mine.changed, theirs.changed)))
        {
            return false;
        }
    }
    return true;
}

std::string ConfigurationFilesState::Fingerprint() const
{
    Digest digest;
    digest.AddNumber(m_isTaken);
    for (const Variable& variable : m_variables)
    {
        digest.AddNumber(variable.isSet);
        digest.Add(variable.value);
    }
    for (const File& file : m_files)
    {
        digest.Add(file.path);
        digest.AddNumber(file.exists);
        digest.AddNumber(file.device);
        digest.AddNumber(file.inode);
        digest.AddNumber(file.size);
        digest.AddNumber(file.modified.tv_sec);
        digest.AddNumber(file.modified.tv_nsec);
        digest.AddNumber(file.changed.tv_sec);
        digest.AddNumber(file.changed.tv_nsec);
    }
    return digest.Hex();
}

bool ConfigurationFilesState::IsSettled() const
{
    return IsSettledFor(SETTLE_SECONDS);
}

bool ConfigurationFilesState::IsSettledFor(time_t in_seconds) const
{
    if (!m_isTaken)
    {
        return false;
    }
    for (const File& file : m_files)
    {
        if (file.exists && file.modified.tv_sec + in_seconds > m_takenAt.tv_sec)
        {
            return false;
        }
    }
    return true;
}

} // namespace Support
} // namespace Tavro
