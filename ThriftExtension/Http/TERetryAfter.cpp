// Retry-After: which responses belong to a retry group, the value of their
// header, and the choice of the policy hook once the header block is read.
#include "ThriftExtension/TETHttpClient.h"

#include "../Utils/TEErrors.h"
#include "../Utils/TELogLines.h"
#include "TEHttpDate.h"
#include "ThriftExtension/TEUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/NumberConverter.h"

#include <limits>
#include <string>

namespace apache {
namespace thrift {
namespace transport {

using Tavro::ThriftExtension::TELogLines;
using Tavro::ThriftExtension::TERetryAfterSettings;

namespace {

const char* const CLASS_NAME = "TEHttpClient";

std::string Trimmed(const std::string& in_text)
{
    const size_t first = in_text.find_first_not_of(" \t");
    if (std::string::npos == first)
    {
        return std::string();
    }
    return in_text.substr(first, in_text.find_last_not_of(" \t") - first + 1);
}

bool IsDecimalInteger(const std::string& in_text)
{
    const size_t digits = (!in_text.empty() && (('-' == in_text[0]) || ('+' == in_text[0]))) ? 1 : 0;
    return (in_text.size() > digits) && (std::string::npos == in_text.find_first_not_of("0123456789", digits));
}

} // namespace

TERetryAfterSettings* TETHttpClient::FindReceivedRetryGroup()
{
    for (auto& entry : m_answer->m_retryAfterSettings)
    {
        if (entry.second.m_isRetryResponseReceived)
        {
            return &entry.second;
        }
    }
    return nullptr;
}

bool TETHttpClient::IsHandleResponseAsRetry(const std::string& in_statusCode)
{
    TELogLines log(m_logger, CLASS_NAME, "IsHandleResponseAsRetry");
    log.Entrance();
    const uint16_t code = Tavro::Support::NumberConverter::ConvertStringToUInt16(in_statusCode, true);
    auto& groups = m_answer->m_retryAfterSettings;
    const auto entry = groups.find(static_cast<Tavro::ThriftExtension::TEHTTPResponseType>(code));
    if (groups.end() == entry)
    {
        return false;
    }
    log.Trace("Retry-after enabled for %s %d response, driver will search for header value",
              entry->second.GetRetryTypeName().c_str(), static_cast<int>(code));
    entry->second.m_isRetryResponseReceived = true;
    return true;
}

// Decimal seconds, or an HTTP date read as the seconds until then (0 once
// past). Any other value counts as no value at all.
void TETHttpClient::ExtractRetryAfterHeaderValue(const std::string& in_value)
{
    TELogLines log(m_logger, CLASS_NAME, "ExtractRetryAfterHeaderValue");
    log.Entrance();
    TERetryAfterSettings* const group = FindReceivedRetryGroup();
    if (nullptr == group)
    {
        return;
    }
    const std::string value = Trimmed(in_value);
    int64_t date = 0;
    if (IsDecimalInteger(value))
    {
        try
        {
            group->m_retryAfterValue = Tavro::Support::NumberConverter::ConvertStringToInt32(value, true);
            return;
        }
        catch (const Tavro::Support::ErrorException&)
        {
            // Beyond 32 bits: unreadable, as below.
        }
    }
    else if (Tavro::ThriftExtension::ParseHttpDate(value, date))
    {
        const int64_t wait = date - GetCurrentTimeSeconds();
        group->m_retryAfterValue =
            (wait <= 0) ? 0 : static_cast<int32_t>(std::min<int64_t>(wait, std::numeric_limits<int32_t>::max()));
        return;
    }
    log.Warning("Retry-After value \"%s\" is neither seconds nor an HTTP date; it counts as none", value.c_str());
    group->m_retryAfterValue = -1;
}

void TETHttpClient::CheckAndHandleRetryAfterValues()
{
    TELogLines(m_logger, CLASS_NAME, "CheckAndHandleRetryAfterValues").Entrance();
    TERetryAfterSettings* const group = FindReceivedRetryGroup();
    if (nullptr == group)
    {
        return;
    }
    TELogLines(m_logger, CLASS_NAME, "HandleRetryAfterResponse")
        .Debug("Handling %s response", group->GetRetryTypeName().c_str());
    if (!group->m_isRetryEnabled)
    {
        HandleDisabledRetryAfter(*group);
    }
    else if (-1 == group->m_retryAfterValue)
    {
        HandleMissingRetryAfterValues(*group);
    }
    else
    {
        HandleRetryAfterValues(*group);
    }
}

void TETHttpClient::HandleRetryAfterValues(TERetryAfterSettings& io_settings)
{
    TELogLines(m_logger, CLASS_NAME, "HandleRetryAfterValues").Entrance();
    m_answer->m_resetCxnWhenRetryOrException = true;
    if ((0 != io_settings.m_retryTimeout) && (io_settings.m_retryElapsed >= io_settings.m_retryTimeout))
    {
        io_settings.m_isRetryTimedOut = true;
        HandleTimeout(io_settings);
        return;
    }
    if (io_settings.m_retryAfterValue < 0)
    {
        Tavro::ThriftExtension::ThrowTEError("TEInvalidRetryAfterValueError",
                                             {std::to_string(static_cast<int>(io_settings.m_retryType))});
    }
    HandleRetryException(io_settings);
}

void TETHttpClient::HandleDisabledRetryAfter(TERetryAfterSettings& /* io_settings */)
{
    TELogLines(m_logger, CLASS_NAME, "HandleDisabledRetryAfter").Entrance();
}

void TETHttpClient::HandleMissingRetryAfterValues(TERetryAfterSettings& /* io_settings */)
{
    TELogLines(m_logger, CLASS_NAME, "HandleMissingRetryAfterValues").Entrance();
}

void TETHttpClient::HandleRetryException(TERetryAfterSettings& /* io_settings */)
{
    TELogLines(m_logger, CLASS_NAME, "HandleRetryException").Entrance();
}

void TETHttpClient::HandleTimeout(TERetryAfterSettings& /* io_settings */)
{
    TELogLines(m_logger, CLASS_NAME, "HandleTimeout").Entrance();
}

} // namespace transport
} // namespace thrift
} // namespace apache

namespace Tavro {
namespace ThriftExtension {

void TEUtils::ResetRetryAfterValues(std::map<TEHTTPResponseType, TERetryAfterSettings>& io_settings)
{
    for (auto& entry : io_settings)
    {
        entry.second.m_isRetryResponseReceived = false;
        entry.second.m_retryAfterValue = -1;
    }
}

} // namespace ThriftExtension
} // namespace Tavro
