// Temporary directories for tests that leave nothing behind, whether they
// pass, fail or die.
//
// Every directory a test program makes lives under one root per run of the
// program, named in FERROW_TEST_ROOT for the processes it starts: death tests
// re-run the program in a child that ends without running destructors, so
// the child's directories are left to the parent, which removes the whole
// root when it exits.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace FerrowTest
{

class TestRoot
{
public:
    static const std::string& Path()
    {
        static TestRoot root;
        return root.m_path;
    }

    TestRoot(const TestRoot&) = delete;
    TestRoot& operator=(const TestRoot&) = delete;

private:
    TestRoot() : m_owner(getpid())
    {
        if (const char* inherited = std::getenv(kVariable); inherited && *inherited)
        {
            m_path = inherited;
            m_owner = 0; // the process that made it removes it
            return;
        }
        const char* base = std::getenv("TMPDIR");
        m_path = MakeDirectory(std::string(base && *base ? base : "/tmp") + "/ferrow-test-");
        if (!m_path.empty())
        {
            setenv(kVariable, m_path.c_str(), 1);
        }
    }

    ~TestRoot()
    {
        // A forked child shares this object but not the ownership.
        if (m_owner != 0 && m_owner == getpid() && !m_path.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }

public:
    // mkdtemp on the prefix; "" on failure.
    static std::string MakeDirectory(const std::string& in_prefix)
    {
        std::vector<char> pattern(in_prefix.begin(), in_prefix.end());
        const char suffix[] = "XXXXXX";
        pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
        const char* made = mkdtemp(pattern.data());
        return made ? std::string(made) : std::string();
    }

private:
    static constexpr const char* kVariable = "FERROW_TEST_ROOT";
    std::string m_path;
    pid_t m_owner;
};

// A fresh directory, removed with the object (and in any case with the
// test program's root).
class TempDirectory
{
public:
    explicit TempDirectory(const std::string& in_prefix = "ferrow-")
        : m_path(TestRoot::MakeDirectory(TestRoot::Path() + "/" + in_prefix))
    {
        EXPECT_FALSE(m_path.empty()) << "cannot make a temporary directory under " << TestRoot::Path();
    }

    ~TempDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& in_name) const { return m_path + "/" + in_name; }

private:
    std::string m_path;
};

} // namespace FerrowTest
