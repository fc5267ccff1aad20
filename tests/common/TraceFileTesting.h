// Helpers for tests that run with the trace channel writing to a file named in
// "HK7FZ" (the part after the first ':').
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace FerrowTest
{

// The trace file named in "HK7FZ", or "" when the setting names none.
inline std::string TraceFilePath()
{
    const char* value = std::getenv("HK7FZ");
    const std::string setting = value != nullptr ? value : "";
    const size_t colon = setting.find(':');
    return colon == std::string::npos ? std::string() : setting.substr(colon + 1);
}

// The file's bytes from the offset on ("" when it cannot be read).
inline std::string ReadFileFrom(const std::string& in_path, long in_offset = 0)
{
    std::string text;
    if (FILE* file = std::fopen(in_path.c_str(), "rb"))
    {
        if (0 == std::fseek(file, in_offset, SEEK_SET))
        {
            char chunk[4096];
            size_t count;
            while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            {
                text.append(chunk, count);
            }
        }
        std::fclose(file);
    }
    return text;
}

// The file's size in bytes, 0 when it does not exist.
inline long FileSize(const std::string& in_path)
{
    struct stat info{};
    return 0 == stat(in_path.c_str(), &info) ? static_cast<long>(info.st_size) : 0;
}

// How often the needle occurs in the text (overlapping occurrences count).
inline size_t CountOf(const std::string& in_text, const std::string& in_needle)
{
    size_t count = 0;
    for (size_t at = in_text.find(in_needle); at != std::string::npos; at = in_text.find(in_needle, at + 1))
    {
        ++count;
    }
    return count;
}

} // namespace FerrowTest
