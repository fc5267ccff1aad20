// The en-US text of an error for log lines, whatever the user's locale.
#pragma once

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "Support/IMessageSource.h"
#include "Support/Exceptions/ErrorException.h"

#include <string>

namespace Tavro {
namespace DriverSupport {

// Empty when no DSI driver exists to hold the message files.
inline std::string GetEnglishErrorText(Support::ErrorException& in_exception)
{
    DSI::IDriver* const driver = DSI::DSIDriverSingleton::GetDSIDriver();
    if (nullptr == driver)
    {
        return std::string();
    }
    return in_exception.GetMessageText(driver->GetMessageSource(), "en-US").GetAsUTF8();
}

} // namespace DriverSupport
} // namespace Tavro
