#pragma once

#include <string>

namespace Tavro {
namespace DSI {

// Locales name message directories and files, so a locale from outside (the
// "LOCALE" connection key) is used only when it is a locale tag.
class DSILocaleUtilities
{
public:
    // Letters and digits, in one or more parts joined by "-" or "_"
    // ("en-US", "de_DE", "fr").
    static bool IsLocaleTag(const std::string& in_locale);

    // The locale itself when it is a tag; otherwise, with a warning in the
    // driver log, the setting "DriverLocale" (or "en-US" when that is no tag
    // either).
    static std::string ToMessageLocale(const std::string& in_locale);
};

} // namespace DSI
} // namespace Tavro
