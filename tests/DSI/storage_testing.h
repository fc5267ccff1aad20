// Helpers for the tests of temporary storage: raised errors with their
// parameters, and a scratch directory removed with everything in it.
#pragma once

#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace FerrowTest {

// The key and the parameters of the ErrorException the call raises; an empty
// key when it raises none.
struct RaisedError
{
    std::string m_key;
    std::vector<std::string> m_parameters;
};

template <typename Call>
RaisedError RaisedErrorOf(Call in_call)
{
    RaisedError raised;
    try
    {
        in_call();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        raised.m_key = e.GetMessageKeyOrText().GetAsUTF8();
        for (const Tavro::Support::tavro_wstring& parameter : e.GetMessageParams())
        {
            raised.m_parameters.push_back(parameter.GetAsUTF8());
        }
    }
    return raised;
}

class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        std::string pattern = ::testing::TempDir() + "ferrow-storage-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        EXPECT_NE(nullptr, made);
        m_path = made ? made : "";
    }

    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // The directory with a trailing "/", as swap files take it.
    std::string Prefix() const { return m_path + "/"; }
    const std::string& Path() const { return m_path; }

    size_t EntryCount() const
    {
        size_t count = 0;
        for (auto it = std::filesystem::directory_iterator(m_path); it != std::filesystem::directory_iterator(); ++it)
        {
            ++count;
        }
        return count;
    }

private:
    std::string m_path;
};

// Restores an environment variable as it was when the scope ends.
class ScopedEnvironment
{
public:
    explicit ScopedEnvironment(const char* in_name) : m_name(in_name)
    {
        const char* old = std::getenv(in_name);
        m_had = (nullptr != old);
        m_old = m_had ? old : "";
    }

    ~ScopedEnvironment()
    {
        if (m_had)
        {
            setenv(m_name.c_str(), m_old.c_str(), 1);
        }
        else
        {
            unsetenv(m_name.c_str());
        }
    }

    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    bool m_had;
    std::string m_old;
};

} // namespace FerrowTest
