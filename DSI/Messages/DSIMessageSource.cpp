/*
 * Gives callers finished message texts: LoadMessage gets the raw text from the DSIMessageManager
 * created here and, when parameters were passed, fills in placeholders such as "%1%" through
 * GetParameterizedMessage. The manager caches raw texts, so parameters are inserted anew for each
 * call. The object also listens for changes of the message path setting and passes them on as a
 * request to drop the cached texts. Warnings about misused parameters go to the driver log and do
 * not affect the text.
 */
#include "DSI/DSIMessageSource.h"
#include "Support/NameCase.h"

#include "DSI/DSIException.h"
#include "DSI/DSIMessageManager.h"
#include "MessageLog.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"

#include <strings.h>

#include <climits>

namespace Tavro {
namespace DSI {

using Support::tavro_wstring;

const std::string SETTING_ERRORMESSAGESPATH("ERRORMESSAGESPATH");

namespace {

const char* const CLASS_NAME = "DSIMessageSource";
const char* const DEFAULT_LOCALE = "en-US";
const tavro_wstring PLACEHOLDER_DELIMITER(L"%");

// "'a', 'b'" as UTF-8, for log lines (which add the brackets).
std::string MessageParamsToString(const std::vector<tavro_wstring>& in_parameters)
{
    std::string text;
    for (size_t i = 0; i < in_parameters.size(); ++i)
    {
        text += (i > 0 ? ", '" : "'") + in_parameters[i].GetAsUTF8() + "'";
    }
    return text;
}

// The message's prefixes, up to and including the first ")", which name the
// message in warnings; empty when there is no ")".
std::string MessageName(const tavro_wstring& in_message)
{
    // For "[A] (12) Text" the ")" is at 7, so the first 8 characters, "[A] (12)", are the name.
    const int32_t close = in_message.Find(tavro_wstring(L")"));
    return (close < 0) ? std::string() : in_message.Substr(0, close + 1).GetAsPlatformString();
}

// Must run inside a catch block. The trace is written even when there is no driver log.
void LogCurrentException(const char* in_function)
{
    Support::ILogger* log = Messages::DriverLogOrNull();
    if (log)
    {
        Support::ErrorException::LogCurrentException(*log, "Tavro::DSI", CLASS_NAME, in_function);
    }
    TAVRO_TRACE(1, "%s", Support::ErrorException::GetCurrentExceptionMessage().GetAsUTF8().c_str());
}

// The next placeholder at or after in_position: out_start and out_end are the
// positions of its two "%" (out_end -1 when there is none), and the result the
// parameter index it names, -1 when the text between is no number (or 0).
int64_t GetParameterIndex(const tavro_wstring& in_message, int32_t in_position, int32_t& out_start, int32_t& out_end)
{
    // Placeholders count from 1 and the result from 0: "%2%" gives 1. "%0%" gives -1 and so counts
    // as text, while "%-1%" gives -2, which GetParameterizedMessage treats as out of range.
    out_start = in_message.Find(PLACEHOLDER_DELIMITER, in_position);
    // A "%" without a partner also yields out_end -1, which tells the caller to copy the rest as
    // it is.
    out_end = (out_start < 0) ? -1 : in_message.Find(PLACEHOLDER_DELIMITER, out_start + 1);
    if (out_end < 0)
    {
        return -1;
    }
    try
    {
        // The second argument is a length: for "%12%" at position 0, out_end is 3 and the length 3
        // - 0 - 1 = 2.
        const tavro_wstring number = in_message.Substr(out_start + 1, out_end - out_start - 1);
        const int64_t value = Support::NumberConverter::ConvertWStringToIntNative(number, true);
        // The smallest value has no predecessor; it names no parameter either.
        return (LLONG_MIN == value) ? -2 : value - 1;
    }
    catch (...)
    {
        // A "%" that opens no placeholder (a percentage): it stays as text.
        LogCurrentException("GetParameterIndex");
        return -1;
    }
}

} // namespace

// The listener is registered last, since OnSettingChanged needs the manager. The initial prefix is
// "[Tavro]", which shows up in texts only if in_useVendorName is set.
DSIMessageSource::DSIMessageSource(bool in_useVendorName) : m_messageManager(new DSIMessageManager(in_useVendorName))
{
    SetVendorName(tavro_wstring(L"Tavro"));
    Support::TavroSettingReader::RegisterListener(*this, SETTING_ERRORMESSAGESPATH);
}

DSIMessageSource::~DSIMessageSource()
{
    TAVRO_ASSERT(!HasReferences());
    // Unregistering here, while the manager still exists, keeps a setting change from reaching a
    // destroyed one; members are destroyed after this body.
    Support::TavroSettingReader::UnregisterListener(*this, SETTING_ERRORMESSAGESPATH);
}

// Looks in en-US whatever locale the caller works with, and drops the text. A failed lookup gives
// DSI_INVALID_ERRORCODE, which the manager's OnError sets.
int32_t DSIMessageSource::GetNativeErrorCode(const tavro_wstring& in_key, int32_t in_componentId)
{
    tavro_wstring message;
    int32_t nativeErrorCode = DSI_INVALID_ERRORCODE;
    LoadMessage(DEFAULT_LOCALE, in_key, in_componentId, message, nativeErrorCode);
    return nativeErrorCode;
}

void DSIMessageSource::LoadMessage(const std::string& in_locale, const tavro_wstring& in_key, int32_t in_componentId,
                                   tavro_wstring& out_message)
{
    int32_t nativeErrorCode = 0;
    LoadMessage(in_locale, in_key, in_componentId, out_message, nativeErrorCode);
}

// Without parameters the text is returned with its placeholders unfilled. The manager turns a
// failed search into a text, so an exception that arrives here comes from another step, such as
// applying an invalidation; it is logged with the key, locale and component and then rethrown.
void DSIMessageSource::LoadMessage(const std::string& in_locale, const tavro_wstring& in_key, int32_t in_componentId,
                                   tavro_wstring& out_message, int32_t& out_nativeErrorCode)
{
    try
    {
        m_messageManager->GetErrorMessage(in_locale, in_key, in_componentId, out_message, out_nativeErrorCode);
    }
    catch (...)
    {
        LogCurrentException("LoadMessage");
        DSI_MESSAGE_LOG(LOG_ERROR, LogError, CLASS_NAME, "LoadMessage",
                        "Error occurred while attempting to load message with key '%s' for locale '%s' in "
                        "component %d.",
                        in_key.GetAsPlatformString().c_str(), in_locale.c_str(), in_componentId);
        throw;
    }
}

void DSIMessageSource::LoadMessage(const std::string& in_locale, const tavro_wstring& in_key, int32_t in_componentId,
                                   const std::vector<tavro_wstring>& in_parameters, tavro_wstring& out_message)
{
    int32_t nativeErrorCode = 0;
    LoadMessage(in_locale, in_key, in_componentId, in_parameters, out_message, nativeErrorCode);
}

void DSIMessageSource::LoadMessage(const std::string& in_locale, const tavro_wstring& in_key, int32_t in_componentId,
                                   const std::vector<tavro_wstring>& in_parameters, tavro_wstring& out_message,
                                   int32_t& out_nativeErrorCode)
{
    try
    {
        // The manager uses the parameters for its failure text and log line alone; a text that was
        // found comes back raw and is filled in below.
        m_messageManager->GetErrorMessage(in_locale, in_key, in_componentId, out_message, out_nativeErrorCode,
                                          &in_parameters);
    }
    catch (...)
    {
        LogCurrentException("LoadMessage");
        DSI_MESSAGE_LOG(LOG_ERROR, LogError, CLASS_NAME, "LoadMessage",
                        "Error occurred while attempting to load message with key '%s' and arguments [%s] for "
                        "locale '%s' in component %d.",
                        in_key.GetAsPlatformString().c_str(), MessageParamsToString(in_parameters).c_str(),
                        in_locale.c_str(), in_componentId);
        throw;
    }
    // A failure text (code -1) names the parameters already and has no
    // placeholders of its own.
    if (DSI_INVALID_ERRORCODE != out_nativeErrorCode)
    {
        out_message = GetParameterizedMessage(out_message, in_parameters);
    }
}

// Does no clearing itself, because a change can be reported while the manager is in the middle of
// a lookup on the same thread. The manager acts on the request at its next check.
void DSIMessageSource::OnSettingChanged(const std::string& in_name, const std::string& in_oldValue,
                                        const std::string& in_newValue)
{
    TAVRO_ASSERT(0 == Support::AsciiCompareNoCase(in_name.c_str(), SETTING_ERRORMESSAGESPATH.c_str()));
    TAVRO_ASSERT(in_oldValue != in_newValue);
    m_messageManager->RequestInvalidation();
}

// The file name is given without directory or extension. The component ID must not be bound yet,
// or the manager throws.
void DSIMessageSource::RegisterMessages(const std::string& in_fileName, int32_t in_componentId)
{
    m_messageManager->RegisterMessages(tavro_wstring(in_fileName), std::vector<int32_t>{in_componentId});
}

void DSIMessageSource::SetVendorName(const tavro_wstring& in_vendorName)
{
    m_messageManager->SetVendorName(in_vendorName);
}

// Fills in placeholders in one pass from left to right. With "50% of %1%" and the parameter x, the
// first pair of "%" is at 2 and 7 and encloses " of ", which is no number: "50% of " is copied and
// position becomes 7. The next pair, at 7 and 9, names index 0, so x is appended, giving "50% of
// x". Inserted text is not scanned, so a "%1%" inside a parameter stays as it is.
tavro_wstring DSIMessageSource::GetParameterizedMessage(const tavro_wstring& in_message,
                                                        const std::vector<tavro_wstring>& in_parameters)
{
    try
    {
        Support::ILogger* log = Messages::DriverLogOrNull();
        // Decides about log lines alone; the result is the same with and without a log.
        const bool warn = log && (log->GetLogLevel() >= Support::LOG_WARNING);
        const std::string name = MessageName(in_message);
        std::vector<bool> used(in_parameters.size(), false);
        const int64_t parameterCount = static_cast<int64_t>(in_parameters.size());
        tavro_wstring result(L"");
        int32_t position = 0;
        for (;;)
        {
            int32_t start = -1;
            int32_t end = -1;
            const int64_t index = GetParameterIndex(in_message, position, start, end);
            // No complete pair is left: the rest of the message, with a single "%" if there is
            // one, is copied and the loop ends. Each other branch moves position forward, so this
            // point is always reached.
            if (end < 0)
            {
                result += in_message.Substr(position);
                break;
            }
            // A parameter may be used more than once; it is inserted each time and the repeat is
            // merely logged. Indexes in the warnings count from 0, so index 0 stands for "%1%".
            if ((index >= 0) && (index < parameterCount))
            {
                result += in_message.Substr(position, start - position);
                result += in_parameters[static_cast<size_t>(index)];
                if (used[static_cast<size_t>(index)] && warn)
                {
                    log->LogWarning("Tavro::DSI", CLASS_NAME, "GetParameterizedMessage",
                                    "The parameter with index = %i has been used multiple times in error"
                                    "                             message %s\n.",
                                    static_cast<int>(index), name.c_str());
                }
                used[static_cast<size_t>(index)] = true;
                position = end + 1;
            }
            else if (-1 == index)
            {
                // Not a placeholder: keep the text and let the closing "%"
                // open the next one.
                result += in_message.Substr(position, end - position);
                position = end;
            }
            else
            {
                // For example "%5%" with two parameters, which gives index 4: the number is copied
                // with both its "%", so the unfilled placeholder stays visible in the text.
                result += in_message.Substr(position, end + 1 - position);
                position = end + 1;
                if (warn)
                {
                    log->LogWarning("Tavro::DSI", CLASS_NAME, "GetParameterizedMessage",
                                    "The parameter with index = %i is out of range in error message %s\n.",
                                    static_cast<int>(index), name.c_str());
                }
            }
        }
        // Reports parameters that no placeholder named: a message with "%2%" alone and two
        // parameters gives a warning for index 0.
        for (size_t i = 0; warn && (i < used.size()); ++i)
        {
            if (!used[i])
            {
                log->LogWarning("Tavro::DSI", CLASS_NAME, "GetParameterizedMessage",
                                "The parameter with index = %i has not been used in error message %s\n.",
                                static_cast<int>(i), name.c_str());
            }
        }
        return result;
    }
    catch (...)
    {
        try
        {
            LogCurrentException("GetParameterizedMessage");
            DSI_MESSAGE_LOG(LOG_ERROR, LogError, CLASS_NAME, "GetParameterizedMessage",
                            "Exception occurred while generating the parameterized error message for error message "
                            "\"%s\" with arguments [%s].",
                            in_message.GetAsUTF8().c_str(), MessageParamsToString(in_parameters).c_str());
        }
        catch (...)
        {
            // Logging failed too: the message as given is still the answer.
        }
        // The text usually reports some other error, so a failure here yields the unfilled message
        // rather than a new exception that would hide it.
        return in_message;
    }
}

} // namespace DSI
} // namespace Tavro
