// Temporary directories and files for the ini and settings reader tests.
#pragma once

#include "Support/tavro_wstring.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace IniTesting {

// A fresh directory, removed with the object.
class TempDir : public FerrowTest::TempDirectory
{
public:
    TempDir() : FerrowTest::TempDirectory("ferrow-ini-") {}
};

// Writes the bytes as they are (no line-end translation), creating parent
// directories.
inline void WriteFile(const std::string& in_path, const std::string& in_content)
{
    std::filesystem::create_directories(std::filesystem::path(in_path).parent_path());
    std::ofstream out(in_path, std::ios::binary | std::ios::trunc);
    out << in_content;
    ASSERT_TRUE(out.good()) << in_path;
}

// Sets (or, with null, unsets) an environment variable for a scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* in_name, const char* in_value) : m_name(in_name)
    {
        const char* old = std::getenv(in_name);
        m_hadValue = (nullptr != old);
        if (m_hadValue)
        {
            m_oldValue = old;
        }
        Set(in_value);
    }

    ~ScopedEnv() { Set(m_hadValue ? m_oldValue.c_str() : nullptr); }

    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const char* in_value)
    {
        if (in_value)
        {
            setenv(m_name.c_str(), in_value, 1);
        }
        else
        {
            unsetenv(m_name.c_str());
        }
    }

    std::string m_name;
    bool m_hadValue = false;
    std::string m_oldValue;
};

// Changes the working directory for a scope.
class ScopedWorkingDirectory
{
public:
    explicit ScopedWorkingDirectory(const std::string& in_path) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(in_path);
    }

    ~ScopedWorkingDirectory()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_old, ignored);
    }

    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::filesystem::path m_old;
};

inline std::string Utf8(const Tavro::Support::tavro_wstring& in_text)
{
    return in_text.GetAsUTF8();
}

} // namespace IniTesting
