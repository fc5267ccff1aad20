// Fixtures for the message classes: a logger that keeps its lines, message
// files written into a temporary directory, and a driver installed for the
// length of a test whose location is that directory.
#pragma once

#include "DSI/DSIDriverSingleton.h"
#include "Support/ILogger.h"

#include "dsi_test_doubles.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FerrowTest {

// Keeps every line, formatted, as "Level|class|text"; safe across threads.
class CollectingLogger : public Tavro::Support::ILogger
{
public:
    std::string GetLocale() override { return "en-US"; }
    // This level is fixed because SetLogLevel discards its argument, so code that asks for the
    // level before logging sees trace whatever a test sets.
    Tavro::Support::LogLevel GetLogLevel() override { return Tavro::Support::LOG_TRACE; }
    void SetLocale(const std::string&) override {}
    void SetLogLevel(Tavro::Support::LogLevel) override {}
    // Function entrances are dropped, so a test that counts the lines of a level counts messages
    // and nothing else.
    void LogFunctionEntrance(const char*, const char*, const char*) override {}

    // This is the overload that takes an exception. It stores a fixed text, so a test can see that
    // an exception was logged and by which class, but not which one.
    void LogError(const char*, const char* in_class, const char*, const Tavro::Support::ErrorException&) override
    {
        Add("Error", in_class, "<exception>");
    }

// Each use defines one printf-style override, and the level's name is both the end of the method
// name and the prefix of the stored line, so Lines("Warning") finds what LogWarning got. vsnprintf
// cuts text longer than 4095 characters instead of overrunning the buffer, and va_end must run
// before the method returns.
#define FERROW_COLLECT(level)                                                                            \
    void Log##level(const char*, const char* in_class, const char*, const char* in_format, ...) override \
    {                                                                                                    \
        va_list args;                                                                                    \
        va_start(args, in_format);                                                                       \
        char text[4096];                                                                                 \
        std::vsnprintf(text, sizeof(text), in_format, args);                                             \
        va_end(args);                                                                                    \
        Add(#level, in_class, text);                                                                     \
    }
    FERROW_COLLECT(Debug)
    FERROW_COLLECT(Error)
    FERROW_COLLECT(Fatal)
    FERROW_COLLECT(Info)
    FERROW_COLLECT(Trace)
    FERROW_COLLECT(Warning)
#undef FERROW_COLLECT

    std::vector<std::string> Lines(const std::string& in_level)
    {
        // The lock covers the whole scan, since another thread's Add may reallocate the vector.
        // The result is a copy and stays valid after Clear.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> matching;
        for (const std::string& line : m_lines)
        {
            // The bar is part of the comparison, so a level matches as a whole word and not as the
            // beginning of a longer one.
            if (0 == line.compare(0, in_level.size() + 1, in_level + "|"))
            {
                // The search for the second bar starts after the level's own. In "Info|Cls|a|b" it
                // starts at 5, finds the bar at 8 and returns "a|b", so bars in the text survive;
                // a bar in a class name would end the class early.
                matching.push_back(line.substr(line.find('|', in_level.size() + 1) + 1));
            }
        }
        return matching;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    void Add(const char* in_level, const char* in_class, const std::string& in_text)
    {
        // The lock is taken here and not in the Log methods. The mutex is not recursive, so Add
        // must not be called by code that already holds it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(std::string(in_level) + "|" + (in_class ? in_class : "") + "|" + in_text);
    }

    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// A temporary directory removed with everything in it.
class TempDirectory
{
public:
    TempDirectory()
    {
        // mkdtemp replaces the X characters in place and returns a pointer to this same array. It
        // therefore has to be writable, and the result has to be copied into m_path before the
        // constructor ends.
        char pattern[] = "/tmp/ferrow-dsi-XXXXXX";
        const char* made = mkdtemp(pattern);
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow. After a failure m_path is empty, which tells the destructor to remove
        // nothing.
        EXPECT_NE(nullptr, made);
        m_path = made ? made : "";
    }

    ~TempDirectory()
    {
        if (!m_path.empty())
        {
            // FTW_DEPTH visits the contents before their directory, so each directory is empty
            // when its turn comes. FTW_PHYS keeps the walk from following symbolic links out of
            // the tree. The walk holds at most 16 directories open at once.
            nftw(m_path.c_str(), &RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    }

    // A copy would hold the same path, and whichever object died first would delete the directory
    // under the other.
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    // Ends in "/".
    std::string Path() const { return m_path + "/"; }

    // Writes the file (making its directories) and returns its path.
    std::string Write(const std::string& in_relativePath, const std::string& in_content) const
    {
        const std::string path = Path() + in_relativePath;
        // The search starts just past the temporary directory's own slash, so only directories
        // named in the relative path are made. "en-US/a.xml" makes "en-US" and then finds no
        // further slash.
        for (size_t slash = path.find('/', m_path.size() + 1); std::string::npos != slash;
             slash = path.find('/', slash + 1))
        {
            // The result is not looked at because mkdir also fails when the directory is already
            // there, as on a second Write into it.
            mkdir(path.substr(0, slash).c_str(), 0700);
        }
        // An existing file is replaced, not appended to. The stream closes when it leaves scope,
        // so the content is written out before the caller can use the path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << in_content;
        return path;
    }

    void Remove(const std::string& in_relativePath) const { unlink((Path() + in_relativePath).c_str()); }

private:
    // A nonzero result stops the nftw walk, so the first entry that cannot be removed ends the
    // clean-up. remove() handles both files and empty directories.
    static int RemoveEntry(const char* in_path, const struct stat*, int, struct FTW*) { return remove(in_path); }

    std::string m_path;
};

// A driver located in the given directory, logging to the collecting logger,
// installed as the process-wide driver while the object lives.
class InstalledDriver
{
public:
    // The driver keeps the logger's address, so the logger must outlive this object. Properties,
    // location and log are set before SetInstance, so code that reaches the driver through the
    // singleton finds it complete.
    InstalledDriver(const std::string& in_location, CollectingLogger& in_log)
    {
        // PropertyDriver starts with no properties and returns null for a missing key, so these
        // three exist only because they are set here.
        m_driver.SetInt32Property(Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE, 65532);
        m_driver.SetInt32Property(Tavro::DSI::DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE, 65532);
        m_driver.SetInt32Property(Tavro::DSI::DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH, 65532);
        m_driver.SetLocation(Tavro::Support::tavro_wstring(in_location));
        m_driver.SetLog(&in_log);
        Tavro::DSI::DSIDriverSingleton::SetInstance(&m_driver, 1);
    }

    // The body runs before m_driver is destroyed, so the singleton lets go of the pointer while
    // the driver still exists.
    ~InstalledDriver() { Tavro::DSI::DSIDriverSingleton::SetInstance(nullptr, 0); }

    // A copy's destructor would clear the singleton while the first object still counts on being
    // installed.
    InstalledDriver(const InstalledDriver&) = delete;
    InstalledDriver& operator=(const InstalledDriver&) = delete;

    // The singleton was given a pointer to m_driver, so a new location takes effect without
    // installing the driver again.
    void SetLocation(const std::string& in_location)
    {
        m_driver.SetLocation(Tavro::Support::tavro_wstring(in_location));
    }
    void SetMessageSource(Tavro::Support::IMessageSource* in_source) { m_driver.SetMessageSource(in_source); }

private:
    PropertyDriver m_driver;
};

// One message file: packages of (key, native code, text) entries.
struct XmlError
{
    std::string key;
    int code;
    std::string text;
};

// Key, component and text go in unescaped, so a caller must escape characters such as "&" and "<"
// to get well-formed XML. An empty error list gives a package element with no errors in it.
inline std::string XmlPackage(int in_id, const std::string& in_component, const std::vector<XmlError>& in_errors)
{
    std::string xml = "  <Package ID=\"" + std::to_string(in_id) + "\" DefaultComponent=\"" + in_component + "\">\n";
    for (const XmlError& error : in_errors)
    {
        xml += "    <Error Key=\"" + error.key + "\" NativeErrorCode=\"" + std::to_string(error.code) + "\">" +
               error.text + "</Error>\n";
    }
    return xml + "  </Package>\n";
}

// Takes the joined results of any number of XmlPackage calls, so a file with two packages is
// XmlMessages(XmlPackage(...) + XmlPackage(...)).
inline std::string XmlMessages(const std::string& in_packages)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Messages>\n" + in_packages + "</Messages>\n";
}

} // namespace FerrowTest
