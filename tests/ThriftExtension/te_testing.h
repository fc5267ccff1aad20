// Helpers of the transport-extension tests: the texts a FakeLogger kept and
// the key and parameters of a raised error.
#pragma once

#include "FakeLogger.h"

#include "Support/Exceptions/ErrorException.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace FerrowTest {

// "operation|text" of every record, in order.
inline std::vector<std::string> Lines(const FakeLogger& in_log)
{
    std::vector<std::string> lines;
    for (const FakeLogger::Record& record : in_log.Records())
    {
        lines.push_back(record.operation + "|" + record.text);
    }
    return lines;
}

inline bool Logged(const FakeLogger& in_log, const std::string& in_line)
{
    const std::vector<std::string> lines = Lines(in_log);
    return lines.end() != std::find(lines.begin(), lines.end(), in_line);
}

// True when some record's text holds the part.
inline bool AnyLineHolds(const FakeLogger& in_log, const std::string& in_part)
{
    for (const FakeLogger::Record& record : in_log.Records())
    {
        if (std::string::npos != record.text.find(in_part))
        {
            return true;
        }
    }
    return false;
}

struct CaughtError
{
    bool raised = false;
    int32_t component = 0;
    std::string key;
    std::vector<std::string> params;
    std::string sqlState;
};

inline CaughtError Caught(const std::function<void()>& in_action)
{
    CaughtError error;
    try
    {
        in_action();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        error.raised = true;
        error.component = e.GetComponentId();
        error.key = e.GetMessageKeyOrText().GetAsUTF8();
        for (const Tavro::Support::tavro_wstring& param : e.GetMessageParams())
        {
            error.params.push_back(param.GetAsUTF8());
        }
        if (e.HasCustomState())
        {
            error.sqlState = e.GetCustomState().c_str();
        }
    }
    return error;
}

} // namespace FerrowTest
