// A scratch directory and a settings file for the logging tests: each test
// points the settings reader at a file of its own through "TAVROINI".
#pragma once

#include "Support/TavroSettingReader.h"
#include "Support/tavro_wstring.h"

#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace LogTesting {

// A log line: time stamp (with or without milliseconds), five-character level,
// thread id, then "namespace::class::function: " and the message.
inline std::string LinePattern(const std::string& in_level, const std::string& in_where, const std::string& in_message,
                               bool in_withMillis)
{
    // The arguments go into the regular expression unescaped, so a caller must escape characters
    // such as "(" or "." in a message. The level has to come with its padding, for instance "INFO
    // ".
    return std::string(
               "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]") +
           (in_withMillis ? "\\.[0-9]{3}" : "") + " " + in_level + " [0-9]+ " + in_where + ": " + in_message;
}

// A newline at the end adds no empty last line, but empty lines in between are kept: "a\n\nb\n"
// gives "a", "" and "b".
inline std::vector<std::string> SplitLines(const std::string& in_text)
{
    std::vector<std::string> lines;
    std::istringstream stream(in_text);
    std::string line;
    while (std::getline(stream, line))
    {
        lines.push_back(line);
    }
    return lines;
}

// Binary mode keeps the bytes as they were written. A file that can't be opened gives an empty
// string, not an error.
inline std::string ReadText(const std::string& in_path)
{
    std::ifstream in(in_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a directory and settings file of its own. The environment variable and the
// settings reader belong to the whole process, so tests of this fixture can't run in parallel
// threads.
class ScratchLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_scratch = std::make_unique<FerrowTest::TempDirectory>("ferrow-log-");
        ASSERT_FALSE(m_scratch->Path().empty());
        m_dir = m_scratch->Path();
        const char* old = std::getenv("TAVROINI");
        // Unset and empty are different states, hence a flag beside the text. The text is copied
        // because a later setenv may invalidate the pointer from getenv. Both must be saved before
        // UseSettings overwrites the variable.
        m_hadVariable = nullptr != old;
        m_oldVariable = old ? old : "";
        UseSettings("");
    }

    void TearDown() override
    {
        if (m_hadVariable)
        {
            setenv("TAVROINI", m_oldVariable.c_str(), 1);
        }
        else
        {
            unsetenv("TAVROINI");
        }
        // Drops the reader that was set up from this test's file, before the directory with that
        // file goes away.
        Tavro::Support::TavroSettingReader::Finalize();
        m_scratch.reset();
    }

    // The lines of the "Driver" section; read from the next setting on.
    void UseSettings(const std::string& in_lines)
    {
        const std::string path = Path("settings.ini");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the reader is set up again. Earlier settings are replaced, not added
        // to.
        std::ofstream(path, std::ios::trunc) << "[Driver]\n" << in_lines;
        setenv("TAVROINI", path.c_str(), 1);
        Tavro::Support::TavroSettingReader::Finalize();
        Tavro::Support::TavroSettingReader::InitializeInstance(Tavro::Support::tavro_wstring("settings.ini"),
                                                               Tavro::Support::tavro_wstring("TAVROINI"),
                                                               Tavro::Support::tavro_wstring("Driver"));
    }

    std::string Path(const std::string& in_name) const { return m_dir + "/" + in_name; }

    static Tavro::Support::tavro_wstring W(const std::string& in_utf8)
    {
        // The length is the count of UTF-8 bytes, not of characters.
        return Tavro::Support::tavro_wstring(in_utf8.data(), static_cast<int32_t>(in_utf8.size()),
                                             Tavro::Support::ENC_UTF_8);
    }

    // The log files of the directory (the settings file left out).
    std::map<std::string, std::string> LogFiles() const
    {
        // The map sorts by file name, so tests can walk the files in a fixed order.
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        {
            const std::string name = entry.path().filename().string();
            if (name != "settings.ini")
            {
                files[name] = ReadText(entry.path().string());
            }
        }
        return files;
    }

    std::unique_ptr<FerrowTest::TempDirectory> m_scratch;
    std::string m_dir;

private:
    bool m_hadVariable = false;
    std::string m_oldVariable;
};

} // namespace LogTesting
