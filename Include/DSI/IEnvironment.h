#pragma once

#include "DSI/DSIEnvPropertyKey.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace Support {
class ICredentials;
class ILogger;
class IMessageSource;
class IWarningListener;
} // namespace Support

namespace DSI {

class IConnection;
class IDriver;

// One ODBC environment of the driver.
class IEnvironment
{
public:
    virtual ~IEnvironment();

    virtual Support::SharedPtr<Support::IMessageSource> GetMessageSource() = 0;
    virtual Support::IWarningListener* GetWarningListener() = 0;
    // The listener is not owned.
    virtual void RegisterWarningListener(Support::IWarningListener* in_listener) = 0;
    virtual Support::AutoPtr<IConnection> CreateConnection() = 0;
    virtual Support::AutoPtr<IConnection> CreateConnection(Support::ICredentials* in_credentials) = 0;
    virtual Support::ILogger* GetLog() = 0;
    virtual IDriver* GetParentDriver() = 0;
    // Stays owned by the environment.
    virtual Support::AttributeData* GetProperty(DSIEnvPropertyKey in_key) = 0;
    virtual void SetProperty(DSIEnvPropertyKey in_key, Support::AutoPtr<Support::AttributeData> in_value) = 0;
};

} // namespace DSI
} // namespace Tavro
