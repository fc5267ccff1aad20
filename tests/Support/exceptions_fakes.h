// Test double for the message-source interface, shared by the diagnostics
// and exception tests, and the shared logger double (tests/common).
#pragma once

#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/IMessageSource.h"

#include "FakeLogger.h"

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

} // namespace FerrowTest
