#pragma once

#include "DSI/DirectPropertyIndex.h"
#include "DSI/IDriver.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/ILogger.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace DSI {

class DSIMessageSource;

// The base of a driver object: the driver properties with their defaults,
// the message source, the lazily created driver log and the driver's
// location. A driver derives from it, implements CreateEnvironment and
// overrides the properties where its server differs.
class DSIDriver : public IDriver
{
public:
    // Installs every property's default (see SetDefaultPropertyValues).
    DSIDriver();

    ~DSIDriver() override;

    DSIDriver(const DSIDriver&) = delete;
    DSIDriver& operator=(const DSIDriver&) = delete;

    // A file logger for "<prefix>driver.log" in the log directory, made at the
    // first call.
    Support::ILogger* GetDriverLog() override;

    // None.
    Support::ThreadEventHandler GetEventHandler() override;

    uint64_t GetInstanceID() override;
    Support::SharedPtr<Support::IMessageSource> GetMessageSource() override;

    // The stored value (still owned by the driver); a key without a value
    // raises DSIException "DSIDriverPropNotFound" with the key's number.
    Support::AttributeData* GetProperty(DSIDriverPropertyKey in_key) override;

    bool IsDriverUnloading() override;
    void SetDriverUnloadingFlag() override;

    // Also records the directory of the driver library as its location.
    void SetInstanceID(uint64_t in_instanceID) override;

    Support::AutoPtr<Support::UtilityFactory> CreateUtilityFactory() override;

    // A credential factory of the security singleton logging to the driver log.
    Support::AutoPtr<Support::ICredentialFactory> CreateCredentialFactory() override;

    const Support::tavro_wstring& GetDriverLocation() const override;

    // Inserts or replaces (and frees) the value.
    virtual void SetProperty(DSIDriverPropertyKey in_key, Support::AutoPtr<Support::AttributeData> in_value);

    // "<user>_<process id>_" when "UseLogPrefix" is on, computed once per
    // process; empty otherwise.
    static Support::tavro_wstring GetDriverLogPrefix();

protected:
    // The defaults of every property, the database narrow encoding from the
    // application's, swap encryption and the memory manager's settings.
    void SetDefaultPropertyValues();

    // "%02d.%02d.%04d" of major, minor and build (the revision is not shown)
    // as the driver version.
    void SetDefaultDriverVersion(int in_major, int in_minor, int in_revision, int in_build);

    // Strategy, memory limit, threshold and swap-disk limit from the settings;
    // unreadable values fall back to the defaults without a message.
    void SetMemoryManagerPropertyValues();

    void ClearPropertyValues();

    // The driver's own message source, for registering its message files.
    DSIMessageSource& GetDSIMessageSource() { return *m_messageSource; }

private:
    Support::AutoPtr<Support::ILogger> m_driverLog;
    Support::SharedPtr<DSIMessageSource> m_messageSource;
    uint64_t m_instanceID;
    Support::AutoValueMap<DSIDriverPropertyKey, Support::AttributeData> m_driverProperties;
    /// Every key the driver defines: statements read several per execution.
    DirectPropertyIndex<DSIDriverPropertyKey, DSI_DRIVER_QUERY_TEXT_LOG_LEVEL + 1> m_directProperties;
    Support::CriticalSection m_driverLogLock;
    std::atomic<bool> m_isDriverUnloading;
    Support::tavro_wstring m_driverLocation;
};

} // namespace DSI
} // namespace Tavro
