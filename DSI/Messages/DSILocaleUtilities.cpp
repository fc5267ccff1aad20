/*
 * Decides which locale's messages are looked up: ToMessageLocale passes a well-formed tag through
 * unchanged and replaces anything else with the configured driver locale, or with en-US when that
 * cannot be read or is malformed too. The caller's value and the configured one go through the
 * same check, IsLocaleTag.
 */
#include "DSI/DSILocaleUtilities.h"

#include "MessageLog.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TavroSettingReader.h"

namespace Tavro {
namespace DSI {

namespace {

const char* const DEFAULT_LOCALE = "en-US";

// Plain ranges keep the answer independent of the C locale, which isalnum is not.
bool IsAsciiAlphanumeric(char in_char)
{
    return ((in_char >= 'a') && (in_char <= 'z')) || ((in_char >= 'A') && (in_char <= 'Z')) ||
           ((in_char >= '0') && (in_char <= '9'));
}

// The configured driver locale, or the default when it cannot be read or is
// no tag itself.
std::string DriverLocale()
{
    try
    {
        const std::string configured = Support::TavroSettingReader::GetDriverLocale();
        if (DSILocaleUtilities::IsLocaleTag(configured))
        {
            return configured;
        }
    }
    catch (...)
    {
        TAVRO_TRACE(1, "Cannot read the driver locale: %s",
                    Support::ErrorException::GetCurrentExceptionMessage().GetAsUTF8().c_str());
    }
    return DEFAULT_LOCALE;
}

} // namespace

// Accepts runs of ASCII letters and digits joined by single '-' or '_': "en-US" and "de" pass,
// while "", "-en", "en--US" and "en_" fail. Since '/' and '.' are refused, a tag can go into a
// file path as part of one name.
bool DSILocaleUtilities::IsLocaleTag(const std::string& in_locale)
{
    bool partHasCharacter = false;
    for (const char c : in_locale)
    {
        if (IsAsciiAlphanumeric(c))
        {
            partHasCharacter = true;
        }
        else if ((('-' == c) || ('_' == c)) && partHasCharacter)
        {
            partHasCharacter = false;
        }
        else
        {
            return false;
        }
    }
    return partHasCharacter;
}

std::string DSILocaleUtilities::ToMessageLocale(const std::string& in_locale)
{
    if (IsLocaleTag(in_locale))
    {
        return in_locale;
    }
    const std::string fallback = DriverLocale();
    DSI_MESSAGE_LOG(LOG_WARNING, LogWarning, "DSILocaleUtilities", "ToMessageLocale",
                    "The locale \"%s\" is not a locale tag; messages are given in the driver locale \"%s\".",
                    in_locale.c_str(), fallback.c_str());
    return fallback;
}

} // namespace DSI
} // namespace Tavro
