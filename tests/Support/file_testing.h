// Shared helpers of the file tests: a scratch directory, raw file access that
// bypasses the classes under test, and capture of raised diagnostics.
#pragma once

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Tavro.h"
#include "Support/tavro_wstring.h"

#include "TempDirectory.h"
#include "TraceFileTesting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace FerrowTest {

// What an operation raised, if anything.
struct Raised
{
    // Untouched defaults mean that nothing was raised. The key is then empty, so a test comparing
    // only the key still fails when the expected raise does not come.
    bool raised = false;
    bool isProduct = false;
    std::string key;
    std::vector<std::string> params;
};

// Runs the operation and copies the details out of the exception, which ends with its handler.
// Only ErrorException and what derives from it is caught; anything else passes through and fails
// the test.
template <class Operation>
Raised CaptureRaise(Operation&& in_operation)
{
    Raised result;
    try
    {
        in_operation();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        result.raised = true;
        // The handler takes the base class by reference, so the cast sees the real type and tells
        // product errors from the others.
        result.isProduct = nullptr != dynamic_cast<const Tavro::Support::ProductException*>(&e);
        result.key = e.GetLocalizableDiagnostic().GetMessageKey().GetAsUTF8();
        for (const Tavro::Support::tavro_wstring& parameter : e.GetMessageParams())
        {
            result.params.push_back(parameter.GetAsUTF8());
        }
    }
    return result;
}

inline Tavro::Support::tavro_wstring Utf8(const std::string& in_utf8)
{
    // The length is passed explicitly and converted to a signed 32-bit number, so the text must
    // stay below 2 GB.
    return Tavro::Support::tavro_wstring(in_utf8.data(), static_cast<int32_t>(in_utf8.size()),
                                         Tavro::Support::ENC_UTF_8);
}

inline std::string ErrnoText(int in_errno)
{
    return Tavro::Support::tavro_strerror(in_errno);
}

// A fresh directory per test, removed afterwards.
class ScratchDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_scratch = std::make_unique<TempDirectory>("ferrow-file-");
        // A fatal failure here makes GoogleTest skip the test body, so no test works with an empty
        // m_dir and writes below the root.
        ASSERT_FALSE(m_scratch->Path().empty());
        m_dir = m_scratch->Path();
    }

    void TearDown() override { m_scratch.reset(); }

    std::string Path(const std::string& in_relative) const { return m_dir + "/" + in_relative; }

    static Tavro::Support::tavro_wstring W(const std::string& in_utf8) { return Utf8(in_utf8); }

    // Replaces an existing file and does not create directories. A failing ASSERT only leaves this
    // helper; the test goes on with the failure recorded.
    static void WriteRaw(const std::string& in_path, const std::string& in_bytes)
    {
        FILE* file = std::fopen(in_path.c_str(), "wb");
        ASSERT_NE(nullptr, file) << in_path;
        ASSERT_EQ(in_bytes.size(), std::fwrite(in_bytes.data(), 1, in_bytes.size(), file));
        ASSERT_EQ(0, std::fclose(file));
    }

    static std::string ReadRaw(const std::string& in_path) { return FerrowTest::ReadFileFrom(in_path); }

    static bool Exists(const std::string& in_path)
    {
        // lstat does not follow links, so a symbolic link counts as existing even when its target
        // is gone.
        struct stat status;
        return 0 == lstat(in_path.c_str(), &status);
    }

    std::unique_ptr<TempDirectory> m_scratch;
    std::string m_dir;
};

} // namespace FerrowTest
