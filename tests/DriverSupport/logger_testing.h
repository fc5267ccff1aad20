// Reading what a driver-support logger wrote, and its one write path called
// directly.
#pragma once

#include "DriverSupport/DSLogger.h"

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace FerrowTest {

// The lines of a file; none when it does not exist.
inline std::vector<std::string> FileLines(const std::string& in_path)
{
    std::vector<std::string> lines;
    std::ifstream in(in_path);
    std::string line;
    while (std::getline(in, line))
    {
        lines.push_back(line);
    }
    return lines;
}

// The lines of every file of a directory that contain the text.
inline std::vector<std::string> LinesWith(const std::string& in_directory, const std::string& in_text)
{
    std::vector<std::string> found;
    if (!std::filesystem::exists(in_directory))
    {
        return found;
    }
    for (const auto& entry : std::filesystem::directory_iterator(in_directory))
    {
        for (const std::string& line : FileLines(entry.path().string()))
        {
            if (std::string::npos != line.find(in_text))
            {
                found.push_back(line);
            }
        }
    }
    return found;
}

inline void CallLogLine(Tavro::DriverSupport::DSLogger& in_logger, Tavro::Support::LogLevel in_level,
                        const char* in_namespace, const char* in_format, ...)
    __attribute__((format(printf, 4, 5)));

inline void CallLogLine(Tavro::DriverSupport::DSLogger& in_logger, Tavro::Support::LogLevel in_level,
                        const char* in_namespace, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    in_logger.LogLine(in_level, in_namespace, "LoggerTest", "CallLogLine", in_format, args);
    va_end(args);
}

} // namespace FerrowTest
