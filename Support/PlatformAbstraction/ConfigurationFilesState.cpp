#include "Support/ConfigurationFilesState.h"

#include <sys/stat.h>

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
