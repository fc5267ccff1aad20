/*
 * Asks for the installed driver's log afresh on each call, so the answer can change between
 * messages.
 */
#include "MessageLog.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IDriver.h"

namespace Tavro {
namespace DSI {
namespace Messages {

Support::ILogger* DriverLogOrNull()
{
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    return driver ? driver->GetDriverLog() : nullptr;
}

} // namespace Messages
} // namespace DSI
} // namespace Tavro
