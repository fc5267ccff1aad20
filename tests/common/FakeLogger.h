// The logger double shared by test programs of every layer: it records every
// record written and can be told to throw from the logging calls.
#pragma once

#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"

#include <cstdarg>
#include <cstdio>
#include <chrono>
#include <mutex>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

namespace FerrowTest {

// Records every record written; optionally throws from the logging calls.
// Any thread may log; read the records once the logging threads are done.
class FakeLogger : public Tavro::Support::ILogger
{
public:
    struct Record
    {
        std::string operation;
        std::string where;
        std::string text;
    };

    explicit FakeLogger(Tavro::Support::LogLevel in_level) : m_level(in_level) {}

    void ThrowOnLog(bool in_throw) { m_throwOnLog = in_throw; }
    void ThrowOnGetLevel(bool in_throw) { m_throwOnGetLevel = in_throw; }

    std::string GetLocale() override { return "en-US"; }

    Tavro::Support::LogLevel GetLogLevel() override
    {
        if (m_throwOnGetLevel)
        {
            throw std::runtime_error("level unavailable");
        }
        return m_level;
    }

    void LogDebug(const char* in_ns, const char* in_class, const char* in_fn, const char* in_format, ...) override
    {
        va_list args;
        va_start(args, in_format);
        Add("LogDebug", in_ns, in_class, in_fn, Format(in_format, args));
        va_end(args);
    }

    void LogError(const char* in_ns, const char* in_class, const char* in_fn,
                  const Tavro::Support::ErrorException& in_exception) override
    {
        Add("LogErrorException", in_ns, in_class, in_fn, in_exception.ToString().GetAsUTF8());
    }

    void LogError(const char* in_ns, const char* in_class, const char* in_fn, const char* in_format, ...) override
    {
        va_list args;
        va_start(args, in_format);
        Add("LogError", in_ns, in_class, in_fn, Format(in_format, args));
        va_end(args);
    }

    void LogFatal(const char* in_ns, const char* in_class, const char* in_fn, const char* in_format, ...) override
    {
        va_list args;
        va_start(args, in_format);
        Add("LogFatal", in_ns, in_class, in_fn, Format(in_format, args));
        va_end(args);
    }

    void LogFunctionEntrance(const char* in_ns, const char* in_class, const char* in_fn) override
    {
        Add("LogFunctionEntrance", in_ns, in_class, in_fn, "");
    }

    void LogInfo(const char* in_ns, const char* in_class, const char* in_fn, const char* in_format, ...) override
    {
        va_list args;
        va_start(args, in_format);
        Add("LogInfo", in_ns, in_class, in_fn, Format(in_format, args));
        va_end(args);
    }

    void LogTrace(const char* in_ns, const char* in_class, const char* in_fn, const char* in_format, ...) override
    {
        va_list args;
        va_start(args, in_format);
        Add("LogTrace", in_ns, in_class, in_fn, Format(in_format, args));
        va_end(args);
    }

    void LogWarning(const char* in_ns, const char* in_class, const char* in_fn, const char* in_format, ...) override
    {
        va_list args;
        va_start(args, in_format);
        Add("LogWarning", in_ns, in_class, in_fn, Format(in_format, args));
        va_end(args);
    }

    void SetLocale(const std::string&) override {}
    void SetLogLevel(Tavro::Support::LogLevel in_level) override { m_level = in_level; }

    const std::vector<Record>& Records() const { return m_records; }

    // Forgets the records, for a long run that reads only the latest.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.clear();
    }

    // A copy taken under the lock, for reading while other threads log.
    std::vector<Record> Snapshot() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_records;
    }

    // Whether some line holds the text, waiting for a line from another
    // thread for at most about the given number of seconds.
    bool AwaitLineHolding(const std::string& in_part, int in_seconds) const
    {
        for (int round = 0; round < in_seconds * 100; ++round)
        {
            for (const Record& record : Snapshot())
            {
                if (std::string::npos != record.text.find(in_part))
                {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    static std::string Format(const char* in_format, va_list in_args)
    {
        char buffer[1024];
        vsnprintf(buffer, sizeof(buffer), in_format, in_args);
        return buffer;
    }

    void Add(const char* in_operation, const char* in_ns, const char* in_class, const char* in_fn,
             const std::string& in_text)
    {
        if (m_throwOnLog)
        {
            throw std::runtime_error("log file gone");
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.push_back(Record{in_operation, std::string(in_ns) + "|" + in_class + "|" + in_fn, in_text});
    }

    Tavro::Support::LogLevel m_level;
    bool m_throwOnLog = false;
    bool m_throwOnGetLevel = false;
    mutable std::mutex m_mutex;
    std::vector<Record> m_records;
};

} // namespace FerrowTest
