// Test doubles for the message-source and logger interfaces, shared by the
// diagnostics and exception tests.
#pragma once

#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/IMessageSource.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace FerrowTest {

using Tavro::Support::tavro_wstring;

inline std::string U8(const tavro_wstring& in_text)
{
    return in_text.GetAsUTF8();
}

// Messages are templates with "%1%", "%2%", ... placeholders; a key that is not
// registered loads as "<missing KEY>" with code -99. Every load is recorded.
class FakeMessageSource : public Tavro::Support::IMessageSource
{
public:
    struct Load
    {
        std::string locale;
        std::string key;
        int32_t component;
        std::vector<std::string> parameters;
        bool withParameters;
    };

    void Add(int32_t in_component, const std::string& in_key, const std::string& in_template, int32_t in_code)
    {
        m_messages[std::make_pair(in_component, in_key)] = std::make_pair(in_template, in_code);
    }

    int32_t GetNativeErrorCode(const tavro_wstring& in_key, int32_t in_componentId) override
    {
        ++m_codeQueries;
        return Find(in_componentId, U8(in_key)).second;
    }

    void LoadMessage(const std::string& in_locale, const tavro_wstring& in_key, int32_t in_componentId,
                     tavro_wstring& out_message) override
    {
        int32_t code = 0;
        LoadMessage(in_locale, in_key, in_componentId, out_message, code);
    }

    void LoadMessage(const std::string& in_locale, const tavro_wstring& in_key, int32_t in_componentId,
                     tavro_wstring& out_message, int32_t& out_nativeErrorCode) override
    {
        Record(in_locale, in_key, in_componentId, {}, false);
        const std::pair<std::string, int32_t> found = Find(in_componentId, U8(in_key));
        out_message = tavro_wstring(found.first);
        out_nativeErrorCode = found.second;
    }

    void LoadMessage(const std::string& in_locale, const tavro_wstring& in_key, int32_t in_componentId,
                     const std::vector<tavro_wstring>& in_parameters, tavro_wstring& out_message) override
    {
        int32_t code = 0;
        LoadMessage(in_locale, in_key, in_componentId, in_parameters, out_message, code);
    }

    void LoadMessage(const std::string& in_locale, const tavro_wstring& in_key, int32_t in_componentId,
                     const std::vector<tavro_wstring>& in_parameters, tavro_wstring& out_message,
                     int32_t& out_nativeErrorCode) override
    {
        Record(in_locale, in_key, in_componentId, in_parameters, true);
        const std::pair<std::string, int32_t> found = Find(in_componentId, U8(in_key));
        tavro_wstring message(found.first);
        for (size_t i = 0; i < in_parameters.size(); ++i)
        {
            message.Replace(tavro_wstring("%" + std::to_string(i + 1) + "%"), in_parameters[i]);
        }
        out_message = message;
        out_nativeErrorCode = found.second;
    }

    const std::vector<Load>& Loads() const { return m_loads; }
    int CodeQueries() const { return m_codeQueries; }

private:
    std::pair<std::string, int32_t> Find(int32_t in_component, const std::string& in_key) const
    {
        auto found = m_messages.find(std::make_pair(in_component, in_key));
        if (found == m_messages.end())
        {
            return std::make_pair("<missing " + in_key + ">", -99);
        }
        return found->second;
    }

    void Record(const std::string& in_locale, const tavro_wstring& in_key, int32_t in_component,
                const std::vector<tavro_wstring>& in_parameters, bool in_withParameters)
    {
        Load load{in_locale, U8(in_key), in_component, {}, in_withParameters};
        for (const tavro_wstring& parameter : in_parameters)
        {
            load.parameters.push_back(U8(parameter));
        }
        m_loads.push_back(load);
    }

    std::map<std::pair<int32_t, std::string>, std::pair<std::string, int32_t>> m_messages;
    std::vector<Load> m_loads;
    int m_codeQueries = 0;
};

// Records every record written; optionally throws from the logging calls.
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
        Add("LogErrorException", in_ns, in_class, in_fn, U8(in_exception.ToString()));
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
        m_records.push_back(Record{in_operation, std::string(in_ns) + "|" + in_class + "|" + in_fn, in_text});
    }

    Tavro::Support::LogLevel m_level;
    bool m_throwOnLog = false;
    bool m_throwOnGetLevel = false;
    std::vector<Record> m_records;
};

} // namespace FerrowTest
