// The WebHDFS name node of webhdfs_server.py for the temporary-table tests:
// started on a free port in a directory of its own, seeded and inspected
// through its state file, and turned through its knob files.
#pragma once

#include "oauth_testing.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace FerrowTest {

// The WebHDFS name node of webhdfs_server.py, on a free port.
class WebHdfsServer
{
public:
    WebHdfsServer()
        : m_directory("ferrow-webhdfs-"),
          m_process({"python3", FERROW_WEBHDFS_SERVER_SCRIPT, m_directory.Path()}, m_directory / "stderr.log")
    {
        m_port = std::atoi(m_process.ReadLine().c_str());
        EXPECT_GT(m_port, 0) << ReadWholeFile(m_directory / "stderr.log");
    }

    int Port() const { return m_port; }

    // in_files: JSON members "path": {...} (see webhdfs_server.py).
    void Seed(uint64_t in_now, const std::string& in_files)
    {
        WriteWholeFile(m_directory / "state.json",
                       "{\"now\": " + std::to_string(in_now) + ", \"files\": {" + in_files + "}}");
        std::remove((m_directory / "requests").c_str());
        std::remove((m_directory / "bodies").c_str());
        for (const char* knob : {"fail", "location-name", "location-scheme"})
        {
            std::remove((m_directory / knob).c_str());
        }
    }

    // Where the emulator keeps file contents, the HDFS path below it.
    std::string DataDirectory() const { return m_directory / "data"; }
    std::string Contents(const std::string& in_path) const { return ReadWholeFile(DataDirectory() + in_path); }
    // The HDFS paths of every file whose contents the emulator keeps, sorted.
    std::vector<std::string> DataFiles() const
    {
        std::vector<std::string> paths;
        const std::filesystem::path root(DataDirectory());
        if (!std::filesystem::exists(root))
        {
            return paths;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        {
            if (entry.is_regular_file())
            {
                paths.push_back("/" + std::filesystem::relative(entry.path(), root).string());
            }
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    // A knob file of webhdfs_server.py; an empty value removes it.
    void Knob(const std::string& in_name, const std::string& in_value)
    {
        if (in_value.empty())
        {
            std::remove((m_directory / in_name).c_str());
            return;
        }
        WriteWholeFile(m_directory / in_name, in_value);
    }
    // The bodies of the APPEND requests, in order.
    std::vector<std::string> AppendBodies() const
    {
        std::vector<std::string> bodies;
        const std::string text = ReadWholeFile(m_directory / "bodies");
        for (size_t at = 0; at < text.size();)
        {
            const size_t newline = text.find('\n', at);
            const size_t length = std::stoul(text.substr(at, newline - at));
            bodies.push_back(text.substr(newline + 1, length));
            at = newline + 1 + length;
        }
        return bodies;
    }

    std::string State() const { return ReadWholeFile(m_directory / "state.json"); }
    bool HasFile(const std::string& in_path) const
    {
        return std::string::npos != State().find("\"" + in_path + "\"");
    }

    std::vector<std::string> Requests() const
    {
        std::vector<std::string> lines;
        std::istringstream text(ReadWholeFile(m_directory / "requests"));
        for (std::string line; std::getline(text, line);)
        {
            lines.push_back(line);
        }
        return lines;
    }

private:
    TempDirectory m_directory;
    ChildProcess m_process;
    int m_port = 0;
};

inline std::string FileEntry(const std::string& in_path, const std::string& in_owner, uint64_t in_modified)
{
    return "\"" + in_path + "\": {\"owner\": \"" + in_owner + "\", \"accessTime\": 0, \"modificationTime\": " +
           std::to_string(in_modified) + "}";
}

} // namespace FerrowTest
