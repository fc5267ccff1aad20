// The getters that combine a setting with what the process tells: the
// driver manager's and the application's encodings, and the installer
// libraries.
#include "Support/TavroSettingReader.h"

#include "Support/DMCharacteristics.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ICU/ICUUtils.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Tools/trace.h"

#include <cstdlib>

namespace Tavro {
namespace Support {

namespace {

const char* const APP_ANSI_ENCODING_VARIABLE = "TAVRO_APP_ANSI_ENCODING";

// The three names both encoding settings accept exactly as written.
bool ParseUnicodeEncodingName(const std::string& in_name, EncodingType& out_encoding)
{
    if ("UTF-8" == in_name)
    {
        out_encoding = ENC_UTF_8;
    }
    else if ("UTF-16" == in_name)
    {
        out_encoding = ENC_UTF_16LE;
    }
    else if ("UTF-32" == in_name)
    {
        out_encoding = ENC_UTF_32LE;
    }
    else
    {
        return false;
    }
    return true;
}

// A setting read during start-up, where an unreadable file means "unset".
std::string ReadSettingOrEmpty(const std::string& in_name)
{
    try
    {
        return TavroSettingReader::ReadSetting(in_name);
    }
    catch (const ErrorException& e)
    {
        Impl::TraceError("ReadSettingOrEmpty", __FILE__, __LINE__, e);
        return std::string();
    }
}

// The failure names the key and the value it was given, and where: the
// driver manager reports only that the environment could not be made.
[[noreturn]] void FailStartup(const char* in_message, const char* in_key, const std::string& in_value,
                              const char* in_source, const char* in_accepted)
{
    const std::string message = std::string(in_message) + " " + in_source + " gives " + in_key + "=" + in_value +
                                "; it takes " + in_accepted + ".";
    Platform::TellStartupFailureOnce(message);
    TAVROTHROW(StartupInitException(tavro_wstring(message)));
}

const char* const CONFIGURATION_FILE = "The driver's configuration file";
const char* const UNICODE_ENCODINGS = "UTF-8, UTF-16 or UTF-32";

} // namespace

EncodingType TavroSettingReader::GetDriverManagerEncoding()
{
    Platform::LogToStdErr("TavroSettingReader::GetDriverManagerEncoding()");
    const std::string value = ReadSettingOrEmpty("DRIVERMANAGERENCODING");
    if (!value.empty())
    {
        EncodingType encoding = ENC_INVALID;
        if (!ParseUnicodeEncodingName(value, encoding))
        {
            FailStartup("DriverManagerEncoding setting is not a legal encoding.", "DriverManagerEncoding", value,
                        CONFIGURATION_FILE, UNICODE_ENCODINGS);
        }
        return encoding;
    }

    if (!SingletonWrapperT<DMCharacteristics>::HasInstance())
    {
        // Nothing detected yet: unixODBC's UTF-16LE, the common case here.
        return ENC_UTF_16LE;
    }
    const DMCharacteristics& dm = *SingletonWrapperT<DMCharacteristics>::GetInstance();
    std::string message("DriverManagerEncoding setting not loaded. ");
    if (DRIVERMANAGER_UNKNOWN == dm.GetDriverManagerName())
    {
        message += "Driver Manager not detected. Use default encoding for unixODBC.";
    }
    else
    {
        message += "Driver Manager detected. Use default encoding for " + dm.GetDriverManagerName() + ".";
    }
    Platform::LogToStdErr(message);
    return dm.GetEncoding();
}

EncodingType TavroSettingReader::GetAppCharEncoding()
{
    Platform::LogToStdErr("TavroSettingReader::GetAppCharEncoding()");
    const char* fromEnvironment = std::getenv(APP_ANSI_ENCODING_VARIABLE);
    const std::string value = fromEnvironment ? std::string(fromEnvironment) : ReadSettingOrEmpty("ANSIENCODING");
    if (value.empty())
    {
        return ENC_INVALID;
    }
    EncodingType encoding = ENC_INVALID;
    if (ParseUnicodeEncodingName(value, encoding))
    {
        return encoding;
    }
    try
    {
        return ICUUtils::GetEncodingEnum(value);
    }
    catch (const ErrorException&)
    {
        FailStartup("ANSIEncoding setting is not a legal encoding.",
                    fromEnvironment ? APP_ANSI_ENCODING_VARIABLE : "ANSIEncoding", value,
                    fromEnvironment ? "The environment" : CONFIGURATION_FILE,
                    "UTF-8, UTF-16, UTF-32 or an encoding name ICU knows");
    }
}

std::vector<std::string> TavroSettingReader::GetODBCInstLibs()
{
    const std::string value = ReadSetting("ODBCInstLib");
    std::vector<std::string> libraries;
    if (!value.empty())
    {
        TAVRO_TRACE(4, "Library name from connection string not empty: %s.", value.c_str());
        const tavro_wstring names(value);
        const tavro_wstring separator(":");
        int32_t position = 0;
        while (position >= 0)
        {
            const tavro_wstring name = names.Tokenize(position, separator);
            // An empty piece ("a::b", a trailing ":") names no library; given
            // to dlopen it would mean the main program.
            if (!name.IsEmpty())
            {
                libraries.push_back(name.GetAsUTF8());
            }
        }
    }
    else if (SingletonWrapperT<DMCharacteristics>::HasInstance())
    {
        TAVRO_TRACE(4, "Singleton is set and name not loaded.");
        const DMCharacteristics& dm = *SingletonWrapperT<DMCharacteristics>::GetInstance();
        if (DRIVERMANAGER_UNKNOWN != dm.GetDriverManagerName())
        {
            TAVRO_TRACE(4, "dmInfo is valid and name is set.");
        }
        // An undetected driver manager is taken for unixODBC, installer
        // library included, so DSN entries can still be read.
        libraries = dm.GetODBCInstLibs();
    }
    for (size_t i = 0; i < libraries.size(); ++i)
    {
        TAVRO_TRACE(4, "Library %d: %s", static_cast<int>(i), libraries[i].c_str());
    }
    return libraries;
}

} // namespace Support
} // namespace Tavro
