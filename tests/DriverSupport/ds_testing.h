// Helpers of the driver-support tests: a logger that keeps its lines at a
// level the test chooses, settings maps of text and the needed-settings map
// of browse-connect.
#pragma once

#include "DSI/ConnectionSettingsRequest.h"
#include "Support/ConnectionSetting.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace FerrowTest {

// Keeps "LEVEL|class|function|text" of every line its level admits.
class RecordingLogger : public Tavro::Support::ILogger
{
public:
    // Without an argument the logger admits trace lines, function entrances included. A test of
    // what a level suppresses passes that level.
    explicit RecordingLogger(Tavro::Support::LogLevel in_level = Tavro::Support::LOG_TRACE) : m_level(in_level) {}

    std::string GetLocale() override { return "en-US"; }
    Tavro::Support::LogLevel GetLogLevel() override { return m_level; }
    void SetLocale(const std::string&) override {}
    void SetLogLevel(Tavro::Support::LogLevel in_level) override { m_level = in_level; }

    // An entrance is kept as a trace line with a fixed text, so a logger at LOG_DEBUG drops it.
    void LogFunctionEntrance(const char*, const char* in_class, const char* in_function) override
    {
        Add(Tavro::Support::LOG_TRACE, "TRACE", in_class, in_function, "+++++ enter +++++");
    }
    void LogError(const char*, const char* in_class, const char* in_function,
                  const Tavro::Support::ErrorException& in_exception) override
    {
        // Shares the ERROR tag with the formatted overload, so a test finds both kinds by the same
        // prefix.
        Add(Tavro::Support::LOG_ERROR, "ERROR", in_class, in_function, in_exception.ToString().GetAsUTF8());
    }

// The arguments of a variadic function can only be read between va_start and va_end in that
// function, so each override formats its own text and hands Add a finished string. vsnprintf cuts
// the text at 4095 characters and always terminates it.
#define FERROW_RECORD(name, level, tag)                                                                      \
    void name(const char*, const char* in_class, const char* in_function, const char* in_format, ...) override \
    {                                                                                                         \
        va_list args;                                                                                         \
        va_start(args, in_format);                                                                            \
        char text[4096];                                                                                      \
        std::vsnprintf(text, sizeof(text), in_format, args);                                                  \
        va_end(args);                                                                                         \
        Add(level, tag, in_class, in_function, text);                                                         \
    }
    FERROW_RECORD(LogDebug, Tavro::Support::LOG_DEBUG, "DEBUG")
    FERROW_RECORD(LogError, Tavro::Support::LOG_ERROR, "ERROR")
    FERROW_RECORD(LogFatal, Tavro::Support::LOG_FATAL, "FATAL")
    FERROW_RECORD(LogInfo, Tavro::Support::LOG_INFO, "INFO")
    FERROW_RECORD(LogTrace, Tavro::Support::LOG_TRACE, "TRACE")
    FERROW_RECORD(LogWarning, Tavro::Support::LOG_WARNING, "WARNING")
#undef FERROW_RECORD

    // The texts of the lines, "LEVEL|text", in order.
    std::vector<std::string> Texts()
    {
        // Returns a copy taken under the lock, so a test can walk through it while a pool thread
        // goes on logging.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

    // The full records, "LEVEL|class|function|text".
    std::vector<std::string> Records()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_records;
    }

    void Clear()
    {
        // One lock covers both vectors, so no line can be added between the two clears and they
        // keep matching index by index.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts.clear();
        m_records.clear();
    }

private:
    void Add(Tavro::Support::LogLevel in_level, const char* in_tag, const char* in_class, const char* in_function,
             const std::string& in_text)
    {
        // A greater level is more verbose: at LOG_DEBUG a trace line is dropped, while a debug
        // line, equal to the level, is kept.
        if (in_level > m_level)
        {
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts.push_back(std::string(in_tag) + "|" + in_text);
        // A null class or function becomes an empty field, as in "DEBUG||Run|text", so the number
        // of separators stays the same.
        m_records.push_back(std::string(in_tag) + "|" + (in_class ? in_class : "") + "|" +
                            (in_function ? in_function : "") + "|" + in_text);
    }

    Tavro::Support::LogLevel m_level;
    // Guards m_texts and m_records, which a heartbeat loop may fill on its own thread while the
    // test reads them.
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_records;
};

// A settings map of text values, keys compared without case.
inline Tavro::DSI::DSIConnSettingRequestMap Settings(
    const std::vector<std::pair<std::string, std::string>>& in_entries)
{
    Tavro::DSI::DSIConnSettingRequestMap settings;
    for (const auto& entry : in_entries)
    {
        // Assignment, so of two entries with the same key the later one stays.
        settings[Tavro::Support::tavro_wstring(entry.first)] =
            Tavro::Support::Variant(Tavro::Support::tavro_wstring(entry.second));
    }
    return settings;
}

// A needed-settings map of browse-connect, which owns its entries.
struct NeededSettings
{
    // Declaring the copy constructor, even as deleted, suppresses the implicit default
    // constructor, so it is asked for here.
    NeededSettings() = default;
    // A copy would hold the same raw pointers, and both destructors would delete them.
    NeededSettings(const NeededSettings&) = delete;
    NeededSettings& operator=(const NeededSettings&) = delete;

    ~NeededSettings()
    {
        for (auto& entry : m_map)
        {
            // The map holds raw pointers, so its own destructor would leave the entries allocated.
            // They must come from new, and whoever takes one out of the map has to delete it.
            delete entry.second;
        }
    }

    Tavro::DSI::DSIConnSettingResponseMap m_map;
};

} // namespace FerrowTest
