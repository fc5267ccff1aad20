#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {

// What a read of configuration files depended on: the values of the
// environment variables that place the files and, for every file the read
// may have looked at, whether it was there, which file it was, its size and
// its times. A read is kept while a fresh state equals the one taken before
// it, as the driver managers keep theirs while the files' times stay.
class ConfigurationFilesState
{
public:
    // Equal to no state that was taken.
    ConfigurationFilesState();

    // The variables' values now and the files at the paths now; an empty path
    // is skipped.
    static ConfigurationFilesState Take(const std::vector<std::string>& in_variables,
                                        const std::vector<std::string>& in_paths);

    bool operator==(const ConfigurationFilesState& in_other) const;
    bool operator!=(const ConfigurationFilesState& in_other) const { return !(*this == in_other); }

    // False when a file was modified so shortly before the state was taken
    // (or in the future) that an edit right after could leave its time as it
    // is: file times advance by the file system's tick, not per write. A read
    // made then is not kept.
    bool IsSettled() const;
    // The same with a longer quiet time: a reader that keeps its own copy of
    // the files for a while (the driver manager's installer library) may
    // still answer with the old text that long after an edit.
    bool IsSettledFor(time_t in_seconds) const;

    // A short text that differs between states that differ (variables and
    // files; not the time the state was taken), the same for equal states:
    // a name for what the files held, for readers that key a copy of their
    // own by a text the caller chooses.
    std::string Fingerprint() const;

private:
    struct Variable
    {
        bool isSet;
        std::string value;
    };

    struct File
    {
        std::string path;
        bool exists;
        dev_t device;
        ino_t inode;
        off_t size;
        timespec modified;
        timespec changed;
    };

    bool m_isTaken;
    timespec m_takenAt;
    std::vector<Variable> m_variables;
    std::vector<File> m_files;
};

} // namespace Support
} // namespace Tavro
