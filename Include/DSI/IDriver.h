#pragma once

#include "DSI/DSIDriverPropertyKey.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/ThreadPool.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class AttributeData;
class ICredentialFactory;
class ILogger;
class IMessageSource;
class UtilityFactory;
} // namespace Support

namespace DSI {

class IEnvironment;
class ODBCSemantics;
class ServerSemantics;

// The driver as the ODBC layer sees it: the root of environments,
// connections and statements, and the owner of the driver-wide log, message
// source and properties. Create operations hand their object to the caller;
// Get operations keep theirs, except the shared message source.
class IDriver
{
public:
    virtual ~IDriver();

    virtual Support::AutoPtr<IEnvironment> CreateEnvironment() = 0;
    virtual Support::ILogger* GetDriverLog() = 0;
    // Told when worker threads start and end; may be null.
    virtual Support::ThreadEventHandler GetEventHandler() = 0;
    virtual uint64_t GetInstanceID() = 0;
    virtual Support::SharedPtr<Support::IMessageSource> GetMessageSource() = 0;
    virtual Support::AttributeData* GetProperty(DSIDriverPropertyKey in_key) = 0;
    virtual bool IsDriverUnloading() = 0;
    virtual void SetDriverUnloadingFlag() = 0;
    virtual void SetInstanceID(uint64_t in_instanceID) = 0;
    virtual Support::AutoPtr<Support::UtilityFactory> CreateUtilityFactory() = 0;
    virtual Support::AutoPtr<Support::ICredentialFactory> CreateCredentialFactory() = 0;
    // The directory of the driver library, ending in "/".
    virtual const Support::tavro_wstring& GetDriverLocation() const = 0;
    // Default: every hook at its default.
    virtual Support::AutoPtr<ODBCSemantics> CreateODBCSemantics();
    // Default: semantics bound to this driver.
    virtual Support::AutoPtr<ServerSemantics> CreateServerSemantics();
};

} // namespace DSI
} // namespace Tavro
