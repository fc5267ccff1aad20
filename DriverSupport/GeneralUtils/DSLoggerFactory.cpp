/*
 * Creates loggers and looks up the en-US text of an exception through the message source of the
 * driver singleton.
 */
#include "DriverSupport/DSLoggerFactory.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"
#include "DriverSupport/DSLogger.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IMessageSource.h"

namespace Tavro {
namespace DriverSupport {

// The caller receives a plain pointer from new and with it the ownership.
DSLogger* DSLoggerFactory::CreateLogger(const Support::tavro_wstring& in_logName)
{
    return new DSLogger(in_logName);
}

Support::tavro_wstring DSLoggerFactory::GetErrorMessageEnUS(Support::ErrorException& in_exception)
{
    DSI::IDriver* driver = DSI::DSIDriverSingleton::GetDSIDriver();
    // Without a driver there is no message source to ask, so the text is empty.
    if (nullptr == driver)
    {
        return Support::tavro_wstring("");
    }
    return in_exception.GetMessageText(driver->GetMessageSource(), "en-US");
}

void DSLoggerFactory::SetActivityId(const Support::tavro_wstring& /* in_activityId */, DSLogger& /* io_logger */)
{
}

} // namespace DriverSupport
} // namespace Tavro
